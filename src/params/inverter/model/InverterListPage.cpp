/*
 * Drives the inverter parameter list between the record table, the shared value image, files and
 * the drive. Open loads the records and creates the list, which the other operations need; without
 * it they return early or report that there is nothing to work on. The list is filled from the
 * image, and saves and imports write it back there. Transfers come in two halves: a Prepare method
 * checks the locks and builds a job from the checked rows, and after the run the matching Finish
 * method applies the result to the same rows. Run-time globals hold the group filter, row marks
 * and transfer flags shared beyond the page.
 */
#include "params/inverter/model/InverterListPage.h"

#include "comm/CommMessages.h"
#include "comm/core/CommTexts.h"
#include "core/AppGlobals.h"
#include "core/DeviceModels.h"
#include "core/LanguageTexts.h"
#include "core/ParamImage.h"
#include "core/RuntimeFlags.h"
#include "core/Say.h"
#include "core/SharedTables.h"
#include "core/SystemSettings.h"
#include "params/core/InverterCodec.h"
#include "params/core/InverterRanges.h"
#include "params/core/PowerDefaults.h"
#include "params/inverter/model/UserListPage.h"
#include "params/list/model/ListFiles.h"
#include "params/list/model/TableRead.h"
#include "params/stick/model/StickFiles.h"
#include "platform/FileIo.h"
#include "platform/Sheet.h"
#include "platform/SpreadSheet.h"
#include "project/CORVANProject.h"
#include "project/ProjectCommands.h"

#include <QByteArray>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <mutex>
#include <utility>

namespace params::inverter {

namespace {

using msg::English;
using msg::Say;

// GroupKey uses the filter number as an index here, so entry n has to stay at position n.
constexpr GroupEntry kGroups[] = {
    {0, u"", 32962, u"全部参数", u"All parameters"},
    {1, u"1", 32963, u"1区参数", u"1 area parameters"},
    {2, u"2", 32964, u"2区参数", u"2 area parameters"},
    {3, u"3", 32965, u"3区参数", u"3 area parameters"},
    {4, u"4", 32966, u"4区参数", u"4 area parameters"},
    {5, u"5", 32967, u"5区参数", u"5 area parameters"},
    {6, u"6", 32968, u"6区参数", u"6 area parameters"},
    {7, u"7", 32969, u"7区参数", u"7 area parameters"},
    {8, u"8", 32970, u"8区参数", u"8 area parameters"},
    {9, u"9", 32971, u"9区参数", u"9 area parameters"},
    {10, u"A", 32972, u"A区参数", u"A area parameters"},
    {11, u"B", 33016, u"B区参数", u"B area parameters"},
    {12, u"C", 32973, u"C区参数", u"C area parameters"},
    {13, u"D", 32974, u"D区参数", u"D area parameters"},
    {14, u"E", 33024, u"E区参数", u"E area parameters"},
    {15, u"F", 33025, u"F区参数", u"F area parameters"},
    {16, u"H", 33026, u"H区参数", u"H area parameters"},
};

// The two lock sets share their first four members and differ in the last: an upload yields to a
// running download, a download to a comparison.
constexpr list::ListLock kUploadLocks[] = {
    list::ListLock::StatusScan, list::ListLock::ScopeOrTrace, list::ListLock::Fault, list::ListLock::Connected,
    list::ListLock::Downloading,
};
constexpr list::ListLock kDownloadLocks[] = {
    list::ListLock::StatusScan, list::ListLock::ScopeOrTrace, list::ListLock::Fault, list::ListLock::Connected,
    list::ListLock::Comparing,
};

// The list profile of the inverter: a filter change starts with every
// check box clear and every cell uncoloured; the modified codes stay.
constexpr list::ListProfile kProfile{false, false};

QString Pick(const char* zh, const char* en) {
  return g_LanguageType.load() == 1 ? QString::fromUtf8(en) : QString::fromUtf8(zh);
}

// Mode and name are the texts the row shows, in either language, while the group comes from the
// record. Group D is refused whatever its mode.
bool RefusedForEditing(const IPARA& r, const QString& mode, const QString& name) {
  return mode == u"只读" || name == u"保留" || mode == u"Read-only" || mode == u"厂家修改" ||
         mode == u"Factory-only" || r.group == u"D";
}

}  // namespace

std::span<const GroupEntry> Groups() { return kGroups; }

QString GroupKey(int filter) {
  // Filter 0 and numbers outside the table give an empty key, which stands for no group
  // restriction; filter 10 gives "A".
  if (filter < 1 || filter > 16) return {};
  return QString::fromUtf16(kGroups[filter].key);
}

std::span<const list::ListLock> UploadLocks() { return kUploadLocks; }
std::span<const list::ListLock> DownloadLocks() { return kDownloadLocks; }

// A page starts with no download marked (g_ParamDownloadMode).
InverterListPage::InverterListPage(comm::IRegisterLink* link) : ListPageBase(link) { g_ParamDownloadMode = 0; }
InverterListPage::~InverterListPage() = default;

bool InverterListPage::Open(CDbInterface& db, std::optional<int> group) {
  // The filter is taken before the table is read, so a chosen group is remembered even when the
  // read fails and the method returns false.
  TakeOpeningGroup(group);
  texts_ = langtext::PageTexts(QString::fromLatin1(kPageTextKey), kPageTextRows);
  model_ = g_DeviceModelCode.load();
  std::vector<IPARA> records;
  if (!list::ReadListTable(db, nobra::RecordKind::Ipara, kFreeIpara, records)) return false;
  // The overload takes the same group again, which changes nothing, and keeps the heading texts
  // loaded above if there are any.
  return Open(std::move(records), group);
}

bool InverterListPage::Open(std::vector<IPARA> records, std::optional<int> group) {
  TakeOpeningGroup(group);
  if (texts_.isEmpty()) texts_ = langtext::PageTexts(QString::fromLatin1(kPageTextKey), kPageTextRows);
  model_ = g_DeviceModelCode.load();
  // The list has to exist before the next two calls, since PrepareImage is called on it and Refill
  // returns at once without it.
  Load(std::make_unique<InverterTable>(std::move(records)), kProfile);
  // Without an open project the image is prepared for version 0.
  list_->PrepareImage(g_pProject ? g_pProject->m_nVersion : 0);
  Refill();
  return true;
}

// Collects what the value texts depend on besides the word itself. It is made anew before each
// fill, so that a changed language, rated power or pressure unit is taken up.
list::ValueContext InverterListPage::ContextFromImage() const {
  list::ValueContext ctx;
  ctx.modelCode = model_;
  ctx.language = g_LanguageType.load();
  ctx.ratedPower = g_DriveRatedPower.load();
  if (model_ == 104 && list_) {
    // The pressure unit is what FA34 holds; without an FA34 record there is
    // none and the pressure rows keep their stored texts.
    const int fa34 = list_->RecordOfCode(QStringLiteral("FA34"));
    if (fa34 >= 0 && table_->ValidSlot(fa34)) {
      const paramimage::ParamImage image = paramimage::CaptureParamImage();
      ctx.pressureUnit = PressureUnitOf(table_->SlotValue(image, table_->Slot(fa34)));
    }
  }
  return ctx;
}

void InverterListPage::Refill() {
  if (!list_) return;
  // The context goes in before the rows are filled, because the texts of the pressure rows depend
  // on its unit.
  list_->SetContext(ContextFromImage());
  list_->Fill(GroupKey(groupFilter_));
}

// The last group chosen is kept in the run-time state between the pages.
void InverterListPage::TakeOpeningGroup(std::optional<int> group) {
  // A given group replaces the remembered one; without one the page opens with the group chosen
  // last.
  if (group) g_ParamGroupFilter = *group;
  groupFilter_ = g_ParamGroupFilter.load();
}

void InverterListPage::ShowGroup(int filter) {
  // The choice is stored in the page for its own refills and in the global for the next page that
  // opens without a group.
  groupFilter_ = filter;
  g_ParamGroupFilter = filter;
  Refill();
}

// ---- save and list files --------------------------------------------------------

bool InverterListPage::Save() {
  if (!list_) return false;
  // The values reach the image before the project is saved. If saving fails, the image keeps them
  // and no success message appears.
  list_->WriteListToImage();
  if (!project::OnSaveProject()) return false;
  Say(commtext::kDataSaved);
  return true;
}

std::vector<uint8_t> InverterListPage::ListFileBytes(list::ParMode mode) const {
  const QString tag = QString::fromUtf16(list::kInverterListTag);
  // Without a list the result is still a file with the inverter tag, just without entries.
  if (!list_) return list::ParBytes(tag, mode, {});
  return list::ParBytes(tag, mode, list::ParEntries(*list_, mode));
}

bool InverterListPage::ImportListFile(std::span<const uint8_t> bytes) {
  const list::ParContent file = list::ReadPar(bytes, QString::fromUtf16(list::kInverterListTag));
  // A file of another format and a missing list end with the same message, and in both cases
  // nothing is changed.
  if (!file.ok() || !list_) {
    list::SayParFormatError();
    return false;
  }
  list::ApplyParEntries(*list_, file.entries);
  Say(commtext::kImportDone);
  // The entries were applied to the list; this carries them on to the image, from which later
  // refills read.
  list_->WriteListToImage();
  return true;
}

namespace {

// Eight text rows for the eight sheet columns, in column order. Row 16 is skipped, so the numbers
// cannot be replaced by a plain range.
constexpr int kHeadingRows[] = {10, 11, 12, 13, 14, 15, 17, 18};    // "IPARA" rows of the list's columns

void SayBox(const QString& zh, const QString& en, const char* zhCaption, uint32_t flags, bool enSame) {
  msg::Bilingual b;
  b.zh = zh;
  b.en = en;
  b.zhCaption = QString::fromUtf8(zhCaption);
  b.zhFlags = flags;
  // Unless enSame is set, the English box keeps the default flags of msg::Bilingual, whatever the
  // Chinese one uses.
  if (enSame) b.enFlags = flags;
  msg::Say(g_LanguageType.load(), b);
}

}  // namespace

bool InverterListPage::ExportAllowed(list::ParMode mode) const {
  return list_ && list::ExportRowsAllowed(*list_, mode);
}

QString InverterListPage::ExportFilter() const {
  const bool run = g_RunMode.load() != 0;
  const QString xls = English() ? QStringLiteral("Parameter File (*.xls)|*.xls|") : QString::fromUtf8("参数文件 (*.xls)|*.xls|");
  const QString par = English() ? QStringLiteral("Parameter File (*.par)|*.par|") : QString::fromUtf8("参数文件 (*.par)|*.par|");
  // The first filter is the one a file dialog preselects, so run mode leads with par, matching the
  // extension ProposedExportName gives. Each filter ends with a bar and the last bar closes the
  // list.
  return (run ? par + xls : xls + par) + u'|';
}

QString InverterListPage::ProposedExportName(const QString& folder) const {
  return list::ProposedListName(folder, FileNamePrefix(static_cast<uint16_t>(g_DeviceModelCode.load())),
                                English() ? QStringLiteral(" Parameter List") : QString::fromUtf8("参数表"),
                                g_RunMode.load() != 0 ? QStringLiteral("par") : QStringLiteral("xls"));
}

// Export writes these names as headings and ImportList looks the columns up by them, so both sides
// follow the language set at the time. The Chinese names come from texts_, which Open loads.
QStringList InverterListPage::SheetColumns() const {
  if (English())
    return {QStringLiteral("SN"),        QStringLiteral("Parameters"), QStringLiteral("Function_Definition"),
            QStringLiteral("Current_Value"), QStringLiteral("Min_Value"), QStringLiteral("Max_Value"),
            QStringLiteral("Unit"),      QStringLiteral("Effective_Mode")};
  QStringList names;
  for (int row : kHeadingRows) names << texts_.value(row);
  return names;
}

bool InverterListPage::ExportList(const QString& path, list::ParMode mode) {
  if (!list_) return false;
  const QString ext = list::LowerExtension(path);
  if (ext != u"par" && ext != u"xls") {
    Say(commtext::kExportTypeUnsupported);
    return false;
  }
  list::CreatePathDirectories(path);
  // Checked after the attempt to create the folders, so a path that could not be made is reported
  // as a wrong path and not as a failed write.
  if (!QFileInfo(QFileInfo(path).absolutePath()).isDir()) {
    list::SayListFileWrongPath();
    return false;
  }
  bool written = false;
  if (ext == u"par") {
    const std::vector<uint8_t> bytes = ListFileBytes(mode);
    written = platform::WriteFileAtomically(
        path, QByteArrayView(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size())));
  } else {
    // An empty list is refused for sheets; the par branch above has no such test.
    if (list_->RowCount() == 0) {
      Say(commtext::kExportEmpty);
      return false;
    }
    // A set makes the test per row a hash lookup instead of a search through the modified codes.
    QSet<QString> modified;
    for (const QString& c : list_->ModifiedCodes()) modified.insert(c);
    std::vector<QStringList> rows;
    for (int row = 0; row < list_->RowCount(); ++row) {
      // Rows are taken from the current view, so a modified code that the group filter hides does
      // not reach the sheet.
      const bool take = mode == list::ParMode::All || (mode == list::ParMode::Checked && list_->Checked(row)) ||
                        (mode == list::ParMode::Modified && modified.contains(list_->Code(row)));
      if (!take) continue;
      QStringList cells;
      // The cells go out in list column order, which has to match the order of SheetColumns.
      for (int c = 0; c < 8; ++c) cells << list_->Cell(row, c);
      rows.push_back(cells);
    }
    written = platform::WriteXls(path, {platform::SheetContent::FromTexts(QStringLiteral("Parameters"),
                                                                          SheetColumns(), rows)})
                  .ok();
  }
  if (!written) {
    list::SayListFileNotWritten();
    return false;
  }
  Say(commtext::kExportDone);
  return true;
}

bool InverterListPage::ImportList(const QString& path) {
  if (!list_) return false;
  const QString ext = list::LowerExtension(path);
  if (ext == u"par") {
    QByteArray data;
    // The size limit is passed to the reader, and any status but Ok ends the import before the
    // list is touched.
    const platform::FileReadStatus st = platform::ReadWholeFile(path, data, list::kMaxParBytes);
    if (st != platform::FileReadStatus::Ok) {
      list::SayListFileUnreadable(st);
      return false;
    }
    return ImportListFile(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(data.constData()),
                                                   static_cast<std::size_t>(data.size())));
  }
  if (ext != u"xls" && ext != u"xlsx") {
    Say(commtext::kImportTypeUnsupported);
    return false;
  }
  platform::SheetBook book;
  if (!platform::SheetBook::Load(path, book)) {
    SayBox(commtext::kSheetUnopened.Zh(), commtext::kSheetUnopened.En(), "提示", msg::kSheetWarning, false);
    return false;
  }
  platform::SheetTable table;
  platform::SheetStatus st = book.Table(QStringLiteral("Parameters"), table);
  std::vector<QStringList> cells;
  // The columns are looked up only when the sheet was found, so st holds the first error of the
  // two steps for the message below.
  if (st) st = table.Select(SheetColumns(), cells);
  // In run mode a book without these columns may still be a copy stick's sheet and gets a second
  // chance as one.
  if (!st && g_RunMode.load() != 0) return ImportStickSheet(book);
  if (!st) {
    SayBox(commtext::kSheetError.Zh() + st.message, commtext::kSheetError.En() + st.message, "提示", msg::kSheetWarning,
           false);
    return false;
  }
  // The sheet replaces the list: its rows in sheet order, numbered from 1,
  // each with the sheet's texts, whatever codes they hold. A value other
  // than the one the same code's first row showed before turns green and
  // the code counts as modified; a code the list did not show stays plain.
  std::vector<std::pair<QString, QString>> before;
  // The shown values are copied out now because ShowGivenRows below replaces the rows.
  before.reserve(static_cast<std::size_t>(list_->RowCount()));
  for (int row = 0; row < list_->RowCount(); ++row)
    before.emplace_back(list_->Code(row), list_->Cell(row, list_->table().ValueColumn()));
  QHash<QString, QString> formerValue;
  // QHash::insert overwrites, so going backwards lets the first row win: with a code shown as 1
  // and then as 2, 2 goes in first and 1 replaces it.
  for (auto it = before.rbegin(); it != before.rend(); ++it) formerValue.insert(it->first, it->second);
  std::vector<list::GivenRow> rows;
  rows.reserve(cells.size());
  // Column 1 holds the code. QStringList::value gives an empty text for a row too short to have
  // one, where an index would be out of range.
  for (const QStringList& r : cells) rows.push_back({r.value(1), r, std::nullopt});
  for (const QString& code : list_->ModifiedCodes()) list_->RemoveModified(code);
  list_->SetContext(ContextFromImage());
  list_->ShowGivenRows(rows, {1, 0});
  for (int row = 0; row < list_->RowCount(); ++row) {
    const auto former = formerValue.constFind(list_->Code(row));
    if (former == formerValue.cend() || *former == list_->Cell(row, list_->table().ValueColumn())) continue;
    list_->SetValueColour(row, list::kCellGreen);
    list_->AddModified(list_->Code(row));
  }
  Say(commtext::kImportDone);
  list_->WriteListToImage();
  return true;
}

// Applies a copy stick's sheet when its model is the current one. For another model the result is
// false even if the user agrees to switch, because nothing has been imported into this list.
bool InverterListPage::ImportStickSheet(const platform::SheetBook& book) {
  const ::stick::FileContent sheet = ::stick::ReadStickSheet(book, g_LanguageType.load());
  if (!sheet.ok()) {
    msg::Say(g_LanguageType.load(), ::stick::ImportMessage(sheet));
    return false;
  }
  // The model field of the second data row; no number, or none, is model 100.
  const uint16_t model = sheet.header && sheet.header->size() > 1
                             ? devmodel::ModelCodeOfIdValue((*sheet.header)[1]).value_or(100)
                             : uint16_t{100};
  std::vector<list::ParEntry> entries;
  entries.reserve(sheet.rows.size());
  for (const ::stick::FileRow& r : sheet.rows) entries.push_back({r.code, r.value});
  // The mismatch is reported first; the question about switching follows only for a model of the
  // current product line.
  if (model != g_DeviceModelCode.load()) {
    const QString name = ModelDisplayName(model);
    Say(QString::fromUtf8("数据和工程类型不匹配！导入表格数据属于%1,请选择相应工程进行匹配！").arg(name),
        QStringLiteral("Data and project types do not match! Imported table data belongs to %1, please choose the "
                       "project to match!")
            .arg(name));
    // A model of another product line would load no table: the message only.
    if (devmodel::ProductLineOf(model) != g_ProductLine.load()) return false;
    msg::Bilingual q;
    q.zh = QString::fromUtf8("工程类型自动切换到%1?").arg(name);
    q.en = QStringLiteral("Project type auto switch to %1?").arg(name);
    q.zhCaption = QString::fromUtf8("工程切换");
    q.enCaption = QStringLiteral("Project Switch");
    q.zhFlags = msg::kYesNo | msg::kIconWarning | msg::kTaskModal;
    q.enFlags = msg::kYesNo | msg::kTaskModal;
    // Yes only notes the model and its entries in pendingSwitch_. The list and the image stay as
    // they are until the switch is carried out elsewhere.
    if (msg::Say(g_LanguageType.load(), q) == msg::kIdYes) pendingSwitch_ = ModelSwitch{model, std::move(entries)};
    return false;
  }
  ApplyStickEntries(entries);
  return true;
}

// Works on the list as it is now, so after a model switch it has to be called once the new model's
// table is open.
void InverterListPage::ApplyStickEntries(const std::vector<list::ParEntry>& entries) {
  if (!list_) return;
  list::ApplyParEntries(*list_, entries);
  Say(commtext::kImportDone);
  list_->WriteListToImage();
}

// Compares row by row in position, not by code, and returns how many rows matched in code before
// the sheet ended or an error stopped it.
int InverterListPage::CompareWithSheet(const QString& path) {
  if (!list_) return 0;
  platform::CSpreadSheet sheet(false, path, QStringLiteral("Parameters"));
  const int n = sheet.GetTotalRows();
  int compared = 0;
  constexpr int kSheetColumn = 6;  // the unit column shows the sheet's value
  // Sheet row 1 holds the headings, so list row r is sheet row r + 2. With 5 rows in total, r runs
  // from 0 to 3 and reads rows 2 to 5.
  for (int r = 0; r + 1 < n; ++r) {
    // The old mark goes before the row is read, so a row that then fails is left unmarked. The
    // bound guards sheets longer than the mark array.
    if (static_cast<std::size_t>(r) < g_RowMarks.size()) g_RowMarks[static_cast<std::size_t>(r)] = 0;
    QStringList cells;
    if (!sheet.FetchRow(r + 2, cells) || cells.size() < 2) {
      list::SayParFormatError();
      break;
    }
    // Past the end of the list the code is empty, so a longer sheet stops with the mismatch
    // message at its first surplus code.
    const QString listCode = list_->ValidRow(r) ? list_->Code(r) : QString();
    if (cells[1] != listCode) {
      Say(QString::fromUtf8("导入的功能码%1与功能码%2不相符").arg(cells[1], listCode),
          QStringLiteral("Export Function Name%1 Not Match %2").arg(cells[1], listCode));
      break;
    }
    // The code test above needs two cells; the value sits in the fourth, hence a second length
    // test.
    if (cells.size() < 4) {
      list::SayParFormatError();
      break;
    }
    list_->SetShownText(r, kSheetColumn, cells[3]);
    // The texts are compared, not the numbers, so "1.0" and "1.00" count as different. Mark 5 is
    // set on a row that differs.
    if (cells[3] != list_->Cell(r, list_->table().ValueColumn()) &&
        static_cast<std::size_t>(r) < g_RowMarks.size())
      g_RowMarks[static_cast<std::size_t>(r)] = 5;
    ++compared;
  }
  return compared;
}

// ---- the non-default listing -----------------------------------------------------

QString InverterListPage::PowerKey() const {
  // Builds the key for the power-dependent defaults from the image's F104 value, written with that
  // record's decimals: word 15 with one decimal gives "1.5". A missing record, slot or value, or a
  // text that is no known key, gives an empty key.
  if (!list_) return {};
  const int f104 = list_->RecordOfCode(QStringLiteral("F104"));
  if (f104 < 0 || !table_->ValidSlot(f104)) return {};
  const std::optional<uint32_t> v = table_->SlotValue(paramimage::CaptureParamImage(), table_->Slot(f104));
  if (!v) return {};
  const QString key = FormatWord(static_cast<uint16_t>(*v), RecordDecimals(table_->Record(f104).decimals));
  return IsPowerKey(key) ? key : QString();
}

// Replaces the view with the records whose value text differs from the default and returns their
// number. The values come from the image, not from the drive.
int InverterListPage::ListNonDefault() {
  if (!list_) return 0;
  // The destructor clears the flag on every way out, including an exception. While it is set,
  // BeginEdit opens no editor.
  struct Comparing {
    bool& flag;
    explicit Comparing(bool& f) : flag(f) { flag = true; }
    ~Comparing() { flag = false; }
  } running(comparing);
  const QString key = PowerKey();
  // One snapshot serves the whole loop, so all records are judged by the same state of the image.
  const paramimage::ParamImage image = paramimage::CaptureParamImage();
  const int n = table_->RecordCount();
  std::vector<list::GivenRow> rows;
  for (int rec = 0; rec < n; ++rec) {
    const IPARA& r = table_->Record(rec);
    // Reserved and read-only records are left out, as are F100 and F105. Factory-only records are
    // compared like the rest.
    if (r.name == u"保留" || r.name == u"Reserved" || r.mode == u"只读" || r.mode == u"Read Only" ||
        r.mode == u"Read-only" || r.code == u"F100" || r.code == u"F105")
      continue;
    // The slot's two bytes as an unsigned word (a slot without a value
    // reads 65535), shown with the record's decimals as they stand.
    uint16_t word = 0xFFFF;
    if (table_->ValidSlot(rec)) {
      const auto slot = static_cast<std::size_t>(table_->Slot(rec));
      // High byte times 256 plus low byte: 0x12 and 0x34 give 0x1234. The slot's other two bytes
      // are not looked at.
      word = static_cast<uint16_t>(image.byte1[slot] << 8 | image.byte0[slot]);
    }
    const int decimals = RecordDecimals(r.decimals);
    const QString current = FormatWord(word, decimals);
    // A default for the power key comes before the record's own. Since texts are compared, a
    // default written with other decimals than the record's counts as different.
    if (current == LookupDefaultText(key, r.code).value_or(r.def)) continue;
    list::RowValue value;
    value.text = current;
    value.value = word;
    value.hasValue = true;
    value.format = decimals;
    // The cells follow the list's columns. The first, the row number, is left empty.
    rows.push_back({r.code, {QString(), r.code, r.name, current, r.minimum, r.maximum, r.unit, r.mode}, value});
  }
  list_->SetContext(ContextFromImage());
  list_->ShowGivenRows(rows, {0, 4});
  return list_->RowCount();
}

// ---- editing ------------------------------------------------------------------

std::optional<EditRequest> InverterListPage::BeginEdit(int row) {
  // Decides whether a row may be edited and gathers what its editor needs. The list's values stay
  // unchanged here; FinishEdit takes the outcome.
  if (!list_ || !list_->ValidRow(row)) return std::nullopt;
  list::ParamList& l = *list_;
  const QString code = l.Code(row);
  const QString name = l.Cell(row, 2);
  const int record = l.RecordOfCode(code);
  if (record < 0) return std::nullopt;
  const IPARA& r = table_->Record(record);
  if (RefusedForEditing(r, l.Cell(row, 7), name)) return std::nullopt;
  // The row is checked before the next test, so a record without a usable editor, or one chosen
  // during a comparison, still gets its check mark. A refused row above does not.
  l.SetChecked(row, true);
  if (comparing || r.editor < 1 || r.editor > 6) return std::nullopt;

  EditRequest req;
  req.row = row;
  req.record = record;
  req.kind = r.editor;
  EditInput& in = req.input;
  const list::RowValue& v = l.Value(row);
  in.code = code;
  in.name = name;
  in.valueText = v.text;
  in.minimum = l.Cell(row, 4);
  in.maximum = l.Cell(row, 5);
  in.unit = l.Cell(row, 6);
  in.decimals = RecordDecimals(r.decimals);
  in.slot = r.slot;
  // The word is meaningful only together with this flag: a row without a value, or with one that
  // cannot be read, is passed on as having none.
  in.hasValue = v.hasValue && v.readable;
  in.word = static_cast<uint16_t>(v.value);
  in.modelCode = model_;
  in.softwareVersion = g_DriveSoftwareVersion.load();
  in.language = g_LanguageType.load();
  // Only kind 1 gets computed limits; the other kinds keep the limit texts the row shows.
  if (req.kind == 1) {
    EditContext ctx;
    ctx.modelCode = model_;
    ctx.voltageClass = g_DriveVoltageClass.load();
    ctx.ratedPower = g_DriveRatedPower.load();
    ctx.pressureUnit = l.context().pressureUnit;
    // A linked limit is the value the linked parameter holds now, shown or
    // filtered out of the view.
    ctx.shownText = [&l](const QString& linked) -> std::optional<QString> {
      // The lookup goes through the record and not through a row, so it also works for a code that
      // the group filter hides.
      const int rec = l.RecordOfCode(linked);
      if (rec < 0) return std::nullopt;
      return l.RecordValue(rec).text;
    };
    const EditRange range = NumericEditRange(code, in.minimum, in.maximum, in.decimals, ctx);
    in.minimum = range.minimum;
    in.maximum = range.maximum;
    // The range may also change the decimals, so all three results have to be taken together for
    // the limits and the value to agree.
    in.decimals = range.decimals;
  }
  return req;
}

void InverterListPage::FinishEdit(const EditRequest& req, const EditOutcome& outcome) {
  // A cancelled or rejected edit ends here without touching the image, the row or the project's
  // modified flag.
  if (!list_ || !list_->ValidRow(req.row) || !outcome.close || !outcome.accepted) return;
  list::ParamList& l = *list_;
  if (table_->ValidSlot(req.record)) {
    const auto s = static_cast<std::size_t>(table_->Slot(req.record));
    std::lock_guard lock(ParamImageMutex());
    // The three kinds differ in what they clear. Word sets bytes 1 and 0, so 0x1234 becomes 0x12
    // and 0x34; LowByte sets byte 0 and zeroes bytes 1 and 3; LowByteOnly zeroes byte 2 as well.
    switch (outcome.write) {
      case SlotWrite::Word:
        // 0xFF in byte 3 marks a slot without a value, so it has to go once a word is stored; any
        // other content stays.
        if (g_ParamImageByte3[s] == 0xFF) g_ParamImageByte3[s] = 0;
        g_ParamImageByte1[s] = static_cast<uint8_t>(outcome.word >> 8);
        g_ParamImageByte0[s] = static_cast<uint8_t>(outcome.word);
        break;
      case SlotWrite::LowByteOnly:
        g_ParamImageByte2[s] = 0;
        [[fallthrough]];
      case SlotWrite::LowByte:
        g_ParamImageByte3[s] = 0;
        g_ParamImageByte1[s] = 0;
        g_ParamImageByte0[s] = static_cast<uint8_t>(outcome.word);
        break;
    }
  }
  list::RowValue v;
  v.text = outcome.text;
  v.value = outcome.word;
  v.hasValue = true;
  v.format = outcome.decimals;
  // The row gets the same outcome as the image did, so the list shows the new value without a
  // refill.
  l.SetValue(req.row, v);
  l.SetValueColour(req.row, list::kCellGreen);
  g_ProjectModified = 1;
  // Mark 1 belongs to the view row, not to the record, and is skipped when the row lies beyond the
  // mark array.
  if (req.row >= 0 && req.row < kRuntimeSlotCount) g_RowMarks[static_cast<std::size_t>(req.row)] = 1;
  l.AddModified(req.input.code);
  // On model 104, FA34 sets the unit of the pressure rows, so they are shown again at once in the
  // new one.
  if (model_ == 104 && req.kind == 2 && req.input.code == u"FA34") ShowPressureUnit(outcome.word);
}

void InverterListPage::ShowPressureUnit(std::optional<int> unit) {
  list::ValueContext ctx = list_->context();
  // An unchanged unit, including none before and none now, saves showing the rows again.
  if (ctx.pressureUnit == unit) return;
  ctx.pressureUnit = unit;
  list_->SetContext(ctx);
  // The sixteen rows, found by their code, shown again from their values.
  list_->Reshow([this](int record) { return IsPressureCode(table_->Code(record)); });
}

// ---- transfers ------------------------------------------------------------------

std::optional<TransferPlan> InverterListPage::PrepareUpload(const list::ListFacts& facts) {
  // CheckLocks yields the lock that is held, if any; nothing has been changed at this point.
  if (list::CheckLocks(UploadLocks(), facts)) return std::nullopt;
  if (!list_) {
    Say(commtext::kSelectForUpload);
    return std::nullopt;
  }
  InverterBatch batch;
  batch.modelCode = model_;
  TransferPlan plan;
  for (int row : list_->CheckedRows()) {
    const QString code = list_->Code(row);
    const int record = list_->RecordOfCode(code);
    InverterEntry e;
    e.code = code;
    // A code without a record gets slot -1, which the job counts as failed without reading the
    // drive.
    e.slot = record >= 0 ? table_->Slot(record) : -1;
    const auto k = batch.entries.size();
    // Entries beyond the array's size are not recorded here but still go into the batch.
    if (k < g_TransferSlots.size()) g_TransferSlots[k] = QString::number(e.slot);
    batch.entries.push_back(e);
    // Rows and batch entries grow in step. FinishUpload needs the rows after the batch has been
    // moved into the job.
    plan.rows.push_back(row);
  }
  // The count has to be taken before the batch is moved away below.
  g_TransferCount = static_cast<int>(batch.entries.size());
  if (batch.entries.empty()) {
    Say(commtext::kSelectForUpload);
    return std::nullopt;
  }
  plan.title = Pick("参数上载", "Parameter Upload");
  comm::IRegisterLink& link = link_ ? *link_ : comm::ActiveRegisterLink();
  plan.job = std::make_shared<InverterBatchJob>(std::move(batch), link);
  return plan;
}

void InverterListPage::FinishUpload(const TransferPlan& plan, const list::RunResult& result) {
  // Cleared ahead of the early return, so the dialog counts as closed after a failed or stopped
  // run too.
  g_ParamTransferDlgOpen = 0;
  if (!list_ || !result.refreshList) return;
  g_ProjectModified = 1;
  // The rows are shown in the pressure unit FA34 held before the upload...
  list_->RewriteFromImage(plan.rows, result.failed);
  // ...and, when the upload brought a new one, in the new unit.
  if (model_ == 104) {
    const int fa34 = list_->RecordOfCode(QStringLiteral("FA34"));
    // The new unit is read from the list's FA34 value, which RewriteFromImage has to bring up to
    // date first.
    if (fa34 >= 0) {
      const list::RowValue& v = list_->RecordValue(fa34);
      ShowPressureUnit(PressureUnitOf(v.hasValue ? std::optional<uint32_t>(v.value) : std::nullopt));
    }
  }
}

std::optional<TransferPlan> InverterListPage::PrepareDownload(const list::ListFacts& facts) {
  // Being held by a comparison also takes back the download flag; the other locks leave it as it
  // is.
  if (const auto held = list::CheckLocks(DownloadLocks(), facts)) {
    if (*held == list::ListLock::Comparing) g_ParamDownloadMode = 0;
    return std::nullopt;
  }
  InverterBatch batch;
  batch.download = true;
  batch.modelCode = model_;
  TransferPlan plan;
  plan.download = true;
  if (list_) {
    for (int row : list_->CheckedRows()) {
      const QString code = list_->Code(row);
      const list::RowValue& v = list_->Value(row);
      const list::ReadResult read = list_->ReadRow(row);
      // A single checked row without a value refuses the whole download, with its code in the
      // message. Text that cannot be read passes here without a word, and the job then refuses the
      // batch.
      if (read.status == list::ReadStatus::NoValue) {
        Say(code + commtext::kValueInvalid.Zh(), code + commtext::kValueInvalid.En());
        g_ParamDownloadMode = 0;
        return std::nullopt;
      }
      const int record = list_->RecordOfCode(code);
      InverterEntry e;
      e.code = code;
      e.inTable = record >= 0;
      e.slot = record >= 0 ? table_->Slot(record) : -1;
      e.mode = record >= 0 ? table_->Record(record).mode : QString();
      if (read.status == list::ReadStatus::Ok) e.word = static_cast<uint16_t>(read.value);
      // The job marks the list row, not the position in the batch, when the write succeeds.
      e.mark = row;
      const auto k = batch.entries.size();
      // For a download the array takes the value texts, where an upload stores slot numbers.
      if (k < g_TransferSlots.size()) g_TransferSlots[k] = v.text;
      batch.entries.push_back(e);
      plan.rows.push_back(row);
    }
  }
  if (batch.entries.empty()) {
    Say(commtext::kSelectForDownload);
    return std::nullopt;
  }
  g_TransferCount = static_cast<int>(batch.entries.size());
  plan.title = Pick("参数下载", "Parameter Download");
  comm::IRegisterLink& link = link_ ? *link_ : comm::ActiveRegisterLink();
  plan.job = std::make_shared<InverterBatchJob>(std::move(batch), link);
  // Set last, once no refusal can follow. FinishDownload clears it, so it has to be called after
  // every run of this plan.
  g_ParamDownloadMode = 1;
  return plan;
}

void InverterListPage::FinishDownload(const TransferPlan& plan, const list::RunResult& result) {
  g_ParamTransferDlgOpen = 0;
  if (list_) {
    // White goes on all rows first and yellow on the failed ones after, or the failures would be
    // painted over. Without a refresh the other rows keep their colour.
    if (result.refreshList)
      for (int row : plan.rows) list_->SetValueColour(row, list::kCellWhite);
    for (int row : plan.rows)
      if (result.failed.contains(list_->Code(row))) list_->SetValueColour(row, list::kCellYellow);
  }
  // Reset even when there is no list, so a finished download does not go on blocking uploads.
  g_ParamDownloadMode = 0;
}

std::optional<IoPanelState> InverterListPage::ReadPanel() {
  // Uses the link given to the page, or else the active one, as the transfers do.
  comm::RegisterOps ops(link_ ? *link_ : comm::ActiveRegisterLink());
  return ReadIoPanel(ops, model_);
}

}  // namespace params::inverter
