/*
 * Describes requests to the cloud server as plain values; nothing is sent here. Each builder pairs
 * a fixed path with its fields and passes them to Get or Post, which share one conversion to
 * UTF-8. The two requests that go on to the drive are also wrapped in ToDrive. Field names differ
 * from path to path for the same kind of value, so a name copied from a neighbouring builder may
 * not fit.
 */
#include "cloud/CloudRequests.h"

#include "platform/TextCodec.h"

#include <initializer_list>
#include <utility>

namespace cloud {

namespace {

// The length is passed explicitly, so a zero byte inside the converted text does not cut the value
// short.
std::string U8(const QString& text) {
  const QByteArray b = platform::CStringToUtf8(text);
  return std::string(b.constData(), static_cast<std::size_t>(b.size()));
}

// Fields are appended in the order of the braces, and an empty value still gets its field. Nothing
// is checked here, so limits on lengths or characters are up to the caller.
CloudRequest Get(const char* path, std::initializer_list<std::pair<const char*, QString>> fields) {
  CloudRequest r;
  r.path = path;
  for (const auto& [name, value] : fields) r.fields.emplace_back(name, U8(value));
  return r;
}

// Builds on Get and only switches the method, so a change to the field conversion there reaches
// form requests too.
CloudRequest Post(const char* path, std::initializer_list<std::pair<const char*, QString>> fields) {
  CloudRequest r = Get(path, fields);
  r.post = true;
  return r;
}

// The flag is off unless a builder passes through here, so a new request that the DTU carries on
// to the drive needs this wrapper to be kept off the UI thread.
CloudRequest ToDrive(CloudRequest r) {
  r.reachesDrive = true;
  return r;
}

}  // namespace

// The password field is "passwd" here but "password" in registration, reset and modification.
CloudRequest LoginRequest(const QString& name, const QString& password) {
  return Get("users/login", {{"name", name}, {"passwd", password}});
}

CloudRequest SmsCodeRegisterRequest(const QString& phone) {
  return Get("users/sendSMSCodeRegister", {{"phone", phone}});
}

// The phone number travels as "name" here, whereas the registration code request sends it as
// "phone".
CloudRequest SmsCodeRecallRequest(const QString& phone) { return Get("users/sendSMSCodeRecall", {{"name", phone}}); }

// The phone number is sent twice, as user name and as phone, so an account registered here is
// named by its number.
CloudRequest RegisterUserRequest(const QString& phone, const QString& password, const QString& code) {
  return Get("users/registerUser",
             {{"name", phone}, {"password", password}, {"phone", phone}, {"verificationCode", code}});
}

// Takes the same four fields as registration; only the path tells the two apart.
CloudRequest ResetPasswordRequest(const QString& phone, const QString& password, const QString& code) {
  return Get("users/resetPassword",
             {{"name", phone}, {"password", password}, {"phone", phone}, {"verificationCode", code}});
}

// The name fills "phone" as well, in line with registration. The role goes out as the text given,
// not as a role number.
CloudRequest ModifyUserRequest(const QString& name, const QString& password, const QString& role) {
  return Get("users/modifyuser", {{"name", name}, {"password", password}, {"role", role}, {"phone", name}});
}

CloudRequest ReadDtuRequest(const QString& user) { return Get("users/readDTU", {{"name", user}}); }

// The user is "userName" when binding and unbinding, but "name" when listing, restarting or
// handling parameters.
CloudRequest BindDtuRequest(const QString& user, const QString& dtuName, const QString& dtuId,
                            const QString& password) {
  return Get("orvan/bindDTU", {{"userName", user}, {"dtuName", dtuName}, {"dtuId", dtuId}, {"password", password}});
}

CloudRequest UnbindDtuRequest(const QString& user, const QString& dtuId) {
  return Get("users/unbindDTU", {{"userName", user}, {"dtuId", dtuId}});
}

CloudRequest RestartDtuRequest(const QString& user, const QString& dtuId) {
  return Get("orvan/restartDTU", {{"name", user}, {"dtuId", dtuId}});
}

CloudRequest VerifyDtuPasswordRequest(const QString& dtuId, const QString& password) {
  return Get("orvan/verifyDTUPassword", {{"dtuId", dtuId}, {"passwd", password}});
}

CloudRequest GetDtuParamsRequest(const QString& user, const QString& dtuId) {
  return Get("orvan/getDTUParamInfo", {{"name", user}, {"dtuId", dtuId}});
}

// The first three settings are sent as the caller's text, while the integers become decimal text,
// so a dataBit of 8 is sent as "8". No range is checked.
CloudRequest SetDtuParamsRequest(const QString& user, const QString& dtuId, const QString& workModule,
                                 const QString& isRtu, const QString& baudRate, int dataBit, int checkBit,
                                 int stopBit) {
  return Get("orvan/setDTUParamInfo", {{"name", user},
                                       {"dtuId", dtuId},
                                       {"workModule", workModule},
                                       {"isRtu", isRtu},
                                       {"baudRate", baudRate},
                                       {"dataBit", QString::number(dataBit)},
                                       {"checkBit", QString::number(checkBit)},
                                       {"stopBit", QString::number(stopBit)}});
}

CloudRequest GetPortListRequest(const QString& dtuId) { return Get("users/getPortList", {{"dtuId", dtuId}}); }

// The DTU id goes under "dtu" here and in the delete request, not "dtuId". The port number is
// "portNum" here, "port" when deleting and "portId" when scanning.
CloudRequest SetPortInfoRequest(const QString& dtuId, const QString& portNumber, const QString& portName,
                                const QString& modelName, const QString& protocolText) {
  return Get("users/setPortInfo", {{"dtu", dtuId},
                                   {"portNum", portNumber},
                                   {"portName", portName},
                                   {"portType", modelName},
                                   {"isRTU", protocolText}});
}

CloudRequest DelPortInfoRequest(const QString& dtuId, const QString& portNumber) {
  return Get("users/delPortInfo", {{"dtu", dtuId}, {"port", portNumber}});
}

// The fixed isRead and length make this a read of a single register; only the DTU, port, protocol
// and address vary. The address is passed on as the text given, without conversion.
CloudRequest ScanModelRegisterRequest(const QString& dtuId, const QString& portNumber, const QString& protocolText,
                                      const QString& registerText) {
  return ToDrive(Get("orvan/scanPort", {{"dtuId", dtuId},
                                {"portId", portNumber},
                                {"isRead", QStringLiteral("true")},
                                {"dataType", QStringLiteral("10")},
                                {"isRtu", protocolText},
                                {"address", registerText},
                                {"length", QStringLiteral("1")}}));
}

CloudRequest ListConfigFilesRequest(const QString& user) { return Post("users/listConfigFile", {{"name", user}}); }

CloudRequest DeleteConfigFileRequest(const QString& user, const QString& fileName) {
  return Post("users/delConfigFile", {{"name", user}, {"filename", fileName}});
}

// These keys start with capitals, unlike "name" and "filename" in the list and delete requests.
// Being a POST, the whole configuration text travels in the form body and not in the URL.
CloudRequest SetConfigInfoRequest(const QString& user, const QString& configName, const QString& text) {
  return Post("users/SetConfigInfo", {{"UserName", user}, {"ConfigName", configName}, {"ConfigInfo", text}});
}

// Must use the same user and configuration name as SetConfigInfoRequest to address the same entry.
CloudRequest GetConfigInfoRequest(const QString& user, const QString& configName) {
  return Post("users/GetConfigInfo", {{"UserName", user}, {"ConfigName", configName}});
}

// Backups are listed and deleted with GET, while the matching configuration-file requests use
// POST.
CloudRequest ListBackupFilesRequest(const QString& user) { return Get("users/listBackupFile", {{"name", user}}); }

CloudRequest DeleteBackupFileRequest(const QString& user, const QString& fileName) {
  return Get("users/delBackupFile", {{"name", user}, {"filename", fileName}});
}

// The one backup request sent as POST, and the one that reaches the drive, so both wrappers apply;
// ToDrive leaves the method set by Post untouched.
CloudRequest RestoreBackupRequest(const QString& user, const QString& dtuId, const QString& portId,
                                  const QString& fileName) {
  return ToDrive(
      Post("orvan/restore2", {{"name", user}, {"dtuId", dtuId}, {"portId", portId}, {"filename", fileName}}));
}

}  // namespace cloud
