/*
 * Gives the cloud dialogs their common look and input handling. The constructor prepares the
 * background once and paintEvent draws it; derived dialogs build their buttons and lists with the
 * helpers. Bitmap ids pass from ByLanguage through PictureButton to PictureOf, which returns image
 * and caption together. Input registered through OnClick or OnDoubleClick is dropped, not queued,
 * if WorkerRunner::Busy() is true when the handler is about to run.
 */
#include "cloud/ui/CloudDialog.h"

#include "core/AppGlobals.h"
#include "cloud/ui/CloudPictures.h"
#include "controls/CReportCtrl.h"
#include "controls/base/CButtonST.h"

#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

namespace cloudui {

int ByLanguage(int chinese, int english) {
  const uint8_t lang = g_LanguageType.load();
  return lang == 0 ? chinese : lang == 1 ? english : 0;
}

CloudDialog::CloudDialog(QWidget* parent, QSize size) : kit::FormDialog(parent) {
  setFont(kit::FormFont());
  setFixedSize(size);
  background_ = BackgroundPicture(size);
}

void CloudDialog::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.drawPixmap(rect(), background_);
}

CButtonST* CloudDialog::PictureButton(int id, int hotBitmap, int normalBitmap, kit::ImagePlace place) {
  // ByLanguage yields 0 for a language other than 0 or 1; the dialog then still gets its button
  // under the same id, without picture or caption from here.
  if (hotBitmap == 0) return kit::MakeButton(this, id);
  const ButtonPicture hot = PictureOf(hotBitmap);
  const ButtonPicture normal = PictureOf(normalBitmap);
  return kit::MakeButton(this, id, hot.caption, hot.image, normal.image, place);
}

CButtonST* CloudDialog::OkButton(QRect r, int id) {
  return kit::Place(PictureButton(id, ByLanguage(590, 592), ByLanguage(589, 591)), r);
}

CButtonST* CloudDialog::CancelButton(QRect r, int id) {
  return kit::Place(PictureButton(id, ByLanguage(586, 588), ByLanguage(585, 587)), r);
}

void CloudDialog::HiddenOkCancel() {
  for (int id : {1, 2}) kit::Place(kit::MakeButton(this, id), QRect(0, 0, 1, 1))->hide();
}

CReportCtrl* CloudDialog::MakeList(int id, QRect r, uint32_t extraStyle) {
  auto* l = kit::Place(new CReportCtrl(this), r);
  l->setObjectName(kit::IdName(id));
  l->SetExtendedStyle(l->GetExtendedStyle() | extraStyle);
  return l;
}

void CloudDialog::FillList(CReportCtrl* list, const cloud::ListTexts& rows) {
  list->DeleteRowsByState(RS_ALL);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const int row = static_cast<int>(i);
    // value(0) yields an empty text for a row without cells, where rows[i][0] would be out of
    // range. The remaining cells follow from column 1.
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
        // The row is found now, from the click position, because the list may have scrolled or
        // been refilled by the time the deferred call runs.
        const int row = list_->HitTest(me->position().toPoint()).row;
        // After the list has handled the click (selection), outside its
        // event handling: the handler may open dialogs or close this one.
        QTimer::singleShot(0, list_, [this, row] {
          // Asked here and not at the click, since a request may have started in between. `this`
          // is still valid: the filter is a child of the list, and list_ as the timer's context
          // cancels the call once the list is destroyed.
          if (!WorkerRunner::Busy()) onRow_(row);
        });
      }
    }
    // Never consumes the event, so the list still does its own selection.
    return false;
  }

 private:
  CReportCtrl* list_;
  std::function<void(int)> onRow_;
};
}  // namespace

void CloudDialog::OnDoubleClick(CReportCtrl* list, std::function<void(int row)> onRow) {
  // Mouse events of a scrolling view arrive at its viewport, so a filter on the list itself would
  // miss them. The list owns the filter as its parent.
  list->viewport()->installEventFilter(new DoubleClickFilter(list, std::move(onRow)));
}

void CloudDialog::OnClick(QWidget* button, std::function<void()> handler) {
  auto* b = qobject_cast<QAbstractButton*>(button);
  if (!b) return;
  connect(b, &QAbstractButton::clicked, this, [handler = std::move(handler)] {
    if (!WorkerRunner::Busy()) handler();
  });
}

}  // namespace cloudui
