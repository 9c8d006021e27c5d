// Detection of the serial settings against simulated drives on
// pseudo-terminals (in-process and the drivesim program) whose line
// settings differ: only a setting the drive answered is reported; stop,
// port failure, the search over ports and stations, the copy stick.
#include "support/CommDlgTestSupport.h"
#include "RecordingComSetView.h"

#include "support/FakeDriveLink.h"
#include "comm/SerialLink.h"
#include "comm/model/ComSettings.h"
#include "comm/model/Detection.h"
#include "drivesim/PtyServer.h"
#include "support/PtyPair.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>

extern char** environ;

namespace {

using comm::ComSetSituation;
using comm::DetectEnd;
using comm::Detection;
using comm::SerialSettings;

// Probe waits: a long one for the setting a simulated drive listens at (its
// reply must come however busy the machine is), a short one for every other
// setting (those attempts are meant to run into their time-out).
constexpr int kShortProbeMs = 25;
constexpr int kLongProbeMs = 30000;

// `server`, when given, is the drive's RTU line: before each probe on it the
// drive has finished with every frame sent there before. RTU frames end by a
// silence, so a probe sent while the drive has yet to see the silence after
// the one before (a short wait ran out meanwhile) would run together with it.
// `sent` counts the probes sent on that line over its whole life: every
// detection run on the line shares it, as the drive's count of frames taken
// spans them all.
comm::Detection::ProbeWait ListeningAt(const QString& port, uint8_t station, int baud, drivesim::Framing framing,
                                       const drivesim::PtyServer* server = nullptr,
                                       std::shared_ptr<uint64_t> sent = std::make_shared<uint64_t>(0)) {
  const uint8_t protocol = framing == drivesim::Framing::Ascii ? 0 : 1;
  return [=](const SerialSettings& s) {
    if (server && s.port == port) {
      const auto by = std::chrono::steady_clock::now() + std::chrono::milliseconds(kLongProbeMs);
      while (server->FramesTaken() < *sent && std::chrono::steady_clock::now() < by)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      ++*sent;
    }
    const bool listens = s.port == port && s.station == station && s.baud == static_cast<uint32_t>(baud) &&
                         s.protocol == protocol;
    return listens ? kLongProbeMs : kShortProbeMs;
  };
}

// A simulated drive on its own pseudo-terminal with the given line settings.
struct SimLine {
  SimLine(int model, uint8_t station, drivesim::Framing framing, int baud)
      : drive(drivesim::MakeDrive(model, station)), station(station), framing(framing), baud(baud) {
    drivesim::LineSettings s;
    s.framing = framing;
    s.baud = baud;
    s.strictLine = true;  // frames at another baud rate go unheard
    server = std::make_unique<drivesim::PtyServer>(*drive, s);
    if (!server->Open()) ADD_FAILURE() << "no pseudo-terminal";
    server->Start();
  }
  QString path() const { return QString::fromStdString(server->slavePath()); }
  comm::Detection::ProbeWait Listening() const {
    return ListeningAt(path(), station, baud, framing, framing == drivesim::Framing::Rtu ? server.get() : nullptr,
                       sent);
  }
  std::unique_ptr<drivesim::Drive> drive;
  std::unique_ptr<drivesim::PtyServer> server;
  std::shared_ptr<uint64_t> sent = std::make_shared<uint64_t>(0);  // probes sent on the line
  uint8_t station;
  drivesim::Framing framing;
  int baud;
};

class DetectionTest : public commdlgtest::CommDlgTest {
 protected:
  void TearDown() override {
    serial_.Close();
    CommDlgTest::TearDown();
  }
  // Opens `port` as the dialog's Detect does and runs the detection; the
  // probes wait `wait` (else the short wait everywhere).
  DetectEnd Detect(const QString& port, ComSetSituation s, QStringList ports = {},
                   comm::Detection::ProbeWait wait = {}) {
    g_ComPortName.set(port);
    serial_.Close();
    EXPECT_TRUE(serial_.OpenRaw());
    // A short probe goes where no drive listens: no reply is owed to it, and
    // none is awaited for the owed-reply horizon before the next probe of
    // its form (the walk over every setting would take that long each).
    serial_.SetReplyWaitAdjust([](comm::ReplyWait w) {
      if (w.firstByteMs < kLongProbeMs) w.lateMs = 1;
      return w;
    });
    flags_.detecting = 1;
    flags_.stopDetect = 0;
    if (ports.isEmpty()) ports = {port};
    Detection d(view_, flags_, serial_, fake_, ports, s);
    d.SetProbeWaitMs(kShortProbeMs);
    if (wait) d.SetProbeWait(wait);
    const DetectEnd e = d.Run();
    attempts_ = d.attempts();
    return e;
  }
  comm::CDriveLink serial_;
  comm::FakeDriveLink fake_;
  comm::ComSetFlags flags_;
  RecordingComSetView view_;
  int attempts_ = 0;
};

TEST(DetectionOrder, BaudTables) {
  using A = std::array<uint32_t, 7>;
  EXPECT_EQ(comm::DetectionBaudOrder(0), (A{19200, 9600, 57600, 4800, 38400, 2400, 1200}));
  EXPECT_EQ(comm::DetectionBaudOrder(301), (A{19200, 9600, 57600, 4800, 38400, 2400, 1200}));
  EXPECT_EQ(comm::DetectionBaudOrder(200), (A{9600, 19200, 57600, 38400, 4800, 2400, 1200}));
  EXPECT_EQ(comm::DetectionBaudOrder(104), (A{9600, 19200, 57600, 38400, 4800, 2400, 1200}));
}

TEST_F(DetectionTest, ServoAnsweringAtOnce) {
  commdlgtest::UseProject(0);
  SimLine line(0, 1, drivesim::Framing::Rtu, 19200);
  EXPECT_EQ(Detect(line.path(), ComSetSituation::Project, {}, line.Listening()), DetectEnd::Found);
  EXPECT_EQ(attempts_, 1);
  EXPECT_EQ(SerialSettings::FromGlobals(), (SerialSettings{line.path(), 1, 19200, 0, 8, 1, 1}));
  EXPECT_EQ(view_.calls(), (QStringList{QStringLiteral("status 正在检测......"), QStringLiteral("busy"),
                                        QStringLiteral("fill"), QStringLiteral("enable"),
                                        QStringLiteral("status 检测成功！各参数已设置。")}));
  EXPECT_EQ(flags_.detecting.load(), 0);
  EXPECT_EQ(flags_.keepSettings.load(), 0);
}

TEST_F(DetectionTest, FindsTheRateAndFramingTheDriveUses) {
  struct C {
    int model;
    drivesim::Framing framing;
    int baud;
    int attempts;
    uint8_t protocol, dataBits, stopBits;
  } cases[] = {
      // Servo table: 19200, 9600, 57600, ...; 12 settings a rate.
      {0, drivesim::Framing::Rtu, 9600, 13, 1, 8, 1},
      {2, drivesim::Framing::Ascii, 57600, 26, 0, 7, 1},
      // Inverter table: 9600, 19200, 57600, 38400, ...; F902 gives the stop bits.
      {100, drivesim::Framing::Ascii, 38400, 38, 0, 7, 2},
      {105, drivesim::Framing::Rtu, 19200, 13, 1, 8, 1},
  };
  for (const C& c : cases) {
    SCOPED_TRACE(c.model);
    commdlgtest::UseProject(static_cast<uint16_t>(c.model));
    SimLine line(c.model, 1, c.framing, c.baud);
    EXPECT_EQ(Detect(line.path(), ComSetSituation::Project, {}, line.Listening()), DetectEnd::Found);
    EXPECT_EQ(attempts_, c.attempts);
    EXPECT_EQ(g_BaudRate.load(), static_cast<uint32_t>(c.baud));
    EXPECT_EQ(g_ProtocolMode.load(), c.protocol);
    EXPECT_EQ(g_DataBits.load(), c.dataBits);
    EXPECT_EQ(g_StopBits.load(), c.stopBits);
    serial_.Close();
  }
  EXPECT_EQ(Shown(), 0u);  // failed attempts show nothing
}

TEST_F(DetectionTest, NothingAnsweringReportsNothing) {
  commdlgtest::UseProject(0);
  g_BaudRate = 4800;
  g_ParityIndex = 1;
  testsupport::PtyPair silent;
  const QString port = QString::fromStdString(silent.slavePath());
  g_ComPortName.set(port);
  const SerialSettings start = SerialSettings::FromGlobals();
  EXPECT_EQ(Detect(port, ComSetSituation::Project), DetectEnd::NotFound);
  EXPECT_EQ(attempts_, 84);
  EXPECT_EQ(SerialSettings::FromGlobals(), start);  // no setting answered: none is taken
  EXPECT_EQ(view_.calls().last(), QStringLiteral("status 没有检测到合适的参数!"));
  EXPECT_EQ(Shown(), 0u);

  // A drive at another station does not count either.
  SimLine other(0, 9, drivesim::Framing::Rtu, 19200);
  EXPECT_EQ(Detect(other.path(), ComSetSituation::Project), DetectEnd::NotFound);
}

TEST_F(DetectionTest, Model200NeedsItsValue) {
  commdlgtest::UseProject(200);
  SimLine line(200, 1, drivesim::Framing::Rtu, 9600);
  EXPECT_EQ(Detect(line.path(), ComSetSituation::Project, {}, line.Listening()), DetectEnd::Found);
  EXPECT_EQ(attempts_, 1);
  line.drive->SetRegister(0x0627, 12000);
  serial_.Close();
  EXPECT_EQ(Detect(line.path(), ComSetSituation::Project, {}, line.Listening()), DetectEnd::NotFound);
  // Every setting the drive answers at shows the box (on a pseudo-terminal
  // parity and stop bits make no difference: six RTU settings at 9600).
  EXPECT_EQ(Texts(), QStringList(6, QStringLiteral("通讯错误,设备未知类型！")));
}

TEST_F(DetectionTest, StopPutsTheStartSettingsBack) {
  commdlgtest::UseProject(0);
  testsupport::PtyPair silent;
  const QString port = QString::fromStdString(silent.slavePath());
  g_BaudRate = 2400;
  g_ProtocolMode = 0;
  g_DataBits = 7;
  g_ComPortName.set(port);
  const SerialSettings start = SerialSettings::FromGlobals();
  // The stop request comes while the detection runs (here: with its first status).
  view_.onStatus = [this] { flags_.stopDetect = 1; };
  EXPECT_EQ(Detect(port, ComSetSituation::Project), DetectEnd::Stopped);
  EXPECT_EQ(attempts_, 0);
  EXPECT_EQ(SerialSettings::FromGlobals(), start);
  EXPECT_EQ(flags_.stopDetect.load(), 0);
  EXPECT_EQ(view_.calls().last(), QStringLiteral("status 用户停止检测！"));
  EXPECT_TRUE(serial_.IsOpen());
}

TEST_F(DetectionTest, PortFailure) {
  commdlgtest::UseProject(0);
  // The port went away after Detect opened it: no setting can be applied.
  testsupport::PtyPair pty;
  const QString port = QString::fromStdString(pty.slavePath());
  flags_.detecting = 1;
  Detection d(view_, flags_, serial_, fake_, {port}, ComSetSituation::Project);
  EXPECT_EQ(d.Run(), DetectEnd::PortFailure);
  EXPECT_EQ(d.attempts(), 0);
  EXPECT_EQ(view_.calls().last(), QStringLiteral("status 操作串口失败，停止检测！"));
  EXPECT_EQ(flags_.detecting.load(), 0);
  EXPECT_FALSE(serial_.IsOpen());
}

TEST_F(DetectionTest, DriveOnlineSearchesOtherPortsThenStations) {
  commdlgtest::UseProject(100);
  testsupport::PtyPair silent;
  const QString chosen = QString::fromStdString(silent.slavePath());
  SimLine line(100, 2, drivesim::Framing::Rtu, 9600);
  g_StationAddress = 1;
  // Phase 1 on the chosen port finds nothing; phase 2 tries the drive's
  // port at station 1 (nothing); phase 3 finds station 2 on the drive's port.
  EXPECT_EQ(Detect(chosen, ComSetSituation::DriveOnline, {chosen, line.path()}, line.Listening()), DetectEnd::Found);
  EXPECT_EQ(g_ComPortName.get(), line.path());
  EXPECT_EQ(g_StationAddress.load(), 2);
  EXPECT_EQ(g_BaudRate.load(), 9600u);
  EXPECT_EQ(attempts_, 84 + 84 + 84 + 1);
  const QStringList calls = view_.calls();
  EXPECT_EQ(calls[2], QStringLiteral("timer 9 70000"));
  EXPECT_EQ(calls.mid(calls.size() - 5),
            (QStringList{QStringLiteral("fill"), QStringLiteral("enable"),
                         QStringLiteral("status 检测成功，参数已配置！请点击连接!"), QStringLiteral("kill 9"),
                         QStringLiteral("timer 6 20")}));
}

TEST_F(DetectionTest, CopyStickOnTheFirstPortThatAnswers) {
  commdlgtest::UseProject(100);
  testsupport::PtyPair silent;
  const QString first = QString::fromStdString(silent.slavePath());
  SimLine stick(100, 1, drivesim::Framing::Rtu, 9600);
  EXPECT_EQ(Detect(first, ComSetSituation::CopyStick, {first, stick.path()}, stick.Listening()), DetectEnd::Found);
  EXPECT_EQ(SerialSettings::FromGlobals(), (SerialSettings{stick.path(), 1, 9600, 0, 8, 2, 1}));
  EXPECT_EQ(view_.calls().mid(view_.calls().size() - 3, 1),
            QStringList{QStringLiteral("status 拷贝U盘检测成功，参数已配置！")});
  EXPECT_TRUE(fake_.Requests().empty());  // the type test sends nothing

  // The project does not match: no port counts.
  g_ConnectedModelCode = 0;
  EXPECT_EQ(Detect(first, ComSetSituation::CopyStick, {first, stick.path()}, stick.Listening()), DetectEnd::NotFound);
  EXPECT_EQ(view_.calls().last(), QStringLiteral("kill 9"));
  EXPECT_TRUE(view_.calls().contains(QStringLiteral("status 没有检测到拷贝U盘!")));
  EXPECT_EQ(g_ComPortName.get(), first);
}

// The drivesim program on a pseudo-terminal of its own.
class SimProcess {
 public:
  explicit SimProcess(const std::vector<std::string>& args) {
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    const char* dir = std::getenv("VELMORA_BIN_DIR");
    std::vector<std::string> store{std::string(dir ? dir : ".") + "/drivesim"};
    store.insert(store.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : store) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, argv[0], &fa, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&fa);
    close(out[1]);
    stdout_ = out[0];
  }
  ~SimProcess() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      int status = 0;
      waitpid(pid_, &status, 0);
    }
    if (stdout_ >= 0) close(stdout_);
  }
  // The first line: "pty /dev/pts/N".
  std::string Pty() {
    std::string line;
    char c;
    pollfd p{stdout_, POLLIN, 0};
    while (line.size() < 200 && poll(&p, 1, kLongProbeMs) > 0 && read(stdout_, &c, 1) == 1 && c != '\n') line += c;
    return line.rfind("pty ", 0) == 0 ? line.substr(4) : std::string();
  }

 private:
  pid_t pid_ = -1;
  int stdout_ = -1;
};

TEST_F(DetectionTest, AgainstTheDrivesimProgram) {
  commdlgtest::UseProject(1);
  SimProcess sim({"--model", "1", "--protocol", "ascii", "--baud", "4800", "--station", "5", "--strict-line"});
  const std::string pty = sim.Pty();
  ASSERT_FALSE(pty.empty());
  g_StationAddress = 5;
  const QString path = QString::fromStdString(pty);
  EXPECT_EQ(Detect(path, ComSetSituation::Project, {}, ListeningAt(path, 5, 4800, drivesim::Framing::Ascii)),
            DetectEnd::Found);
  // 19200, 9600, 57600 (12 each), then 4800: none/1/RTU, none/1/ASCII.
  EXPECT_EQ(attempts_, 38);
  EXPECT_EQ(g_BaudRate.load(), 4800u);
  EXPECT_EQ(g_ProtocolMode.load(), 0);
  EXPECT_EQ(g_StationAddress.load(), 5);
}

}  // namespace
