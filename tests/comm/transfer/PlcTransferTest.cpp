// PLC item transfers: the address, function and value of every area and
// data type of both PLC families, the exact plcData requests against the
// cloud stand-in, values reaching the simulated PLCs and coming back, and
// every failure.
#include "support/CommDlgTestSupport.h"

#include "core/PlcItems.h"
#include "comm/PlcTransfer.h"
#include "comm/RegisterOps.h"
#include "comm/ResultCodes.h"
#include "core/DriveSequence.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace {

using comm::PlcPlanError;
using comm::PlcRequest;
using commdlgtest::CloudDlgTest;

// Builds a point whose name is fixed and whose other fields come from the table row. The defaults
// serve the read rows, which need no value. The text is taken as UTF-8 because some data type
// names are Chinese.
_Struct_PLCARRAY Item(const char* area, const char* number, const char* type, const char* value = "",
                      const char* decimals = "0") {
  _Struct_PLCARRAY p;
  p[_Struct_PLCARRAY::kName] = QStringLiteral("p");
  p[_Struct_PLCARRAY::kArea] = QString::fromUtf8(area);
  p[_Struct_PLCARRAY::kAddress] = QString::fromUtf8(number);
  p[_Struct_PLCARRAY::kDataType] = QString::fromUtf8(type);
  p[_Struct_PLCARRAY::kCurrentValue] = QString::fromUtf8(value);
  p[_Struct_PLCARRAY::kDecimals] = QString::fromUtf8(decimals);
  return p;
}

// The expected request. The second text is the Modbus function as a hexadecimal digit, so "f" is
// function 15. The third is the value for a write and the number of coils or registers for a read.
PlcRequest R(uint16_t address, const char* lcom, const char* length) {
  return {address, QString::fromLatin1(lcom), QString::fromLatin1(length)};
}

// Type names are given partly in English and partly in Chinese, so the tables below run the
// planner on both spellings. kFloat and kFloatEn must lead to the same treatment.
const char* const kU16 = "16-bit unsigned integer";
const char* const kS16 = "16位有符号整数";
const char* const kU32 = "32位无符号整数";
const char* const kS32 = "32-bit signed integer";
const char* const kFloat = "浮点数";
const char* const kFloatEn = "Floating point number";

// Point numbers are decimal text with octal digits: 17 is 1 * 8 + 7 = 15 and 377 is 255. The
// expected results fit tens * 8 + units, less 16 for each hundred up to the second argument. So
// 107 gives 80 + 7 - 16 = 71, while 400 with a cap of 3 gives 320 - 48 = 272, not the octal 256.
TEST(PlcAddress, OctalBitIndex) {
  EXPECT_EQ(comm::OctalBitIndex(17, 3), 15u);
  EXPECT_EQ(comm::OctalBitIndex(100, 3), 64u);
  EXPECT_EQ(comm::OctalBitIndex(377, 3), 255u);
  EXPECT_EQ(comm::OctalBitIndex(7, 8), 7u);
  EXPECT_EQ(comm::OctalBitIndex(10, 8), 8u);
  EXPECT_EQ(comm::OctalBitIndex(107, 8), 71u);
  // Beyond the cap the hundreds count by 80 again.
  EXPECT_EQ(comm::OctalBitIndex(400, 3), 8 * 40 - 48u);
}

// A coil is switched on by 65280 (0xFF00) and off by 0, as Modbus function 5 asks. The text "1.0"
// does not count as on. Negative integers go out as their two's complement words: -1 is 65535 and
// -3 is 65533.
TEST(PlcAddress, WritesOfEveryAreaAndType) {
  struct C {
    // The model picks the address rules. On 500, X 17 is 0x400 + 15 = 0x40F, while T 10 stays
    // decimal at 0x60A. M and D change base partway: M 1535 is 0xDFF but M 1536 is 0xB000, and D
    // 4095 is 0x1FFF but D 4096 is 0xA000. On the 300 to 303 models V n lies at n + 100, and M is
    // octal from 0x140, so M 17 is 0x14F.
    uint16_t model;
    _Struct_PLCARRAY item;
    // In sending order. A 32-bit value needs two requests, low word first at the lower address:
    // 70000 = 1 * 65536 + 4464 gives 4464, then 1. A float on model 500 is one scaled register
    // instead: 1.25 with two decimals is 125. The 0.29 row needs rounding, since 0.29 * 100 falls
    // just below 29 in binary and cutting it off would give 28.
    std::vector<PlcRequest> requests;
  } cases[] = {
      // Another vendor's PLC.
      {500, Item("X", "17", "BOOL", "1"), {R(0x40F, "5", "65280")}},
      {500, Item("X", "17", "BOOL", "0"), {R(0x40F, "5", "0")}},
      {500, Item("X", "17", "BOOL", "1.0"), {R(0x40F, "5", "0")}},
      {500, Item("S", "5", "BOOL", "1"), {R(5, "5", "65280")}},
      {500, Item("Y", "377", "BOOL", "1"), {R(0x5FF, "5", "65280")}},
      {500, Item("M", "1535", "BOOL", "1"), {R(0xDFF, "5", "65280")}},
      {500, Item("M", "1536", "BOOL", "1"), {R(0xB000, "5", "65280")}},
      {500, Item("T", "10", "BOOL", "1"), {R(0x60A, "5", "65280")}},
      {500, Item("T", "10", kS32, "70000"), {R(0x60A, "6", "4464"), R(0x60B, "6", "1")}},
      {500, Item("C", "3", kU16, "500"), {R(0xE03, "6", "500")}},
      {500, Item("C", "3", kU32, "-2"), {R(0xE03, "6", "65534"), R(0xE04, "6", "65535")}},
      {500, Item("D", "100", "16-bit signed integer", "-1"), {R(0x1064, "6", "65535")}},
      {500, Item("D", "4096", kS16, "7"), {R(0xA000, "6", "7")}},
      {500, Item("D", "4095", kU16, "9"), {R(0x1FFF, "6", "9")}},
      {500, Item("D", "100", kU32, "70000"), {R(0x1064, "6", "4464"), R(0x1065, "6", "1")}},
      {500, Item("D", "10", kFloat, "1.25", "2"), {R(0x100A, "6", "125")}},
      {500, Item("D", "10", kFloatEn, "0.29", "2"), {R(0x100A, "6", "29")}},
      {500, Item("D", "10", kFloat, "-1.55", "1"), {R(0x100A, "6", "-16")}},
      {500, Item("D", "10", kFloat, "2.5", "3"), {R(0x100A, "6", "2500")}},
      {500, Item("D", "10", kFloat, "1.5", "0"), {R(0x100A, "6", "1.5")}},
      {500, Item("D", "100", "BOOL", "1"), {R(0x1064, "6", "1")}},
      // The maker's PLCs.
      {301, Item("Q", "7", "BOOL", "1"), {R(7, "5", "65280")}},
      {301, Item("Q", "10", "BOOL", "1"), {R(8, "5", "65280")}},
      {301, Item("Q", "107", "BOOL", "0"), {R(0x47, "5", "0")}},
      {301, Item("Q", "5", kU16, "12"), {R(5, "f", "12")}},
      {301, Item("V", "10", kU32, "70000"), {R(0x6E, "6", "4464"), R(0x6F, "6", "1")}},
      {301, Item("V", "10", "BOOL", "1"), {R(0x6E, "5", "65280")}},
      {301, Item("V", "4", kS16, "-3"), {R(104, "6", "65533")}},
      {301, Item("M", "17", "BOOL", "1"), {R(0x14F, "5", "65280")}},
      {301, Item("M", "5", kU16, "3"), {R(0x145, "f", "3")}},
      {302, Item("AQ", "3", kU16, "4000"), {R(3, "6", "4000")}},
      {300, Item("I", "3", kU16, "1"), {R(3, "6", "1")}},
      {300, Item("I", "3", "BOOL", "1"), {R(3, "5", "65280")}},
      // A float holds its IEEE-754 pattern: 1.0f = 0x3F800000.
      {303, Item("V", "0", kFloat, "1065353216"), {R(100, "6", "0"), R(101, "6", "16256")}},
      {303, Item("V", "0", kFloat, "-1082130432"), {R(100, "6", "0"), R(101, "6", "49024")}},
  };
  for (const C& c : cases) {
    // The assertions print only the plans, so the traces name the table row that failed.
    SCOPED_TRACE(c.model);
    SCOPED_TRACE(c.item[_Struct_PLCARRAY::kArea].toStdString() + c.item[_Struct_PLCARRAY::kAddress].toStdString() +
                 " " + c.item[_Struct_PLCARRAY::kDataType].toStdString() + " " +
                 c.item[_Struct_PLCARRAY::kCurrentValue].toStdString());
    const auto plan = comm::PlanPlcWrite(c.item, c.model);
    // A refused plan ends the whole test here, so the rows after it are not checked in that run.
    ASSERT_TRUE(plan.ok());
    EXPECT_EQ(plan.requests, c.requests);
  }
}

// Each refusal has its own error. On model 500 a number cannot go into a coil area at all, while
// on 301 a 16-bit number fits Q and M but a 32-bit one finds no second word. Addresses must stay
// within 16 bits: V 65535 would be 65535 + 100.
TEST(PlcAddress, WritesTheTablesLeaveOpenSendNothing) {
  struct C {
    uint16_t model;
    _Struct_PLCARRAY item;
    PlcPlanError error;
  } cases[] = {
      {100, Item("D", "1", kU16, "1"), PlcPlanError::UnknownModel},
      {0, Item("V", "1", "BOOL", "1"), PlcPlanError::UnknownModel},
      {301, Item("Q", "1", kU32, "1"), PlcPlanError::NoSecondWord},
      {301, Item("M", "1", kS32, "1"), PlcPlanError::NoSecondWord},
      {302, Item("AQ", "1", kFloat, "1"), PlcPlanError::NoSecondWord},
      {500, Item("X", "1", kU16, "1"), PlcPlanError::ValueInCoils},
      {500, Item("M", "1", kS32, "1"), PlcPlanError::ValueInCoils},
      {500, Item("S", "1", kFloat, "1"), PlcPlanError::ValueInCoils},
      {500, Item("M", "65535", "BOOL", "1"), PlcPlanError::AddressTooHigh},
      {301, Item("V", "65535", kU32, "1"), PlcPlanError::AddressTooHigh},
  };
  for (const C& c : cases) {
    const auto plan = comm::PlanPlcWrite(c.item, c.model);
    EXPECT_EQ(plan.error, c.error) << c.model << " " << c.item[_Struct_PLCARRAY::kArea].toStdString();
    // A refused plan must hold no request, not even a first word that could have been addressed,
    // or a caller could send half a value.
    EXPECT_TRUE(plan.requests.empty());
  }
}

TEST(PlcAddress, ReadsOfEveryAreaAndType) {
  struct C {
    uint16_t model;
    _Struct_PLCARRAY item;
    // One request is enough for a read, since its length can ask for two registers. A float takes
    // two on the 301 model but one on 500, where it is held as a scaled integer.
    PlcRequest request;
  } cases[] = {
      {500, Item("S", "3", "BOOL"), R(3, "2", "1")},
      {500, Item("X", "17", "BOOL"), R(0x40F, "2", "1")},
      {500, Item("Y", "10", "BOOL"), R(0x508, "2", "1")},
      {500, Item("T", "5", "BOOL"), R(0x605, "2", "1")},
      {500, Item("M", "1536", "BOOL"), R(0xB000, "2", "1")},
      {500, Item("C", "5", "BOOL"), R(0xE05, "2", "1")},
      {500, Item("T", "5", kU16), R(0x605, "3", "1")},
      {500, Item("C", "5", kS32), R(0xE05, "3", "2")},
      {500, Item("D", "100", kFloat), R(0x1064, "3", "1")},
      {500, Item("D", "4096", kU32), R(0xA000, "3", "2")},
      {500, Item("S", "9", kU16), R(9, "3", "1")},
      {301, Item("I", "10", "BOOL"), R(8, "2", "1")},
      {301, Item("Q", "10", "BOOL"), R(8, "1", "1")},
      {301, Item("M", "17", "BOOL"), R(0x14F, "2", "1")},
      {301, Item("V", "3", "BOOL"), R(103, "3", "1")},
      {301, Item("AI", "3", "BOOL"), R(3, "2", "1")},
      {301, Item("I", "3", kU16), R(3, "3", "1")},
      {301, Item("M", "3", kU16), R(0x143, "3", "1")},
      {301, Item("V", "3", kFloat), R(103, "3", "2")},
      {302, Item("AI", "4", kS16), R(4, "3", "1")},
      {300, Item("AQ", "4", kU16), R(4, "3", "1")},
      {303, Item("AI", "4", kU16), R(4, "4", "1")},
      {303, Item("AQ", "4", kU16), R(4, "3", "1")},
      {303, Item("Q", "4", kS32), R(4, "3", "2")},
  };
  for (const C& c : cases) {
    const auto plan = comm::PlanPlcRead(c.item, c.model);
    ASSERT_TRUE(plan.ok());
    // Must stop the test on a wrong count, because the next check indexes the first request.
    ASSERT_EQ(plan.requests.size(), 1u);
    EXPECT_EQ(plan.requests[0], c.request) << c.model << " " << c.item[_Struct_PLCARRAY::kArea].toStdString() << " "
                                           << c.item[_Struct_PLCARRAY::kDataType].toStdString();
  }
  EXPECT_EQ(comm::PlanPlcRead(Item("D", "1", kU16), 104).error, PlcPlanError::UnknownModel);
}

class PlcTransferTest : public CloudDlgTest {
 protected:
  void SetUp() override {
    CloudDlgTest::SetUp();
    // Records the length of each pause instead of sleeping. The function holds a pointer to this
    // fixture, so TearDown must take it away before the fixture is destroyed.
    comm::SetPlcPauseFunction([this](int ms) { pauses_.push_back(ms); });
    commdlgtest::UseProject(301, 3);
    AddPort(4, "DVP");
    AddPort(5, "PK40");
  }
  void TearDown() override {
    comm::SetPlcPauseFunction(nullptr);
    {
      // The point list is global and guarded by this mutex. The inner block gives the lock back
      // before the base class tears down.
      std::lock_guard<std::mutex> lock(PlcItemsMutex());
      g_PlcItems.clear();
    }
    CloudDlgTest::TearDown();
  }
  // Replaces the whole list. A point's position in it is the index that Write and Read take.
  void SetItems(std::vector<_Struct_PLCARRAY> items) {
    std::lock_guard<std::mutex> lock(PlcItemsMutex());
    g_PlcItems = std::move(items);
  }
  // Sets both model codes alike, so that project and connected PLC agree, and sends the following
  // transfers to the given port.
  void Use(uint16_t model, int port) {
    g_DeviceModelCode = model;
    g_ConnectedModelCode = model;
    g_DtuPortId.set(QString::number(port));
  }
  std::vector<int> pauses_;
  // A fresh transfer object for each call, so nothing a test sees can depend on state kept in an
  // earlier one.
  comm::PlcTransfer plc() { return comm::PlcTransfer(*tunnel_); }
};

// The part shared by the expected request lines. It ends in "&", so the tests go on directly with
// portId.
const std::string kPlc = "GET /orvan/plcData dtuId=20240001&";

TEST_F(PlcTransferTest, TwoRegisterWriteSendsBothWordsAndReadsBack) {
  drivesim::Drive& pk = DriveAt(3, 301);
  SetItems({Item("V", "10", kU32, "70000")});
  // V 10 lies at 100 + 10 = 110, which is 6E in the request, and the high word follows at 6F.
  EXPECT_EQ(plc().Write(0), 0);
  const auto lines = Lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], kPlc + "portId=3&isRead=false&dataType=10&isRtu=true&address=6E&length=4464&lcom=6");
  EXPECT_EQ(lines[1], kPlc + "portId=3&isRead=false&dataType=10&isRtu=true&address=6F&length=1&lcom=6");
  EXPECT_EQ(pk.Register(110), 4464);
  EXPECT_EQ(pk.Register(111), 1);

  ClearLines();
  const comm::OpResult r = plc().Read(0);
  ASSERT_EQ(r.code, 0);
  EXPECT_EQ(LastLine(), kPlc + "portId=3&isRead=true&dataType=10&isRtu=true&address=6E&length=2&lcom=3");
  // The words come back separately and low word first: 4464 + 1 * 65536 = 70000.
  EXPECT_EQ(r.Value(0), 4464);
  EXPECT_EQ(r.Value(1), 1);
  EXPECT_EQ(Shown(), 0u);
}

// A PLC read that the server holds far longer than the test waits is cut on
// the wire when a stop needs the line or the program is left: the read ends
// at once, says nothing, and the stop's write reaches the server while the
// read is still held; in both languages.
TEST_F(PlcTransferTest, AHeldReadIsCutOnTheWireByAStopOrLeaving) {
  // The server holds the read three times as long as the test waits. A read that ends within the
  // wait has therefore been cut, not answered.
  static constexpr int kHeldMs = 60000, kWaitMs = 20000;
  DriveAt(3, 301);
  SetItems({Item("V", "10", kU32)});
  // Both limits lie above the 20 s wait, so the tunnel's own time-out cannot end the read and pass
  // for the cut.
  tunnel_->SetTimeouts(30000, 2 * kHeldMs);
  drive::DriveSequence& owner = drive::DriveSequence::Instance();
  // The stop's write uses another path than the held plcData request, so the fault below does not
  // catch it. Its byte pairs 00 6E and 00 03 appear as address 6E and length 3.
  const std::string stopLine = "GET /orvan/scanPort dtuId=20240001&portId=3&isRead=false&dataType=16&isRtu=true&address=6E&length=3";
  // Polls with a bound and returns false when it runs out, so that a failure still reaches the
  // release and the joins below.
  const auto until = [](const std::function<bool()>& done) {
    const auto bound = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
    while (!done()) {
      if (std::chrono::steady_clock::now() >= bound) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
  };
  for (const uint8_t language : {0, 1}) {
    for (const bool leave : {false, true}) {
      SCOPED_TRACE(std::string(leave ? "leaving" : "a stop") + ", language " + std::to_string(language));
      // The sequence owner is a single instance shared by the rounds, and the round before may
      // have ended in Leave, so each round starts from a reset.
      owner.ResetForTests();
      g_LanguageType = language;
      ClearLines();
      ClearMessages();
      cloudsim::Fault hold;
      hold.kind = cloudsim::FaultKind::Hang;
      hold.ms = kHeldMs;
      hold.path = "orvan/plcData";
      // Only one request is held.
      hold.count = 1;
      server_->AddFault(hold);
      drive::Sequence scan = owner.TryAcquire("plc read");
      std::atomic<int> code{-1};
      // Bind runs the read on its thread as part of the scan sequence acquired here. The code
      // stays -1 until the read has returned.
      std::thread reader(scan.Bind([&] { code = plc().Read(0).code; }));
      // The request must have reached the server before the stop or the leaving starts, otherwise
      // nothing on the wire would be cut.
      ASSERT_TRUE(until([&] { return Lines().size() == 1; }));
      std::thread stopper;
      if (leave) {
        owner.Leave();
      } else {
        // The stop has a thread of its own, because it may have to wait for the line while this
        // thread watches the server's log.
        stopper = std::thread([&] {
          drive::Sequence stop = owner.Stop("stop");
          stop.Bind([this] { comm::RegisterOps(*tunnel_).WriteRegister(0x00, 0x6E, 0x00, 0x03); })();
        });
      }
      const bool ended = until([&] { return code.load() != -1; });
      const bool stopSent = leave || until([&] {
        const auto l = Lines();
        return std::find(l.begin(), l.end(), stopLine) != l.end();
      });
      // Only after both results are taken: releasing earlier would let the server's answer end the
      // read. It also frees the reader if the cut did not work, so that the joins can finish.
      server_->ReleaseHeld();
      if (stopper.joinable()) stopper.join();
      reader.join();
      scan.Release();
      EXPECT_TRUE(ended) << "the read waited for the server";
      EXPECT_TRUE(stopSent) << "the stop waited for the held read";
      // A cut read must not look like a success, although it shows no message.
      EXPECT_NE(code.load(), 0);
      EXPECT_TRUE(Texts().isEmpty()) << Texts().join(" | ").toStdString();
    }
  }
  // The owner and the language are global, so they are put back for the tests that follow.
  owner.ResetForTests();
  g_LanguageType = 0;
}

TEST_F(PlcTransferTest, CoilsOfBothFamiliesAndTheWordsOfCoilAreas) {
  drivesim::Drive& dvp = DriveAt(4, 500);
  drivesim::Drive& pk = DriveAt(3, 301);
  // Points 0, 1 and 2 of the calls below: the first belongs to the 500, the other two to the 301.
  SetItems({Item("X", "17", "BOOL", "1"), Item("M", "2", kU16, "5"), Item("Q", "10", "BOOL", "1")});
  Use(500, 4);
  EXPECT_EQ(plc().Write(0), 0);
  EXPECT_EQ(LastLine(), kPlc + "portId=4&isRead=false&dataType=10&isRtu=true&address=40F&length=65280&lcom=5");
  EXPECT_TRUE(dvp.Bit(0x40F));
  comm::OpResult r = plc().Read(0);
  ASSERT_EQ(r.code, 0);
  EXPECT_EQ(LastLine(), kPlc + "portId=4&isRead=true&dataType=10&isRtu=true&address=40F&length=1&lcom=2");
  // Byte 3 is the first data byte of a Modbus reply, after station, function and byte count. The
  // coil asked for is its lowest bit.
  EXPECT_EQ(r.Byte(3), 1);

  // A word written as 16 coils: the PLC answers function 15, which counts.
  Use(301, 3);
  EXPECT_EQ(plc().Write(1), 0);
  EXPECT_EQ(LastLine(), kPlc + "portId=3&isRead=false&dataType=10&isRtu=true&address=142&length=5&lcom=f");
  // M 2 starts at coil 0x142. The value 5 is binary 101, lowest bit first, so 0x142 and 0x144 are
  // set and 0x143 between them stays clear.
  EXPECT_TRUE(pk.Bit(0x142));
  EXPECT_FALSE(pk.Bit(0x143));
  EXPECT_TRUE(pk.Bit(0x144));
  EXPECT_EQ(plc().Write(2), 0);
  r = plc().Read(2);
  ASSERT_EQ(r.code, 0);
  EXPECT_EQ(LastLine(), kPlc + "portId=3&isRead=true&dataType=10&isRtu=true&address=8&length=1&lcom=1");
  EXPECT_EQ(r.Byte(3), 1);
}

TEST_F(PlcTransferTest, FloatOfTheOtherVendorAndInputRegistersOfModel303) {
  drivesim::Drive& dvp = DriveAt(4, 500);
  drivesim::Drive& pk40 = DriveAt(5, 303);
  SetItems({Item("D", "10", kFloat, "1.25", "2"), Item("AI", "4", kU16)});
  Use(500, 4);
  EXPECT_EQ(plc().Write(0), 0);
  EXPECT_EQ(dvp.Register(0x100A), 125);
  // The read gives the register as it stands, 125. It does not scale it back to 1.25.
  EXPECT_EQ(plc().Read(0).Value(0), 125);
  EXPECT_EQ(LastLine(), kPlc + "portId=4&isRead=true&dataType=10&isRtu=true&address=100A&length=1&lcom=3");
  Use(303, 5);
  // Set as an input register, which Modbus keeps apart from holding registers, so the value can be
  // reached only with function 4.
  pk40.SetInputRegister(4, 321);
  const comm::OpResult r = plc().Read(1);
  ASSERT_EQ(r.code, 0);
  EXPECT_EQ(LastLine(), kPlc + "portId=5&isRead=true&dataType=10&isRtu=true&address=4&length=1&lcom=4");
  EXPECT_EQ(r.Value(0), 321);
}

TEST_F(PlcTransferTest, AsciiAndTcpPortsSendTheirIsRtuText) {
  DriveAt(3, 301);
  SetItems({Item("V", "1", kU16, "9")});
  // The isRtu field carries three texts: "tcp" for mode 2, "false" for mode 0, and "true" in the
  // other tests. The address and the function do not change with it.
  g_ProtocolMode = 2;
  EXPECT_EQ(plc().Write(0), 0);
  EXPECT_EQ(LastLine(), kPlc + "portId=3&isRead=false&dataType=10&isRtu=tcp&address=65&length=9&lcom=6");
  g_ProtocolMode = 0;
  const comm::OpResult r = plc().Read(0);
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.Value(0), 9);
  EXPECT_EQ(LastLine(), kPlc + "portId=3&isRead=true&dataType=10&isRtu=false&address=65&length=1&lcom=3");
}

// No case here may reach the server. The final check that the log is empty covers all the calls
// together.
TEST_F(PlcTransferTest, NothingIsSentForPointsThatCannotBeTransferred) {
  SetItems({Item("Q", "1", kU32, "1"), Item("V", "1", kU16, "1")});
  EXPECT_EQ(plc().Write(0), rc::kFailed);   // no second register in Q
  EXPECT_EQ(plc().Write(5), rc::kFailed);   // no such point
  EXPECT_EQ(plc().Read(-1).code, rc::kFailed);
  g_DeviceModelCode = 100;
  EXPECT_EQ(plc().Write(1), rc::kFailed);   // not a PLC model
  // Back to a PLC model, so that the missing DTU id is the only reason left for the next refusals.
  g_DeviceModelCode = 301;
  g_DtuId.set(QString());
  EXPECT_EQ(plc().Write(1), rc::kFailed);
  EXPECT_EQ(plc().Read(1).code, rc::kFailed);
  // Exactly two messages, one from the write and one from the read without a DTU. The refusals
  // before them return the failure code silently.
  EXPECT_EQ(Texts(), (QStringList{QStringLiteral("请连接驱动器！"), QStringLiteral("请连接驱动器！")}));
  EXPECT_TRUE(Lines().empty());
}

TEST_F(PlcTransferTest, FailuresOfTheServerAndThePlc) {
  drivesim::Drive& pk = DriveAt(3, 301);
  SetItems({Item("V", "3", kU16, "1"), Item("V", "10", kU32, "70000")});

  // The PLC refuses: a PLC project gets 2, another project the mapped code.
  pk.SetRegisterException(103, 103, 3);
  // V 3 is register 103, the one that refuses. The same exception 3 gives the plain failure code
  // here and the mapped one once the product line is 1.
  EXPECT_EQ(plc().Read(0).code, rc::kFailed);
  g_ProductLine = 1;
  EXPECT_EQ(plc().Read(0).code, rc::kIllegalData);
  g_ProductLine = 2;
  EXPECT_EQ(plc().Write(0), rc::kFailed);
  pk.ClearRegisterExceptions();

  // The second word refused: the write fails though the first went through.
  pk.SetRegisterException(111, 111, 2);
  EXPECT_EQ(plc().Write(1), rc::kFailed);
  // Two reads and one write of point 0, then two requests for point 1. The fifth shows that the
  // second word was really sent and refused.
  EXPECT_EQ(Lines().size(), 5u);
  pk.ClearRegisterExceptions();

  pk.SetFault({drivesim::FaultMode::BadCheck});
  EXPECT_EQ(plc().Read(0).code, rc::kCheckError);
  EXPECT_EQ(plc().Write(0), rc::kCheckError);
  pk.SetFault({drivesim::FaultMode::NoAnswer});
  EXPECT_EQ(plc().Read(0).code, rc::kFailed);  // "result" false
  pk.SetFault({});

  server_->AddFault({cloudsim::FaultKind::NonJson, 0, "", "", "", -1});
  EXPECT_EQ(plc().Read(0).code, rc::kFailed);
  server_->ClearFaults();
  // None of these failures shows a message; the caller learns of them only by the code.
  EXPECT_EQ(Shown(), 0u);
}

TEST_F(PlcTransferTest, UnreachableServer) {
  SetItems({Item("V", "3", kU16, "1")});
  // A tunnel to a local port where nothing listens, used in place of the fixture's own.
  comm::CloudTunnel closed(QStringLiteral("http://127.0.0.1:%1").arg(commdlgtest::ClosedPort()));
  comm::PlcTransfer t(closed);
  EXPECT_EQ(t.Read(0).code, rc::kUnreachable);
  // Checked between the two calls, so the single message found afterwards must come from the
  // write.
  EXPECT_EQ(Shown(), 0u);
  EXPECT_EQ(t.Write(0), rc::kUnreachable);
  EXPECT_EQ(Texts(), QStringList{QStringLiteral("无法建立HTTP链接！")});
  // Covers both calls together: two pauses of 1500 ms in all, recorded rather than waited for.
  EXPECT_EQ(pauses_, (std::vector<int>{1500, 1500}));
}

}  // namespace
