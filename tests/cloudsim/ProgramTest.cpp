// The cloudsim program: port line, serving, stopping on SIGTERM.

#include "cloudsim/Service.h"
#include "comm/core/ModbusFrame.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <poll.h>
#include <signal.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <regex>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

// $VELMORA_BIN_DIR/cloudsim; without the variable, the program next to this
// test (both are built into bin/).
std::string ProgramPath() {
  if (const char* dir = std::getenv("VELMORA_BIN_DIR"); dir && *dir) return std::string(dir) + "/cloudsim";
  char self[4096];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  std::string path = n > 0 ? std::string(self, static_cast<std::size_t>(n)) : std::string("./x");
  return path.substr(0, path.rfind('/')) + "/cloudsim";
}

// A started cloudsim with its stdin and stdout on pipes; killed on
// destruction.
class Program {
 public:
  explicit Program(const std::vector<std::string>& args) {
    int fds[2], in[2];
    if (pipe(fds) != 0) return;
    if (pipe(in) != 0) {
      close(fds[0]);
      close(fds[1]);
      return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    posix_spawn_file_actions_addclose(&actions, in[0]);
    posix_spawn_file_actions_addclose(&actions, in[1]);
    std::vector<std::string> all = {ProgramPath()};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    close(in[0]);
    out_ = fds[0];
    in_ = in[1];
  }
  ~Program() {
    if (pid_ > 0 && !exited_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (out_ >= 0) close(out_);
    if (in_ >= 0) close(in_);
  }

  // Writes a command line on stdin; the answer line (empty after the bound).
  std::string Command(const std::string& line) {
    const std::string text = line + "\n";
    if (write(in_, text.data(), text.size()) != static_cast<ssize_t>(text.size())) return {};
    return FirstLine(60000);
  }

  // The next stdout line (without "\n"); empty after `timeoutMs`.
  std::string FirstLine(int timeoutMs) {
    std::string line;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (true) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count();
      pollfd p{out_, POLLIN, 0};
      if (left <= 0 || poll(&p, 1, static_cast<int>(left)) <= 0) return {};
      char c;
      if (read(out_, &c, 1) != 1) return {};
      if (c == '\n') return line;
      line.push_back(c);
    }
  }

  // The port of the "listening" line, the first the program prints; 0 when
  // the next line is another (lastLine() tells which).
  int ListeningPort() {
    const std::string port = NextLineGroup(std::regex("^listening http://127\\.0\\.0\\.1:([0-9]+)$"));
    return port.empty() ? 0 : std::stoi(port);
  }
  // The pseudo-terminal of the "serial" line that follows for a demo port
  // given to --serial; empty when the next line is another.
  std::string SerialPath(int port) {
    return NextLineGroup(std::regex("^serial " + std::to_string(port) + " (/dev/pts/[0-9]+)$"));
  }
  const std::string& lastLine() const { return last_; }

  // SIGTERM, then up to `timeoutMs` for the exit; the exit status, or -1.
  int Terminate(int timeoutMs) { return kill(pid_, SIGTERM) == 0 ? Wait(timeoutMs) : -1; }

  // Waits up to `timeoutMs` for the exit; the exit status, or -1.
  int Wait(int timeoutMs) {
    for (int i = 0; i < timeoutMs / 10; ++i) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        exited_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return -1;
  }

  pid_t pid() const { return pid_; }

 private:
  // The first group of `pattern` in the next stdout line; empty when the
  // line does not match.
  std::string NextLineGroup(const std::regex& pattern) {
    last_ = FirstLine(60000);
    std::smatch m;
    return std::regex_match(last_, m, pattern) ? m[1].str() : std::string();
  }

  std::string last_;
  pid_t pid_ = -1;
  int out_ = -1;
  int in_ = -1;
  bool exited_ = false;
};

}  // namespace

TEST(CloudSimProgram, PrintsItsPortServesAndStopsOnSigterm) {
  testsupport::TempDir dir;
  Program prog({"--port", "0", "--demo", "--db", dir.file("cloud.db"), "--log", dir.file("requests.log"), "--fault",
                "refuse,path=users/readDTU,count=1,msg=busy"});
  ASSERT_GT(prog.pid(), 0) << ProgramPath();
  const int port = prog.ListeningPort();
  ASSERT_GT(port, 0) << prog.lastLine();

  httplib::Client cli("127.0.0.1", port);
  cli.set_read_timeout(60, 0);
  auto r = cli.Get("/users/login?name=" + std::string(cloudsim::kDemoUser) + "&passwd=" + cloudsim::kDemoPassword);
  ASSERT_TRUE(r);
  EXPECT_NE(r->body.find("\"role\":\"ADMIN\""), std::string::npos) << r->body;
  r = cli.Get("/users/readDTU?name=" + std::string(cloudsim::kDemoUser));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->body, "{\"msg\":\"busy\",\"result\":false}") << "the --fault of the command line";
  r = cli.Get("/users/readDTU?name=" + std::string(cloudsim::kDemoUser));
  ASSERT_TRUE(r);
  EXPECT_NE(r->body.find(cloudsim::kDemoDtu), std::string::npos) << r->body;

  EXPECT_EQ(prog.Terminate(60000), 0);
  const std::string log = testsupport::ReadFileBytes(dir.file("requests.log"));
  EXPECT_NE(log.find("GET /users/readDTU name=" + std::string(cloudsim::kDemoUser)), std::string::npos) << log;
}

TEST(CloudSimProgram, RefusesBadArguments) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{}, {"--port"}, {"--port", "x"}, {"--port", "0", "--fault", "explode"}, {"--bogus"},
        {"--port", "0", "--serial", "0"}, {"--port", "0", "--serial", "2:1000"}, {"--port", "0", "--serial", "x"},
        {"--port", "0", "--factory-unlock", "70000"}, {"--port", "0", "--factory-marker", "-1"}}) {
    Program prog(args);
    ASSERT_GT(prog.pid(), 0);
    EXPECT_EQ(prog.Wait(60000), 2) << args.back();
  }
  // A port without a simulated drive cannot be served on a line.
  Program noPort({"--port", "0", "--demo", "--serial", "99"});
  ASSERT_GT(noPort.pid(), 0);
  EXPECT_EQ(noPort.Wait(60000), 1);
}

namespace {

// The other end of a pseudo-terminal, raw at 57600 baud.
class Line {
 public:
  explicit Line(const std::string& path) : fd_(open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC)) {
    if (fd_ < 0) return;
    termios tio{};
    tcgetattr(fd_, &tio);
    cfmakeraw(&tio);
    tio.c_cflag |= CLOCAL | CREAD;
    cfsetispeed(&tio, B57600);
    cfsetospeed(&tio, B57600);
    tcsetattr(fd_, TCSANOW, &tio);
  }
  ~Line() {
    if (fd_ >= 0) close(fd_);
  }
  bool ok() const { return fd_ >= 0; }
  // Sends an RTU request (station, function, address, count or value) and
  // reads a reply of `expected` bytes (or what came within the long bound).
  std::vector<uint8_t> Transact(uint8_t station, uint8_t function, uint16_t address, uint16_t value,
                                std::size_t expected) {
    const auto frame = BuildRtuFrame(MakeRequestPayload(station, function, address, value));
    if (write(fd_, frame.data(), frame.size()) != static_cast<ssize_t>(frame.size())) return {};
    std::vector<uint8_t> out;
    while (out.size() < expected) {
      pollfd p{fd_, POLLIN, 0};
      if (poll(&p, 1, 60000) <= 0) break;
      uint8_t buf[256];
      const ssize_t n = read(fd_, buf, sizeof buf);
      if (n <= 0) break;
      out.insert(out.end(), buf, buf + n);
    }
    return out;
  }

 private:
  int fd_;
};

}  // namespace

// --serial puts the demo servo (port 2, station 2) on a pseudo-terminal as
// well: a write on the line and writes through the cloud meet one drive,
// which expects the factory guard words of the command line.
TEST(CloudSimProgram, ServesADemoPortsDriveOnAPseudoTerminalToo) {
  testsupport::TempDir dir;
  Program prog({"--port", "0", "--demo", "--log", dir.file("requests.log"), "--serial", "2", "--factory-unlock",
                "0x5AA5", "--factory-marker", "4660"});
  ASSERT_GT(prog.pid(), 0);
  const int port = prog.ListeningPort();
  ASSERT_GT(port, 0) << prog.lastLine();
  httplib::Client cli("127.0.0.1", port);
  cli.set_read_timeout(60, 0);
  const std::string ptyPath = prog.SerialPath(2);
  ASSERT_FALSE(ptyPath.empty()) << prog.lastLine();
  Line pty(ptyPath);
  ASSERT_TRUE(pty.ok()) << ptyPath;

  auto reply = pty.Transact(2, 3, 0x0296, 1, 7);
  ASSERT_EQ(reply.size(), 7u);
  ASSERT_TRUE(RtuFrameChecks(reply.data(), reply.size()));
  EXPECT_EQ(ReplyValue(reply.data(), 0), 11000) << "model 0 at station 2";

  // The unlock on the line, the marker and a value through the cloud.
  EXPECT_EQ(pty.Transact(2, 6, 0x0350, 0x5AA5, 8).size(), 8u);
  auto scanWrite = [&](const char* address, const char* value) {
    auto r = cli.Get("/orvan/scanPort?dtuId=" + std::string(cloudsim::kDemoDtu) +
                     "&portId=2&isRead=false&dataType=16&isRtu=true&address=" + address + "&length=" + value);
    return r ? r->body : std::string("(no answer)");
  };
  EXPECT_NE(scanWrite("157C", "1234").find("Recv> 0206157C1234"), std::string::npos) << "the configured marker";
  EXPECT_NE(scanWrite("157D", "BEEF").find("Recv> 0206157DBEEF"), std::string::npos) << "a factory value";
  reply = pty.Transact(2, 3, 0x157D, 1, 7);
  ASSERT_EQ(reply.size(), 7u);
  EXPECT_EQ(ReplyValue(reply.data(), 0), 0xBEEF) << "the value written through the cloud, read on the line";

  EXPECT_EQ(prog.Terminate(60000), 0);
}

TEST(CloudSimProgram, TakesTheDrivesTableFromDefaults) {
  testsupport::TempDir dir;
  ASSERT_TRUE(testsupport::WriteFileBytes(dir.file("drives.tsv"), "model\tregister\tvalue\n100\t0x010D\t4321\n"));
  Program prog({"--port", "0", "--demo", "--log", dir.file("requests.log"), "--defaults", dir.file("drives.tsv")});
  ASSERT_GT(prog.pid(), 0);
  const int port = prog.ListeningPort();
  ASSERT_GT(port, 0) << prog.lastLine();
  httplib::Client cli("127.0.0.1", port);
  cli.set_read_timeout(60, 0);
  // F113 of the demo inverter (port 1) as the table sets it: 4321 = 0x10E1.
  auto r = cli.Get("/orvan/scanPort?dtuId=" + std::string(cloudsim::kDemoDtu) +
                   "&portId=1&isRead=true&dataType=10&isRtu=true&address=10D&length=1");
  ASSERT_TRUE(r);
  EXPECT_NE(r->body.find("Recv> 01030210E1"), std::string::npos) << r->body;

  Program missing({"--port", "0", "--defaults", dir.file("missing.tsv")});
  ASSERT_GT(missing.pid(), 0);
  EXPECT_EQ(missing.Wait(60000), 1);
}

// Commands for the drive behind a port on stdin: each answered on stdout,
// what they set read back through the relay; the program still ends on
// SIGTERM with its stdin open.
TEST(CloudSimProgram, TakesDriveCommandsOnStdin) {
  testsupport::TempDir dir;
  Program prog({"--port", "0", "--demo", "--log", dir.file("requests.log")});
  ASSERT_GT(prog.pid(), 0);
  const int port = prog.ListeningPort();
  ASSERT_GT(port, 0) << prog.lastLine();
  EXPECT_EQ(prog.Command("port 1 set 0x100B 0x2A"), "ok");
  EXPECT_EQ(prog.Command("port " + std::string(cloudsim::kDemoDtu) + " 1 get 0x100B"), "ok 42");
  EXPECT_EQ(prog.Command("port 1 nonsense"), "error unknown command nonsense");
  httplib::Client cli("127.0.0.1", port);
  cli.set_read_timeout(60, 0);
  auto r = cli.Get("/orvan/scanPort?dtuId=" + std::string(cloudsim::kDemoDtu) +
                   "&portId=1&isRead=true&dataType=10&isRtu=true&address=100B&length=1");
  ASSERT_TRUE(r);
  EXPECT_NE(r->body.find("Recv> 010302002A"), std::string::npos) << r->body;
  EXPECT_EQ(prog.Terminate(60000), 0);
  // The commands are noted in the log, apart from the requests.
  const std::string log = testsupport::ReadFileBytes(dir.file("requests.log"));
  EXPECT_NE(log.find("# drive " + std::string(cloudsim::kDemoDtu) + " port 1: set 0x100B 0x2A -> ok"), std::string::npos)
      << log;
}

namespace {

// The reply bytes (CRC included) after "Recv> " in a scanPort answer.
std::vector<uint8_t> RecvBytes(const std::string& body) {
  std::vector<uint8_t> out;
  const std::size_t at = body.find("Recv> ");
  if (at == std::string::npos) return out;
  for (std::size_t i = at + 6; i + 1 < body.size() && std::isxdigit(static_cast<unsigned char>(body[i])) &&
                               std::isxdigit(static_cast<unsigned char>(body[i + 1]));
       i += 2)
    out.push_back(static_cast<uint8_t>(std::stoi(body.substr(i, 2), nullptr, 16)));
  return out;
}

}  // namespace

// A triggered capture configured, armed and polled through the cloud and
// read out on the line (the demo inverter of port 1 behind --serial 1) is
// one capture of one drive: the line's blocks hold the words the cloud
// reads, with the configured trigger (rising through 0 on channel 1) at
// point 100.
TEST(CloudSimProgram, ACaptureConfiguredThroughTheCloudIsReadOutOnTheLine) {
  testsupport::TempDir dir;
  Program prog({"--port", "0", "--demo", "--log", dir.file("requests.log"), "--serial", "1"});
  ASSERT_GT(prog.pid(), 0);
  const int port = prog.ListeningPort();
  ASSERT_GT(port, 0) << prog.lastLine();
  httplib::Client cli("127.0.0.1", port);
  cli.set_read_timeout(60, 0);
  const std::string ptyPath = prog.SerialPath(1);
  ASSERT_FALSE(ptyPath.empty()) << prog.lastLine();
  Line pty(ptyPath);
  ASSERT_TRUE(pty.ok()) << ptyPath;

  EXPECT_EQ(prog.Command("port 1 wave 1 square 1000 0 40"), "ok");
  EXPECT_EQ(prog.Command("port 1 capture speed 50"), "ok");
  const std::string dtu = cloudsim::kDemoDtu;
  auto scan = [&](bool read, const std::string& address, const std::string& length) {
    auto r = cli.Get("/orvan/scanPort?dtuId=" + dtu + "&portId=1&isRead=" + (read ? "true" : "false") + "&dataType=" +
                     (read ? "10" : "16") + "&isRtu=true&address=" + address + "&length=" + length);
    return r ? RecvBytes(r->body) : std::vector<uint8_t>{};
  };
  EXPECT_EQ(scan(false, "2100", "0002").size(), 8u) << "the echo and its CRC";
  // 1250 µs, objects 0-3, trigger object 0, value 0, rising.
  auto codes = cli.Get("/orvan/writeCodes?dtu=" + dtu + "&port=1&address=2102&value=" +
                       "04E2%2C0000%2C0001%2C0002%2C0003%2C0000%2C0000%2C0001");
  ASSERT_TRUE(codes);
  EXPECT_NE(codes->body.find("\"result\":true"), std::string::npos) << codes->body;
  EXPECT_EQ(scan(false, "210A", "0001").size(), 8u) << "armed";
  bool ready = false;
  const auto start = std::chrono::steady_clock::now();
  while (!ready && std::chrono::steady_clock::now() - start < std::chrono::seconds(60)) {
    const auto poll = scan(true, "210A", "1");
    ASSERT_EQ(poll.size(), 7u);
    ready = poll[4] == 0;
  }
  ASSERT_TRUE(ready);
  EXPECT_EQ(prog.Command("port 1 capture"), "ok ready 1");

  // Blocks 1 and 2 (channel 1, points 0-199) on the line.
  std::vector<uint16_t> points;
  for (uint16_t n : {1, 2}) {
    const auto reply = pty.Transact(1, 0x47, 0x2510, n, 207);
    ASSERT_EQ(reply.size(), 207u);
    ASSERT_TRUE(RtuFrameChecks(reply.data(), reply.size()));
    for (std::size_t i = 0; i < 100; ++i) points.push_back(static_cast<uint16_t>(reply[5 + 2 * i] << 8 | reply[6 + 2 * i]));
  }
  EXPECT_EQ(points[99], static_cast<uint16_t>(-1000)) << "below the value before the trigger";
  EXPECT_EQ(points[100], 1000) << "the trigger at point 100";
  // Points 95-104 of the capture memory through the cloud.
  const auto words = scan(true, "2B57", "10");
  ASSERT_EQ(words.size(), 25u);
  for (std::size_t i = 0; i < 10; ++i)
    EXPECT_EQ(static_cast<uint16_t>(words[3 + 2 * i] << 8 | words[4 + 2 * i]), points[95 + i]) << 95 + i;

  EXPECT_EQ(prog.Terminate(60000), 0);
}
