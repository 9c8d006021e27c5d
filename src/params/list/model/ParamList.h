#pragma once
// The parameter-list engine, free of widgets: the rows a list page shows
// from its table and the value image, a value per record kept beside the
// text it was shown with, the group filter, check boxes, value-cell colours,
// the modified codes, the write-back of the rows into the image, and the
// rewrite of uploaded rows. The inverter list and the servo list run on it
// with their own table (ListTable) and profile.
//
//   params::list::ParamList list(table, profile);
//   list.SetContext(ctx);
//   list.PrepareImage(g_pProject->m_nVersion);   // bring an older project in line
//   list.Fill(u"A");                              // group "A"; empty: every record
//   list.Cell(row, column); list.SetChecked(row, true); ...
//
// Rows are records in table order; each record is shown at most once. A
// list may instead show rows given whole (a sheet's rows, a listing of the
// page's own): each with its own texts and value, in the order given, a
// code repeated or one the table lacks included. UI thread only; the value
// image is read and written under its mutex.

#include "params/list/model/ListTable.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace params::list {

// Value-cell colours (COLORREF: red in the low byte).
inline constexpr uint32_t kCellWhite = 0xFFFFFF;
inline constexpr uint32_t kCellGreen = 0xA5F92D;   // a value changed by an edit or an upload
inline constexpr uint32_t kCellYellow = 0x00FFFF;  // the parameter's transfer failed

// How a product line's list behaves where the two lines differ.
struct ListProfile {
  bool checksSurviveFilter = false;           // a filter change keeps the checks by code
  bool modifiedColourSurvivesFilter = false;  // and paints the modified codes green again
};

// How the image is brought in line with the table before a fill.
enum class FillWay {
  Same,      // the project's slot count equals the table's: the image as it is
  Defaults,  // an older project (format version up to 170918): the table's defaults
  Remapped,  // a newer project: each stored value moved to its code's slot
};
inline constexpr uint32_t kLastDefaultsVersion = 170918;
FillWay ChooseFillWay(int paramCount, int recordCount, uint32_t projectVersion);

// A row given whole: its code, the texts of its columns (column 0 and the
// value column are not used) and its value. Without a value the value
// column's text is kept as it stands and read with the format of the
// code's first record when the row is written back or downloaded; a code
// the table lacks is shown only (never read back into the image).
struct GivenRow {
  QString code;
  QStringList cells;
  std::optional<RowValue> value;
};

// How column 0 numbers the rows: from `first`, right-aligned in `width`
// places (0: no padding).
struct RowNumbers {
  int first = 0;
  int width = 0;
};

// A row whose value text cannot be read back into the image.
struct RefusedRow {
  int row = -1;
  QString code;
  QString text;
};

class ParamList {
 public:
  ParamList(const ListTable& table, ListProfile profile = {});

  const ListTable& table() const { return table_; }
  const ListProfile& profile() const { return profile_; }

  void SetContext(const ValueContext& ctx) { ctx_ = ctx; }
  const ValueContext& context() const { return ctx_; }

  // ---- image and fill -----------------------------------------------------

  // Chooses the way for the image's slot count and brings the image in line
  // with the table: Defaults reloads the table's defaults; Remapped moves
  // each value to its record's slot (the first stored slot of its code; a
  // code the project lacks gets no value) and rewrites the codes. The new
  // image is built aside and committed whole.
  FillWay PrepareImage(uint32_t projectVersion);

  // Rebuilds the rows for a group key (empty: every record) from the image.
  // A record whose slot still holds the value it was shown from keeps its
  // text; the others are shown anew. Checks and colours follow the profile.
  void Fill(const QString& group);
  // The same for the records `shown` picks, in table order, whatever their
  // group (a listing of the page's own; the group is then empty).
  void FillRecords(const std::function<bool(int record)>& shown);
  const QString& group() const { return group_; }
  // Rebuilds the rows as the rows given, in that order, numbered as given;
  // no group. Every check is clear and every value cell white. The records'
  // own values stay as they were.
  void ShowGivenRows(const std::vector<GivenRow>& rows, RowNumbers numbers = {});
  // Rebuilds the rows as the records given, in that order (a record out of
  // range or given again is passed over), shown from the image as Fill
  // does; no group. Checks follow the profile, every value cell is white.
  void ShowRecords(const std::vector<int>& records);

  // ---- rows ---------------------------------------------------------------

  int RowCount() const { return static_cast<int>(rows_.size()); }
  bool ValidRow(int row) const { return row >= 0 && row < RowCount(); }
  // The row's entry: a record of the table, or (a given row) an entry past
  // the table's records that holds the row's value, check and colour.
  int Record(int row) const { return rows_.at(static_cast<std::size_t>(row)); }
  bool Given(int row) const { return ValidRow(row) && Record(row) >= table_.RecordCount(); }
  // The record of the table a row's value belongs to: its own, or for a
  // given row its code's first record; -1 when the table lacks the code.
  int TableRecord(int row) const;
  // The value a text gives row `tableRecord` of the table (-1: a code the
  // table lacks, shown only), its format taken from the value `shown`.
  RowValue ValueOfText(int tableRecord, const QString& text, const RowValue& shown) const;
  const QString& Code(int row) const;
  // The text of a cell: the row number, the value, or the record's text.
  QString Cell(int row, int column) const;
  const RowValue& Value(int row) const { return values_.at(static_cast<std::size_t>(Record(row))); }

  // Shows `text` in a column other than the number and the value until the
  // next fill (a comparison's sheet value beside the list's).
  void SetShownText(int row, int column, const QString& text);

  bool Checked(int row) const;
  void SetChecked(int row, bool checked);
  // Check all / none: every row checked unless all already are (then none);
  // an empty list counts as all checked. Returns the state now (true: all).
  bool ToggleAll();
  void InvertChecks();
  std::vector<int> CheckedRows() const;

  uint32_t ValueColour(int row) const;
  void SetValueColour(int row, uint32_t colour);

  // ---- lookups ------------------------------------------------------------

  int RecordOfCode(const QString& code) const;  // first record, -1 none
  int RowOfRecord(int record) const;            // -1 when not shown
  int RowOfCode(const QString& code) const;     // first row, -1 none
  // The value of a record as the list holds it (also when not shown).
  const RowValue& RecordValue(int record) const { return values_.at(static_cast<std::size_t>(record)); }

  // ---- values -------------------------------------------------------------

  // A new value of a row (an editor's result): shown as given.
  void SetValue(int row, const RowValue& value);
  // A text from outside: kept as it stands, read with the record's format
  // when the row is written back or downloaded.
  void SetValueText(int row, const QString& text);
  // The row's value as the image would get it.
  ReadResult ReadRow(int row) const;
  // Shows the values of the chosen records anew from the values they hold,
  // in the current context (the pressure rows after the unit changed).
  void Reshow(const std::function<bool(int record)>& which);

  // Each row of the list (only the rows shown) into the image: code into
  // g_SlotCodes, value into the slot; g_ParamCount := the table's record
  // count. A text that cannot be read leaves its slot unchanged and is
  // returned. The image is changed whole.
  std::vector<RefusedRow> WriteListToImage();

  // After an upload that committed its reads: each row of `rows` is shown
  // from the image; a changed text turns the value cell green and adds the
  // code to the modified codes, an unchanged one white and removes it; a
  // code among `failed` turns yellow and leaves the modified codes.
  void RewriteFromImage(const std::vector<int>& rows, const QStringList& failed);

  // ---- modified codes -----------------------------------------------------

  // The modified codes in the order they became modified.
  QStringList ModifiedCodes() const;
  void AddModified(const QString& code);
  void RemoveModified(const QString& code);

  // ---- notifications (the view) --------------------------------------------

  std::function<void()> onAboutToReset;                  // rows about to be rebuilt
  std::function<void()> onReset;                         // rows rebuilt
  std::function<void(int firstRow, int lastRow)> onRowsChanged;

 private:
  void Changed(int first, int last) const;
  void FillWhere(const QString& group, const std::function<bool(int record)>& shown);
  // Drops the given rows' entries and starts a fill: group, shown texts,
  // numbering, checks and colours.
  void BeginRows(const QString& group);
  const GivenRow& GivenAt(int record) const {
    return given_.at(static_cast<std::size_t>(record - table_.RecordCount()));
  }
  std::optional<uint32_t> ImageValue(const paramimage::ParamImage& image, int record) const;
  void ShowFromImage(const paramimage::ParamImage& image, int record);

  const ListTable& table_;
  ListProfile profile_;
  ValueContext ctx_;
  QString group_;
  std::vector<int> rows_;            // record of each row
  std::vector<int> rowOfRecord_;     // -1 when not shown
  std::vector<RowValue> values_;     // by record
  std::vector<uint8_t> checked_;     // by record
  std::vector<uint32_t> colours_;    // by record
  std::vector<uint8_t> shownOnce_;   // by record: values_ holds a shown value
  // Modified codes in the order they became modified (a removed one leaves
  // an empty entry behind), and where each stands.
  std::vector<QString> modifiedOrder_;
  QHash<QString, std::size_t> modifiedAt_;
  std::vector<std::pair<QString, int>> codeIndex_;  // sorted (code, first record)
  QHash<qint64, QString> shownTexts_;  // (row << 32 | column) -> text, until the next fill
  std::vector<GivenRow> given_;        // the given rows' entries, after the table's records
  std::vector<int> givenRecord_;       // by given entry: its code's first record, or -1
  RowNumbers numbers_;
};

}  // namespace params::list
