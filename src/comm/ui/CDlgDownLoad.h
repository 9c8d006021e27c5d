#pragma once
// The long-transfer dialog (resource 315): every transfer too long for one
// request runs here on the dialog's worker, chosen by the type the caller
// makes it with: a cam table (1), a built-in PLC program (2), a parameter
// restore (3) or backup (4) through the cloud server, a factory
// configuration (5). The caller fills the members its transfer needs, sets
// m_strCaption, calls Prepare and opens it modeless through its transfer
// host (controls::TransferHost), so that the rest of the window (its Stop
// above all) stays reachable while the transfer runs. Start
// arms a 50 ms timer that starts the worker; Stop asks the worker to stop
// before its next data block. A transfer is one sequence of exchanges with
// the drive: it does not start while another runs, and the window's Stop
// cuts it short. The dialog ends by itself when a transfer ends without a
// stop request, and never while its worker runs.

#include "comm/transfer/LongTransfer.h"
#include "core/DriveSequence.h"
#include "platform/WorkerRunner.h"

#include <QDialog>
#include <QTimer>

#include <array>
#include <cstdint>
#include <vector>

class CButtonST;
class QLabel;
class QProgressBar;

class CDlgDownLoad : public QDialog, private comm::ITransferView {
  Q_OBJECT
 public:
  // `type` 1 to 5; any other value makes a cam table transfer (1).
  explicit CDlgDownLoad(int type, QWidget* parent = nullptr);
  ~CDlgDownLoad() override;

  // Sets the dialog up for its type, before it is shown; its end is
  // QDialog::finished.
  void Prepare();
  int type() const { return type_; }

  // The type guard alone: 0 when the connected drive matches the project,
  // otherwise the result after its message and the transfer error box.
  static int ProbeLink();
  // The message box of a transfer result code (none for 0).
  static void ShowTransferError(int code);

  // Where the transfers go (default: the program's register link and cloud
  // tunnel), the drive constants and the pauses; for tests.
  static void SetTransferTargets(comm::IRegisterLink* link, comm::CloudTunnel* tunnel);
  static void SetPauseFunction(std::function<void(int ms)> pause);

  // Members the callers fill and read.
  std::array<int32_t, 900> m_nValues{};
  int m_nByteCount = 0;
  QString m_strCaption;
  uint16_t m_wDataModel = 0;
  int m_nResult = 0;
  uint8_t m_nPercent = 0;
  std::vector<uint16_t> m_arrAddress;
  std::vector<uint16_t> m_arrValue;
  std::vector<uint16_t> m_arrStage;
  std::vector<uint16_t> m_arrHeader;

  int m_bStopped = 1;
  int m_bCanClose = 1;
  bool paused() const { return paused_; }
  bool workerRunning() const { return worker_.Running(); }
  // Whether the worker's start (50 ms after Start) is still to come.
  bool workerStartPending() const { return timer3_.isActive(); }
  // Whether Stop (or the dialog's end) asked the current transfer to stop.
  bool stopRequested() const { return stop_.Requested(); }

 public slots:
  void OnStartStop();
  void OnCancelButton();

 public slots:
  void reject() override;
  void accept() override;

 protected:
  void closeEvent(QCloseEvent* e) override;

 private:
  void StartWorker();
  void Finished(const comm::TransferOutput& out, const comm::TransferStop& stop);
  void ShowButtons(bool running);
  void AnimationStep();
  bool BackupOrRestore() const { return type_ == 3 || type_ == 4; }

  // The transfer's view, from the worker.
  void SetProgress(int percent) override;
  void SetPaused() override;
  void SetAnimationTexts(const QString& t1, const QString& t2, const QString& t3) override;
  void SetAnimationRunning(bool running) override;

  int type_ = 1;
  bool paused_ = false;
  bool closePending_ = false;
  bool animationStarted_ = false;
  int animationStep_ = 0;
  // A new one at every Start: a stopped transfer that is still finishing
  // its request stays stopped when Start is pressed again.
  comm::TransferStop stop_;
  drive::Sequence sequence_;  // the running transfer's
  platform::WorkerRunner worker_;
  QTimer timer3_;
  QTimer animation_;
  QProgressBar* progress1004_ = nullptr;
  CButtonST* start1005_ = nullptr;
  CButtonST* cancel1006_ = nullptr;
  QLabel* label1114_ = nullptr;
  QLabel* anim_[3] = {};
  QWidget* frames_ = nullptr;  // where the animation's texts take turns
};
