/*
 * Keeps the rows, check marks, colours and values of a parameter list and moves values between it
 * and the shared parameter image. Values, checks and colours are indexed by record, and rows_ maps
 * a shown row to its record, so a filter changes rows_ without moving the rest. Records from
 * table_.RecordCount() on are rows handed in by ShowGivenRows and last until the next BeginRows.
 * Fills read the image at the table's own slots, so PrepareImage has to come first when a
 * project's layout differs. WriteListToImage then carries edits out, and RewriteFromImage brings
 * results back.
 */
#include "params/list/model/ParamList.h"

#include <QSet>

#include <algorithm>
#include <mutex>

namespace params::list {

// Equal counts are taken as the same layout, whatever the version and without comparing codes.
// With 480 parameters against 500 records, a version up to kLastDefaultsVersion gives Defaults and
// a later one Remapped.
FillWay ChooseFillWay(int paramCount, int recordCount, uint32_t projectVersion) {
  if (paramCount == recordCount) return FillWay::Same;
  return projectVersion <= kLastDefaultsVersion ? FillWay::Defaults : FillWay::Remapped;
}

ParamList::ParamList(const ListTable& table, ListProfile profile) : table_(table), profile_(profile) {
  const int n = table_.RecordCount();
  const auto size = static_cast<std::size_t>(n);
  rowOfRecord_.assign(size, -1);
  values_.resize(size);
  checked_.assign(size, 0);
  colours_.assign(size, kCellWhite);
  shownOnce_.assign(size, 0);
  codeIndex_.reserve(size);
  // Sorted pairs of code and record let RecordOfCode search by halves. Codes B, A, A in records 0,
  // 1, 2 sort to (A,1), (A,2), (B,0), and (A,2) is then dropped. The index is built once, here, so
  // the table's codes must stay as they are while the list lives.
  for (int r = 0; r < n; ++r) codeIndex_.emplace_back(table_.Code(r), r);
  // Stable: of equal codes the first record stays first, and is the one kept.
  std::stable_sort(codeIndex_.begin(), codeIndex_.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  codeIndex_.erase(std::unique(codeIndex_.begin(), codeIndex_.end(),
                               [](const auto& a, const auto& b) { return a.first == b.first; }),
                   codeIndex_.end());
}

// ---- image and fill ---------------------------------------------------------

FillWay ParamList::PrepareImage(uint32_t projectVersion) {
  // Held from the count test to the commit, so that no other holder of the mutex changes the image
  // between the capture and the write.
  std::lock_guard lock(ParamImageMutex());
  const int records = table_.RecordCount();
  const FillWay way = ChooseFillWay(g_ParamCount, records, projectVersion);
  if (way == FillWay::Same) return way;
  paramimage::ParamImage image;
  if (way == FillWay::Defaults) {
    table_.FillDefaults(image);
  } else {
    const paramimage::ParamImage old = paramimage::CaptureParamImage();
    // The count comes from the project and bounds the loop over old.codes, so it is clamped to the
    // slots that exist.
    const int oldCount = std::clamp(old.count, 0, kParamSlotCount);
    // The first stored slot of each code.
    std::vector<std::pair<QString, int>> stored;
    stored.reserve(static_cast<std::size_t>(oldCount));
    for (int i = 0; i < oldCount; ++i) stored.emplace_back(old.codes[static_cast<std::size_t>(i)], i);
    std::stable_sort(stored.begin(), stored.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (int r = 0; r < records; ++r) {
      if (!table_.ValidSlot(r)) continue;
      const QString& code = table_.Code(r);
      std::optional<uint32_t> value;
      const auto it = std::lower_bound(stored.begin(), stored.end(), code,
                                       [](const auto& e, const QString& c) { return e.first < c; });
      // The value is read at the code's old slot and stored at the record's present one: a code
      // that moved from slot 12 to 15 is read at 12 and written at 15. A code the old image lacks
      // keeps an empty value, which StoreValue writes as the no-value mark.
      if (it != stored.end() && it->first == code) value = table_.SlotValue(old, it->second);
      image.codes[static_cast<std::size_t>(table_.Slot(r))] = code;
      table_.StoreValue(image, r, value);
    }
    image.count = records;
  }
  paramimage::CommitParamImage(image);
  return way;
}

std::optional<uint32_t> ParamList::ImageValue(const paramimage::ParamImage& image, int record) const {
  if (!table_.ValidSlot(record)) return std::nullopt;
  return table_.SlotValue(image, table_.Slot(record));
}

// Keeps the row's text when the image still holds the value the text stands for, so a text from a
// list file survives if it reads as that value. An edit that never reached the image is replaced
// by the image's value. A change of ctx_ alone is not noticed here; Reshow makes the texts anew
// for that.
void ParamList::ShowFromImage(const paramimage::ParamImage& image, int record) {
  const auto r = static_cast<std::size_t>(record);
  const std::optional<uint32_t> v = ImageValue(image, record);
  const RowValue& kept = values_[r];
  const bool same = shownOnce_[r] && kept.readable && kept.hasValue == v.has_value() && (!v || kept.value == *v);
  if (same) return;
  values_[r] = table_.Show(record, v, ctx_);
  shownOnce_[r] = 1;
}

void ParamList::Fill(const QString& group) {
  FillWhere(group, [this, &group](int r) { return group.isEmpty() || table_.Group(r) == group; });
}

void ParamList::FillRecords(const std::function<bool(int record)>& shown) { FillWhere(QString(), shown); }

// First half of a fill: the callers add rows and then call onReset, which pairs with
// onAboutToReset here. The resizes cut off the entries of earlier given rows while the table
// records keep their values. Colours are always cleared; checks are cleared unless the profile
// lets them survive.
void ParamList::BeginRows(const QString& group) {
  if (onAboutToReset) onAboutToReset();
  group_ = group;
  shownTexts_.clear();
  numbers_ = {};
  const auto n = static_cast<std::size_t>(table_.RecordCount());
  given_.clear();
  givenRecord_.clear();
  values_.resize(n);
  checked_.resize(n);
  colours_.resize(n);
  shownOnce_.resize(n);
  rowOfRecord_.resize(n);
  if (!profile_.checksSurviveFilter) std::fill(checked_.begin(), checked_.end(), 0);
  std::fill(colours_.begin(), colours_.end(), kCellWhite);
  std::fill(rowOfRecord_.begin(), rowOfRecord_.end(), -1);
  rows_.clear();
}

void ParamList::FillWhere(const QString& group, const std::function<bool(int record)>& shown) {
  BeginRows(group);
  const paramimage::ParamImage image = paramimage::CaptureParamImage();
  const int n = table_.RecordCount();
  rows_.reserve(static_cast<std::size_t>(n));
  for (int r = 0; r < n; ++r) {
    // Hidden records are refreshed as well, and before the predicate runs, so values_ is current
    // for the whole table whatever the filter shows.
    ShowFromImage(image, r);
    if (!shown(r)) continue;
    rowOfRecord_[static_cast<std::size_t>(r)] = static_cast<int>(rows_.size());
    rows_.push_back(r);
  }
  if (profile_.modifiedColourSurvivesFilter) {
    for (int row = 0; row < RowCount(); ++row)
      if (modifiedAt_.contains(Code(row))) colours_[static_cast<std::size_t>(Record(row))] = kCellGreen;
  }
  if (onReset) onReset();
}

void ParamList::ShowRecords(const std::vector<int>& records) {
  BeginRows(QString());
  const paramimage::ParamImage image = paramimage::CaptureParamImage();
  const int n = table_.RecordCount();
  for (int r = 0; r < n; ++r) ShowFromImage(image, r);
  for (int r : records) {
    // Rows follow the caller's order; unknown records and repeats are passed over, so {5, 2, 5}
    // shows 5 and then 2.
    if (r < 0 || r >= n || rowOfRecord_[static_cast<std::size_t>(r)] >= 0) continue;
    rowOfRecord_[static_cast<std::size_t>(r)] = static_cast<int>(rows_.size());
    rows_.push_back(r);
  }
  if (onReset) onReset();
}

void ParamList::ShowGivenRows(const std::vector<GivenRow>& rows, RowNumbers numbers) {
  BeginRows(QString());
  // Has to follow BeginRows, which resets the numbering.
  numbers_ = numbers;
  // Given rows start unchecked even where the profile keeps checks across filters, so the table
  // records' marks are lost too.
  std::fill(checked_.begin(), checked_.end(), 0);
  const paramimage::ParamImage image = paramimage::CaptureParamImage();
  const int n = table_.RecordCount();
  for (int r = 0; r < n; ++r) ShowFromImage(image, r);
  given_ = rows;
  givenRecord_.reserve(rows.size());
  rows_.reserve(rows.size());
  for (std::size_t k = 0; k < rows.size(); ++k) {
    const int tableRecord = RecordOfCode(rows[k].code);
    givenRecord_.push_back(tableRecord);
    RowValue v;
    if (rows[k].value) {
      v = *rows[k].value;
    } else {
      // The table record's present value goes along because TextFormat may need it to choose the
      // format for the text.
      v = ValueOfText(tableRecord, rows[k].cells.value(table_.ValueColumn()),
                      tableRecord >= 0 ? values_[static_cast<std::size_t>(tableRecord)] : RowValue{});
    }
    // The parallel arrays grow together, which keeps a given row's index valid in all of them.
    // With 500 table records, the given row k = 1 becomes record 501.
    values_.push_back(v);
    checked_.push_back(0);
    colours_.push_back(kCellWhite);
    shownOnce_.push_back(1);
    rowOfRecord_.push_back(static_cast<int>(rows_.size()));
    rows_.push_back(n + static_cast<int>(k));
  }
  if (onReset) onReset();
}

// ---- rows -------------------------------------------------------------------

int ParamList::TableRecord(int row) const {
  if (!ValidRow(row)) return -1;
  const int record = Record(row);
  if (record < table_.RecordCount()) return record;
  return givenRecord_.at(static_cast<std::size_t>(record - table_.RecordCount()));
}

// Unlike Cell, this does not test the row first, so callers pass a valid one.
const QString& ParamList::Code(int row) const {
  const int record = Record(row);
  return record < table_.RecordCount() ? table_.Code(record) : GivenAt(record).code;
}

QString ParamList::Cell(int row, int column) const {
  if (!ValidRow(row)) return {};
  // The number is right-aligned in its width: with first 1 and width 3, row 4 shows as two blanks
  // and "5".
  if (column == 0) return QStringLiteral("%1").arg(row + numbers_.first, numbers_.width);
  if (column == table_.ValueColumn()) return Value(row).text;
  // The key packs the row into the upper 32 bits and the column into the lower, as SetShownText
  // does: row 2, column 3 gives 8589934595. Since it names a row and not a record, BeginRows has
  // to empty the map.
  if (!shownTexts_.isEmpty()) {
    const auto it = shownTexts_.constFind(static_cast<qint64>(row) << 32 | static_cast<uint32_t>(column));
    if (it != shownTexts_.cend()) return *it;
  }
  const int record = Record(row);
  if (record >= table_.RecordCount()) return GivenAt(record).cells.value(column);
  return table_.Text(record, column, ctx_);
}

void ParamList::SetShownText(int row, int column, const QString& text) {
  // Cell answers column 0 and the value column before it looks at the overrides, so a text stored
  // for them would never show.
  if (!ValidRow(row) || column <= 0 || column == table_.ValueColumn()) return;
  shownTexts_.insert(static_cast<qint64>(row) << 32 | static_cast<uint32_t>(column), text);
  Changed(row, row);
}

bool ParamList::Checked(int row) const {
  return ValidRow(row) && checked_[static_cast<std::size_t>(Record(row))] != 0;
}

void ParamList::SetChecked(int row, bool checked) {
  if (!ValidRow(row)) return;
  uint8_t& c = checked_[static_cast<std::size_t>(Record(row))];
  if ((c != 0) == checked) return;
  c = checked ? 1 : 0;
  Changed(row, row);
}

// Clears the checks when all shown rows have one, otherwise checks them all: two of three checked
// becomes three, and the next call clears them. Hidden records keep their marks. An empty list
// returns false.
bool ParamList::ToggleAll() {
  bool all = true;
  for (int row = 0; row < RowCount() && all; ++row) all = Checked(row);
  const bool check = !all;
  for (int row = 0; row < RowCount(); ++row) checked_[static_cast<std::size_t>(Record(row))] = check ? 1 : 0;
  if (RowCount() > 0) Changed(0, RowCount() - 1);
  return check;
}

void ParamList::InvertChecks() {
  for (int row = 0; row < RowCount(); ++row) {
    uint8_t& c = checked_[static_cast<std::size_t>(Record(row))];
    c = c ? 0 : 1;
  }
  if (RowCount() > 0) Changed(0, RowCount() - 1);
}

std::vector<int> ParamList::CheckedRows() const {
  std::vector<int> out;
  for (int row = 0; row < RowCount(); ++row)
    if (Checked(row)) out.push_back(row);
  return out;
}

uint32_t ParamList::ValueColour(int row) const {
  return ValidRow(row) ? colours_[static_cast<std::size_t>(Record(row))] : kCellWhite;
}

void ParamList::SetValueColour(int row, uint32_t colour) {
  if (!ValidRow(row)) return;
  colours_[static_cast<std::size_t>(Record(row))] = colour;
  Changed(row, row);
}

// ---- lookups ----------------------------------------------------------------

int ParamList::RecordOfCode(const QString& code) const {
  const auto it = std::lower_bound(codeIndex_.begin(), codeIndex_.end(), code,
                                   [](const auto& e, const QString& c) { return e.first < c; });
  return it != codeIndex_.end() && it->first == code ? it->second : -1;
}

int ParamList::RowOfRecord(int record) const {
  if (record < 0 || record >= static_cast<int>(rowOfRecord_.size())) return -1;
  return rowOfRecord_[static_cast<std::size_t>(record)];
}

int ParamList::RowOfCode(const QString& code) const {
  // The first row of the code: rows are in table order, and a code's first
  // record may be hidden while a later one is shown.
  for (int row = 0; row < RowCount(); ++row)
    if (Code(row) == code) return row;
  return -1;
}

// ---- values -----------------------------------------------------------------

void ParamList::SetValue(int row, const RowValue& value) {
  if (!ValidRow(row)) return;
  const auto r = static_cast<std::size_t>(Record(row));
  values_[r] = value;
  shownOnce_[r] = 1;
  Changed(row, row);
}

// Judges a text without refusing it: an unreadable one is kept for display with readable false,
// which makes ReadRow answer Invalid and WriteListToImage refuse the row. A no-value mark counts
// as readable with hasValue false.
RowValue ParamList::ValueOfText(int tableRecord, const QString& text, const RowValue& shown) const {
  RowValue v;
  v.text = text;
  v.readable = false;  // a given row of a code the table lacks is shown only
  if (tableRecord >= 0) {
    v.format = table_.TextFormat(tableRecord, text, shown, ctx_);
    const ReadResult read = table_.Read(tableRecord, text, v.format);
    v.readable = read.status != ReadStatus::Invalid;
    v.hasValue = read.status == ReadStatus::Ok;
    v.value = read.value;
  }
  return v;
}

void ParamList::SetValueText(int row, const QString& text) {
  if (!ValidRow(row)) return;
  const int record = Record(row);
  values_[static_cast<std::size_t>(record)] =
      ValueOfText(TableRecord(row), text, values_[static_cast<std::size_t>(record)]);
  shownOnce_[static_cast<std::size_t>(record)] = 1;
  Changed(row, row);
}

ReadResult ParamList::ReadRow(int row) const {
  if (!ValidRow(row)) return {};
  const RowValue& v = Value(row);
  if (!v.readable) return {ReadStatus::Invalid, 0};
  if (!v.hasValue) return {ReadStatus::NoValue, 0};
  return {ReadStatus::Ok, v.value};
}

// Makes texts anew from the kept values after something in ctx_ has changed. It covers the table's
// records, hidden ones included, but not given rows. One notice spans the outermost shown rows:
// changes in rows 3 and 9 report 3 to 9.
void ParamList::Reshow(const std::function<bool(int record)>& which) {
  int first = -1, last = -1;
  for (int r = 0; r < table_.RecordCount(); ++r) {
    if (!which(r)) continue;
    RowValue& v = values_[static_cast<std::size_t>(r)];
    if (!v.readable) continue;  // a text from outside stays until it is read
    v = table_.Show(r, v.hasValue ? std::optional<uint32_t>(v.value) : std::nullopt, ctx_);
    const int row = RowOfRecord(r);
    if (row < 0) continue;
    if (first < 0 || row < first) first = row;
    last = std::max(last, row);
  }
  if (first >= 0) Changed(first, last);
}

// Writes the shown rows over a copy of the image, so slots of hidden records keep what they held.
// A refused row also leaves its slot alone, and the remaining rows are still committed; the caller
// learns of it from the returned list. The lock spans capture and commit so that no other holder's
// change is overwritten.
std::vector<RefusedRow> ParamList::WriteListToImage() {
  std::vector<RefusedRow> refused;
  std::lock_guard lock(ParamImageMutex());
  paramimage::ParamImage image = paramimage::CaptureParamImage();
  image.count = table_.RecordCount();
  for (int row = 0; row < RowCount(); ++row) {
    // The first record of the row's code takes the value, as the code names it.
    const int record = RecordOfCode(Code(row));
    if (record < 0 || !table_.ValidSlot(record)) continue;
    const ReadResult read = ReadRow(row);
    if (read.status == ReadStatus::Invalid) {
      refused.push_back({row, Code(row), Value(row).text});
      continue;
    }
    image.codes[static_cast<std::size_t>(table_.Slot(record))] = Code(row);
    table_.StoreValue(image, record, read.status == ReadStatus::Ok ? std::optional<uint32_t>(read.value)
                                                                    : std::nullopt);
  }
  paramimage::CommitParamImage(image);
  return refused;
}

void ParamList::RewriteFromImage(const std::vector<int>& rows, const QStringList& failed) {
  const paramimage::ParamImage image = paramimage::CaptureParamImage();
  const QSet<QString> failedSet(failed.begin(), failed.end());
  int first = -1, last = -1;
  for (int row : rows) {
    if (!ValidRow(row)) continue;
    const QString code = Code(row);
    const int record = RecordOfCode(code);
    if (record < 0) continue;
    // Copied before the value is replaced below, because the colour depends on comparing the two
    // texts. A row showing "50.00" that comes back as "49.50" turns green and its code joins the
    // modified ones.
    const QString oldText = Value(row).text;
    const auto r = static_cast<std::size_t>(Record(row));
    // A given row's value comes from the table record of its code but is stored at the row's own
    // index, so the table record stays as it was.
    if (Given(row)) {
      values_[r] = table_.Show(record, ImageValue(image, record), ctx_);
    } else {
      ShowFromImage(image, Record(row));
    }
    if (values_[r].text == oldText) {
      colours_[r] = kCellWhite;
      RemoveModified(code);
    } else {
      colours_[r] = kCellGreen;
      AddModified(code);
    }
    // Comes after the text comparison so that a failure wins: the cell ends yellow and the code
    // leaves the modified ones even if the text changed.
    if (!failedSet.isEmpty() && failedSet.contains(code)) {
      colours_[r] = kCellYellow;
      RemoveModified(code);
    }
    if (first < 0 || row < first) first = row;
    last = std::max(last, row);
  }
  if (first >= 0) Changed(first, last);
}

// ---- modified codes -----------------------------------------------------------

QStringList ParamList::ModifiedCodes() const {
  QStringList out;
  for (const QString& c : modifiedOrder_)
    if (!c.isEmpty()) out.append(c);
  return out;
}

void ParamList::AddModified(const QString& code) {
  // An empty text marks a removed place in modifiedOrder_, so an empty code cannot be stored. A
  // code already present keeps its first position.
  if (code.isEmpty() || modifiedAt_.contains(code)) return;
  // Entries left empty by removals are dropped once they outnumber the rest.
  if (modifiedOrder_.size() > 64 && modifiedOrder_.size() > 2 * static_cast<std::size_t>(modifiedAt_.size())) {
    // With 100 places and 40 codes left, 100 exceeds both 64 and 80, so the list shrinks to 40 and
    // the new code gets position 40. The positions shift, so modifiedAt_ is rebuilt from them.
    std::vector<QString> kept;
    for (QString& c : modifiedOrder_)
      if (!c.isEmpty()) kept.push_back(std::move(c));
    modifiedOrder_ = std::move(kept);
    modifiedAt_.clear();
    for (std::size_t i = 0; i < modifiedOrder_.size(); ++i) modifiedAt_.insert(modifiedOrder_[i], i);
  }
  modifiedAt_.insert(code, modifiedOrder_.size());
  modifiedOrder_.push_back(code);
}

void ParamList::RemoveModified(const QString& code) {
  const auto it = modifiedAt_.constFind(code);
  if (it == modifiedAt_.cend()) return;
  // Blanked rather than erased, because erasing would shift the later codes and make their
  // positions in modifiedAt_ wrong. It has to precede the erase, which ends the iterator.
  modifiedOrder_[*it].clear();
  modifiedAt_.erase(it);
}

void ParamList::Changed(int first, int last) const {
  if (onRowsChanged) onRowsChanged(first, last);
}

}  // namespace params::list
