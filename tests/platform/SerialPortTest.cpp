/*
 * Drives SerialPort over a pseudo-terminal, then checks the port listing against made-up device
 * and sysfs trees. In the fixture the port holds the slave end while the test plays the peer on
 * the master end, so bytes can be sent, withheld or left unread at will. Time-outs are checked
 * from below with a few milliseconds of slack, and from above just against a very generous bound,
 * so a slow machine does not fail them. Where a test counts queued bytes it first waits for them
 * to arrive, because a write at the master may reach the port a little later.
 */
#include "platform/SerialPort.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <utility>

#include "platform/SerialPortList.h"
#include "support/PtyPair.h"
#include "support/TempDir.h"

namespace {

using platform::Parity;
using platform::ReadStatus;
using platform::SerialPort;
using platform::SerialSettings;
using platform::WaitResult;
using testsupport::PtyPair;
using Clock = std::chrono::steady_clock;

// Uses the steady clock, so a change of the system time does not matter. Parts of a millisecond
// are cut off: 59.9 ms counts as 59.
long long MsSince(Clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// Takes ints so that literals need no casts; each value keeps its low 8 bits.
std::vector<uint8_t> SerialPortBytes(std::initializer_list<int> v) {
  std::vector<uint8_t> out;
  for (int b : v) out.push_back(static_cast<uint8_t>(b));
  return out;
}

// The bound of a wait that only a fault runs into: reads and writes that
// must succeed get it, so a loaded machine cannot make them fail.
constexpr int kSerialPortLong = 30000;

// Waits (bounded) until the port has `n` bytes queued.
bool WaitQueued(SerialPort& port, size_t n) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(kSerialPortLong);
  while (Clock::now() < deadline) {
    auto q = port.QueueLength();
    // A port that cannot tell its queue length will not get better by waiting, so the poll ends
    // here instead of running to the deadline.
    if (!q) return false;
    if (*q >= n) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

// Predicate: complete once `n` bytes are there.
SerialPort::CompletePredicate AtLeast(size_t n) {
  // Tests for at least n, not exactly n, because one read can bring several bytes and step past
  // the exact count.
  return [n](std::span<const uint8_t> r) { return r.size() >= n; };
}

// Gives each test its own pseudo-terminal with the port already open on the slave end. A failed
// open ends the test in SetUp, before its body runs.
class SerialPortOnPty : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(port_.Open(pty_.slavePath())) << port_.LastError().toStdString(); }
  // Declared before port_, so the port is destroyed first, while the pair still exists.
  PtyPair pty_;
  SerialPort port_;
};

TEST_F(SerialPortOnPty, OpensAsPseudoTerminalAndCloses) {
  EXPECT_TRUE(port_.IsOpen());
  EXPECT_TRUE(port_.IsPseudoTerminal());
  EXPECT_EQ(port_.Path(), pty_.slavePath());
  port_.Close();
  EXPECT_FALSE(port_.IsOpen());
  port_.Close();  // closing twice is harmless
  // Closing gives the device back: it opens again.
  ASSERT_TRUE(port_.Open(pty_.slavePath())) << port_.LastError().toStdString();
}

TEST_F(SerialPortOnPty, IsExclusiveWhileOpen) {
  SerialPort second;
  // The refusal must come from the device being held, so the error is EBUSY and the message names
  // the path. The second port stays closed and can be used again after the first lets go.
  EXPECT_FALSE(second.Open(pty_.slavePath()));
  EXPECT_EQ(second.LastErrno(), EBUSY);
  EXPECT_TRUE(second.LastError().contains(QString::fromStdString(pty_.slavePath())));
  EXPECT_FALSE(second.IsOpen());
  port_.Close();
  EXPECT_TRUE(second.Open(pty_.slavePath())) << second.LastError().toStdString();
}

TEST_F(SerialPortOnPty, OpenIsRaw) {
  // Every byte value passes both ways unchanged: no CR/LF mapping, no echo,
  // no flow-control or signal characters, no stripping of bit 7.
  std::vector<uint8_t> all(256);
  for (int i = 0; i < 256; ++i) all[i] = static_cast<uint8_t>(i);
  ASSERT_TRUE(pty_.WriteMaster(all));
  std::vector<uint8_t> in;
  // The limit of 512 is above the 256 bytes sent, so the predicate ends the read and not a full
  // buffer.
  EXPECT_EQ(port_.ReadUntil(in, 512, kSerialPortLong, kSerialPortLong, AtLeast(256)), ReadStatus::Complete);
  EXPECT_EQ(in, all);
  ASSERT_TRUE(port_.Write(all, kSerialPortLong));
  EXPECT_EQ(pty_.ReadMaster(256, kSerialPortLong), all);
  EXPECT_TRUE(pty_.ReadMaster(1, 100).empty());  // and nothing more (no echo of what came in)
}

TEST(SerialPortOpen, FailsWithAClearError) {
  testsupport::TempDir dir;
  ASSERT_TRUE(testsupport::WriteFileBytes(dir.file("plain"), "x"));
  ASSERT_TRUE(std::filesystem::create_directory(dir.file("folder")));
  // The three paths give three different errors: no such node, a file that is no terminal, and a
  // folder.
  struct Case {
    std::string path;
    int err;
  } cases[] = {
      {dir.file("ttyUSB9"), ENOENT},
      {dir.file("plain"), ENOTTY},
      {dir.file("folder"), EISDIR},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    SerialPort port;
    EXPECT_FALSE(port.Open(c.path));
    EXPECT_FALSE(port.IsOpen());
    EXPECT_EQ(port.LastErrno(), c.err);
    // The message must carry both the path and the system's text for the error, so a user can tell
    // which port failed and why.
    const std::string text = port.LastError().toStdString();
    EXPECT_NE(text.find(c.path), std::string::npos) << text;
    EXPECT_NE(text.find(std::strerror(c.err)), std::string::npos) << text;
  }
}

TEST(SerialPortClosed, EveryOperationFails) {
  SerialPort port;
  uint8_t buf[4];
  // Filled beforehand, so the check for an empty vector below shows that ReadUntil clears its
  // output even when it fails at once.
  std::vector<uint8_t> out{1, 2};
  EXPECT_FALSE(port.Write(buf, sizeof buf, 10));
  EXPECT_EQ(port.LastErrno(), EBADF);
  EXPECT_EQ(port.Read(buf, sizeof buf, 10), -1);
  EXPECT_EQ(port.ReadUntil(out, 4, 10, 10, AtLeast(1)), ReadStatus::Failed);
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(port.WaitReadable(10), WaitResult::Failed);
  EXPECT_FALSE(port.Purge(true, true));
  EXPECT_FALSE(port.QueueLength().has_value());
  EXPECT_FALSE(port.Configure({}));
  EXPECT_FALSE(port.CurrentSettings().has_value());
  EXPECT_EQ(port.LastErrno(), EBADF);
}

TEST_F(SerialPortOnPty, MovedPortKeepsTheDevice) {
  SerialPort moved(std::move(port_));
  // The moved-from port is looked at on purpose: it must report closed, so that two objects never
  // claim the same device.
  EXPECT_FALSE(port_.IsOpen());
  ASSERT_TRUE(moved.IsOpen());
  ASSERT_TRUE(moved.Write(SerialPortBytes({1, 2, 3}), kSerialPortLong));
  EXPECT_EQ(pty_.ReadMaster(3, kSerialPortLong), SerialPortBytes({1, 2, 3}));
  SerialPort assigned;
  // Assigns into a port that was never opened; the device must still work through the new owner.
  assigned = std::move(moved);
  EXPECT_FALSE(moved.IsOpen());
  ASSERT_TRUE(pty_.WriteMaster(SerialPortBytes({9})));
  uint8_t b = 0;
  EXPECT_EQ(assigned.Read(&b, 1, kSerialPortLong), 1);
  EXPECT_EQ(b, 9);
}

TEST_F(SerialPortOnPty, ReadReturnsWhatArrived) {
  ASSERT_TRUE(pty_.WriteMaster(SerialPortBytes({0x01, 0x03, 0x02, 0x00, 0x0A})));
  uint8_t buf[64] = {};
  // Read does not wait to fill the 64 bytes of room; it returns the 5 that came.
  ASSERT_EQ(port_.Read(buf, sizeof buf, kSerialPortLong), 5);
  EXPECT_EQ(std::vector<uint8_t>(buf, buf + 5), SerialPortBytes({0x01, 0x03, 0x02, 0x00, 0x0A}));
  // No more than asked for; the rest stays queued.
  ASSERT_TRUE(pty_.WriteMaster(SerialPortBytes({1, 2, 3, 4})));
  // Without this wait Read could return fewer than 3 bytes, since it takes what is there at that
  // moment.
  ASSERT_TRUE(WaitQueued(port_, 4));
  EXPECT_EQ(port_.Read(buf, 3, kSerialPortLong), 3);
  EXPECT_EQ(port_.QueueLength(), 1u);
}

TEST_F(SerialPortOnPty, ReadAndWaitTimeOutOnSilence) {
  uint8_t buf[8];
  auto start = Clock::now();
  EXPECT_EQ(port_.Read(buf, sizeof buf, 60), 0);
  // Checked against 55 and not 60, to leave room for MsSince rounding down.
  EXPECT_GE(MsSince(start), 55);
  start = Clock::now();
  EXPECT_EQ(port_.WaitReadable(60), WaitResult::TimedOut);
  EXPECT_GE(MsSince(start), 55);
  // A time of zero just looks and returns; silence is still reported as a time-out.
  EXPECT_EQ(port_.WaitReadable(0), WaitResult::TimedOut);
  // Until a point in time, kept to the microsecond: never before it.
  const auto until = Clock::now() + std::chrono::microseconds(1500);
  EXPECT_EQ(port_.Read(buf, sizeof buf, until), 0);
  EXPECT_GE(Clock::now(), until);
  ASSERT_TRUE(pty_.WriteMaster(SerialPortBytes({7})));
  // Waiting takes nothing from the queue: the byte is still there for the read that follows.
  EXPECT_EQ(port_.WaitReadable(kSerialPortLong), WaitResult::Ready);
  // A point that has passed still takes what is queued.
  EXPECT_EQ(port_.Read(buf, sizeof buf, Clock::now() - std::chrono::seconds(1)), 1);
  EXPECT_EQ(buf[0], 7);
}

TEST_F(SerialPortOnPty, WriteDeliversEverythingPastTheDeviceBuffer) {
  // Far more than the pseudo-terminal buffers: Write waits for room.
  std::vector<uint8_t> big(256 * 1024);
  // The second term shifts the pattern from one 256-byte block to the next, so a lost or repeated
  // block shows. Byte 0 is 0, while byte 256 is 1792 + 1, which is 1 in 8 bits.
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<uint8_t>(i * 7 + (i >> 8));
  std::vector<uint8_t> received;
  // The reader has to run beside the write, because Write waits once the device buffer is full.
  // The main thread looks at received again after the join.
  std::thread reader([&] { received = pty_.ReadMaster(big.size(), kSerialPortLong); });
  EXPECT_TRUE(port_.Write(big, kSerialPortLong)) << port_.LastError().toStdString();
  reader.join();
  EXPECT_EQ(received.size(), big.size());
  EXPECT_TRUE(received == big);
}

TEST_F(SerialPortOnPty, WriteFailsWhenThePeerNeverTakesTheBytes) {
  // Nothing reads the master here, so the device buffer fills and the rest of this 1 MiB has
  // nowhere to go.
  std::vector<uint8_t> big(1024 * 1024, 0x55);
  const auto start = Clock::now();
  EXPECT_FALSE(port_.Write(big, 100));
  EXPECT_GE(MsSince(start), 95);
  EXPECT_EQ(port_.LastErrno(), ETIMEDOUT);
  // The message gives the bytes written out of 1024 * 1024 = 1048576. The first number depends on
  // how much the system buffers, so it is not checked.
  EXPECT_TRUE(port_.LastError().contains(QStringLiteral("of 1048576 bytes written"))) << port_.LastError().toStdString();
}

TEST_F(SerialPortOnPty, ReadUntilReturnsAsSoonAsTheMessageIsComplete) {
  ASSERT_TRUE(pty_.WriteMaster(SerialPortBytes({1, 2, 3, 4, 5, 6, 7, 8})));
  std::vector<uint8_t> out;
  const auto start = Clock::now();
  // Long waits: only the predicate can end this before them.
  EXPECT_EQ(port_.ReadUntil(out, 64, 2 * kSerialPortLong, 2 * kSerialPortLong, AtLeast(8)), ReadStatus::Complete);
  // The bound is half of the waits passed in, 30 s against 60 s, so staying under it proves that
  // neither wait ran out.
  EXPECT_LT(MsSince(start), kSerialPortLong);
  EXPECT_EQ(out, SerialPortBytes({1, 2, 3, 4, 5, 6, 7, 8}));
}

TEST_F(SerialPortOnPty, ReadUntilJoinsSplitDelivery) {
  // Sends 2, 3 and 4 bytes with 30 ms pauses, which makes the 9 that the predicate asks for. The
  // pauses are far below the gap allowed, so they must not end the read.
  std::thread peer([&] {
    pty_.WriteMaster(SerialPortBytes({0x01, 0x03}));
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    pty_.WriteMaster(SerialPortBytes({0x04, 0x12, 0x34}));
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    pty_.WriteMaster(SerialPortBytes({0xAB, 0xCD, 0xEE, 0xFF}));
  });
  std::vector<uint8_t> out;
  const auto status = port_.ReadUntil(out, 64, kSerialPortLong, kSerialPortLong, AtLeast(9));
  // Joined before the checks, so the peer thread has finished with pty_ before the test can end.
  peer.join();
  EXPECT_EQ(status, ReadStatus::Complete);
  EXPECT_EQ(out, SerialPortBytes({0x01, 0x03, 0x04, 0x12, 0x34, 0xAB, 0xCD, 0xEE, 0xFF}));
}

TEST_F(SerialPortOnPty, ReadUntilStopsAtTheGapOfAStalledPeer) {
  ASSERT_TRUE(pty_.WriteMaster(SerialPortBytes({1, 2, 3})));
  std::vector<uint8_t> out;
  const auto start = Clock::now();
  // Three bytes arrive, then silence: the 80 ms gap runs out long before the 60 s allowed for the
  // first byte. The result is Incomplete and not TimedOut because something came, and the partial
  // message stays in out.
  EXPECT_EQ(port_.ReadUntil(out, 64, 2 * kSerialPortLong, 80, AtLeast(8)), ReadStatus::Incomplete);
  const auto took = MsSince(start);
  EXPECT_GE(took, 75);
  EXPECT_LT(took, kSerialPortLong);  // the gap ended it, not the first-byte time
  EXPECT_EQ(out, SerialPortBytes({1, 2, 3}));
}

TEST_F(SerialPortOnPty, ReadUntilTimesOutWhenNothingComes) {
  // Old content must not pass for received bytes, so the vector starts non-empty and has to come
  // back empty.
  std::vector<uint8_t> out{9, 9};
  const auto start = Clock::now();
  // With no byte at all it is the 70 ms first-byte time that counts, and the status is TimedOut
  // rather than Incomplete.
  EXPECT_EQ(port_.ReadUntil(out, 64, 70, 1000, AtLeast(1)), ReadStatus::TimedOut);
  EXPECT_GE(MsSince(start), 65);
  EXPECT_TRUE(out.empty());
}

TEST_F(SerialPortOnPty, ReadUntilNeverTakesMoreThanAsked) {
  std::vector<uint8_t> twenty(20);
  for (int i = 0; i < 20; ++i) twenty[i] = static_cast<uint8_t>(i);
  ASSERT_TRUE(pty_.WriteMaster(twenty));
  ASSERT_TRUE(WaitQueued(port_, 20));
  std::vector<uint8_t> out;
  // This predicate never accepts, so reaching the limit of 10 ends the read, and that is reported
  // as Full.
  EXPECT_EQ(port_.ReadUntil(out, 10, 500, 50, [](std::span<const uint8_t>) { return false; }), ReadStatus::Full);
  EXPECT_EQ(out, std::vector<uint8_t>(twenty.begin(), twenty.begin() + 10));
  // 20 sent less 10 taken: the surplus stays in the port and is not read and dropped.
  EXPECT_EQ(port_.QueueLength(), 10u);
  // Without a predicate it reads up to the gap.
  EXPECT_EQ(port_.ReadUntil(out, 64, 500, 50, nullptr), ReadStatus::Incomplete);
  // The output now holds bytes 10 to 19 alone, so ReadUntil replaces what was in the vector and
  // does not append.
  EXPECT_EQ(out, std::vector<uint8_t>(twenty.begin() + 10, twenty.end()));
  // A limit of zero is refused as a bad argument instead of counting as Full at once.
  EXPECT_EQ(port_.ReadUntil(out, 0, 10, 10, nullptr), ReadStatus::Failed);
  EXPECT_EQ(port_.LastErrno(), EINVAL);
}

TEST_F(SerialPortOnPty, PurgeDiscardsReceivedBytes) {
  ASSERT_TRUE(pty_.WriteMaster(SerialPortBytes({1, 2, 3, 4, 5, 6, 7, 8, 9, 10})));
  // The bytes must be in the queue before the purge, or they could arrive after it and look as if
  // they had survived.
  ASSERT_TRUE(WaitQueued(port_, 10));
  EXPECT_EQ(port_.QueueLength(), 10u);
  EXPECT_TRUE(port_.Purge(false, true));  // the output side leaves received bytes alone
  EXPECT_EQ(port_.QueueLength(), 10u);
  EXPECT_TRUE(port_.Purge(true, false));
  EXPECT_EQ(port_.QueueLength(), 0u);
  uint8_t buf[16];
  EXPECT_EQ(port_.Read(buf, sizeof buf, 50), 0);
  // What comes after the purge is read normally.
  ASSERT_TRUE(pty_.WriteMaster(SerialPortBytes({0x42})));
  ASSERT_EQ(port_.Read(buf, sizeof buf, kSerialPortLong), 1);
  EXPECT_EQ(buf[0], 0x42);
  EXPECT_TRUE(port_.Purge(true, true));
  // Asking for neither side is a valid call that succeeds on an open port.
  EXPECT_TRUE(port_.Purge(false, false));
}

TEST_F(SerialPortOnPty, QueueLengthCountsUnreadBytes) {
  EXPECT_EQ(port_.QueueLength(), 0u);
  ASSERT_TRUE(pty_.WriteMaster(SerialPortBytes({1, 2, 3, 4, 5, 6, 7})));
  ASSERT_TRUE(WaitQueued(port_, 7));
  EXPECT_EQ(port_.QueueLength(), 7u);
  uint8_t buf[3];
  ASSERT_EQ(port_.Read(buf, 3, kSerialPortLong), 3);
  // 7 queued less 3 read leaves 4.
  EXPECT_EQ(port_.QueueLength(), 4u);
}

// Waits (bounded) until thread `tid` of this process sleeps in ppoll: the
// port's wait is under way, not about to begin.
bool WaitInPoll(pid_t tid) {
  // On Linux this file starts with the number of the system call the thread is blocked in, and
  // reads "running" when it is not blocked.
  const std::string path = "/proc/self/task/" + std::to_string(tid) + "/syscall";
  // The trailing space ends the number, so that for example 27 does not match a line starting with
  // 271.
  const std::string ppoll = std::to_string(SYS_ppoll) + " ";
  const auto deadline = Clock::now() + std::chrono::milliseconds(kSerialPortLong);
  while (Clock::now() < deadline) {
    // Opened anew in each round to get the present state. If it cannot be read, the line stays
    // empty and the loop goes on to its deadline.
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    if (line.rfind(ppoll, 0) == 0) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

// Interrupt from another thread ends each kind of wait for received bytes
// under way at once, long before its time; while it is set every such wait
// returns before it reads (bytes stay queued), and writes still go; after
// ClearInterrupt the port reads as before.
TEST_F(SerialPortOnPty, InterruptCutsEveryWaitForBytes) {
  // Each wait is given twice kSerialPortLong, so finishing within half of that shows the interrupt
  // ended it and not the clock.
  struct Case {
    const char* name;
    // Runs the wait; true when it reports the interrupt.
    std::function<bool(SerialPort&)> wait;
  };
  const Case cases[] = {
      {"Read", [](SerialPort& p) {
         uint8_t b = 0;
         return p.Read(&b, 1, 2 * kSerialPortLong) == SerialPort::kInterrupted;
       }},
      {"Read until", [](SerialPort& p) {
         uint8_t b = 0;
         return p.Read(&b, 1, Clock::now() + std::chrono::milliseconds(2 * kSerialPortLong)) ==
                SerialPort::kInterrupted;
       }},
      {"ReadUntil", [](SerialPort& p) {
         std::vector<uint8_t> out;
         return p.ReadUntil(out, 8, 2 * kSerialPortLong, 2 * kSerialPortLong, AtLeast(8)) == ReadStatus::Interrupted &&
                out.empty();
       }},
      {"WaitReadable", [](SerialPort& p) { return p.WaitReadable(2 * kSerialPortLong) == WaitResult::Interrupted; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Zero means the waiter has not started yet; it stores its id before it enters the wait.
    std::atomic<pid_t> tid{0};
    std::atomic<bool> cut{false};
    const auto start = Clock::now();
    std::thread waiter([&] {
      // The kernel's thread id is needed here, because that is what the /proc path is built from;
      // std::thread::id will not do.
      tid = static_cast<pid_t>(::syscall(SYS_gettid));
      cut = c.wait(port_);
    });
    while (tid.load() == 0) std::this_thread::yield();
    // Makes sure the interrupt meets a wait under way. Sent earlier, it would just test the check
    // made before waiting.
    ASSERT_TRUE(WaitInPoll(tid.load()));
    port_.Interrupt();
    waiter.join();
    EXPECT_TRUE(cut.load());
    EXPECT_LT(MsSince(start), kSerialPortLong);
    // Read after the join, so the waiter is no longer using the port.
    EXPECT_EQ(port_.LastErrno(), ECANCELED);
    EXPECT_TRUE(port_.InterruptSet());

    // Still set: queued bytes are not read, a write goes.
    ASSERT_TRUE(pty_.WriteMaster(SerialPortBytes({5, 6})));
    ASSERT_TRUE(WaitQueued(port_, 2));
    // The same wait again, now on this thread, with the interrupt still set and two bytes queued:
    // it must report the interrupt and leave both bytes.
    EXPECT_TRUE(c.wait(port_));
    EXPECT_EQ(port_.QueueLength(), 2u);
    ASSERT_TRUE(port_.Write(SerialPortBytes({7}), kSerialPortLong));
    EXPECT_EQ(pty_.ReadMaster(1, kSerialPortLong), SerialPortBytes({7}));

    // The next case uses the same port, so the interrupt is lifted here and the two queued bytes
    // are read out below.
    port_.ClearInterrupt();
    EXPECT_FALSE(port_.InterruptSet());
    uint8_t buf[2] = {};
    ASSERT_EQ(port_.Read(buf, 2, kSerialPortLong), 2);
    EXPECT_EQ(buf[0], 5);
    // A plain time-out shows that the queue is empty and that no trace of the interrupt is left.
    EXPECT_EQ(port_.WaitReadable(20), WaitResult::TimedOut);
  }
}

// An interrupt left set by the last use of the port does not reach the
// next: Open clears it, as ClearInterrupt does, however often it was set.
TEST_F(SerialPortOnPty, OpenAndClearLeaveNoInterruptBehind) {
  // Set while no wait is running, so nothing uses it up before the port is closed and opened
  // again.
  port_.Interrupt();
  port_.Close();
  ASSERT_TRUE(port_.Open(pty_.slavePath())) << port_.LastError().toStdString();
  EXPECT_FALSE(port_.InterruptSet());
  EXPECT_EQ(port_.WaitReadable(20), WaitResult::TimedOut);
  port_.Interrupt();
  port_.Interrupt();
  // Interrupts are not counted: one clear undoes both, and the read and the wait below behave
  // normally.
  port_.ClearInterrupt();
  ASSERT_TRUE(pty_.WriteMaster(SerialPortBytes({3})));
  uint8_t b = 0;
  EXPECT_EQ(port_.Read(&b, 1, kSerialPortLong), 1);
  EXPECT_EQ(b, 3);
  // Checked after a successful read too, since a leftover wake-up would show here as Interrupted
  // or Ready.
  EXPECT_EQ(port_.WaitReadable(20), WaitResult::TimedOut);
}

TEST(SerialPortHangUp, ReadsFailAtOnceWhenTheFarEndIsGone) {
  int master = -1, slave = -1;
  char name[256] = {};
  termios tio{};
  cfmakeraw(&tio);
  // Opens the pair directly, because this test has to close both ends itself while the port stays
  // open.
  ASSERT_EQ(openpty(&master, &slave, name, &tio, nullptr), 0);
  SerialPort port;
  ASSERT_TRUE(port.Open(name)) << port.LastError().toStdString();
  // With this copy of the slave closed, the port is the one left holding it; closing the master
  // then hangs up the line.
  close(slave);
  close(master);
  const auto start = Clock::now();
  uint8_t buf[8];
  std::vector<uint8_t> out;
  // A far end that is gone gives -1, not the 0 of a time-out, so a caller can tell a lost device
  // from a silent one.
  EXPECT_EQ(port.Read(buf, sizeof buf, 2 * kSerialPortLong), -1);
  EXPECT_EQ(port.ReadUntil(out, 8, 2 * kSerialPortLong, 2 * kSerialPortLong, AtLeast(8)), ReadStatus::Failed);
  EXPECT_EQ(port.WaitReadable(2 * kSerialPortLong), WaitResult::Failed);
  EXPECT_LT(MsSince(start), kSerialPortLong);  // none of them waited for its time-out
  EXPECT_FALSE(port.LastError().isEmpty());
}

// Settings on a pseudo-terminal: it takes every rate, standard or not, and
// the stop bits, and carries 8 bits without parity whatever it is told; so
// Configure succeeds and bytes pass after each.
TEST_F(SerialPortOnPty, ConfigureTable) {
  // The rates 250000 and 31250 have no constant of their own in termios, so they take the path for
  // free rates; the other rows use standard ones.
  const SerialSettings cases[] = {
      {9600, 8, Parity::None, 1},   {19200, 7, Parity::Even, 1},  {38400, 8, Parity::Odd, 2},
      {115200, 8, Parity::Mark, 1}, {57600, 8, Parity::Space, 2}, {1200, 5, Parity::None, 1},
      {4800, 6, Parity::Even, 2},   {250000, 8, Parity::None, 1}, {31250, 8, Parity::Even, 1},
      {4000000, 8, Parity::None, 2}, {2400, 8, Parity::Odd, 1},
  };
  uint8_t value = 0;
  for (const auto& s : cases) {
    SCOPED_TRACE(testing::Message() << s.baud << " " << int(s.dataBits) << " " << int(s.parity) << " " << int(s.stopBits));
    ASSERT_TRUE(port_.Configure(s)) << port_.LastError().toStdString();
    const auto got = port_.CurrentSettings();
    ASSERT_TRUE(got.has_value());
    // Data bits and parity are left out of the comparison, because a pseudo-terminal does not keep
    // them as asked.
    EXPECT_EQ(got->baud, s.baud);
    EXPECT_EQ(got->stopBits, s.stopBits);
    // Holds CR, LF, XON, XOFF and 0xFF, which a line that is not raw may change or swallow. The
    // first and last bytes differ just in bit 7, as 0x00 and 0x80 in the first case, so stripping
    // that bit would show. The value changes with each case, so bytes left from the one before do
    // not match.
    const std::vector<uint8_t> frame{value, 0x0D, 0x0A, 0x11, 0x13, 0xFF, static_cast<uint8_t>(value ^ 0x80)};
    ++value;
    ASSERT_TRUE(pty_.WriteMaster(frame));
    std::vector<uint8_t> in;
    EXPECT_EQ(port_.ReadUntil(in, 64, kSerialPortLong, kSerialPortLong, AtLeast(frame.size())), ReadStatus::Complete);
    EXPECT_EQ(in, frame);
    ASSERT_TRUE(port_.Write(frame, kSerialPortLong));
    EXPECT_EQ(pty_.ReadMaster(frame.size(), kSerialPortLong), frame);
  }
}

TEST_F(SerialPortOnPty, InvalidSettingsAreRefusedAndChangeNothing) {
  // Neither this rate nor two stop bits occurs in the rows below, so a refused setting that was
  // partly applied would show.
  ASSERT_TRUE(port_.Configure({19200, 8, Parity::None, 2}));
  // Each row breaks one field: data bits below 5 and above 8, stop bits 0 and 3, a rate of zero,
  // and a parity value of 7.
  const SerialSettings bad[] = {
      {9600, 4, Parity::None, 1}, {9600, 9, Parity::None, 1},  {9600, 8, Parity::None, 0},
      {9600, 8, Parity::None, 3}, {0, 8, Parity::None, 1},     {9600, 8, static_cast<Parity>(7), 1},
  };
  for (const auto& s : bad) {
    SCOPED_TRACE(testing::Message() << s.baud << " " << int(s.dataBits) << " " << int(s.parity) << " " << int(s.stopBits));
    EXPECT_FALSE(port_.Configure(s));
    EXPECT_EQ(port_.LastErrno(), EINVAL);
    const auto got = port_.CurrentSettings();
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(got->baud, 19200u);
    EXPECT_EQ(got->stopBits, 2);
  }
  // Opening with settings that cannot be applied leaves the port closed.
  port_.Close();
  EXPECT_FALSE(port_.Open(pty_.slavePath(), {9600, 9, Parity::None, 1}));
  EXPECT_FALSE(port_.IsOpen());
  EXPECT_EQ(port_.LastErrno(), EINVAL);
  // The failed open must have let go of the device, or this one would find it busy.
  EXPECT_TRUE(port_.Open(pty_.slavePath(), {9600, 8, Parity::Even, 1})) << port_.LastError().toStdString();
}

TEST(UnappliedSetting, NamesTheFirstSettingTheDeviceDidNotTake) {
  const SerialSettings want{9600, 7, Parity::Mark, 2};
  // The text names what was asked for, not what the device reports. With 8 data bits and no parity
  // both fields are wrong, but data bits are checked first, so the answer is "7 data bits".
  struct Case {
    SerialSettings got;
    std::optional<std::string> what;
  } cases[] = {
      {{9600, 7, Parity::Mark, 2}, std::nullopt},
      {{9598, 7, Parity::Mark, 2}, std::nullopt},  // a rounded rate is what the clock makes
      {{9600, 8, Parity::None, 2}, "7 data bits"},
      {{9600, 7, Parity::Odd, 2}, "mark parity"},
      {{9600, 7, Parity::Space, 2}, "mark parity"},
      {{9600, 7, Parity::Mark, 1}, "2 stop bits"},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::UnappliedSetting(want, c.got), c.what);
}

// ---- the port list ----

TEST(NaturalLess, OrdersNumbersByValue) {
  // Runs of digits compare by value, so 2 comes before 10 although '1' sorts before '2'. When the
  // values are equal, the one with fewer leading zeros comes first: ttyS2 before ttyS02. The long
  // runs do not fit in 64 bits, so turning them into an integer would give the wrong order.
  struct Case {
    const char* a;
    const char* b;
    bool less;
  } cases[] = {
      {"ttyS2", "ttyS10", true},        {"ttyS10", "ttyS2", false},  {"ttyS2", "ttyS2", false},
      {"ttyS", "ttyS0", true},          {"ttyS0", "ttyS", false},    {"ttyS02", "ttyS2", false},
      {"ttyS2", "ttyS02", true},        {"ttyS9", "ttyUSB0", true},  {"ttyACM3", "ttyS0", true},
      {"a1b10", "a1b9", false},         {"a1b9", "a1b10", true},     {"x99999999999999999999", "x100000000000000000000", true},
      {"/dev/ttyUSB1", "/dev/ttyUSB11", true},
  };
  // An equal pair must give false, as sorting needs a strict order.
  for (const auto& c : cases) EXPECT_EQ(platform::NaturalLess(c.a, c.b), c.less) << c.a << " < " << c.b;
}

TEST(ListSerialPorts, FindsRealPortsInAFakeTree) {
  namespace fs = std::filesystem;
  testsupport::TempDir root;
  const std::string dev = root.file("dev"), sys = root.file("sys/class/tty");
  fs::create_directories(dev);
  fs::create_directories(sys);
  // Tries names that belong in the list along with consoles, which do not, and with a known prefix
  // followed by no number or by more than a number: ttySX, ttyS, ttyUSB1a. They are ordinary
  // files, so the listing must go by name and by the sysfs tree.
  for (const char* n : {"ttyS0", "ttyS1", "ttyS2", "ttyS3", "ttyS10", "ttyUSB0", "ttyUSB10", "ttyUSB2", "ttyACM0",
                        "ttyAMA0", "rfcomm1", "tty0", "tty12", "ttyprintk", "console", "ttySX", "ttyS", "ttyUSB1a"})
    ASSERT_TRUE(testsupport::WriteFileBytes(dev + "/" + n, ""));
  fs::create_directories(dev + "/ttyUSB3");  // a folder is no device
  // ttyS0: a UART that is there (16550A is type 4); ttyS1: no device behind
  // the node; ttyS2: a device of unknown type; ttyS3: a device without a type
  // attribute, whose node cannot be asked (kept); ttyS10: another real one.
  fs::create_directories(sys + "/ttyS0/device");
  testsupport::WriteFileBytes(sys + "/ttyS0/type", "4\n");
  fs::create_directories(sys + "/ttyS1");
  // The type looks like a real UART, but there is no device entry beside it, so the port must
  // still be left out.
  testsupport::WriteFileBytes(sys + "/ttyS1/type", "4\n");
  fs::create_directories(sys + "/ttyS2/device");
  testsupport::WriteFileBytes(sys + "/ttyS2/type", "0\n");
  fs::create_directories(sys + "/ttyS3/device");
  fs::create_directories(sys + "/ttyS10/device");
  testsupport::WriteFileBytes(sys + "/ttyS10/type", "4\n");
  // ttyUSB0 sits on a USB device that names its maker and product, two
  // levels up from its interface, as in sysfs.
  const std::string usb = root.file("sys/devices/usb1/1-1");
  fs::create_directories(usb + "/1-1:1.0/ttyUSB0");
  testsupport::WriteFileBytes(usb + "/manufacturer", "FTDI\n");
  testsupport::WriteFileBytes(usb + "/product", "FT232R USB UART\n");
  testsupport::WriteFileBytes(usb + "/idVendor", "0403\n");
  fs::create_directories(sys + "/ttyUSB0");
  // As in sysfs, device is a link. The search for names has to go up from the link's target; the
  // folders above the link itself hold no product.
  fs::create_directory_symlink(usb + "/1-1:1.0/ttyUSB0", sys + "/ttyUSB0/device");
  // ttyUSB2's device names no product: its hub's name is not taken for it.
  const std::string hub = root.file("sys/devices/usb2");
  fs::create_directories(hub + "/2-1/2-1:1.0/ttyUSB2");
  // The idVendor file marks 2-1 as the USB device itself, so the search must end there and not go
  // on to the product one level higher.
  testsupport::WriteFileBytes(hub + "/2-1/idVendor", "1a86\n");
  testsupport::WriteFileBytes(hub + "/product", "xHCI Host Controller\n");
  fs::create_directories(sys + "/ttyUSB2");
  fs::create_directory_symlink(hub + "/2-1/2-1:1.0/ttyUSB2", sys + "/ttyUSB2/device");
  // ttyACM0's product name already carries the maker.
  const std::string acm = root.file("sys/devices/usb1/1-2");
  fs::create_directories(acm + "/1-2:1.0");
  // These two files have no line end, unlike those of ttyUSB0; the description must come out right
  // either way.
  testsupport::WriteFileBytes(acm + "/manufacturer", "Acme");
  testsupport::WriteFileBytes(acm + "/product", "Acme Drive Link");
  fs::create_directories(sys + "/ttyACM0");
  // This link leads to the interface itself, so the names are one level up here, against two for
  // ttyUSB0.
  fs::create_directory_symlink(acm + "/1-2:1.0", sys + "/ttyACM0/device");

  const auto ports = platform::ListSerialPorts(dev, sys);
  std::vector<std::string> paths;
  for (const auto& p : ports) paths.push_back(p.path);
  const std::vector<std::string> expected = {dev + "/rfcomm1", dev + "/ttyACM0",  dev + "/ttyAMA0", dev + "/ttyS0",
                                             dev + "/ttyS3",   dev + "/ttyS10",   dev + "/ttyUSB0", dev + "/ttyUSB2",
                                             dev + "/ttyUSB10"};
  // The order is by number, so ttyS10 follows ttyS3 and ttyUSB10 follows ttyUSB2. ttyAMA0, rfcomm1
  // and ttyUSB10 have no sysfs entry at all and are listed all the same.
  EXPECT_EQ(paths, expected);
  auto description = [&](const std::string& name) {
    for (const auto& p : ports)
      if (p.path == dev + "/" + name) return p.description.toStdString();
    // A text no port has, so a port that is not listed cannot be mistaken for one with an empty
    // description.
    return std::string("(missing)");
  };
  // Maker and product joined by one space, with their line ends removed.
  EXPECT_EQ(description("ttyUSB0"), "FTDI FT232R USB UART");
  // The maker is not put in front a second time, which would give "Acme Acme Drive Link".
  EXPECT_EQ(description("ttyACM0"), "Acme Drive Link");
  EXPECT_EQ(description("ttyUSB2"), "USB serial port");
  EXPECT_EQ(description("ttyS0"), "Serial port");
  EXPECT_EQ(description("rfcomm1"), "Bluetooth serial port");

  // A device folder that does not exist gives an empty list, not an exception.
  EXPECT_TRUE(platform::ListSerialPorts(root.file("nowhere"), sys).empty());
}

TEST(ListSerialPorts, StableNamesFollowTheDeviceNodes) {
  namespace fs = std::filesystem;
  testsupport::TempDir root;
  const std::string dev = root.file("dev"), sys = root.file("sys/class/tty"), byId = dev + "/serial/by-id";
  fs::create_directories(byId);
  fs::create_directories(sys);
  // Neither node gets a sysfs entry, so the descriptions fall back to the general text for the
  // kind of port.
  for (const char* n : {"ttyUSB0", "ttyACM1"}) ASSERT_TRUE(testsupport::WriteFileBytes(dev + "/" + n, ""));
  // The target is relative to the link's own folder: two levels up from dev/serial/by-id is dev.
  fs::create_symlink("../../ttyUSB0", byId + "/usb-FTDI_FT232R_USB_UART_A10K-if00-port0");
  fs::create_symlink("../../ttyACM1", byId + "/usb-Acme_Drive_Link_7-if00");
  fs::create_symlink("../../ttyUSB9", byId + "/usb-gone-if00-port0");  // unplugged: no device
  ASSERT_TRUE(testsupport::WriteFileBytes(byId + "/notes.txt", ""));    // not a link

  // Pairs keep path and description together, so one comparison checks the order, the paths and
  // the texts.
  std::vector<std::pair<std::string, std::string>> shown;
  for (const auto& p : platform::ListSerialPorts(dev, sys)) shown.emplace_back(p.path, p.description.toStdString());
  // Device nodes come first, then the stable names, each group in order. A stable name is listed
  // under the path of the link, not of its target, but takes the target's description. The
  // dangling link and the text file do not appear.
  const std::vector<std::pair<std::string, std::string>> expected = {
      {dev + "/ttyACM1", "USB modem (CDC ACM)"},
      {dev + "/ttyUSB0", "USB serial port"},
      {byId + "/usb-Acme_Drive_Link_7-if00", "USB modem (CDC ACM)"},
      {byId + "/usb-FTDI_FT232R_USB_UART_A10K-if00-port0", "USB serial port"},
  };
  EXPECT_EQ(shown, expected);
}

}  // namespace
