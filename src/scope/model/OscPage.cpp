/*
 * Ties the oscilloscope page's parts together over one settings object, one view state and one
 * recording, and passes the caller's sample store on to them. Opening fills the captions, brings
 * the settings into range and then resets view, input, recording and captures. Display() gathers
 * what the plot needs into one value on each call, so the drawing side never holds on to the live
 * state. Closing drops the callbacks and then waits for both kinds of run.
 */
#include "scope/model/OscPage.h"

#include "core/AppGlobals.h"
#include "core/LanguageTexts.h"

#include <QDateTime>

namespace scope {

SampleStore& TheSampleStore() {
  static SampleStore store;
  return store;
}

// gestures_ and files_ get a callback that reads realTime_ and captures_, which are built after
// them, so neither may call it from its constructor.
OscPage::OscPage(uint16_t model, SampleStore& store, comm::IRegisterLink* ops, comm::IRegisterLink* stream,
                 PollClock* clock)
    : settings_(model),
      form_(OscForm(g_ProductLine.load()), model, ops),
      store_(store),
      recording_(settings_, view_, store),
      gestures_(settings_, view_, recording_, store, [this] { return Busy(); }),
      files_(settings_, view_, recording_, store, form_, [this] { return Busy(); }),
      realTime_(settings_, view_, recording_, form_, store, clock, ops, stream),
      captures_(settings_, view_, recording_, store, clock, realTime_.run(), ops) {}

OscPage::~OscPage() { Close(); }

QString OscPage::PeriodText() const { return form_.Text(kOscPeriodEdit); }

QStringList OscPage::SpeedUnitItems() const { return {QStringLiteral("0: 0.1rpm"), QStringLiteral("1: 1rpm")}; }

QString OscPage::SpeedUnitLabel() const {
  return langtext::Pick(QStringLiteral("转速采样精度："), QStringLiteral("Speed sampling precision:"));
}

QString OscPage::ModeText(bool capture) const {
  // The two mode texts sit on neighbouring rows: capture on 65 and real time on 66 for the servo,
  // 55 and 56 otherwise.
  const int row = family() == Family::Servo ? 65 : 55;
  return CaptionRow(capture ? row : row + 1);
}

void OscPage::Open() {
  form_.Open();
  settings_.FillObjects(form_);
  settings_.PutInRange();
  view_.Reset(captureMode());
  gestures_.Reset();
  recording_.Reset();
  captures_.Reset();
  // A run that is still going records into this store, so it is emptied only when idle.
  if (!Busy()) store_.Reset({}, kPlotLeft);
}

ScopeDisplay OscPage::Display() const {
  ScopeDisplay d;
  for (int k = 1; k <= kChannels; ++k) {
    ChannelDisplay& c = d.channels[OscViewState::Index(k)];
    c.drawn = view_.shown[OscViewState::Index(k)];
    c.everDrawn = view_.everDrawn[OscViewState::Index(k)];
    c.zeroY = view_.zeroY[OscViewState::Index(k)];
    c.scaleIndex = ScaleIndex(k);
    c.unit = Unit(Object(k));
    c.name = ObjectName(Object(k));
  }
  d.selected = view_.selected;
  d.active = view_.active;
  d.zoom = view_.zoom;
  d.shift = view_.shift;
  d.shiftShown = view_.shiftShown;
  d.cursors = view_.cursors.positions();
  d.timeReadoutOff = view_.cursors.timeReadoutOff();
  d.valueReadoutOff = view_.cursors.valueReadoutOff();
  d.layout = settings_.Layout();
  d.page = view_.page;
  d.msPerSample = MsPerSample();
  d.language = g_LanguageType.load();
  d.stamp = recording_.Stamp(d.language);
  return d;
}

void OscPage::Close() {
  // The view that asked to hear of the run's end is going away.
  realTime_.ForgetEnd();
  captures_.ForgetChanges();
  captures_.StopAndWait();
  realTime_.StopAndWait();
}

}  // namespace scope
