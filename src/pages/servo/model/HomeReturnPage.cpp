// The home-return page: the homing parameters Po119 (four digits, decimal
// digits on model 2), Po120-Po125, Po128 and Po129 (not model 2), with
// Po123 a signed pair (a signed word on model 2, beside Po124); upload in
// one read of eleven registers, download one register at a time inside the
// Po505 bracket. Its operating half is the home-return panel
// (MotionPages.h): Servo ON through Po004 and Po100, the homing run and its
// poll, Servo OFF and the mechanical origin.
#include "pages/engine/model/SettingPage.h"
#include "pages/servo/model/MotionPages.h"
#include "pages/servo/model/ServoPages.h"
#include "pages/servo/model/ServoSteps.h"

#include "core/AppGlobals.h"

#include <utility>

namespace pages::servo {

using project::FieldId;

namespace home_return_page {
namespace {

constexpr Models kModel2 = Only(2);
constexpr Models kNotModel2 = Except(2);
constexpr Reg kSignedPair{.width = 32, .isSigned = true};
constexpr Reg kSignedWord{.width = 16, .isSigned = true};

constexpr ListEntry kDigitA[] = {Row(16, 0), Row(17, 1)};
constexpr ListEntry kDigitB[] = {Row(18, 0), Row(19, 1), Row(20, 2), RowFor(21, 3, kNotModel2)};
constexpr ListEntry kDigitC[] = {Row(22, 0), Row(23, 1), Row(24, 2), Row(25, 3)};
constexpr ListEntry kDigitD[] = {Row(26, 0), Row(27, 1)};
constexpr ListEntry kStartModes[] = {Row(28, 0), Row(29, 1), Row(30, 2), Row(31, 3)};

// A signed edit from -high to high.
constexpr ValueSpec HomeSigned(int id, const char* code, FieldId field, double high, Reg reg) {
  return Edit(id, code, field, 0, -high, high, Unit("N/A"))
      .Shows(Format::Fixed, Parse::Integer)
      .Normalized(Normalize::Signed)
      .Register(reg);
}
constexpr ValueSpec Digit(int id, FieldId field, std::span<const ListEntry> entries, int k) {
  return List(id, "Po119", field, ListSpec{entries, 0, 0}).DigitAt(0x0077, k, false, kModel2);
}

// The edits in their validation order, then the lists.
constexpr ValueSpec kHomeRaw[] = {
    MemberEdit(2145, "Po120", FieldId::S67, 0, 20000, Unit("0.1r/min")),
    MemberEdit(2147, "Po121", FieldId::S68, 0, 10000, Unit("0.1r/min")),
    MemberEdit(2148, "Po122", FieldId::S69, 0, 1000, Unit("ms")),
    HomeSigned(2149, "Po123", FieldId::S70, kPairMax, kSignedPair).For(kNotModel2),
    HomeSigned(2149, "Po123", FieldId::S70, 32000, kSignedWord).For(kModel2),
    HomeSigned(2492, "Po124", FieldId::S226, 32000, kSignedWord).For(kModel2),
    MemberEdit(2150, "Po128", FieldId::S71, 1, 30000, Unit("10ms")),
    MemberEdit(2151, "Po129", FieldId::S72, 10, 65535, Unit("ms")).For(kNotModel2),
    Digit(2142, FieldId::S62, kDigitA, 0),
    Digit(2143, FieldId::S63, kDigitB, 1),
    Digit(2144, FieldId::S64, kDigitC, 2),
    Digit(2146, FieldId::S65, kDigitD, 3),
    List(2152, "Po125", FieldId::S66, ListSpec{kStartModes, 0, 0}).At(0x007D),
};
constexpr CaptionOf kHomeCaptions[] = {
    {2142, 1119}, {2143, 1120}, {2144, 1121}, {2146, 1122}, {2152, 1123}, {2145, 1124},
    {2147, 1125}, {2148, 1126}, {2149, 1127}, {2150, 1129}, {2151, 1130}, {2492, 1132},
};
constexpr auto kHomeValues = WithCaptions(kHomeRaw, kHomeCaptions);

constexpr LabelSpec kHomeLabels[] = {
    Title(1114, 0),           Label(1115, 1),           Label(1116, 2),          Label(1117, 3, kNotModel2),
    Label(1118, 4),           Label(1119, 5),           Label(1120, 6),          Label(1121, 7),
    Label(1122, 8),           Label(1123, 9),           Label(1124, 10),         Label(1125, 11),
    Label(1126, 12),          Label(1127, 13, kNotModel2), Label(1127, 35, kModel2), Label(1129, 14),
    Label(1130, 15, kNotModel2), Label(1132, 36, kModel2),
};

// Servo ON/OFF and the homing buttons side by side above the state; the
// parameters below, the digit lists and Po125 left, the numbers right.
constexpr GroupSpec kHomeGroups[] = {
    Group(1, 0, 0, 1115),
    Group(2, 0, 1, 1116),
    Group(3, 1, 0, 1117).Span(1, 2).For(kNotModel2),
    Group(4, 2, 0, 1118).Span(1, 2),
};
constexpr CellSpec kHomeCells[] = {
    ControlAt(kHomeServoOn, 1, 0, 0),
    ControlAt(kHomeServoOff, 1, 0, 1),
    ControlAt(kHomeServoText, 1, 1, 0).Span(1, 2),
    ControlAt(kHomeStart, 2, 0, 0),
    ControlAt(kHomeOrigin, 2, 0, 1).For(kNotModel2),
    ControlAt(kHomeStateText, 3, 0, 0).For(kNotModel2),
    ControlAt(kHomeStateText, 2, 1, 0).Span(1, 2).For(kModel2),
    FieldAt(2142, 4, 0),
    FieldAt(2143, 4, 1),
    FieldAt(2144, 4, 2),
    FieldAt(2146, 4, 3),
    FieldAt(2152, 4, 4),
    FieldAt(2145, 4, 0, 3),
    FieldAt(2147, 4, 1, 3),
    FieldAt(2148, 4, 2, 3),
    FieldAt(2149, 4, 3, 3),
    FieldAt(2492, 4, 4, 3).For(kModel2),
    FieldAt(2150, 4, 5, 3),
    FieldAt(2151, 4, 6, 3).For(kNotModel2),
};

constexpr Step kHomeUploadSteps[] = {
    Locks(kServoPageLocks), Do(Op::Connected), Read(0x0077, 11, Io::Plain), Do(Op::Done), Do(Op::MarkModified),
};
// One register at a time, the connection tested before each.
constexpr Step HomeWrite(uint16_t address) { return Write(Io::Reported, address, 1, Fail::Silent); }
constexpr Step kHomeDownloadSteps[] = {
    Locks(kServoPageLocks),
    Do(Op::EmptyCheck),
    Do(Op::CheckRanges),
    Do(Op::StoreLists),
    Do(Op::Connected),
    ReadVariable(motion::kPo505, 0).PlainLowByte(),
    WriteWord(Io::ServoQuiet, motion::kPo505, 0, Fail::CommError).WhileVariable(0, 1),
    Do(Op::Connected),
    HomeWrite(0x0077),
    Do(Op::Connected),
    HomeWrite(0x007D),
    Do(Op::Connected),
    HomeWrite(0x0078),
    Do(Op::Connected),
    HomeWrite(0x0079),
    Do(Op::Connected),
    HomeWrite(0x007A),
    // Po123 and Po124 on model 2; the two halves of Po123, low word first, elsewhere.
    Do(Op::Connected).For(kModel2),
    HomeWrite(0x007B).For(kModel2),
    Do(Op::Connected).For(kModel2),
    HomeWrite(0x007C).For(kModel2),
    Do(Op::Connected).For(kNotModel2),
    Write(Io::Reported, 0x007B, 2, Fail::Silent).For(kNotModel2),
    Do(Op::Connected),
    HomeWrite(0x0080),
    Do(Op::Connected).For(kNotModel2),
    HomeWrite(0x0081).For(kNotModel2),
    WriteWord(Io::ServoQuiet, motion::kPo505, 1, Fail::CommError).WhileVariable(0, 1),
    Do(Op::Done),
};
constexpr Plan kHomeUploads[] = {{kHomeUpload, kHomeUploadSteps}};
constexpr Plan kHomeDownloads[] = {{kHomeDownload, kHomeDownloadSteps}};

constexpr Text2 kServoOffText{"伺服OFF", "Servo OFF"};
constexpr Text2 kServoOnText{"伺服ON", "Servo ON"};
constexpr Text2 kNotStarted{"未开始寻找原点!", "Not starting searching home!"};
constexpr Text2 kSearching{"正在寻找原点！", "starting searching home!"};
constexpr Text2 kFound{"原点已找到！", "Homing completed!"};
constexpr Text2 kOriginSet{"机械原点设置成功！", "Mechanical origin setting success!"};
constexpr Text2 kStillEnabled{"伺服OFF失败，驱动器可能仍处于使能状态！",
                              "Servo OFF failed, the drive may still be enabled!"};

QString PickText(const Text2& t) {
  const char* s = g_LanguageType.load() == 1 ? t.en : t.zh;
  return QString::fromUtf8(s ? s : "");
}

int ServoWord(comm::RegisterOps& ops, uint16_t reg, uint16_t value) {
  return ops.WriteServoRegister(reg >> 8, reg & 0xFF, value >> 8, value & 0xFF).code;
}

}  // namespace
}  // namespace home_return_page

const PageDescriptor kServoHomeReturnPage{
    .formClass = "CSORFormView",
    .textKey = "SOR",
    .rows = 37,
    .dialogTemplate = 380,
    .labels = home_return_page::kHomeLabels,
    .values = home_return_page::kHomeValues,
    .uploads = home_return_page::kHomeUploads,
    .downloads = home_return_page::kHomeDownloads,
    .openFlagKind = 83,
    .groups = home_return_page::kHomeGroups,
    .cells = home_return_page::kHomeCells,
    .extension = MakeHomeReturnPanel,
};

// --- the panel ---

HomeReturnPanel::HomeReturnPanel(SettingPage& page, platform::PeriodicClock& clock)
    : page_(page), queue_(std::make_unique<motion::MotionQueue>(page.link(), clock)) {}

HomeReturnPanel::~HomeReturnPanel() { Close(); }

std::vector<PageExtension::Button> HomeReturnPanel::Buttons() const {
  // Servo OFF ends a homing run: it is never held back.
  std::vector<Button> b{{kHomeServoOn, {"伺服ON", "Servo ON"}, {}, Drive::Starts},
                        {kHomeServoOff, {"伺服OFF", "Servo OFF"}, {}, Drive::Stops},
                        {kHomeStart, {"原点回归", "Home Return"}, {}, Drive::Starts}};
  if (page_.model() != 2) b.push_back({kHomeOrigin, {"机械原点", "Mechanical Origin"}, {}, Drive::Starts});
  return b;
}

std::vector<int> HomeReturnPanel::StatusIds() const { return {kHomeServoText, kHomeStateText}; }

QString HomeReturnPanel::StatusText(int id) const {
  if (id == kHomeServoText) return home_return_page::PickText(state_ == State::Idle ? home_return_page::kServoOffText : home_return_page::kServoOnText);
  if (id != kHomeStateText) return {};
  switch (state_) {
    case State::Homing: return home_return_page::PickText(home_return_page::kSearching);
    case State::Complete: return home_return_page::PickText(home_return_page::kFound);
    case State::Idle: return home_return_page::PickText(home_return_page::kNotStarted);
    case State::On: break;
  }
  return home_return_page::PickText(home_return_page::kNotStarted);
}

bool HomeReturnPanel::Enabled(int id) const {
  switch (id) {
    case kHomeServoOn: return state_ == State::Idle;
    case kHomeStart: return state_ == State::On;
    case kHomeOrigin: return page_.model() != 2 && (state_ == State::Idle || state_ == State::On);
    default: return false;
  }
}

bool HomeReturnPanel::StateEnabled(int id) const { return !closed_ && pending_ == 0 && Enabled(id); }

void HomeReturnPanel::Pressed(int id) {
  if (!ButtonEnabled(id)) return;
  switch (id) {
    case kHomeServoOn: ServoOn(); break;
    case kHomeServoOff: ServoOff(); break;
    case kHomeStart: Start(); break;
    case kHomeOrigin: Origin(); break;
    default: break;
  }
  Changed();
}

void HomeReturnPanel::ServoOn() {
  if (motion::Refuse(motion::kHomingServoOnLocks, CurrentLockFacts())) return;
  ++pending_;
  queue_->Post([this](comm::RegisterOps& ops) {
    std::shared_ptr<runtime::ServoOnRequest> on;
    uint8_t saved = 0;
    if (motion::CheckDriveStatus(ops) == motion::StatusCheck::Ok) {
      const comm::OpResult po004 = ops.ReadRegistersPlain(0, motion::kPo004, 1);
      if (!po004.ok()) {
        pages::Say(motion::kCommErrorCheck);
      } else {
        saved = po004.LowByte(0);
        // Po004 is set only when it reads 0, and put back at Servo OFF then.
        on = std::make_shared<runtime::ServoOnRequest>(motion::SwitchOnByEnable(
            ops, runtime::ServoOnHolder::Homing, saved == 0 ? motion::Po004Write::Plain : motion::Po004Write::None));
        if (on->refusedBy) pages::Say(motion::RefusalText(motion::kHomingServoOnLocks, *on->refusedBy));
        // A write without a reply may have switched the servo on: the
        // page's end switches it off.
        if (on->MayBeOn()) {
          workerOn_ = true;
          workerPo004_ = saved;
        }
        if (on->Granted()) queue_->PauseWorker(kHomeServoOnPause);
      }
    }
    return platform::PeriodicResult{false, [this, on, saved] {
                                      --pending_;
                                      // In doubt, the page keeps the servo (no other
                                      // page takes it) but shows it off.
                                      if (on && on->MayBeOn()) {
                                        *claim_ = std::move(on->claim);
                                        savedPo004_ = saved;
                                      }
                                      if (on && on->Granted()) state_ = State::On;
                                      Changed();
                                    },
                                    {}};
  }, PressSequence());
}

void HomeReturnPanel::Start() {
  if (motion::Refuse(motion::kHomingStartLocks, CurrentLockFacts())) return;
  ++pending_;
  queue_->Post([this](comm::RegisterOps& ops) {
    const int code = motion::Po505Bracket(ops, motion::BracketForm::Command,
                                          [&ops] { return home_return_page::ServoWord(ops, motion::kPo125, 3); });
    if (code != 0) pages::Say(motion::kCommErrorCheck);
    return platform::PeriodicResult{false, [this, code] {
                                      --pending_;
                                      if (code == 0 && state_ == State::On) {
                                        state_ = State::Homing;
                                        runtime::SetHomingRunning(*claim_, true);
                                        StartPolling();
                                      }
                                      Changed();
                                    },
                                    {}};
  }, PressSequence());
}

void HomeReturnPanel::StartPolling() {
  const uint8_t saved = savedPo004_;
  queue_->StartRepeating(kHomingPoll, [this, saved](comm::RegisterOps& ops) {
    // A safety servo-off already went out: the run ends with it.
    if (!workerOn_.load()) return platform::PeriodicResult{};
    const comm::OpResult r = ops.ReadRegistersPlain(motion::kStatusWord >> 8, motion::kStatusWord & 0xFF, 1);
    if (!r.ok()) {
      // The drive may still be homing: the servo goes off, then the page
      // says so, and says when it may still be enabled.
      SafetyOff(false, [](int off) {
        pages::Say(motion::kCommErrorCheck);
        if (off != 0) pages::Say(home_return_page::kStillEnabled);
      });
    } else if (r.Value(0) & motion::kFaultBit) {
      SafetyOff(saved == 0, [](int) { pages::Say(motion::kDriveFaultText); });
    } else if (r.Value(0) & motion::kHomedBit) {
      return platform::PeriodicResult{false, [this] {
                                        if (state_ != State::Homing) return;
                                        queue_->StopRepeating();
                                        state_ = State::Complete;
                                        Changed();
                                      },
                                      {}};
    }
    return platform::PeriodicResult{};
  });
}

void HomeReturnPanel::SafetyOff(bool po004Back, std::function<void(int off)> then) {
  // A stop-kind write of the page's own, from its poll: through the stop
  // path, after the stops sent before it; the run ends once it is out.
  queue_->QueueStop([this, po004Back, then = std::move(then)](comm::RegisterOps& ops) {
    const int off = motion::SwitchOffByEnable(ops, true);
    if (off == 0) workerOn_ = false;
    if (po004Back) home_return_page::ServoWord(ops, motion::kPo004, 0);
    then(off);
    return platform::PeriodicResult{false, [this] {
                                      if (state_ != State::Homing) return;
                                      GoIdle();
                                      Changed();
                                    },
                                    {}};
  });
}

void HomeReturnPanel::ServoOff() {
  const State was = state_;
  queue_->StopRepeating();
  ++pending_;
  queue_->PostStop([this, was](comm::RegisterOps& ops) {
    const int code = motion::SwitchOffByEnable(ops);
    if (code == 0) workerOn_ = false;
    // Po004 goes back when the page set it, whether or not Po100 went off
    // (read here: a Servo ON on its way ended before this).
    if (workerPo004_.load() == 0) home_return_page::ServoWord(ops, motion::kPo004, 0);
    return platform::PeriodicResult{false, [this, code, was] {
                                      --pending_;
                                      if (code == 0) GoIdle();
                                      else if (was == State::Homing && state_ == State::Homing) StartPolling();
                                      Changed();
                                    },
                                    {}};
  });
}

void HomeReturnPanel::Origin() {
  if (motion::Refuse(motion::kMechanicalOriginLocks, CurrentLockFacts())) return;
  ++pending_;
  queue_->Post([this](comm::RegisterOps& ops) {
    if (home_return_page::ServoWord(ops, 0x0350, 1) == 0 && home_return_page::ServoWord(ops, 0x0349, 1) == 0) pages::Say(home_return_page::kOriginSet);
    return platform::PeriodicResult{false, [this] {
                                      --pending_;
                                      Changed();
                                    },
                                    {}};
  }, PressSequence());
}

void HomeReturnPanel::GoIdle() {
  queue_->StopRepeating();
  state_ = State::Idle;
  claim_->Release();  // ends the homing run as well
}

void HomeReturnPanel::Close() {
  if (closed_) return;
  closed_ = true;
  // The page switches the servo it holds off, as a stop, after what is
  // still queued (a Servo ON in its pause: the stop comes after the page's
  // presses); sent before any wait, so that nothing that ends the program
  // during the wait keeps it back. A failed write says so itself.
  queue_->PostStop(
      [this](comm::RegisterOps& ops) {
        if (!workerOn_) return platform::PeriodicResult{};
        const uint8_t po004 = workerPo004_;
        if (motion::SwitchOffByEnable(ops) == 0) workerOn_ = false;
        if (po004 == 0) home_return_page::ServoWord(ops, motion::kPo004, 0);
        return platform::PeriodicResult{};
      },
      false);
  queue_->Close();
  // Returns once the stops are out (a failure said so).
  queue_->Flush();
  state_ = State::Idle;
  claim_->Release();
}

std::unique_ptr<PageExtension> MakeHomeReturnPanel(SettingPage& page) {
  return std::make_unique<HomeReturnPanel>(page);
}

}  // namespace pages::servo
