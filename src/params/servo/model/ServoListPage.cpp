/*
 * Keeps the servo parameter table, the rows shown and the shared value image in step while rows
 * are filtered, edited, uploaded, compared and downloaded. Open has to run first, as it loads the
 * table and list the other calls work on. An edit goes from BeginEdit through an editor to
 * FinishEdit, a transfer from its Prepare call through the job to the matching Finish call or
 * CompareRows. Edits and downloads change the image under ParamImageMutex, and process-wide flags
 * carry the download mode and the modified project.
 */
#include "params/servo/model/ServoListPage.h"

#include "comm/CommMessages.h"
#include "core/AppGlobals.h"
#include "core/LanguageTexts.h"
#include "core/ParamImage.h"
#include "core/RuntimeFlags.h"
#include "core/Say.h"
#include "params/list/model/TableRead.h"
#include "project/CORVANProject.h"

#include <algorithm>
#include <mutex>

namespace params::servo {

namespace {

using msg::Say;

constexpr GroupEntry kGroups[] = {
    {9, u"", 32947, u"全部参数", u"All parameters"},
    {0, u"FC", 32949, u"功能选择参数", u"Function selection parameters"},
    {1, u"Speed", 32950, u"速度参数", u"Speed parameters"},
    {2, u"Torque", 32951, u"转矩参数", u"Torque parameters"},
    {3, u"Pos", 32952, u"位置参数", u"Position parameters"},
    {4, u"Ter", 32953, u"端子参数", u"Terminal parameters"},
    {5, u"Com", 32954, u"通讯参数", u"Communication parameters"},
    {6, u"Ass", 32956, u"辅助参数", u"Auxiliary parameters"},
    {7, u"Motor", 32957, u"电机参数", u"Motor parameters"},
    {8, u"HSC", 33022, u"高速计数器参数", u"High-speed counter parameters"},
};

constexpr list::ListLock kTransferLocks[] = {
    list::ListLock::Connected,  list::ListLock::Scope,   list::ListLock::Fault,          list::ListLock::IoScan,
    list::ListLock::StatusScan, list::ListLock::IoForce, list::ListLock::OtherOperation,
};

// A filter change keeps the checks by code and paints the modified codes
// green again.
constexpr list::ListProfile kProfile{true, true};

// Judges by the text shown in the mode cell, with exact case, so a changed wording in the table
// has to be matched here or the row becomes editable and downloadable.
bool ReadOnlyMode(const QString& mode) { return mode == u"只读" || mode == u"read only"; }

QString Pick(const char* zh, const char* en) {
  return g_LanguageType.load() == 1 ? QString::fromUtf8(en) : QString::fromUtf8(zh);
}

}  // namespace

std::span<const GroupEntry> Groups() { return kGroups; }

QString GroupKey(int filter) {
  for (const GroupEntry& g : kGroups)
    if (g.filter == filter) return QString::fromUtf16(g.key);
  return {};
}

std::span<const list::ListLock> TransferLocks() { return kTransferLocks; }

// A page starts and ends with no download marked (g_ParamDownloadMode).
ServoListPage::ServoListPage(comm::IRegisterLink* link) : ListPageBase(link) { g_ParamDownloadMode = 0; }
ServoListPage::~ServoListPage() { g_ParamDownloadMode = 0; }

bool ServoListPage::Open(CDbInterface& db) {
  texts_ = langtext::PageTexts(QString::fromLatin1(kPageTextKey), kPageTextRows);
  model_ = g_DeviceModelCode.load();
  std::vector<SPARA> records;
  if (!list::ReadListTable(db, nobra::RecordKind::Spara, kFreeSpara, records)) return false;
  return Open(std::move(records));
}

// Load comes first because the next lines use the list unchecked; context and image are ready
// before Fill. Texts already fetched by the database variant are kept.
bool ServoListPage::Open(std::vector<SPARA> records) {
  if (texts_.isEmpty()) texts_ = langtext::PageTexts(QString::fromLatin1(kPageTextKey), kPageTextRows);
  model_ = g_DeviceModelCode.load();
  filter_ = kAllGroups;
  Load(std::make_unique<ServoTable>(std::move(records), model_), kProfile);
  list_->SetContext(Context());
  list_->PrepareImage(g_pProject ? g_pProject->m_nVersion : 0);
  list_->Fill(GroupKey(filter_));
  return true;
}

// The model stays as it was at Open, while the language is read anew each time, so the next
// ShowGroup follows a language switch.
list::ValueContext ServoListPage::Context() const {
  list::ValueContext ctx;
  ctx.modelCode = model_;
  ctx.language = g_LanguageType.load();
  return ctx;
}

// The range check matters because GroupKey answers an unknown filter with the key of the whole
// table: 12 leaves the present group standing instead.
void ServoListPage::ShowGroup(int filter) {
  if (filter < 0 || filter > kAllGroups) return;
  filter_ = filter;
  if (!list_) return;
  list_->SetContext(Context());
  list_->Fill(GroupKey(filter_));
}

std::optional<EditRequest> ServoListPage::BeginEdit(int row) {
  if (!list_ || !list_->ValidRow(row)) return std::nullopt;
  list::ParamList& l = *list_;
  const QString code = l.Code(row);
  if (ReadOnlyMode(l.Cell(row, 9))) return std::nullopt;
  l.SetChecked(row, true);
  const int record = l.RecordOfCode(code);
  if (record < 0) return std::nullopt;
  EditRequest req;
  req.row = row;
  req.record = record;
  req.kind = table_->EditorKind(record);
  req.code = code;
  const list::RowValue& v = l.Value(row);
  req.valueText = v.text;
  // An unreadable or empty cell passes its text without a value, so the editor can tell it from a
  // row holding 0.
  if (v.readable && v.hasValue) req.value = v.value;
  return req;
}

// The request's row number belongs to the group shown when BeginEdit made it, so an edit has to
// finish before another group is shown.
void ServoListPage::FinishEdit(const EditRequest& req, uint32_t value) {
  if (!list_ || !list_->ValidRow(req.row) || req.record < 0 || req.record >= table_->RecordCount()) return;
  list::ParamList& l = *list_;
  if (table_->ValidSlot(req.record)) {
    // Capture, store and commit stay under one lock, as a commit by another holder in between
    // would be overwritten by this older copy.
    std::lock_guard lock(ParamImageMutex());
    paramimage::ParamImage image = paramimage::CaptureParamImage();
    table_->StoreValue(image, req.record, value);
    paramimage::CommitParamImage(image);
    // Read back so that the cell shows what the slot now holds, not what the editor handed over;
    // the editor's value stays if the slot gives none.
    value = table_->SlotValue(image, table_->Slot(req.record)).value_or(value);
  }
  const list::RowValue shown = table_->Show(req.record, value, l.context());
  l.SetValue(req.row, shown);
  l.SetValueColour(req.row, list::kCellGreen);
  l.AddModified(req.code);
  g_ProjectModified = 1;
}

bool ServoListPage::WriteListToImage() {
  if (!list_) return true;
  const std::vector<list::RefusedRow> refused = list_->WriteListToImage();
  if (refused.empty()) return true;
  const uint8_t lang = g_LanguageType.load();
  msg::Say(lang, InvalidValueMessage(refused.front().code, 0), InvalidValueMessage(refused.front().code, 1));
  return false;
}

// ---- transfers ------------------------------------------------------------------

QString VerdictText(const CompareRow& row, uint8_t language) {
  // Tested first because a failed read leaves same at false and would otherwise be reported as
  // different.
  if (row.readFailed) return language == 1 ? QStringLiteral("Read failed") : QStringLiteral("读取失败");
  if (row.same) return language == 1 ? QStringLiteral("Same") : QStringLiteral("一致");
  return language == 1 ? QStringLiteral("Different") : QStringLiteral("不一致");
}

// Unlike a download, this takes read-only rows too. A checked row without a record is left out of
// both the batch and plan.rows, so FinishUpload rewrites just the rows that were asked for.
std::optional<TransferPlan> ServoListPage::PrepareUpload(const list::ListFacts& facts, bool compare) {
  if (list::CheckLocks(TransferLocks(), facts)) return std::nullopt;
  ServoBatch batch;
  batch.compare = compare;
  TransferPlan plan;
  plan.compare = compare;
  if (list_) {
    for (int row : list_->CheckedRows()) {
      const QString code = list_->Code(row);
      const int record = list_->RecordOfCode(code);
      if (record < 0) continue;
      const SPARA& r = table_->Record(record);
      ServoEntry e;
      e.code = code;
      e.slot = r.slot;
      e.reg = r.reg;
      e.wide = r.size == 4;
      if (r.slot >= 0 && r.slot < static_cast<int>(g_TransferSlots.size()))
        g_TransferSlots[static_cast<std::size_t>(r.slot)] = list_->Value(row).text;
      batch.entries.push_back(e);
      plan.rows.push_back(row);
    }
  }
  if (batch.entries.empty()) {
    if (compare) {
      Say("请选中需比较参数！", "Please select the parameters to be compared!");
    } else {
      Say(commtext::kSelectForUpload);
    }
    return std::nullopt;
  }
  g_ParamDownloadMode = 0;
  plan.title = compare ? Pick("参数比较", "Parameter Compare") : Pick("参数上载", "Parameter Upload");
  comm::IRegisterLink& link = link_ ? *link_ : comm::ActiveRegisterLink();
  plan.job = std::make_shared<ServoBatchJob>(std::move(batch), link);
  return plan;
}

// The dialog flag is cleared however the run ended. After an upload that refreshes the list, the
// project counts as modified even if every value came back unchanged.
void ServoListPage::FinishUpload(const TransferPlan& plan, const list::RunResult& result) {
  g_ParamTransferDlgOpen = 0;
  if (!list_ || !result.refreshList || plan.compare) return;
  g_ProjectModified = 1;
  list_->RewriteFromImage(plan.rows, result.failed);
}

// Codes, not row numbers, link the batch to the list. Values are compared as display texts, so two
// raw values that look alike in the list count as the same.
std::vector<CompareRow> ServoListPage::CompareRows(const TransferPlan& plan, const list::RunResult& result) const {
  std::vector<CompareRow> out;
  if (!list_ || !plan.job || !plan.compare || !result.refreshList) return out;
  const auto& read = plan.job->ReadValues();
  for (const ServoEntry& e : plan.job->batch().entries) {
    const int record = list_->RecordOfCode(e.code);
    if (record < 0) continue;
    CompareRow c;
    c.code = e.code;
    c.listText = list_->RecordValue(record).text;
    const auto it = std::find_if(read.begin(), read.end(), [&](const auto& p) { return p.first == e.code; });
    if (it == read.end()) {
      c.readFailed = true;
    } else {
      c.driveText = table_->Show(record, it->second, list_->context()).text;
      c.same = c.driveText == c.listText;
    }
    out.push_back(c);
  }
  return out;
}

// Works in two passes: the first reads and judges the checked rows, so a refusal leaves the image
// untouched; the second stores the values and builds the batch. plan.rows takes read-only rows as
// well, though they are not sent.
std::optional<TransferPlan> ServoListPage::PrepareDownload(const list::ListFacts& facts) {
  if (list::CheckLocks(TransferLocks(), facts)) return std::nullopt;
  ServoBatch batch;
  batch.download = true;
  TransferPlan plan;
  plan.download = true;
  int checked = 0;
  std::vector<std::pair<int, uint32_t>> marked;  // (record, value)
  if (list_) {
    for (int row : list_->CheckedRows()) {
      ++checked;
      plan.rows.push_back(row);
      const QString code = list_->Code(row);
      const list::ReadResult read = list_->ReadRow(row);
      if (code == u"Po505" && read.status == list::ReadStatus::Ok)
        batch.po505 = static_cast<uint16_t>(read.value);
      if (code == u"So-48") batch.so48Selected = true;
      // Skipping here, ahead of the status tests, keeps an unreadable text in a read-only row from
      // stopping the download.
      if (ReadOnlyMode(list_->Cell(row, 9))) continue;
      const int record = list_->RecordOfCode(code);
      if (record < 0) continue;
      if (read.status == list::ReadStatus::NoValue) {
        msg::Say(g_LanguageType.load(), code + QStringLiteral(" 设定值无效！"), code + QStringLiteral(" value is invalid!"));
        return std::nullopt;
      }
      if (read.status == list::ReadStatus::Invalid) {
        msg::Say(g_LanguageType.load(), InvalidValueMessage(code, 0), InvalidValueMessage(code, 1));
        return std::nullopt;
      }
      marked.emplace_back(record, read.value);
    }
  }
  if (marked.empty()) {
    if (checked > 0) {
      Say("只读参数不允许下载！", "The read-only parameters do not allow download!");
    } else {
      Say(commtext::kSelectForDownload);
    }
    return std::nullopt;
  }
  // Every row was read: the values go into the image, and what is written
  // is what the image holds.
  std::sort(marked.begin(), marked.end());
  // Marks of an earlier download are cleared so that only this batch's slots end up marked. The
  // sort above puts equal records side by side, which the duplicate test below relies on.
  for (auto& m : g_RowMarks) m = 0;
  {
    std::lock_guard lock(ParamImageMutex());
    paramimage::ParamImage image = paramimage::CaptureParamImage();
    for (const auto& [record, value] : marked) table_->StoreValue(image, record, value);
    paramimage::CommitParamImage(image);
    // This second loop starts after all values are stored, so records sharing a slot both send its
    // final contents.
    for (const auto& [record, value] : marked) {
      const SPARA& r = table_->Record(record);
      // A code marked twice gives one entry: (12, 5) and (12, 9) store 5, then 9, and the single
      // entry reads 9 from the slot.
      if (!batch.entries.empty() && batch.entries.back().code == r.code) continue;
      ServoEntry e;
      e.code = r.code;
      e.slot = r.slot;
      e.reg = r.reg;
      e.wide = r.size == 4;
      e.value = table_->SlotValue(image, r.slot).value_or(value);
      if (table_->ValidSlot(record)) {
        g_RowMarks[static_cast<std::size_t>(r.slot)] = 1;
        g_TransferSlots[static_cast<std::size_t>(r.slot)] = list_->RecordValue(record).text;
      }
      batch.entries.push_back(e);
    }
  }
  g_TransferCount = static_cast<int>(batch.entries.size());
  plan.title = Pick("参数下载", "Parameter Download");
  comm::IRegisterLink& link = link_ ? *link_ : comm::ActiveRegisterLink();
  plan.job = std::make_shared<ServoBatchJob>(std::move(batch), link);
  g_ParamDownloadMode = 1;
  return plan;
}

void ServoListPage::FinishDownload(const TransferPlan& plan, const list::RunResult& result) {
  g_ParamTransferDlgOpen = 0;
  g_ParamDownloadMode = 0;
  if (!list_) return;
  // White comes first and yellow last, so a failed row ends yellow. Yellow does not depend on
  // refreshList: failures of a run that was broken off are shown too.
  for (int row : plan.rows) {
    if (!list_->ValidRow(row)) continue;
    if (result.refreshList) list_->SetValueColour(row, list::kCellWhite);
    if (list_->Code(row) == u"So-49") list_->SetChecked(row, false);
    if (result.failed.contains(list_->Code(row))) list_->SetValueColour(row, list::kCellYellow);
  }
}

}  // namespace params::servo
