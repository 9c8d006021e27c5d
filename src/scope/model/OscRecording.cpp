/*
 * Keeps the state, start time and stamp of the shown recording, and resets the view and store to
 * match when a run begins. Begin and Ended form a pair around a run or capture; StartFailed takes
 * the place of Ended when the start itself fails. It also supplies the register links for
 * configuration writes.
 */
#include "scope/model/OscRecording.h"

#include "core/AppGlobals.h"

namespace scope {

namespace {

// Language 0 puts the year first, as in 2024-05-01 10:20:30; other languages give 01/05/2024
// 10:20:30, day before month.
QString StampText(const QDateTime& t, uint8_t language) {
  const QDate d = t.date();
  const QTime c = t.time();
  if (language == 0)
    return QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d", d.year(), d.month(), d.day(), c.hour(), c.minute(),
                             c.second());
  return QString::asprintf("%02d/%02d/%04d %02d:%02d:%02d", d.day(), d.month(), d.year(), c.hour(), c.minute(),
                           c.second());
}

// Looks the active link up on each call, so a reference kept over a long time follows a change of
// the process's link.
class ActiveLink : public comm::IRegisterLink {
 public:
  comm::LinkReply Exchange(const comm::LinkRequest& r) override { return comm::ActiveRegisterLink().Exchange(r); }
  comm::BlockReply WriteBlock(uint16_t start, const std::vector<uint16_t>& v) override {
    return comm::ActiveRegisterLink().WriteBlock(start, v);
  }
};

}  // namespace

comm::IRegisterLink& ProcessRegisterLink() {
  static ActiveLink link;
  return link;
}

comm::IRegisterLink& ConfigurationLink(comm::IRegisterLink* ops) { return ops ? *ops : ProcessRegisterLink(); }

QString OscRecording::Stamp(uint8_t language) const {
  if (!showStamp_) return {};
  return state_ == RunState::Running ? StampText(QDateTime::currentDateTime(), language) : stampText_;
}

void OscRecording::Reset() {
  state_ = RunState::NeverRun;
  startText_.clear();
  showStamp_ = false;
  measuredMs_ = 0.0;
}

void OscRecording::Begin() {
  const QDateTime now = QDateTime::currentDateTime();
  startTime_ = now;
  startText_ = StampText(now, g_LanguageType.load());
  stampText_ = startText_;
  showStamp_ = true;
  view_.ResetZoomAndShift();
  store_.Reset({}, kPlotLeft);
  view_.everDrawn = view_.shown;
  view_.page = view_.lastSweep = 0;
  view_.sweepBarEnabled = false;
  view_.active = view_.drag = 0;
  // Saved before the state is overwritten; StartFailed and Ended need it to undo a run that
  // recorded nothing.
  previous_ = state_;
  state_ = RunState::Running;
  measuredMs_ = 0.0;
}

void OscRecording::Ended(bool notStarted) {
  if (notStarted && store_.Count() == 0) {
    // Nothing was sampled, and Begin had already emptied the store. The earlier state comes back,
    // except that it can never be Running again, and the channels Begin marked as drawn are
    // cleared.
    state_ = previous_ == RunState::NeverRun ? RunState::NeverRun : RunState::Stopped;
    view_.everDrawn = {};
  } else {
    state_ = RunState::Stopped;
  }
  // Counted from the samples with the layout in force now, so a time gain changed during the run
  // is taken into account.
  view_.lastSweep = settings_.Layout().LastSweep(store_.Count());
  view_.page = view_.lastSweep;
  view_.sweepBarEnabled = true;
}

void OscRecording::Loaded(const QString& startText, const QDateTime& start) {
  startText_ = startText;
  stampText_ = startText;
  startTime_ = start;
  state_ = RunState::Stopped;
  measuredMs_ = 0.0;
}

}  // namespace scope
