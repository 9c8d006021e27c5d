#include "params/stick/ui/StickViews.h"

#include "comm/ui/CDlgDownLoad.h"
#include "controls/CListCtrlEx.h"
#include "controls/core/TypedListHooks.h"
#include "params/stick/model/StickRowRules.h"
#include "core/RuntimeFlags.h"
#include "platform/ui/DialogRunner.h"

#include <QDir>
#include <QStringList>

namespace stickui {

stick::TransferResult DialogTransfers::Run(const stick::TransferRequest& request) {
  CDlgDownLoad d(request.type, parent_);
  d.m_strCaption = request.caption;
  if (request.type == 3) {
    d.m_arrHeader = request.image.header;
    d.m_arrAddress = request.image.addresses;
    d.m_arrValue = request.image.values;
    d.m_nByteCount = request.image.byteCount;
  }
  // No transfer has run while the result stays at -1.
  d.m_nResult = -1;
  // Modal: a backup or restore is one request the cloud server carries out
  // whole; nothing (the dialog's Stop, the window's) can cut it short, and
  // the model takes its result before it goes on.
  d.DoModal();
  stick::TransferResult out;
  out.ran = d.m_nResult != -1;
  out.result = d.m_nResult;
  if (request.type == 4 && out.ok()) {
    out.image.header = d.m_arrHeader;
    out.image.addresses = d.m_arrAddress;
    out.image.values = d.m_arrValue;
    out.dataModel = d.m_wDataModel;
  }
  return out;
}

StickListBinding::StickListBinding(ListCtrlEx::CListCtrlEx* list, stick::StickModel& model, QObject* parent)
    : QObject(parent), list_(list), model_(model) {
  // The list's copy-stick edits look servo codes up in the stick's table.
  auto& hooks = ListCtrlEx::SharedHooks();
  previousLookup_ = hooks.servoLookup;
  stick::StickModel* m = &model_;
  hooks.servoLookup = [m](const QString& code) {
    ListCtrlEx::ServoLookupResult r;
    if (!m->servoTableLoaded()) return r;  // no table: the list says it cannot be read
    const std::optional<SPARA> rec = m->ServoRecord(code);
    if (!rec) {
      r.status = ListCtrlEx::ServoLookupStatus::NotFound;
      return r;
    }
    r.status = ListCtrlEx::ServoLookupStatus::Found;
    r.name = rec->name;
    r.minimum = rec->minimum;
    r.mode = rec->mode;
    return r;
  };
  list_->SetRowRules(stick::BindRowRules(std::make_shared<stick::StickRowRules>()));
  connect(list_, &ListCtrlEx::CListCtrlEx::editEnded, this,
          [this](int, int row, int col, const QString& text) { model_.SetRowText(row, col, text); });
}

StickListBinding::~StickListBinding() { ListCtrlEx::SharedHooks().servoLookup = previousLookup_; }

void StickListBinding::SetUp(const QStringList& headings, const std::array<int, 3>& widths) {
  list_->SetExtendedStyle(0x21D);
  list_->InsertTypedColumn(0, headings.value(0), widths[0], ListCtrlEx::CT_EDIT, LVCFMT_CENTER);
  list_->InsertTypedColumn(1, headings.value(1), widths[1], ListCtrlEx::CT_EDIT);
  list_->InsertTypedColumn(2, headings.value(2), widths[2], ListCtrlEx::CT_EDIT);
}

void StickListBinding::Fill() {
  list_->DeleteAllRows();
  const auto& rows = model_.rows();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const int r = static_cast<int>(i);
    list_->InsertItem(r, QString::number(r + 1));
    list_->SetItemText(r, 1, rows[i].code);
    list_->SetItemText(r, 2, rows[i].value);
  }
}

bool ImportWithChooser(QWidget* owner, stick::StickModel& model) {
  const stick::FileChoice c = model.ImportChoice();
  const QString path = dlg::GetOpenFileName(owner, c.caption, c.folder, dlg::ChooserFilter(c.filter));
  return model.Import(path);
}

bool ExportWithChooser(QWidget* owner, stick::StickModel& model) {
  const stick::FileChoice c = model.ExportChoice();
  const QString path =
      dlg::GetSaveFileName(owner, c.caption, QDir(c.folder).filePath(c.proposedName), dlg::ChooserFilter(c.filter));
  return model.Export(path);
}

}  // namespace stickui
