#pragma once
// The shell of the lists' batch transfer dialogs: a progress bar, a button
// that starts a run and, while it runs, asks it to stop, a Cancel button
// that closes the dialog only while no run is active, and a watchdog that
// closes the dialog when the cloud server can no longer be reached. A run
// (params::list::BatchJob) goes on the dialog's worker; the dialog shows its
// progress and, by how it ended, closes or stays open.
//
// The dialog never ends under a running worker: a stop, the watchdog and
// Cancel after a stop all wait for the run to end, while the window keeps
// painting. Escape is Cancel; Enter does what the subclass says.
//
// A page runs it modeless through its transfer host (OpenBatchDialog), so
// that the rest of the window, the toolbar's Stop above all, takes input
// while a run goes on: a Stop cuts the run's sequence short, its remaining
// requests are refused and the run ends as on failed requests.

#include "controls/TransferHost.h"
#include "controls/base/FormKit.h"
#include "core/DriveSequence.h"
#include "params/list/model/BatchRun.h"
#include "platform/WorkerRunner.h"

#include <QTimer>

#include <atomic>
#include <functional>
#include <memory>

class CButtonST;
class QLabel;
class QProgressBar;

namespace paramsui {

struct BatchDialogSpec {
  int progressId = 0;
  int startId = 0;
  int cancelId = 0;
  int labelId = 0;
  bool enterStartsAndStops = false;  // Enter presses the start / stop button
};

class BatchTransferDialog : public kit::FormDialog {
  Q_OBJECT
 public:
  BatchTransferDialog(std::shared_ptr<params::list::BatchJob> job, const QString& title, BatchDialogSpec spec,
                      QWidget* parent = nullptr);
  ~BatchTransferDialog() override;

  // Asks a run that goes on to stop and cuts it short (a read it waits on
  // is abandoned, its later requests refused), waits for its end, serving
  // events, then closes the dialog as Cancel does. For an owner that goes.
  void EndNow();
  // The result of the last run (a dialog closed before any run: not
  // refreshed, nothing failed).
  const params::list::RunResult& result() const { return result_; }
  // The run state as the faces show it, and whether a worker still runs.
  bool running() const { return !idle_; }
  bool workerBusy() const { return worker_.Running(); }
  bool paused() const { return paused_; }
  bool closed() const { return closed_; }
  int progress() const;

  // The buttons' handlers.
  void OnStartStop();
  void OnCancel();
  // One watchdog check (the 500 ms timer's tick): when the probe finds the
  // server unreachable the run is asked to stop, the message is shown and
  // the dialog closes once the run ended.
  void WatchdogTick();
  bool watchdogActive() const { return watchdog_.isActive(); }

  // How the watchdog checks the server (tests). nullptr: a connection
  // attempt to the cloud server's address, made on a thread of its own.
  static void SetReachabilityProbe(std::function<bool()> probe);

 signals:
  // A run ended (its result is in result()).
  void runEnded();

 public slots:
  void reject() override;
  void accept() override;

 protected:
  void closeEvent(QCloseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  // Called once when the dialog ends (the subclass resets what it set).
  virtual void Closing() {}

  QLabel* label() const { return label_; }
  CButtonST* startButton() const { return start_; }
  CButtonST* cancelButton() const { return cancel_; }

 private:
  // What the run reports through: a plain member that forwards to the
  // dialog, so the run's thread never makes a virtual call on a dialog whose
  // derived part is already being destroyed.
  class RunView : public params::list::IBatchView {
   public:
    explicit RunView(BatchTransferDialog& d) : d_(d) {}
    void SetProgress(int percent) override { d_.ShowProgress(percent); }
    void SetPaused() override { d_.ShowPaused(); }

   private:
    BatchTransferDialog& d_;
  };

  void ShowProgress(int percent);
  void ShowPaused();
  void ShowFaces(bool running);
  void Launch();
  void Finished(const params::list::RunResult& r);
  void CloseNow();
  void Unreachable();

  std::shared_ptr<params::list::BatchJob> job_;
  BatchDialogSpec spec_;
  params::list::RunResult result_;
  RunView view_{*this};
  drive::Sequence sequence_;  // the run's, from its start to its end
  platform::WorkerRunner worker_;
  platform::WorkerRunner probe_;
  std::atomic<bool> stop_{false};
  QTimer watchdog_;
  QProgressBar* bar_ = nullptr;
  CButtonST* start_ = nullptr;
  CButtonST* cancel_ = nullptr;
  QLabel* label_ = nullptr;
  bool idle_ = true;
  bool cancelAllowed_ = true;
  bool startPending_ = false;
  bool closePending_ = false;
  bool probing_ = false;
  bool paused_ = false;
  bool closed_ = false;
};

// Opens a page's batch dialog through the page's transfer host: once it
// closed `finished` takes the run's result. A page that goes while its
// dialog is open ends the run first (EndNow), and `finished` runs then with
// the host going(): it does only what the page's model needs. False when
// the host had one open already (raised instead).
bool OpenBatchDialog(controls::TransferHost& host, std::unique_ptr<BatchTransferDialog> dialog,
                     std::function<void(const params::list::RunResult&)> finished);

}  // namespace paramsui
