// scanPort, plcData and writeCodes relayed to the drive behind the DTU port.

#include "CloudSimFixture.h"

#include "comm/core/ModbusFrame.h"

using namespace cloudsimtest;
using cloudsim::kDemoDtu;

namespace {
// Builds the scanPort query the tests below vary. `read` picks isRead and the matching dataType
// (10 or 16). The other arguments are strings and go in unchanged, so a test can also pass values
// the service must refuse. The address is hex without a prefix. `length` means two things: a
// decimal register count for a read, a hex value for a write.
std::string Scan(int port, bool read, const std::string& isRtu, const std::string& address, const std::string& length) {
  return "orvan/scanPort?dtuId=" + std::string(kDemoDtu) + "&portId=" + std::to_string(port) +
         "&isRead=" + (read ? "true" : "false") + "&dataType=" + (read ? "10" : "16") + "&isRtu=" + isRtu +
         "&address=" + address + "&length=" + length;
}
}  // namespace

// Runs the same read with isRtu "true" and "tcp": both must give a binary frame with a CRC,
// printed as hex after "Recv> ". Only "false" selects ASCII in these tests.
TEST_F(CloudSimTest, ScanPortReadAnswersTheRtuFrameAfterRecv) {
  for (const char* isRtu : {"true", "tcp"}) {
    const JsonAnswer a = Get(Scan(1, true, isRtu, "627", "1"));
    ASSERT_TRUE(a.json["result"].asBool()) << a.body;
    const std::string msg = a.json["msg"].asString();
    const std::vector<uint8_t> frame = FrameAfterRecv(msg);
    ASSERT_TRUE(RtuFrameChecks(frame.data(), frame.size())) << msg;
    // Station, function, byte count, two data bytes and two CRC bytes.
    ASSERT_EQ(frame.size(), 7u);
    EXPECT_EQ(frame[0], 1) << "station = port number";
    EXPECT_EQ(frame[1], 3);
    EXPECT_EQ(frame[2], 2);
    EXPECT_EQ(ReplyValue(frame.data(), 0), kInverterType);
  }
  // The request the drive saw: station 1, function 3, 0x0627, count 1.
  EXPECT_EQ(DriveAt(1).Requests().back(), (std::vector<uint8_t>{1, 3, 0x06, 0x27, 0, 1}));

  // Several registers; count in decimal.
  const JsonAnswer a = Get(Scan(1, true, "true", "100", "10"));
  const auto frame = FrameAfterRecv(a.json["msg"].asString());
  ASSERT_TRUE(RtuFrameChecks(frame.data(), frame.size()));
  // Station, function, byte count and CRC make 5 bytes, ten registers make 20. Had "10" been taken
  // as hex, 16 registers would come back and the frame would have 37 bytes.
  ASSERT_EQ(frame.size(), 5u + 20u);
  // Registers 0x0100 to 0x0109 are expected to hold 0 to 9, so a shifted or swapped word shows up
  // at once.
  for (int k = 0; k < 10; ++k) EXPECT_EQ(ReplyValue(frame.data(), k), k);
}

// With isRtu "false" the drive's reply is itself text. The answer prints each character of that
// text as two hex digits, so undoing the hex gives the characters of the ASCII frame, not yet the
// Modbus bytes.
TEST_F(CloudSimTest, ScanPortAsciiAnswersTheFrameCharactersAsHex) {
  DriveAt(2).SetRegister(0x0064, 100);
  const JsonAnswer a = Get(Scan(2, true, "false", "64", "1"));
  ASSERT_TRUE(a.json["result"].asBool()) << a.body;
  const std::vector<uint8_t> chars = FrameAfterRecv(a.json["msg"].asString());
  const std::string frame(chars.begin(), chars.end());
  EXPECT_EQ(frame, ":020302006495\r\n");
  // The client's check: LRC of the first count - 4 characters, upper case,
  // equals the two characters before CR LF.
  const uint8_t lrc = ModbusAsciiLrc(static_cast<uint16_t>(frame.size() - 4), frame.data());
  // The frame has 15 characters, so the check runs over the first 11: the colon and the digits
  // 0203020064. Those bytes add up to 0x6B, whose two's complement is 0x95, and its digits sit at
  // indexes 11 and 12, just before CR LF.
  char digits[2];
  PutHexByte(digits, lrc);
  EXPECT_EQ(frame[frame.size() - 4], digits[0]);
  EXPECT_EQ(frame[frame.size() - 3], digits[1]);
  // The request reached the drive as an ASCII frame.
  EXPECT_EQ(DriveAt(2).Requests().back(), (std::vector<uint8_t>{2, 3, 0x00, 0x64, 0, 1}));
}

// For a write the length parameter holds the value, in hex: "FF" stores 0x00FF. The reply to
// function 6 repeats the request.
TEST_F(CloudSimTest, ScanPortWriteCarriesTheValueInHex) {
  FakeDrive& d = DriveAt(1);
  const JsonAnswer a = Get(Scan(1, false, "true", "105", "FF"));
  ASSERT_TRUE(a.json["result"].asBool()) << a.body;
  EXPECT_EQ(d.Register(0x0105), 0xFF);
  const auto frame = FrameAfterRecv(a.json["msg"].asString());
  ASSERT_TRUE(RtuFrameChecks(frame.data(), frame.size()));
  // The last two bytes are the CRC, already checked above, so they are left out of the comparison.
  EXPECT_EQ(std::vector<uint8_t>(frame.begin(), frame.end() - 2), (std::vector<uint8_t>{1, 6, 0x01, 0x05, 0x00, 0xFF}));

  // An exception reply travels as it is: the client decides what it means.
  d.RefuseWrites(0x0106);
  // This request asks for ASCII, so two layers come off: FrameAfterRecv turns the hex into
  // characters, DecodeAsciiFrame turns those into bytes without the LRC. 0x86 is function 6 with
  // the exception bit 0x80 set, and 4 is the exception code.
  const auto ex = FrameAfterRecv(Get(Scan(1, false, "false", "106", "1")).json["msg"].asString());
  std::vector<uint8_t> bytes;
  ASSERT_EQ(DecodeAsciiFrame(reinterpret_cast<const char*>(ex.data()), ex.size(), bytes), AsciiDecode::Ok);
  EXPECT_EQ(bytes, (std::vector<uint8_t>{1, 0x86, 4}));
}

TEST_F(CloudSimTest, ScanPortRefusesBadRequestsWithoutReachingTheDrive) {
  FakeDrive& d = DriveAt(1);
  // Taken before the loop, so the comparison at the end shows that no case reached the drive of
  // port 1.
  const std::size_t before = d.Requests().size();
  const std::string demo = kDemoDtu;
  // Each entry spoils one parameter of an otherwise good request, so a refusal can be traced to
  // that parameter. Several sit just past a limit: address 10000 is 0x10000, count 65536 needs 17
  // bits, and ports 0 and 248 lie next to the Modbus station range 1 to 247.
  const std::string bad[] = {
      Scan(1, true, "rtu", "627", "1"),
      Scan(1, true, "true", "10000", "1"),
      Scan(1, true, "true", "62Z", "1"),
      Scan(1, true, "true", "627", "-1"),
      Scan(1, true, "true", "627", "65536"),
      Scan(1, false, "true", "627", "1FFFF"),
      Scan(1, true, "true", "", "1"),
      Scan(4, true, "true", "627", "1"),    // no such port
      Scan(0, true, "true", "627", "1"),
      Scan(248, true, "true", "627", "1"),
      "orvan/scanPort?dtuId=99999999&portId=1&isRead=true&dataType=10&isRtu=true&address=627&length=1",
      "orvan/scanPort?dtuId=" + demo + "&portId=1&isRead=yes&dataType=10&isRtu=true&address=627&length=1",
      "orvan/scanPort?dtuId=" + demo + "&portId=1&isRead=true&dataType=11&isRtu=true&address=627&length=1",
      "orvan/scanPort?dtuId=" + demo + "&portId=1&isRead=true&dataType=10&isRtu=true&address=627",
  };
  for (const std::string& q : bad) {
    const JsonAnswer a = Get(q);
    // A refusal must still be a JSON answer, and its message must not contain the marker that
    // introduces a drive's reply.
    ASSERT_TRUE(a.parsed) << q;
    EXPECT_FALSE(a.json["result"].asBool()) << q << " -> " << a.body;
    EXPECT_EQ(a.json["msg"].asString().find("Recv>"), std::string::npos) << q;
  }
  EXPECT_EQ(d.Requests().size(), before);
}

// Two ways to get no reply: a drive that is there but keeps quiet, and a port whose settings are
// accepted although a read through it then fails. Both must end in result false, the first also
// with a message.
TEST_F(CloudSimTest, SilentDriveOrUnknownDeviceIsAFailure) {
  DriveAt(1).SetSilent(true);
  JsonAnswer a = Get(Scan(1, true, "true", "627", "1"));
  EXPECT_FALSE(a.json["result"].asBool());
  EXPECT_FALSE(a.json["msg"].asString().empty());
  ASSERT_TRUE(Get("users/setPortInfo?dtu=" + std::string(kDemoDtu) + "&portNum=7&portName=x&portType=JT5&isRTU=true")
                  .json["result"].asBool());
  a = Get(Scan(7, true, "true", "E00", "1"));
  EXPECT_FALSE(a.json["result"].asBool());
}

// Changing the type of port 1 must put another drive behind it. The check reads 0x0296, the
// register in which the VT31 types report their model, so the old inverter could not pass for the
// new drive.
TEST_F(CloudSimTest, PortModelChangeGivesAFreshDrive) {
  DriveAt(1).SetRegister(0x0627, 1);
  ASSERT_TRUE(Get("users/setPortInfo?dtu=" + std::string(kDemoDtu) + "&portNum=1&portName=s&portType=VT31-E&isRTU=true")
                  .json["result"].asBool());
  const auto frame = FrameAfterRecv(Get(Scan(1, true, "true", "296", "1")).json["msg"].asString());
  ASSERT_TRUE(RtuFrameChecks(frame.data(), frame.size()));
  EXPECT_EQ(ReplyValue(frame.data(), 0), kServoType);
}

// A port's name names the drive when it names a model: a VT17-Z added with
// the editor's inverter label "QX71" is a model-200 drive on the bus.
TEST_F(CloudSimTest, APortNamedAfterAModelHoldsThatModelsDrive) {
  // Reads the model register of port 1 through the relay. The value lies in bytes 3 and 4, so a
  // shorter frame gives -1, which matches no expected model, instead of a read past the end.
  const auto modelRegister = [&] {
    const auto frame = FrameAfterRecv(Get(Scan(1, true, "true", "627", "1")).json["msg"].asString());
    EXPECT_TRUE(RtuFrameChecks(frame.data(), frame.size()));
    return frame.size() > 4 ? ReplyValue(frame.data(), 0) : -1;
  };
  ASSERT_TRUE(Get("users/setPortInfo?dtu=" + std::string(kDemoDtu) +
                  "&portNum=1&portName=VT17-Z&portType=QX71&isRTU=true").json["result"].asBool());
  // The value is set on the model-200 drive directly and then read through the relay. The two
  // agree only if the port is really served by that drive, although its type still says QX71.
  DriveOf(kDemoDtu, 1, 200).SetRegister(0x0627, 8000);
  EXPECT_EQ(modelRegister(), 8000);
  ASSERT_TRUE(Get("users/setPortInfo?dtu=" + std::string(kDemoDtu) +
                  "&portNum=1&portName=" + Enc("变频器 1") + "&portType=QX71&isRTU=true").json["result"].asBool());
  EXPECT_EQ(modelRegister(), kInverterType) << "named by its type again: a fresh model-100 drive";
}

// plcData takes the function code from lcom, as a hex digit ("f" is 0x0F). The address is hex, but
// the length is decimal for writes too, unlike in scanPort.
TEST_F(CloudSimTest, PlcDataBuildsTheRequestOfItsFunctionCode) {
  struct Case {
    const char* isRead;
    const char* address;
    const char* length;
    const char* lcom;
    std::vector<uint8_t> request;  // what the PLC must see
    uint8_t replyFunction;
  };
  // Decimal lengths become the words of the request: 65280 is 0xFF00, the Modbus "on" for a single
  // coil, and 4464 is 0x1170. With function 0x0F the value is a pattern of 16 coils sent low byte
  // first: 258 is 0x0102, so count 0x0010, byte count 2, then 02 and 01.
  const Case cases[] = {
      {"true", "1064", "1", "3", {3, 3, 0x10, 0x64, 0, 1}, 3},
      {"true", "1000", "2", "4", {3, 4, 0x10, 0x00, 0, 2}, 4},
      {"true", "1001", "1", "1", {3, 1, 0x10, 0x01, 0, 1}, 1},
      {"true", "14F", "1", "2", {3, 2, 0x01, 0x4F, 0, 1}, 2},
      {"false", "40F", "65280", "5", {3, 5, 0x04, 0x0F, 0xFF, 0x00}, 5},
      {"false", "1064", "65535", "6", {3, 6, 0x10, 0x64, 0xFF, 0xFF}, 6},
      {"false", "6E", "4464", "6", {3, 6, 0x00, 0x6E, 0x11, 0x70}, 6},
      {"false", "8", "258", "f", {3, 0x0F, 0x00, 0x08, 0x00, 0x10, 0x02, 0x02, 0x01}, 0x0F},
  };
  FakeDrive& plc = DriveAt(3);
  for (const Case& c : cases) {
    const std::string q = "orvan/plcData?dtuId=" + std::string(kDemoDtu) + "&portId=3&isRead=" + c.isRead +
                          "&dataType=10&isRtu=true&address=" + c.address + "&length=" + c.length + "&lcom=" + c.lcom;
    const JsonAnswer a = Get(q);
    ASSERT_TRUE(a.json["result"].asBool()) << q << " -> " << a.body;
    EXPECT_EQ(plc.Requests().back(), c.request) << q;
    const auto frame = FrameAfterRecv(a.json["msg"].asString());
    ASSERT_TRUE(RtuFrameChecks(frame.data(), frame.size())) << q;
    // An exception reply would carry the code with 0x80 added, so this also shows that the PLC
    // accepted the request.
    EXPECT_EQ(frame[1], c.replyFunction) << q;
  }
  EXPECT_EQ(plc.Register(0x1064), 0xFFFF);
  // The coil written with 0xFF00 is held as 1, not as the word that was sent.
  EXPECT_EQ(plc.Register(0x040F), 1);

  // A read with a write code and the other way round, unknown codes, a value
  // out of range: refused before the PLC.
  const std::size_t before = plc.Requests().size();
  // "FF" is refused here because plcData reads the length as decimal; scanPort takes the same text
  // as a write value. The last entry leaves lcom out altogether, the fourth gives it empty.
  for (const char* tail : {"isRead=true&dataType=10&isRtu=true&address=1&length=1&lcom=6",
                           "isRead=false&dataType=10&isRtu=true&address=1&length=1&lcom=3",
                           "isRead=true&dataType=10&isRtu=true&address=1&length=1&lcom=7",
                           "isRead=true&dataType=10&isRtu=true&address=1&length=1&lcom=",
                           "isRead=false&dataType=10&isRtu=true&address=1&length=65536&lcom=6",
                           "isRead=false&dataType=10&isRtu=true&address=1&length=FF&lcom=6",
                           "isRead=true&dataType=10&isRtu=true&address=1&length=1"}) {
    const JsonAnswer a = Get("orvan/plcData?dtuId=" + std::string(kDemoDtu) + "&portId=3&" + tail);
    EXPECT_FALSE(a.json["result"].asBool()) << tail;
  }
  EXPECT_EQ(plc.Requests().size(), before);
}

// The value is a comma-separated list of hex words, written to ascending registers from `address`
// on.
TEST_F(CloudSimTest, WriteCodesWritesConsecutiveRegisters) {
  FakeDrive& d = DriveAt(1);
  auto write = [&](const std::string& address, const std::string& value) {
    return Get("orvan/writeCodes?dtu=" + std::string(kDemoDtu) + "&port=1&address=" + address + "&value=" + Enc(value));
  };
  JsonAnswer a = write("03F7", "0100,0005,0001");
  ASSERT_TRUE(a.json["result"].asBool()) << a.body;
  EXPECT_EQ(d.Register(0x03F7), 0x0100);
  EXPECT_EQ(d.Register(0x03F8), 0x0005);
  EXPECT_EQ(d.Register(0x03F9), 0x0001);
  EXPECT_TRUE(write("04AF", "0001").json["result"].asBool());
  EXPECT_EQ(d.Register(0x04AF), 1);
  const std::size_t writes = d.WriteCount();
  EXPECT_TRUE(write("04AF", "").json["result"].asBool()) << "no values: nothing to write";
  EXPECT_EQ(d.WriteCount(), writes);

  // A bad list is refused before anything is written.
  for (const char* bad : {"0001,", ",0001", "0001,,0002", "10000", "00G1", "0001;0002"}) {
    // A comma at either end or two in a row leaves an empty entry, which is refused even though a
    // wholly empty list is accepted. "10000" does not fit a 16-bit register.
    EXPECT_FALSE(write("0500", bad).json["result"].asBool()) << bad;
  }
  // The second value would need register 0x10000.
  EXPECT_FALSE(write("FFFF", "0001,0002").json["result"].asBool()) << "past the last register";
  EXPECT_FALSE(write("XYZ", "0001").json["result"].asBool());
  EXPECT_EQ(d.WriteCount(), writes);
  EXPECT_FALSE(d.Has(0x0500));

  // The drive refuses the second register: the first is written, the answer
  // fails and names the register.
  d.RefuseWrites(0x0601);
  a = write("0600", "0011,0022,0033");
  EXPECT_FALSE(a.json["result"].asBool());
  EXPECT_NE(a.json["msg"].asString().find("0601"), std::string::npos) << a.body;
  EXPECT_EQ(d.Register(0x0600), 0x11);
  // Writing stops at the refused register and nothing is rolled back: 0x0600 keeps 0x11, 0x0601 is
  // refused and 0x0602 is never tried.
  EXPECT_FALSE(d.Has(0x0602));
}

namespace {
// The client's mapping of the model register value to a model code (Device
// Connect and DTU port selection).
int ModelCodeOfValue(int v) {
  if (v >= 21001 && v <= 22999) return 2;
  if ((v >= 11000 && v <= 11029) || (v >= 11500 && v <= 11599)) return 0;
  if (v >= 11030 && v <= 11149) return 1;
  // Has to stay below the 11000 and 21001 ranges, which it would otherwise swallow: 11050 is model
  // 1, while 11200 lies in none of those ranges and ends up here as 200.
  if (v >= 7000) return 200;
  if (v >= 1 && v <= 499) return 101;
  if (v >= 500 && v <= 999) return 102;
  if (v >= 2000 && v <= 2999) return 100;
  if (v >= 3000 && v <= 3499) return 103;
  if (v >= 3500 && v <= 3999) return 104;
  if (v >= 4000 && v <= 5000) return 105;
  if (v >= 5600 && v <= 5699) return 107;
  // Catches the gaps between the ranges, such as 0, 1000 to 1999 and 5700 to 6999.
  return 500;
}
}  // namespace

TEST_F(CloudSimTest, RealSimulatedDrivesIdentifyThroughScanPort) {
  // The same requests against drivesim's own drives (no fake factory).
  cloudsim::ServerOptions options;
  options.demo = true;
  options.driveFactory = [](int model, uint8_t station) { return drivesim::MakeDrive(model, station); };
  StartServer(options);
  // Asks a drive directly first, so that a drive that does not answer is told apart from a fault
  // in the relay.
  auto probe = drivesim::MakeDrive(100, 1);
  ASSERT_TRUE(probe);
  ASSERT_FALSE(probe->AnswerPayload({1, 3, 0x06, 0x27, 0, 1}).empty()) << "drivesim's drive 100 does not answer a read";
  struct Case {
    const char* model;
    const char* reg;
    int code;  // what the client makes of the value
  };
  // PLCs all read as 500 through this register; no value identifies 106.
  const Case cases[] = {
      {"QX71", "627", 100}, {"QB4L", "627", 101}, {"QB4H", "627", 102}, {"RW18", "627", 103},
      {"RM44", "627", 104}, {"QX71-P", "627", 105}, {"QA2", "627", 107}, {"VT17-Z", "627", 200},
      {"VT31", "296", 0},   {"VT31-E", "296", 1},   {"VN26", "296", 2},   {"PK21", "E00", 500},
      {"PK23", "E00", 500}, {"PK25", "E00", 500},   {"PK40", "E00", 500}, {"DVP", "E00", 500},
  };
  // Incremented before use, so the sixteen cases get ports 11 to 26, clear of the demo ports 1 to
  // 3. The port name "x" names no model, which leaves the choice to the type.
  int port = 10;
  for (const Case& c : cases) {
    ++port;
    ASSERT_TRUE(Get("users/setPortInfo?dtu=" + std::string(kDemoDtu) + "&portNum=" + std::to_string(port) +
                    "&portName=x&portType=" + c.model + "&isRTU=true").json["result"].asBool());
    for (const char* isRtu : {"true", "false"}) {
      const JsonAnswer a = Get(Scan(port, true, isRtu, c.reg, "1"));
      ASSERT_TRUE(a.json["result"].asBool()) << c.model << " " << a.body;
      const auto frame = FrameAfterRecv(a.json["msg"].asString());
      std::vector<uint8_t> bytes = frame;
      // Brings both framings to the same five bytes: station, function, byte count and the value.
      // The ASCII decoder already drops the LRC; for RTU the CRC is cut off here.
      if (std::string(isRtu) == "false") {
        ASSERT_EQ(DecodeAsciiFrame(reinterpret_cast<const char*>(frame.data()), frame.size(), bytes), AsciiDecode::Ok)
            << c.model;
      } else {
        ASSERT_TRUE(RtuFrameChecks(frame.data(), frame.size())) << c.model;
        bytes.resize(bytes.size() - 2);
      }
      ASSERT_EQ(bytes.size(), 5u) << c.model;
      EXPECT_EQ(bytes[0], port);
      EXPECT_EQ(bytes[1], 3) << c.model;
      EXPECT_EQ(ModelCodeOfValue(ReplyValue(bytes.data(), 0)), c.code) << c.model << " " << ReplyValue(bytes.data(), 0);
    }
  }
  // Backup and restore of the real inverter and servo.
  for (const char* p : {"1", "2"}) {
    const JsonAnswer b = Post("orvan/backupConf", "name=&dtuId=" + std::string(kDemoDtu) + "&portId=" + p + "&filename=");
    ASSERT_TRUE(b.json["result"].asBool()) << b.body;
    EXPECT_GE(b.json["msg"].asString().size(), 200u);
    // The backup's message goes back unchanged as the csv, so the drive must accept what it has
    // just produced.
    const JsonAnswer r = Post("orvan/restore1", "name=&dtuId=" + std::string(kDemoDtu) + "&portId=" + p +
                                                    "&csv=" + Enc(b.json["msg"].asString()));
    EXPECT_TRUE(r.json["result"].asBool()) << r.body;
  }
}

// The simulated drive's own commands for the drive behind a port: what they
// set is what the relayed requests then read, on the port named and no other.
TEST_F(CloudSimTest, DriveCommandsReachTheDriveBehindTheNamedPort) {
  cloudsim::ServerOptions options;
  options.demo = true;
  options.driveFactory = [](int model, uint8_t station) { return drivesim::MakeDrive(model, station); };
  StartServer(options);
  // Taken after StartServer, so commands and HTTP requests meet the same service and the same
  // drives.
  cloudsim::Service& service = server_->service();
  ASSERT_TRUE(Get("users/setPortInfo?dtu=" + std::string(kDemoDtu) +
                  "&portNum=4&portName=RM44&portType=QX71&isRTU=true").json["result"].asBool());

  // Status registers a write request could not change.
  EXPECT_EQ(service.DriveCommand("port 1 set 0x100B 5"), "ok");
  EXPECT_EQ(service.DriveCommand("port " + std::string(kDemoDtu) + " 4 set 0x100B 0x1234"), "ok");
  // Port 4 was given another value in the same register in between; a 5 here shows the drives are
  // separate.
  EXPECT_EQ(service.DriveCommand("port 1 get 0x100B"), "ok 5");
  // Addresses may be decimal (4107 is 0x100B), and the answer is always decimal: 0x1234 comes back
  // as 4660.
  EXPECT_EQ(service.DriveCommand("port 4 get 4107"), "ok 4660");
  const auto read = [&](int port, const char* address) {
    const JsonAnswer a = Get(Scan(port, true, "true", address, "1"));
    const std::vector<uint8_t> frame = FrameAfterRecv(a.json["msg"].asString());
    return frame.size() == 7 ? ReplyValue(frame.data(), 0) : -1;
  };
  EXPECT_EQ(read(1, "100B"), 5);
  EXPECT_EQ(read(4, "100B"), 0x1234);
  // The model the port's name names: an RM44 (0x0627 = 3700).
  EXPECT_EQ(read(4, "627"), 3700);

  // An alarm puts the drive into its fault state; "alarm 0" clears it.
  EXPECT_EQ(service.DriveCommand("port 1 alarm 7"), "ok");
  // 0x1005 reads 3 while the drive is in its fault state. After the alarm is cleared, only "not 3"
  // is required.
  EXPECT_EQ(read(1, "1005"), 3);
  EXPECT_EQ(service.DriveCommand("port 1 alarm 0"), "ok");
  EXPECT_NE(read(1, "1005"), 3);
  // A fault mode with a count: the next request goes unanswered, then the
  // drive answers again.
  EXPECT_EQ(service.DriveCommand("port 1 fault noanswer 0 1"), "ok");
  // This request uses up the single unanswered one, so the read that follows must succeed. Another
  // request placed between the command and this line would take its place.
  EXPECT_FALSE(Get(Scan(1, true, "true", "627", "1")).json["result"].asBool());
  EXPECT_EQ(read(1, "627"), 2500);

  struct Case {
    const char* line;
    const char* answer;
  };
  // The refusals come from three stages. A line without a port and a command gets the usage text,
  // an unknown DTU or port its own message, and only then does the drive judge the command. A
  // number followed by a second number is the DTU, so "port 20240001 1" still lacks a command.
  const Case refused[] = {
      {"", "error port [DTU] PORT COMMAND [ARGS...]"},
      {"port", "error port [DTU] PORT COMMAND [ARGS...]"},
      {"port 1", "error port [DTU] PORT COMMAND [ARGS...]"},
      {"port 20240001 1", "error port [DTU] PORT COMMAND [ARGS...]"},
      {"drive 1 get 0", "error port [DTU] PORT COMMAND [ARGS...]"},
      {"port 9 get 0", "error 端口不存在 (unknown port)"},
      {"port 99999999 1 get 0", "error DTU不存在 (unknown DTU)"},
      {"port 1 frobnicate", "error unknown command frobnicate"},
      {"port 1 set 0x10000 1", "error set ADDR VALUE"},
  };
  for (const Case& c : refused) EXPECT_EQ(service.DriveCommand(c.line), c.answer) << c.line;
  EXPECT_EQ(service.DriveCommand("port 1 get 0x100B"), "ok 5") << "a refused command changes nothing";
}
