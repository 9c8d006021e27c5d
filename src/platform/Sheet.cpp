/*
 * Loads a workbook from disk into text grids and hands out tables from it by sheet name or defined
 * name. The file's leading bytes choose the path: a zip package is parsed from memory, while an
 * OLE2 file is parsed, rebuilt as a plain copy in a temporary file and read back through freexl.
 * Both paths end in one build step that checks the total area and fills the grids. Callers load a
 * book first, then ask it for a table, whose row 0 supplies the column names. A self-check writes
 * a small workbook and reads it back through the same path.
 */
#include "platform/Sheet.h"

#include "platform/FileIo.h"
#include "platform/SheetBiff.h"
#include "platform/SheetInternal.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>

namespace platform {

// Works in two passes: the first measures each sheet's bounding box, the second allocates and
// fills. The book is assembled in a local and moved to `out` at the end, so a refused workbook
// leaves `out` as it was.
class SheetBookBuilder {
 public:
  // Turns the readers' cells into padded grids, checking the total area of
  // the grids against the limits before anything is allocated.
  static SheetStatus Build(sheet::RawBook&& raw, SheetBook::Format format, const SheetLimits& limits, SheetBook& out) {
    struct Bounds {
      int firstRow = 0, firstColumn = 0, rows = 0, columns = 0;
    };
    // A sheet without cells keeps the zero bounds and still becomes a grid, so the sheet indexes
    // held by the ranges stay aligned.
    std::vector<Bounds> bounds(raw.sheets.size());
    std::int64_t area = 0;
    for (size_t i = 0; i < raw.sheets.size(); ++i) {
      const auto& cells = raw.sheets[i].cells;
      if (cells.empty()) continue;
      int r0 = cells[0].row, r1 = cells[0].row, c0 = cells[0].column, c1 = cells[0].column;
      for (const sheet::RawCell& c : cells) {
        r0 = std::min(r0, c.row);
        r1 = std::max(r1, c.row);
        c0 = std::min(c0, c.column);
        c1 = std::max(c1, c.column);
      }
      bounds[i] = {r0, c0, r1 - r0 + 1, c1 - c0 + 1};
      // The bounding box counts, not the number of cells: two cells at (2,1) and (4,3) span 3 x 3
      // = 9. The product is taken in 64 bits because two large int extents could overflow.
      area += static_cast<std::int64_t>(bounds[i].rows) * bounds[i].columns;
      if (area > limits.maxCells) {
        return SheetStatus::Fail(SheetError::TooLarge,
                                 QStringLiteral("the sheets span more than %1 cells").arg(limits.maxCells));
      }
    }
    SheetBook book;
    book.format_ = format;
    book.sheets_.reserve(raw.sheets.size());
    for (size_t i = 0; i < raw.sheets.size(); ++i) {
      sheet::RawSheet& s = raw.sheets[i];
      SheetBook::Grid g;
      g.name = std::move(s.name);
      g.firstRow = bounds[i].firstRow;
      g.firstColumn = bounds[i].firstColumn;
      g.columnCount = bounds[i].columns;
      // Every row gets the full column count, with empty strings where no cell is stored; the
      // lookups in Table rely on that.
      g.rows.assign(static_cast<size_t>(bounds[i].rows), QStringList(bounds[i].columns));
      for (sheet::RawCell& c : s.cells) {
        // Cells carry sheet coordinates, so the grid's origin is subtracted. If two cells share a
        // position, the later one wins.
        g.rows[static_cast<size_t>(c.row - g.firstRow)][c.column - g.firstColumn] = std::move(c.text);
      }
      book.sheets_.push_back(std::move(g));
    }
    book.ranges_ = std::move(raw.ranges);
    out = std::move(book);
    return SheetStatus::Ok();
  }
};

namespace {

bool StartsWith(QByteArrayView bytes, QByteArrayView prefix) {
  // The size test must come first, since taking `first` of more bytes than there are is not
  // allowed.
  return bytes.size() >= prefix.size() && bytes.first(prefix.size()) == prefix;
}

// Load tells the formats apart by these leading bytes, so the file's extension plays no part.
const QByteArrayView kOle2Signature("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
const QByteArrayView kZipSignature("PK\x03\x04", 4);

bool IsEmptyRow(const QStringList& row) {
  return std::all_of(row.cbegin(), row.cend(), [](const QString& s) { return s.isEmpty(); });
}

}  // namespace

// Whole numbers below 1e15 print as plain digits without an exponent, so 1200000 gives "1200000";
// others take the shortest text that reads back to the same double, such as "2.5". The bound keeps
// the cast within long long and within the range where a double holds each integer exactly.
QString SheetNumberText(double value) {
  if (!std::isfinite(value)) return QString::number(value);
  // Negative zero compares equal to 0 as well, so it loses its sign here.
  if (value == 0) return QStringLiteral("0");
  if (std::floor(value) == value && std::fabs(value) < 1e15) {
    return QString::number(static_cast<long long>(value));
  }
  return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

// Row 0 is the header. A blank header cell is named by its position counted from 1, so "SN"
// followed by a blank gives "SN", "F2".
QStringList SheetTable::ColumnNames() const {
  QStringList names;
  if (rows.empty()) return names;
  names.reserve(columnCount);
  for (int c = 0; c < columnCount; ++c) {
    const QString& text = c < rows[0].size() ? rows[0][c] : QString();
    names.append(text.isEmpty() ? QStringLiteral("F%1").arg(c + 1) : text);
  }
  return names;
}

// Ignores case and returns the first match, so of two equal headers the left one is found.
// Generated names such as "F2" match too. The names are rebuilt on each call.
int SheetTable::ColumnIndex(QStringView columnName) const {
  const QStringList names = ColumnNames();
  for (int c = 0; c < names.size(); ++c) {
    if (QStringView(names[c]).compare(columnName, Qt::CaseInsensitive) == 0) return c;
  }
  return -1;
}

// Resolves all the names before copying rows, so an unknown column fails with `out` untouched. The
// result leaves out the header row and holds the cells in the order asked for.
SheetStatus SheetTable::Select(const QStringList& columnNames, std::vector<QStringList>& out) const {
  std::vector<int> index;
  index.reserve(static_cast<size_t>(columnNames.size()));
  for (const QString& n : columnNames) {
    const int i = ColumnIndex(n);
    if (i < 0) {
      return SheetStatus::Fail(SheetError::NoSuchColumn, QStringLiteral("table \"%1\" has no column \"%2\"").arg(name, n));
    }
    index.push_back(i);
  }
  std::vector<QStringList> selected;
  // The size is unsigned: subtracting 1 from an empty table would wrap to a huge reservation.
  selected.reserve(rows.size() > 0 ? rows.size() - 1 : 0);
  for (size_t r = 1; r < rows.size(); ++r) {
    QStringList cells;
    cells.reserve(static_cast<qsizetype>(index.size()));
    for (int i : index) cells.append(i < rows[r].size() ? rows[r][i] : QString());
    selected.push_back(std::move(cells));
  }
  out = std::move(selected);
  return SheetStatus::Ok();
}

SheetStatus SheetBook::Load(const QString& path, SheetBook& out, const SheetLimits& limits) {
  QByteArray bytes;
  QString error;
  // A negative limit is raised to 0 first, as the cast to size_t would turn it into an enormous
  // one.
  switch (ReadWholeFile(path, bytes, static_cast<std::size_t>(std::max<std::int64_t>(0, limits.maxFileBytes)), &error)) {
    case FileReadStatus::Ok:
      break;
    case FileReadStatus::NotFound:
      return SheetStatus::Fail(SheetError::FileNotFound, error);
    case FileReadStatus::Failed: {
      // ReadWholeFile refuses large files before reading them.
      QFileInfo info(path);
      // Failed covers both an oversized file and a read error, so the size is looked up again to
      // tell them apart.
      if (info.isFile() && info.size() > limits.maxFileBytes) return SheetStatus::Fail(SheetError::TooLarge, error);
      return SheetStatus::Fail(SheetError::CannotRead, error);
    }
  }
  if (StartsWith(bytes, kZipSignature)) return LoadXlsx(bytes, out, limits);
  if (!StartsWith(bytes, kOle2Signature)) {
    return SheetStatus::Fail(SheetError::NotWorkbook, QStringLiteral("%1 is not a workbook").arg(path));
  }
  // The workbook is checked and rebuilt in plain form; freexl reads that.
  sheet::BiffBook plain;
  if (SheetStatus st = sheet::ParseXls(bytes, plain, limits); !st) return st;
  // Frees the original bytes before the rebuilt copy is made, to keep peak memory down.
  bytes.clear();
  // Texts longer than freexl reads stand in the copy as markers that no
  // other text of the workbook equals, and get their texts back after.
  QHash<QString, QString> longTexts;
  {
    QSet<QString> shortTexts;
    for (const QString& t : plain.strings)
      if (t.size() <= sheet::kBiffMaxText) shortTexts.insert(t);
    int serial = 0;
    for (QString& t : plain.strings) {
      if (t.size() <= sheet::kBiffMaxText) continue;
      QString marker;
      do {
        // `serial` advances on every try, so a marker that collides with a short text is skipped
        // and no two long texts share one.
        marker = QStringLiteral("\uE000long text %1\uE000").arg(serial++);
      } while (shortTexts.contains(marker));
      longTexts.insert(marker, std::move(t));
      t = marker;
    }
  }
  const QByteArray file = sheet::BuildXlsFile(sheet::BuildBiffStream(plain));
  if (file.isEmpty()) return SheetStatus::Fail(SheetError::TooLarge, QStringLiteral("%1 is too large to be read").arg(path));
  QTemporaryFile temp(QDir::tempPath() + QStringLiteral("/velmora-sheet-XXXXXX.xls"));
  // The reader gets only the file name, so bytes still in this object's buffer would be missing
  // without the flush. The file is deleted when `temp` goes out of scope, so `temp` has to outlive
  // the read.
  if (!temp.open() || temp.write(file) != file.size() || !temp.flush()) {
    return SheetStatus::Fail(SheetError::CannotRead, QStringLiteral("no room for a temporary copy of %1: %2").arg(path, temp.errorString()));
  }
  sheet::RawBook raw;
  if (SheetStatus st = sheet::ReadXlsFile(temp.fileName(), raw, limits); !st) {
    // The copy is ours; name the user's file.
    st.message = QStringLiteral("%1: %2").arg(path, st.message);
    return st;
  }
  if (!longTexts.isEmpty()) {
    for (sheet::RawSheet& rs : raw.sheets) {
      for (sheet::RawCell& c : rs.cells) {
        // Only a cell whose whole text equals a marker is replaced.
        const auto it = longTexts.constFind(c.text);
        if (it != longTexts.cend()) c.text = *it;
      }
    }
  }
  return SheetBookBuilder::Build(std::move(raw), Format::Xls, limits, out);
}

SheetStatus SheetBook::LoadXlsx(QByteArrayView bytes, SheetBook& out, const SheetLimits& limits) {
  // Tested here as well as in Load, so bytes passed in directly meet the same limit.
  if (bytes.size() > limits.maxFileBytes) {
    return SheetStatus::Fail(SheetError::TooLarge, QStringLiteral("the package is larger than %1 bytes").arg(limits.maxFileBytes));
  }
  sheet::RawBook raw;
  if (SheetStatus st = sheet::ReadXlsxPackage(bytes, raw, limits); !st) return st;
  return SheetBookBuilder::Build(std::move(raw), Format::Xlsx, limits, out);
}

QStringList SheetBook::SheetNames() const {
  QStringList names;
  for (const Grid& g : sheets_) names.append(g.name);
  return names;
}

QStringList SheetBook::DefinedNames() const {
  QStringList names;
  for (const Range& r : ranges_) names.append(r.name);
  return names;
}

// A trailing "$" asks for a sheet only: "Data$" finds sheet "Data". Without it defined names are
// tried first, then sheets, so a range hides a sheet of the same name unless "$" is added. Case is
// ignored, and the table carries the name as the workbook spells it.
SheetStatus SheetBook::Table(const QString& tableName, SheetTable& out) const {
  auto findSheet = [this](QStringView name) -> const Grid* {
    for (const Grid& g : sheets_) {
      if (QStringView(g.name).compare(name, Qt::CaseInsensitive) == 0) return &g;
    }
    return nullptr;
  };
  auto notFound = [&] {
    return SheetStatus::Fail(SheetError::NoSuchTable, QStringLiteral("the workbook has no table \"%1\"").arg(tableName));
  };

  if (tableName.endsWith(u'$')) {
    const Grid* g = findSheet(QStringView(tableName).chopped(1));
    if (!g) return notFound();
    SheetTable t;
    t.name = g->name;
    t.rows = g->rows;
    t.columnCount = g->columnCount;
    out = std::move(t);
    return SheetStatus::Ok();
  }
  for (const Range& r : ranges_) {
    if (r.name.compare(tableName, Qt::CaseInsensitive) != 0) continue;
    // A range that points at no sheet ends the search of the ranges, and the name is then tried as
    // a sheet.
    if (r.sheet < 0 || static_cast<size_t>(r.sheet) >= sheets_.size()) break;
    const Grid& g = sheets_[static_cast<size_t>(r.sheet)];
    SheetTable t;
    t.name = r.name;
    // The part of the range that holds cells.
    const int r0 = std::max(r.firstRow, g.firstRow);
    // With a range over rows 0 to 9 and a grid of 5 rows starting at row 2, r0 is 2 and r1 is
    // min(9, 6) = 6. On an empty sheet r1 falls below r0, and the result is an empty table with
    // status Ok.
    const int r1 = std::min(r.lastRow, g.firstRow + static_cast<int>(g.rows.size()) - 1);
    const int c0 = std::max(r.firstColumn, g.firstColumn);
    const int c1 = std::min(r.lastColumn, g.firstColumn + g.columnCount - 1);
    if (r0 <= r1 && c0 <= c1) {
      t.columnCount = c1 - c0 + 1;
      for (int row = r0; row <= r1; ++row) {
        t.rows.push_back(g.rows[static_cast<size_t>(row - g.firstRow)].mid(c0 - g.firstColumn, t.columnCount));
      }
      while (!t.rows.empty() && IsEmptyRow(t.rows.back())) t.rows.pop_back();
      // Only blank rows at the end are dropped; those before the last filled row stay. A range
      // with nothing but blanks ends with no rows and no columns.
      if (t.rows.empty()) t.columnCount = 0;
    }
    out = std::move(t);
    return SheetStatus::Ok();
  }
  const Grid* g = findSheet(tableName);
  if (!g) return notFound();
  SheetTable t;
  t.name = g->name;
  t.rows = g->rows;
  t.columnCount = g->columnCount;
  out = std::move(t);
  return SheetStatus::Ok();
}

// Only success is remembered, so a failed check runs again on the next call. `passed` is tested
// again under the lock because another thread may have finished the check while this one waited.
SheetStatus CheckSheetService() {
  static std::atomic<bool> passed{false};
  static std::mutex mutex;
  if (passed.load()) return SheetStatus::Ok();
  std::lock_guard<std::mutex> lock(mutex);
  if (passed.load()) return SheetStatus::Ok();

  const QString longText = QString(u'长').repeated(300);
  const QStringList header{QStringLiteral("SN"), QStringLiteral("功能码"), QStringLiteral("Value")};
  std::vector<SheetContent> sheets;
  sheets.push_back(SheetContent::FromTexts(QStringLiteral("Parameters"), header,
                                           {{QStringLiteral("1"), QStringLiteral("F000"), QStringLiteral("50.00")},
                                            {QStringLiteral("2"), QStringLiteral("数值"), longText}}));
  SheetContent numbers;
  numbers.name = QStringLiteral("参数表");
  // Number cells come back as text, 1 as "1" and 2.5 as "2.5", while the text "50.00" above must
  // keep its zeros.
  numbers.rows = {{QStringLiteral("序号"), QStringLiteral("数值")}, {SheetCell::Number(1), SheetCell::Number(2.5)}};
  sheets.push_back(std::move(numbers));

  QTemporaryDir dir;
  if (!dir.isValid()) {
    return SheetStatus::Fail(SheetError::CannotWrite, QStringLiteral("no temporary folder for the sheet check: %1").arg(dir.errorString()));
  }
  const QString path = dir.filePath(QStringLiteral("check.xls"));
  if (SheetStatus st = WriteXls(path, sheets); !st) return st;
  SheetBook book;
  if (SheetStatus st = SheetBook::Load(path, book); !st) return st;
  SheetTable params, list;
  if (SheetStatus st = book.Table(QStringLiteral("Parameters"), params); !st) return st;
  // The two lookups take different routes: the plain name goes through the ranges first, the one
  // with "$" straight to the sheets.
  if (SheetStatus st = book.Table(QStringLiteral("参数表$"), list); !st) return st;
  const bool same = params.rows == std::vector<QStringList>{header,
                                                            {QStringLiteral("1"), QStringLiteral("F000"), QStringLiteral("50.00")},
                                                            {QStringLiteral("2"), QStringLiteral("数值"), longText}} &&
                    list.rows == std::vector<QStringList>{{QStringLiteral("序号"), QStringLiteral("数值")},
                                                          {QStringLiteral("1"), QStringLiteral("2.5")}};
  if (!same) return SheetStatus::Fail(SheetError::Corrupt, QStringLiteral("a workbook written by the sheet service reads back differently"));
  passed.store(true);
  return SheetStatus::Ok();
}

// An empty string means the check failed; its reason is dropped here. Until a check has passed,
// each call writes and reads a temporary workbook.
QString GetExcelDriverName() {
  return CheckSheetService() ? QStringLiteral("Velmora sheet service (.xls, .xlsx)") : QString();
}

}  // namespace platform
