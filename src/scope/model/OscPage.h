#pragma once
// The oscilloscope page's behaviour, free of widgets: its captions (page
// key "OSC"), the channel objects of the drive's family, the channel
// controls, the view actions (scales, zero lines, vertical zoom, time
// shift, time gain, sweeps, cursors, the marker and cursor drags, the
// cursor menu), the real-time run, the triggered captures and the files.
// The view (CIOSCFormView) binds its controls to it by control id, passes
// the user's input on and redraws the plot as each action says.
//
// Settings live where the project keeps them (ProjectNames.h: channel
// objects, period, time gain, mode, trigger values) and in the run-time
// flags (scale indexes); the samples in the process-wide sample store.
//
// The page wires its parts over one shared state (OscViewState) and
// recording (OscRecording): the settings (OscSettings), the input
// (OscGestures), the real-time run (OscRealTime), the triggered captures
// (OscCaptures) and the files (OscFiles).

#include "comm/RegisterLink.h"
#include "pages/engine/model/SettingPage.h"
#include "scope/core/SampleStore.h"
#include "scope/core/ScopeDisplay.h"
#include "scope/model/CaptureRun.h"
#include "scope/model/OscCaptures.h"
#include "scope/model/OscFiles.h"
#include "scope/model/OscGestures.h"
#include "scope/model/OscRealTime.h"
#include "scope/model/OscRecording.h"
#include "scope/model/OscSettings.h"
#include "scope/model/OscViewState.h"
#include "scope/model/StreamRun.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace platform {
class Profile;
}

namespace scope {

// The store the oscilloscope pages share, allocated when it is first asked
// for (32 MB).
SampleStore& TheSampleStore();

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

  uint16_t model() const { return settings_.model(); }
  Family family() const { return settings_.family(); }
  int objectCount() const { return settings_.objectCount(); }
  bool captureMode() const { return settings_.captureMode(); }
  bool hasModeChoice() const { return HasCapture(settings_.family()); }

  // ---- texts ----
  QStringList ObjectItems() const { return settings_.objectItems(); }            // "0:U-phase current" ...
  QString ObjectName(int object) const { return settings_.ObjectName(object); }  // the text after the first ":"
  QString Unit(int object) const { return settings_.Unit(object); }
  QString CaptionRow(int row) const { return form_.Caption(row); }
  // The page model of the form's captions and the period edit (1169), for
  // the form's binder.
  pages::SettingPage& form() { return form_; }
  QStringList SpeedUnitItems() const;
  QString SpeedUnitLabel() const;
  QString ModeText(bool capture) const;  // the radios' texts
  QString StartTimeText() const { return recording_.startText(); }
  QString PeriodText() const;

  // ---- channels ----
  bool Shown(int k) const { return view_.Shown(k); }
  int Object(int k) const { return settings_.Object(k); }
  int ScaleIndex(int k) const { return settings_.ScaleIndex(k); }
  float ZeroRow(int k) const { return view_.zeroY[OscViewState::Index(k)]; }
  int speedUnit() const { return view_.speedUnit; }
  bool SpeedUnitVisible() const { return settings_.SpeedUnitVisible(); }
  int active() const { return view_.active; }
  int selected() const { return view_.selected; }

  // ---- run and controls ----
  RunState runState() const { return recording_.state(); }
  // A real-time run or a capture is going (also while a stopped capture
  // still writes its end to the drive).
  bool running() const { return Busy(); }
  bool CanRun() const { return objectCount() > 0 && !captureMode(); }
  bool saveAllowed() const { return !Busy(); }
  // The slider's position (3 for a stored index beyond 6).
  int timeGainIndex() const { return settings_.timeGainIndex(); }
  int page() const { return view_.page; }
  int lastSweep() const { return view_.lastSweep; }
  bool sweepBarEnabled() const { return view_.sweepBarEnabled; }
  StreamRun& run() { return realTime_.run(); }

  // The plot's state now.
  ScopeDisplay Display() const;
  const SampleStore& store() const { return store_; }

  // ---- actions (UI thread) ----
  Repaint ToggleCursors() { return gestures_.ToggleCursors(); }
  Repaint ChannelSwitch() { return gestures_.ChannelSwitch(); }
  // +1 scale up, -1 down; the message without a highlighted channel.
  Repaint ScaleStep(int delta) { return gestures_.ScaleStep(delta); }
  // The wheel: true when it changed a scale (a channel is highlighted).
  bool Wheel(int delta, Repaint& repaint) { return gestures_.Wheel(delta, repaint); }
  // Held buttons (1892, 1893, 1897, 1900, 1912, 1913): the action once; false
  // (and the message) without a highlighted channel, when nothing repeats.
  bool HeldPress(int button, Repaint& repaint) { return gestures_.HeldPress(button, repaint); }
  // A repeat tick of a held button.
  Repaint HeldRepeat(int button) { return gestures_.HeldRepeat(button); }
  Repaint MoveZero(Direction d) { return gestures_.MoveZero(d); }
  Repaint Zoom(ZoomDirection d) { return gestures_.Zoom(d); }
  Repaint Shift(ShiftDirection d) { return gestures_.Shift(d); }
  Repaint SetTimeGain(int index) { return gestures_.SetTimeGain(index); }
  Repaint SweepBar(SweepBarAction a, int thumb = 0) { return gestures_.SweepBar(a, thumb); }
  // Mouse in plot coordinates.
  Repaint LeftPress(int x, int y) { return gestures_.LeftPress(x, y); }
  Repaint MouseMove(int x, int y) { return gestures_.MouseMove(x, y); }
  void LeftRelease() { gestures_.LeftRelease(); }
  void MiddlePress() { gestures_.MiddlePress(); }
  void MiddleRelease() { gestures_.MiddleRelease(); }
  Repaint ShowChannel(int k, bool on) { return gestures_.ShowChannel(k, on); }
  Repaint ChannelObject(int k, int selection) { return gestures_.ChannelObject(k, selection); }
  void SetSpeedUnit(int selection) { gestures_.SetSpeedUnit(selection); }
  // The mode radios: capture (true) or real time. Another mode than the
  // one applied clears the store and marks the project modified; capture
  // hides channel 4 (its check is kept for real time).
  void SetCaptureMode(bool capture) { gestures_.SetCaptureMode(capture); }

  // ---- triggered capture ----
  // The trigger settings dialog closed: the capture commands act from now on.
  void TriggerDialogClosed() { captures_.DialogClosed(); }
  bool commandReady(CaptureKind k) const { return captures_.ready(k); }
  // Commands 1022 (single) and 1021 (continuous): a start with its checks
  // and messages, or the stop of the running capture of that command.
  // `changed` runs on the UI thread whenever the status line changed, a
  // capture reached the store or the capture ended. True when a capture was
  // started or a stop asked for.
  bool CaptureCommand(CaptureKind kind, std::function<void(CaptureStatus)> changed = {}) {
    return captures_.Command(kind, std::move(changed));
  }
  // A capture is running and was not asked to stop.
  bool capturing() const { return captures_.capturing(); }
  CaptureKind captureKind() const { return captures_.kind(); }
  // The status line (1891); empty before the first capture.
  QString StatusText() const { return captures_.StatusText(); }
  CaptureRun& capture() { return captures_.capture(); }
  // The serial transactions of the readout (nullptr: the program's serial link).
  void SetCaptureSerial(ScopeSerial* serial) { captures_.SetSerial(serial); }

  // ---- cursor context menu ----
  bool ContextMenuAllowed() const { return view_.cursors.on(); }
  Repaint AmplitudeCursorCommand() { return gestures_.AmplitudeCursorCommand(); }  // 33029
  Repaint TimeCursorCommand() { return gestures_.TimeCursorCommand(); }            // 33030
  bool timeReadoutOff() const { return view_.cursors.timeReadoutOff(); }
  bool valueReadoutOff() const { return view_.cursors.valueReadoutOff(); }
  const Cursors& cursors() const { return view_.cursors.positions(); }

  // The run button: a start or a stop with their checks and messages.
  // `ended` runs on the UI thread when a started run ended. True when a
  // run was started or a stop asked for.
  bool RunButton(std::function<void()> ended = {}) { return realTime_.RunButton(std::move(ended)); }
  // The page closes: a running run stops as at page close and is waited
  // for; the callback given to RunButton is not called any more.
  void Close();
  // The sample period of the run: measured while and after it, the period
  // before its second sample.
  double MsPerSample() const { return realTime_.MsPerSample(); }

  // ---- files ----
  // The file dialog's start folder and default name (the first number
  // whose file does not exist in the folder).
  QString StartFolder() const { return files_.StartFolder(); }
  void RememberFolder(const QString& chosenPath) { files_.RememberFolder(chosenPath); }
  QString DefaultFileName(FileKind kind, const QString& folder) const { return files_.DefaultFileName(kind, folder); }
  QString FileTitle(FileKind kind, bool save) const { return files_.FileTitle(kind, save); }
  QString FileFilter(FileKind kind, bool save) const { return files_.FileFilter(kind, save); }
  // Save, import and export with their messages. Import of a file that is
  // refused changes nothing.
  bool SaveWaveform(const QString& path) { return files_.SaveWaveform(path); }
  bool ImportWaveform(const QString& path) { return files_.ImportWaveform(path); }
  bool ExportSheet(const QString& path) { return files_.ExportSheet(path); }
  // The profile the folder is remembered in (nullptr: none).
  void SetProfile(platform::Profile* profile) { files_.SetProfile(profile); }

 private:
  bool Busy() const { return realTime_.run().Running() || captures_.capture().Running(); }

  OscSettings settings_;
  pages::SettingPage form_;
  SampleStore& store_;
  OscViewState view_;
  OscRecording recording_;
  OscGestures gestures_;
  OscFiles files_;
  // The runs come last: each ends its worker before the rest goes.
  OscRealTime realTime_;
  OscCaptures captures_;
};

}  // namespace scope
