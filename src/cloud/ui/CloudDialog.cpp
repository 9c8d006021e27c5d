#include "cloud/ui/CloudDialog.h"

#include "core/AppGlobals.h"
#include "cloud/ui/CloudPictures.h"
#include "controls/CDrawEdit.h"
#include "controls/CReportCtrl.h"
#include "controls/base/CButtonST.h"
#include "controls/base/CWEComboBox.h"
#include "controls/base/FontMap.h"
#include "platform/WorkerRunner.h"

#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QTimer>

namespace cloudui {

int ByLanguage(int chinese, int english) {
  const uint8_t lang = g_LanguageType.load();
  return lang == 0 ? chinese : lang == 1 ? english : 0;
}

CloudDialog::CloudDialog(QWidget* parent, QSize size) : QDialog(parent) {
  setFont(DialogFont());
  setFixedSize(size);
  background_ = new QLabel(this);
  background_->setScaledContents(true);
  background_->setGeometry(rect());
  background_->setPixmap(BackgroundPicture(size));
  background_->lower();
}

QWidget* CloudDialog::Control(int id) const { return findChild<QWidget*>(QString::number(id)); }

void CloudDialog::SetColour(QWidget* w, uint32_t colorRef) {
  QPalette pal = w->palette();
  pal.setColor(QPalette::WindowText, QColor(colorRef & 0xFF, (colorRef >> 8) & 0xFF, (colorRef >> 16) & 0xFF));
  w->setPalette(pal);
}

QLabel* CloudDialog::MakeLabel(int id, QRect r, const QString& text, uint32_t colorRef) {
  QLabel* l = Make<QLabel>(id, r);
  l->setText(text);
  l->setWordWrap(true);
  l->setAttribute(Qt::WA_TranslucentBackground);
  if (colorRef != 0xFFFFFFFF) SetColour(l, colorRef);
  return l;
}

CButtonST* CloudDialog::MakeButton(int id, QRect r, int hotBitmap, int normalBitmap, bool imageAbove) {
  CButtonST* b = Make<CButtonST>(id, r);
  b->setAutoDefault(false);
  b->setDefault(false);
  if (hotBitmap != 0) {
    const ButtonPicture hot = PictureOf(hotBitmap);
    const ButtonPicture normal = PictureOf(normalBitmap);
    b->AttachStateBitmaps(hot.image, normal.image);
    if (!hot.caption.isEmpty()) b->setText(hot.caption);
    if (imageAbove) b->AlignImageAboveText();
  }
  return b;
}

CDrawEdit* CloudDialog::MakeEdit(int id, QRect r, int limit) {
  CDrawEdit* e = Make<CDrawEdit>(id, r);
  if (limit > 0) e->setMaxLength(limit);
  return e;
}

CWEComboBox* CloudDialog::MakeCombo(int id, QRect r) { return Make<CWEComboBox>(id, r); }

CReportCtrl* CloudDialog::MakeList(int id, QRect r, uint32_t extraStyle) {
  CReportCtrl* l = Make<CReportCtrl>(id, r);
  l->SetExtendedStyle(l->GetExtendedStyle() | extraStyle);
  return l;
}

void CloudDialog::MakeFrame(QRect r) {
  auto* f = new QFrame(this);
  f->setFrameShape(QFrame::StyledPanel);
  f->setFrameShadow(QFrame::Sunken);
  f->setGeometry(r);
  f->lower();
  background_->lower();
}

void CloudDialog::SetFocusLabel(QLabel* label) {
  focusLabel_ = label;
  if (label) label->setFocusPolicy(Qt::ClickFocus);
}

void CloudDialog::FocusLabel() {
  if (focusLabel_) focusLabel_->setFocus(Qt::OtherFocusReason);
}

void CloudDialog::FillCombo(CWEComboBox* box, const QStringList& items, int selection) {
  const QSignalBlocker block(box);
  box->clear();
  box->addItems(items);
  box->setCurrentIndex(selection >= 0 && selection < items.size() ? selection : -1);
}

void CloudDialog::FillList(CReportCtrl* list, const cloud::ListTexts& rows) {
  list->DeleteRowsByState(RS_ALL);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const int row = static_cast<int>(i);
    list->InsertRow(row, rows[i].value(0));
    for (qsizetype c = 1; c < rows[i].size(); ++c) list->SetCellText(row, static_cast<int>(c), rows[i][c]);
  }
  list->Refresh();
}

int CloudDialog::SelectedRow(CReportCtrl* list) { return list->GetNextSelectedItem(-1); }

namespace {
class DoubleClickFilter : public QObject {
 public:
  DoubleClickFilter(CReportCtrl* list, std::function<void(int)> onRow) : QObject(list), list_(list), onRow_(std::move(onRow)) {}
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::MouseButtonDblClick) {
      const auto* me = static_cast<QMouseEvent*>(e);
      if (me->button() == Qt::LeftButton) {
        const int row = list_->HitTest(me->position().toPoint()).row;
        // After the list has handled the click (selection), outside its
        // event handling: the handler may open dialogs or close this one.
        QTimer::singleShot(0, list_, [this, row] {
          if (!platform::WorkerRunner::Waiting()) onRow_(row);
        });
      }
    }
    return false;
  }

 private:
  CReportCtrl* list_;
  std::function<void(int)> onRow_;
};
}  // namespace

void CloudDialog::OnDoubleClick(CReportCtrl* list, std::function<void(int row)> onRow) {
  list->viewport()->installEventFilter(new DoubleClickFilter(list, std::move(onRow)));
}

void CloudDialog::OnClick(QWidget* button, std::function<void()> handler) {
  auto* b = qobject_cast<QAbstractButton*>(button);
  if (!b) return;
  connect(b, &QAbstractButton::clicked, this, [handler = std::move(handler)] {
    if (!platform::WorkerRunner::Waiting()) handler();
  });
}

void CloudDialog::resizeEvent(QResizeEvent* e) {
  QDialog::resizeEvent(e);
  background_->setGeometry(rect());
}

void CloudDialog::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
    switch (enter_) {
      case EnterKey::Nothing: e->accept(); return;
      case EnterKey::Close: accept(); return;
      case EnterKey::DefaultButton: break;
    }
  }
  QDialog::keyPressEvent(e);
}

void CloudDialog::mouseReleaseEvent(QMouseEvent* e) {
  FocusLabel();
  QDialog::mouseReleaseEvent(e);
}

}  // namespace cloudui
