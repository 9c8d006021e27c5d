#pragma once
// The sheet service: reads worksheets of .xls (BIFF8, decoded by freexl)
// and .xlsx workbooks, and writes .xls (BIFF8) workbooks of its own.
//
// Reading gives whole tables of cell texts. A table is a worksheet or a
// defined name (a named range) of the workbook, found by the name a query
// would use: "Name$" is the worksheet Name; "Name" is the defined name Name
// or, when there is none, the worksheet Name. Names compare without regard
// to case. Defined names are read from .xlsx packages; in .xls files only
// worksheets are tables (freexl gives no defined names).
//
// A worksheet's table is its used range: from the first to the last row and
// column that hold a non-empty cell. A named range's table is that range,
// without rows past the last non-empty one. The first row of a table holds
// the column names; every row has exactly as many cells as the table has
// columns (missing cells are empty texts).
//
// Cell texts: texts as stored; numbers as a number column reads as text:
// integral values without a decimal part ("50", "-3"), other values in the
// shortest form that reads back to the same double ("0.1", "3.14159",
// "1e+20"); booleans "1" / "0"; dates and times as freexl gives them
// ("YYYY-MM-DD", "YYYY-MM-DD HH:MM:SS", "HH:MM:SS").
//
// Writing builds a BIFF8 workbook in an OLE2 compound file: named
// worksheets, each a grid of text, number and empty cells, the first row
// usually the column names. Texts are stored verbatim (any Unicode text,
// Chinese included, up to kXlsMaxTextLength characters); the file is
// written atomically and is left writable.
//
// Reading an .xls file: the compound file and the BIFF8 records are checked
// and decoded by the service itself (every length and count against the
// file), the workbook is rebuilt in the plain form this writer produces, and
// freexl decodes the cells of that (numbers, dates and times by their cell
// formats). Workbooks older than BIFF8 (Excel 5/95) are not read. Cell
// formulas read as their stored results; error cells read as empty.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace platform {

enum class SheetError {
  None,
  FileNotFound,    // no file at that path
  CannotRead,      // exists but cannot be read (a folder, no permission, I/O error)
  NotWorkbook,     // neither an OLE2 workbook nor a zip package with a workbook
  Corrupt,         // a workbook, but its structure is broken or cut short
  Protected,       // encrypted or password-protected content
  TooLarge,        // beyond the limits of SheetLimits or of the file format
  NoSuchTable,     // no worksheet or defined name of that name
  NoSuchColumn,    // a column name that the table's first row does not hold
  BadName,         // a worksheet name that a workbook cannot hold
  BadValue,        // a cell that cannot be written (text too long, NaN, ...)
  CannotWrite,     // the file cannot be created or written
};

// The outcome of an operation: `code` None on success, otherwise a short
// English description of what went wrong in `message`.
struct SheetStatus {
  SheetError code = SheetError::None;
  QString message;

  bool ok() const { return code == SheetError::None; }
  explicit operator bool() const { return ok(); }
  static SheetStatus Ok() { return {}; }
  static SheetStatus Fail(SheetError c, QString text) { return {c, std::move(text)}; }
};

// Bounds for reading outside files. Everything beyond them is refused with
// TooLarge before it is stored.
struct SheetLimits {
  std::int64_t maxFileBytes = 64LL * 1024 * 1024;
  // Sum of the uncompressed sizes of the .xlsx parts that are read.
  std::int64_t maxUnpackedBytes = 256LL * 1024 * 1024;
  // Cells of all sheets of one workbook (rows times columns of each used
  // range): 65536 rows of 64 columns.
  std::int64_t maxCells = 4LL * 1024 * 1024;
};

// One table read from a workbook.
struct SheetTable {
  QString name;                 // the worksheet (or defined name) it came from
  std::vector<QStringList> rows;  // rows[0] is the row of column names
  int columnCount = 0;

  // Column names as a query sees them: the texts of the first row, an empty
  // one named "F" followed by its 1-based column number.
  QStringList ColumnNames() const;
  // Index of the first column of that name (compared without regard to
  // case), or -1.
  int ColumnIndex(QStringView columnName) const;
  // The data rows (all rows after the first) with the cells of the named
  // columns in the order given. Fails with NoSuchColumn, naming the first
  // missing column, and leaves `out` unchanged.
  SheetStatus Select(const QStringList& columnNames, std::vector<QStringList>& out) const;
  // Number of data rows (rows after the column names).
  int DataRowCount() const { return rows.empty() ? 0 : static_cast<int>(rows.size()) - 1; }
};

// A whole workbook read into memory.
class SheetBook {
 public:
  enum class Format { Xls, Xlsx };

  // Reads the file; the format is taken from its content, not its name.
  // On failure `out` is left as it was.
  static SheetStatus Load(const QString& path, SheetBook& out, const SheetLimits& limits = {});
  // An .xlsx package held in memory.
  static SheetStatus LoadXlsx(QByteArrayView bytes, SheetBook& out, const SheetLimits& limits = {});

  Format format() const { return format_; }
  // Worksheet names in workbook order.
  QStringList SheetNames() const;
  // Defined names that refer to a single range of a worksheet.
  QStringList DefinedNames() const;
  // The table of that name (see the top of this file). On failure `out` is
  // left as it was.
  SheetStatus Table(const QString& tableName, SheetTable& out) const;

  struct Grid {
    QString name;
    int firstRow = 0;                // sheet coordinates of rows[0][0]
    int firstColumn = 0;
    std::vector<QStringList> rows;   // the used range, each row padded
    int columnCount = 0;
  };
  struct Range {
    QString name;
    int sheet = 0;                   // index into sheets()
    int firstRow = 0, firstColumn = 0, lastRow = 0, lastColumn = 0;  // inclusive, 0-based
  };
  const std::vector<Grid>& sheets() const { return sheets_; }
  const std::vector<Range>& ranges() const { return ranges_; }

 private:
  friend class SheetBookBuilder;
  Format format_ = Format::Xls;
  std::vector<Grid> sheets_;
  std::vector<Range> ranges_;
};

// A cell to write: empty, a text or a number.
class SheetCell {
 public:
  enum class Kind : std::uint8_t { Empty, Text, Number };

  SheetCell() = default;
  SheetCell(QString text) : kind_(text.isEmpty() ? Kind::Empty : Kind::Text), text_(std::move(text)) {}  // NOLINT: implicit by design
  static SheetCell Number(double value) {
    SheetCell c;
    c.kind_ = Kind::Number;
    c.number_ = value;
    return c;
  }

  Kind kind() const { return kind_; }
  const QString& text() const { return text_; }
  double number() const { return number_; }

 private:
  Kind kind_ = Kind::Empty;
  QString text_;
  double number_ = 0;
};

using SheetRow = std::vector<SheetCell>;

// One worksheet to write; rows[0] is usually the row of column names.
struct SheetContent {
  QString name;
  std::vector<SheetRow> rows;

  // A sheet of texts: the header row, then the data rows.
  static SheetContent FromTexts(QString name, const QStringList& header,
                                const std::vector<QStringList>& dataRows);
};

// Limits of the .xls format and of the writer.
inline constexpr int kXlsMaxRows = 65536;
inline constexpr int kXlsMaxColumns = 256;
// The writer's longest text: longer ones (Excel allows 32767 characters)
// would span more records than freexl reads back.
inline constexpr int kXlsMaxTextLength = 8192;
// The reader takes texts up to Excel's own limit.
inline constexpr int kXlsMaxReadTextLength = 32767;
inline constexpr int kXlsMaxSheetNameLength = 31;

// Checks a worksheet name: 1 to 31 characters, none of : \ / ? * [ ], not
// starting or ending with an apostrophe, no control characters.
SheetStatus CheckSheetName(const QString& name);

// Builds the bytes of an .xls workbook. Fails (and leaves `out` unchanged)
// for no sheets, a bad or repeated sheet name (names compare without regard
// to case), more than kXlsMaxRows rows or kXlsMaxColumns cells in a row, a
// text longer than kXlsMaxTextLength, or a number that is not finite.
SheetStatus BuildXls(const std::vector<SheetContent>& sheets, QByteArray& out);
// Builds and writes the workbook to `path`, replacing the file atomically;
// the file is writable afterwards. Nothing is written when building fails.
SheetStatus WriteXls(const QString& path, const std::vector<SheetContent>& sheets);

// The text of a number cell (see the top of this file).
QString SheetNumberText(double value);

// The service's check that it can write and read workbooks: builds a small
// workbook (two sheets, Chinese texts, numbers, a long text), writes it to
// a temporary file, reads it back with freexl and compares. The first
// successful check is remembered for the process.
SheetStatus CheckSheetService();

// Stands in for the lookup of an installed spreadsheet driver: the name of
// the sheet service when CheckSheetService() succeeds, an empty text when
// it does not. Callers treat an empty name as "no spreadsheet support".
QString GetExcelDriverName();

}  // namespace platform
