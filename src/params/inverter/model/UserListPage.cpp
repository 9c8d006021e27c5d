/*
 * Keeps a user-made list of parameter rows, moves checked rows to and from the drive, and
 * exchanges the list with spreadsheet files. A transfer has three steps: a Prepare method checks
 * the locks and copies the checked rows into a UserTransfer, Run works through that copy and hands
 * each row result to a sink, and ApplyRowResult puts a result into the list. Run is const and
 * never changes the rows itself. The code-to-decimals table filled by Open is shared with each
 * transfer through a shared pointer.
 */
#include "params/inverter/model/UserListPage.h"

#include "comm/RegisterOps.h"
#include "comm/ResultCodes.h"
#include "comm/SerialTransactions.h"
#include "comm/core/CommTexts.h"
#include "core/AppGlobals.h"
#include "core/LanguageTexts.h"
#include "core/RuntimeFlags.h"
#include "core/Say.h"
#include "core/SharedTables.h"
#include "nobra/DbInterface.h"
#include "params/inverter/model/InverterListPage.h"
#include "params/list/model/ListFiles.h"
#include "params/list/model/TableRead.h"
#include "platform/MessageService.h"
#include "platform/Sheet.h"
#include "project/ProjectNames.h"

#include <QFileInfo>

namespace params::inverter {

namespace {

using msg::English;
using msg::Say;

// Download and upload both test this same set before they look at the rows.
constexpr list::ListLock kUserLocks[] = {
    runtime::Lock::StatusScan,
    runtime::Lock::ScopeOrTrace,
    runtime::Lock::Fault,
    runtime::Lock::Connected,
};

// Rows of the page's texts that hold the four column headings, in column order.
constexpr int kColumnRows[] = {6, 7, 8, 9};

uint8_t Language() { return g_LanguageType.load(); }

void SayCaption(const QString& zh, const QString& en, const char* zhCaption, uint32_t flags = msg::kDefaultFlags) {
  msg::Say(Language(), msg::MakeBilingual(zh, en, zhCaption, flags));
}

// Used for both export and import in English, so a renamed heading here also changes what the
// import looks for.
QStringList EnglishColumns() {
  return {QStringLiteral("ID"), QStringLiteral("Parameters"), QStringLiteral("Download_Parameter"),
          QStringLiteral("Read_Parameter")};
}

// The names the Chinese import asks for.
QStringList ChineseQueryColumns() {
  // A Chinese export takes its headings from the page texts instead, so changing either set can
  // make an exported sheet differ from what the import asks for.
  return {QString::fromUtf8("序号"), QString::fromUtf8("功能码"), QString::fromUtf8("下载参数值"),
          QString::fromUtf8("读取参数值")};
}

CodeLookup LookupIn(const std::shared_ptr<const QHash<QString, QString>>& codes) {
  // The pointer is captured by value, so the table lives as long as the lookup does. A missing
  // table and an unknown code both give nullopt.
  return [codes](const QString& code) -> std::optional<QString> {
    if (!codes) return std::nullopt;
    const auto it = codes->constFind(code);
    if (it == codes->constEnd()) return std::nullopt;
    return *it;
  };
}

void SayInvalidAddress(const QString& entry, const char* zhCaption) {
  SayCaption(QString::fromUtf8("%1为无效地址").arg(entry), QStringLiteral("%1 is invalid Address").arg(entry),
             zhCaption);
}

void SayInvalidData(const QString& value) {
  SayCaption(QString::fromUtf8("%1 此数据为无效数据").arg(value), QStringLiteral("%1 is invalid data").arg(value),
             "错误");
}

}  // namespace

QString FileNamePrefix(uint16_t model) {
  switch (model) {
    case 0: case 1: case 100: case 101: case 102: case 103: case 104: case 105: case 106: case 107: case 200:
      return ModelDisplayName(model);
    // A model outside the list gets no prefix in the proposed export name.
    default: return {};
  }
}

// The span refers to a constant array with static lifetime, so callers may keep it.
std::span<const list::ListLock> UserListLocks() { return kUserLocks; }

UserListPage::UserListPage(comm::IRegisterLink* link) : link_(link) {}
UserListPage::~UserListPage() = default;

bool UserListPage::Open(CDbInterface& db) {
  std::vector<IPARA> records;
  const bool inverter = g_ProductLine.load() == 1;
  const bool read = inverter && list::ReadListTable(db, nobra::RecordKind::Ipara, kFreeIpara, records);
  Open(records);
  return read || !inverter;
}

void UserListPage::Open(const std::vector<IPARA>& records) {
  texts_ = langtext::PageTexts(QString::fromLatin1(kUserPageTextKey), kUserPageTextRows);
  // Opening discards the earlier rows and starts with a fixed number of blank ones.
  rows_.assign(kUserListStartRows, UserRow{});
  Renumber();
  auto codes = std::make_shared<QHash<QString, QString>>();
  if (g_ProductLine.load() == 1) {
    codes->reserve(static_cast<qsizetype>(records.size()));
    // The first record of a code wins; a later duplicate does not change its decimals.
    for (const IPARA& r : records)
      if (!codes->contains(r.code)) codes->insert(r.code, r.decimals);
  }
  // A new table replaces the pointer rather than changing the old table, so a transfer prepared
  // earlier keeps the decimals it started with.
  codes_ = std::move(codes);
}

QStringList UserListPage::Columns() const {
  QStringList out;
  for (int row : kColumnRows) out << texts_.value(row);
  return out;
}

// ---- rows --------------------------------------------------------------------------

QString UserListPage::Cell(int row, int column) const {
  if (!ValidRow(row)) return {};
  const UserRow& r = Row(row);
  switch (column) {
    case 0: return r.number;
    case 1: return r.entry;
    case 2: return r.value;
    case 3: return r.read;
    default: return {};
  }
}

void UserListPage::SetCell(int row, int column, const QString& text) {
  if (!ValidRow(row)) return;
  UserRow& r = rows_[static_cast<std::size_t>(row)];
  switch (column) {
    case 0: r.number = text; break;
    case 1: r.entry = text; break;
    case 2: r.value = text; break;
    case 3: r.read = text; break;
    default: break;
  }
}

void UserListPage::SetChecked(int row, bool checked) {
  if (ValidRow(row)) rows_[static_cast<std::size_t>(row)].checked = checked;
}

int UserListPage::CheckedCount() const {
  int n = 0;
  for (const UserRow& r : rows_) n += r.checked ? 1 : 0;
  return n;
}

void UserListPage::CheckAll() {
  // Works as a toggle: with two of three rows checked, all three become checked, and the next call
  // clears them all.
  const bool all = !rows_.empty() && CheckedCount() == RowCount();
  for (UserRow& r : rows_) r.checked = !all;
}

void UserListPage::InvertChecks() {
  for (UserRow& r : rows_) r.checked = !r.checked;
}

// Numbers equal the row index, counted from 0. Calling this after an insert or delete closes the
// gaps and also overwrites a number typed into column 0.
void UserListPage::Renumber() {
  for (std::size_t i = 0; i < rows_.size(); ++i) rows_[i].number = QString::number(i);
}

void UserListPage::AddRow() {
  UserRow r;
  // The size before the append is the new row's index, so no renumbering is needed here.
  r.number = QString::number(rows_.size());
  rows_.push_back(r);
}

std::optional<int> UserListPage::InsertRowAfter(int row) {
  if (!ValidRow(row)) return std::nullopt;
  // Inserting after row 2 puts the blank row at index 3, which is the index returned. The row must
  // exist, so an empty list can only grow through the methods that append.
  rows_.insert(rows_.begin() + row + 1, UserRow{});
  Renumber();
  return row + 1;
}

bool UserListPage::DeleteRow(int row) {
  if (!ValidRow(row)) return false;
  rows_.erase(rows_.begin() + row);
  Renumber();
  return true;
}

int UserListPage::DeleteCheckedRows() {
  const auto before = rows_.size();
  // Removes all checked rows in one pass, so no index shifts while rows are still being looked at.
  std::erase_if(rows_, [](const UserRow& r) { return r.checked; });
  Renumber();
  return static_cast<int>(before - rows_.size());
}

void UserListPage::AddParameterRow(const QString& code, const QString& value) {
  UserRow r;
  r.entry = code;
  r.value = value;
  // Checked at once, so the added parameter takes part in the next transfer without another click.
  r.checked = true;
  rows_.push_back(r);
  Renumber();
}

// ---- transfers ------------------------------------------------------------------------

std::optional<UserTransfer> UserListPage::PrepareDownload(const list::ListFacts& facts) {
  if (list::CheckLocks(UserListLocks(), facts)) return std::nullopt;
  // The colours of the last run go once the locks have passed, even if the download then stops
  // because no row is checked.
  for (UserRow& r : rows_) r.colour = list::kCellWhite;
  UserTransfer t;
  t.download = true;
  // The broadcast mode is fixed here for the whole run; RunDownload reads the copy, not the
  // global.
  t.broadcast = g_BroadcastMode != 0;
  t.codes = codes_;
  for (int row = 0; row < RowCount(); ++row)
    if (Row(row).checked) t.items.push_back({row, Row(row).entry, Row(row).value});
  if (t.items.empty()) {
    Say("请选择需要编辑的参数!", "Please Select the Checkbox!");
    return std::nullopt;
  }
  return t;
}

std::optional<UserTransfer> UserListPage::PrepareUpload(const list::ListFacts& facts) {
  if (list::CheckLocks(UserListLocks(), facts)) return std::nullopt;
  // Nobody answers a broadcast, so there would be nothing to read back.
  if (g_BroadcastMode != 0) {
    Say("请先停止广播模式", "Stop broadcast mode firstly!");
    return std::nullopt;
  }
  UserTransfer t;
  t.codes = codes_;
  // Each item carries its row index, because the checked rows need not be adjacent and the result
  // must find its way back.
  for (int row = 0; row < RowCount(); ++row)
    if (Row(row).checked) t.items.push_back({row, Row(row).entry, Row(row).value});
  if (t.items.empty()) {
    Say("请选择需要读取的参数!", "Please Select the Checkbox!");
    return std::nullopt;
  }
  return t;
}

void UserListPage::Run(const UserTransfer& t, const UserRowSink& sink) const {
  if (t.download)
    RunDownload(t, sink);
  else
    RunUpload(t, sink);
}

void UserListPage::RunDownload(const UserTransfer& t, const UserRowSink& sink) const {
  const CodeLookup lookup = LookupIn(t.codes);
  // A link given to the constructor takes precedence; without one the active link is used.
  comm::RegisterOps ops(link_ ? *link_ : comm::ActiveRegisterLink());
  // Each row is checked just before its own write, and the first failure ends the run. If the
  // third row is bad, the first two have already been sent.
  for (const UserTransfer::Item& item : t.items) {
    if (item.entry.trimmed().isEmpty()) {
      Say("请输入功能码名称！", "Please input parameter's name!");
      return;
    }
    if (!EntrySyntaxOk(item.entry)) {
      SayInvalidAddress(item.entry, "错误");
      return;
    }
    if (item.value.isEmpty()) {
      Say("请输入下载数据!", "Input download data!");
      return;
    }
    if (!UserValueCharactersOk(item.value)) {
      SayInvalidData(item.value);
      return;
    }
    // The entry's form passed above; this step finds the address and the decimals the value is
    // scaled with.
    const std::optional<EntryTarget> target = ResolveEntry(item.entry, EntryUse::Download, lookup);
    if (!target) {
      SayInvalidAddress(item.entry, "错误");
      return;
    }
    const UserValue value = ScaleUserValue(item.value, target->decimals);
    if (value.status == UserValueStatus::InvalidText) {
      SayInvalidData(item.value);
      return;
    }
    if (value.status == UserValueStatus::TooLarge) {
      SayCaption(QString::fromUtf8(target->decimals == u"0" ? "数据为无效数据" : "此数据为无效数据"),
                 QStringLiteral("This data is invalid!"), "错误");
      return;
    }
    // The link takes address and value as separate bytes: address 0x1005 goes out as 0x10 and
    // 0x05.
    const int hi = target->address >> 8, lo = target->address & 0xFF;
    const int vhi = value.word >> 8, vlo = value.word & 0xFF;
    if (t.broadcast) {
      // Nobody answers a broadcast: the row is not coloured. A line that
      // would not open has said so; the rows after it would not go out.
      const int sent = broadcast_ ? broadcast_(hi, lo, vhi, vlo) : SerialBroadcastWrite(hi, lo, vhi, vlo);
      if (sent == rc::kOpenFailed) return;
      continue;
    }
    const comm::OpResult r = ops.WriteRegister(hi, lo, vhi, vlo);
    if (r.code == 0) {
      // The empty read field leaves the row's read column as it was; only the colour changes.
      if (sink) sink({item.row, std::nullopt, list::kCellGreen});
      continue;
    }
    // Any failed write ends the run, but only this code gets a message here, naming the entry that
    // refused the change.
    if (r.code == rc::kException5)
      Say(QString::fromUtf8("%1功能码不允许修改!").arg(item.entry),
          QStringLiteral("This Function Code %1  not allowed Copy!").arg(item.entry));
    return;
  }
  // Reached only when no row ended the run early.
  Say(commtext::kDownloadCompleted);
}

void UserListPage::RunUpload(const UserTransfer& t, const UserRowSink& sink) const {
  const CodeLookup lookup = LookupIn(t.codes);
  comm::RegisterOps ops(link_ ? *link_ : comm::ActiveRegisterLink());
  int failed = 0;
  for (const UserTransfer::Item& item : t.items) {
    const std::optional<EntryTarget> target = ResolveEntry(item.entry, EntryUse::Upload, lookup);
    if (!target) {
      SayInvalidAddress(item.entry, "提示");
      return;
    }
    const comm::OpResult r = ops.ReadRegisters(target->address >> 8, target->address & 0xFF, 1);
    if (!r.ok()) {
      // A failed read marks its row yellow and the run goes on, whereas an entry that cannot be
      // resolved ends it without the closing message.
      ++failed;
      if (sink) sink({item.row, std::nullopt, list::kCellYellow});
      continue;
    }
    UserRowResult out;
    out.row = item.row;
    out.colour = list::kCellWhite;
    // This one address is shown as its low byte in two hex digits, so 10 reads "0x0a"; the others
    // are formatted with their decimals.
    if (target->address == 0x1005)
      out.read = QStringLiteral("0x%1").arg(r.LowByte(0), 2, 16, QLatin1Char('0'));
    else
      out.read = FormatUserValue(r.Value(0), target->decimals);
    if (sink) sink(out);
  }
  if (failed > 0)
    Say(commtext::kUploadPartly);
  else
    Say(commtext::kUploadDoneShort);
}

void UserListPage::ApplyRowResult(const UserRowResult& r) {
  // A result names its row by index alone, so rows must not be inserted or deleted between
  // preparing a transfer and applying its results. An index past the end is ignored.
  if (!ValidRow(r.row)) return;
  UserRow& row = rows_[static_cast<std::size_t>(r.row)];
  if (r.read) row.read = *r.read;
  // A green row stays green after a good read, while a yellow one turns white. Green and yellow
  // results are taken over whatever the row's colour was.
  if (r.colour) {
    // A read that succeeded clears only the yellow of an earlier failed read.
    if (*r.colour != list::kCellWhite || row.colour == list::kCellYellow) row.colour = *r.colour;
  }
}

// ---- sheet files ---------------------------------------------------------------------------

QStringList UserListPage::SheetColumns() const { return English() ? EnglishColumns() : Columns(); }

QString UserListPage::ProposedExportName(const QString& folder) const {
  return list::ProposedListName(folder, FileNamePrefix(static_cast<uint16_t>(g_DeviceModelCode.load())),
                                English() ? QStringLiteral(" UD Parameter List") : QString::fromUtf8("自定义参数表"),
                                QStringLiteral("xls"));
}

bool UserListPage::ExportSheet(const QString& path) {
  const QString ext = list::LowerExtension(path);
  if (ext != u"xls" && ext != u"xlsx") {
    Say(commtext::kExportTypeUnsupported);
    return false;
  }
  // Checked before any directory is created, so an empty list leaves nothing on disk.
  if (rows_.empty()) {
    SayCaption(commtext::kExportEmpty.Zh(), commtext::kExportEmpty.En(), "提示");
    return false;
  }
  std::vector<QStringList> cells;
  cells.reserve(rows_.size());
  for (const UserRow& r : rows_) cells.push_back({r.number, r.entry, r.value, r.read});
  // The target folder has to exist before the workbook is written into it.
  list::CreatePathDirectories(path);
  const platform::SheetStatus st =
      platform::WriteXls(path, {platform::SheetContent::FromTexts(QStringLiteral("Parameters"), SheetColumns(), cells)});
  if (!st) {
    Say(commtext::kFileNotReplaced);
    return false;
  }
  Say(commtext::kExportDone);
  return true;
}

bool UserListPage::ImportSheet(const QString& path) {
  const QString ext = list::LowerExtension(path);
  if (ext != u"xls" && ext != u"xlsx") {
    Say(commtext::kImportTypeUnsupported);
    return false;
  }
  platform::SheetBook book;
  if (!platform::SheetBook::Load(path, book)) {
    SayCaption(commtext::kSheetUnopened.Zh(), commtext::kSheetUnopened.En(), "提示", msg::kSheetWarning);
    return false;
  }
  platform::SheetTable table;
  std::vector<QStringList> records;
  platform::SheetStatus st = book.Table(QStringLiteral("Parameters"), table);
  // The columns are selected only if the sheet was found, so the message below comes from
  // whichever step failed first.
  if (st) st = table.Select(English() ? EnglishColumns() : ChineseQueryColumns(), records);
  if (!st) {
    SayCaption(commtext::kSheetError.Zh() + st.message, commtext::kSheetError.En() + st.message, "提示",
               msg::kSheetWarning);
    return false;
  }
  // The new rows are built aside, and the list is replaced only at the end; every failure above
  // leaves the current rows untouched.
  std::vector<UserRow> rows;
  rows.reserve(records.size());
  for (std::size_t k = 0; k < records.size(); ++k) {
    UserRow r;
    // The number comes from the position in the sheet, counted from 1; the sheet's own number
    // column is not used.
    r.number = QString::number(k + 1);
    // value() gives an empty string for a missing cell, so a short record yields blank fields.
    r.entry = records[k].value(1);
    r.value = records[k].value(2);
    r.read = records[k].value(3);
    rows.push_back(r);
  }
  rows_ = std::move(rows);
  Say(commtext::kImportDone);
  return true;
}

// ---- the inverter list's add command ------------------------------------------------------

std::vector<std::pair<QString, QString>> RowsForUserList(const InverterListPage& page) {
  std::vector<std::pair<QString, QString>> out;
  // A page that is not loaded ends in the same message as one with no checked rows.
  if (page.loaded()) {
    const list::ParamList& l = page.list();
    // Each pair is a code and the text of the value column, the two arguments AddParameterRow
    // takes.
    for (int row : l.CheckedRows()) out.emplace_back(l.Code(row), l.Cell(row, 3));
  }
  if (out.empty()) Say("请选中参数！", "Please select parameters!");
  return out;
}

}  // namespace params::inverter
