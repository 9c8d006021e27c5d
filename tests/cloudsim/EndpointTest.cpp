// Every endpoint once, in an order where each can succeed, checked for the
// form of its answer: "result" a boolean, "msg" a text, and the members the
// program reads.

#include "CloudSimFixture.h"

using namespace cloudsimtest;

namespace {
// Text asks for a string. Array asks for a list of strings and ObjectArray for a list of objects
// with string fields; both lists must hold at least one element, or their contents would go
// unchecked.
enum class Kind { Text, Array, ObjectArray };
struct Member {
  const char* name;
  Kind kind;
  // The empty default lets the other two kinds leave the fields out.
  std::vector<const char*> fields = {};  // string fields of each element (ObjectArray)
};
// One request with the form expected of its answer. Anything other than "GET" as the method is
// sent as a POST, and an empty members list means that just "result" and "msg" are checked.
struct Step {
  const char* method;
  std::string path;
  std::string query;  // query text (GET) or body (POST)
  std::vector<Member> members;
  bool frameInMsg = false;  // "msg" holds "Recv>" and a frame
};
}  // namespace

TEST_F(CloudSimTest, EveryEndpointAnswersInItsForm) {
  const std::string u = cloudsim::kDemoUser, dtu = cloudsim::kDemoDtu, spare = cloudsim::kSpareDtu;
  // A number for a user who is created by the steps themselves: the code is requested, then the
  // user is registered, has the password reset and is modified. Each of these steps needs the ones
  // before it, and the demo user's login stays untouched.
  const std::string phone = "13655554444";
  // Later steps use what earlier ones leave behind. The spare DTU is bound before it is unbound,
  // port 8 is set before it is deleted, and a.csv and the backup b1 exist while they are listed,
  // read or restored. The deletions come after that, since the lists must not be empty.
  const std::vector<Step> steps = {
      {"GET", "users/login", "name=" + u + "&passwd=" + cloudsim::kDemoPassword, {{"role", Kind::Text}}},
      {"GET", "users/sendSMSCodeRegister", "phone=" + phone, {}},
      {"GET", "users/registerUser", "name=" + phone + "&password=abcdef&phone=" + phone + "&verificationCode=1234", {}},
      {"GET", "users/sendSMSCodeRecall", "name=" + phone, {}},
      {"GET", "users/resetPassword", "name=" + phone + "&password=abcdefg&phone=" + phone + "&verificationCode=1234", {}},
      {"GET", "users/modifyuser", "name=" + phone + "&password=abcdefgh&role=USER&phone=" + phone, {}},
      {"GET", "users/readDTU", "name=" + u, {{"dtu", Kind::ObjectArray, {"name", "id"}}}},
      {"GET", "orvan/bindDTU", "userName=" + u + "&dtuName=" + Enc("第二台") + "&dtuId=" + spare + "&password=" +
                                   cloudsim::kSpareDtuPassword, {{"dtu", Kind::ObjectArray, {"name", "id"}}}},
      {"GET", "users/unbindDTU", "userName=" + u + "&dtuId=" + spare, {{"dtu", Kind::ObjectArray, {"name", "id"}}}},
      {"GET", "orvan/verifyDTUPassword", "dtuId=" + dtu + "&passwd=" + cloudsim::kDemoDtuPassword, {}},
      {"GET", "orvan/restartDTU", "name=" + u + "&dtuId=" + dtu, {}},
      {"GET", "orvan/setDTUParamInfo", "name=" + u + "&dtuId=" + dtu +
                                           "&workModule=WIFI&isRtu=true&baudRate=9600&dataBit=8&checkBit=0&stopBit=1", {}},
      {"GET", "orvan/getDTUParamInfo", "name=" + u + "&dtuId=" + dtu,
       {{"workModule", Kind::Text}, {"isRtu", Kind::Text}, {"baudRate", Kind::Text}, {"dataBit", Kind::Text},
        {"checkBit", Kind::Text}, {"stopBit", Kind::Text}}},
      {"GET", "users/getPortList", "dtuId=" + dtu, {{"datas", Kind::ObjectArray, {"name", "type", "id"}}}},
      {"GET", "users/setPortInfo", "dtu=" + dtu + "&portNum=8&portName=" + Enc("新 设备") + "&portType=RM44&isRTU=false",
       {{"datas", Kind::ObjectArray, {"name", "type", "id"}}}},
      {"GET", "users/delPortInfo", "dtu=" + dtu + "&port=8", {{"datas", Kind::ObjectArray, {"name", "type", "id"}}}},
      {"GET", "orvan/scanPort", "dtuId=" + dtu + "&portId=1&isRead=true&dataType=10&isRtu=true&address=627&length=1", {},
       true},
      {"GET", "orvan/plcData",
       "dtuId=" + dtu + "&portId=3&isRead=true&dataType=10&isRtu=false&address=1000&length=1&lcom=3", {}, true},
      {"GET", "orvan/writeCodes", "dtu=" + dtu + "&port=1&address=04AF&value=0001", {}},
      {"POST", "users/SetConfigInfo", "UserName=" + u + "&ConfigName=a.csv&ConfigInfo=0%2C", {}},
      {"POST", "users/listConfigFile", "name=" + u, {{"data", Kind::Array}}},
      {"POST", "users/GetConfigInfo", "UserName=" + u + "&ConfigName=a.csv", {}},
      {"POST", "users/delConfigFile", "name=" + u + "&filename=a.csv", {}},
      {"POST", "orvan/backupConf", "name=" + u + "&dtuId=" + dtu + "&portId=1&filename=b1", {}},
      {"POST", "orvan/restore1", "name=" + u + "&dtuId=" + dtu + "&portId=1&csv=" +
                                     Enc("00 01 09 C4 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 \n"
                                         "00 04 01 00 00 05 \n"), {}},
      {"GET", "users/listBackupFile", "name=" + u, {{"data", Kind::Array}}},
      {"POST", "orvan/restore2", "name=" + u + "&dtuId=" + dtu + "&portId=1&filename=b1", {}},
      {"GET", "users/delBackupFile", "name=" + u + "&filename=b1", {}},
  };
  // A step dropped by mistake fails here at once. Whoever adds an endpoint adds a step and raises
  // this number.
  ASSERT_EQ(steps.size(), 28u) << "one step per endpoint";
  for (const Step& s : steps) {
    // The same text travels behind the question mark for a GET and as the form body for a POST.
    const JsonAnswer a = std::string(s.method) == "GET" ? Get(s.path + "?" + s.query) : Post(s.path, s.query);
    const std::string where = std::string(s.method) + " " + s.path + " -> " + a.body;
    // The checks of the basic form end the test at the first failure, as later steps may rest on
    // what this one should have done.
    ASSERT_EQ(a.status, 200) << where;
    ASSERT_TRUE(a.parsed) << where;
    // The type is checked first because asBool would also accept a number, and null would pass for
    // false.
    ASSERT_TRUE(a.json["result"].isBool()) << where;
    EXPECT_TRUE(a.json["result"].asBool()) << where;
    ASSERT_TRUE(a.json["msg"].isString()) << where;
    if (s.frameInMsg) {
      // The marker alone is not enough: the text behind it must also yield at least one byte of a
      // frame.
      EXPECT_NE(a.json["msg"].asString().find("Recv> "), std::string::npos) << where;
      EXPECT_FALSE(FrameAfterRecv(a.json["msg"].asString()).empty()) << where;
    }
    for (const Member& m : s.members) {
      // A member that is absent reads as null, so it fails the type check below and needs no check
      // of its own.
      const Json::Value& v = a.json[m.name];
      switch (m.kind) {
        case Kind::Text: EXPECT_TRUE(v.isString()) << m.name << " in " << where; break;
        case Kind::Array:
          ASSERT_TRUE(v.isArray()) << m.name << " in " << where;
          for (const Json::Value& e : v) EXPECT_TRUE(e.isString()) << where;
          EXPECT_GT(v.size(), 0u) << where;
          break;
        case Kind::ObjectArray:
          ASSERT_TRUE(v.isArray()) << m.name << " in " << where;
          // Without this an empty list would pass, as the loop over its elements would have
          // nothing to look at. After the unbinding and the deletion of port 8 the demo's own
          // entries are still there to fill it.
          EXPECT_GT(v.size(), 0u) << where;
          for (const Json::Value& e : v)
            for (const char* f : m.fields) EXPECT_TRUE(e[f].isString()) << f << " in " << where;
          break;
      }
    }
  }
  // The answers the program reads in one piece of 1024 bytes stay within it
  // for the demo's data.
  for (const char* q : {"users/readDTU?name=13800138000", "users/getPortList?dtuId=20240001",
                        "orvan/getDTUParamInfo?name=13800138000&dtuId=20240001"})
    EXPECT_LE(Get(q).body.size(), 1024u) << q;
}
