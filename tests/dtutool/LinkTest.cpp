// The link's transactions against the simulated DTU on a pseudo-terminal:
// every request and result code, the three attempts, the faults.
#include "dtusim/DtuSim.h"
#include "dtutool/LinkWaits.h"
#include "dtutool/core/DtuGlobals.h"
#include "dtutool/core/DtuLink.h"
#include "dtutool/core/DtuMessages.h"
#include "platform/MessageService.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <thread>

using Bytes = std::vector<uint8_t>;
using dtusim::Fault;
using dtutest::Patient;

namespace {

// Each test gets its own simulator and a link already open on its terminal, with no handshake
// made, so the first request in the simulator's log is the test's own. Members are destroyed in
// reverse order, so the link goes before the simulator whose terminal it holds.
class DtuLinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The globals belong to the whole process and keep what an earlier test left. The language is
    // set as well because the tests compare Chinese texts unless they switch it.
    ResetDtuGlobals();
    g_ToolLanguage = 0;
    ASSERT_TRUE(link.Open(QString::fromStdString(sim.slavePath())));
    link.SetTimingAdjust(Patient);
  }
  // A fault without an answer runs into the table's waits; any other gets
  // its answer however long the simulator takes.
  void WaitsFor(Fault f) { link.SetTimingAdjust(f == Fault::NoAnswer ? CDtuLink::TimingAdjust() : Patient); }

  dtusim::DtuSim sim;
  CDtuLink link;
  msg::MessageRecorder messages;
};

// Only the model of `s` matters. The payload is work mode, IP mode, then address, mask and gateway
// of four bytes each, then five bytes of line settings that begin with the baud index: 19 bytes.
// Model 1 adds two texts, each behind its length byte (2, 'a', 'b', 1, 'c'), which makes 24.
Bytes Payload(const dtusim::Settings& s) {
  // Built whole rather than by inserting into a copy: g++ 12 at -O2 reports a
  // false -Warray-bounds on vector::insert of an initializer list.
  if (s.model == 1) return {2, 1, 172, 16, 0, 5, 255, 255, 0, 0, 172, 16, 0, 1, 6, 1, 2, 1, 8, 2, 'a', 'b', 1, 'c'};
  return {2, 1, 172, 16, 0, 5, 255, 255, 0, 0, 172, 16, 0, 1, 6, 1, 2, 1, 8};
}

}  // namespace

TEST_F(DtuLinkTest, HandshakeSucceedsAndNamesTheModel) {
  dtusim::Settings s;
  // Differs from the simulator's default model, 1, so the 3 expected below can only come from the
  // reply.
  s.model = 3;
  sim.SetSettings(s);
  const dtu::Reply r = DtuHandshake(link);
  EXPECT_EQ(r.code, dtu::kOk);
  EXPECT_EQ(dtu::HandshakeModel(r.bytes, dtu::HandshakeFrame()), 3);
  // Fatal, because the next line indexes the log.
  ASSERT_EQ(sim.requestCount(), 1u);
  EXPECT_EQ(sim.requests()[0], (Bytes{0xAA, 0x55, 0xBF, 0x2F}));
}

TEST_F(DtuLinkTest, HandshakeResultsAfterThreeAttempts) {
  struct Case {
    Fault fault;
    int code;
    bool timeoutMessage;
  } cases[] = {
      {Fault::NoAnswer, dtu::kNoAnswer, true},
      {Fault::BadCrc, dtu::kSendFailed, false},
      {Fault::Echo, dtu::kSendFailed, false},  // the request sent back is no reply
      {Fault::WrongLength, dtu::kSendFailed, false},
  };
  // The cases share one link and one simulator, so the log, the messages and the waits are set
  // anew for each. A fault set without a count holds for all three attempts.
  for (const Case& c : cases) {
    sim.ClearLog();
    messages.Clear();
    sim.SetFault(c.fault);
    WaitsFor(c.fault);
    const dtu::Reply r = DtuHandshake(link);
    EXPECT_EQ(r.code, c.code) << int(c.fault);
    EXPECT_EQ(link.LastAttemptCodes().size(), 3u) << int(c.fault);
    // An unanswered request may reach the simulator's log after the link gave up on it.
    EXPECT_TRUE(sim.WaitForRequests(3, dtutest::kLongWaitMs)) << int(c.fault);
    // The wait above is content with three requests or more; this rules out a fourth.
    EXPECT_EQ(sim.requestCount(), 3u) << int(c.fault);
    // Only a missing answer gets a message box. Answers that came but failed their check show in
    // the code alone.
    ReportHandshakeResult(r.code);
    if (c.timeoutMessage) {
      ASSERT_EQ(messages.count(), 1u);
      EXPECT_EQ(messages.last().text, QStringLiteral("通讯超时!请检查!"));
      EXPECT_EQ(messages.last().caption, QStringLiteral("错误"));
    } else {
      EXPECT_EQ(messages.count(), 0u) << int(c.fault);
    }
  }
}

TEST_F(DtuLinkTest, HandshakeTimeoutMessageInEnglish) {
  g_ToolLanguage = 1;
  sim.SetFault(Fault::NoAnswer);
  WaitsFor(Fault::NoAnswer);
  ReportHandshakeResult(DtuHandshake(link).code);
  ASSERT_EQ(messages.count(), 1u);
  EXPECT_EQ(messages.last().text, QStringLiteral("Communication timeout!Please Check!"));
  EXPECT_EQ(messages.last().caption, QStringLiteral("Remind"));
}

TEST_F(DtuLinkTest, HandshakeBehindALineEchoTakesTheRealReply) {
  // Unlike Fault::Echo, where the echo is all that comes back, the real reply follows the echoed
  // request here, so the first attempt already succeeds.
  sim.SetLineEcho(true);
  const dtu::Reply r = DtuHandshake(link);
  ASSERT_EQ(r.code, dtu::kOk);
  EXPECT_EQ(dtu::HandshakeModel(r.bytes, dtu::HandshakeFrame()), 1);
  EXPECT_EQ(sim.requestCount(), 1u);
}

TEST_F(DtuLinkTest, AnyCheckedHandshakeReplyIsTakenWithItsModelByte) {
  // The first two bytes match nothing the DTU sends elsewhere in these tests. The handshake asks
  // only for a good check and takes the third byte as the model, even one the tool does not know.
  sim.SetReplyOverride([](const Bytes&) { return dtusim::Frame({0x12, 0x34, 0x09}); });
  const dtu::Reply r = DtuHandshake(link);
  ASSERT_EQ(r.code, dtu::kOk);
  EXPECT_EQ(dtu::HandshakeModel(r.bytes, dtu::HandshakeFrame()), 9);
}

TEST_F(DtuLinkTest, TwoFailedAttemptsThenAGoodOne) {
  const Fault faults[] = {Fault::NoAnswer, Fault::BadCrc, Fault::WrongLength};
  for (Fault f : faults) {
    sim.ClearLog();
    sim.SetFault(f, 2);
    // Attempts count from 0. With no answer, attempts 0 and 1 run into the table's waits and
    // attempt 2, the good one, waits long; the other faults are answered, so every attempt may
    // wait long.
    link.SetTimingAdjust(dtutest::PatientFrom(f == Fault::NoAnswer ? 2 : 0));
    const dtu::Reply r = DtuReadParameters(link);
    EXPECT_EQ(r.code, dtu::kOk) << int(f);
    EXPECT_EQ(sim.requestCount(), 3u) << int(f);
    EXPECT_EQ(link.LastAttemptCodes().back(), dtu::kOk);
  }
}

TEST_F(DtuLinkTest, ReadParametersRequestAndReply) {
  // The model held in the global goes out as the third byte of the request, here 0x03.
  g_DtuModel = 3;
  const dtu::Reply r = DtuReadParameters(link);
  ASSERT_EQ(r.code, dtu::kOk);
  EXPECT_EQ(sim.requests().at(0), (Bytes{0x55, 0xBB, 0x03, 0x53, 0x21}));
  const auto d = dtu::DecodeReadReply(r.bytes);
  ASSERT_TRUE(d);
  EXPECT_EQ(d->model, 1);  // the DTU answers with its own model
  EXPECT_EQ(std::string(d->wifiAccount.begin(), d->wifiAccount.end()), "plant-ap");
}

// A read reports any answer it cannot accept as a bad check, an echo included. The handshake gives
// kSendFailed for the same faults, and a command tells an echo apart as kWrongEcho.
TEST_F(DtuLinkTest, ReadParametersFaults) {
  struct Case {
    Fault fault;
    int code;
  } cases[] = {
      {Fault::NoAnswer, dtu::kNoAnswer},
      {Fault::BadCrc, dtu::kBadCheck},
      {Fault::Echo, dtu::kBadCheck},
      {Fault::WrongLength, dtu::kBadCheck},
  };
  for (const Case& c : cases) {
    sim.ClearLog();
    sim.SetFault(c.fault);
    WaitsFor(c.fault);
    EXPECT_EQ(DtuReadParameters(link).code, c.code) << int(c.fault);
    EXPECT_TRUE(sim.WaitForRequests(3, dtutest::kLongWaitMs)) << int(c.fault);
    EXPECT_EQ(sim.requestCount(), 3u) << int(c.fault);
  }
}

TEST_F(DtuLinkTest, SplitReplyWithinTheSettleTimeIsWhole) {
  // A settle time far beyond the pause: the reply is read whole.
  link.SetTimingAdjust([](dtu::Timing t, int attempt) {
    t = Patient(t, attempt);
    // Patient lengthens only the wait for the first byte. The settle time, which bounds the
    // silence inside a reply, has to be raised separately to outlast the 40 ms pause.
    t.settleMs = dtutest::kLongWaitMs;
    return t;
  });
  sim.SetFault(Fault::SplitReply);
  sim.SetSplitPauseMs(40);
  EXPECT_EQ(DtuReadParameters(link).code, dtu::kOk);
  EXPECT_EQ(sim.requestCount(), 1u);
}

TEST_F(DtuLinkTest, SplitReplyBeyondTheSettleTimeFailsItsCheck) {
  // The rest of each reply would come only after a minute; the next
  // attempt's request drops it. Every attempt reads half a reply.
  sim.SetFault(Fault::SplitReply);
  // The fixture's waits leave the settle time at the table's value, so the pause outlasts it and
  // the half that came is checked as if it were the whole reply.
  sim.SetSplitPauseMs(60000);
  const dtu::Reply r = DtuReadParameters(link);
  EXPECT_EQ(r.code, dtu::kBadCheck);
  EXPECT_EQ(link.LastAttemptCodes(), (std::vector<int>{dtu::kBadCheck, dtu::kBadCheck, dtu::kBadCheck}));
  EXPECT_EQ(sim.requestCount(), 3u);
}

TEST_F(DtuLinkTest, ReadReturnsAsSoonAsTheReplyIsWhole) {
  // Waits far longer than the test may take: only a whole reply ends the
  // read before them.
  link.SetTimingAdjust([](dtu::Timing t, int) {
    t.waitMs = 4 * dtutest::kLongWaitMs;
    t.settleMs = 4 * dtutest::kLongWaitMs;
    return t;
  });
  const auto t0 = std::chrono::steady_clock::now();
  ASSERT_EQ(DtuReadParameters(link).code, dtu::kOk);
  // A read that sat out either wait would take at least 120 s; the limit is 60 s, which still
  // leaves a busy machine ample room.
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(2 * dtutest::kLongWaitMs));
}

TEST_F(DtuLinkTest, Reboot) {
  const dtu::Reply r = DtuSendCommand(link, dtu::kCmdReboot, 0, nullptr);
  EXPECT_EQ(r.code, dtu::kOk);
  EXPECT_EQ(sim.rebootCount(), 1);
  EXPECT_EQ(sim.requests().at(0), (Bytes{0x55, 0xDD, 0x01, 0xF9, 0x40}));
  // The answer differs from the request in its third byte, 2 against 1, and so in its check. That
  // is how a real answer is told from an echo.
  EXPECT_EQ(r.bytes, (Bytes{0x55, 0xDD, 0x02, 0xB9, 0x41}));
}

TEST_F(DtuLinkTest, RebootAnsweredByItsEchoFails) {
  sim.SetFault(Fault::Echo);
  EXPECT_EQ(DtuSendCommand(link, dtu::kCmdReboot, 0, nullptr).code, dtu::kWrongEcho);
  // The plain 3s also pin the number behind kWrongEcho.
  EXPECT_EQ(link.LastAttemptCodes(), (std::vector<int>{3, 3, 3}));
}

TEST_F(DtuLinkTest, CommandFaults) {
  struct Case {
    Fault fault;
    int code;
  } cases[] = {
      {Fault::NoAnswer, dtu::kNoAnswer},
      {Fault::BadCrc, dtu::kBadCheck},
      {Fault::WrongLength, dtu::kBadCheck},
  };
  // The log is not cleared between the cases: three faults of three attempts each make the nine
  // requests awaited below.
  for (const Case& c : cases) {
    sim.SetFault(c.fault);
    WaitsFor(c.fault);
    EXPECT_EQ(DtuSendCommand(link, dtu::kCmdReboot, 0, nullptr).code, c.code) << int(c.fault);
  }
  // Every attempt reached the DTU (an unanswered one may be logged after the
  // link gave up on it).
  EXPECT_TRUE(sim.WaitForRequests(9, dtutest::kLongWaitMs));
  // The simulator may log a request before it counts the reboot, so the count gets its own
  // deadline.
  const auto by = std::chrono::steady_clock::now() + std::chrono::milliseconds(dtutest::kLongWaitMs);
  while (sim.rebootCount() < 9 && std::chrono::steady_clock::now() < by)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // The DTU carried out every command although the link reported each as failed: a failure code
  // does not mean that nothing happened.
  EXPECT_EQ(sim.rebootCount(), 9);
}

TEST_F(DtuLinkTest, SetPassword) {
  const uint8_t pw[] = {'9', '8', '7', '6', '5', '4'};
  EXPECT_EQ(DtuSendCommand(link, dtu::kCmdSetPassword, 6, pw).code, dtu::kOk);
  EXPECT_EQ(sim.settings().password, "987654");
  // Three leading bytes, the six of the password and two check bytes.
  EXPECT_EQ(sim.requests().at(0).size(), 11u);
  // A length the request cannot carry sends nothing.
  sim.ClearLog();
  EXPECT_EQ(DtuSendCommand(link, dtu::kCmdSetPassword, 5, pw).code, dtu::kSendFailed);
  EXPECT_EQ(DtuSendCommand(link, 99, 0, nullptr).code, dtu::kSendFailed);
  // Waits the full 100 ms when all is well, to give a request sent by mistake time to arrive.
  EXPECT_FALSE(sim.WaitForRequests(1, 100));
}

TEST_F(DtuLinkTest, WriteParameters) {
  for (uint8_t model : {1, 2}) {
    dtusim::Settings s;
    s.model = model;
    sim.SetSettings(s);
    // The write names the model from this global, so it has to agree with the simulator's settings
    // and with the payload's length.
    g_DtuModel = model;
    const Bytes p = Payload(s);
    const dtu::Reply r = DtuSendCommand(link, dtu::kCmdWriteParameters, static_cast<int>(p.size()), p.data());
    ASSERT_EQ(r.code, dtu::kOk) << int(model);
    EXPECT_EQ(sim.lastWritePayload(), p);
    const dtusim::Settings now = sim.settings();
    EXPECT_EQ(now.workMode, 2);
    EXPECT_EQ(now.ip[0], 172);
    EXPECT_EQ(now.baudIndex, 6);
    if (model == 1) {
      EXPECT_EQ(now.wifiAccount, "ab");
    }
  }
}

TEST_F(DtuLinkTest, WriteAnsweredForAnotherModelIsAWrongEcho) {
  // The frame and its check are good; only the third byte, the model, is 2 where the write was for
  // model 1.
  sim.SetReplyOverride([](const Bytes&) { return dtusim::Frame({0x55, 0xAA, 0x02}); });
  g_DtuModel = 1;
  const Bytes p = Payload(dtusim::Settings{});
  EXPECT_EQ(DtuSendCommand(link, dtu::kCmdWriteParameters, static_cast<int>(p.size()), p.data()).code,
            dtu::kWrongEcho);
}

TEST_F(DtuLinkTest, MoreThan4096BytesOverflow) {
  // 5000 bytes go past the 4096 the link takes, so a remainder is left on the line for the next
  // transaction to meet.
  sim.SetReplyOverride([](const Bytes&) { return Bytes(5000, 0x55); });
  EXPECT_EQ(DtuReadParameters(link).code, dtu::kOverflow);
  // The next transaction purges what is left.
  sim.SetReplyOverride(nullptr);
  EXPECT_EQ(DtuReadParameters(link).code, dtu::kOk);
}

TEST_F(DtuLinkTest, ClosedPort) {
  link.Close();
  EXPECT_EQ(DtuReadParameters(link).code, dtu::kPortClosed);
  EXPECT_EQ(DtuSendCommand(link, dtu::kCmdReboot, 0, nullptr).code, dtu::kPortClosed);
  EXPECT_EQ(sim.requestCount(), 0u);
}

TEST(DtuLinkHangup, ReadFailureAfterTheFirstByte) {
  // A far end that sends one byte and hangs up: the read fails (6); the
  // attempts after it cannot write any more (5).
  int master = -1, slave = -1;
  char name[PATH_MAX] = {};
  termios tio{};
  // Raw mode passes the bytes through unchanged, with no echo or line editing by the terminal.
  cfmakeraw(&tio);
  ASSERT_EQ(openpty(&master, &slave, name, &tio, nullptr), 0);
  close(slave);
  ResetDtuGlobals();
  CDtuLink link;
  ASSERT_TRUE(link.Open(QString::fromLatin1(name)));
  link.SetTimingAdjust(Patient);
  // Plays the DTU: it waits for the request, answers with a single byte, and closes the master
  // end, which hangs up the link's side.
  std::thread far([master] {
    pollfd p{master, POLLIN, 0};
    poll(&p, 1, dtutest::kLongWaitMs);
    uint8_t buf[16];
    [[maybe_unused]] ssize_t n = read(master, buf, sizeof buf);
    const uint8_t one = 0x55;
    n = write(master, &one, 1);
    // Gives the link time to take the byte before the hang-up, so that the failure falls inside a
    // reply.
    usleep(20000);
    close(master);
  });
  const dtu::Reply r = DtuReadParameters(link);
  // Joined before the assertions: a fatal one returns from the test, and destroying a thread not
  // yet joined ends the process.
  far.join();
  const std::vector<int> codes = link.LastAttemptCodes();
  ASSERT_FALSE(codes.empty());
  // Only the first attempt's code is pinned; of the final result it is enough that it is not a
  // success.
  EXPECT_EQ(codes.front(), dtu::kReadFailed);
  EXPECT_NE(r.code, dtu::kOk);
}

TEST(DtuLinkOpen, ReportsWhyThePortDidNotOpen) {
  msg::MessageRecorder messages;
  ResetDtuGlobals();
  g_ToolLanguage = 0;
  CDtuLink link;
  // Set beforehand to show that a failed open clears it.
  g_DtuConnected = 1;
  EXPECT_EQ(link.OpenAndReport(QStringLiteral("/dev/no-such-dtu-port")), dtu::kOpenFailed);
  EXPECT_EQ(g_DtuConnected.load(), 0);
  ASSERT_EQ(messages.count(), 1u);
  EXPECT_EQ(messages.last().text, QStringLiteral("指定的通讯口不存在"));
  EXPECT_EQ(messages.last().caption, QStringLiteral("错误"));

  // A port another open holds.
  dtusim::DtuSim sim;
  CDtuLink holder;
  // The link holds its port exclusively, so a second open of the same path is refused as busy.
  ASSERT_TRUE(holder.Open(QString::fromStdString(sim.slavePath())));
  g_ToolLanguage = 1;
  EXPECT_EQ(link.OpenAndReport(QString::fromStdString(sim.slavePath())), dtu::kOpenFailed);
  EXPECT_EQ(messages.last().text, QStringLiteral("Specified communication port has been occupied by other tasks!"));
  EXPECT_EQ(messages.last().caption, QStringLiteral("Remind"));

  // Anything else: not a serial device.
  g_ToolLanguage = 0;
  // The path exists and opens, but it is no terminal, so setting the line parameters fails.
  EXPECT_EQ(link.OpenAndReport(QStringLiteral("/dev/null")), dtu::kOpenFailed);
  EXPECT_EQ(messages.last().text, QStringLiteral("初始化通讯口失败！请检查硬件以及通讯参数的设置。"));
  g_ToolLanguage = 0;
}

// A bare name gets /dev/ in front; a name that already holds a folder is kept as it is.
TEST(DtuLinkOpen, PortNamesWithoutAFolderAreDevices) {
  EXPECT_EQ(CDtuLink::DevicePath(QStringLiteral("ttyUSB0")), "/dev/ttyUSB0");
  EXPECT_EQ(CDtuLink::DevicePath(QStringLiteral("/dev/pts/3")), "/dev/pts/3");
}
