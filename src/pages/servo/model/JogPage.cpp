// The jog page: the jog speed (0.1 r/min, never transferred on its own)
// and the jog panel (MotionPages.h). The two jog buttons are hold buttons
// whose press and release plans carry no steps: the panel hears them and
// runs the press, the keep-alive and the stop in order on its motion queue.
#include "pages/engine/model/SettingPage.h"
#include "pages/servo/model/MotionPages.h"
#include "pages/servo/model/ServoPages.h"
#include "pages/servo/model/ServoPattern.h"

#include <utility>

namespace pages::servo {

using project::FieldId;

namespace jog_page {
namespace {

constexpr Text2 kJogModeLeft{"驱动器已退出点动模式！", "The driver has exited the jog mode!"};

constexpr LabelSpec kJogLabels[] = {Title(1114, 0), Label(1115, 1), Label(1116, 2), Label(1117, 3), Label(1118, 4)};
constexpr ValueSpec kJogValues[] = {
    Edit(kJogSpeedEdit, "", FieldId::S50, 0, 0, 30000, Unit("0.1r/min"), kRangeMessageWithoutCode)
        .Shows(Format::Fixed, Parse::Integer)
        .Normalized(Normalize::StripZeros)
        .Captioned(1117),
};
// Whether a typed speed is a whole number in the speed's range.
bool SpeedInRange(const QString& typed) {
  bool ok = false;
  const qlonglong speed = typed.trimmed().toLongLong(&ok);
  return ok && speed >= kJogValues[0].low.number && speed <= kJogValues[0].high.number;
}

constexpr HoldSpec kJogHolds[] = {
    {.button = kJogForward, .caption = {"正转点动", "FWD JOG"}},
    {.button = kJogReverse, .caption = {"反转点动", "REV JOG"}},
};
// Parameters on the left, the servo and the jog buttons on the right.
constexpr GroupSpec kJogGroups[] = {Group(1, 0, 0, 1115), Group(2, 0, 1, 1116), Group(3, 1, 1, 1118)};
constexpr CellSpec kJogCells[] = {
    FieldAt(kJogSpeedEdit, 1, 0),
    ControlAt(kJogServoOn, 2, 0, 0),
    ControlAt(kJogServoOff, 2, 0, 1),
    ControlAt(kJogForward, 3, 0, 0),
    ControlAt(kJogReverse, 3, 0, 1),
};

}  // namespace
}  // namespace jog_page

const PageDescriptor kServoJogPage{
    .formClass = "CSJogFormView",
    .textKey = "SJOG",
    .rows = 10,
    .dialogTemplate = 764,
    .labels = jog_page::kJogLabels,
    .values = jog_page::kJogValues,
    .openFlagKind = 97,
    .groups = jog_page::kJogGroups,
    .cells = jog_page::kJogCells,
    .extension = MakeJogPanel,
    .holds = jog_page::kJogHolds,
};

// --- the panel ---

JogPanel::JogPanel(SettingPage& page, platform::PeriodicClock& clock)
    : page_(page), queue_(std::make_unique<motion::MotionQueue>(page.link(), clock)) {}

JogPanel::~JogPanel() { Close(); }

std::vector<PageExtension::Button> JogPanel::Buttons() const {
  return {{kJogServoOn, {"伺服ON", "Servo ON"}, {}, Drive::Starts},
          {kJogServoOff, {"伺服OFF", "Servo OFF"}, {}, Drive::Stops}};
}

bool JogPanel::StateEnabled(int id) const {
  if (closed_) return false;
  if (id == kJogServoOn) return state_ == State::Idle && pending_ == 0;
  return true;
}

bool JogPanel::MayRun(int button) {
  if (button != kJogForward && button != kJogReverse) return true;
  // A jog button counts only while this page holds the servo and no press is under way.
  return !closed_ && state_ == State::On && held_ == 0 && pending_ == 0;
}

void JogPanel::Pressed(int id) {
  if (!ButtonEnabled(id)) return;
  if (id == kJogServoOn) {
    const LockFacts facts = CurrentLockFacts();
    if (motion::Refuse(motion::kJogServoOnLocks, facts)) return;
    // An out-of-range speed typed in the edit ends Servo ON without a word.
    if (!jog_page::SpeedInRange(page_.Text(kJogSpeedEdit))) {
      page_.SetText(kJogSpeedEdit, QStringLiteral("0"));
      Changed();
      return;
    }
    ++pending_;
    queue_->Post([this](comm::RegisterOps& ops) {
      std::shared_ptr<runtime::ServoOnRequest> on;
      if (motion::CheckDriveStatus(ops) == motion::StatusCheck::Ok) {
        on = std::make_shared<runtime::ServoOnRequest>(motion::SwitchOnByCommand(ops, runtime::ServoOnHolder::Jog));
        if (on->refusedBy) pages::Say(motion::RefusalText(motion::kJogServoOnLocks, *on->refusedBy));
        // A write without a reply may have switched the servo on: the
        // page's end switches it off.
        if (on->MayBeOn()) workerOn_ = true;
      }
      return platform::PeriodicResult{false, [this, on] {
                                        --pending_;
                                        // In doubt, the page keeps the servo (no other
                                        // page takes it) but shows it off.
                                        if (on && on->MayBeOn()) *claim_ = std::move(on->claim);
                                        if (on && on->Granted()) state_ = State::On;
                                        Changed();
                                      },
                                      {}};
    }, PressSequence());
    Changed();
    return;
  }
  if (id == kJogServoOff) {
    ++pending_;
    queue_->PostStop([this](comm::RegisterOps& ops) {
      const int code = motion::SwitchOffByCommand(ops);
      if (code == 0) workerOn_ = false;
      return platform::PeriodicResult{false, [this, code] {
                                        --pending_;
                                        if (code == 0) GoIdle();
                                        Changed();
                                      },
                                      {}};
    });
    Changed();
  }
}

void JogPanel::HoldEnded(int button, bool release, Ending ending) {
  if (button != kJogForward && button != kJogReverse) return;
  if (!release) {
    if (ending == Ending::Written) Press(button);
    return;
  }
  if (held_ == button) Release();
}

void JogPanel::Press(int button) {
  held_ = button;
  auto press = std::make_shared<Press_>();
  press->released = false;
  press_ = press;
  const LockFacts facts = CurrentLockFacts();
  // The speed as typed must be in range; the stored speed is written.
  const bool speedInRange = jog_page::SpeedInRange(page_.Text(kJogSpeedEdit));
  const auto speed = static_cast<uint16_t>(page_.Value(kJogSpeedEdit));
  const uint16_t word = button == kJogForward ? motion::kJogForwardWord : motion::kJogReverseWord;
  enum class End { Jogging, ModeFailed, Stopped };
  // The press's requests and its keep-alive are the hold's sequence's: a
  // Stop pressed meanwhile cuts them short as a failed write would.
  const drive::SequenceTag sequence = PressSequence();
  press->sequence = sequence;
  ++pending_;
  queue_->Post([this, press, facts, speedInRange, speed, word, sequence](comm::RegisterOps& ops) {
    End end = End::Stopped;
    if (motion::Refuse(motion::kJogModeCheckLocks, facts)) {
      end = End::ModeFailed;
    } else if (const comm::OpResult mode = ops.ReadRegistersPlain(motion::kJogModeRegister >> 8,
                                                                  motion::kJogModeRegister & 0xFF, 1);
               !mode.ok()) {
      pages::Say(motion::kCommErrorCheck);
      end = End::ModeFailed;
    } else if (mode.LowByte(0) != 1) {
      press->modeLeft = true;
      end = End::ModeFailed;
    } else {
      press->reached = true;
      // Both directions: the same checks and the speed write.
      if (motion::Refuse(motion::kJogPressLocks, facts) || !speedInRange) {
        end = End::Stopped;
      } else if (!ops.WriteMotionRegister(motion::kJogSpeedRegister >> 8, motion::kJogSpeedRegister & 0xFF,
                                          speed >> 8, speed & 0xFF)
                      .ok()) {
        pages::Say(motion::kCommErrorCheck);
      } else if (!press->released) {
        motion::WriteCommandWord(ops, word);
        end = End::Jogging;
      }
    }
    return platform::PeriodicResult{false, [this, press, end, word, sequence] {
                                      --pending_;
                                      if (end == End::ModeFailed) GoIdle();
                                      if (end == End::Jogging && press_ == press && !press->released) {
                                        queue_->StartRepeating(kJogKeepAlive, [press, word](comm::RegisterOps& o) {
                                          if (press->released || press->lapsed) return platform::PeriodicResult{};
                                          const int code = motion::WriteCommandWord(o, word);
                                          if (code != 0) {
                                            // The repetition ends; the release still sends the stop.
                                            press->lapsed = true;
                                            pages::Say(motion::KeepAliveFailureText(code));
                                          }
                                          return platform::PeriodicResult{};
                                        }, sequence);
                                      }
                                      Changed();
                                    },
                                    {}};
  }, sequence);
}

void JogPanel::Release() {
  const std::shared_ptr<Press_> press = press_;
  held_ = 0;
  press->released = true;
  const LockFacts facts = CurrentLockFacts();
  // A stop: right after the request on the line, the press's rest cut
  // short. The press's sequence lasts until it was sent.
  ++pending_;
  queue_->PostStop(
      [this, press, facts](comm::RegisterOps& ops) {
        if (press->modeLeft.exchange(false)) pages::Say(jog_page::kJogModeLeft);
        // A press that reached the drive is stopped whenever it is
        // connected, a faulted drive too.
        if (press->reached && !motion::Refuse(motion::kJogStopLocks, facts)) {
          if (motion::WriteCommandWord(ops, motion::kJogStopWord) != 0) pages::Say(motion::kCommErrorCheck);
        }
        return platform::Deliver([this] {
          --pending_;
          Changed();
        });
      },
      false, press->sequence);
  Changed();
}

void JogPanel::GoIdle() {
  state_ = State::Idle;
  claim_->Release();
}

void JogPanel::Close() {
  if (closed_) return;
  closed_ = true;
  if (held_ != 0) Release();
  // The page switches the servo it holds off, as a stop, after what is
  // still queued (a Servo ON not handed over yet: the stop comes after the
  // page's presses); sent before any wait, so that nothing that ends the
  // program during the wait keeps it back. A failed write says so itself.
  queue_->PostStop(
      [this](comm::RegisterOps& ops) {
        if (workerOn_ && motion::SwitchOffByCommand(ops) == 0) workerOn_ = false;
        return platform::PeriodicResult{};
      },
      false);
  queue_->Close();
  // Returns once the stops are out (a failure said so).
  queue_->Flush();
  state_ = State::Idle;
  claim_->Release();
}

std::unique_ptr<PageExtension> MakeJogPanel(SettingPage& page) { return std::make_unique<JogPanel>(page); }

}  // namespace pages::servo
