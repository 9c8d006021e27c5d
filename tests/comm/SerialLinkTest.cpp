// The serial link on pseudo-terminals: the register operations and the
// serial transactions against the simulated drives (in-process and the
// drivesim program) and against a libmodbus server, every fault a drive can
// show on the line, the oscilloscope stream polls, the port's own failures,
// and two threads sharing one link.
#include "CommTestSupport.h"

#include "comm/LegacyBuffers.h"
#include "comm/RegisterOps.h"
#include "comm/SerialLink.h"
#include "comm/SerialTransactions.h"
#include "comm/core/ModbusFrame.h"
#include "core/DriveSequence.h"
#include "drivesim/Drive.h"
#include "drivesim/PtyServer.h"
#include "support/ModbusRtuServer.h"
#include "support/PtyPair.h"
#include "support/TempDir.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <thread>

extern char** environ;

namespace {

using comm::CDriveLink;
using comm::OpResult;
using comm::RegisterOps;
using comm::SerialTransactions;
using Clock = std::chrono::steady_clock;

// A simulated drive served on a pseudo-terminal by a thread of the test.
struct SimLine {
  SimLine(int model, drivesim::Framing framing, uint8_t station = 1) : drive(drivesim::MakeDrive(model, station)) {
    drivesim::LineSettings s;
    s.framing = framing;
    s.baud = 115200;
    server = std::make_unique<drivesim::PtyServer>(*drive, s);
    std::string error;
    if (!server->Open(&error)) ADD_FAILURE() << error;
    server->Start();
  }
  std::unique_ptr<drivesim::Drive> drive;
  std::unique_ptr<drivesim::PtyServer> server;
};

// The bound of a wait that only a fault runs into.
constexpr int kLongMs = 30000;

// Replies that must come get long waits, so that a busy machine cannot turn
// them into time-outs.
comm::ReplyWait Patient(comm::ReplyWait w) {
  w.firstByteMs = kLongMs;
  w.totalMs = 2 * kLongMs;
  return w;
}

// A spoilt reply does not end the wait for the good one: a try whose reply
// is spoilt takes its whole wait, which for these is a second (the spoilt
// bytes come within it).
constexpr int kSpoiltWaitMs = 1000;
comm::ReplyWait SpoiltWait(comm::ReplyWait w) {
  w.firstByteMs = kSpoiltWaitMs;
  w.totalMs = kSpoiltWaitMs;
  return w;
}

class SerialLinkTest : public commtest::CommTest {
 protected:
  void SetUp() override {
    CommTest::SetUp();
    g_BaudRate = 115200;
    g_StationAddress = 1;
    link_.SetReplyWaitAdjust(Patient);
  }
  // The waits as the operations give them: for requests that are meant to
  // run into them.
  void ProductWaits() { link_.SetReplyWaitAdjust(nullptr); }
  void TearDown() override {
    link_.Close();
    CommTest::TearDown();
  }
  // Opens the link on `path`.
  void OpenOn(const std::string& path) {
    g_ComPortName.set(QString::fromStdString(path));
    ASSERT_TRUE(link_.Open()) << link_.LastError().toStdString();
  }
  std::unique_ptr<SimLine> Line(int model, uint8_t protocol) {
    g_ProtocolMode = protocol;
    g_DeviceModelCode = static_cast<uint16_t>(model);
    g_ConnectedModelCode = static_cast<uint16_t>(model);
    g_ProductLine = model < 100 ? 0 : model < 300 ? 1 : 2;
    auto line = std::make_unique<SimLine>(model, protocol == 0 ? drivesim::Framing::Ascii : drivesim::Framing::Rtu);
    OpenOn(line->server->slavePath());
    return line;
  }

  CDriveLink link_;
  RegisterOps ops_{link_};
};

class BothFramings : public SerialLinkTest, public ::testing::WithParamInterface<uint8_t> {};

TEST_P(BothFramings, RegisterOperationsEndToEnd) {
  auto line = Line(100, GetParam());
  const OpResult id = ops_.ReadRegisters(0x06, 0x27, 1);
  ASSERT_EQ(id.code, 0);
  EXPECT_EQ(id.Value(0), 2500);
  const OpResult rating = ops_.ReadDriveRatingRegisters();
  ASSERT_EQ(rating.code, 0);
  EXPECT_EQ(rating.Value(0), 150);
  EXPECT_EQ(ops_.WriteRegister(0x01, 0x0D, 0x0F, 0xA0).code, 0);
  EXPECT_EQ(line->drive->Register(0x010D), 4000);
  const uint8_t block[] = {0x0B, 0xB8, 0x13, 0x88};
  EXPECT_EQ(ops_.WriteRegisterBlock(block, 0x010C, 10), 0);
  EXPECT_EQ(line->drive->Register(0x010C), 3000);
  EXPECT_EQ(line->drive->Register(0x010D), 5000);
  // The send buffer holds the last request frame.
  const auto sent = comm::TxBufferSnapshot(GetParam(), GetParam() == 0 ? 17 : 8);
  const auto want = MakeRequestPayload(1, 6, 0x010D, 5000);
  if (GetParam() == 0) {
    const auto f = BuildAsciiFrame(want);
    EXPECT_EQ(sent, std::vector<uint8_t>(f.begin(), f.end()));
  } else {
    const auto f = BuildRtuFrame(want);
    EXPECT_EQ(sent, std::vector<uint8_t>(f.begin(), f.end()));
  }
  EXPECT_EQ(Shown(), 0u);
}

TEST_P(BothFramings, EveryDriveFaultOnTheLine) {
  using drivesim::FaultMode;
  auto line = Line(100, GetParam());
  struct C {
    FaultMode mode;
    int delayMs;
    int code;
    const char* text;
  } cases[] = {
      {FaultMode::BadCheck, 0, 7, "校验出错！"},
      {FaultMode::Truncated, 0, 7, "校验出错！"},
      // Noise before the reply: the reply after it is found.
      {FaultMode::Garbage, 0, 0, nullptr},
      {FaultMode::ShortFrame, 0, 2, "通讯异常，请重试！"},
      {FaultMode::WrongFunction, 0, 2, "通讯异常，请重试！"},
      {FaultMode::NoAnswer, 0, 1, "通讯异常，请重试！"},
      {FaultMode::SplitDelivery, 40, 0, nullptr},
      {FaultMode::Delay, 30, 0, nullptr},
  };
  uint64_t sent = 0;  // frames sent to the drive
  for (const auto& c : cases) {
    SCOPED_TRACE(drivesim::FaultModeName(c.mode));
    ClearMessages();
    drivesim::Fault f;
    f.mode = c.mode;
    f.delayMs = c.delayMs;
    f.count = 1;
    line->drive->SetFault(f);
    // No answer: the operation's own wait is what ends it. A reply split by
    // a pause: a silence far longer than the pause may end it.
    if (c.mode == FaultMode::NoAnswer) {
      ProductWaits();
    } else if (c.code != 0) {
      link_.SetReplyWaitAdjust(SpoiltWait);
    } else if (c.mode == FaultMode::SplitDelivery) {
      link_.SetReplyWaitAdjust([](comm::ReplyWait w) {
        w = Patient(w);
        w.gapMs = kLongMs;
        return w;
      });
    }
    const OpResult r = ops_.ReadRegisters(0x06, 0x27, 1);
    link_.SetReplyWaitAdjust(Patient);
    // An unanswered request is done with by the drive only after its
    // silence: the next one must not run together with it.
    ++sent;
    const auto by = Clock::now() + std::chrono::milliseconds(kLongMs);
    while (line->server->FramesTaken() < sent && Clock::now() < by)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(r.code, c.code);
    if (c.text) {
      EXPECT_EQ(Texts(), QStringList{QString::fromUtf8(c.text)});
    } else {
      EXPECT_EQ(r.Value(0), 2500);
      EXPECT_EQ(Shown(), 0u);
    }
    // The line is clean again for the next request.
    EXPECT_EQ(ops_.ReadRegistersQuiet(0x06, 0x27, 1).Value(0), 2500);
    ++sent;
  }
  // Exception replies map as through the cloud.
  for (uint8_t e : {1, 2, 3, 4, 5, 6, 7}) {
    drivesim::Fault f;
    f.mode = FaultMode::Exception;
    f.exceptionCode = e;
    f.count = 1;
    line->drive->SetFault(f);
    const int want[] = {0, 2, 2, 34, 32, 33, 35, 37};
    EXPECT_EQ(ops_.ReadRegistersQuiet(0x06, 0x27, 1).code, want[e]) << int(e);
  }
}

// Also an exception reply, shorter than the reply asked for (5 RTU
// bytes, 6 from model 200, which repeats the code), ends the receive: the
// drive's refusal shows at once.
TEST_P(BothFramings, AReplyIsTakenAsSoonAsItIsComplete) {
  struct Case {
    int model;
    bool refused;
  } cases[] = {{100, false}, {100, true}, {200, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.model);
    SCOPED_TRACE(c.refused);
    auto line = Line(c.model, GetParam());
    if (c.refused) {
      drivesim::Fault f;
      f.mode = drivesim::FaultMode::Exception;
      f.exceptionCode = 2;
      line->drive->SetFault(f);
    }
    // Bounds far above what the test may take: the receive does not sit them out.
    ProductWaits();
    const comm::ReplyWait wait{4 * kLongMs, 8 * kLongMs, 4 * kLongMs};
    const auto start = Clock::now();
    const auto r = link_.Transact(MakeRequestPayload(1, 3, 0x0627, 1), GetParam(), wait);
    const auto took = Clock::now() - start;
    EXPECT_EQ(r.status, comm::LinkStatus::Ok);
    EXPECT_EQ(r.frame.payloadLen, c.refused ? (c.model == 200 ? 4u : 3u) : 5u);
    EXPECT_LT(took, std::chrono::milliseconds(2 * kLongMs));
    link_.Close();
  }
}

INSTANTIATE_TEST_SUITE_P(Framings, BothFramings, ::testing::Values(uint8_t{0}, uint8_t{1}),
                         [](const auto& info) { return info.param == 0 ? std::string("Ascii") : std::string("Rtu"); });

// A stop behind a read that a slow drive leaves waiting far longer than
// the test waits (its first byte awaited 30 s; the drive answers after a
// second, and reads the stop only then): the read is cut, and the stop's
// write goes out once the line has been silent for the silence between
// frames, not after the read's wait nor its reply's horizon (the read's
// late reply could not pass for the stop's echo); the cut read says
// nothing, whoever's the read and whatever the stop, in both languages. The
// owner's next read awaits the cut read's late reply (it came while the
// stop waited for its echo) and takes its own.
// The same stop as a broadcast (a control page's stop in a project that
// broadcasts), which goes to the project's line: it too cuts the read.
TEST_F(SerialLinkTest, AStopCutsTheReadOnTheLineOfASlowDrive) {
  constexpr int kWaitMs = 15000, kDriveAnswersMs = 1000;
  static_assert(kWaitMs < kLongMs, "the read is held longer than the test waits");
  static_assert(kDriveAnswersMs < kWaitMs, "the stop is out before the test gives up on it");
  struct StopKind {
    const char* name;
    std::function<void(CDriveLink&)> send;
    bool bothLanguages;  // else in Chinese only: the texts are the other kind's
  };
  const StopKind kinds[] = {
      {"written to the drive", [](CDriveLink& link) { RegisterOps(link).WriteRegister(0x01, 0x0D, 0x0F, 0xA0); },
       true},
      {"broadcast",
       [](CDriveLink& link) {
         SerialTransactions t(link);
         t.SetBroadcastPauseMs(1);
         t.SerialBroadcastWrite(0x01, 0x0D, 0x0F, 0xA0);
       },
       false},
  };
  for (const StopKind& kind : kinds) {
    for (const commtest::StopBehindReadCase& c : commtest::StopBehindReadCases()) {
      if (!kind.bothLanguages && c.language != 0) continue;
      SCOPED_TRACE(std::string(c.name) + (c.cutsRunning ? ", a stop button" : ", a close-time write") + " " +
                   kind.name + ", language " + std::to_string(c.language));
      auto line = Line(100, 1);
      ClearMessages();
      drivesim::Fault slow;
      slow.mode = drivesim::FaultMode::Delay;
      slow.delayMs = kDriveAnswersMs;
      slow.count = 1;
      line->drive->SetFault(slow);
      const uint16_t before = line->drive->Register(0x010D);
      commtest::StopBehindRead s;
      s.read = [this] { return ops_.ReadRegisters(0x06, 0x27, 1); };
      // The drive took the read (and answers it late).
      s.readArrived = [&] { return line->drive->CurrentFault().mode == drivesim::FaultMode::None; };
      s.stop = [this, &kind] { kind.send(link_); };
      s.stopArrived = [&] { return line->drive->Register(0x010D) == 4000; };
      ASSERT_NE(before, 4000);
      const commtest::StopBehindReadOutcome o = commtest::RunStopBehindRead(c, s, kWaitMs, [] {});
      commtest::ExpectTheStopWentFirst(c, o);
      EXPECT_TRUE(Texts().isEmpty()) << Texts().join(" | ").toStdString();
      link_.Close();
    }
  }
}

TEST_F(SerialLinkTest, NothingArrivesWithinTheWait) {
  testsupport::PtyPair silent;
  OpenOn(silent.slavePath());
  g_ProtocolMode = 1;
  ProductWaits();
  EXPECT_EQ(ops_.ReadRegisterQuiet(0x06, 0x27).code, 1);
  const auto r = link_.Transact(MakeRequestPayload(1, 3, 0x0627, 1), 1, comm::ReplyWait{50, 100});
  EXPECT_EQ(r.status, comm::LinkStatus::NoReply);
  // The request went out whole.
  const auto seen = silent.ReadMaster(16, kLongMs);
  const auto f = BuildRtuFrame(MakeRequestPayload(1, 3, 0x0627, 1));
  ASSERT_EQ(seen.size(), 16u);
  EXPECT_EQ(std::vector<uint8_t>(seen.begin() + 8, seen.end()), std::vector<uint8_t>(f.begin(), f.end()));
}

// No reply is longer than the longest frame of its framing: a read of more
// registers than one frame carries (a manual frame may ask for any count)
// waits for its reply no longer than that frame takes, not for a frame that
// cannot come. The waits are caught as the link gives them and cut to
// nothing, so the silent line costs no time.
TEST_F(SerialLinkTest, AReadWaitsNoLongerThanTheLongestFrameTakes) {
  testsupport::PtyPair silent;
  g_BaudRate = 9600;
  OpenOn(silent.slavePath());
  comm::ReplyWait given;
  link_.SetReplyWaitAdjust([&given](comm::ReplyWait w) {
    given = w;
    return comm::ReplyWait{0, 0, 1, 0};
  });
  for (uint8_t protocol : {0, 1}) {
    SCOPED_TRACE(int(protocol));
    auto waitFor = [&](uint16_t count) {
      comm::LinkRequest q;
      q.function = kFnReadHolding;
      q.countOrValue = count;
      q.protocol = protocol;
      EXPECT_EQ(link_.Exchange(q).status, comm::LinkStatus::NoReply);
      return given;
    };
    const comm::ReplyWait longest = waitFor(125);
    for (uint16_t count : {126, 200, 0xFFFF}) {
      const comm::ReplyWait w = waitFor(count);
      EXPECT_LT(w.totalMs, 2 * longest.totalMs) << count;
      EXPECT_EQ(w.totalMs, waitFor(126).totalMs) << count;
    }
  }
}

// A reply still arriving when the total wait has run out is read to its
// end: the drive is still sending, and a retry put on the line then would
// meet the rest of the reply (and take it for its own). One that goes on
// past twice the line time of the longest frame is cut all the same. The
// link's clock is the test's: it stands still until the peer moves it past
// the total wait between two parts of the reply; the waits for bytes are
// far above anything the test takes, so only the clock decides.
TEST_F(SerialLinkTest, AReplyUnderWayIsReadToItsEnd) {
  struct Case {
    int pastMs;          // how far the clock moves past the total wait
    bool rest;           // the peer sends the reply's last part
    comm::LinkStatus status;
  } cases[] = {{1, true, comm::LinkStatus::Ok}, {5000, false, comm::LinkStatus::CheckFailed}};
  // Ten registers: station, function, byte count, 20 data bytes, CRC.
  std::vector<uint8_t> reply = {1, 3, 20};
  for (uint8_t k = 0; k < 20; ++k) reply.push_back(static_cast<uint8_t>(0x30 + k));
  const uint16_t crc = ModbusCrc16(static_cast<uint16_t>(reply.size()), reply.data());
  reply.push_back(static_cast<uint8_t>(crc >> 8));
  reply.push_back(static_cast<uint8_t>(crc & 0xFF));
  const auto part = [&](std::size_t from, std::size_t to) {
    return std::vector<uint8_t>(reply.begin() + static_cast<std::ptrdiff_t>(from),
                                reply.begin() + static_cast<std::ptrdiff_t>(to));
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pastMs);
    testsupport::PtyPair peer;
    OpenOn(peer.slavePath());
    ProductWaits();
    std::atomic<long long> nowMs{0};
    link_.SetClock([&] { return Clock::time_point{} + std::chrono::milliseconds(nowMs.load()); });
    std::thread drive([&] {
      if (peer.ReadMaster(8, kLongMs).size() != 8) return;
      // The parts come apart, as a slow drive sends them; should the link
      // read two of them at once, the reply is whole sooner and the case
      // shows less, but it still holds.
      peer.WriteMaster(part(0, 6));
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      nowMs = kLongMs + c.pastMs;
      peer.WriteMaster(part(6, 16));
      if (!c.rest) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      peer.WriteMaster(part(16, reply.size()));
    });
    const auto start = Clock::now();
    const auto r = link_.Transact(MakeRequestPayload(1, 3, 0x0627, 10), 1, comm::ReplyWait{kLongMs, kLongMs, kLongMs});
    const auto took = Clock::now() - start;
    drive.join();
    EXPECT_EQ(r.status, c.status);
    EXPECT_LT(took, std::chrono::milliseconds(kLongMs)) << "ended by the clock, not by a silence";
    if (c.status == comm::LinkStatus::Ok) {
      EXPECT_EQ(r.frame.bytes, reply);
    } else {
      EXPECT_EQ(r.frame.bytes, part(0, 16));
    }
    link_.SetClock(nullptr);
    link_.Close();
  }
}

// A reply under way is given up only after the line's own silence (at
// 1200 baud 240 ms), also when the wait it came in is far shorter: a stream
// poll that listens 5 ms for the reply its request is owed reads its first
// part at once, and the rest, which comes a pause later as a slow drive or a
// USB adapter sends it, belongs to it.
TEST_F(SerialLinkTest, AReplyUnderWayOutlastsAShortWait) {
  testsupport::PtyPair peer;
  g_BaudRate = 1200;
  g_ProtocolMode = 1;
  OpenOn(peer.slavePath());
  // The reply stays due long; the polls' own waits are as given.
  link_.SetReplyWaitAdjust([](comm::ReplyWait w) {
    if (w.lateMs > 0) w.totalMs = w.lateMs = kLongMs;
    return w;
  });
  comm::LinkRequest q;
  q.address = 0x0627;
  q.countOrValue = 10;
  EXPECT_EQ(link_.StreamPoll(q, 0).status, comm::LinkStatus::NoReply);
  ASSERT_EQ(peer.ReadMaster(8, kLongMs).size(), 8u);
  std::vector<uint8_t> payload = {1, 3, 20};
  for (uint8_t k = 0; k < 20; ++k) payload.push_back(static_cast<uint8_t>(0x40 + k));
  const std::vector<uint8_t> reply = AppendRtuCrc(payload.data(), payload.size());
  ASSERT_TRUE(peer.WriteMaster(std::vector<uint8_t>(reply.begin(), reply.begin() + 6)));
  pollfd waiting{peer.slaveFd(), POLLIN, 0};
  ASSERT_EQ(poll(&waiting, 1, kLongMs), 1);
  std::thread drive([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    peer.WriteMaster(std::vector<uint8_t>(reply.begin() + 6, reply.end()));
  });
  const comm::LinkReply r = link_.StreamPoll(q, 5);
  drive.join();
  EXPECT_EQ(r.status, comm::LinkStatus::Ok);
  EXPECT_EQ(r.frame.bytes, reply);
}

TEST_F(SerialLinkTest, TcpHasNoSerialFrame) {
  auto line = Line(100, 1);
  g_ProtocolMode = 2;
  EXPECT_EQ(ops_.ReadRegistersQuiet(0x06, 0x27, 1).code, 5);
  SerialTransactions t(link_);
  EXPECT_EQ(t.SerialReadMonitorRegister(0).code, 2);
  EXPECT_EQ(t.SerialWriteScopeCommand().code, 2);
  EXPECT_EQ(t.SerialBroadcastWrite(0x20, 0, 0, 1), 2);
  EXPECT_EQ(line->drive->RequestCount(), 0u);
  EXPECT_EQ(g_DriveConnected.load(), 0);
}

TEST_F(SerialLinkTest, ScopeTransactions) {
  // Servo: arm the capture, read a block of capture memory.
  for (uint8_t protocol : {0, 1}) {
    SCOPED_TRACE(int(protocol));
    auto servo = Line(0, protocol);
    SerialTransactions t(link_);
    OpResult r = t.SerialWriteScopeCommand();
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.Byte(1), 6);
    r = t.SerialReadScopeBlock(11000 >> 8, 11000 & 0xFF);
    ASSERT_EQ(r.code, 0);
    const uint16_t count = protocol == 0 ? 40 : 95;
    EXPECT_EQ(r.Byte(2), 2 * count);
    EXPECT_EQ(r.Value(count - 1), servo->drive->Register(static_cast<uint16_t>(11000 + count - 1)));
    link_.Close();
  }
  // Inverter: the maker's block request.
  auto inverter = Line(100, 1);
  SerialTransactions t(link_);
  const OpResult block = t.SerialRequestScopeBlock(1);
  ASSERT_EQ(block.code, 0);
  EXPECT_EQ(block.Byte(1), 0x47);
  EXPECT_EQ(block.payloadLen, 205u);
  EXPECT_EQ(block.Value(1), inverter->drive->Register(11000)) << "100 points from byte 5";
  // Block 0 does not exist: every try gets an exception, the last decides.
  const uint64_t before = inverter->drive->RequestCount();
  EXPECT_EQ(t.SerialRequestScopeBlock(0).code, 2);
  EXPECT_EQ(inverter->drive->RequestCount() - before, 3u);
}

TEST_F(SerialLinkTest, MonitorRegisterTriesThreeTimes) {
  auto line = Line(100, 1);
  SerialTransactions t(link_);
  OpResult r = t.SerialReadMonitorRegister(0x00);
  ASSERT_EQ(r.code, 0);
  EXPECT_EQ(r.Value(0), line->drive->Register(0x1000));
  struct C {
    uint8_t exception;
    int code;
  } cases[] = {{2, 2}, {3, 34}, {4, 32}, {5, 33}, {6, 35}, {1, 2}, {9, 2}};
  for (const auto& c : cases) {
    drivesim::Fault f;
    f.mode = drivesim::FaultMode::Exception;
    f.exceptionCode = c.exception;
    line->drive->SetFault(f);
    const uint64_t before = line->drive->RequestCount();
    EXPECT_EQ(t.SerialReadMonitorRegister(0x00).code, c.code) << int(c.exception);
    EXPECT_EQ(line->drive->RequestCount() - before, 3u);
  }
  // A fault on the first two tries only: the third answers.
  drivesim::Fault f;
  f.mode = drivesim::FaultMode::BadCheck;
  f.count = 2;
  line->drive->SetFault(f);
  const uint64_t before = line->drive->RequestCount();
  int tries = 0;
  link_.SetReplyWaitAdjust([&tries](comm::ReplyWait w) { return ++tries <= 2 ? SpoiltWait(w) : Patient(w); });
  EXPECT_EQ(t.SerialReadMonitorRegister(0x00).code, 0);
  EXPECT_EQ(line->drive->RequestCount() - before, 3u);
}

TEST_F(SerialLinkTest, Broadcast) {
  for (uint8_t protocol : {0, 1}) {
    auto line = Line(100, protocol);
    SerialTransactions t(link_);
    t.SetBroadcastPauseMs(1);
    // The drive takes a broadcast without answering it: what it holds once
    // it took `value`.
    auto taken = [&](uint16_t value) {
      EXPECT_EQ(t.SerialBroadcastWrite(0x01, 0x0D, value >> 8, value & 0xFF), 0);
      const auto by = Clock::now() + std::chrono::milliseconds(kLongMs);
      while (line->drive->Register(0x010D) != value && Clock::now() < by)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      return line->drive->Register(0x010D);
    };
    EXPECT_EQ(taken(3000 + protocol), 3000 + protocol);
    // A closed port is opened again on the project's line.
    link_.Close();
    EXPECT_EQ(taken(4000 + protocol), 4000 + protocol);
    link_.Close();
  }
}

TEST_F(SerialLinkTest, AgainstALibmodbusServer) {
  testsupport::PtyPair pty;
  testsupport::ModbusRtuServer server(pty.masterFd(), 1, 0x1000, 16);
  server.SetRegister(0x1005, 0x1234);
  server.Start();
  OpenOn(pty.slavePath());
  g_ProtocolMode = 1;
  const OpResult r = ops_.ReadRegistersPlain(0x10, 0x05, 2);
  ASSERT_EQ(r.code, 0);
  EXPECT_EQ(r.Value(0), 0x1234);
  EXPECT_EQ(ops_.WriteRegister(0x10, 0x06, 0xAB, 0xCD).code, 0);
  EXPECT_EQ(server.Register(0x1006), 0xABCD);
  // Outside the server's map: exception 2.
  EXPECT_EQ(ops_.ReadRegistersQuiet(0x20, 0x00, 1).code, 2);
  EXPECT_EQ(ops_.WriteRegister(0x20, 0x00, 0, 1).code, 2);
  EXPECT_EQ(Texts(), QStringList{QStringLiteral("不合法地址")});
  server.Stop();
}

TEST_F(SerialLinkTest, TwoThreadsNeverMixFrames) {
  auto line = Line(100, 1);
  constexpr int kReads = 300;
  std::atomic<int> wrong{0};
  auto reader = [&](int hi, int lo, int count, uint16_t first) {
    RegisterOps ops(link_);
    for (int i = 0; i < kReads; ++i) {
      const OpResult r = ops.ReadRegistersQuiet(hi, lo, count);
      if (r.code != 0 || r.Byte(2) != 2 * count || r.Value(0) != first) ++wrong;
    }
  };
  std::thread a(reader, 0x06, 0x27, 1, 2500);
  std::thread b(reader, 0x01, 0x03, 3, 150);
  a.join();
  b.join();
  EXPECT_EQ(wrong.load(), 0);
  EXPECT_EQ(line->server->DroppedFrames(), 0u);
}

TEST_F(SerialLinkTest, OpenFailuresAreReported) {
  g_ComPortName.set(QStringLiteral("/dev/velmora-no-such-port"));
  g_DriveConnected = 1;
  EXPECT_EQ(link_.OpenAndReport(), 8);
  EXPECT_EQ(g_DriveConnected.load(), 0);
  ASSERT_EQ(Shown(), 1u);
  EXPECT_EQ(Last().text, QStringLiteral("指定的通讯口不存在"));
  EXPECT_EQ(Last().caption, QStringLiteral("错误"));

  testsupport::PtyPair pty;
  CDriveLink holder;
  g_ComPortName.set(QString::fromStdString(pty.slavePath()));
  ASSERT_TRUE(holder.Open());
  ClearMessages();
  g_LanguageType = 1;
  EXPECT_EQ(link_.OpenAndReport(), 8);
  EXPECT_EQ(Texts(), QStringList{QStringLiteral("Specified communication port has been occupied by other tasks!")});
  holder.Close();
  EXPECT_EQ(link_.OpenAndReport(), 0);

  // A closed port: sends fail with 5 (the oscilloscope's run on a closed
  // port: tests/scope/StreamSerialTest).
  link_.Close();
  g_LanguageType = 0;
  EXPECT_EQ(ops_.ReadRegistersQuiet(0x06, 0x27, 1).code, 5);
}

TEST_F(SerialLinkTest, PortSettings) {
  testsupport::PtyPair pty;
  g_ComPortName.set(QString::fromStdString(pty.slavePath()));
  struct C {
    uint32_t baud;
    uint8_t parity;
    char letter;
    int interval;
  } cases[] = {{1200, 1, 'O', 240}, {2400, 2, 'E', 120}, {4800, 7, 'E', 50}, {9600, 0, 'N', 20},
               {19200, 3, 'M', 10}, {57600, 4, 'S', 10}, {115200, 9, 'S', 10}};
  for (const auto& c : cases) {
    g_BaudRate = c.baud;
    g_ParityIndex = c.parity;
    ASSERT_TRUE(link_.Open()) << link_.LastError().toStdString();
    EXPECT_EQ(link_.ParityLetter(), c.letter) << c.baud;
    EXPECT_EQ(link_.ReadIntervalMs(), c.interval) << c.baud;
  }
  g_DataBits = 9;  // refused: the port stays open with its previous settings
  EXPECT_FALSE(link_.ApplyPortSettings());
  EXPECT_TRUE(link_.IsOpen());
  EXPECT_TRUE(link_.OpenRaw());
}

TEST(SerialWaits, TableAndBounds) {
  using comm::SerialTransaction;
  auto w = comm::WaitsFor(SerialTransaction::ScopeCommand, 9600, 1);
  EXPECT_EQ(w.waitForData, 150);
  EXPECT_EQ(w.pause, 150);
  w = comm::WaitsFor(SerialTransaction::ScopeCommand, 1200, 0);
  EXPECT_EQ(w.waitForData, 200);
  EXPECT_EQ(w.pollChars, 17);
  w = comm::WaitsFor(SerialTransaction::ScopeBlock, 19200, 0);
  EXPECT_EQ(w.waitForData, 150);
  EXPECT_EQ(w.pollChars, 171);
  w = comm::WaitsFor(SerialTransaction::ScopeBlock, 9600, 0);
  EXPECT_EQ(w.pause, 200);
  EXPECT_EQ(w.pollChars, 0);
  w = comm::WaitsFor(SerialTransaction::ScopeBlock, 4000, 0);  // any other rate at or below 9600
  EXPECT_EQ(w.pause, 100);
  w = comm::WaitsFor(SerialTransaction::ScopeBlock, 115200, 0);
  EXPECT_EQ(w.pollChars, 171);
  w = comm::WaitsFor(SerialTransaction::MonitorRegister, 115200, 1);
  EXPECT_EQ(w.waitForData, 10);
  EXPECT_EQ(w.pause, 0);
  w = comm::WaitsFor(SerialTransaction::MonitorRegister, 4800, 0);
  EXPECT_EQ(w.waitForData, 2);
  EXPECT_EQ(w.pause, 100);

  // Servo projects wait for the first byte, then the pause; the others only the pause.
  const auto cmd = comm::WaitsFor(SerialTransaction::ScopeCommand, 9600, 1);
  const auto servo = comm::ReplyWaitFor(cmd, 9600, 0, 8);
  EXPECT_EQ(servo.totalMs, servo.firstByteMs + 150);
  EXPECT_GE(servo.firstByteMs, 150);
  const auto inverter = comm::ReplyWaitFor(cmd, 9600, 1, 8);
  EXPECT_EQ(inverter.firstByteMs, 150);
  EXPECT_EQ(inverter.totalMs, 150);
}

// The drivesim program on its own pseudo-terminal.
class SimProcess {
 public:
  explicit SimProcess(const std::vector<std::string>& args) {
    int in[2], out[2];
    if (pipe2(in, O_CLOEXEC) != 0) return;
    if (pipe2(out, O_CLOEXEC) != 0) {
      close(in[0]);
      close(in[1]);
      return;
    }
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, in[0], 0);
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    const char* dir = std::getenv("VELMORA_BIN_DIR");
    std::vector<std::string> store{std::string(dir ? dir : ".") + "/drivesim"};
    store.insert(store.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : store) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, argv[0], &fa, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&fa);
    close(in[0]);
    close(out[1]);
    stdin_ = in[1];
    stdout_ = out[0];
  }
  ~SimProcess() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      int status = 0;
      waitpid(pid_, &status, 0);
    }
    if (stdin_ >= 0) close(stdin_);
    if (stdout_ >= 0) close(stdout_);
  }
  std::string ReadLine(int timeoutMs) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
      const auto nl = buffered_.find('\n');
      if (nl != std::string::npos) {
        std::string line = buffered_.substr(0, nl);
        buffered_.erase(0, nl + 1);
        return line;
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      pollfd p{stdout_, POLLIN, 0};
      if (left <= 0 || poll(&p, 1, static_cast<int>(left)) <= 0) return {};
      char buf[256];
      const ssize_t n = read(stdout_, buf, sizeof buf);
      if (n <= 0) return {};
      buffered_.append(buf, static_cast<std::size_t>(n));
    }
  }
  std::string Command(const std::string& cmd) {
    const std::string line = cmd + "\n";
    if (write(stdin_, line.data(), line.size()) != static_cast<ssize_t>(line.size())) return {};
    return ReadLine(kLongMs);
  }
  bool Running() const { return pid_ > 0; }

 private:
  pid_t pid_ = -1;
  int stdin_ = -1, stdout_ = -1;
  std::string buffered_;
};

TEST_F(SerialLinkTest, AgainstTheDrivesimProgram) {
  for (const char* protocol : {"ascii", "rtu"}) {
    SCOPED_TRACE(protocol);
    SimProcess sim({"--model", "0", "--protocol", protocol, "--baud", "115200"});
    ASSERT_TRUE(sim.Running());
    const std::string first = sim.ReadLine(kLongMs);
    ASSERT_EQ(first.rfind("pty ", 0), 0u) << first;
    OpenOn(first.substr(4));
    g_ProtocolMode = std::string(protocol) == "ascii" ? 0 : 1;
    g_ProductLine = 0;
    g_DeviceModelCode = 0;
    g_ConnectedModelCode = 0;
    const OpResult id = ops_.ReadIdRegister0296();
    ASSERT_EQ(id.code, 0);
    EXPECT_EQ(id.Value(0), 11000);
    EXPECT_EQ(ops_.WriteServoRegister(0x00, 0x0A, 0x00, 0x07).code, 0);
    EXPECT_EQ(sim.Command("get 10"), "ok 7");
    EXPECT_EQ(sim.Command("fault badcheck"), "ok");
    link_.SetReplyWaitAdjust(SpoiltWait);
    EXPECT_EQ(ops_.ReadRegistersQuiet(0x02, 0x96, 1).code, 7);
    link_.SetReplyWaitAdjust(Patient);
    EXPECT_EQ(sim.Command("fault exception 2"), "ok");
    EXPECT_EQ(ops_.WriteServoRegisterQuiet(0x00, 0x0A, 0x00, 0x08).code, 34);
    link_.Close();
  }
}

}  // namespace
