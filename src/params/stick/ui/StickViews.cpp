#include "params/stick/ui/StickViews.h"

#include "comm/ui/CDlgDownLoad.h"
#include "controls/CListCtrlEx.h"
#include "controls/DriveStarters.h"
#include "controls/core/TypedListHooks.h"
#include "params/stick/model/StickRowRules.h"
#include "core/RuntimeFlags.h"
#include "platform/ui/DialogRunner.h"

#include <QDir>
#include <QStringList>

#include <algorithm>
#include <memory>
#include <vector>

namespace stickui {

void StickCommandGate::GreyWhileDriveBusy(std::initializer_list<QAbstractButton*> starters) {
  controls::DisableWhileDriveBusy(owner_, starters);
}

void StickCommandGate::Run(bool drive, const Work& work) {
  if (running_ || (drive && controls::DriveBusy(owner_))) return;
  running_ = true;
  if (focusOwner_) owner_->setFocus(Qt::OtherFocusReason);
  owner_->setEnabled(false);
  // The owner lives as long as its model, whose transfers call this.
  work([this] {
    owner_->setEnabled(true);
    running_ = false;
  });
}

void StickCommandGate::RunNow(bool drive, const std::function<void()>& work) {
  Run(drive, [&work](const std::function<void()>& ended) {
    work();
    ended();
  });
}

void DialogTransfers::Start(const stick::TransferRequest& request, Done done) {
  auto dialog = std::make_unique<CDlgDownLoad>(request.type);
  CDlgDownLoad* d = dialog.get();
  d->m_strCaption = request.caption;
  if (request.type == 3) {
    d->m_arrHeader = request.image.header;
    d->m_arrAddress = request.image.addresses;
    d->m_arrValue = request.image.values;
    d->m_nByteCount = request.image.byteCount;
  }
  d->Prepare();
  // No transfer has run while the result stays at -1.
  d->m_nResult = -1;
  // A backup or restore is one request the cloud server carries out whole:
  // the dialog cannot cut it short, but the window's Stop stays reachable
  // and sends its own request meanwhile.
  const bool opened = host_.Open(std::move(dialog), [this, d, type = request.type, done] {
    if (host_.going()) return;  // the owner goes, and its model with it
    stick::TransferResult out;
    out.ran = d->m_nResult != -1;
    out.result = d->m_nResult;
    if (type == 4 && out.ok()) {
      out.image.header = d->m_arrHeader;
      out.image.addresses = d->m_arrAddress;
      out.image.values = d->m_arrValue;
      out.dataModel = d->m_wDataModel;
    }
    done(out);
  });
  if (!opened) done(stick::TransferResult{});
}

namespace {

// The models of the bindings that live, the latest last, and the lookup
// the list hooks had before the first of them.
struct LiveBindings {
  std::vector<stick::StickModel*> models;
  std::function<ListCtrlEx::ServoLookupResult(const QString&)> before;
};

LiveBindings& Live() {
  static LiveBindings live;
  return live;
}

ListCtrlEx::ServoLookupResult LookUp(const QString& code) {
  ListCtrlEx::ServoLookupResult r;
  const stick::StickModel* m = Live().models.back();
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
}

}  // namespace

StickListBinding::StickListBinding(ListCtrlEx::CListCtrlEx* list, stick::StickModel& model, QObject* parent)
    : QObject(parent), list_(list), model_(model) {
  // The list's copy-stick edits look servo codes up in the stick's table,
  // the latest open page's or dialog's (the page and the dialog may be
  // open together, and go in any order).
  auto& hooks = ListCtrlEx::SharedHooks();
  LiveBindings& live = Live();
  if (live.models.empty()) live.before = hooks.servoLookup;
  live.models.push_back(&model_);
  hooks.servoLookup = LookUp;
  list_->SetRowRules(stick::BindRowRules(std::make_shared<stick::StickRowRules>()));
  connect(list_, &ListCtrlEx::CListCtrlEx::editEnded, this,
          [this](int, int row, int col, const QString& text) { model_.SetRowText(row, col, text); });
}

StickListBinding::~StickListBinding() {
  LiveBindings& live = Live();
  live.models.erase(std::remove(live.models.begin(), live.models.end(), &model_), live.models.end());
  if (live.models.empty()) ListCtrlEx::SharedHooks().servoLookup = std::move(live.before);
}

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
