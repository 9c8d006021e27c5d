// DTU list and binding, operation passwords, DTU parameters and ports.

#include "CloudSimFixture.h"

using namespace cloudsimtest;
using cloudsim::kDemoDtu;
using cloudsim::kDemoUser;
using cloudsim::kSpareDtu;
using cloudsim::kSpareDtuPassword;

namespace {
// (name, id) of each entry of "dtu".
std::vector<std::pair<std::string, std::string>> DtuEntries(const Json::Value& answer) {
  std::vector<std::pair<std::string, std::string>> out;
  // A missing "dtu" member reads as a null value and yields no entries, so a refusal and an empty
  // list look alike here. Callers check "result" or the size as well.
  for (const Json::Value& d : answer["dtu"]) out.emplace_back(d["name"].asString(), d["id"].asString());
  return out;
}

// (name, type, id, protocol code) of each port of a port-list answer; the
// codes are read as the client reads them (each code ends with a comma).
std::vector<std::vector<std::string>> Ports(const Json::Value& answer) {
  std::vector<std::vector<std::string>> out;
  std::string codes = answer["msg"].asString();
  for (const Json::Value& p : answer["datas"]) {
    std::string code;
    // Each round cuts one code off the front: "1,0,2," gives "1", then "0", then "2" for the third
    // port. A code without its closing comma is left as an empty text, so an answer lacking the
    // last comma fails the comparison.
    const std::size_t comma = codes.find(',');
    if (comma != std::string::npos) {
      code = codes.substr(0, comma);
      codes = codes.substr(comma + 1);
    }
    out.push_back({p["name"].asString(), p["type"].asString(), p["id"].asString(), code});
  }
  return out;
}

// Only builds the path and query, so that refused requests can wait in a table; the caller sends
// it through Get. Every value goes through Enc, because an & or = in a port name would otherwise
// split the query.
std::string SetPort(const std::string& dtu, const std::string& num, const std::string& name, const std::string& type,
                    const std::string& isRtu) {
  return "users/setPortInfo?dtu=" + Enc(dtu) + "&portNum=" + Enc(num) + "&portName=" + Enc(name) +
         "&portType=" + Enc(type) + "&isRTU=" + Enc(isRtu);
}
}  // namespace

TEST_F(CloudSimTest, DtuListBindingAndUnbinding) {
  const std::string user = kDemoUser;
  JsonAnswer a = Get("users/readDTU?name=" + user);
  ASSERT_TRUE(a.json["result"].asBool());
  // This list is the baseline: it must be found again after the refusals and after the unbinding
  // at the end.
  const auto before = DtuEntries(a.json);
  ASSERT_EQ(before.size(), 1u);
  EXPECT_EQ(before[0].second, kDemoDtu);
  EXPECT_EQ(before[0].first, "演示DTU");

  // Returns the whole answer, so a caller can read either the "result" or the "dtu" list that a
  // successful binding carries.
  auto bind = [&](const std::string& name, const std::string& id, const std::string& pw) {
    return Get("orvan/bindDTU?userName=" + user + "&dtuName=" + Enc(name) + "&dtuId=" + Enc(id) + "&password=" + Enc(pw));
  };
  // Refusals leave the list as it was.
  EXPECT_FALSE(bind("Line 2", kSpareDtu, "000000").json["result"].asBool());
  // Each of these requests has one thing wrong: the password before, the DTU id here, the user
  // name in the next one.
  EXPECT_FALSE(bind("Line 2", "99999999", kSpareDtuPassword).json["result"].asBool());
  EXPECT_FALSE(Get("orvan/bindDTU?userName=nobody&dtuName=x&dtuId=" + std::string(kSpareDtu) + "&password=" +
                   kSpareDtuPassword).json["result"].asBool());
  EXPECT_EQ(DtuEntries(Get("users/readDTU?name=" + user).json), before);

  // The name holds a space, an & and characters outside ASCII, so the comparison below also shows
  // that it was decoded whole.
  a = bind("产线 2 & more", kSpareDtu, kSpareDtuPassword);
  ASSERT_TRUE(a.json["result"].asBool()) << a.body;
  auto after = DtuEntries(a.json);
  ASSERT_EQ(after.size(), 2u);
  EXPECT_EQ(after[1], std::make_pair(std::string("产线 2 & more"), std::string(kSpareDtu)));
  // The list in the binding's answer and a fresh read must agree, which shows that the binding was
  // stored and not just echoed.
  EXPECT_EQ(DtuEntries(Get("users/readDTU?name=" + user).json), after);

  // Binding again renames; unbinding answers the remaining list.
  after = DtuEntries(bind("renamed", kSpareDtu, kSpareDtuPassword).json);
  // Still two entries: binding a DTU the user already has changes its name and adds no second
  // entry.
  ASSERT_EQ(after.size(), 2u);
  EXPECT_EQ(after[1].first, "renamed");
  a = Get("users/unbindDTU?userName=" + user + "&dtuId=" + kSpareDtu);
  ASSERT_TRUE(a.json["result"].asBool());
  EXPECT_EQ(DtuEntries(a.json), before);
  // The binding is gone by now, so the same request a second time is refused.
  EXPECT_FALSE(Get("users/unbindDTU?userName=" + user + "&dtuId=" + kSpareDtu).json["result"].asBool());
  EXPECT_FALSE(Get("users/readDTU?name=nobody").json["result"].asBool());
}

TEST_F(CloudSimTest, OperationPasswordAndRestart) {
  struct Case {
    std::string query;
    bool result;
  };
  const std::string demo = kDemoDtu;
  // Each refused query departs in one point from an accepted one. The password without its last
  // digit shows that a matching beginning is not enough, and a missing passwd is refused just as
  // an empty one is.
  const Case cases[] = {
      {"orvan/verifyDTUPassword?dtuId=" + demo + "&passwd=123456", true},
      {"orvan/verifyDTUPassword?dtuId=" + demo + "&passwd=12345", false},
      {"orvan/verifyDTUPassword?dtuId=" + demo + "&passwd=", false},
      {"orvan/verifyDTUPassword?dtuId=00000000&passwd=123456", false},
      {"orvan/verifyDTUPassword?dtuId=" + demo, false},
      {"orvan/restartDTU?name=" + std::string(kDemoUser) + "&dtuId=" + demo, true},
      {"orvan/restartDTU?name=" + std::string(kDemoUser) + "&dtuId=" + kSpareDtu, false},  // not bound
      {"orvan/restartDTU?name=nobody&dtuId=" + demo, false},
      {"orvan/restartDTU?name=" + std::string(kDemoUser) + "&dtuId=", false},
  };
  for (const Case& c : cases) {
    const JsonAnswer a = Get(c.query);
    ASSERT_TRUE(a.parsed) << c.query;
    EXPECT_EQ(a.json["result"].asBool(), c.result) << c.query << " -> " << a.body;
    // A refusal has to bring a text in "msg" that says why; accepted requests are not held to
    // that.
    if (!c.result) {
      EXPECT_FALSE(a.json["msg"].asString().empty()) << c.query;
    }
  }
}

TEST_F(CloudSimTest, DtuParametersAreKeptAndAnsweredAsTexts) {
  // Both texts name the same user and DTU. The six parameters are appended to base for each
  // request, while get is sent as it stands.
  const std::string base = "orvan/setDTUParamInfo?name=" + std::string(kDemoUser) + "&dtuId=" + kDemoDtu;
  const std::string get = "orvan/getDTUParamInfo?name=" + std::string(kDemoUser) + "&dtuId=" + kDemoDtu;
  JsonAnswer a = Get(get);
  ASSERT_TRUE(a.json["result"].asBool());
  // isString is asked because asString would also turn a number into text and so hide a wrong
  // type.
  for (const char* m : {"workModule", "isRtu", "baudRate", "dataBit", "checkBit", "stopBit"})
    EXPECT_TRUE(a.json[m].isString()) << m;
  // Kept from before the first change, as the defaults can no longer be read from the server
  // afterwards; they are checked at the end.
  const Json::Value initial = a.json;

  ASSERT_TRUE(Get(base + "&workModule=RJ45&isRtu=tcp&baudRate=57600&dataBit=7&checkBit=2&stopBit=2").json["result"].asBool());
  a = Get(get);
  EXPECT_EQ(a.json["workModule"].asString(), "RJ45");
  EXPECT_EQ(a.json["isRtu"].asString(), "2");  // the word comes back as its digit
  EXPECT_EQ(a.json["baudRate"].asString(), "57600");
  EXPECT_EQ(a.json["dataBit"].asString(), "7");
  EXPECT_EQ(a.json["checkBit"].asString(), "2");
  EXPECT_EQ(a.json["stopBit"].asString(), "2");
  // The protocol goes in as a word and comes back as a digit: tcp gave 2 above, false gives 0 here
  // and true gives 1 below.
  ASSERT_TRUE(Get(base + "&workModule=WIFI&isRtu=false&baudRate=1200&dataBit=8&checkBit=0&stopBit=1").json["result"].asBool());
  EXPECT_EQ(Get(get).json["isRtu"].asString(), "0");
  ASSERT_TRUE(Get(base + "&workModule=WIFI&isRtu=true&baudRate=1200&dataBit=8&checkBit=0&stopBit=1").json["result"].asBool());
  // The complete answer is kept as the state that the refusals below must not alter.
  const Json::Value stored = Get(get).json;
  EXPECT_EQ(stored["isRtu"].asString(), "1");

  // Each refused value leaves the stored parameters alone.
  const char* bad[] = {
      "&workModule=wifi&isRtu=true&baudRate=9600&dataBit=8&checkBit=0&stopBit=1",
      "&workModule=4G&isRtu=rtu&baudRate=9600&dataBit=8&checkBit=0&stopBit=1",
      "&workModule=4G&isRtu=true&baudRate=115200&dataBit=8&checkBit=0&stopBit=1",
      "&workModule=4G&isRtu=true&baudRate=9600&dataBit=9&checkBit=0&stopBit=1",
      "&workModule=4G&isRtu=true&baudRate=9600&dataBit=8&checkBit=3&stopBit=1",
      "&workModule=4G&isRtu=true&baudRate=9600&dataBit=8&checkBit=0&stopBit=0",
      "&workModule=4G&isRtu=true&baudRate=9600&dataBit=8&checkBit=0",
  };
  // Each text has one flaw, such as the lower-case module name, a baud rate of 115200 or the
  // missing stopBit. Their baud rates differ from the stored 1200, so a set applied in part would
  // show up in the comparison with stored.
  for (const char* b : bad) EXPECT_FALSE(Get(base + b).json["result"].asBool()) << b;
  EXPECT_FALSE(Get("orvan/setDTUParamInfo?name=" + std::string(kDemoUser) + "&dtuId=" + kSpareDtu +
                   "&workModule=4G&isRtu=true&baudRate=9600&dataBit=8&checkBit=0&stopBit=1").json["result"].asBool())
      << "a DTU of another user";
  EXPECT_EQ(Get(get).json, stored);
  EXPECT_FALSE(Get("orvan/getDTUParamInfo?name=" + std::string(kDemoUser) + "&dtuId=" + kSpareDtu).json["result"].asBool());
  EXPECT_EQ(initial["baudRate"].asString(), "9600");  // the defaults of a new DTU
  EXPECT_EQ(initial["isRtu"].asString(), "1");
}

TEST_F(CloudSimTest, PortsAreAddedReplacedAndDeleted) {
  const std::string dtu = kDemoDtu;
  JsonAnswer a = Get("users/getPortList?dtuId=" + dtu);
  ASSERT_TRUE(a.json["result"].asBool());
  // The ports come in the order of their numbers: 10 stands behind 3, where sorting them as texts
  // would put it behind 1.
  const std::vector<std::vector<std::string>> seeded = {
      {"变频器 QX71", "QX71", "1", "1"}, {"伺服 VT31", "VT31", "2", "1"}, {"PLC PK23", "PK23", "3", "1"},
      {"伺服 VT31-E", "VT31-E", "10", "1"}, {"VT17-Z", "QX71", "30", "1"}, {"RV90", "QX71", "31", "1"},
      {"VN26", "VT31", "32", "1"}};
  EXPECT_EQ(Ports(a.json), seeded);
  EXPECT_EQ(a.json["msg"].asString(), "1,1,1,1,1,1,1,");

  // Port 9 is added before port 5, yet 5 is expected at index 3 and 9 at index 4, between the
  // seeded 3 and 10. The place follows the number and not the time of adding.
  a = Get(SetPort(dtu, "9", "泵 & 阀=1", "VN26", "tcp"));
  ASSERT_TRUE(a.json["result"].asBool()) << a.body;
  a = Get(SetPort(dtu, "5", "ascii drive", "RM44", "false"));
  ASSERT_TRUE(a.json["result"].asBool()) << a.body;
  auto ports = Ports(a.json);
  ASSERT_EQ(ports.size(), 9u);
  EXPECT_EQ(ports[3], (std::vector<std::string>{"ascii drive", "RM44", "5", "0"}));
  EXPECT_EQ(ports[4], (std::vector<std::string>{"泵 & 阀=1", "VN26", "9", "2"}));
  // The nth code belongs to the nth port: the 0 in fourth place is port 5 (false), the 2 in fifth
  // place is port 9 (tcp).
  EXPECT_EQ(a.json["msg"].asString(), "1,1,1,0,2,1,1,1,1,");

  // Modify = the same request for an existing number.
  a = Get(SetPort(dtu, "5", "now rtu", "QB4H", "true"));
  ports = Ports(a.json);
  // The count stays at nine, as port 5 was replaced with its name, type and protocol and not added
  // again.
  ASSERT_EQ(ports.size(), 9u);
  EXPECT_EQ(ports[3], (std::vector<std::string>{"now rtu", "QB4H", "5", "1"}));

  // Refusals leave the list alone.
  const std::string bad[] = {
      SetPort(dtu, "", "x", "QX71", "true"),     SetPort(dtu, "0", "x", "QX71", "true"),
      SetPort(dtu, "248", "x", "QX71", "true"),  SetPort(dtu, "1a", "x", "QX71", "true"),
      SetPort(dtu, "7", "x", "", "true"),        SetPort(dtu, "7", "x", "QX71", "rtu"),
      SetPort(dtu, "7", std::string(36, 'n'), "QX71", "true"),
      SetPort("99999999", "7", "x", "QX71", "true"),
      "users/delPortInfo?dtu=" + dtu + "&port=7",
      "users/delPortInfo?dtu=" + dtu + "&port=",
      "users/delPortInfo?dtu=99999999&port=1",
      "users/getPortList?dtuId=99999999",
  };
  // The order of the table matters for port 7: the refused requests to set it come first, so
  // deleting it must fail too. Had one of them stored the port, that deletion would succeed and be
  // noticed here.
  for (const std::string& q : bad) {
    const JsonAnswer r = Get(q);
    EXPECT_FALSE(r.json["result"].asBool()) << q;
    // A refusal must not bring a port list along, not even an empty one.
    EXPECT_FALSE(r.json.isMember("datas")) << q;
  }
  EXPECT_EQ(Ports(Get("users/getPortList?dtuId=" + dtu).json), ports);

  a = Get("users/delPortInfo?dtu=" + dtu + "&port=5");
  ASSERT_TRUE(a.json["result"].asBool());
  ports = Ports(a.json);
  ASSERT_EQ(ports.size(), 8u);
  // With port 5 gone, port 9 moves up from index 4 to index 3; element 2 of an entry is its id.
  EXPECT_EQ(ports[3][2], "9");
  // A DTU without ports answers an empty list.
  a = Get("users/getPortList?dtuId=" + std::string(kSpareDtu));
  ASSERT_TRUE(a.json["result"].asBool());
  // The type is checked besides the size, because a missing member reads as null and has size 0 as
  // well. An unknown DTU is refused instead, as the table above shows.
  EXPECT_TRUE(a.json["datas"].isArray());
  EXPECT_EQ(a.json["datas"].size(), 0u);
}

// The program's --demo: ports 5 and 6 with an RV90 and a DVP behind them,
// whose drives have live values (the demo PLC counter counts per read).
TEST_F(CloudSimTest, ShowcaseDemoAddsTheRv90AndDvpPortsWithLiveDrives) {
  cloudsim::ServerOptions options;
  options.demo = true;
  options.showcasePorts = true;
  options.liveDrives = true;
  // The factory gives each simulated station a drive built for its model, which the checks of
  // modelCode and LiveValues below depend on.
  options.driveFactory = [](int model, uint8_t station) { return drivesim::MakeDrive(model, station); };
  StartServer(options);
  const JsonAnswer a = Get("users/getPortList?dtuId=" + std::string(kDemoDtu));
  ASSERT_TRUE(a.json["result"].asBool());
  const std::vector<std::vector<std::string>> ports = Ports(a.json);
  ASSERT_EQ(ports.size(), 9u);  // the seven demo ports and the two of the showcase
  EXPECT_EQ(ports[3], (std::vector<std::string>{"RV90", "QX71", "5", "1"}));
  EXPECT_EQ(ports[4], (std::vector<std::string>{"DVP", "DVP", "6", "1"}));
  struct Case {
    int port, model;
  };
  // Two showcase ports and one of the seeded ports are looked up, so live values are shown to
  // cover both groups.
  for (const Case c : {Case{5, 106}, Case{6, 500}, Case{1, 100}}) {
    auto drive = server_->relay().DriveOf({kDemoDtu, c.port, c.model});
    // Stops the test before the pointer is used, should the relay have no drive under this key.
    ASSERT_TRUE(drive);
    EXPECT_EQ(drive->modelCode(), c.model);
    EXPECT_TRUE(drive->LiveValues()) << c.port;
  }
  // D200 of the DVP counts per read, through the relay.
  const auto counter = [&] {
    // The address is hexadecimal: register D200 is 1000 hex plus 200, which is C8 hex, hence 10C8.
    const JsonAnswer r = Get("orvan/plcData?dtuId=" + std::string(kDemoDtu) +
                             "&portId=6&isRead=true&dataType=10&isRtu=true&address=10C8&length=1&lcom=3");
    EXPECT_TRUE(r.json["result"].asBool()) << r.body;
    const auto frame = FrameAfterRecv(r.json["msg"].asString());
    // Bytes 3 and 4 hold the register value, high byte first: 01 and 02 make 258. A frame too
    // short for them gives -1, and two such results in a row fail the comparison below.
    return frame.size() >= 5 ? (frame[3] << 8 | frame[4]) : -1;
  };
  // The first value is stored on its own because two calls inside one comparison could run in
  // either order, and each call moves the counter on.
  const int first = counter();
  EXPECT_EQ(counter(), first + 1);
}
