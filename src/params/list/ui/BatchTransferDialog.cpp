#include "params/list/ui/BatchTransferDialog.h"

#include "core/DriveSequence.h"

#include "comm/CommMessages.h"
#include "comm/CommSettings.h"
#include "controls/base/CButtonST.h"
#include "core/AppGlobals.h"
#include "core/LanguageTexts.h"
#include "platform/HttpClient.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include <mutex>

using langtext::Pick;

namespace paramsui {

namespace {

std::mutex g_probeMutex;
std::function<bool()> g_probe;

std::function<bool()> Probe() {
  std::lock_guard lock(g_probeMutex);
  if (g_probe) return g_probe;
  // A connection attempt with a handle of its own: the tunnel's exchange
  // lock is never waited for.
  return [] {
    platform::HttpClient client(g_CloudServerUrl.get().toStdString());
    return client.Reachable(2000);
  };
}

}  // namespace

void BatchTransferDialog::SetReachabilityProbe(std::function<bool()> probe) {
  std::lock_guard lock(g_probeMutex);
  g_probe = std::move(probe);
}

BatchTransferDialog::BatchTransferDialog(std::shared_ptr<params::list::BatchJob> job, const QString& title,
                                         BatchDialogSpec spec, QWidget* parent)
    : kit::FormDialog(parent), job_(std::move(job)), spec_(spec) {
  setWindowTitle(title);
  setFont(kit::FormFont());
  kit::PaintWhite(this);
  SetEnterKey(spec_.enterStartsAndStops ? EnterKey::DefaultButton : EnterKey::Nothing);
  label_ = kit::MakeLabel(this, spec_.labelId, QString());
  bar_ = new QProgressBar(this);
  bar_->setObjectName(kit::IdName(spec_.progressId));
  bar_->setRange(0, 100);
  bar_->setValue(0);
  bar_->setTextVisible(false);
  start_ = kit::MakeButton(this, spec_.startId);
  cancel_ = kit::MakeButton(this, spec_.cancelId);
  for (CButtonST* b : {start_, cancel_}) b->setMinimumSize(82, 35);
  start_->setAutoDefault(false);
  start_->setDefault(spec_.enterStartsAndStops);
  cancel_->setAutoDefault(false);
  connect(start_, &QPushButton::clicked, this, &BatchTransferDialog::OnStartStop);
  connect(cancel_, &QPushButton::clicked, this, &BatchTransferDialog::OnCancel);

  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(16, 14, 16, 12);
  auto* row = new QHBoxLayout;
  row->addWidget(label_);
  row->addWidget(bar_, 1);
  root->addLayout(row);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(start_);
  buttons->addWidget(cancel_);
  root->addLayout(buttons);
  setMinimumWidth(340);

  watchdog_.setInterval(500);
  connect(&watchdog_, &QTimer::timeout, this, &BatchTransferDialog::WatchdogTick);
  ShowFaces(false);
}

BatchTransferDialog::~BatchTransferDialog() {
  // A run still going when the dialog goes is stopped, cut short as in
  // EndNow and waited for. While the join serves events, nothing starts
  // again and nothing closes or asks the derived dialog (already destroyed)
  // anything.
  closed_ = true;
  startPending_ = false;
  stop_ = true;
  watchdog_.stop();
  drive::DriveSequence::Instance().Abandon(sequence_.Tag());
  worker_.Abandon();
  probe_.Abandon();
}

void BatchTransferDialog::EndNow() {
  if (closed_) return;
  watchdog_.stop();
  stop_ = true;
  startPending_ = false;
  // Cut short: a read the run waits on is abandoned and its later requests
  // are refused, so the wait lasts at most a write on the line.
  drive::DriveSequence::Instance().Abandon(sequence_.Tag());
  worker_.Abandon();
  probe_.Abandon();
  CloseNow();
}

int BatchTransferDialog::progress() const { return bar_->value(); }

void BatchTransferDialog::ShowFaces(bool running) {
  start_->setText(running ? Pick(QStringLiteral("停止"), QStringLiteral("Stop"))
                          : Pick(QStringLiteral("开始"), QStringLiteral("Start")));
  start_->setProperty("look", running ? QStringLiteral("red") : QStringLiteral("blue"));
  cancel_->setText(Pick(QStringLiteral("取消"), QStringLiteral("Cancel")));
  cancel_->setProperty("look", running ? QStringLiteral("grey") : QStringLiteral("blue"));
  cancel_->setEnabled(!running);
  start_->update();
  cancel_->update();
}

void BatchTransferDialog::OnStartStop() {
  if (closed_) return;
  if (idle_) {
    idle_ = false;
    cancelAllowed_ = false;
    stop_ = false;
    result_ = {};
    bar_->setValue(0);
    ShowFaces(true);
    if (!watchdog_.isActive()) watchdog_.start();
    // A stopped run may still be finishing its entry: this one follows it.
    if (worker_.Running()) {
      startPending_ = true;
      return;
    }
    Launch();
    return;
  }
  // The stop request: the run sees it before its next entry.
  stop_ = true;
  startPending_ = false;
  idle_ = true;
  cancelAllowed_ = true;
  ShowFaces(false);
}

void BatchTransferDialog::Launch() {
  auto out = std::make_shared<params::list::RunResult>();
  auto job = job_;
  // One sequence of exchanges at a time in the program: while another runs
  // the run does not start and the dialog stays idle.
  sequence_ = drive::DriveSequence::Instance().TryAcquire("batch transfer");
  if (sequence_ && worker_.Start(sequence_.Bind([this, job, out] { *out = job->Run(view_, stop_); }), [this, out] {
        sequence_.Release();
        Finished(*out);
      })) {
    return;
  }
  // Not started: the sequence is given back at once, not held while the
  // dialog stays open.
  sequence_.Release();
  stop_ = true;
  idle_ = true;
  cancelAllowed_ = true;
  ShowFaces(false);
}

void BatchTransferDialog::Finished(const params::list::RunResult& r) {
  if (closed_) {
    // The dialog is closed or going away: the run's end changes nothing.
    result_ = r;
    return;
  }
  if (startPending_ && !closePending_) {
    startPending_ = false;
    stop_ = false;
    Launch();
    return;
  }
  result_ = r;
  switch (r.end) {
    case params::list::RunEnd::Completed:
    case params::list::RunEnd::Closed: closePending_ = true; break;
    case params::list::RunEnd::Halted:
      // The run ended on a malformed entry: the faces stay as they are
      // until Stop returns the dialog to idle.
      break;
    case params::list::RunEnd::Stopped: break;
  }
  emit runEnded();
  if (closePending_) CloseNow();
}

void BatchTransferDialog::OnCancel() {
  if (!cancelAllowed_ || closed_) return;
  if (worker_.Running()) {
    // After a stop: the dialog ends once the run has.
    closePending_ = true;
    return;
  }
  CloseNow();
}

void BatchTransferDialog::CloseNow() {
  if (closed_) return;
  closed_ = true;
  watchdog_.stop();
  Closing();
  QDialog::done(QDialog::Rejected);
}

void BatchTransferDialog::WatchdogTick() {
  if (probing_ || closed_) return;
  probing_ = true;
  auto ok = std::make_shared<bool>(true);
  auto probe = Probe();
  probe_.Start([probe, ok] { *ok = probe(); },
               [this, ok] {
                 probing_ = false;
                 if (!*ok) Unreachable();
               });
}

void BatchTransferDialog::Unreachable() {
  if (closed_) return;
  watchdog_.stop();
  stop_ = true;
  startPending_ = false;
  msg::Say(g_LanguageType.load(), commtext::Unreachable());
  if (worker_.Running()) {
    closePending_ = true;
    return;
  }
  CloseNow();
}

void BatchTransferDialog::ShowProgress(int percent) {
  worker_.Post([this, percent] { bar_->setValue(percent); });
}

void BatchTransferDialog::ShowPaused() {
  worker_.Post([this] {
    paused_ = true;
    bar_->setProperty("paused", true);
    bar_->setStyleSheet(QStringLiteral("QProgressBar::chunk { background: #E8C000; }"));
  });
}

void BatchTransferDialog::reject() { OnCancel(); }
void BatchTransferDialog::accept() { OnCancel(); }

void BatchTransferDialog::closeEvent(QCloseEvent* e) {
  if (closed_) {
    e->accept();
    return;
  }
  e->ignore();
  OnCancel();
}

void BatchTransferDialog::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Escape) {
    OnCancel();
    return;
  }
  if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && spec_.enterStartsAndStops) {
    OnStartStop();
    return;
  }
  kit::FormDialog::keyPressEvent(e);
}

bool OpenBatchDialog(controls::TransferHost& host, std::unique_ptr<BatchTransferDialog> dialog,
                     std::function<void(const params::list::RunResult&)> finished) {
  BatchTransferDialog* d = dialog.get();
  return host.Open(
      std::move(dialog),
      [d, finished = std::move(finished)] {
        if (finished) finished(d->result());
      },
      [d] { d->EndNow(); });
}

}  // namespace paramsui
