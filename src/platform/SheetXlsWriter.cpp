// The .xls writer: checks the sheets against the limits of the format and
// turns them into a BIFF8 workbook in a compound file.

#include "platform/FileIo.h"
#include "platform/Sheet.h"
#include "platform/SheetBiff.h"

#include <QFile>
#include <QHash>

#include <cmath>

namespace platform {

namespace {

// Texts that a workbook cannot carry as they are: NUL characters (readers
// end the text there) and unpaired surrogates (not Unicode).
bool IsWritableText(QStringView s) {
  for (qsizetype i = 0; i < s.size(); ++i) {
    const QChar c = s[i];
    if (c.unicode() == 0) return false;
    if (c.isHighSurrogate()) {
      // A valid pair is consumed as two units. D83D DE00 passes, D83D followed by a letter fails
      // here, and a lone DE00 fails in the branch below.
      if (i + 1 >= s.size() || !s[i + 1].isLowSurrogate()) return false;
      ++i;
    } else if (c.isLowSurrogate()) {
      return false;
    }
  }
  return true;
}

// Runs before any output is built and stops at the first problem. BuildXls relies on it: its
// narrowing of row and column numbers is lossless only within the limits checked here. Positions
// in messages count from one.
SheetStatus CheckSheets(const std::vector<SheetContent>& sheets) {
  if (sheets.empty()) return SheetStatus::Fail(SheetError::BadName, QStringLiteral("a workbook needs at least one sheet"));
  // The cap also bounds the pairwise name comparison below, to about 8.4 million comparisons for
  // 4096 sheets.
  if (sheets.size() > 4096) return SheetStatus::Fail(SheetError::TooLarge, QStringLiteral("too many sheets"));
  for (size_t i = 0; i < sheets.size(); ++i) {
    const SheetContent& s = sheets[i];
    if (SheetStatus st = CheckSheetName(s.name); !st) return st;
    for (size_t j = 0; j < i; ++j) {
      // Names that differ only in case clash, so "Data" and "data" cannot stand in one workbook.
      // Comparing with earlier sheets only covers each pair once.
      if (sheets[j].name.compare(s.name, Qt::CaseInsensitive) == 0) {
        return SheetStatus::Fail(SheetError::BadName, QStringLiteral("sheet name \"%1\" is used twice").arg(s.name));
      }
    }
    if (s.rows.size() > static_cast<size_t>(kXlsMaxRows)) {
      return SheetStatus::Fail(SheetError::TooLarge, QStringLiteral("sheet \"%1\" has %2 rows; an .xls sheet holds at most %3")
                                                         .arg(s.name).arg(s.rows.size()).arg(kXlsMaxRows));
    }
    for (size_t r = 0; r < s.rows.size(); ++r) {
      const SheetRow& row = s.rows[r];
      if (row.size() > static_cast<size_t>(kXlsMaxColumns)) {
        return SheetStatus::Fail(SheetError::TooLarge, QStringLiteral("row %1 of sheet \"%2\" has %3 cells; an .xls sheet holds at most %4 columns")
                                                           .arg(r + 1).arg(s.name).arg(row.size()).arg(kXlsMaxColumns));
      }
      for (size_t c = 0; c < row.size(); ++c) {
        const SheetCell& cell = row[c];
        if (cell.kind() == SheetCell::Kind::Text) {
          // The length counts UTF-16 units, so a character outside the basic plane counts as two.
          if (cell.text().size() > kXlsMaxTextLength) {
            return SheetStatus::Fail(SheetError::BadValue, QStringLiteral("the text in row %1, column %2 of sheet \"%3\" is longer than %4 characters")
                                                               .arg(r + 1).arg(c + 1).arg(s.name).arg(kXlsMaxTextLength));
          }
          if (!IsWritableText(cell.text())) {
            return SheetStatus::Fail(SheetError::BadValue, QStringLiteral("the text in row %1, column %2 of sheet \"%3\" holds a NUL or an unpaired surrogate")
                                                               .arg(r + 1).arg(c + 1).arg(s.name));
          }
        }
        if (cell.kind() == SheetCell::Kind::Number && !std::isfinite(cell.number())) {
          return SheetStatus::Fail(SheetError::BadValue, QStringLiteral("the number in row %1, column %2 of sheet \"%3\" is not finite")
                                                             .arg(r + 1).arg(c + 1).arg(s.name));
        }
      }
    }
  }
  return SheetStatus::Ok();
}

}  // namespace

// Judges one name by itself; whether it is unique needs the whole list and is checked in
// CheckSheets.
SheetStatus CheckSheetName(const QString& name) {
  if (name.isEmpty()) return SheetStatus::Fail(SheetError::BadName, QStringLiteral("empty sheet name"));
  if (name.size() > kXlsMaxSheetNameLength) {
    return SheetStatus::Fail(SheetError::BadName,
                             QStringLiteral("sheet name \"%1\" is longer than %2 characters").arg(name).arg(kXlsMaxSheetNameLength));
  }
  // Formulas put apostrophes around sheet names, so one at either edge would be ambiguous. Inside
  // a name it is accepted, as in "Bob's".
  if (name.startsWith(u'\'') || name.endsWith(u'\'')) {
    return SheetStatus::Fail(SheetError::BadName, QStringLiteral("sheet name \"%1\" starts or ends with an apostrophe").arg(name));
  }
  for (QChar c : name) {
    // The control character test already catches NUL, which leaves only unpaired surrogates for
    // IsWritableText to find.
    if (c.unicode() < 0x20 || QStringView(u":\\/?*[]").contains(c)) {
      return SheetStatus::Fail(SheetError::BadName, QStringLiteral("sheet name \"%1\" holds a character that a sheet name cannot hold").arg(name));
    }
  }
  if (!IsWritableText(name)) return SheetStatus::Fail(SheetError::BadName, QStringLiteral("sheet name \"%1\" is not valid Unicode").arg(name));
  return SheetStatus::Ok();
}

// The header becomes row 0 and the data rows follow, so three data rows give four sheet rows. Rows
// may differ in length, as each is sized by its own list. Nothing is checked against the format
// here; BuildXls does that.
SheetContent SheetContent::FromTexts(QString name, const QStringList& header, const std::vector<QStringList>& dataRows) {
  SheetContent s;
  s.name = std::move(name);
  s.rows.reserve(dataRows.size() + 1);
  auto add = [&](const QStringList& texts) {
    SheetRow row;
    row.reserve(static_cast<size_t>(texts.size()));
    for (const QString& t : texts) row.emplace_back(t);
    s.rows.push_back(std::move(row));
  };
  add(header);
  for (const QStringList& r : dataRows) add(r);
  return s;
}

// Works in three stages: check the sheets, gather cells and distinct texts into a BiffBook, then
// serialize it to a stream and wrap that in the compound file. `out` is assigned only at the end,
// so a failure leaves it as it was.
SheetStatus BuildXls(const std::vector<SheetContent>& sheets, QByteArray& out) {
  // CheckSheets tests texts against the first limit only, so that limit must not exceed what the
  // BIFF layer accepts. Raising it too far stops the build.
  static_assert(kXlsMaxTextLength <= sheet::kBiffMaxText);
  if (SheetStatus st = CheckSheets(sheets); !st) return st;

  sheet::BiffBook book;
  // Maps each text to its position in book.strings. Cells "a", "b", "a" get positions 0, 1, 0, and
  // the table holds two strings.
  QHash<QString, std::uint32_t> index;
  for (const SheetContent& s : sheets) {
    sheet::BiffSheet bs;
    bs.name = s.name;
    for (size_t r = 0; r < s.rows.size(); ++r) {
      for (size_t c = 0; c < s.rows[r].size(); ++c) {
        const SheetCell& cell = s.rows[r][c];
        // Row and column come from the loop counters, so leaving out an empty cell does not shift
        // its neighbours.
        if (cell.kind() == SheetCell::Kind::Empty) continue;
        sheet::BiffCell bc;
        bc.row = static_cast<std::uint16_t>(r);
        bc.column = static_cast<std::uint16_t>(c);
        bc.xf = sheet::kBiffDefaultCellXf;
        if (cell.kind() == SheetCell::Kind::Text) {
          auto it = index.constFind(cell.text());
          if (it == index.cend()) {
            // The size is read before the push below, so it is the position the new string is
            // about to take.
            it = index.insert(cell.text(), static_cast<std::uint32_t>(book.strings.size()));
            book.strings.push_back(cell.text());
          }
          bc.kind = sheet::BiffCell::Kind::Text;
          bc.text = it.value();
        } else {
          bc.kind = sheet::BiffCell::Kind::Number;
          bc.number = cell.number();
        }
        bs.cells.push_back(bc);
      }
    }
    book.sheets.push_back(std::move(bs));
  }
  const QByteArray stream = sheet::BuildBiffStream(book);
  // The bound lies 65536 bytes under 2 GiB and applies to the bare stream, before the container
  // adds its own structures.
  if (stream.size() > 0x7FFF0000LL) return SheetStatus::Fail(SheetError::TooLarge, QStringLiteral("the workbook is larger than 2 GiB"));
  QByteArray file = sheet::BuildXlsFile(stream);
  // An empty array is how BuildXlsFile reports that the stream does not fit.
  if (file.isEmpty()) return SheetStatus::Fail(SheetError::TooLarge, QStringLiteral("the workbook is too large for its container"));
  out = std::move(file);
  return SheetStatus::Ok();
}

// The workbook is built completely in memory before the path is touched, so sheets that fail the
// checks leave an existing file as it is.
SheetStatus WriteXls(const QString& path, const std::vector<SheetContent>& sheets) {
  QByteArray bytes;
  if (SheetStatus st = BuildXls(sheets, bytes); !st) return st;
  QString error;
  if (!WriteFileAtomically(path, bytes, &error)) return SheetStatus::Fail(SheetError::CannotWrite, error);
  // A file we replace keeps its permission bits; make sure it is writable.
  QFile f(path);
  const QFileDevice::Permissions perms = f.permissions();
  // Write bits are added to the present ones, so the remaining permissions stay as they were.
  if (!(perms & QFileDevice::WriteOwner)) f.setPermissions(perms | QFileDevice::WriteOwner | QFileDevice::WriteUser);
  return SheetStatus::Ok();
}

}  // namespace platform
