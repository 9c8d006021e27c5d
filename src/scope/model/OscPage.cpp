#include "scope/model/OscPage.h"

#include "comm/core/CommTexts.h"
#include "comm/RegisterOps.h"
#include "comm/SerialLink.h"
#include "core/AppGlobals.h"
#include "core/Interlocks.h"
#include "core/LanguageTexts.h"
#include "core/RuntimeFlags.h"
#include "platform/MessageService.h"
#include "platform/Profile.h"
#include "platform/Sheet.h"
#include "project/ProjectNames.h"
#include "project/ProjectStore.h"
#include "scope/core/ScopeTexts.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>
#include <atomic>

namespace scope {

namespace {

// The captions and the period edit, run by the setting-page engine.
constexpr int kPeriodEdit = 1169;
constexpr pages::LabelSpec kLabels[] = {
    pages::Label(1114, 10), pages::Label(1115, 11), pages::Label(1116, 12), pages::Label(1117, 13),
    pages::Label(1118, 14), pages::Label(1119, 16), pages::Label(1120, 17),
};
constexpr pages::ValueSpec kValues[] = {
    pages::Edit(kPeriodEdit, "", project::FieldId::C16, 0, kMinPollPeriodMs, kMaxPollPeriodMs, {},
                {"输入值超限，请输入20～500的数据！", "The Value is out of range,Data Range is :20～500!"})
        .Shows(pages::Format::Fixed, pages::Parse::Integer),
};
// The language rows of the servo line and of the others.
constexpr pages::PageDescriptor kServoLineForm{.formClass = "CIOSCFormView", .textKey = "OSC", .rows = 88,
                                               .labels = kLabels, .values = kValues};
constexpr pages::PageDescriptor kOtherLineForm{.formClass = "CIOSCFormView", .textKey = "OSC", .rows = 67,
                                               .labels = kLabels, .values = kValues};

std::atomic<int>& ScaleFlag(int k) {
  switch (k) {
    case 1: return g_ScopeCh1ScaleIndex;
    case 2: return g_ScopeCh2ScaleIndex;
    case 3: return g_ScopeCh3ScaleIndex;
    default: return g_ScopeCh4ScaleIndex;
  }
}

uint32_t ObjectSetting(int k) {
  switch (k) {
    case 1: return g_ScopeCh1Object;
    case 2: return g_ScopeCh2Object;
    case 3: return g_ScopeCh3Object;
    default: return g_ScopeCh4Object;
  }
}

void SetObjectSetting(int k, uint32_t v) {
  switch (k) {
    case 1: g_ScopeCh1Object = v; break;
    case 2: g_ScopeCh2Object = v; break;
    case 3: g_ScopeCh3Object = v; break;
    default: g_ScopeCh4Object = v; break;
  }
}

void SayText(const msg::Bilingual& b) { msg::Say(g_LanguageType.load(), b); }

msg::Bilingual SelectChannelText() {
  return ScopeText("请在左侧选择通道对象！", "Please select the channel object on the left!");
}

QString StampText(const QDateTime& t, uint8_t language) {
  const QDate d = t.date();
  const QTime c = t.time();
  if (language == 0)
    return QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d", d.year(), d.month(), d.day(), c.hour(), c.minute(),
                             c.second());
  return QString::asprintf("%02d/%02d/%04d %02d:%02d:%02d", d.day(), d.month(), d.year(), c.hour(), c.minute(),
                           c.second());
}

// A link that passes every request to the process's register link of the
// moment.
class ActiveLink : public comm::IRegisterLink {
 public:
  comm::LinkReply Exchange(const comm::LinkRequest& r) override { return comm::ActiveRegisterLink().Exchange(r); }
  comm::BlockReply WriteBlock(uint16_t start, const std::vector<uint16_t>& v) override {
    return comm::ActiveRegisterLink().WriteBlock(start, v);
  }
};

ActiveLink& TheActiveLink() {
  static ActiveLink link;
  return link;
}

const char* FilePrefix(uint16_t model) {
  switch (model) {
    case 0:
    case 1:
    case 2: return "VT31-G";
    case 100: return "QX71";
    case 101: return "QB4L";
    case 102: return "QB4H";
    case 103: return "RW18";
    case 104: return "RM44";
    case 105: return "QX71-P";
    case 106: return "RV90";
    case 107: return "QA2";
    case 200: return "VT17-Z";
    default: return "";
  }
}

}  // namespace

SampleStore& TheSampleStore() {
  static SampleStore store;
  return store;
}

OscPage::OscPage(uint16_t model, SampleStore& store, comm::IRegisterLink* ops, comm::IRegisterLink* stream,
                 PollClock* clock)
    : model_(model),
      form_(g_ProductLine.load() == 1 ? kServoLineForm : kOtherLineForm, model, ops),
      family_(FamilyOfModel(model)),
      store_(store),
      ops_(ops),
      stream_(stream),
      clock_(clock),
      run_(std::make_unique<StreamRun>(store, clock)),
      capture_(std::make_unique<CaptureRun>(store, clock)) {}

OscPage::~OscPage() { Close(); }

bool OscPage::captureMode() const { return HasCapture(family_) && g_ScopeCaptureMode == 1; }

int OscPage::Object(int k) const {
  const uint32_t o = ObjectSetting(k);
  return IsObjectOf(family_, o) ? static_cast<int>(o) : 0;
}

int OscPage::ScaleIndex(int k) const { return std::clamp(ScaleFlag(k).load(), 0, kScaleCount - 1); }

void OscPage::SetObject(int k, int object) { SetObjectSetting(k, static_cast<uint32_t>(object)); }

void OscPage::SetScaleIndex(int k, int index) { ScaleFlag(k).store(std::clamp(index, 0, kScaleCount - 1)); }

int OscPage::timeGainIndex() const {
  const uint32_t g = g_ScopeTimeGainIndex;
  return g < static_cast<uint32_t>(kTimeGainCount) ? static_cast<int>(g) : kDefaultTimeGainIndex;
}

SweepLayout OscPage::Layout() const { return LayoutFor(timeGainIndex(), captureMode(), kPlotLeft, kPlotRight); }

QString OscPage::PeriodText() const { return form_.Text(kPeriodEdit); }

QString OscPage::ObjectText(int row) const { return CaptionRow(row); }

void OscPage::FillObjects() {
  objectItems_.clear();
  const int n = objectCount();
  int first = 0;
  switch (family_) {
    case Family::Servo: first = 52; break;
    case Family::Inverter100: first = 32; break;
    case Family::Inverter106: first = 65; break;
    case Family::Drive200: first = 22; break;
    case Family::None: return;
  }
  for (int i = 0; i < n; ++i) {
    QString text = ObjectText(first + i);
    if (family_ == Family::Servo && (model_ == 1 || model_ == 2) && (i == 8 || i == 9))
      text = QString::number(i) + langtext::Pick(QStringLiteral(":保留"), QStringLiteral(":Reserve"));
    objectItems_ << text;
  }
}

QString OscPage::ObjectName(int object) const {
  if (object < 0 || object >= objectItems_.size()) return {};
  const QString& row = objectItems_.at(object);
  const int colon = row.indexOf(QLatin1Char(':'));
  return colon < 0 ? row : row.mid(colon + 1);
}

QString OscPage::Unit(int object) const { return QString::fromUtf8(UnitOf(family_, object)); }

QStringList OscPage::SpeedUnitItems() const { return {QStringLiteral("0: 0.1rpm"), QStringLiteral("1: 1rpm")}; }

QString OscPage::SpeedUnitLabel() const {
  return langtext::Pick(QStringLiteral("转速采样精度："), QStringLiteral("Speed sampling precision:"));
}

QString OscPage::ModeText(bool capture) const {
  const int row = family_ == Family::Servo ? 65 : 55;
  return CaptionRow(capture ? row : row + 1);
}

bool OscPage::SpeedUnitVisible() const {
  if (family_ != Family::Servo) return false;
  const int last = captureMode() ? 3 : 4;
  for (int k = 1; k <= last; ++k)
    if (Object(k) == 3 || Object(k) == 4) return true;
  return false;
}

void OscPage::Open() {
  form_.Open();
  FillObjects();
  const int n = objectCount();
  for (int k = 1; k <= kChannels; ++k)
    if (n > 0 && !IsObjectOf(family_, ObjectSetting(k))) SetObject(k, 0);
  if (family_ == Family::Inverter100 && g_ScopeTriggerObject > 22) g_ScopeTriggerObject = 0;
  if ((family_ == Family::Inverter100 || family_ == Family::Inverter106) && g_ScopeTriggerMode > 3)
    g_ScopeTriggerMode = 0;
  if (family_ != Family::Drive200 && family_ != Family::None && g_ScopeTriggerSampleTime == 0)
    g_ScopeTriggerSampleTime = 1;
  g_ScopeFastStream = 0;
  for (int k = 1; k <= kChannels; ++k) SetScaleIndex(k, DefaultScaleIndex(family_, Object(k)));
  shown_ = {true, true, true, !captureMode()};
  everDrawn_ = {};
  zeroY_ = kDefaultZeroRows;
  speedUnit_ = 0;
  active_ = drag_ = dragCursor_ = 0;
  selected_ = 1;
  leftDown_ = middleDown_ = false;
  cursors_ = Cursors{};
  timeReadoutOff_ = valueReadoutOff_ = false;
  zoom_.Reset();
  shift_ = ShiftState{};
  shiftShown_ = false;
  page_ = lastSweep_ = 0;
  sweepBarEnabled_ = false;
  runState_ = RunState::NeverRun;
  startText_.clear();
  showStamp_ = false;
  measuredMs_ = 0.0;
  singleReady_ = continuousReady_ = false;
  savedShow4_ = true;
  status_.reset();
  if (!Busy()) store_.Reset({}, kPlotLeft);
}

double OscPage::MsPerSample() const {
  if (family_ == Family::None) return 0.0;
  if (captureMode()) return CaptureMsPerSample(family_, g_ScopeTriggerSampleTime);
  if (runState_ == RunState::Running) {
    const double m = run_->MeasuredMsPerSample();
    return m > 0 ? m : tickMs_;
  }
  if (measuredMs_ > 0) return measuredMs_;
  return static_cast<uint16_t>(g_ScopePollPeriodMs);
}

ScopeDisplay OscPage::Display() const {
  ScopeDisplay d;
  for (int k = 1; k <= kChannels; ++k) {
    ChannelDisplay& c = d.channels[Index(k)];
    c.drawn = shown_[Index(k)];
    c.everDrawn = everDrawn_[Index(k)];
    c.zeroY = zeroY_[Index(k)];
    c.scaleIndex = ScaleIndex(k);
    c.unit = Unit(Object(k));
    c.name = ObjectName(Object(k));
  }
  d.selected = selected_;
  d.active = active_;
  d.zoom = zoom_;
  d.shift = shift_;
  d.shiftShown = shiftShown_;
  d.cursors = cursors_;
  d.timeReadoutOff = timeReadoutOff_;
  d.valueReadoutOff = valueReadoutOff_;
  d.layout = Layout();
  d.page = page_;
  d.msPerSample = MsPerSample();
  d.language = g_LanguageType.load();
  if (showStamp_)
    d.stamp = runState_ == RunState::Running ? StampText(QDateTime::currentDateTime(), d.language) : stampText_;
  return d;
}

// ---- view actions ----

Repaint OscPage::ToggleCursors() {
  cursors_ = scope::ToggleCursors(cursors_);
  timeReadoutOff_ = valueReadoutOff_ = !cursors_.on;
  return Repaint::Present;
}

Repaint OscPage::ChannelSwitch() {
  const int next = NextShownChannel(active_, shown_);
  if (next >= 1 && next <= kChannels) active_ = selected_ = next;
  drag_ = 0;
  return Repaint::Present;
}

Repaint OscPage::ScaleStep(int delta) {
  if (active_ == 0) {
    SayText(SelectChannelText());
    return Repaint::None;
  }
  SetScaleIndex(active_, StepScaleIndex(ScaleIndex(active_), delta));
  g_ProjectModified.store(1);
  if (runState_ != RunState::Stopped) return Repaint::Present;
  ResetZoom();
  shiftShown_ = false;
  shift_.back = 0;
  return Repaint::Redraw;
}

bool OscPage::Wheel(int delta, Repaint& repaint) {
  repaint = Repaint::None;
  if (active_ == 0 || delta == 0) return false;
  // A turn towards the user scales up, away from the user down.
  SetScaleIndex(active_, StepScaleIndex(ScaleIndex(active_), delta < 0 ? 1 : -1));
  g_ProjectModified.store(1);
  repaint = Repaint::Present;
  if (runState_ == RunState::Stopped) {
    ResetZoom();
    shiftShown_ = false;
    shift_.back = 0;
    repaint = Repaint::Redraw;
  }
  return true;
}

Repaint OscPage::MoveZero(Direction d) {
  if (active_ == 0) return Repaint::None;
  zeroY_[Index(active_)] = scope::MoveZeroRow(zeroY_[Index(active_)], d);
  if (runState_ != RunState::Stopped) return Repaint::Present;
  shiftShown_ = false;
  if (!zoom_.zoomed) shift_.back = 0;
  return Repaint::Redraw;
}

Repaint OscPage::Zoom(ZoomDirection d) {
  // No vertical zoom while sampling.
  if (Busy() || active_ == 0) return Repaint::None;
  const int index = ScaleIndex(active_);
  ZoomStep(zoom_, active_, index, d);
  ZoomAnchor(zoom_, index, store_.Values(active_ - 1));
  shiftShown_ = false;
  return Repaint::Redraw;
}

Repaint OscPage::Shift(ShiftDirection d) {
  if (Busy()) return Repaint::None;
  ShiftStep(shift_, active_, timeGainIndex(), d, Layout(), page_, store_.Count());
  shiftShown_ = true;
  return Repaint::Redraw;
}

bool OscPage::HeldPress(int button, Repaint& repaint) {
  repaint = Repaint::None;
  if (active_ == 0) {
    SayText(SelectChannelText());
    return false;
  }
  repaint = HeldRepeat(button);
  return true;
}

Repaint OscPage::HeldRepeat(int button) {
  switch (button) {
    case 1900: return MoveZero(Direction::Up);
    case 1897: return MoveZero(Direction::Down);
    case 1892: return Zoom(ZoomDirection::In);
    case 1893: return Zoom(ZoomDirection::Out);
    case 1912: return Shift(ShiftDirection::Back);
    case 1913: return Shift(ShiftDirection::Ahead);
    default: return Repaint::None;
  }
}

Repaint OscPage::SetTimeGain(int index) {
  if (Busy()) return Repaint::None;
  g_ScopeTimeGainIndex = static_cast<uint32_t>(std::clamp(index, 0, kTimeGainCount - 1));
  const SweepLayout layout = Layout();
  lastSweep_ = store_.Relayout(layout.samplesPerSweep, layout.left, layout.right);
  page_ = 0;
  sweepBarEnabled_ = true;
  g_ProjectModified.store(1);
  shiftShown_ = false;
  if (!zoom_.zoomed) shift_.back = 0;
  return Repaint::Redraw;
}

Repaint OscPage::SweepBar(SweepBarAction a, int thumb) {
  page_ = SweepBarPosition(a, page_, thumb, lastSweep_);
  g_ProjectModified.store(1);
  shiftShown_ = false;
  if (!zoom_.zoomed) shift_.back = 0;
  return Repaint::Redraw;
}

Repaint OscPage::LeftPress(int x, int y) {
  leftDown_ = true;
  active_ = 0;
  std::array<float, kChannels> rows{};
  for (int k = 0; k < kChannels; ++k) rows[static_cast<std::size_t>(k)] = MarkerRow(zeroY_[static_cast<std::size_t>(k)]);
  const int hit = HitMarker(x, y, rows, shown_, selected_);
  if (hit != 0) drag_ = active_ = selected_ = hit;
  dragCursor_ = cursors_.on ? HitCursor(x, y, cursors_) : 0;
  lastX_ = x;
  lastY_ = y;
  return Repaint::Present;
}

Repaint OscPage::MouseMove(int x, int y) {
  Repaint r = Repaint::None;
  if (middleDown_) {
    if (active_ != 0) r = Zoom(y < lastY_ ? ZoomDirection::In : ZoomDirection::Out);
  } else if (leftDown_) {
    const auto dx = static_cast<float>(x - lastX_);
    const auto dy = static_cast<float>(y - lastY_);
    if (drag_ != 0) {
      zeroY_[Index(drag_)] = DragZeroRow(zeroY_[Index(drag_)], dy);
      r = Repaint::Present;
      if (runState_ == RunState::Stopped) {
        shiftShown_ = false;
        if (!zoom_.zoomed) shift_.back = 0;
        r = Repaint::Redraw;
      }
    } else if (dragCursor_ == 1) {
      cursors_.time1X = DragTimeCursor(cursors_.time1X, dx);
      r = Repaint::Present;
    } else if (dragCursor_ == 2) {
      cursors_.time2X = DragTimeCursor(cursors_.time2X, dx);
      r = Repaint::Present;
    } else if (dragCursor_ == 3) {
      cursors_.value1Y = DragValueCursor(cursors_.value1Y, dy);
      r = Repaint::Present;
    } else if (dragCursor_ == 4) {
      cursors_.value2Y = DragValueCursor(cursors_.value2Y, dy);
      r = Repaint::Present;
    }
  }
  lastX_ = x;
  lastY_ = y;
  return r;
}

void OscPage::LeftRelease() {
  leftDown_ = false;
  drag_ = 0;
  dragCursor_ = 0;
}

Repaint OscPage::ShowChannel(int k, bool on) {
  shown_[Index(k)] = on;
  g_ProjectModified.store(1);
  return Repaint::Present;
}

Repaint OscPage::ChannelObject(int k, int selection) {
  const int object = selection >= 0 && selection < objectCount() ? selection : 0;
  if (object == Object(k)) return Repaint::None;
  SetObject(k, object);
  g_ProjectModified.store(1);
  if (Busy()) return Repaint::Present;
  store_.ClearChannel(k - 1);
  shiftShown_ = false;
  if (!zoom_.zoomed) shift_.back = 0;
  return Repaint::Redraw;
}

void OscPage::SetSpeedUnit(int selection) {
  speedUnit_ = selection == 1 ? 1 : 0;
  g_ProjectModified.store(1);
}

void OscPage::SetCaptureMode(bool capture) {
  if (!HasCapture(family_) || Busy() || captureMode() == capture) return;
  g_ProjectModified.store(1);
  g_ScopeCaptureMode = capture ? 1 : 0;
  // The other mode's recording is not this one's: an empty plot.
  store_.Reset({}, kPlotLeft);
  everDrawn_ = {};
  page_ = lastSweep_ = 0;
  sweepBarEnabled_ = false;
  ResetZoom();
  shift_ = ShiftState{};
  shiftShown_ = false;
  if (capture) {
    savedShow4_ = shown_[3];
    shown_[3] = false;
  } else {
    shown_[3] = savedShow4_;
  }
}

// ---- the run ----

bool OscPage::RunButton(std::function<void()> ended) {
  const runtime::Interlocks il = runtime::TakeInterlocks();
  RunButtonState st;
  st.statusMonitor = il.statusMonitorRunning;
  st.ioMonitor = il.ioMonitorRunning;
  st.ioForce = il.ioForceMode;
  if (run_->Running()) {
    if (const auto refusal = RunStopRefusal(st)) {
      SayText(*refusal);
      return false;
    }
    run_->RequestStop(StreamStop::Button);
    return true;
  }
  st.driveConnected = il.driveConnected;
  st.driveFault = il.driveFault;
  st.jogOrHoming = il.OtherOperation();
  st.baud = g_BaudRate;
  st.protocol = g_ProtocolMode;
  st.anyChannelShown = std::any_of(shown_.begin(), shown_.end(), [](bool b) { return b; });
  st.periodText = PeriodText();
  st.family = family_;
  if (captureMode()) st.family = Family::None;  // the capture runs elsewhere
  if (const auto refusal = RunStartRefusal(st)) {
    SayText(*refusal);
    return false;
  }

  RunPlan plan;
  plan.settings.family = family_;
  plan.settings.productLine = g_ProductLine.load();
  std::array<int, kChannels> objects{};
  for (int k = 1; k <= kChannels; ++k) {
    SetObject(k, Object(k));
    objects[Index(k)] = Object(k);
    plan.settings.objects[Index(k)] = static_cast<uint32_t>(Object(k));
  }
  plan.settings.shown = shown_;
  plan.settings.speedUnit = static_cast<uint8_t>(speedUnit_);
  plan.settings.triggerObject = g_ScopeTriggerObject;
  const bool rtu57600 = st.protocol == 1 && st.baud == 57600;
  plan.timing = PollTimingOf(family_, static_cast<uint16_t>(g_ScopePollPeriodMs), objects, shown_, rtu57600);
  if (plan.timing.periodMs != static_cast<uint16_t>(g_ScopePollPeriodMs)) {
    g_ScopePollPeriodMs = static_cast<uint16_t>(plan.timing.periodMs);
    form_.ShowValues();
  }
  plan.settings.periodMs = static_cast<uint16_t>(g_ScopePollPeriodMs);
  g_ScopeFastStream = family_ == Family::Drive200 && plan.timing.shortFrame ? 1 : 0;
  plan.protocol = st.protocol;
  plan.decode.speedUnit = static_cast<uint8_t>(speedUnit_);
  plan.decode.motorRatedCurrent = g_MotorRatedCurrentF803;
  plan.layout = LayoutFor(timeGainIndex(), false, kPlotLeft, kPlotRight);

  comm::IRegisterLink& ops = ops_ ? *ops_ : static_cast<comm::IRegisterLink&>(TheActiveLink());
  comm::IRegisterLink* stream = stream_;
  std::function<bool()> prepare;
  if (!stream) {
    // The local serial port when the project names one, else the
    // register link of the process (the cloud tunnel).
    if (comm::g_DriveLink.IsOpen() || !g_ComPortName.get().isEmpty()) {
      stream = &comm::g_DriveLink;
      plan.station = g_StationAddress;
      prepare = [] { return comm::g_DriveLink.IsOpen() || comm::g_DriveLink.OpenAndReport() == 0; };
    } else {
      stream = &TheActiveLink();
    }
  }

  // A new recording, the servo's and family 200's scales by object.
  if (family_ == Family::Servo || family_ == Family::Drive200)
    for (int k = 1; k <= kChannels; ++k) SetScaleIndex(k, DefaultScaleIndex(family_, Object(k)));
  BeginRecording();
  tickMs_ = plan.timing.tickMs;
  ended_ = std::move(ended);
  if (!run_->Start(plan, ops, *stream, [this](RunEnd e) { AfterRunEnded(e); }, prepare)) {
    runState_ = previousState_;
    return false;
  }
  return true;
}

void OscPage::AfterRunEnded(RunEnd end) {
  if (end == RunEnd::NotStarted && store_.Count() == 0) {
    runState_ = previousState_ == RunState::NeverRun ? RunState::NeverRun : RunState::Stopped;
    everDrawn_ = {};
  } else {
    runState_ = RunState::Stopped;
  }
  measuredMs_ = run_->MeasuredMsPerSample();
  lastSweep_ = Layout().LastSweep(store_.Count());
  page_ = lastSweep_;
  sweepBarEnabled_ = true;
  if (ended_) ended_();
}

void OscPage::Close() {
  // The view that asked to hear of the run's end is going away.
  ended_ = nullptr;
  captureChanged_ = nullptr;
  if (capture_->Running()) {
    capture_->RequestStop();
    capture_->Join();
  }
  if (!run_->Running()) return;
  run_->RequestStop(StreamStop::PageClose);
  run_->Join();
}

// ---- the triggered capture ----

QString OscPage::StatusText() const {
  if (!status_) return {};
  const msg::Bilingual b = CaptureStatusText(*status_);
  return langtext::Pick(b.zh, b.en);
}

bool OscPage::CaptureCommand(CaptureKind kind, std::function<void(CaptureStatus)> changed) {
  if (!captureMode() || !commandReady(kind)) return false;
  if (capturing()) {
    // The running capture's own command stops it; the other one is not
    // ready meanwhile.
    if (kind != captureKind_) return false;
    capture_->RequestStop();
    (kind == CaptureKind::Continuous ? singleReady_ : continuousReady_) = true;
    status_ = CaptureStatus::Stopped;
    if (captureChanged_) captureChanged_(CaptureStatus::Stopped);
    return true;
  }
  if (run_->Running()) return false;

  const runtime::Interlocks il = runtime::TakeInterlocks();
  CaptureStartState st;
  st.driveFault = il.driveFault;
  st.jogOrHoming = il.OtherOperation();
  st.statusMonitor = il.statusMonitorRunning;
  st.ioMonitor = il.ioMonitorRunning;
  st.ioForce = il.ioForceMode;
  st.model = model_;
  st.baud = g_BaudRate;
  st.protocol = g_ProtocolMode;
  st.anyChannelShown = std::any_of(shown_.begin(), shown_.end(), [](bool b) { return b; });
  st.driveConnected = il.driveConnected;
  if (const auto refusal = CaptureStartRefusal(st)) {
    SayText(*refusal);
    return false;
  }
  // A capture stopped a moment ago may still be writing its end to the
  // drive: the new one begins after it.
  if (capture_->Running()) capture_->Join();

  CaptureRunPlan plan;
  plan.family = family_;
  plan.productLine = g_ProductLine.load();
  plan.model = model_;
  plan.kind = kind;
  for (int k = 1; k <= kChannels; ++k) {
    SetObject(k, Object(k));
    plan.trigger.objects[Index(k)] = static_cast<uint32_t>(Object(k));
  }
  plan.trigger.sampleTime = g_ScopeTriggerSampleTime;
  plan.trigger.triggerObject = g_ScopeTriggerObject;
  plan.trigger.triggerValue = g_ScopeTriggerValue;
  plan.trigger.triggerMode = g_ScopeTriggerMode;
  plan.trigger.speedUnit = static_cast<uint8_t>(speedUnit_);
  plan.shown = shown_;
  plan.protocol = st.protocol;
  plan.decode.speedUnit = static_cast<uint8_t>(speedUnit_);
  plan.decode.motorRatedCurrent = g_MotorRatedCurrentF803;
  // One capture is one sweep.
  g_ScopeTimeGainIndex = static_cast<uint32_t>(kDefaultTimeGainIndex);
  plan.layout = LayoutFor(kDefaultTimeGainIndex, true, kPlotLeft, kPlotRight);

  comm::IRegisterLink& ops = ops_ ? *ops_ : static_cast<comm::IRegisterLink&>(TheActiveLink());
  static DriveLinkScopeSerial programSerial(comm::g_DriveLink);
  ScopeSerial& serial = serial_ ? *serial_ : programSerial;
  std::function<bool()> prepare;
  if (!serial_) prepare = [] { return comm::g_DriveLink.IsOpen() || comm::g_DriveLink.OpenAndReport() == 0; };

  BeginRecording();
  captureKind_ = kind;
  (kind == CaptureKind::Continuous ? singleReady_ : continuousReady_) = false;
  captureChanged_ = std::move(changed);
  status_ = CaptureStatus::Configuring;
  if (!capture_->Start(
          plan, ops, serial,
          [this](CaptureStatus s) {
            status_ = s;
            if (captureChanged_) captureChanged_(s);
          },
          [this](CaptureRunEnd e) { AfterCaptureEnded(e); }, prepare)) {
    singleReady_ = continuousReady_ = true;
    runState_ = previousState_;
    return false;
  }
  return true;
}

void OscPage::BeginRecording() {
  const QDateTime now = QDateTime::currentDateTime();
  stampTime_ = now;
  startText_ = StampText(now, g_LanguageType.load());
  stampText_ = startText_;
  showStamp_ = true;
  ResetZoom();
  shift_ = ShiftState{};
  shiftShown_ = false;
  store_.Reset({}, kPlotLeft);
  everDrawn_ = shown_;
  page_ = lastSweep_ = 0;
  sweepBarEnabled_ = false;
  active_ = drag_ = 0;
  previousState_ = runState_;
  runState_ = RunState::Running;
  measuredMs_ = 0.0;
}

void OscPage::AfterCaptureEnded(CaptureRunEnd end) {
  singleReady_ = continuousReady_ = true;
  status_ = end == CaptureRunEnd::Failed ? CaptureStatus::Failed : CaptureStatus::Stopped;
  if (end == CaptureRunEnd::NotStarted && store_.Count() == 0) {
    runState_ = previousState_ == RunState::NeverRun ? RunState::NeverRun : RunState::Stopped;
    everDrawn_ = {};
  } else {
    runState_ = RunState::Stopped;
  }
  lastSweep_ = Layout().LastSweep(store_.Count());
  page_ = lastSweep_;
  sweepBarEnabled_ = true;
  if (captureChanged_) captureChanged_(*status_);
}

// ---- cursor context menu ----

namespace {

// Switches one readout of the cursors (value or time): back on, its two
// cursors stand at `shownAt` and 20 before it; off, both are hidden, and
// the cursors go off once the other readout is off too.
void SwitchReadout(bool& readoutOff, float& first, float& second, float shownAt, float hiddenAt, bool otherOff,
                   bool& cursorsOn) {
  if (readoutOff) {
    readoutOff = false;
    first = shownAt;
    second = first - 20.0f;
  } else {
    readoutOff = true;
    first = second = hiddenAt;
    if (otherOff) cursorsOn = false;
  }
}

}  // namespace

Repaint OscPage::AmplitudeCursorCommand() {
  SwitchReadout(valueReadoutOff_, cursors_.value1Y, cursors_.value2Y,
                kValueCursorMax - static_cast<float>(kPlotOffsetY) - 50.0f, kHiddenValueCursorY, timeReadoutOff_,
                cursors_.on);
  return Repaint::Present;
}

Repaint OscPage::TimeCursorCommand() {
  SwitchReadout(timeReadoutOff_, cursors_.time1X, cursors_.time2X,
                kTimeCursorMax - static_cast<float>(kCursorOffsetX) - 50.0f, kHiddenTimeCursorX, valueReadoutOff_,
                cursors_.on);
  return Repaint::Present;
}

// ---- files ----

QString OscPage::StartFolder() const {
  QString folder;
  if (profile_) folder = profile_->GetProfileString(QStringLiteral("Vek_DefaultPath"), QStringLiteral("IOSC_ProjectPath"));
  if (folder.isEmpty())
    folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + QStringLiteral("/Velmora");
  return folder;
}

void OscPage::RememberFolder(const QString& chosenPath) {
  if (!profile_ || chosenPath.isEmpty()) return;
  profile_->WriteProfileString(QStringLiteral("Vek_DefaultPath"), QStringLiteral("IOSC_ProjectPath"),
                               QFileInfo(chosenPath).absolutePath());
}

QString OscPage::DefaultFileName(FileKind kind, const QString& folder) const {
  QString prefix = QString::fromLatin1(FilePrefix(model_));
  const bool servo = model_ <= 2;
  const bool realTimeSuffix = !captureMode() && (servo || (model_ == 100 && kind != FileKind::Picture));
  if (realTimeSuffix) prefix += langtext::Pick(QStringLiteral("实时"), QStringLiteral(" Real"));
  QString base, ext;
  switch (kind) {
    case FileKind::Waveform:
      base = langtext::Pick(QStringLiteral("示波器文件"), QStringLiteral(" Oscilloscope File"));
      ext = QStringLiteral(".vog");
      break;
    case FileKind::Sheet:
      base = langtext::Pick(QStringLiteral("波形数据表"), QStringLiteral(" Wave Date List"));
      ext = QStringLiteral(".xls");
      break;
    case FileKind::Picture:
      base = langtext::Pick(QStringLiteral("示波器图片"), QStringLiteral(" Oscilloscope Picture"));
      ext = QStringLiteral(".bmp");
      break;
  }
  for (int n = 1;; ++n) {
    const QString name = prefix + base + QString::number(n) + ext;
    if (!QFileInfo::exists(QDir(folder).filePath(name))) return name;
  }
}

QString OscPage::FileTitle(FileKind kind, bool save) const {
  switch (kind) {
    case FileKind::Waveform:
      return save ? langtext::Pick(QStringLiteral("示波器文件保存"), QStringLiteral("Oscilloscope Files saves as"))
                  : langtext::Pick(QStringLiteral("导入示波器文件"), QStringLiteral("Inport the oscilloscope file"));
    case FileKind::Sheet:
      return langtext::Pick(QStringLiteral("波形数据表保存"), QStringLiteral("Wave Data List saves as"));
    case FileKind::Picture:
      return langtext::Pick(QStringLiteral("示波器截图保存"), QStringLiteral("Oscilloscope screenshot saves as"));
  }
  return {};
}

QString OscPage::FileFilter(FileKind kind, bool save) const {
  switch (kind) {
    case FileKind::Waveform:
      return save ? QStringLiteral("(*.vog)")
                  : langtext::Pick(QStringLiteral("示波器文件 (*.vog)"), QStringLiteral("Oscilloscope (*.vog)"));
    case FileKind::Sheet:
      return langtext::Pick(QStringLiteral("波形数据文件 (*.xls)"), QStringLiteral("Wave Date File (*.xls)"));
    case FileKind::Picture: return QStringLiteral("BMP Files (*.bmp)");
  }
  return {};
}

WaveformSettings OscPage::CurrentSettings() const {
  WaveformSettings s;
  s.pollPeriodMs = g_ScopePollPeriodMs;
  s.triggerSampleTime = g_ScopeTriggerSampleTime;
  s.triggerObject = g_ScopeTriggerObject;
  s.triggerValue = g_ScopeTriggerValue;
  s.triggerMode = g_ScopeTriggerMode;
  for (int k = 1; k <= kChannels; ++k) {
    s.everDrawn[Index(k)] = everDrawn_[Index(k)] ? 1 : 0;
    s.objects[Index(k)] = static_cast<uint32_t>(Object(k));
    s.scaleIndex[Index(k)] = ScaleIndex(k);
  }
  if (stampTime_.isValid()) {
    const QDate d = stampTime_.date();
    const QTime t = stampTime_.time();
    s.start = {static_cast<uint16_t>(d.year()), static_cast<uint16_t>(d.month()), static_cast<uint16_t>(d.day()),
               static_cast<uint16_t>(t.hour()), static_cast<uint16_t>(t.minute()), static_cast<uint16_t>(t.second())};
  }
  s.startText = startText_;
  // The slider's position: a stored index beyond the table would make a
  // file no reader takes.
  s.timeGainIndex = timeGainIndex();
  s.zeroY = zeroY_;
  s.captureMode = captureMode() ? 1 : 0;
  return s;
}

void OscPage::ApplySettings(const WaveformSettings& s) {
  g_ScopePollPeriodMs = s.pollPeriodMs;
  g_ScopeTriggerSampleTime = s.triggerSampleTime;
  g_ScopeTriggerObject = s.triggerObject;
  g_ScopeTriggerValue = s.triggerValue;
  g_ScopeTriggerMode = s.triggerMode;
  for (int k = 1; k <= kChannels; ++k) {
    everDrawn_[Index(k)] = s.everDrawn[Index(k)] != 0;
    SetObject(k, static_cast<int>(s.objects[Index(k)]));
    SetScaleIndex(k, s.scaleIndex[Index(k)]);
  }
  g_ScopeTimeGainIndex = static_cast<uint32_t>(s.timeGainIndex);
  g_ScopeCaptureMode = s.captureMode;
  zeroY_ = s.zeroY;
  startText_ = s.startText;
  stampText_ = s.startText;
  const QDate d(s.start[0], s.start[1], s.start[2]);
  const QTime t(s.start[3], s.start[4], s.start[5]);
  stampTime_ = d.isValid() && t.isValid() ? QDateTime(d, t) : QDateTime();
}

bool OscPage::SaveWaveform(const QString& path) {
  if (Busy() || path.isEmpty()) return false;
  const SaveStatus status = SaveWaveformFile(path, CurrentSettings(), store_);
  SayText(status == SaveStatus::Ok ? SaveSuccessText() : SaveFailureText(status));
  return status == SaveStatus::Ok;
}

bool OscPage::ImportWaveform(const QString& path) {
  if (Busy() || path.isEmpty()) return false;
  WaveformSettings s;
  const LoadStatus status = LoadWaveformFile(path, family_, s, store_);
  if (status != LoadStatus::Ok) {
    const msg::Bilingual text = LoadFailureText(status);
    if (!text.zh.isEmpty()) SayText(text);
    return false;
  }
  ApplySettings(s);
  form_.ShowValues();
  // The recording's x positions follow this plot and its time gain.
  const SweepLayout layout = Layout();
  lastSweep_ = store_.Relayout(layout.samplesPerSweep, layout.left, layout.right);
  page_ = 0;
  sweepBarEnabled_ = true;
  runState_ = RunState::Stopped;
  measuredMs_ = 0.0;
  ResetZoom();
  shift_ = ShiftState{};
  shiftShown_ = false;
  // The controls follow the recording's mode: a capture leaves channel 4 out.
  shown_[3] = !captureMode();
  SayText(LoadSuccessText());
  g_ProjectModified.store(1);
  return true;
}

bool OscPage::ExportSheet(const QString& path) {
  if (Busy() || path.isEmpty()) return false;
  const int n = store_.Count();
  if (n < 1) {
    SayText(ScopeText(commtext::kExportEmpty.zh, commtext::kExportEmpty.en));
    return false;
  }
  if (QFileInfo(path).suffix().compare(QStringLiteral("xls"), Qt::CaseInsensitive) != 0) {
    SayText(ScopeText(commtext::kFileNotWritten.zh, commtext::kFileNotWritten.en));
    return false;
  }
  if (platform::GetExcelDriverName().isEmpty()) {
    SayText(ScopeText("没有安装Excel!\n请先安装Excel软件才能使用导出功能!",
                      "No Excel software!\nPlease install Excel software firstly!"));
    return false;
  }
  QStringList header = {QStringLiteral("SN"), QStringLiteral("Time(ms)")};
  for (int k = 1; k <= kChannels; ++k) header << QStringLiteral("CH%1:").arg(k) + ObjectName(Object(k));
  const bool capture = captureMode();
  const double step = capture ? CaptureMsPerSample(family_, g_ScopeTriggerSampleTime)
                              : static_cast<double>(static_cast<uint16_t>(g_ScopePollPeriodMs));
  // One row per sample; a sheet holds at most 65535 of them, the rest go
  // on to further sheets.
  constexpr int kRowsPerSheet = platform::kXlsMaxRows - 1;
  std::vector<platform::SheetContent> sheets;
  std::array<std::span<const float>, kChannels> values;
  for (int k = 0; k < kChannels; ++k) values[static_cast<std::size_t>(k)] = store_.Values(k);
  double t = 0.0;
  std::vector<QStringList> rows;
  for (int i = 0; i < n; ++i) {
    if (capture && i % 1000 == 0) t = 0.0;
    t += step;
    QStringList row;
    row.reserve(6);
    row << QString::number(i) << QString::asprintf("%.2f", t);
    for (int k = 0; k < kChannels; ++k)
      row << QString::asprintf("%.2f", static_cast<double>(values[static_cast<std::size_t>(k)][static_cast<std::size_t>(i)]));
    rows.push_back(std::move(row));
    if (static_cast<int>(rows.size()) == kRowsPerSheet || i == n - 1) {
      const QString name = sheets.empty() ? QStringLiteral("Wave Datas")
                                          : QStringLiteral("Wave Datas %1").arg(sheets.size() + 1);
      sheets.push_back(platform::SheetContent::FromTexts(name, header, rows));
      rows.clear();
    }
  }
  const bool existed = QFileInfo::exists(path);
  if (!platform::WriteXls(path, sheets)) {
    SayText(existed ? ScopeText(commtext::kFileNotReplaced.zh, commtext::kFileNotReplaced.en)
                    : ScopeText(commtext::kFileNotWritten.zh, commtext::kFileNotWritten.en));
    return false;
  }
  SayText(ScopeText(commtext::kExportDone.zh, commtext::kExportDone.en));
  return true;
}

}  // namespace scope
