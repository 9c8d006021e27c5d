#pragma once
// The servo motion pages on the setting-page engine: the jog page and the
// home-return page. Their parameter sides are descriptors; what they do
// with the servo (Servo ON and OFF, jogging while a button is held, a
// homing run and its poll) is a page extension each, over the motion core
// (MotionCore.h) and its ordered queue.

#include "pages/engine/model/PageExtension.h"
#include "pages/servo/model/MotionCore.h"

#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace pages {
class SettingPage;
}

namespace pages::servo {

// --- jog ---

inline constexpr int kJogSpeedEdit = 1291;
inline constexpr int kJogServoOn = 1942, kJogServoOff = 1943, kJogForward = 1944, kJogReverse = 1945;
inline constexpr std::chrono::milliseconds kJogKeepAlive{1300};

// Servo ON and OFF and the two jog buttons of the jog page. Servo ON is
// enabled while idle; Servo OFF, a stop, always (pressed while Servo ON is
// on its way, it switches the servo off right after it). A jog press (told by the hold button's press plan)
// checks the jog mode, the locks and the speed, writes the speed and the
// jog command and repeats the command every 1300 ms; however the press
// ends (button up, grab or focus lost, the page closed) the stop is sent
// to a connected drive once the press passed the jog-mode check. Closing
// the page switches a servo it holds off.
class JogPanel : public PageExtension {
 public:
  enum class State { Idle, On };

  JogPanel(SettingPage& page, platform::PeriodicClock& clock = platform::SteadyPeriodicClock());
  ~JogPanel() override;

  std::vector<Button> Buttons() const override;
  bool StateEnabled(int id) const override;
  void Pressed(int id) override;
  bool MayRun(int button) override;
  void HoldEnded(int button, bool release, Ending ending) override;
  void Close() override;
  // A Servo ON or OFF on its way, a jog press held or its stop not yet sent.
  bool Exchanging() const override { return pending_ > 0 || held_ != 0; }

  State state() const { return state_; }
  bool pending() const { return pending_ > 0; }
  // The button whose press runs (0: none).
  int held() const { return held_; }
  motion::MotionQueue& queue() { return *queue_; }

 private:
  void Press(int button);
  void Release();
  void GoIdle();

  // Worker-side state of the press under way, shared with the jobs.
  struct Press_ {
    std::atomic<bool> released{true};
    std::atomic<bool> reached{false};   // the press passed the jog-mode check: a stop follows
    std::atomic<bool> modeLeft{false};  // the press found the drive out of jog mode
    std::atomic<bool> lapsed{false};    // a keep-alive failed: no more repeats
    drive::SequenceTag sequence;        // the press's requests, which its stop cuts short
  };

  SettingPage& page_;
  std::shared_ptr<Press_> press_ = std::make_shared<Press_>();
  std::shared_ptr<runtime::ServoOnClaim> claim_ = std::make_shared<runtime::ServoOnClaim>();
  State state_ = State::Idle;
  int pending_ = 0;
  int held_ = 0;
  bool closed_ = false;
  // Whether this page's writes left the servo on (the queue's worker and
  // the stop line set it). The close goes by it, so a Servo ON whose
  // result is not handed over yet is switched off too.
  std::atomic<bool> workerOn_{false};
  std::unique_ptr<motion::MotionQueue> queue_;
};

std::unique_ptr<PageExtension> MakeJogPanel(SettingPage& page);

// --- home return ---

inline constexpr int kHomeServoOn = 1957, kHomeServoOff = 1958, kHomeServoText = 1959, kHomeStart = 1960,
                     kHomeStateText = 1964, kHomeOrigin = 2212;
inline constexpr int kHomeUpload = 2153, kHomeDownload = 2154;
inline constexpr std::chrono::milliseconds kHomingPoll{800};
inline constexpr std::chrono::milliseconds kHomeServoOnPause{200};

// The operating half of the home-return page: Servo ON through Po004 and
// Po100, the homing run and its poll, Servo OFF and the mechanical origin,
// with the two status texts. Closing the page switches a servo it holds
// off (Po100 := 0, and Po004 := 0 when the page set it).
class HomeReturnPanel : public PageExtension {
 public:
  enum class State { Idle, On, Homing, Complete };

  HomeReturnPanel(SettingPage& page, platform::PeriodicClock& clock = platform::SteadyPeriodicClock());
  ~HomeReturnPanel() override;

  std::vector<Button> Buttons() const override;
  std::vector<int> StatusIds() const override;
  QString StatusText(int id) const override;
  bool StateEnabled(int id) const override;
  void Pressed(int id) override;
  void Close() override;
  // A command on its way (the homing run's poll is a monitor's).
  bool Exchanging() const override { return pending_ > 0; }

  State state() const { return state_; }
  bool pending() const { return pending_ > 0; }
  uint8_t savedPo004() const { return savedPo004_; }
  motion::MotionQueue& queue() { return *queue_; }

 private:
  void ServoOn();
  void ServoOff();
  void Start();
  void Origin();
  void GoIdle();
  void StartPolling();
  // Poll thread: the servo off (and Po004 back) as a stop; `then` runs after
  // the writes on the stop line with Po100 := 0's result, and the homing
  // run ends.
  void SafetyOff(bool po004Back, std::function<void(int off)> then);
  bool Enabled(int id) const;

  SettingPage& page_;
  std::shared_ptr<runtime::ServoOnClaim> claim_ = std::make_shared<runtime::ServoOnClaim>();
  State state_ = State::Idle;
  uint8_t savedPo004_ = 0;
  int pending_ = 0;
  bool closed_ = false;
  // Whether this page's writes left the servo on, and what Po004 read
  // before them (the queue's worker and the stop line set them). The close
  // goes by these, so a Servo ON still on its way (its result not yet
  // handed over) is switched off too.
  std::atomic<bool> workerOn_{false};
  std::atomic<uint8_t> workerPo004_{1};
  std::unique_ptr<motion::MotionQueue> queue_;
};

std::unique_ptr<PageExtension> MakeHomeReturnPanel(SettingPage& page);

}  // namespace pages::servo
