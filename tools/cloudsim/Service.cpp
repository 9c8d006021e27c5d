/*
 * Answers requests about accounts, DTUs, ports, stored files and drives with JSON objects that
 * carry "result", "msg" and, for some, further members. Handle finds the method and path in
 * kRoutes and runs the handler named there. A handler takes its fields through Args, stops if one
 * is missing, checks values and rows, and only then changes the store or talks to a drive.
 * Requests for a drive go through Slot, which turns a DTU and port into the DriveSlot the relay
 * needs. The store holds the rows and the relay the drives, so a port change that alters the model
 * has to be told to both.
 */
#include "cloudsim/Service.h"

#include "cloudsim/Models.h"
#include "cloudsim/ParamImage.h"
#include "drivesim/Commands.h"

#include <json/json.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <sstream>
#include <string_view>

namespace cloudsim {

namespace {

// Answer texts ("msg"). A caller shows them after its own failure text.
namespace msg {
// The texts that end in ": " are beginnings: the caller appends the field's name or, for
// kBadImage, the parser's message.
constexpr const char* kMissing = "缺少参数 (missing field): ";
constexpr const char* kInvalid = "参数错误 (invalid value): ";
constexpr const char* kWrongLogin = "用户名或密码错误 (wrong user name or password)";
constexpr const char* kUnknownUser = "用户不存在 (unknown user)";
constexpr const char* kUserExists = "用户已存在 (the user exists already)";
constexpr const char* kPhoneTaken = "该手机号已注册 (phone number registered already)";
constexpr const char* kBadPhone = "手机号码错误 (invalid phone number)";
constexpr const char* kWrongCode = "验证码错误 (wrong verification code)";
constexpr const char* kBadPassword = "密码长度应为6-20位 (the password must have 6 to 20 characters)";
constexpr const char* kUnknownDtu = "DTU不存在 (unknown DTU)";
constexpr const char* kWrongDtuPassword = "DTU操作密码错误 (wrong DTU operation password)";
constexpr const char* kNotBound = "DTU未绑定到该用户 (the DTU is not bound to this user)";
constexpr const char* kUnknownPort = "端口不存在 (unknown port)";
constexpr const char* kNoAnswer = "设备无应答 (no answer from the device)";
constexpr const char* kSameName = "已存在同名的文件 (a file with the same name exists)";
constexpr const char* kNoFile = "文件不存在 (no such file)";
constexpr const char* kBadImage = "备份数据格式错误 (malformed parameter data): ";
constexpr const char* kServerError = "服务器内部错误 (server error)";
constexpr const char* kOk = "成功 (done)";
}  // namespace msg

// "msg" is more than a notice for some requests: PortList puts the protocol codes there,
// GetConfigInfo the file's text, RelayFrame the two frames and BackupConf the image.
Json::Value Ok(const std::string& text = msg::kOk) {
  Json::Value v(Json::objectValue);
  v["result"] = true;
  v["msg"] = text;
  return v;
}

Json::Value Fail(const std::string& text) {
  Json::Value v(Json::objectValue);
  v["result"] = false;
  v["msg"] = text;
  return v;
}

// Required fields of a request: the first one missing is remembered.
class Args {
 public:
  // Keeps a reference to the fields, and operator[] hands out references into them or to empty_,
  // so both the fields and this object must outlive the strings a handler takes.
  explicit Args(const FormFields& f) : f_(f) {}
  // A missing field yields an empty string instead of stopping, so a handler can fetch all its
  // fields first and test ok() once. A field that is present but empty does not count as missing;
  // handlers that mind check for it themselves.
  const std::string& operator[](const char* key) {
    if (const std::string* v = f_.Find(key)) return *v;
    // Keeps the first name only, so with several fields missing the answer names the one the
    // handler asked for first.
    if (missing_.empty()) missing_ = key;
    return empty_;
  }
  bool ok() const { return missing_.empty(); }
  Json::Value Missing() const { return Fail(msg::kMissing + missing_); }

 private:
  const FormFields& f_;
  std::string missing_;
  const std::string empty_;
};

bool IsPhone(const std::string& s) {
  if (s.size() != 11) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// Both bounds are included: lengths 6 and 20 fit, 5 and 21 do not. The length is the one
// Utf8Length gives.
bool PasswordFits(const std::string& p) {
  const std::size_t n = Utf8Length(p);
  return n >= 6 && n <= 20;
}

template <std::size_t N>
bool OneOf(const std::string& v, const std::array<const char*, N>& list) {
  for (const char* s : list)
    if (v == s) return true;
  return false;
}

// "tcp" shares the RTU framing, so to the relay it is the same as "true". Digits are refused here,
// while ProtocolDigit takes them as well as words.
std::optional<drivesim::Framing> FramingOf(const std::string& isRtu) {
  if (isRtu == "false") return drivesim::Framing::Ascii;
  if (isRtu == "true" || isRtu == "tcp") return drivesim::Framing::Rtu;
  return std::nullopt;
}

// The digit a DTU's protocol is kept (and answered) as, given as a word or
// as the digit; nullopt for anything else.
std::optional<char> ProtocolDigit(const std::string& isRtu) {
  if (isRtu == "false" || isRtu == "0") return '0';
  if (isRtu == "true" || isRtu == "1") return '1';
  if (isRtu == "tcp" || isRtu == "2") return '2';
  return std::nullopt;
}

// Only these exact spellings pass; "True" or "1" give nullopt, which callers answer as an invalid
// value.
std::optional<bool> Bool(const std::string& s) {
  if (s == "true") return true;
  if (s == "false") return false;
  return std::nullopt;
}

// Builds the six bytes that reads and single writes have in common, high byte first: station 2,
// function 3, address 0x0296 and count 1 give 02 03 02 96 00 01. The framing is handed to the
// relay separately.
std::vector<uint8_t> Payload(uint8_t station, uint8_t function, uint16_t address, uint16_t value) {
  return {station, function, static_cast<uint8_t>(address >> 8), static_cast<uint8_t>(address & 0xFF),
          static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value & 0xFF)};
}

// Local time to the second, such as 20250131-090507. Two calls within a second give the same text,
// which is why BackupConf is ready to add a suffix.
std::string TimeStamp() {
  const std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
  return buf;
}

}  // namespace

// Each entry ties a method and path to a member function. The search takes the first match, so a
// second entry with the same pair would not be reached. HasEndpoint reads the same table, so a new
// request needs an entry here and nothing else to be found.
const Service::Route Service::kRoutes[] = {
    {"GET", "/users/login", &Service::Login},
    {"GET", "/users/sendSMSCodeRegister", &Service::SendSmsRegister},
    {"GET", "/users/sendSMSCodeRecall", &Service::SendSmsRecall},
    {"GET", "/users/registerUser", &Service::RegisterUser},
    {"GET", "/users/resetPassword", &Service::ResetPassword},
    {"GET", "/users/modifyuser", &Service::ModifyUser},
    {"GET", "/users/readDTU", &Service::ReadDtu},
    {"GET", "/orvan/bindDTU", &Service::BindDtu},
    {"GET", "/users/unbindDTU", &Service::UnbindDtu},
    {"GET", "/orvan/restartDTU", &Service::RestartDtu},
    {"GET", "/orvan/verifyDTUPassword", &Service::VerifyDtuPassword},
    {"GET", "/orvan/getDTUParamInfo", &Service::GetDtuParams},
    {"GET", "/orvan/setDTUParamInfo", &Service::SetDtuParams},
    {"GET", "/users/getPortList", &Service::GetPortList},
    {"GET", "/users/setPortInfo", &Service::SetPortInfo},
    {"GET", "/users/delPortInfo", &Service::DelPortInfo},
    {"POST", "/users/listConfigFile", &Service::ListConfigFiles},
    {"POST", "/users/delConfigFile", &Service::DelConfigFile},
    {"POST", "/users/SetConfigInfo", &Service::SetConfigInfo},
    {"POST", "/users/GetConfigInfo", &Service::GetConfigInfo},
    {"GET", "/users/listBackupFile", &Service::ListBackupFiles},
    {"GET", "/users/delBackupFile", &Service::DelBackupFile},
    {"GET", "/orvan/scanPort", &Service::ScanPort},
    {"GET", "/orvan/plcData", &Service::PlcData},
    {"GET", "/orvan/writeCodes", &Service::WriteCodes},
    {"POST", "/orvan/backupConf", &Service::BackupConf},
    {"POST", "/orvan/restore1", &Service::Restore1},
    {"POST", "/orvan/restore2", &Service::Restore2},
};

Service::Service(Store& store, DriveRelay& relay, RequestLog& log, std::string fixedSmsCode)
    : store_(store), relay_(relay), log_(log), fixedSmsCode_(std::move(fixedSmsCode)), rng_(std::random_device{}()) {}

// Gives nullopt when no entry matches, which includes a known path asked with the other method. A
// handler's own refusal is still a value, with "result" false, so the caller can tell the two
// apart.
std::optional<Json::Value> Service::Handle(const std::string& method, const std::string& path, const FormFields& fields) {
  for (const Route& r : kRoutes) {
    if (method != r.method || path != r.path) continue;
    try {
      return (this->*r.handler)(fields);
    } catch (const std::exception& e) {
      // The exception's text goes to the log only; the client gets the general server error. The
      // catch also keeps one failing request from unwinding into the caller.
      log_.Notice(std::string("error in ") + path + ": " + e.what());
      return Fail(msg::kServerError);
    }
  }
  return std::nullopt;
}

bool Service::HasEndpoint(const std::string& method, const std::string& path) const {
  for (const Route& r : kRoutes)
    if (method == r.method && path == r.path) return true;
  return false;
}

// A configured code is used as it is, which makes the codes predictable for a test. Otherwise four
// digits are drawn and kept as text, so a leading zero survives, as in "0427".
std::string Service::NewSmsCode() {
  if (!fixedSmsCode_.empty()) return fixedSmsCode_;
  // Every draw changes the generator's state, so concurrent calls have to take turns.
  std::lock_guard lock(rngMutex_);
  std::uniform_int_distribution<int> digit(0, 9);
  std::string code;
  for (int i = 0; i < 4; ++i) code.push_back(static_cast<char>('0' + digit(rng_)));
  return code;
}

// Can be run again on a filled store: the binding and the ports are added only where none exist,
// so a renamed binding or an edited port is not put back to its demo values.
void Service::SeedDemo(bool showcase) {
  store_.AddUser({kDemoUser, kDemoPassword, kDemoUser, "ADMIN"});
  store_.AddDtu(kDemoDtu, kDemoDtuPassword);
  store_.AddDtu(kSpareDtu, kSpareDtuPassword);
  if (!store_.IsBound(kDemoUser, kDemoDtu)) store_.Bind(kDemoUser, kDemoDtu, "演示DTU");
  // Ports 10, 30, 31 and 32 are named after their drives' models (the port
  // editor's labels have no entry of their own for 30-32).
  const PortRow ports[] = {{1, "变频器 QX71", "QX71", "true"}, {2, "伺服 VT31", "VT31", "true"},
                           {3, "PLC PK23", "PK23", "true"},    {10, "伺服 VT31-E", "VT31-E", "true"},
                           {30, "VT17-Z", "QX71", "true"},     {31, "RV90", "QX71", "true"},
                           {32, "VN26", "VT31", "true"}};
  for (const PortRow& p : ports)
    if (!store_.FindPort(kDemoDtu, p.number)) store_.PutPort(kDemoDtu, p);
  // Named after their models, so the relay puts those drives behind them
  // (the port editor has no RV90 label: it is one of the inverters).
  const PortRow showcasePorts[] = {{5, "RV90", "QX71", "true"}, {6, "DVP", "DVP", "true"}};
  // Ports 5 and 6 are added on request only, under the same rule that an existing port stays as it
  // is.
  if (showcase)
    for (const PortRow& p : showcasePorts)
      if (!store_.FindPort(kDemoDtu, p.number)) store_.PutPort(kDemoDtu, p);
}

// Reads one image from port 2 of the demo DTU and stores it under count names. The DTU and that
// port must exist already, so SeedDemo has to come first. False means that the slot or the drive's
// image could not be had; nothing is stored in that case.
bool Service::SeedDemoBackups(int count) {
  Json::Value fail;
  const auto slot = Slot(kDemoDtu, "2", fail);
  if (!slot) return false;
  std::string error;
  const auto image = relay_.Backup(*slot, &error);
  if (!image) return false;
  const std::string text = FormatParamImage(*image);
  // The numbers are padded to three digits, demo-backup-001 and on, so that sorting by name keeps
  // them in order up to 999.
  for (int i = 1; i <= count; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "demo-backup-%03d", i);
    store_.AddBackup(kDemoUser, name, text);  // an existing name is kept
  }
  return true;
}

// ---- accounts -------------------------------------------------------------

Json::Value Service::Login(const FormFields& f) {
  Args a(f);
  const std::string& name = a["name"];
  const std::string& passwd = a["passwd"];
  if (!a.ok()) return a.Missing();
  const auto user = store_.FindUser(name);
  // An unknown name and a wrong password get the same answer, so the client cannot tell which of
  // the two was wrong.
  if (!user || user->password != passwd) return Fail(msg::kWrongLogin);
  Json::Value v = Ok("登录成功 (logged in)");
  v["role"] = user->role;
  return v;
}

Json::Value Service::SendSmsRegister(const FormFields& f) {
  Args a(f);
  const std::string& phone = a["phone"];
  if (!a.ok()) return a.Missing();
  if (!IsPhone(phone)) return Fail(msg::kBadPhone);
  // Looks among names as well as phones, so a number that someone uses as a user name counts as
  // taken too.
  if (store_.FindUserByNameOrPhone(phone)) return Fail(msg::kPhoneTaken);
  const std::string code = NewSmsCode();
  // The code is filed under the phone and its purpose. RegisterUser asks for "register" and
  // ResetPassword for "recall", so a code sent for one does not serve the other.
  store_.SetSmsCode(phone, "register", code);
  // The answer to the client leaves the code out; the notice in the log is where it can be read.
  log_.Notice("SMS code " + code + " for " + phone + " (register)");
  return Ok("验证码已发送 (code sent)");
}

Json::Value Service::SendSmsRecall(const FormFields& f) {
  Args a(f);
  const std::string& name = a["name"];
  if (!a.ok()) return a.Missing();
  // The client may give a name or a phone number. The code is then filed under the phone of the
  // user found, not under the text that was sent.
  const auto user = store_.FindUserByNameOrPhone(name);
  if (!user) return Fail(msg::kUnknownUser);
  // An account can carry something other than a phone number in this field; without 11 digits
  // there is nowhere to send a code.
  if (!IsPhone(user->phone)) return Fail(msg::kBadPhone);
  const std::string code = NewSmsCode();
  store_.SetSmsCode(user->phone, "recall", code);
  log_.Notice("SMS code " + code + " for " + user->phone + " (recall)");
  return Ok("验证码已发送 (code sent)");
}

Json::Value Service::RegisterUser(const FormFields& f) {
  Args a(f);
  const std::string& name = a["name"];
  const std::string& password = a["password"];
  const std::string& phone = a["phone"];
  const std::string& code = a["verificationCode"];
  if (!a.ok()) return a.Missing();
  if (!IsPhone(phone)) return Fail(msg::kBadPhone);
  if (name.empty() || Utf8Length(name) > 64) return Fail(std::string(msg::kInvalid) + "name");
  if (!PasswordFits(password)) return Fail(msg::kBadPassword);
  // Checked after the formats, so a name or password that does not fit leaves the code in place
  // for another try.
  const auto stored = store_.SmsCode(phone, "register");
  if (!stored || *stored != code) return Fail(msg::kWrongCode);
  // Both values are looked up as name and as phone, because FindUserByNameOrPhone is used
  // elsewhere to identify one user: a new name equal to another user's phone would make that
  // lookup ambiguous.
  if (store_.FindUserByNameOrPhone(phone) || store_.FindUserByNameOrPhone(name)) return Fail(msg::kUserExists);
  // AddUser can still refuse after the lookups above, for instance when another request took the
  // name in between, so its result is tested too.
  if (!store_.AddUser({name, password, phone, "USER"})) return Fail(msg::kUserExists);
  // The code is used up only once the account exists; an attempt refused earlier can be repeated
  // with it.
  store_.DeleteSmsCode(phone, "register");
  return Ok("注册成功 (registered)");
}

Json::Value Service::ResetPassword(const FormFields& f) {
  Args a(f);
  const std::string& name = a["name"];
  const std::string& password = a["password"];
  const std::string& phone = a["phone"];
  const std::string& code = a["verificationCode"];
  if (!a.ok()) return a.Missing();
  const auto user = store_.FindUserByNameOrPhone(name);
  if (!user) return Fail(msg::kUnknownUser);
  // The phone must be the one stored with the user, even if name already was that number. The code
  // is then looked up under the stored phone, as SendSmsRecall filed it.
  if (phone != user->phone) return Fail(msg::kBadPhone);
  if (!PasswordFits(password)) return Fail(msg::kBadPassword);
  const auto stored = store_.SmsCode(user->phone, "recall");
  if (!stored || *stored != code) return Fail(msg::kWrongCode);
  // Uses the name from the row found, since the name field may hold a phone number.
  store_.SetPassword(user->name, password);
  store_.DeleteSmsCode(user->phone, "recall");
  return Ok("密码已重置 (password reset)");
}

Json::Value Service::ModifyUser(const FormFields& f) {
  Args a(f);
  const std::string& name = a["name"];
  const std::string& password = a["password"];
  a["role"];  // sent by the client; a user cannot change his own role
  // Only has to be present; the value is not used.
  a["phone"];
  if (!a.ok()) return a.Missing();
  if (!store_.FindUser(name)) return Fail(msg::kUnknownUser);
  if (!PasswordFits(password)) return Fail(msg::kBadPassword);
  store_.SetPassword(name, password);
  return Ok("密码已修改 (password changed)");
}

// ---- DTUs -----------------------------------------------------------------

Json::Value Service::DtuList(const std::string& user) {
  // ReadDtu, BindDtu and UnbindDtu all answer with this list, so a client sees the new state in
  // the answer to its change. A user without bindings gets an empty array, not a missing member.
  Json::Value v = Ok();
  Json::Value list(Json::arrayValue);
  for (const BindingRow& b : store_.Bindings(user)) {
    Json::Value item(Json::objectValue);
    item["name"] = b.name;
    item["id"] = b.dtuId;
    list.append(item);
  }
  v["dtu"] = list;
  return v;
}

Json::Value Service::ReadDtu(const FormFields& f) {
  Args a(f);
  const std::string& name = a["name"];
  if (!a.ok()) return a.Missing();
  if (!store_.FindUser(name)) return Fail(msg::kUnknownUser);
  return DtuList(name);
}

Json::Value Service::BindDtu(const FormFields& f) {
  Args a(f);
  const std::string& user = a["userName"];
  const std::string& dtuName = a["dtuName"];
  const std::string& dtuId = a["dtuId"];
  const std::string& password = a["password"];
  if (!a.ok()) return a.Missing();
  if (!store_.FindUser(user)) return Fail(msg::kUnknownUser);
  // An empty name for the DTU is accepted; only the length is limited.
  if (Utf8Length(dtuName) > 64) return Fail(std::string(msg::kInvalid) + "dtuName");
  const auto dtu = store_.FindDtu(dtuId);
  if (!dtu) return Fail(msg::kUnknownDtu);
  if (dtu->password != password) return Fail(msg::kWrongDtuPassword);
  store_.Bind(user, dtuId, dtuName);
  return DtuList(user);
}

Json::Value Service::UnbindDtu(const FormFields& f) {
  Args a(f);
  const std::string& user = a["userName"];
  const std::string& dtuId = a["dtuId"];
  if (!a.ok()) return a.Missing();
  if (!store_.FindUser(user)) return Fail(msg::kUnknownUser);
  // Unbind reports whether there was a binding, so an unknown DTU is answered as not bound and
  // needs no lookup of its own.
  if (!store_.Unbind(user, dtuId)) return Fail(msg::kNotBound);
  return DtuList(user);
}

Json::Value Service::RestartDtu(const FormFields& f) {
  Args a(f);
  const std::string& user = a["name"];
  const std::string& dtuId = a["dtuId"];
  if (!a.ok()) return a.Missing();
  if (!store_.FindUser(user)) return Fail(msg::kUnknownUser);
  if (!store_.FindDtu(dtuId)) return Fail(msg::kUnknownDtu);
  if (!store_.IsBound(user, dtuId)) return Fail(msg::kNotBound);
  // The restart consists of this notice: neither the stored parameters nor the relay's drives are
  // touched.
  log_.Notice("restart of DTU " + dtuId);
  return Ok("DTU重启命令已发送 (restart sent)");
}

Json::Value Service::VerifyDtuPassword(const FormFields& f) {
  Args a(f);
  const std::string& dtuId = a["dtuId"];
  const std::string& passwd = a["passwd"];
  if (!a.ok()) return a.Missing();
  const auto dtu = store_.FindDtu(dtuId);
  if (!dtu) return Fail(msg::kUnknownDtu);
  if (dtu->password != passwd) return Fail(msg::kWrongDtuPassword);
  return Ok();
}

Json::Value Service::GetDtuParams(const FormFields& f) {
  Args a(f);
  const std::string& user = a["name"];
  const std::string& dtuId = a["dtuId"];
  if (!a.ok()) return a.Missing();
  if (!store_.FindUser(user)) return Fail(msg::kUnknownUser);
  const auto dtu = store_.FindDtu(dtuId);
  if (!dtu) return Fail(msg::kUnknownDtu);
  if (!store_.IsBound(user, dtuId)) return Fail(msg::kNotBound);
  Json::Value v = Ok();
  // The values go out as the strings SetDtuParams stored; isRtu is therefore a digit, "1" for what
  // was sent as "true".
  v["workModule"] = dtu->params.workModule;
  v["isRtu"] = dtu->params.isRtu;
  v["baudRate"] = dtu->params.baudRate;
  v["dataBit"] = dtu->params.dataBit;
  v["checkBit"] = dtu->params.checkBit;
  v["stopBit"] = dtu->params.stopBit;
  return v;
}

Json::Value Service::SetDtuParams(const FormFields& f) {
  static const std::array<const char*, 4> kModules = {"WIFI", "GPRS", "4G", "RJ45"};
  static const std::array<const char*, 7> kBauds = {"1200", "2400", "4800", "9600", "19200", "38400", "57600"};
  Args a(f);
  const std::string& user = a["name"];
  const std::string& dtuId = a["dtuId"];
  // Filled while the fields are read and checked afterwards. It reaches the store only after every
  // test below has passed, so a refused request changes nothing.
  DtuParams p;
  p.workModule = a["workModule"];
  const std::string& isRtu = a["isRtu"];
  p.baudRate = a["baudRate"];
  p.dataBit = a["dataBit"];
  p.checkBit = a["checkBit"];
  p.stopBit = a["stopBit"];
  if (!a.ok()) return a.Missing();
  // The protocol arrives as a word and is kept (and answered) as its digit.
  const std::optional<char> protocol = ProtocolDigit(isRtu);
  if (!protocol) return Fail(std::string(msg::kInvalid) + "isRtu");
  // This constructor repeats a character, here once, so the digit '2' becomes the text "2".
  p.isRtu = std::string(1, *protocol);
  // The lists hold exact strings: "9600" passes, while "09600" or "wifi" does not.
  if (!OneOf(p.workModule, kModules)) return Fail(std::string(msg::kInvalid) + "workModule");
  if (!OneOf(p.baudRate, kBauds)) return Fail(std::string(msg::kInvalid) + "baudRate");
  if (p.dataBit != "7" && p.dataBit != "8") return Fail(std::string(msg::kInvalid) + "dataBit");
  if (p.checkBit != "0" && p.checkBit != "1" && p.checkBit != "2") return Fail(std::string(msg::kInvalid) + "checkBit");
  if (p.stopBit != "1" && p.stopBit != "2") return Fail(std::string(msg::kInvalid) + "stopBit");
  if (!store_.FindUser(user)) return Fail(msg::kUnknownUser);
  if (!store_.FindDtu(dtuId)) return Fail(msg::kUnknownDtu);
  if (!store_.IsBound(user, dtuId)) return Fail(msg::kNotBound);
  store_.SetDtuParams(dtuId, p);
  return Ok("DTU参数已保存 (DTU parameters stored)");
}

// ---- ports ----------------------------------------------------------------

// "datas" holds the ports; "msg" their protocol codes, each followed by ","
// ("1" RTU, "2" TCP, "0" ASCII).
Json::Value Service::PortList(const std::string& dtuId) {
  Json::Value datas(Json::arrayValue);
  std::string codes;
  for (const PortRow& p : store_.Ports(dtuId)) {
    Json::Value item(Json::objectValue);
    item["name"] = p.name;
    item["type"] = p.type;
    item["id"] = std::to_string(p.number);
    datas.append(item);
    // The codes stand in the same order as the entries of "datas", and a client pairs them by
    // position: ports kept as "true", "tcp" and "false" give "1,2,0,". Anything that is neither
    // "true" nor "tcp" counts as ASCII.
    codes += p.protocol == "true" ? "1," : p.protocol == "tcp" ? "2," : "0,";
  }
  Json::Value v = Ok(codes);
  v["datas"] = datas;
  return v;
}

Json::Value Service::GetPortList(const FormFields& f) {
  Args a(f);
  const std::string& dtuId = a["dtuId"];
  if (!a.ok()) return a.Missing();
  if (!store_.FindDtu(dtuId)) return Fail(msg::kUnknownDtu);
  return PortList(dtuId);
}

Json::Value Service::SetPortInfo(const FormFields& f) {
  Args a(f);
  const std::string& dtuId = a["dtu"];
  const std::string& num = a["portNum"];
  const std::string& name = a["portName"];
  const std::string& type = a["portType"];
  const std::string& isRtu = a["isRTU"];
  if (!a.ok()) return a.Missing();
  const auto number = ParseDecimal(num, 247);
  // The port number is also the station address in the frames, and Modbus gives single devices
  // 1-247; address 0 is its broadcast.
  if (!number || *number == 0) return Fail(std::string(msg::kInvalid) + "portNum");
  if (Utf8Length(name) > 35) return Fail(std::string(msg::kInvalid) + "portName");
  if (type.empty() || Utf8Length(type) > 32) return Fail(std::string(msg::kInvalid) + "portType");
  // The protocol is kept as the word it came as, and PortList turns it into a code. This differs
  // from a DTU's own protocol, which is stored as a digit.
  if (!FramingOf(isRtu)) return Fail(std::string(msg::kInvalid) + "isRTU");
  if (!store_.FindDtu(dtuId)) return Fail(msg::kUnknownDtu);
  const int portNumber = static_cast<int>(*number);
  // Must be read before PutPort, which replaces the row; the comparison below needs the old name
  // and type.
  const auto before = store_.FindPort(dtuId, portNumber);
  store_.PutPort(dtuId, {portNumber, name, type, isRtu});
  // A port that now names another device gets a fresh drive on next use.
  if (before && ModelCodeOfPort(before->name, before->type) != ModelCodeOfPort(name, type)) {
    relay_.Forget(dtuId, portNumber);
  }
  return PortList(dtuId);
}

Json::Value Service::DelPortInfo(const FormFields& f) {
  Args a(f);
  const std::string& dtuId = a["dtu"];
  const std::string& port = a["port"];
  if (!a.ok()) return a.Missing();
  if (!store_.FindDtu(dtuId)) return Fail(msg::kUnknownDtu);
  const auto number = ParseDecimal(port, 247);
  if (!number || !store_.DeletePort(dtuId, static_cast<int>(*number))) return Fail(msg::kUnknownPort);
  // Done only after the row is gone, so a port added later under this number does not take over
  // the old drive's state.
  relay_.Forget(dtuId, static_cast<int>(*number));
  return PortList(dtuId);
}

// ---- configuration files and backups ----------------------------------------

namespace {
// Shared by the two list requests. "data" is made as an array first, so a user without files gets
// an empty one.
Json::Value NameList(const std::vector<std::string>& names) {
  Json::Value v = Ok();
  Json::Value data(Json::arrayValue);
  for (const std::string& n : names) data.append(n);
  v["data"] = data;
  return v;
}
}  // namespace

Json::Value Service::ListConfigFiles(const FormFields& f) {
  Args a(f);
  const std::string& user = a["name"];
  if (!a.ok()) return a.Missing();
  if (!store_.FindUser(user)) return Fail(msg::kUnknownUser);
  return NameList(store_.ConfigNames(user));
}

Json::Value Service::DelConfigFile(const FormFields& f) {
  Args a(f);
  const std::string& user = a["name"];
  const std::string& file = a["filename"];
  if (!a.ok()) return a.Missing();
  if (!store_.FindUser(user)) return Fail(msg::kUnknownUser);
  if (!store_.DeleteConfig(user, file)) return Fail(msg::kNoFile);
  return Ok("删除成功 (deleted)");
}

Json::Value Service::SetConfigInfo(const FormFields& f) {
  Args a(f);
  const std::string& user = a["UserName"];
  const std::string& name = a["ConfigName"];
  const std::string& text = a["ConfigInfo"];
  if (!a.ok()) return a.Missing();
  if (!store_.FindUser(user)) return Fail(msg::kUnknownUser);
  if (name.empty() || Utf8Length(name) > 255) return Fail(std::string(msg::kInvalid) + "ConfigName");
  // A name in use is refused, not overwritten; to replace a file the client has to delete it
  // first.
  if (!store_.AddConfig(user, name, text)) return Fail(msg::kSameName);
  return Ok("上传成功 (uploaded)");
}

Json::Value Service::GetConfigInfo(const FormFields& f) {
  Args a(f);
  const std::string& user = a["UserName"];
  const std::string& name = a["ConfigName"];
  if (!a.ok()) return a.Missing();
  if (!store_.FindUser(user)) return Fail(msg::kUnknownUser);
  const auto text = store_.Config(user, name);
  if (!text) return Fail(msg::kNoFile);
  return Ok(*text);
}

Json::Value Service::ListBackupFiles(const FormFields& f) {
  Args a(f);
  const std::string& user = a["name"];
  if (!a.ok()) return a.Missing();
  if (!store_.FindUser(user)) return Fail(msg::kUnknownUser);
  return NameList(store_.BackupNames(user));
}

Json::Value Service::DelBackupFile(const FormFields& f) {
  Args a(f);
  const std::string& user = a["name"];
  const std::string& file = a["filename"];
  if (!a.ok()) return a.Missing();
  if (!store_.FindUser(user)) return Fail(msg::kUnknownUser);
  if (!store_.DeleteBackup(user, file)) return Fail(msg::kNoFile);
  return Ok("删除成功 (deleted)");
}

// ---- relay to the drives --------------------------------------------------

std::optional<DriveSlot> Service::Slot(const std::string& dtuId, const std::string& portText, Json::Value& fail) {
  // Resolves in three steps, DTU, port row and model code, and stops at the first that fails. fail
  // is written only when nullopt is returned, and callers pass it on as their whole answer.
  if (!store_.FindDtu(dtuId)) {
    fail = Fail(msg::kUnknownDtu);
    return std::nullopt;
  }
  const auto number = ParseDecimal(portText, 247);
  // Zero is ruled out before the lookup, and a number that does not parse takes the same way out,
  // so both are answered as an unknown port.
  const auto port = number && *number > 0 ? store_.FindPort(dtuId, static_cast<int>(*number)) : std::nullopt;
  if (!port) {
    fail = Fail(msg::kUnknownPort);
    return std::nullopt;
  }
  const auto code = ModelCodeOfPort(port->name, port->type);
  if (!code) {
    fail = Fail(msg::kNoAnswer);  // nothing on the bus answers for this device
    return std::nullopt;
  }
  return DriveSlot{dtuId, port->number, *code};
}

// Runs one text command on a drive, given as the word port, an optional DTU, the port number and
// the command. Every failure found here comes back as a line starting with "error", so the caller
// needs no second channel for it.
std::string Service::DriveCommand(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> w;
  // Splitting at white space drops the original spacing; the command is put together again below
  // with single blanks.
  for (std::string t; in >> t;) w.push_back(t);
  const char* usage = "error port [DTU] PORT COMMAND [ARGS...]";
  if (w.size() < 3 || w[0] != "port") return usage;
  auto numeric = [](const std::string& t) {
    return !t.empty() && t.find_first_not_of("0123456789") == std::string::npos;
  };
  // A command word is never a number, so a second number names the port.
  const bool dtuGiven = numeric(w[1]) && numeric(w[2]);
  const std::string dtuId = dtuGiven ? w[1] : std::string(kDemoDtu);
  // Index of the port's word: 2 after a DTU, else 1. What follows it is the command.
  const std::size_t at = dtuGiven ? 2 : 1;
  // The first size test is not enough: in "port 1 2" both numbers are taken as DTU and port, so at
  // is 2, the size is 3, and no command word is left.
  if (w.size() <= at + 1) return usage;
  Json::Value fail;
  const std::optional<DriveSlot> slot = Slot(dtuId, w[at], fail);
  if (!slot) return "error " + fail["msg"].asString();
  // The shared pointer keeps the drive alive until the command is done, even if the relay lets go
  // of it in the meantime.
  const std::shared_ptr<drivesim::Drive> drive = relay_.DriveOf(*slot);
  if (!drive) return "error " + std::string(msg::kNoAnswer);
  std::string command;
  for (std::size_t i = at + 1; i < w.size(); ++i) command += (i > at + 1 ? " " : "") + w[i];
  const std::string answer = drivesim::RunCommand(*drive, command);
  log_.Notice("drive " + dtuId + " port " + std::to_string(slot->port) + ": " + command + " -> " + answer);
  return answer;
}

// "msg" = "Send> " + the request frame + " Recv> " + the drive's frame, both
// as hex digits (for ASCII: the frame's characters from ":" to CR LF).
Json::Value Service::RelayFrame(const DriveSlot& slot, const std::vector<uint8_t>& payload, drivesim::Framing framing) {
  const DriveRelay::Exchange ex = relay_.Framed(slot, payload, framing);
  // Only an empty reply counts as a failure. Any frame that came back is answered with "result"
  // true, even if the drive reports an error in it, so the client has to read the frame.
  if (ex.reply.empty()) return Fail(msg::kNoAnswer);
  return Ok("Send> " + HexUpper(ex.request) + " Recv> " + HexUpper(ex.reply));
}

Json::Value Service::ScanPort(const FormFields& f) {
  Args a(f);
  const std::string& dtuId = a["dtuId"];
  const std::string& portId = a["portId"];
  const std::string& isRead = a["isRead"];
  const std::string& dataType = a["dataType"];
  const std::string& isRtu = a["isRtu"];
  const std::string& address = a["address"];
  const std::string& length = a["length"];
  if (!a.ok()) return a.Missing();
  const auto read = Bool(isRead);
  if (!read) return Fail(std::string(msg::kInvalid) + "isRead");
  // The value is checked but plays no part in the frame.
  if (dataType != "10" && dataType != "16") return Fail(std::string(msg::kInvalid) + "dataType");
  // The framing comes from the request, not from the protocol stored with the port.
  const auto framing = FramingOf(isRtu);
  if (!framing) return Fail(std::string(msg::kInvalid) + "isRtu");
  const auto reg = ParseHex(address, 4);
  if (!reg) return Fail(std::string(msg::kInvalid) + "address");
  // Reads carry the count in decimal, writes the value in hex.
  const auto value = *read ? ParseDecimal(length, 0xFFFF) : ParseHex(length, 4);
  if (!value) return Fail(std::string(msg::kInvalid) + "length");
  Json::Value fail;
  const auto slot = Slot(dtuId, portId, fail);
  if (!slot) return fail;
  // Function 3 reads registers and 6 writes one. The casts lose nothing: the address and value
  // were limited to 16 bits above, and the port's number was looked up with a limit of 247.
  return RelayFrame(*slot,
                    Payload(static_cast<uint8_t>(slot->port), *read ? 0x03 : 0x06, static_cast<uint16_t>(*reg),
                            static_cast<uint16_t>(*value)),
                    *framing);
}

// Works like ScanPort, but the client picks the function code through lcom, and written values are
// decimal.
Json::Value Service::PlcData(const FormFields& f) {
  Args a(f);
  const std::string& dtuId = a["dtuId"];
  const std::string& portId = a["portId"];
  const std::string& isRead = a["isRead"];
  const std::string& dataType = a["dataType"];
  const std::string& isRtu = a["isRtu"];
  const std::string& address = a["address"];
  const std::string& length = a["length"];
  const std::string& lcom = a["lcom"];
  if (!a.ok()) return a.Missing();
  const auto read = Bool(isRead);
  if (!read) return Fail(std::string(msg::kInvalid) + "isRead");
  if (dataType != "10" && dataType != "16") return Fail(std::string(msg::kInvalid) + "dataType");
  const auto framing = FramingOf(isRtu);
  if (!framing) return Fail(std::string(msg::kInvalid) + "isRtu");
  const auto reg = ParseHex(address, 4);
  if (!reg) return Fail(std::string(msg::kInvalid) + "address");
  // Count (reads) and value (writes) both in decimal. A written value may
  // carry a minus sign (scaled values of model 500): its low 16 bits go out.
  std::optional<uint32_t> value;
  // A minus sign is taken only in a write, and only with something after it. The magnitude may
  // reach 0x8000, the lowest value 16 bits can hold in two's complement.
  if (!*read && length.size() > 1 && length[0] == '-') {
    const auto magnitude = ParseDecimal(length.substr(1), 0x8000);
    // "-5" gives 0x10000 - 5 = 0xFFFB and "-32768" gives 0x8000. The mask is there for "-0", which
    // would otherwise stay 0x10000 and not fit the word.
    if (magnitude) value = (0x10000u - *magnitude) & 0xFFFFu;
  } else {
    value = ParseDecimal(length, 0xFFFF);
  }
  if (!value) return Fail(std::string(msg::kInvalid) + "length");
  const auto function = ParseHex(lcom, 2);
  const bool readFn = function && *function >= 1 && *function <= 4;
  const bool writeFn = function && (*function == 5 || *function == 6 || *function == 0x0F);
  // The function must agree with isRead: 1-4 for a read; 5, 6 or 0x0F for a write. An lcom that
  // does not parse leaves both flags false and is refused either way. Past this line function
  // holds a value, so it can be dereferenced.
  if (*read ? !readFn : !writeFn) return Fail(std::string(msg::kInvalid) + "lcom");
  Json::Value fail;
  const auto slot = Slot(dtuId, portId, fail);
  if (!slot) return fail;
  const auto station = static_cast<uint8_t>(slot->port);
  std::vector<uint8_t> payload;
  // Function 15 has its own layout: 00 10 is the number of coils, 02 the number of data bytes. The
  // data goes low byte first, because the first byte carries the first eight coils: 0x1234 is sent
  // as 34 12, while Payload would send 12 34.
  if (*function == 0x0F) {
    // One value as 16 coils from the address, bit k = coil k.
    payload = {station, 0x0F, static_cast<uint8_t>(*reg >> 8), static_cast<uint8_t>(*reg & 0xFF), 0x00, 0x10, 0x02,
               static_cast<uint8_t>(*value & 0xFF), static_cast<uint8_t>(*value >> 8)};
  } else {
    payload = Payload(station, static_cast<uint8_t>(*function), static_cast<uint16_t>(*reg), static_cast<uint16_t>(*value));
  }
  return RelayFrame(*slot, payload, *framing);
}

Json::Value Service::WriteCodes(const FormFields& f) {
  Args a(f);
  const std::string& dtuId = a["dtu"];
  const std::string& port = a["port"];
  const std::string& address = a["address"];
  const std::string& value = a["value"];
  if (!a.ok()) return a.Missing();
  const auto start = ParseHex(address, 4);
  if (!start) return Fail(std::string(msg::kInvalid) + "address");
  std::vector<uint16_t> values;
  // An empty value means no words at all; it must skip the loop, which would otherwise parse one
  // empty piece.
  if (!value.empty()) {
    std::size_t pos = 0;
    while (true) {
      const std::size_t comma = value.find(',', pos);
      // Takes the piece up to the next comma, or the rest of the text after the last one:
      // "0001,00FF" gives 0x0001 and 0x00FF. One piece that does not parse refuses the whole
      // request before anything is written.
      const auto v = ParseHex(std::string_view(value).substr(pos, comma == std::string::npos ? std::string::npos : comma - pos), 4);
      if (!v) return Fail(std::string(msg::kInvalid) + "value");
      values.push_back(static_cast<uint16_t>(*v));
      if (comma == std::string::npos) break;
      pos = comma + 1;
    }
  }
  // The block may end exactly at the last register: one word at 0xFFFF gives 0x10000 and passes,
  // two words are refused instead of running on past the 16-bit addresses.
  if (*start + values.size() > 0x10000) return Fail(std::string(msg::kInvalid) + "address");
  Json::Value fail;
  const auto slot = Slot(dtuId, port, fail);
  if (!slot) return fail;
  // WriteBlock hands back a text when it fails and an empty optional when it succeeds, so here a
  // value means a fault. Restore is read the same way below.
  if (auto fault = relay_.WriteBlock(*slot, static_cast<uint16_t>(*start), values)) return Fail(*fault);
  return Ok("写入成功 (written)");
}

Json::Value Service::BackupConf(const FormFields& f) {
  Args a(f);
  const std::string& user = a["name"];
  const std::string& dtuId = a["dtuId"];
  const std::string& portId = a["portId"];
  const std::string& filename = a["filename"];
  if (!a.ok()) return a.Missing();
  Json::Value fail;
  const auto slot = Slot(dtuId, portId, fail);
  if (!slot) return fail;
  // The backup is kept for a known user; an unnamed one gets a generated name.
  const bool keep = !user.empty() && store_.FindUser(user).has_value();
  // Looked up before the drive is read, so a name clash is reported without reading it.
  if (keep && !filename.empty() && store_.Backup(user, filename)) return Fail(msg::kSameName);
  std::string error;
  // A fixture, when set, stands in for the drive, but the port must still resolve. Its text is
  // parsed and formatted again like any image, so a malformed one fails here.
  const auto image = backupFixture_.empty() ? relay_.Backup(*slot, &error) : ParseParamImage(backupFixture_, &error);
  if (!image) return Fail(error);
  const std::string text = FormatParamImage(*image);
  if (keep) {
    if (!filename.empty()) {
      // The name may have been taken since the first look, so AddBackup has the last word.
      if (!store_.AddBackup(user, filename, text)) return Fail(msg::kSameName);
    } else {
      const auto port = store_.FindPort(dtuId, slot->port);
      // The name is built from the port's type, the DTU, the port number and the time, as in
      // QX71_7-2_20250131-090507 for port 2 of a DTU 7. If the port was removed meanwhile, "drive"
      // takes the type's place.
      const std::string base = (port ? port->type : std::string("drive")) + "_" + dtuId + "-" +
                               std::to_string(slot->port) + "_" + TimeStamp();
      std::string name = base;
      // Tries the plain name first, then base_2, base_3 and so on until one is free, so an earlier
      // backup of the same second is not replaced.
      for (int n = 2; !store_.AddBackup(user, name, text); ++n) name = base + "_" + std::to_string(n);
    }
  }
  // The client gets the image even if it was not kept for a user.
  return Ok(text);
}

// Common end of Restore1, which has the text from the request, and Restore2, which has it from the
// store. The whole text is parsed before the relay is called, so a malformed image leaves the
// drive as it was.
Json::Value Service::RestoreImage(const DriveSlot& slot, const std::string& text) {
  std::string error;
  const auto image = ParseParamImage(text, &error);
  if (!image) return Fail(msg::kBadImage + error);
  if (auto fault = relay_.Restore(slot, *image)) return Fail(*fault);
  return Ok("参数还原成功 (parameters restored)");
}

Json::Value Service::Restore1(const FormFields& f) {
  Args a(f);
  // Only has to be present; the restore itself does not depend on it.
  a["name"];
  const std::string& dtuId = a["dtuId"];
  const std::string& portId = a["portId"];
  const std::string& csv = a["csv"];
  if (!a.ok()) return a.Missing();
  Json::Value fail;
  const auto slot = Slot(dtuId, portId, fail);
  if (!slot) return fail;
  return RestoreImage(*slot, csv);
}

Json::Value Service::Restore2(const FormFields& f) {
  Args a(f);
  const std::string& user = a["name"];
  const std::string& dtuId = a["dtuId"];
  const std::string& portId = a["portId"];
  const std::string& filename = a["filename"];
  if (!a.ok()) return a.Missing();
  if (!store_.FindUser(user)) return Fail(msg::kUnknownUser);
  // The file is fetched before the port is resolved, so when both are wrong the answer names the
  // file.
  const auto text = store_.Backup(user, filename);
  if (!text) return Fail(msg::kNoFile);
  Json::Value fail;
  const auto slot = Slot(dtuId, portId, fail);
  if (!slot) return fail;
  return RestoreImage(*slot, *text);
}

}  // namespace cloudsim
