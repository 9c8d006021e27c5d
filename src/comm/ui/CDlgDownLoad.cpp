#include "comm/ui/CDlgDownLoad.h"

#include "core/AppGlobals.h"
#include "core/RuntimeFlags.h"
#include "project/CORVANProject.h"
#include "project/ProjectStore.h"
#include "comm/CloudTunnel.h"
#include "comm/transfer/TransferMessages.h"
#include "controls/base/CButtonST.h"
#include "controls/base/FormKit.h"
#include "core/LanguageTexts.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <mutex>

using langtext::Pick;

namespace {

std::mutex g_targetsMutex;
comm::IRegisterLink* g_link = nullptr;
comm::CloudTunnel* g_tunnel = nullptr;
std::function<void(int)> g_pause;

}  // namespace

void CDlgDownLoad::SetTransferTargets(comm::IRegisterLink* link, comm::CloudTunnel* tunnel) {
  std::lock_guard<std::mutex> lock(g_targetsMutex);
  g_link = link;
  g_tunnel = tunnel;
}

void CDlgDownLoad::SetPauseFunction(std::function<void(int ms)> pause) {
  std::lock_guard<std::mutex> lock(g_targetsMutex);
  g_pause = std::move(pause);
}

int CDlgDownLoad::ProbeLink() { return comm::ProbeLink(); }
void CDlgDownLoad::ShowTransferError(int code) { comm::ShowTransferError(code); }

CDlgDownLoad::CDlgDownLoad(int type, QWidget* parent) : QDialog(parent), type_(type >= 1 && type <= 5 ? type : 1) {
  setObjectName(QStringLiteral("CDlgDownLoad"));
  kit::PaintWhite(this);
  kit::MakeLabel(this, 1724, QString())->lower();  // the picture
  progress1004_ = new QProgressBar(this);
  progress1004_->setObjectName(kit::IdName(1004));
  progress1004_->setRange(0, 100);
  progress1004_->setValue(0);
  start1005_ = kit::MakeButton(this, 1005);
  cancel1006_ = kit::MakeButton(this, 1006);
  label1114_ = kit::MakeLabel(this, 1114, QStringLiteral("进度："));
  for (int i = 0; i < 3; ++i) anim_[i] = kit::MakeLabel(this, 2551 + i, QStringLiteral("数据备份还原中，请等待..."));
  connect(start1005_, &QPushButton::clicked, this, &CDlgDownLoad::OnStartStop);
  connect(cancel1006_, &QPushButton::clicked, this, &CDlgDownLoad::OnCancelButton);

  auto* root = new QVBoxLayout(this);
  auto* row = new QHBoxLayout;
  row->addWidget(label1114_);
  row->addWidget(progress1004_, 1);
  // The animation's texts are its frames, shown in one place one at a
  // time: stacked, the place as wide as the widest of them whichever
  // shows, so that the dialog keeps one size while they take turns (and
  // never lays them side by side).
  frames_ = new QWidget(this);
  // As tall as a text: the dialog is not made taller for it.
  frames_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  auto* stack = new QStackedLayout(frames_);
  stack->setStackingMode(QStackedLayout::StackAll);
  stack->setContentsMargins(0, 0, 0, 0);
  for (QLabel* a : anim_) stack->addWidget(a);
  row->addWidget(frames_, 1);
  root->addLayout(row);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(start1005_);
  buttons->addWidget(cancel1006_);
  root->addLayout(buttons);

  timer3_.setSingleShot(true);
  connect(&timer3_, &QTimer::timeout, this, &CDlgDownLoad::StartWorker);
  animation_.setInterval(1000);
  connect(&animation_, &QTimer::timeout, this, &CDlgDownLoad::AnimationStep);
}

CDlgDownLoad::~CDlgDownLoad() {
  // A transfer still running when its owner goes is asked to stop and cut
  // short (a read it waits on is abandoned, its later requests refused),
  // then waited for: at most for a write on the line.
  if (worker_.Running()) {
    stop_.Request();
    drive::DriveSequence::Instance().Abandon(sequence_.Tag());
  }
  worker_.Abandon();
}

void CDlgDownLoad::Prepare() {
  setWindowTitle(m_strCaption);
  if (BackupOrRestore()) {
    progress1004_->hide();
    QFont f = font();
    f.setPointSize(f.pointSize() + 1);
    label1114_->setFont(f);
    frames_->show();
    for (QLabel* a : anim_) a->setFont(f), a->show();
    anim_[0]->setText(Pick("未开始", "To start"));
    anim_[1]->setText(QString());
    anim_[2]->setText(QString());
    label1114_->setText(Pick("状态:", "Status:"));
  } else {
    progress1004_->show();
    label1114_->setText(Pick("进度:", "Progress:"));
    frames_->hide();
  }
  animationStarted_ = false;
  stop_ = comm::TransferStop();
  m_bStopped = 1;
  m_bCanClose = 1;
  closePending_ = false;
  ShowButtons(false);
}

void CDlgDownLoad::ShowButtons(bool running) {
  // Blue Start and Cancel when ready; while a transfer runs a red Stop (a
  // grey Start for backup and restore, which cannot stop) and a grey Cancel.
  if (!running) {
    start1005_->setText(Pick("开始", "Start"));
    start1005_->setProperty("look", QStringLiteral("blue"));
    cancel1006_->setProperty("look", QStringLiteral("blue"));
  } else if (BackupOrRestore()) {
    start1005_->setText(Pick("开始", "Start"));
    start1005_->setProperty("look", QStringLiteral("grey"));
    cancel1006_->setProperty("look", QStringLiteral("grey"));
  } else {
    start1005_->setText(Pick("停止", "Stop"));
    start1005_->setProperty("look", QStringLiteral("red"));
    cancel1006_->setProperty("look", QStringLiteral("grey"));
  }
  cancel1006_->setText(Pick("取消", "Cancel"));
}

void CDlgDownLoad::OnStartStop() {
  if (m_bStopped == 1) {
    m_bStopped = 0;
    m_bCanClose = 0;
    stop_ = comm::TransferStop();
    ShowButtons(true);
    if (!BackupOrRestore()) {
      progress1004_->setValue(0);
      paused_ = true;
      progress1004_->setProperty("paused", true);
    }
    m_nResult = 0;
    closePending_ = false;
    timer3_.start(50);
    return;
  }
  if (BackupOrRestore()) return;
  m_bStopped = 1;
  m_bCanClose = 1;
  stop_.Request();
  ShowButtons(false);
}

void CDlgDownLoad::StartWorker() {
  // A stopped transfer may still be finishing its current request.
  if (worker_.Running()) {
    timer3_.start(50);
    return;
  }
  comm::TransferInput in;
  in.type = type_;
  in.camValues = m_nValues;
  in.byteCount = m_nByteCount;
  in.plcImagePath = g_pProject->m_strPlcImagePath;
  in.valueImagePath = g_pProject->m_strFactoryValueImagePath;
  in.includePlc = g_FactoryIncludePlcFile.load() != 0;
  in.includeValues = g_FactoryIncludeValueFile.load() != 0;
  in.includeCam = g_FactoryIncludeCamData.load() != 0;
  in.camFilePath = g_SavedPageTexts[20];
  in.header = m_arrHeader;
  in.addresses = m_arrAddress;
  in.values = m_arrValue;
  comm::IRegisterLink* link;
  comm::CloudTunnel* tunnel;
  std::function<void(int)> pause;
  {
    std::lock_guard<std::mutex> lock(g_targetsMutex);
    link = g_link ? g_link : &comm::ActiveRegisterLink();
    tunnel = g_tunnel ? g_tunnel : &comm::TheCloudTunnel();
    pause = g_pause;
  }
  // One sequence of exchanges with the drive at a time: while another runs
  // the user is told and the dialog stays ready for a new Start.
  sequence_ = drive::DriveSequence::Instance().TryAcquireOrSay("long transfer");
  if (!sequence_) {
    m_bStopped = 1;
    m_bCanClose = 1;
    ShowButtons(false);
    return;
  }
  const comm::DriveConstants constants = comm::ReadDriveConstants();
  auto out = std::make_shared<comm::TransferOutput>();
  const bool started = worker_.Start(
      sequence_.Bind([this, in = std::move(in), link, tunnel, pause, constants, out, stop = stop_] {
        comm::TransferJob job(in, *this, *link, *tunnel, constants);
        if (pause) job.SetPause(pause);
        job.SetStop(stop);
        *out = job.Run();
      }),
      [this, out, stop = stop_] {
        sequence_.Release();
        Finished(*out, stop);
      });
  if (!started) sequence_.Release();
}

void CDlgDownLoad::Finished(const comm::TransferOutput& out, const comm::TransferStop& stop) {
  animation_.stop();
  if (out.ran) m_nResult = out.result;
  if (out.imageRead) {
    m_arrHeader = out.header;
    m_arrAddress = out.addresses;
    m_arrValue = out.values;
    m_wDataModel = out.dataModel;
  }
  if (out.ran && out.result == 0) {
    m_nPercent = 100;
    progress1004_->setValue(100);
  }
  if (!stop.Requested() || closePending_) {
    closePending_ = false;
    QDialog::reject();
  }
}

void CDlgDownLoad::OnCancelButton() {
  if (!m_bCanClose) return;
  if (worker_.Running()) {
    // After a Stop: the dialog ends once the transfer has.
    closePending_ = true;
    return;
  }
  QDialog::reject();
}

void CDlgDownLoad::reject() { OnCancelButton(); }
void CDlgDownLoad::accept() { OnCancelButton(); }

void CDlgDownLoad::closeEvent(QCloseEvent* e) {
  e->ignore();
  OnCancelButton();
}

void CDlgDownLoad::AnimationStep() {
  // One text shown, the others hidden: text 2, 3, 1, 2, ...
  static constexpr int kOrder[3] = {1, 2, 0};
  const int shown = kOrder[animationStep_ % 3];
  for (int i = 0; i < 3; ++i) anim_[i]->setVisible(i == shown);
  ++animationStep_;
}

// --- the transfer's view ------------------------------------------------------

void CDlgDownLoad::SetProgress(int percent) {
  worker_.Post([this, percent] {
    m_nPercent = static_cast<uint8_t>(percent);
    progress1004_->setValue(percent);
    paused_ = false;
    progress1004_->setProperty("paused", false);
  });
}

void CDlgDownLoad::SetPaused() {
  worker_.Post([this] {
    paused_ = true;
    progress1004_->setProperty("paused", true);
  });
}

void CDlgDownLoad::SetAnimationTexts(const QString& t1, const QString& t2, const QString& t3) {
  worker_.Post([this, t1, t2, t3] {
    anim_[0]->setText(t1);
    anim_[1]->setText(t2);
    anim_[2]->setText(t3);
  });
}

void CDlgDownLoad::SetAnimationRunning(bool running) {
  worker_.Post([this, running] {
    if (!running) {
      animation_.stop();
      return;
    }
    if (!animationStarted_) {
      animationStarted_ = true;
      animationStep_ = 0;
      AnimationStep();
    }
    animation_.start();
  });
}
