/*
 * Builds the copy-stick page and ties its buttons and list to a StickModel. The constructor
 * gathers the services, opens the model, and then makes the buttons and the list binding from the
 * model's texts and headings. Each command passes through the gate to the model, and an upload
 * that rebuilt the rows or a successful import fills the list again. The destructor undoes this in
 * a fixed order: transfer, binding, model.
 */
#include "params/stick/ui/CUDCFormView.h"

#include "comm/SerialLink.h"
#include "controls/CListCtrlEx.h"
#include "controls/base/CButtonST.h"
#include "controls/base/FormKit.h"
#include "params/stick/ui/StickArt.h"

#include <QResizeEvent>

namespace stickui {

namespace {

// Template 840 in pixels (dialog units x 1.5 across, x 1.625 down).
struct FormButton {
  // The bitmap number selects the picture, and textRow indexes the model's texts for both the
  // caption and the tip.
  int id, bitmap, textRow;
  QRect place;
};
// Buttons are 64 wide with 4 between them, so each starts 68 after the last: 20, 88, 156, 224. The
// two that get hidden stand at the end and leave no hole in the visible row.
const FormButton kFormButtons[] = {
    {1600, 829, 3, QRect(20, 8, 64, 62)},  {1601, 827, 4, QRect(88, 8, 64, 62)},  {1602, 821, 5, QRect(156, 8, 64, 62)},
    {1603, 822, 6, QRect(224, 8, 64, 62)}, {1598, 828, 1, QRect(292, 8, 64, 62)}, {1599, 826, 2, QRect(360, 8, 64, 62)},
};

}  // namespace

CUDCFormView::CUDCFormView(StickServices services, QWidget* parent) : QWidget(parent), transfers_(this) {
  setObjectName(QStringLiteral("CUDCFormView"));
  kit::PaintWhite(this);
  // A port given by the caller stays the caller's; otherwise the page makes one over the shared
  // drive link. ownPort_ and transfers_ are declared before model_ and so are destroyed after it,
  // which keeps the model's raw pointers valid.
  if (!services.port) {
    ownPort_ = std::make_unique<stick::SerialStickPort>(comm::g_DriveLink);
    services.port = ownPort_.get();
  }
  stick::StickModel::Services s;
  s.db = services.db;
  s.transfers = &transfers_;
  s.port = services.port;
  s.profile = services.profile;
  model_ = std::make_unique<stick::StickModel>(stick::StickModel::Kind::Page, s);
  model_->Open();
  setWindowTitle(model_->Title());

  const QStringList& t = model_->texts();
  for (const FormButton& b : kFormButtons) {
    const QImage picture = StickPicture(b.bitmap);
    CButtonST* button = kit::MakeButton(this, b.id, t.value(b.textRow), picture, picture);
    kit::Place(button, b.place);
    kit::FitCaption(button, Qt::AlignHCenter);
    button->AttachTipText(t.value(b.textRow));
  }
  // Activation happens inside upload and download, deactivation at close.
  kit::FindControl(this, 1598)->hide();
  kit::FindControl(this, 1599)->hide();
  for (int id : {1, 2}) kit::MakeButton(this, id, id == 1 ? QStringLiteral("确定") : QStringLiteral("取消"))->hide();
  connect(kit::FindAs<QAbstractButton>(this, 1598), &QAbstractButton::clicked, this, &CUDCFormView::OnActivateStick);
  connect(kit::FindAs<QAbstractButton>(this, 1599), &QAbstractButton::clicked, this, &CUDCFormView::OnDisableStick);
  connect(kit::FindAs<QAbstractButton>(this, 1600), &QAbstractButton::clicked, this, &CUDCFormView::OnUpload);
  connect(kit::FindAs<QAbstractButton>(this, 1601), &QAbstractButton::clicked, this, &CUDCFormView::OnDownload);
  connect(kit::FindAs<QAbstractButton>(this, 1602), &QAbstractButton::clicked, this, &CUDCFormView::OnImport);
  connect(kit::FindAs<QAbstractButton>(this, 1603), &QAbstractButton::clicked, this, &CUDCFormView::OnExport);
  // Import and Export are left out, the same two commands that pass false to the gate.
  gate_.GreyWhileDriveBusy({kit::FindAs<QAbstractButton>(this, 1598), kit::FindAs<QAbstractButton>(this, 1599),
                            kit::FindAs<QAbstractButton>(this, 1600), kit::FindAs<QAbstractButton>(this, 1601)});

  list_ = new ListCtrlEx::CListCtrlEx(this);
  list_->setObjectName(kit::IdName(1878));
  binding_ = new StickListBinding(list_, *model_, this);
  // Columns share the parent window's width: a fifth, two fifths, two fifths.
  const int w = parent ? parent->width() : 1304;
  // Integer division drops the remainder: a width of 1304 gives 260, 521 and 521, two pixels short
  // of the full width.
  binding_->SetUp(model_->Headings(), {w / 5, 2 * w / 5, 2 * w / 5});
  binding_->Fill();
  resize(640, 480);
}

CUDCFormView::~CUDCFormView() {
  // A transfer under way ends first (its dialog waits for it); the binding
  // gives the list hooks back before the model goes.
  transfers_.host().End();
  // Members such as model_ are destroyed before QWidget's destructor deletes child objects, so the
  // binding must go here, while the model it was given still exists.
  delete binding_;
  binding_ = nullptr;
  model_->Close();
}

void CUDCFormView::Refill() { binding_->Fill(); }

void CUDCFormView::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  // The list from 80 pixels below the top to 2 above the bottom, 9 free on the right.
  if (list_) list_->setGeometry(14, 80, std::max(width() - 14 - 9, 0), std::max(height() - 80 - 2, 0));
}

void CUDCFormView::OnActivateStick() {
  gate_.RunNow(true, [this] { model_->Activate(); });
}

void CUDCFormView::OnDisableStick() {
  gate_.RunNow(true, [this] { model_->Deactivate(); });
}

void CUDCFormView::OnUpload() {
  // The transfer can outlast this call, so the callback holds its own copy of ended. Refilling
  // comes before ended, so the rows are renewed while the page is still disabled.
  gate_.Run(true, [this](std::function<void()> ended) {
    model_->Upload([this, ended](bool rebuilt) {
      if (rebuilt) Refill();
      ended();
    });
  });
}

void CUDCFormView::OnDownload() {
  // A download leaves the rows alone, so its result is ignored and ended is called for success and
  // failure alike; without that call the page would stay disabled.
  gate_.Run(true, [this](std::function<void()> ended) { model_->Download([ended](bool) { ended(); }); });
}

void CUDCFormView::OnImport() {
  gate_.RunNow(false, [this] {
    if (ImportWithChooser(this, *model_)) Refill();
  });
}

void CUDCFormView::OnExport() {
  gate_.RunNow(false, [this] { ExportWithChooser(this, *model_); });
}

}  // namespace stickui
