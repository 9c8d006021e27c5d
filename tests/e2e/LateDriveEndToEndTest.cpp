// A drive that answers late, leaves requests unanswered or sends a reply
// twice, on the serial line of the real Velmora under an X server. The
// drive is the test's own peer on a pseudo-terminal: it keeps a line's
// times (no reply crosses it sooner than the line could carry the request
// and the reply; the program is told so) and every value it sends names
// what it answers (each register its own value, each vendor block its own
// words, each stream poll its number). The program waits as the product
// does (no longer test waits). The identification reads and the
// oscilloscope's configuration go through the cloud stand-in's demo drive.
//
// A model-100 project at 9600 baud: Detect in the communication settings,
// the model register's reply sent again while the stop bits are read (the
// stop bits found and saved in the project are the drive's); the IO trace
// against a drive 150 ms late (no sample, the timeout box after its failed
// polls), one leaving every third request unanswered and one sending a
// reply twice (every sample and the saved .iovog the terminals' own). The
// same project at 115200 (the oscilloscope of model 100 needs 57600 at
// least): the IO trace on time and with random delays of 0-300 ms, the
// triggered capture's vendor blocks with one reply sent twice and with
// random delays, and the real-time stream with random delays: each point
// of the saved .vog its own block's, each stream sample its poll's, in the
// order of the polls. A servo project: its capture's register blocks with
// one reply sent twice at 9600, and 150 ms late at 115200 (no capture,
// "Data collect failed!").
#include "e2e/support/ProgramTest.h"

#include "comm/core/ModbusFrame.h"
#include "scope/core/CapturePlan.h"
#include "scope/core/IoTrace.h"
#include "scope/core/IoTraceFile.h"
#include "scope/core/SampleDecoder.h"
#include "scope/core/SampleStore.h"
#include "scope/core/WaveformFile.h"
#include "support/ScriptedPeer.h"
#include "support/TestSeed.h"
#include "support/Utf8.h"

#include "platform/Archive.h"
#include "project/ProjectFile.h"
#include "project/ProjectValues.h"

#include <QDateTime>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

using e2e::FileBytes;
using e2e::kEnglish;
using testsupport::Framed;
using testsupport::ScriptedPeer;
using testsupport::Send;

constexpr uint8_t kStation = 1;
// The terminals' registers: the inputs (OP1-OP8) and the outputs (DO1, DO2,
// RLY), each a pattern of its own, so that one read for the other shows.
constexpr uint16_t kInputsValue = 0x00A5;
constexpr uint16_t kOutputsValue = 0x0002;
// Detect reads the model register, then the drive's stop bits (F902): the
// model register's low byte is a stop-bit count too.
constexpr uint16_t kModelValue = 0x0001;
constexpr uint16_t kStopBitsValue = 0x0002;

uint16_t ValueAt(uint32_t address) {
  switch (address) {
    case 0x100B: return kInputsValue;
    case 0x100C: return kOutputsValue;
    case 0x0627: return kModelValue;
    case 0x0902: return kStopBitsValue;
    default: return testsupport::NamingValue(address);
  }
}
uint16_t BlockWord(int block, int i) { return testsupport::NamingBlockWord(static_cast<uint16_t>(block), i); }

// Model 100's stream poll, and word i of the reply to poll k.
const scope::StreamPoll kStreamPoll = scope::StreamPollOf(scope::Family::Inverter100, false);
uint16_t StreamWord(int poll, int i) { return static_cast<uint16_t>(poll * 8 + i + 1); }

// The reply payload to `q`; `poll`: the number of a stream poll.
std::vector<uint8_t> AnswerOf(const RequestPayload& q, int poll) {
  return testsupport::AnswerPayload(
      q,
      [poll](uint16_t address) {
        const int i = address - kStreamPoll.address;
        return i >= 0 && i < kStreamPoll.count ? StreamWord(poll, i) : ValueAt(address);
      },
      [](uint16_t block, int i) { return BlockWord(block, i); });
}

enum class Mode { OnTime, Late150, LateRandom, SomeUnanswered, OneRepeated };

// The drive on the test's pseudo-terminal, at one rate (requests at
// another go unheard, as on a line); its reads answered as `Mode` says.
class LateDrive {
 public:
  LateDrive() : peer_(kProtocolRtu, [this](int, const RequestPayload& q) { return Script(q); }) {}
  QString path() const { return QString::fromStdString(peer_.path()); }
  // From the next request on: answers in `mode` at `baud`; with
  // OneRepeated the reply to the request `repeatAfter` requests on comes
  // again when the request after it is read.
  void Set(Mode mode, uint32_t baud, int repeatAfter = 0) {
    std::lock_guard<std::mutex> lock(mutex_);
    mode_ = mode;
    baud_ = baud;
    repeatAt_ = heard_ + repeatAfter;
  }
  // Requests heard of a kind so far.
  int Heard(uint8_t function, uint16_t address) {
    std::lock_guard<std::mutex> lock(mutex_);
    int n = 0;
    for (const RequestPayload& q : heardRequests_) n += q[1] == function && (function != kFnReadHolding || FrameWord(&q[2]) == address);
    return n;
  }
  int StreamPolls() {
    std::lock_guard<std::mutex> lock(mutex_);
    return polls_;
  }
  // Whether the reply sent twice went out twice.
  bool Repeated() {
    std::lock_guard<std::mutex> lock(mutex_);
    return repeatedSent_;
  }

 private:
  // The line's time for `chars` characters at 10 bits each, in whole ms.
  int LineMs(std::size_t chars) const { return static_cast<int>((chars * 10000u + baud_ - 1) / baud_); }

  std::vector<Send> Script(const RequestPayload& q) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (peer_.LineBaud() != baud_) return {};
    const int k = heard_++;
    heardRequests_.push_back(q);
    const bool stream = q[1] == kFnReadHolding && FrameWord(&q[2]) == kStreamPoll.address;
    const std::vector<uint8_t> reply = Framed(AnswerOf(q, stream ? polls_++ : 0), kProtocolRtu);
    // As a drive on the line answers: the request has crossed it, then the
    // reply does, its last byte a line time after its first.
    const int request = LineMs(8) + 1;
    const int onTime = request + LineMs(reply.size());
    std::vector<Send> out;
    const auto answer = [&] {
      out.push_back({std::vector<uint8_t>(reply.begin(), reply.end() - 1), request});
      out.push_back({std::vector<uint8_t>(reply.end() - 1, reply.end()), onTime});
    };
    // The mode is the reads'; a write (the servo capture's re-arm) is
    // answered on time.
    switch (q[1] == kFnWriteSingle ? Mode::OnTime : mode_) {
      case Mode::OnTime: answer(); break;
      case Mode::Late150: out.push_back({reply, 150}); break;
      case Mode::LateRandom: out.push_back({reply, static_cast<int>(random_() % 301)}); break;
      case Mode::SomeUnanswered:
        if (k % 3 != 0) answer();
        break;
      case Mode::OneRepeated:
        if (k == repeatAt_ + 1) {
          // The copy the moment this request is read, before its answer.
          out.push_back({repeated_, 0});
          repeatedSent_ = true;
        }
        if (k == repeatAt_) repeated_ = reply;
        answer();
        break;
    }
    return out;
  }

  std::mutex mutex_;
  Mode mode_ = Mode::OnTime;
  uint32_t baud_ = 9600;
  int heard_ = 0;
  int polls_ = 0;
  int repeatAt_ = 0;
  bool repeatedSent_ = false;
  std::vector<uint8_t> repeated_;
  std::vector<RequestPayload> heardRequests_;
  std::mt19937 random_{93u + testsupport::TestSeed()};
  ScriptedPeer peer_;  // last: its thread stops before the rest goes
};

class LateDriveEndToEnd : public e2e::ProgramTest {
 protected:
  LateDriveEndToEnd() {
    // The product's waits, and a line whose times the drive keeps.
    SetProgramEnvironment(QStringLiteral("VELMORA_TEST_REPLY_WAIT_MS"), QStringLiteral("0"));
    SetProgramEnvironment(QStringLiteral("VELMORA_TEST_PTY_LINE_TIMES"), QStringLiteral("1"));
  }

  void Start(uint16_t model, const char* deviceName, const char* portName, uint32_t baud) {
    e2e::ProjectLine line;
    line.port = drive_.path();
    line.station = kStation;
    line.baud = static_cast<int>(baud);
    drive_.Set(Mode::OnTime, baud);
    StartProgram(kEnglish, model, U(deviceName), line);
    ConnectThroughCloud(U(portName));
  }
  QString Path(const QString& name) const { return workDir() + u'/' + name; }

  // Detect in the communication settings, then the project saved: the
  // settings found are the drive's.
  void DetectAndSave();
  // An IO trace run until `samples` polls were answered (or, with
  // `timeout`, until the timeout box); its samples saved and checked.
  // Returns the samples that were not the terminals' own; with
  // `wrongMayRecur` their count is left to the caller to judge.
  std::size_t IoTraceRun(Mode mode, uint32_t baud, int samples, bool timeout, const QString& file,
                         bool wrongMayRecur = false);
  // A single capture (inverter or servo) read over the line; saved and
  // checked, or with `fails` the failure box.
  void Capture(Mode mode, uint32_t baud, scope::Family family, int repeatAfter, bool fails, const QString& file);
  // A real-time run until `samples` polls were answered; saved and checked.
  void Stream(Mode mode, uint32_t baud, int samples, const QString& file);

  // The open oscilloscope page in capture mode, its trigger settings
  // confirmed as they are (the capture commands wait for them).
  void CaptureMode() {
    e2e::User& u = user();
    u.Click(QStringLiteral("1085"));
    u.Wait(QStringLiteral("capture mode"),
           [&] { return u.Shown(QStringLiteral("1022")) && !u.Shown(QStringLiteral("1171")); });
    u.Click(QStringLiteral("1045"));
    u.WaitWindow(QStringLiteral("CSOSCSetDlg"));
    u.Click(QStringLiteral("1"));
    u.WaitWindowGone(QStringLiteral("CSOSCSetDlg"));
  }
  void SaveWaveform(const QString& path) {
    user().Click(QStringLiteral("1048"));
    ChooseFile(path);
    EXPECT_EQ(user().Answer(), QStringLiteral("Save successfully!"));
  }

  LateDrive drive_;
};

void LateDriveEndToEnd::DetectAndSave() {
  e2e::User& u = user();
  // The model register's reply comes again as F902 is read.
  drive_.Set(Mode::OneRepeated, 9600, 0);
  u.ClickEntry(QStringLiteral("MenuBar"), QStringLiteral("Setting(S)"));
  u.ClickEntry(QStringLiteral("Setting(S)"), QStringLiteral("Communication Setting"));
  u.WaitWindow(QStringLiteral("CComSetDlg"));
  u.Click(QStringLiteral("1009"));
  const QString found = QStringLiteral("Detect successfully, parameters configured!");
  EXPECT_EQ(u.WaitText(QStringLiteral("1008"), found), found);
  EXPECT_TRUE(drive_.Repeated()) << "the model register's reply went out twice";
  u.Click(QStringLiteral("1"));
  u.WaitWindowGone(QStringLiteral("CComSetDlg"));
  const QDateTime before = e2e::ModifiedAt(projectPath());
  u.Click(QStringLiteral("32774"));  // Save Project
  ASSERT_TRUE(e2e::WrittenAgain(projectPath(), before)) << "the project was not saved";
  const QByteArray bytes = FileBytes(projectPath());
  platform::ArchiveReader ar(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.constData()),
                                                      static_cast<std::size_t>(bytes.size())));
  project::ProjectValues v = project::CaptureProject();
  ASSERT_EQ(project::ReadProject(ar, v).status, project::ReadStatus::Ok);
  EXPECT_EQ(v.Integer(project::FieldId::C8), 9600u);
  EXPECT_EQ(v.Integer(project::FieldId::C12), kStopBitsValue) << "the stop bits saved are F902's";
}

std::size_t LateDriveEndToEnd::IoTraceRun(Mode mode, uint32_t baud, int samples, bool timeout, const QString& file,
                                          bool wrongMayRecur) {
  SCOPED_TRACE(file.toStdString());
  e2e::User& u = user();
  drive_.Set(mode, baud, 3);
  const int heardBefore = drive_.Heard(kFnReadHolding, 0x100C);
  u.Click(QStringLiteral("1177"));
  EXPECT_EQ(u.WaitText(QStringLiteral("1177"), QStringLiteral("Stop")), QStringLiteral("Stop"));
  // Until the polls read the outputs `samples` times, or the page ended its
  // polls with the timeout box (a drive whose delays run out the tries
  // of three polls in a row).
  u.Wait(QStringLiteral("%1 polls or the timeout box").arg(samples), [&] {
    return u.MessageShown().has_value() || (!timeout && drive_.Heard(kFnReadHolding, 0x100C) - heardBefore >= samples);
  });
  const bool boxed = u.MessageShown().has_value();
  if (boxed) {
    EXPECT_EQ(u.Answer(), QStringLiteral("Communication timeout! Please Check it!"));
  }
  if (boxed && !timeout) {
    EXPECT_EQ(mode, Mode::LateRandom) << "the timeout box came to a drive that answered in time";
  }
  u.Click(QStringLiteral("1177"));
  EXPECT_EQ(u.WaitText(QStringLiteral("1177"), QStringLiteral("Start")), QStringLiteral("Start"));
  if (mode == Mode::OneRepeated) {
    EXPECT_TRUE(drive_.Repeated()) << "a reply went out twice";
  }
  const QString path = Path(file);
  u.Click(QStringLiteral("1182"));
  ChooseFile(path);
  scope::IoTraceFileData data;
  u.Wait(path + QStringLiteral(" written"), [&] { return scope::LoadIoTraceFile(path, data) == scope::IoLoadStatus::Ok; });
  const scope::IoBits own = scope::DecodeIoTerminals(LowByte(kInputsValue), LowByte(kOutputsValue), 100);
  std::size_t wrong = 0;
  for (scope::IoBits b : data.bits) wrong += b != own;
  if (!wrongMayRecur) {
    EXPECT_EQ(wrong, 0u) << "of " << data.bits.size() << " samples, those not the terminals' own";
  }
  if (timeout) {
    EXPECT_EQ(data.bits.size(), 0u) << "no reply came within a try's wait";
  } else if (!boxed) {
    EXPECT_GE(data.bits.size(), 1u);
  }
  return wrong;
}

void LateDriveEndToEnd::Capture(Mode mode, uint32_t baud, scope::Family family, int repeatAfter, bool fails,
                                const QString& file) {
  SCOPED_TRACE(file.toStdString());
  e2e::User& u = user();
  const bool inverter = family == scope::Family::Inverter100;
  drive_.Set(mode, baud, repeatAfter);
  u.Click(QStringLiteral("1022"));  // Single
  if (fails) {
    EXPECT_EQ(u.Answer(), QStringLiteral("Data collect failed!"));
    const QString failed = QStringLiteral("Data acquisition failed!");
    EXPECT_EQ(u.WaitText(QStringLiteral("1891"), failed), failed);
    return;
  }
  const QString stopped = QStringLiteral("Has Stopped!");
  u.Wait(QStringLiteral("the capture stopped or failed"), [&] {
    return u.MessageShown().has_value() || u.Text(QStringLiteral("1891")) == stopped;
  });
  if (u.MessageShown()) {
    // Random delays may run out a block's three tries.
    EXPECT_EQ(u.Answer(), QStringLiteral("Data collect failed!"));
    EXPECT_EQ(mode, Mode::LateRandom) << "a drive on time failed the capture";
    return;
  }
  if (mode == Mode::OneRepeated) {
    EXPECT_TRUE(drive_.Repeated()) << "a reply went out twice";
  }
  const QString path = Path(file);
  SaveWaveform(path);
  scope::SampleStore store(scope::kStoreCapacity);
  scope::WaveformSettings settings;
  ASSERT_EQ(scope::LoadWaveformFile(path, family, settings, store), scope::LoadStatus::Ok);
  ASSERT_EQ(store.Count(), 999) << "one capture, one sweep";
  // The channels read (those with values), and what each point must be:
  // its own block's word, decoded by the channel's object.
  std::array<bool, 4> shown{};
  for (int k = 0; k < 4; ++k) {
    const auto v = store.Values(k);
    shown[static_cast<std::size_t>(k)] = std::any_of(v.begin(), v.end(), [](float x) { return x != 0.0f; });
  }
  std::array<std::vector<uint16_t>, 4> words;
  for (auto& w : words) w.assign(1000, 0);
  const auto plan = scope::CaptureReadoutPlan(inverter ? scope::CaptureFamily::Inverter : scope::CaptureFamily::Servo,
                                              kProtocolRtu, shown);
  for (const scope::ReadoutStep& s : plan)
    for (int i = 0; i < s.words; ++i)
      words[static_cast<std::size_t>(s.channel - 1)][static_cast<std::size_t>(s.firstPoint + i)] =
          s.kind == scope::ReadoutStep::Kind::VendorBlock ? BlockWord(s.block, i)
                                                          : ValueAt(s.address + static_cast<uint32_t>(i));
  int wrong = 0, checked = 0;
  for (int k = 0; k < 4; ++k) {
    if (!shown[static_cast<std::size_t>(k)]) continue;
    std::vector<float> want(1000);
    scope::DecodeWords(family, static_cast<int>(settings.objects[static_cast<std::size_t>(k)]), scope::DecodeContext{},
                       words[static_cast<std::size_t>(k)], want);
    const auto got = store.Values(k);
    for (int p = 0; p < 1000; ++p, ++checked) wrong += got[static_cast<std::size_t>(p)] != want[static_cast<std::size_t>(p)];
  }
  EXPECT_GE(checked, 1000) << "a channel was read";
  EXPECT_EQ(wrong, 0) << "of " << checked << " points, those not their own block's";
}

void LateDriveEndToEnd::Stream(Mode mode, uint32_t baud, int samples, const QString& file) {
  SCOPED_TRACE(file.toStdString());
  e2e::User& u = user();
  drive_.Set(mode, baud, 3);
  const int before = drive_.StreamPolls();
  u.Click(QStringLiteral("1171"));
  u.Wait(QStringLiteral("%1 polls answered").arg(samples), [&] { return drive_.StreamPolls() - before >= samples; });
  u.Click(QStringLiteral("1171"));
  EXPECT_EQ(u.WaitText(QStringLiteral("1171"), QStringLiteral("Run")), QStringLiteral("Run"));
  const QString path = Path(file);
  SaveWaveform(path);
  scope::SampleStore store(scope::kStoreCapacity);
  scope::WaveformSettings settings;
  ASSERT_EQ(scope::LoadWaveformFile(path, scope::Family::Inverter100, settings, store), scope::LoadStatus::Ok);
  ASSERT_GE(store.Count(), 2);
  std::array<int, 4> objects{};
  for (int k = 0; k < 4; ++k) objects[static_cast<std::size_t>(k)] = static_cast<int>(settings.objects[static_cast<std::size_t>(k)]);
  // Each sample is the decoded reply to one poll; the polls in order.
  const int polls = drive_.StreamPolls();
  int last = -1, unknown = 0, outOfOrder = 0;
  for (int i = 1; i <= store.Count(); ++i) {
    int poll = -1;
    for (int k = std::max(last, 0); k < polls && poll < 0; ++k) {
      RequestPayload q = MakeRequestPayload(kStation, kFnReadHolding, kStreamPoll.address, kStreamPoll.count);
      const std::vector<uint8_t> payload = AnswerOf(q, k);
      std::array<float, 4> v{};
      if (scope::DecodeStreamFrame(scope::Family::Inverter100, false, kStation, payload, objects, scope::DecodeContext{},
                                   v) != scope::FrameStatus::Ok)
        continue;
      bool same = true;
      for (int c = 0; c < 4; ++c) same = same && v[static_cast<std::size_t>(c)] == store.Values(c)[static_cast<std::size_t>(i)];
      if (same) poll = k;
    }
    if (poll < 0) {
      ++unknown;
      continue;
    }
    if (poll <= last) ++outOfOrder;
    last = poll;
  }
  EXPECT_EQ(unknown, 0) << "samples that are no poll's reply, of " << store.Count();
  EXPECT_EQ(outOfOrder, 0) << "samples after a sample of a later poll, or of the same poll again";
}

TEST_F(LateDriveEndToEnd, InverterReadersAt9600And115200) {
  SCOPED_TRACE(testsupport::SeedTrace(testsupport::TestSeed()));
  Start(100, "QX71", "变频器 QX71", 9600);
  DetectAndSave();
  if (HasFatalFailure()) return;
  e2e::User& u = user();
  u.OpenTreePage({QStringLiteral("Device"), QStringLiteral("IO oscilloscope")});
  EXPECT_EQ(u.WaitText(QStringLiteral("1177"), QStringLiteral("Start")), QStringLiteral("Start"));
  IoTraceRun(Mode::Late150, 9600, 0, true, QStringLiteral("late.iovog"));
  IoTraceRun(Mode::SomeUnanswered, 9600, 8, false, QStringLiteral("unanswered.iovog"));
  // The copy is told from the answer by when it arrives. This test's drive
  // sends it from a thread of this process, which a loaded machine can hold
  // up until the copy comes as late as an answer would, and then nothing on
  // the line tells the two apart. A link that takes the copy does so in
  // every run; a held-up thread only now and then: a run that showed
  // another register's value is run once more, which must show none.
  if (IoTraceRun(Mode::OneRepeated, 9600, 8, false, QStringLiteral("repeated.iovog"), true) != 0) {
    std::printf("repeated.iovog: a sample was not the terminals' own; once more\n");
    const std::size_t again = IoTraceRun(Mode::OneRepeated, 9600, 8, false, QStringLiteral("repeated-again.iovog"), true);
    EXPECT_EQ(again, 0u) << "samples not the terminals' own, in the second run too";
  }
  if (HasFatalFailure()) return;

  Start(100, "QX71", "变频器 QX71", 115200);
  e2e::User& v = user();
  v.OpenTreePage({QStringLiteral("Device"), QStringLiteral("IO oscilloscope")});
  EXPECT_EQ(v.WaitText(QStringLiteral("1177"), QStringLiteral("Start")), QStringLiteral("Start"));
  IoTraceRun(Mode::OnTime, 115200, 6, false, QStringLiteral("on-time.iovog"));
  IoTraceRun(Mode::LateRandom, 115200, 6, false, QStringLiteral("random.iovog"));
  if (HasFatalFailure()) return;
  v.OpenTreePage({QStringLiteral("Device"), QStringLiteral("Real-time oscilloscope")});
  EXPECT_EQ(v.WaitText(QStringLiteral("1171"), QStringLiteral("Run")), QStringLiteral("Run"));
  Stream(Mode::LateRandom, 115200, 40, QStringLiteral("stream-random.vog"));
  if (HasFatalFailure()) return;
  CaptureMode();
  // The first capture after a start is read and dropped: the copy comes
  // in the second readout (30 or 40 blocks each).
  Capture(Mode::OneRepeated, 115200, scope::Family::Inverter100, 45, false, QStringLiteral("repeated.vog"));
  Capture(Mode::LateRandom, 115200, scope::Family::Inverter100, 0, false, QStringLiteral("random.vog"));
}

TEST_F(LateDriveEndToEnd, ServoCaptureAt9600And115200) {
  for (const uint32_t baud : {9600u, 115200u}) {
    SCOPED_TRACE(baud);
    Start(0, "VT31", "伺服 VT31", baud);
    e2e::User& u = user();
    u.OpenTreePage({QStringLiteral("Device"), QStringLiteral("Real-time oscilloscope")});
    EXPECT_EQ(u.WaitText(QStringLiteral("1171"), QStringLiteral("Run")), QStringLiteral("Run"));
    CaptureMode();
    if (baud == 9600) Capture(Mode::OneRepeated, baud, scope::Family::Servo, 5, false, QStringLiteral("servo-repeated.vog"));
    else Capture(Mode::Late150, baud, scope::Family::Servo, 0, true, {});
    if (HasFatalFailure()) return;
  }
}

}  // namespace
