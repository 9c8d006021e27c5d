#include "pages/engine/ui/WatchDialog.h"

#include "controls/base/CButtonST.h"
#include "controls/base/FormKit.h"
#include "core/AppGlobals.h"
#include "core/LanguageTexts.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPointer>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

namespace pagesui {

namespace {
constexpr int kCancelId = 1802;
constexpr int kTextIds[3] = {1804, 1877, 1801};  // in the order they show
}  // namespace

WatchDialog::WatchDialog(QWidget* parent, const char* textKey, std::shared_ptr<pages::PageWatch> watch)
    : QDialog(parent), watch_(std::move(watch)) {
  // A caption without a close box.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setModal(true);
  QStringList rows;
  if (textKey != nullptr) {
    langtext::FillPageTexts(langtext::AppLanguageList().rows(), QString::fromUtf8(textKey), 4, rows);
  }
  setWindowTitle(rows.value(0));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(16, 14, 16, 12);
  outer->setSpacing(12);
  auto* stack = new QWidget(this);
  auto* stacked = new QStackedLayout(stack);
  for (int k = 0; k < 3; ++k) {
    texts_[k] = kit::MakeLabel(stack, kTextIds[k], rows.value(k + 1));
    texts_[k]->setAlignment(Qt::AlignCenter);
    texts_[k]->setStyleSheet(QStringLiteral("color: %1;").arg(kit::LabelColour().name()));
    stacked->addWidget(texts_[k]);
  }
  outer->addWidget(stack);
  const bool chinese = g_LanguageType.load() == 0;
  cancel_ = kit::MakeButton(this, kCancelId, chinese ? QStringLiteral("取消") : QStringLiteral("Cancel"));
  outer->addWidget(cancel_, 0, Qt::AlignHCenter);
  connect(cancel_, &QAbstractButton::clicked, this, [this] { CancelWatch(); });
  cycle_ = new QTimer(this);
  cycle_->setInterval(1000);
  connect(cycle_, &QTimer::timeout, this, [this] { ShowText((shown_ + 1) % 3); });
  ShowText(0);
}

WatchDialog::~WatchDialog() {
  cycle_->stop();
  watch_.reset();  // the watch, unless its page keeps it, goes while the dialog is whole
}

void WatchDialog::ShowText(int k) {
  shown_ = k;
  for (int j = 0; j < 3; ++j) texts_[j]->setVisible(j == k);
  if (auto* stacked = qobject_cast<QStackedLayout*>(texts_[0]->parentWidget()->layout())) stacked->setCurrentIndex(k);
}

void WatchDialog::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  if (started_ || !watch_) return;
  started_ = true;
  cycle_->start();
  // The watch may tell its end after the dialog went (its page keeps it).
  watch_->Start([dialog = QPointer<WatchDialog>(this)](pages::PageWatch::End end) {
    if (!dialog) return;
    WatchDialog* self = dialog;
    self->end_ = end;
    self->cycle_->stop();
    if (end == pages::PageWatch::End::Completed) {
      self->accept();
    } else {
      self->QDialog::reject();
    }
  });
}

void WatchDialog::CancelWatch() {
  if (end_ || cancelling_) return;
  if (!watch_ || !started_) {
    QDialog::reject();
    return;
  }
  // The watch sends the stop command and then tells its end, which closes
  // the dialog.
  cancelling_ = true;
  cancel_->setEnabled(false);
  watch_->Cancel();
}

// Esc (and any close) while the watch runs is a Cancel: the drive must not
// go on identifying unseen.
void WatchDialog::reject() {
  if (end_) {
    QDialog::reject();
    return;
  }
  CancelWatch();
}

void WatchDialog::closeEvent(QCloseEvent* e) {
  if (end_) {
    QDialog::closeEvent(e);
    return;
  }
  e->ignore();
  CancelWatch();
}

}  // namespace pagesui
