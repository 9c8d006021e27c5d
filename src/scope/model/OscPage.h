#pragma once
// The oscilloscope page's behaviour, free of widgets: its captions (page
// key "OSC"), the channel objects of the drive's family, the channel
// controls, the view actions (scales, zero lines, vertical zoom, time
// shift, time gain, sweeps, cursors, the marker and cursor drags), the
// real-time run and the waveform files. The view (CIOSCFormView) binds its
// controls to it by control id, passes the user's input on and redraws the
// plot as each action says.
//
// Settings live where the project keeps them (ProjectNames.h: channel
// objects, period, time gain, mode, trigger values) and in the run-time
// flags (scale indexes); the samples in the process-wide sample store.

#include "comm/RegisterLink.h"
#include "pages/engine/model/SettingPage.h"
#include "scope/core/SampleStore.h"
#include "scope/core/ScopeDisplay.h"
#include "scope/core/StreamPlan.h"
#include "scope/core/WaveformFile.h"
#include "scope/model/CaptureRun.h"
#include "scope/model/StreamRun.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>
#include <optional>

namespace platform {
class Profile;
}

namespace scope {

// The store the oscilloscope pages share, allocated when it is first asked
// for (32 MB).
SampleStore& TheSampleStore();

// What an action asks of the view.
enum class Repaint {
  None,
  Present,  // compose the frame again (cursors, markers, texts)
  Redraw,   // draw the shown sweep from the store again, then present
};

// Run states.
enum class RunState { NeverRun, Running, Stopped };

// File kinds of the page's commands.
enum class FileKind { Waveform, Sheet, Picture };

class OscPage {
 public:
  // `ops`: the link of the configuration writes (nullptr: the process's
  // register link); `stream`: the link of the polls (nullptr: the serial
  // link when a port is named, else the process's register link).
  OscPage(uint16_t model, SampleStore& store, comm::IRegisterLink* ops = nullptr,
          comm::IRegisterLink* stream = nullptr, PollClock* clock = nullptr);
  ~OscPage();
  OscPage(const OscPage&) = delete;
  OscPage& operator=(const OscPage&) = delete;

  // The initial update: captions, object lists, settings put in range, the
  // store cleared, the view state reset.
  void Open();

  uint16_t model() const { return model_; }
  Family family() const { return family_; }
  int objectCount() const { return ObjectCount(family_); }
  bool captureMode() const;
  bool hasModeChoice() const { return HasCapture(family_); }

  // ---- texts ----
  QStringList ObjectItems() const { return objectItems_; }  // "0:U-phase current" ...
  QString ObjectName(int object) const;                     // the text after the first ":"
  QString Unit(int object) const;
  QString CaptionRow(int row) const { return form_.Caption(row); }
  // The page model of the form's captions and the period edit (1169), for
  // the form's binder.
  pages::SettingPage& form() { return form_; }
  QStringList SpeedUnitItems() const;
  QString SpeedUnitLabel() const;
  QString ModeText(bool capture) const;  // the radios' texts
  QString StartTimeText() const { return startText_; }
  QString PeriodText() const;

  // ---- channels ----
  bool Shown(int k) const { return shown_[Index(k)]; }
  int Object(int k) const;
  int ScaleIndex(int k) const;
  float ZeroRow(int k) const { return zeroY_[Index(k)]; }
  int speedUnit() const { return speedUnit_; }
  bool SpeedUnitVisible() const;
  int active() const { return active_; }
  int selected() const { return selected_; }

  // ---- run and controls ----
  RunState runState() const { return runState_; }
  // A real-time run or a capture is going (also while a stopped capture
  // still writes its end to the drive).
  bool running() const { return Busy(); }
  bool CanRun() const { return objectCount() > 0 && !captureMode(); }
  bool saveAllowed() const { return !Busy(); }
  int timeGainIndex() const;  // the slider's position (3 for a stored index beyond 6)
  int page() const { return page_; }
  int lastSweep() const { return lastSweep_; }
  bool sweepBarEnabled() const { return sweepBarEnabled_; }
  StreamRun& run() { return *run_; }

  // The plot's state now.
  ScopeDisplay Display() const;
  const SampleStore& store() const { return store_; }

  // ---- actions (UI thread) ----
  Repaint ToggleCursors();
  Repaint ChannelSwitch();
  Repaint ScaleStep(int delta);  // +1 scale up, -1 down; the message without a highlighted channel
  // The wheel: true when it changed a scale (a channel is highlighted).
  bool Wheel(int delta, Repaint& repaint);
  // Held buttons (1892, 1893, 1897, 1900, 1912, 1913): the action once; false
  // (and the message) without a highlighted channel, when nothing repeats.
  bool HeldPress(int button, Repaint& repaint);
  // A repeat tick of a held button.
  Repaint HeldRepeat(int button);
  Repaint MoveZero(Direction d);
  Repaint Zoom(ZoomDirection d);
  Repaint Shift(ShiftDirection d);
  Repaint SetTimeGain(int index);
  Repaint SweepBar(SweepBarAction a, int thumb = 0);
  // Mouse in plot coordinates.
  Repaint LeftPress(int x, int y);
  Repaint MouseMove(int x, int y);
  void LeftRelease();
  void MiddlePress() { middleDown_ = true; }
  void MiddleRelease() { middleDown_ = false; }
  Repaint ShowChannel(int k, bool on);
  Repaint ChannelObject(int k, int selection);
  void SetSpeedUnit(int selection);
  // The mode radios: capture (true) or real time. Another mode than the
  // one applied clears the store and marks the project modified; capture
  // hides channel 4 (its check is kept for real time).
  void SetCaptureMode(bool capture);

  // ---- triggered capture ----
  // The trigger settings dialog closed: the capture commands act from now on.
  void TriggerDialogClosed() { singleReady_ = continuousReady_ = true; }
  bool commandReady(CaptureKind k) const { return k == CaptureKind::Single ? singleReady_ : continuousReady_; }
  // Commands 1022 (single) and 1021 (continuous): a start with its checks
  // and messages, or the stop of the running capture of that command.
  // `changed` runs on the UI thread whenever the status line changed, a
  // capture reached the store or the capture ended. True when a capture was
  // started or a stop asked for.
  bool CaptureCommand(CaptureKind kind, std::function<void(CaptureStatus)> changed = {});
  // A capture is running and was not asked to stop.
  bool capturing() const { return capture_->Running() && !capture_->StopRequested(); }
  CaptureKind captureKind() const { return captureKind_; }
  // The status line (1891); empty before the first capture.
  QString StatusText() const;
  CaptureRun& capture() { return *capture_; }
  // The serial transactions of the readout (nullptr: the program's serial link).
  void SetCaptureSerial(ScopeSerial* serial) { serial_ = serial; }

  // ---- cursor context menu ----
  bool ContextMenuAllowed() const { return cursors_.on; }
  Repaint AmplitudeCursorCommand();  // 33029
  Repaint TimeCursorCommand();       // 33030
  bool timeReadoutOff() const { return timeReadoutOff_; }
  bool valueReadoutOff() const { return valueReadoutOff_; }
  const Cursors& cursors() const { return cursors_; }

  // The run button: a start or a stop with their checks and messages.
  // `ended` runs on the UI thread when a started run ended. True when a
  // run was started or a stop asked for.
  bool RunButton(std::function<void()> ended = {});
  // The page closes: a running run stops as at page close and is waited
  // for; the callback given to RunButton is not called any more.
  void Close();
  // The sample period of the run: measured while and after it, the period
  // before its second sample.
  double MsPerSample() const;

  // ---- files ----
  // The file dialog's start folder and default name (the first number
  // whose file does not exist in the folder).
  QString StartFolder() const;
  void RememberFolder(const QString& chosenPath);
  QString DefaultFileName(FileKind kind, const QString& folder) const;
  QString FileTitle(FileKind kind, bool save) const;
  QString FileFilter(FileKind kind, bool save) const;
  // Save, import and export with their messages. Import of a file that is
  // refused changes nothing.
  bool SaveWaveform(const QString& path);
  bool ImportWaveform(const QString& path);
  bool ExportSheet(const QString& path);
  // The profile the folder is remembered in (nullptr: none).
  void SetProfile(platform::Profile* profile) { profile_ = profile; }

 private:
  static std::size_t Index(int k) { return static_cast<std::size_t>(k - 1); }
  bool Busy() const { return run_->Running() || capture_->Running(); }
  void AfterCaptureEnded(CaptureRunEnd end);
  // A new recording of a run or capture: time stamp, zoom and shift reset,
  // the store emptied, the run state Running.
  void BeginRecording();
  void SetObject(int k, int object);
  void SetScaleIndex(int k, int index);
  void ResetZoom() { zoom_.Reset(); }
  SweepLayout Layout() const;
  QString ObjectText(int row) const;
  void FillObjects();
  void AfterRunEnded(RunEnd end);
  WaveformSettings CurrentSettings() const;
  void ApplySettings(const WaveformSettings& s);

  uint16_t model_;
  pages::SettingPage form_;
  Family family_;
  SampleStore& store_;
  comm::IRegisterLink* ops_;
  comm::IRegisterLink* stream_;
  platform::Profile* profile_ = nullptr;

  QStringList objectItems_;
  std::array<bool, kChannels> shown_ = {true, true, true, true};
  std::array<bool, kChannels> everDrawn_{};
  std::array<float, kChannels> zeroY_ = kDefaultZeroRows;
  int speedUnit_ = 0;
  int active_ = 0;
  int selected_ = 1;
  int drag_ = 0;        // channel whose marker is dragged
  int dragCursor_ = 0;  // 1, 2 time cursors, 3, 4 value cursors
  bool leftDown_ = false;
  bool middleDown_ = false;
  int lastX_ = 0, lastY_ = 0;
  Cursors cursors_;
  bool timeReadoutOff_ = false, valueReadoutOff_ = false;
  ZoomState zoom_;
  ShiftState shift_;
  bool shiftShown_ = false;
  int page_ = 0;
  int lastSweep_ = 0;
  bool sweepBarEnabled_ = false;
  RunState runState_ = RunState::NeverRun;
  QString startText_;
  QString stampText_;
  QDateTime stampTime_;
  bool showStamp_ = false;
  RunState previousState_ = RunState::NeverRun;
  double measuredMs_ = 0.0;  // the last run's measured sample period
  int tickMs_ = 0;           // the last run's tick
  std::function<void()> ended_;
  bool singleReady_ = false, continuousReady_ = false;
  bool savedShow4_ = true;
  CaptureKind captureKind_ = CaptureKind::Single;
  std::optional<CaptureStatus> status_;
  std::function<void(CaptureStatus)> captureChanged_;
  ScopeSerial* serial_ = nullptr;
  PollClock* clock_ = nullptr;
  std::unique_ptr<StreamRun> run_;  // the last members: they end before the rest goes
  std::unique_ptr<CaptureRun> capture_;
};

}  // namespace scope
