// The drivesim program end to end: started as a process, reached through the
// pseudo-terminal whose path it prints, stopped with a signal.
#include "DriveTestSupport.h"

#include "support/TempDir.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>

// POSIX leaves this declaration to the program; SimProcess copies the list so that the child
// inherits the test's own environment.
extern char** environ;

namespace {

using namespace dstest;
using Clock = std::chrono::steady_clock;

// The bound of a wait that only a fault runs into: answers that must come get
// it, so a loaded machine cannot make them fail. A request meant to get no
// answer is given up after kSilenceMs.
constexpr int kLongMs = 30000;
// Receive waits this out in full whenever the line stays silent, so every check for a missing
// answer costs a second.
constexpr int kSilenceMs = 1000;

// A directory named in VELMORA_BIN_DIR takes precedence; an unset or empty variable falls back to
// the path compiled in as DRIVESIM_PROGRAM.
std::string BinaryPath() {
  const char* dir = std::getenv("VELMORA_BIN_DIR");
  return dir && *dir ? std::string(dir) + "/drivesim" : std::string(DRIVESIM_PROGRAM);
}

// One drivesim process with pipes to its stdin and stdout.
class SimProcess {
 public:
  // Failure is not reported here: pid_ stays or becomes -1, and the caller notices it by the empty
  // path from PtyPath.
  explicit SimProcess(const std::vector<std::string>& args, const std::vector<std::string>& env = {}) {
    int in[2], out[2];
    // Close-on-exec keeps the four pipe ends out of the child, while the copies made by dup2 on
    // descriptors 0 and 1 stay open there. Otherwise the child would hold the writing end of its
    // own stdin and never see it close.
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, in[0], 0);
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    // The strings must all be in place before their data pointers are taken, since a growing
    // vector moves them. The same holds for envStore and envp below.
    std::vector<std::string> argStore{BinaryPath()};
    argStore.insert(argStore.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : argStore) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> envStore(env);
    for (char** e = environ; *e; ++e) envStore.emplace_back(*e);  // earlier entries win
    std::vector<char*> envp;
    for (auto& e : envStore) envp.push_back(e.data());
    envp.push_back(nullptr);
    // posix_spawn returns an error number and may leave pid_ undefined on failure, so it is set
    // back to -1 to keep Stop from signalling a process that is not ours.
    if (posix_spawn(&pid_, argv[0], &fa, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&fa);
    // The child's ends are closed on our side. With out[1] still open here, reading stdout_ would
    // never report the end of output after the child has gone, and ReadLine would sit out its
    // whole timeout.
    close(in[0]);
    close(out[1]);
    stdin_ = in[1];
    stdout_ = out[0];
  }
  // A failed ASSERT leaves the test early with the process still running; Stop both kills and
  // reaps it. After an earlier Stop or a successful Wait pid_ is -1 and no signal is sent.
  ~SimProcess() {
    if (pid_ > 0) Stop(SIGKILL);
    if (stdin_ >= 0) close(stdin_);
    if (stdout_ >= 0) close(stdout_);
  }

  // The first output line, "pty <path>"; empty when none came.
  std::string PtyPath() {
    // This also takes the line out of the stream, so it must be called before the first Command,
    // which would otherwise get the path as its answer.
    const std::string line = ReadLine(kLongMs);
    return line.rfind("pty ", 0) == 0 ? line.substr(4) : std::string();
  }

  // Returns the next line without its newline. One read may bring several lines, so what follows
  // the newline stays in buffered_ for the next call. An empty result can mean a timeout, the end
  // of output or a blank line.
  std::string ReadLine(int timeoutMs) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (true) {
      const std::size_t nl = buffered_.find('\n');
      if (nl != std::string::npos) {
        std::string line = buffered_.substr(0, nl);
        buffered_.erase(0, nl + 1);
        return line;
      }
      // The remaining time is worked out anew in each round, so output that trickles in without a
      // newline cannot stretch the deadline.
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (left <= 0) return {};
      pollfd p{stdout_, POLLIN, 0};
      if (poll(&p, 1, static_cast<int>(left)) <= 0) return {};
      char buf[256];
      const ssize_t n = read(stdout_, buf, sizeof buf);
      if (n <= 0) return {};
      buffered_.append(buf, static_cast<std::size_t>(n));
    }
  }

  // Each command is expected to give one answer line, which is read before the next command goes
  // out; an answer left unread would be taken for that of the following command.
  std::string Command(const std::string& cmd) {
    const std::string line = cmd + "\n";
    if (write(stdin_, line.data(), line.size()) != static_cast<ssize_t>(line.size())) return "write failed";
    return ReadLine(kLongMs);
  }

  // Waits until the server has dropped `n` frames in all ("frames").
  bool WaitForDropped(unsigned n) {
    // The answer reads "ok ANSWERED DROPPED", and the counts run from the start of the process. A
    // caller therefore passes the total, 1 after the first bad frame and 2 after the second. An
    // answer that does not parse is asked for again.
    const auto by = Clock::now() + std::chrono::milliseconds(kLongMs);
    while (Clock::now() < by) {
      std::istringstream answer(Command("frames"));
      std::string ok;
      unsigned answered = 0, dropped = 0;
      if (answer >> ok >> answered >> dropped && dropped >= n) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }

  // Sends the signal and waits; the exit status, or -1.
  int Stop(int sig = SIGTERM) {
    // kill with -1 would signal every process the user may signal, so a process that never started
    // or is already reaped is turned away here.
    if (pid_ <= 0) return -1;
    kill(pid_, sig);
    int status = 0;
    // 3000 rounds of 10 ms give the process about 30 seconds to end. Polling with WNOHANG keeps a
    // process that ignores the signal from hanging the test.
    for (int i = 0; i < kLongMs / 10; ++i) {
      const pid_t r = waitpid(pid_, &status, WNOHANG);
      if (r == pid_) {
        // Once reaped, the number may be given to another process, so it is forgotten before the
        // destructor could signal it.
        pid_ = -1;
        // A death by signal becomes 128 plus its number, as in a shell: SIGKILL gives 137. It
        // can't be mistaken for the orderly exit status 0 that the tests expect.
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid_, SIGKILL);
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return -1;
  }

  // Waits for the process to end by itself; its exit status, or -1.
  int Wait(int timeoutMs) {
    // Unlike Stop, this sends nothing, and on a timeout it keeps pid_ so that the destructor still
    // kills and reaps the process. A death by signal also returns -1.
    int status = 0;
    for (int i = 0; i < timeoutMs / 10; ++i) {
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return -1;
  }

 private:
  // Positive only while there is a child that has not been reaped.
  pid_t pid_ = -1;
  int stdin_ = -1, stdout_ = -1;
  std::string buffered_;
};

// Our end of the line, raw, at the given settings.
class LineEnd {
 public:
  LineEnd(const std::string& path, speed_t speed, tcflag_t parity = 0) {
    // O_NOCTTY keeps the line from becoming the test's controlling terminal, whose signals would
    // then reach the test. O_NONBLOCK leaves the waiting to poll, where it has a bound.
    fd_ = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) return;
    Configure(speed, parity);
  }
  ~LineEnd() {
    if (fd_ >= 0) close(fd_);
  }
  bool ok() const { return fd_ >= 0; }

  // Can be called again on an open line, as the strict-line test does to change the speed. The
  // parity bits are cleared before the new ones are set, so nothing of an earlier call remains.
  void Configure(speed_t speed, tcflag_t parity = 0) {
    termios tio{};
    tcgetattr(fd_, &tio);
    // Raw mode turns off echo, line buffering and the translation of CR and LF. With echo on, the
    // drive's replies would be sent back to it as requests.
    cfmakeraw(&tio);
    tio.c_cflag &= ~(CSIZE | PARENB | PARODD | CMSPAR);
    tio.c_cflag |= CS8 | CLOCAL | CREAD | parity;
    cfsetispeed(&tio, speed);
    cfsetospeed(&tio, speed);
    tcsetattr(fd_, TCSANOW, &tio);
    // Bytes still queued from before the change are dropped in both directions, so they cannot
    // pass for an answer at the new settings.
    tcflush(fd_, TCIOFLUSH);
  }

  // ASSERT_EQ needs a function returning void and leaves only this one: after a short write the
  // test is marked failed but its caller runs on.
  void Send(const std::vector<uint8_t>& bytes) {
    ASSERT_EQ(write(fd_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  void Send(const std::string& text) { Send(std::vector<uint8_t>(text.begin(), text.end())); }

  // Waits up to `firstMs` for a first byte, then reads until `quietMs` pass
  // without more (or `max` bytes arrived).
  std::vector<uint8_t> Receive(int firstMs = kLongMs, int quietMs = 200, std::size_t max = 4096) {
    std::vector<uint8_t> out;
    int wait = firstMs;
    while (out.size() < max) {
      pollfd p{fd_, POLLIN, 0};
      if (poll(&p, 1, wait) <= 0) break;
      uint8_t buf[512];
      // The read never goes past max in total; further bytes stay in the terminal for the next
      // call. The pacing test needs this to take the first byte alone.
      const ssize_t n = read(fd_, buf, std::min(sizeof buf, max - out.size()));
      if (n <= 0) break;
      out.insert(out.end(), buf, buf + n);
      // From the first bytes on, only the quiet gap counts, and it starts again with each read.
      wait = quietMs;
    }
    return out;
  }

  // The end of a reply is known only by silence, so every exchange takes at least the 200 ms quiet
  // time after the last byte.
  std::vector<uint8_t> Transact(const std::vector<uint8_t>& request) {
    Send(request);
    return Receive();
  }
  // A request that gets no answer: the wait for it is what ends it.
  bool Unanswered(const std::vector<uint8_t>& request) {
    Send(request);
    return Receive(kSilenceMs).empty();
  }

 private:
  int fd_ = -1;
};

// A fatal failure in SetUp skips the test body, so a missing program is reported by its path and
// not as an empty terminal path.
class Program : public ::testing::Test {
 protected:
  void SetUp() override {
    // The build makes the program beside the tests.
    ASSERT_TRUE(!BinaryPath().empty() && std::filesystem::exists(BinaryPath()))
        << "no drivesim program at " << BinaryPath();
  }
};

// Station 1, function 3, one register at 0x0627, then the CRC with its low byte first. Model 100
// answers with the data bytes 09 C4, which is 2500.
const std::vector<uint8_t> kRead627 = Bytes({0x01, 0x03, 0x06, 0x27, 0x00, 0x01, 0x34, 0x89});

TEST_F(Program, RtuServesFramesIgnoresNoiseAndStopsOnSignal) {
  SimProcess sim({"--model", "100", "--protocol", "rtu", "--baud", "57600", "--station", "1"});
  const std::string path = sim.PtyPath();
  ASSERT_FALSE(path.empty());
  LineEnd line(path, B57600);
  ASSERT_TRUE(line.ok());
  EXPECT_EQ(Hex(line.Transact(kRead627)), "01 03 02 09 C4 BF 87");

  // Noise run together with a frame is one bad frame: no answer.
  std::vector<uint8_t> noisy = Bytes({0x00, 0xFF, 0x13, 0x37});
  // Noise and frame go out in one write. RTU has no start character and separates frames by
  // silence, so the good frame is lost with the bytes before it.
  noisy.insert(noisy.end(), kRead627.begin(), kRead627.end());
  line.Send(noisy);
  EXPECT_TRUE(line.Receive(kSilenceMs).empty());
  ASSERT_TRUE(sim.WaitForDropped(1));
  // A long burst of garbage, then, once the drive has dropped it, a frame:
  // answered.
  std::vector<uint8_t> garbage(3000);
  // 37 is odd, so the low byte runs through all 256 values before it repeats: 11, 48, 85 and so
  // on.
  for (std::size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<uint8_t>(i * 37 + 11);
  line.Send(garbage);
  ASSERT_TRUE(sim.WaitForDropped(2));
  EXPECT_EQ(Hex(line.Transact(kRead627)), "01 03 02 09 C4 BF 87");

  EXPECT_TRUE(line.Unanswered(Rtu(Bytes({2, 3, 0x06, 0x27, 0, 1})))) << "station 2";
  EXPECT_TRUE(line.Unanswered(Rtu(Bytes({0, 6, 0x20, 0x00, 0, 1})))) << "broadcast";
  // A broadcast is carried out but never answered, so its effect is read back from 0x1005. The
  // reply has 7 bytes: station, function, byte count, two data bytes and two of CRC; state[4] is
  // the low data byte.
  auto state = line.Transact(Rtu(Bytes({1, 3, 0x10, 0x05, 0, 1})));
  ASSERT_EQ(state.size(), 7u);
  EXPECT_EQ(state[4], 1) << "the broadcast run command was carried out";
  EXPECT_EQ(sim.Stop(SIGTERM), 0);
}

TEST_F(Program, EveryModelIdentifiesOverThePseudoTerminal) {
  for (int code : drivesim::AllModelCodes()) {
    SCOPED_TRACE(code);
    SimProcess sim({"--model", std::to_string(code), "--baud", "19200"});
    const std::string path = sim.PtyPath();
    ASSERT_FALSE(path.empty());
    LineEnd line(path, B19200);
    const int productLine = drivesim::ProductLineOf(code);
    // The register that is read depends on the product line: 0 uses 0x0296, 1 uses 0x0627 and the
    // others 0x0E00.
    const uint16_t reg = productLine == 0 ? 0x0296 : productLine == 1 ? 0x0627 : 0x0E00;
    auto reply = line.Transact(Rtu(Bytes({1, 3, reg >> 8, reg & 0xFF, 0, 1})));
    ASSERT_EQ(reply.size(), 7u);
    ASSERT_TRUE(RtuFrameChecks(reply.data(), reply.size()));
    EXPECT_EQ(reply[1], 3);
    // The expected value comes from a drive of the same model built inside the test, so no table
    // of values per model has to be kept here.
    auto local = drivesim::MakeDrive(code, 1);
    EXPECT_EQ(ReplyValue(reply.data(), 0), local->Register(reg));
    EXPECT_EQ(sim.Stop(SIGINT), 0);
  }
}

TEST_F(Program, AsciiFramesStartAtTheColon) {
  SimProcess sim({"--model", "0", "--protocol", "ascii", "--baud", "9600"});
  const std::string path = sim.PtyPath();
  ASSERT_FALSE(path.empty());
  LineEnd line(path, B9600);
  // Without a colon no frame begins, even though the line ends in CR and LF.
  EXPECT_TRUE(line.Unanswered(std::vector<uint8_t>{'z', 0x01, '\r', '\n'}));
  line.Send(std::string("\x7Fzz:0103"));  // noise, then a frame that never ends
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  // The new colon drops the unfinished frame and starts over. The check byte makes the sum zero:
  // 01+03+02+96+00+01 is 9D, and 100 minus 9D is 63, all in hex.
  line.Send(std::string("##:010302960001") + "63\r\n");
  const auto reply = line.Receive();
  std::vector<uint8_t> payload;
  ASSERT_EQ(DecodeAsciiFrame(reinterpret_cast<const char*>(reply.data()), reply.size(), payload), AsciiDecode::Ok)
      << std::string(reply.begin(), reply.end());
  EXPECT_EQ(Hex(payload), "01 03 02 2A F8");
  EXPECT_TRUE(line.Unanswered(Rtu(Bytes({1, 3, 0x02, 0x96, 0, 1})))) << "an RTU frame on an ASCII line";
  EXPECT_EQ(sim.Stop(), 0);
}

TEST_F(Program, SplitDeliveryArrivesInTwoParts) {
  // The pause between the parts is far longer than the gap that ends a read.
  SimProcess sim({"--model", "100", "--baud", "57600", "--fault", "split:3000"});
  const std::string path = sim.PtyPath();
  ASSERT_FALSE(path.empty());
  LineEnd line(path, B57600);
  line.Send(kRead627);
  // The first call gives up after 500 ms of silence, well inside the 3000 ms pause; the second
  // waits for the remainder.
  const auto first = line.Receive(kLongMs, 500);
  ASSERT_FALSE(first.empty());
  EXPECT_LT(first.size(), 7u) << "the first part alone";
  const auto rest = line.Receive(kLongMs, 500);
  std::vector<uint8_t> whole(first);
  whole.insert(whole.end(), rest.begin(), rest.end());
  EXPECT_EQ(Hex(whole), "01 03 02 09 C4 BF 87");
  EXPECT_EQ(sim.Stop(), 0);
}

TEST_F(Program, LateAnswerComesAfterItsDelay) {
  SimProcess sim({"--model", "100", "--baud", "57600", "--fault", "delay:250"});
  const std::string path = sim.PtyPath();
  ASSERT_FALSE(path.empty());
  LineEnd line(path, B57600);
  // Only a lower bound on the time: a stalled test thread must not make
  // the answer look early.
  const auto t0 = std::chrono::steady_clock::now();
  line.Send(kRead627);
  EXPECT_EQ(Hex(line.Receive()), "01 03 02 09 C4 BF 87");
  EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(250)) << "nothing early";
  EXPECT_EQ(sim.Stop(), 0);
}

TEST_F(Program, SignalEndsEvenADelayedAnswer) {
  SimProcess sim({"--model", "100", "--baud", "57600", "--fault", "delay:60000"});
  const std::string path = sim.PtyPath();
  ASSERT_FALSE(path.empty());
  LineEnd line(path, B57600);
  line.Send(kRead627);
  // Gives the program time to take the request, so that the signal finds it in the middle of the
  // delay.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  // Stop waits about 30 seconds and the delay lasts 60, so a status of 0 shows that the signal cut
  // the delay short.
  EXPECT_EQ(sim.Stop(SIGTERM), 0) << "ended by the signal, not killed after waiting";
}

TEST_F(Program, CountedFaultFromTheCommandLine) {
  SimProcess sim({"--model", "100", "--baud", "57600", "--fault", "badcheck", "--fault-count", "1"});
  const std::string path = sim.PtyPath();
  ASSERT_FALSE(path.empty());
  LineEnd line(path, B57600);
  auto bad = line.Transact(kRead627);
  EXPECT_EQ(bad.size(), 7u);
  // The reply has its full length and only the check is wrong. The count of 1 uses the fault up,
  // so the same request then gets a good answer.
  EXPECT_FALSE(RtuFrameChecks(bad.data(), bad.size()));
  EXPECT_EQ(Hex(line.Transact(kRead627)), "01 03 02 09 C4 BF 87");
  EXPECT_EQ(sim.Stop(), 0);
}

TEST_F(Program, StdinCommandsDriveTheScenario) {
  SimProcess sim({"--model", "100", "--baud", "57600"});
  const std::string path = sim.PtyPath();
  ASSERT_FALSE(path.empty());
  LineEnd line(path, B57600);
  EXPECT_EQ(sim.Command("get 0x0627"), "ok 2500");
  EXPECT_EQ(sim.Command("fault noanswer"), "ok");
  EXPECT_TRUE(line.Unanswered(kRead627));
  EXPECT_EQ(sim.Command("fault none"), "ok");
  EXPECT_EQ(line.Transact(kRead627).size(), 7u);
  // The arguments are the first address, the last address and the exception code; the code 0
  // further down takes the rule away again. In the reply 0x83 is function 3 with the top bit set.
  EXPECT_EQ(sim.Command("exception 0x0627 0x0627 2"), "ok");
  EXPECT_EQ(Hex(line.Transact(kRead627)), "01 83 02 C0 F1");
  EXPECT_EQ(sim.Command("exception 0x0627 0x0627 0"), "ok");
  EXPECT_EQ(sim.Command("alarm 7"), "ok");
  auto state = line.Transact(Rtu(Bytes({1, 3, 0x10, 0x05, 0, 1})));
  ASSERT_EQ(state.size(), 7u);
  EXPECT_GT(state[4], 2);
  EXPECT_EQ(sim.Command("set 0x1005 0"), "ok");
  // 4101 is 0x1005 in decimal: addresses are taken in either form.
  EXPECT_EQ(sim.Command("get 4101"), "ok 0");
  EXPECT_EQ(sim.Command("tick 3"), "ok");
  EXPECT_EQ(sim.Command("fault exception:4"), "ok");
  EXPECT_EQ(Hex(line.Transact(kRead627)), "01 83 04 40 F3");
  // A new fault replaces the one before. An exception reply would have 5 bytes, so the two replies
  // of 7 show that the exception is gone.
  EXPECT_EQ(sim.Command("fault delay 10 1"), "ok");
  EXPECT_EQ(line.Transact(kRead627).size(), 7u);
  EXPECT_EQ(line.Transact(kRead627).size(), 7u);
  EXPECT_EQ(sim.Command("frobnicate"), "error unknown command frobnicate");
  EXPECT_EQ(sim.Command("set 0x10000 1"), "error set ADDR VALUE");
  EXPECT_EQ(sim.Stop(), 0);
}

// The stream's generators from stdin: a constant of 32768 on channel 1 of
// a servo's stream reaches the line as 0x8000; "off" gives the object's
// wave back; a bad command is refused.
TEST_F(Program, WaveCommandSetsAStreamGenerator) {
  SimProcess sim({"--model", "0", "--baud", "57600"});
  const std::string path = sim.PtyPath();
  ASSERT_FALSE(path.empty());
  LineEnd line(path, B57600);
  EXPECT_EQ(sim.Command("set 0x005E 3"), "ok");
  // The order is channel, shape, amplitude, offset, period. With amplitude 0 the offset alone sets
  // the value, and 32768 is 0x8000.
  EXPECT_EQ(sim.Command("wave 1 constant 0 32768 100"), "ok");
  // Reads four registers from 0x2AF8, so the reply has 3 + 8 + 2 = 13 bytes. Channel 1 is the
  // first register, in r[3] and r[4].
  const auto poll = Rtu(Bytes({1, 3, 0x2A, 0xF8, 0, 4}));
  auto r = line.Transact(poll);
  ASSERT_EQ(r.size(), 13u);
  EXPECT_EQ(r[3], 0x80);
  EXPECT_EQ(r[4], 0x00);
  EXPECT_EQ(sim.Command("wave 1 off"), "ok");
  r = line.Transact(poll);
  ASSERT_EQ(r.size(), 13u);
  EXPECT_NE(r[3] << 8 | r[4], 0x8000);
  EXPECT_EQ(sim.Command("wave 5 sine 1 0 10"), "error wave CH SHAPE AMPLITUDE OFFSET PERIOD_MS | wave CH off");
  EXPECT_EQ(sim.Command("wave 1 zigzag 1 0 10"), "error wave CH SHAPE AMPLITUDE OFFSET PERIOD_MS | wave CH off");
  EXPECT_EQ(sim.Stop(), 0);
}

// A triggered capture over the line: with --capture-speed a capture of
// 1000 x 320 ms (320 s) completes well within the test's bound; stdin
// reports its state and aims a fault at the next ready poll.
TEST_F(Program, CaptureSpeedFromTheCommandLine) {
  SimProcess sim({"--model", "0", "--baud", "57600", "--capture-speed", "1000"});
  const std::string path = sim.PtyPath();
  ASSERT_FALSE(path.empty());
  LineEnd line(path, B57600);
  EXPECT_EQ(sim.Command("capture"), "ok idle 0");
  // Objects 1-4, sample time 3200 (320 ms), trigger object 1, immediate.
  const auto config = Rtu(Bytes({1, 0x10, 0x00, 0x51, 0, 9, 18, 0, 1, 0, 2, 0, 3, 0, 4, 0, 0, 0x0C, 0x80, 0, 1, 0, 0, 0, 0}));
  // A block write is acknowledged with address and register count but no data: 8 bytes in all.
  ASSERT_EQ(line.Transact(config).size(), 8u);
  // The fault must be set before the first poll, since it hits the next one and is then used up.
  EXPECT_EQ(sim.Command("capture fault poll 1"), "ok");
  const auto arm = Rtu(Bytes({1, 6, 0x00, 0x5D, 0, 0}));
  ASSERT_EQ(line.Transact(arm), arm);
  const auto poll = Rtu(Bytes({1, 3, 0x00, 0x5D, 0, 1}));
  EXPECT_TRUE(line.Unanswered(poll)) << "the aimed fault";
  const auto start = Clock::now();
  bool ready = false;
  // 320 s at 1000 times the speed is about a third of a second, so the bound only matters if the
  // capture never becomes ready.
  while (!ready && Clock::now() - start < std::chrono::milliseconds(kLongMs)) {
    const auto r = line.Transact(poll);
    ASSERT_EQ(r.size(), 7u);
    ready = r[4] == 1;
  }
  EXPECT_TRUE(ready);
  EXPECT_EQ(sim.Command("capture"), "ok ready 1");
  EXPECT_EQ(sim.Command("capture speed 0"), "error capture | capture speed N | capture fault block|poll|arm COUNT [MODE[:ARG]]");
  EXPECT_EQ(sim.Stop(), 0);
}

// Factory values open only after the guard words the command line names:
// the drive's own words (0x0001) are then refused, the given ones open the
// value area and the value words are stored.
TEST_F(Program, FactoryGuardWordsFromTheCommandLine) {
  // One word is given in hex and one in decimal: 4660 is 0x1234.
  SimProcess sim({"--model", "0", "--baud", "57600", "--factory-unlock", "0x5AA5", "--factory-marker", "4660"});
  const std::string path = sim.PtyPath();
  ASSERT_FALSE(path.empty());
  LineEnd line(path, B57600);
  auto write = [&](uint16_t address, uint16_t value) {
    return line.Transact(
        Rtu(Bytes({1, 6, static_cast<uint8_t>(address >> 8), static_cast<uint8_t>(address & 0xFF),
                   static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value & 0xFF)})));
  };
  // Function 6 echoes an accepted write; a refusal is 0x86 and its code.
  auto accepted = [](const std::vector<uint8_t>& reply) { return reply.size() == 8 && reply[1] == 6; };
  EXPECT_TRUE(accepted(write(0x0350, 0x0001)));  // the program's default word is an ordinary write here
  EXPECT_FALSE(accepted(write(0x157C, 0x0001))) << "the default marker without the configured unlock";
  EXPECT_TRUE(accepted(write(0x0350, 0x5AA5)));
  const auto wrongMarker = write(0x157C, 0x0001);
  ASSERT_EQ(wrongMarker.size(), 5u);
  EXPECT_EQ(wrongMarker[1], 0x86);
  EXPECT_EQ(wrongMarker[2], 2) << "a wrong marker word";
  // The unlock word is sent again before the second marker, so that this attempt depends on the
  // marker word alone.
  EXPECT_TRUE(accepted(write(0x0350, 0x5AA5)));
  EXPECT_TRUE(accepted(write(0x157C, 0x1234)));
  EXPECT_TRUE(accepted(write(5501, 0xBEEF)));
  EXPECT_TRUE(accepted(write(5502, 0x0042)));
  // The stored word is also visible from stdin, in decimal: 0x0042 is 66.
  EXPECT_EQ(sim.Command("get 5502"), "ok 66");
  EXPECT_EQ(sim.Stop(), 0);
}

TEST_F(Program, PacedRepliesTakeTheirWireTime) {
  SimProcess sim({"--model", "100", "--baud", "1200", "--pace"});
  const std::string path = sim.PtyPath();
  ASSERT_FALSE(path.empty());
  LineEnd line(path, B1200);
  // 10 registers: 25 bytes, 10 bits each at 1200 baud, about 208 ms on the wire.
  line.Send(Rtu(Bytes({1, 3, 0x10, 0x00, 0, 10})));
  // With a maximum of 1 the call returns as soon as the first byte is there, without waiting for a
  // quiet line.
  std::vector<uint8_t> got = line.Receive(kLongMs, 5, 1);
  ASSERT_EQ(got.size(), 1u);
  const auto firstByte = Clock::now();
  while (got.size() < 25) {
    auto more = line.Receive(kLongMs, kLongMs, 25 - got.size());
    if (more.empty()) break;
    got.insert(got.end(), more.begin(), more.end());
  }
  const auto span = Clock::now() - firstByte;
  ASSERT_EQ(got.size(), 25u);
  EXPECT_TRUE(RtuFrameChecks(got.data(), got.size()));
  // The clock starts after the first byte, so 24 bytes remain: 240 bits at 1200 baud take 200 ms.
  // The limit of 150 leaves room for a first byte that was noticed late.
  EXPECT_GE(span, std::chrono::milliseconds(150));
  EXPECT_EQ(sim.Stop(), 0);
}

TEST_F(Program, StrictLineAnswersOnlyAtItsOwnBaudRate) {
  SimProcess sim({"--model", "103", "--baud", "19200", "--strict-line"});
  const std::string path = sim.PtyPath();
  ASSERT_FALSE(path.empty());
  // A pseudo-terminal passes bytes on whatever speed is set, so silence here comes from the
  // program comparing the line's settings with its own.
  LineEnd line(path, B9600);
  EXPECT_TRUE(line.Unanswered(kRead627)) << "9600";
  line.Configure(B57600);
  EXPECT_TRUE(line.Unanswered(kRead627)) << "57600";
  line.Configure(B19200);
  const auto reply = line.Transact(kRead627);
  ASSERT_EQ(reply.size(), 7u);
  EXPECT_EQ(ReplyValue(reply.data(), 0), 3200);
  EXPECT_EQ(sim.Stop(), 0);
}

TEST_F(Program, DefaultsComeFromTheSourceDirectoryOrTheArgument) {
  testsupport::TempDir dir;
  std::filesystem::create_directories(dir.path() + "/data");
  ASSERT_TRUE(
      testsupport::WriteFileBytes(dir.file("data/drive-defaults.tsv"), "model\tregister\tvalue\n100\t0x010D\t3900\n"));
  {
    SimProcess sim({"--model", "100"}, {"VELMORA_SOURCE_DIR=" + dir.path()});
    // Reading the path also removes the first output line; without it the answer to get would be
    // "pty" and the path.
    ASSERT_FALSE(sim.PtyPath().empty());
    EXPECT_EQ(sim.Command("get 0x010D"), "ok 3900");
    EXPECT_EQ(sim.Stop(), 0);
  }
  ASSERT_TRUE(testsupport::WriteFileBytes(dir.file("other.tsv"), "100\t0x010D\t3800\n"));
  {
    // Both sources are given and disagree: 3800 from the argument must win over 3900 from the
    // directory. This file also has no header line.
    SimProcess sim({"--model", "100", "--defaults", dir.file("other.tsv")}, {"VELMORA_SOURCE_DIR=" + dir.path()});
    ASSERT_FALSE(sim.PtyPath().empty());
    EXPECT_EQ(sim.Command("get 0x010D"), "ok 3800");
    EXPECT_EQ(sim.Stop(), 0);
  }
  ASSERT_TRUE(testsupport::WriteFileBytes(dir.file("bad.tsv"), "100\t0x010D\tlots\n"));
  SimProcess bad({"--model", "100", "--defaults", dir.file("bad.tsv")});
  // An unreadable value in the defaults file ends the program with status 1, while bad arguments
  // give 2.
  EXPECT_EQ(bad.Wait(kLongMs), 1);
}

TEST_F(Program, BadArgumentsAreRefused) {
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"--model", "999"},
      {"--model", "100", "--baud", "1000"},
      {"--model", "100", "--protocol", "tcp"},
      {"--model", "100", "--station", "0"},
      {"--model", "100", "--fault", "slow"},
      {"--model"},
      {"--model", "100", "--bogus"},
      {"--model", "0", "--factory-unlock", "0x10000"},
      {"--model", "0", "--factory-marker", "word"},
      {"--model", "0", "--capture-speed", "0"},
  };
  for (const auto& args : cases) {
    SimProcess sim(args);
    // If a case were accepted, the program would keep running: Wait then returns -1 after its
    // timeout and the destructor kills it. The empty case has no last argument to print.
    EXPECT_EQ(sim.Wait(kLongMs), 2) << (args.empty() ? "" : args.back());
  }
}

}  // namespace
