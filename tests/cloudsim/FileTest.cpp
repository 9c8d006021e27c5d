// Configuration files and parameter backups.

#include "CloudSimFixture.h"

#include "cloudsim/ParamImage.h"
#include "support/TempDir.h"

#include <cstdlib>

using namespace cloudsimtest;
using cloudsim::kDemoDtu;
using cloudsim::kDemoUser;

namespace {
std::vector<std::string> Names(const Json::Value& answer) {
  std::vector<std::string> out;
  for (const Json::Value& n : answer["data"]) out.push_back(n.asString());
  return out;
}

std::string ConfigText(int items) {
  std::string text = std::to_string(items) + ",";
  for (int i = 0; i < items; ++i)
    text += std::to_string(i) + ",Speed " + std::to_string(i) +
            ",16位无符号整数,100,D,读写,rpm,0,3000,0,remark with = & + %,12\n";
  return text;
}
}  // namespace

TEST_F(CloudSimTest, ConfigurationFilesRoundTrip) {
  const std::string user = kDemoUser;
  auto set = [&](const std::string& name, const std::string& text) {
    return Post("users/SetConfigInfo", "UserName=" + Enc(user) + "&ConfigName=" + Enc(name) + "&ConfigInfo=" + Enc(text));
  };
  auto get = [&](const std::string& name) {
    return Post("users/GetConfigInfo", "UserName=" + Enc(user) + "&ConfigName=" + Enc(name));
  };
  JsonAnswer a = Post("users/listConfigFile", "name=" + Enc(user));
  ASSERT_TRUE(a.json["result"].asBool());
  ASSERT_TRUE(a.json["data"].isArray());
  EXPECT_TRUE(Names(a.json).empty());

  // A large text (beyond the 8 KiB form limit of common servers) comes back unchanged.
  const std::string big = ConfigText(400);
  ASSERT_GT(Enc(big).size(), 40000u);
  ASSERT_TRUE(set("Line 3.csv", big).json["result"].asBool());
  ASSERT_TRUE(set("空.csv", "0,").json["result"].asBool());
  a = get("Line 3.csv");
  ASSERT_TRUE(a.json["result"].asBool());
  EXPECT_EQ(a.json["msg"].asString(), big);
  EXPECT_EQ(get("空.csv").json["msg"].asString(), "0,");

  // The same name is refused with a text holding "同名的文件"; the file stays.
  a = set("Line 3.csv", "1,0,other\n");
  EXPECT_FALSE(a.json["result"].asBool());
  EXPECT_NE(a.json["msg"].asString().find("同名的文件"), std::string::npos);
  EXPECT_EQ(get("Line 3.csv").json["msg"].asString(), big);

  EXPECT_EQ(Names(Post("users/listConfigFile", "name=" + Enc(user)).json),
            (std::vector<std::string>{"Line 3.csv", "空.csv"}));
  EXPECT_FALSE(get("missing.csv").json["result"].asBool());
  EXPECT_FALSE(Post("users/listConfigFile", "name=nobody").json["result"].asBool());
  EXPECT_FALSE(Post("users/SetConfigInfo", "UserName=nobody&ConfigName=a.csv&ConfigInfo=0,").json["result"].asBool());
  EXPECT_FALSE(set("", "0,").json["result"].asBool());

  // Delete, then upload again under the freed name.
  EXPECT_TRUE(Post("users/delConfigFile", "name=" + Enc(user) + "&filename=" + Enc("Line 3.csv")).json["result"].asBool());
  EXPECT_FALSE(Post("users/delConfigFile", "name=" + Enc(user) + "&filename=" + Enc("Line 3.csv")).json["result"].asBool());
  EXPECT_FALSE(get("Line 3.csv").json["result"].asBool());
  EXPECT_TRUE(set("Line 3.csv", "1,0,again\n").json["result"].asBool());
  EXPECT_EQ(Names(Post("users/listConfigFile", "name=" + Enc(user)).json),
            (std::vector<std::string>{"空.csv", "Line 3.csv"}));
}

TEST_F(CloudSimTest, BackupReadsTheParameterImageOfTheDrive) {
  FakeDrive& drive = DriveAt(1);  // QX71
  const std::string body = "name=" + Enc(kDemoUser) + "&dtuId=" + kDemoDtu + "&portId=1&filename=";
  const JsonAnswer a = Post("orvan/backupConf", body);
  ASSERT_TRUE(a.json["result"].asBool()) << a.body;
  const std::string text = a.json["msg"].asString();
  ASSERT_GE(text.size(), 200u) << "the client refuses shorter texts";
  std::string error;
  const auto image = cloudsim::ParseParamImage(text, &error);
  ASSERT_TRUE(image) << error;
  EXPECT_EQ(image->header[1], kInverterType);
  EXPECT_EQ((image->header[0] + 2) / 3, (image->pairs.size() + 149) / 150);

  // Every parameter the drive has, in address order; not the rating and
  // version registers (0x0103-0x0105), the model register or registers
  // outside the parameter groups.
  std::vector<cloudsim::ParamPair> expected;
  for (uint16_t r = 0x0100; r < 0x0114; ++r)
    if (r < 0x0103 || r > 0x0105) expected.push_back({r, static_cast<uint16_t>(r & 0xFF)});
  expected.push_back({0x0A22, 1234});
  expected.push_back({0x4305, 7});
  EXPECT_EQ(image->pairs, expected);
  EXPECT_EQ(drive.WriteCount(), 0u) << "a backup only reads";

  // The backup is listed for the user.
  const auto names = Get("users/listBackupFile?name=" + std::string(kDemoUser)).json["data"];
  ASSERT_EQ(names.size(), 1u);
  EXPECT_EQ(names[0].asString().rfind("QX71_", 0), 0u) << names[0].asString();

  // A PLC has no parameter image; a silent drive gives no backup.
  EXPECT_FALSE(Post("orvan/backupConf", "name=&dtuId=" + std::string(kDemoDtu) + "&portId=3&filename=").json["result"].asBool());
  DriveAt(2).SetSilent(true);
  EXPECT_FALSE(Post("orvan/backupConf", "name=&dtuId=" + std::string(kDemoDtu) + "&portId=2&filename=").json["result"].asBool());
  EXPECT_EQ(Get("users/listBackupFile?name=" + std::string(kDemoUser)).json["data"].size(), 1u);
}

TEST_F(CloudSimTest, RestoreWritesOnlyChangedRegistersAndRefusesBadImages) {
  FakeDrive& servo = DriveAt(2);
  const std::string user = kDemoUser;
  const std::string backupBody = "name=" + user + "&dtuId=" + kDemoDtu + "&portId=2&filename=" + Enc("before.bak");
  JsonAnswer a = Post("orvan/backupConf", backupBody);
  ASSERT_TRUE(a.json["result"].asBool()) << a.body;
  const std::string text = a.json["msg"].asString();
  EXPECT_FALSE(Post("orvan/backupConf", backupBody).json["result"].asBool()) << "the name is taken";

  // Nothing differs: a restore writes nothing.
  const auto restore1 = [&](const std::string& csv) {
    return Post("orvan/restore1", "name=" + user + "&dtuId=" + kDemoDtu + "&portId=2&csv=" + Enc(csv));
  };
  ASSERT_TRUE(restore1(text).json["result"].asBool());
  EXPECT_EQ(servo.WriteCount(), 0u);

  servo.SetRegister(0x0005, 999);
  servo.SetRegister(0x044C, 1);
  ASSERT_TRUE(restore1(text).json["result"].asBool());
  EXPECT_EQ(servo.Register(0x0005), 105);
  EXPECT_EQ(servo.Register(0x044C), 300);
  EXPECT_EQ(servo.WriteCount(), 2u);

  // restore2 takes the stored backup by name.
  servo.SetRegister(0x0322, 77);
  a = Post("orvan/restore2", "name=" + user + "&dtuId=" + kDemoDtu + "&portId=2&filename=" + Enc("before.bak"));
  ASSERT_TRUE(a.json["result"].asBool()) << a.body;
  EXPECT_EQ(servo.Register(0x0322), 2);
  EXPECT_FALSE(Post("orvan/restore2", "name=" + user + "&dtuId=" + kDemoDtu + "&portId=2&filename=none").json["result"].asBool());

  // Refused before anything is written: a malformed text, a protected
  // register (the servo command register) anywhere in the image, a PLC.
  servo.SetRegister(0x0005, 1);
  const std::size_t writes = servo.WriteCount();
  cloudsim::ParamImage bad;
  bad.header[1] = kServoType;
  bad.pairs = {{0x0005, 105}, {0x0063, 9}};
  a = restore1(cloudsim::FormatParamImage(bad));
  EXPECT_FALSE(a.json["result"].asBool());
  EXPECT_NE(a.json["msg"].asString().find("0063"), std::string::npos) << a.body;
  EXPECT_FALSE(restore1(text.substr(0, text.size() - 20)).json["result"].asBool());
  EXPECT_FALSE(restore1("").json["result"].asBool());
  EXPECT_FALSE(Post("orvan/restore1", "name=" + user + "&dtuId=" + kDemoDtu + "&portId=3&csv=" + Enc(text)).json["result"].asBool());
  EXPECT_EQ(servo.WriteCount(), writes);
  EXPECT_EQ(servo.Register(0x0005), 1);

  // A register the drive refuses fails the restore with its address.
  servo.RefuseWrites(0x0005);
  a = restore1(text);
  EXPECT_FALSE(a.json["result"].asBool());
  EXPECT_NE(a.json["msg"].asString().find("0005"), std::string::npos) << a.body;

  // Delete the backup.
  EXPECT_TRUE(Get("users/delBackupFile?name=" + user + "&filename=before.bak").json["result"].asBool());
  EXPECT_FALSE(Get("users/delBackupFile?name=" + user + "&filename=before.bak").json["result"].asBool());
  EXPECT_EQ(Get("users/listBackupFile?name=" + user).json["data"].size(), 0u);
}

TEST_F(CloudSimTest, ServoBackupKeepsTheCamTableAndPlcProgramInUseAndRestoresTheProgramByItsLoad) {
  FakeDrive& servo = DriveAt(2);
  const std::pair<uint16_t, uint16_t> areas[] = {{1200, 100}, {1201, 0},      {1202, 300}, {3000, 0x1234},
                                                 {3001, 0},   {3002, 0x5678}, {0x04AF, 0}};
  for (const auto& [a, v] : areas) servo.SetRegister(a, v);
  const std::string user = kDemoUser;
  JsonAnswer a = Post("orvan/backupConf", "name=&dtuId=" + std::string(kDemoDtu) + "&portId=2&filename=");
  ASSERT_TRUE(a.json["result"].asBool()) << a.body;
  const std::string text = a.json["msg"].asString();
  const auto image = cloudsim::ParseParamImage(text, nullptr);
  ASSERT_TRUE(image);
  // The words in use of both areas; not the zeros between them, not the
  // program-load register.
  std::vector<cloudsim::ParamPair> high;
  for (const cloudsim::ParamPair& p : image->pairs)
    if (p.address >= 1200 || p.address == 0x04AF) high.push_back(p);
  EXPECT_EQ(high, (std::vector<cloudsim::ParamPair>{{1200, 100}, {1202, 300}, {3000, 0x1234}, {3002, 0x5678}}));

  // A changed cam word is written; a changed program word loads the whole
  // program of the image in order, the gap as 0.
  servo.SetRegister(1202, 1);
  servo.SetRegister(3002, 0x1111);
  const std::size_t before = servo.Requests().size();
  a = Post("orvan/restore1", "name=" + user + "&dtuId=" + kDemoDtu + "&portId=2&csv=" + Enc(text));
  ASSERT_TRUE(a.json["result"].asBool()) << a.body;
  std::vector<std::pair<uint16_t, uint16_t>> writes;
  const auto requests = servo.Requests();
  for (std::size_t i = before; i < requests.size(); ++i) {
    const auto& q = requests[i];
    if (q.size() == 6 && q[1] == 0x06)
      writes.emplace_back(static_cast<uint16_t>(q[2] << 8 | q[3]), static_cast<uint16_t>(q[4] << 8 | q[5]));
  }
  EXPECT_EQ(writes,
            (std::vector<std::pair<uint16_t, uint16_t>>{
                {1202, 300}, {0x04AF, 1}, {3000, 0x1234}, {3001, 0}, {3002, 0x5678}, {0x0496, 1}, {0x0495, 3}}));
  // The same image again: nothing differs, nothing is written.
  const std::size_t writesBefore = servo.WriteCount();
  ASSERT_TRUE(Post("orvan/restore1", "name=" + user + "&dtuId=" + kDemoDtu + "&portId=2&csv=" + Enc(text))
                  .json["result"]
                  .asBool());
  EXPECT_EQ(servo.WriteCount(), writesBefore);
}

// The zeros a backup leaves out are restored too: a cam word the image does
// not name goes back to 0, and a program word in a gap of the image's
// program loads the program again.
TEST_F(CloudSimTest, AServoRestoreWritesTheZerosTheBackupLeftOut) {
  FakeDrive& servo = DriveAt(2);
  for (const auto& [a, v] : {std::pair<uint16_t, uint16_t>{1200, 100}, {3000, 0x1234}, {3001, 0}, {3002, 0x5678}})
    servo.SetRegister(a, v);
  JsonAnswer a = Post("orvan/backupConf", "name=&dtuId=" + std::string(kDemoDtu) + "&portId=2&filename=");
  ASSERT_TRUE(a.json["result"].asBool()) << a.body;
  const std::string text = a.json["msg"].asString();
  servo.SetRegister(1201, 7);     // a cam word the backup did not hold
  servo.SetRegister(3001, 0x99);  // the gap of the program
  a = Post("orvan/restore1", "name=" + std::string(kDemoUser) + "&dtuId=" + kDemoDtu + "&portId=2&csv=" + Enc(text));
  ASSERT_TRUE(a.json["result"].asBool()) << a.body;
  EXPECT_EQ(servo.Register(1201), 0);
  EXPECT_EQ(servo.Register(3001), 0);
  EXPECT_EQ(servo.Register(3000), 0x1234);
  EXPECT_EQ(servo.Register(3002), 0x5678);
}

// A full cam table and a full PLC program do not fit one answer: the backup
// is refused whole rather than answered without the program's tail.
TEST_F(CloudSimTest, AServoBackupTooLongForItsAnswerIsRefusedWhole) {
  FakeDrive& servo = DriveAt(2);
  for (uint32_t a = 1200; a < 5000; ++a) servo.SetRegister(static_cast<uint16_t>(a), 1);
  const JsonAnswer a = Post("orvan/backupConf", "name=&dtuId=" + std::string(kDemoDtu) + "&portId=2&filename=");
  EXPECT_FALSE(a.json["result"].asBool()) << a.body;
  EXPECT_NE(a.json["msg"].asString().find("备份数据过长"), std::string::npos) << a.body;
}

TEST_F(CloudSimTest, ABackupFixtureIsAnsweredAndStoredInsteadOfTheDrivesImage) {
  const std::string path = std::string(std::getenv("VELMORA_SOURCE_DIR")) + "/tools/cloudsim/fixtures/servo-backup.txt";
  const std::string fixture = testsupport::ReadFileBytes(path);
  ASSERT_FALSE(fixture.empty()) << path;
  cloudsim::ServerOptions options;
  options.demo = true;
  options.backupFixture = fixture;
  StartServer(options);
  FakeDrive& servo = DriveAt(2);
  const std::string body = "name=" + Enc(kDemoUser) + "&dtuId=" + kDemoDtu + "&portId=2&filename=fixed";
  const JsonAnswer a = Post("orvan/backupConf", body);
  ASSERT_TRUE(a.json["result"].asBool()) << a.body;
  EXPECT_EQ(a.json["msg"].asString(), fixture);
  EXPECT_TRUE(servo.Requests().empty()) << "the drive is not read";
  EXPECT_EQ(Names(Get("users/listBackupFile?name=" + std::string(kDemoUser)).json), std::vector<std::string>{"fixed"});
  const auto image = cloudsim::ParseParamImage(fixture, nullptr);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->header[1], kServoType);
  // Parameters, PL, cam and PLC words, and two addresses a copy stick drops.
  std::vector<uint16_t> addresses;
  for (const cloudsim::ParamPair& p : image->pairs) addresses.push_back(p.address);
  EXPECT_EQ(addresses, (std::vector<uint16_t>{1, 2, 9, 15, 16, 849, 950, 1100, 1200, 1201, 3000, 3001, 5600}));
}

TEST_F(CloudSimTest, DemoBackupsMakeABackupListLongerThan1024Bytes) {
  cloudsim::ServerOptions options;
  options.demo = true;
  options.demoBackups = 60;
  StartServer(options);
  const JsonAnswer a = Get("users/listBackupFile?name=" + std::string(kDemoUser));
  ASSERT_TRUE(a.json["result"].asBool()) << a.body;
  EXPECT_GT(a.body.size(), 1024u);
  const std::vector<std::string> names = Names(a.json);
  ASSERT_EQ(names.size(), 60u);
  EXPECT_EQ(names.front(), "demo-backup-001");
  EXPECT_EQ(names.back(), "demo-backup-060");
}

TEST(CloudSimStore, DataSurvivesARestartWithTheSameDatabaseFile) {
  testsupport::TempDir dir;
  cloudsim::ServerOptions options;
  options.dbPath = dir.file("cloud.db");
  options.demo = true;
  options.driveFactory = [](int, uint8_t) { return std::unique_ptr<drivesim::Drive>(); };
  {
    cloudsim::CloudServer server(options);
    std::string error;
    ASSERT_TRUE(server.Start(0, &error)) << error;
    httplib::Client cli("127.0.0.1", server.port());
    auto r = cli.Post("/users/SetConfigInfo", "UserName=" + std::string(kDemoUser) + "&ConfigName=kept.csv&ConfigInfo=0%2C",
                      "application/x-www-form-urlencoded");
    ASSERT_TRUE(r);
    ASSERT_NE(r->body.find("true"), std::string::npos) << r->body;
    r = cli.Get("/users/setPortInfo?dtu=20240001&portNum=1&portName=renamed&portType=QX71&isRTU=false");
    ASSERT_TRUE(r);
  }
  cloudsim::CloudServer again(options);  // seeding again keeps what is there
  std::string error;
  ASSERT_TRUE(again.Start(0, &error)) << error;
  EXPECT_EQ(again.store().Config(kDemoUser, "kept.csv"), "0,");
  const auto port = again.store().FindPort(kDemoDtu, 1);
  ASSERT_TRUE(port);
  EXPECT_EQ(port->name, "renamed");
  EXPECT_EQ(port->protocol, "false");
}

// Each query text is prepared once and run again with new values: a later
// run sees the rows as they are then, never the values or the row of the
// run before.
TEST(CloudSimStore, QueriesRunAgainSeeTheirOwnValuesAndTheRowsAsTheyAreNow) {
  cloudsim::Store store(":memory:");
  ASSERT_TRUE(store.AddDtu("d1", "p1"));
  ASSERT_TRUE(store.AddDtu("d2", "p2"));
  store.PutPort("d1", {1, "first", "QX71", "true"});
  store.PutPort("d2", {1, "other", "VT31", "false"});
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    const auto a = store.FindPort("d1", 1);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->name, round == 0 ? "first" : "renamed");
    const auto b = store.FindPort("d2", 1);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->name, "other");
    EXPECT_FALSE(store.FindPort("d1", 2));  // a found row before is not kept
    EXPECT_FALSE(store.FindDtu("d3"));
    ASSERT_TRUE(store.FindDtu("d2"));
    EXPECT_EQ(store.FindDtu("d2")->password, "p2");
    store.PutPort("d1", {1, "renamed", "QX71", "true"});
  }
  EXPECT_TRUE(store.DeletePort("d1", 1));
  EXPECT_FALSE(store.FindPort("d1", 1));
  EXPECT_FALSE(store.DeletePort("d1", 1));
  EXPECT_EQ(store.Ports("d2").size(), 1u);
}
