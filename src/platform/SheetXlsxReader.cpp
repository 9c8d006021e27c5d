// .xlsx reading: the package's workbook part, its relationships, the shared
// strings and every worksheet's cells, plus the defined names that refer to
// one range of one worksheet.

#include "platform/SheetInternal.h"
#include "platform/SheetZip.h"

#include <QHash>
#include <QXmlStreamReader>

#include <optional>

namespace platform::sheet {

using namespace Qt::Literals::StringLiterals;

namespace {

// Reads an .xlsx package into sheets of positioned texts and a list of named ranges.
// ReadXlsxPackage follows the package relationships to the workbook part, and that part's
// relationships to the shared strings and worksheets. Shared strings must be loaded before the
// worksheets, whose cells refer to them by index, and names are resolved last, against the
// finished sheet list. The XML parts go through Walk, with callbacks that keep their state in
// local variables. One byte budget covers unpacking, and one cell budget covers shared strings and
// cells.
constexpr int kXlsxMaxRows = 1048576;
constexpr int kXlsxMaxColumns = 16384;

// The line number is the reader's present position, so call this right after Walk has stopped and
// before the reader is used again.
SheetStatus BadXml(const QString& part, const QXmlStreamReader& xml) {
  return SheetStatus::Fail(SheetError::Corrupt, QStringLiteral("damaged part %1: %2 (line %3)")
                                                    .arg(part, xml.errorString()).arg(xml.lineNumber()));
}

// For parts whose XML is well formed but whose content breaks a rule, where the XML reader has no
// error text to offer.
SheetStatus BadPart(const QString& part, const QString& what) {
  return SheetStatus::Fail(SheetError::Corrupt, QStringLiteral("damaged part %1: %2").arg(part, what));
}

// Texts of the package may hold characters escaped as _xHHHH_.
QString DecodeEscapes(const QString& s) {
  if (!s.contains(u"_x")) return s;
  QString out;
  out.reserve(s.size());
  for (qsizetype i = 0; i < s.size(); ++i) {
    // The whole escape takes seven characters, hence the look ahead to i + 6. "a_x0041_b" becomes
    // "aAb"; if the four characters are no hex number, the underscore is copied as ordinary text.
    if (s[i] == u'_' && i + 6 < s.size() && s[i + 1] == u'x' && s[i + 6] == u'_') {
      bool ok = false;
      const uint code = QStringView(s).mid(i + 2, 4).toUInt(&ok, 16);
      if (ok) {
        // Each escape yields one UTF-16 unit, so a character outside the basic plane needs two
        // escapes in a row.
        out.append(QChar(static_cast<char16_t>(code)));
        // Six here and one from the loop step skip the seven characters.
        i += 6;
        continue;
      }
    }
    out.append(s[i]);
  }
  return out;
}

// Resolves a relationship target to a part name without a leading slash. With base "xl",
// "worksheets/sheet1.xml" gives "xl/worksheets/sheet1.xml", "/xl/a.xml" ignores the base and gives
// "xl/a.xml", and "../b.xml" gives "b.xml". A ".." at the root is dropped.
QString JoinPath(const QString& baseDir, const QString& target) {
  QStringList parts;
  if (!target.startsWith(u'/')) parts = baseDir.split(u'/', Qt::SkipEmptyParts);
  for (const QString& p : target.split(u'/', Qt::SkipEmptyParts)) {
    if (p == u".") continue;
    if (p == u"..") {
      if (!parts.isEmpty()) parts.removeLast();
      continue;
    }
    parts.append(p);
  }
  return parts.join(u'/');
}

QString DirOf(const QString& path) {
  const qsizetype slash = path.lastIndexOf(u'/');
  return slash < 0 ? QString() : path.left(slash);
}

// Relationships of a part lie in a "_rels" folder beside it: "xl/workbook.xml" gives
// "xl/_rels/workbook.xml.rels", and a part at the root gives "_rels/" plus its name and ".rels".
QString RelsPathOf(const QString& part) {
  const QString dir = DirOf(part);
  const QString file = part.mid(dir.isEmpty() ? 0 : dir.size() + 1);
  return (dir.isEmpty() ? QString() : dir + u'/') + QStringLiteral("_rels/") + file + QStringLiteral(".rels");
}

struct Relationship {
  QString type;
  QString target;  // full part name
};

// Walks every element of a document; `onStart` sees start elements,
// `onEnd` end elements, `onText` character data.
template <typename Start, typename End, typename Text>
bool Walk(QXmlStreamReader& xml, Start onStart, End onEnd, Text onText) {
  while (!xml.atEnd()) {
    switch (xml.readNext()) {
      case QXmlStreamReader::StartElement:
        // A callback that returns false ends the walk without an XML error. Callers therefore look
        // at hasError() to tell broken XML from content they refused themselves.
        if (!onStart()) return false;
        break;
      case QXmlStreamReader::EndElement:
        if (!onEnd()) return false;
        break;
      case QXmlStreamReader::Characters:
        // One run of text may arrive as several Characters tokens, so callbacks must append rather
        // than assign.
        onText();
        break;
      default:
        break;
    }
  }
  // A document that breaks off early counts as an error in QXmlStreamReader, so a truncated part
  // also gives false.
  return !xml.hasError();
}

// Reads a relationships part; a missing part gives no relationships.
SheetStatus ReadRelationships(const ZipReader& zip, const QString& part, const QString& baseDir,
                              QHash<QString, Relationship>& out, std::int64_t& budget) {
  QHash<QString, Relationship> rels;
  if (zip.Contains(part)) {
    QByteArray bytes;
    if (SheetStatus st = zip.Extract(part, bytes, budget); !st) return st;
    QXmlStreamReader xml(bytes);
    const bool ok = Walk(
        xml,
        [&] {
          if (xml.name() == u"Relationship") {
            const QXmlStreamAttributes a = xml.attributes();
            // An external target is an address outside the package, so it must not be resolved as
            // a part name.
            if (a.value("TargetMode"_L1) != u"External") {
              // When an Id occurs twice, the later entry replaces the earlier one.
              rels.insert(a.value("Id"_L1).toString(),
                          {a.value("Type"_L1).toString(), JoinPath(baseDir, a.value("Target"_L1).toString())});
            }
          }
          return rels.size() <= ZipReader::kMaxEntries;
        },
        [] { return true; }, [] {});
    if (!ok) return xml.hasError() ? BadXml(part, xml) : BadPart(part, QStringLiteral("too many entries"));
  }
  // Replaces the old content even when the part is missing. ReadXlsxPackage passes the same hash
  // twice, and ids such as "rId1" may occur in both parts, so merging would mix them up.
  out = std::move(rels);
  return SheetStatus::Ok();
}

// The workbook part as written, with nothing resolved yet: relId still has to be looked up in the
// relationships, and formula is raw text for ParseRangeFormula.
struct Workbook {
  struct Sheet {
    QString name;
    QString relId;
  };
  struct Name {
    QString name;
    QString formula;
    // Empty for a name that holds in the whole workbook.
    std::optional<int> localSheet;
  };
  std::vector<Sheet> sheets;
  std::vector<Name> names;
};

SheetStatus ReadWorkbookPart(const QByteArray& bytes, const QString& part, Workbook& out) {
  QXmlStreamReader xml(bytes);
  Workbook wb;
  // The defined name whose text is being collected, or null outside such an element. It points
  // into wb.names.
  Workbook::Name* current = nullptr;
  const bool ok = Walk(
      xml,
      [&] {
        const QXmlStreamAttributes a = xml.attributes();
        if (xml.name() == u"sheet") {
          QString relId;
          for (const QXmlStreamAttribute& attr : a) {
            // The relationship id is the namespaced "id" attribute. Matching the local name and
            // the presence of a namespace works whatever prefix the document chose.
            if (attr.name() == u"id" && !attr.namespaceUri().isEmpty()) relId = attr.value().toString();
          }
          wb.sheets.push_back({DecodeEscapes(a.value("name"_L1).toString()), relId});
          if (wb.sheets.size() > 0xFFFF) return false;
        } else if (xml.name() == u"definedName") {
          Workbook::Name n;
          n.name = a.value("name"_L1).toString();
          if (a.hasAttribute("localSheetId"_L1)) {
            bool okId = false;
            const int id = a.value("localSheetId"_L1).toInt(&okId);
            // An unreadable id becomes -1 rather than empty, so the name still counts as local to
            // a sheet and is passed over later.
            n.localSheet = okId ? id : -1;
          }
          wb.names.push_back(std::move(n));
          // Taken after the push, because growing the vector may move its elements and leave an
          // earlier pointer dangling.
          current = &wb.names.back();
          if (wb.names.size() > 0xFFFF) return false;
        }
        return true;
      },
      [&] {
        if (xml.name() == u"definedName") current = nullptr;
        return true;
      },
      [&] {
        if (current) current->formula += xml.text();
      });
  if (!ok) return xml.hasError() ? BadXml(part, xml) : BadPart(part, QStringLiteral("too many entries"));
  out = std::move(wb);
  return SheetStatus::Ok();
}

// Yields one entry per "si" element, empty ones included, since cells refer to strings by position
// and a dropped entry would shift the later ones. Text split into formatted runs is joined: runs
// "ab" and "cd" give "abcd".
SheetStatus ReadSharedStrings(const QByteArray& bytes, const QString& part, QStringList& out, CellBudget& budget) {
  QXmlStreamReader xml(bytes);
  QStringList strings;
  QString current;
  bool inItem = false;
  bool inText = false;
  // Depth of open "rPh" elements. Their "t" texts are pronunciation hints and must not end up in
  // the string itself.
  int phonetic = 0;
  bool overBudget = false;
  const bool ok = Walk(
      xml,
      [&] {
        if (xml.name() == u"si") {
          inItem = true;
          current.clear();
        } else if (xml.name() == u"rPh") {
          ++phonetic;
        } else if (xml.name() == u"t") {
          inText = inItem && phonetic == 0;
        }
        return true;
      },
      [&] {
        if (xml.name() == u"si") {
          inItem = false;
          QString text = DecodeEscapes(current);
          // A shared string is charged here and again for each cell that shows it, because
          // ReadWorksheet draws on the same budget.
          if (!budget.Take(text)) {
            overBudget = true;
            return false;
          }
          strings.append(std::move(text));
        } else if (xml.name() == u"rPh") {
          --phonetic;
        } else if (xml.name() == u"t") {
          inText = false;
        }
        return true;
      },
      [&] {
        if (inText) current += xml.text();
      });
  // Tested before `ok`: running out of budget also ends the walk, but leaves no XML error for
  // BadXml to report.
  if (overBudget) return SheetStatus::Fail(SheetError::TooLarge, QStringLiteral("the shared strings hold more text than can be read"));
  if (!ok) return BadXml(part, xml);
  out = std::move(strings);
  return SheetStatus::Ok();
}

// Tracks the current position while walking and collects a cell's raw text between its start and
// end tags. The text is interpreted at the end tag, when it is complete, and `type` decides how.
// Cells with text are appended to `sheet` in document order.
SheetStatus ReadWorksheet(const QByteArray& bytes, const QString& part, const QStringList& shared, RawSheet& sheet,
                          CellBudget& budget) {
  QXmlStreamReader xml(bytes);
  // Both positions are zero-based and start one before the first, so a row or cell without a
  // reference advances to 0.
  int row = -1;
  int column = -1;
  QString type;
  QString value;
  QString inlineText;
  enum class In { None, Value, InlineText } in = In::None;
  bool inCell = false;
  int phonetic = 0;
  std::optional<SheetStatus> failure;

  // Stores the status and returns false, so a callback can hand the result straight back to stop
  // the walk.
  auto fail = [&](SheetStatus st) {
    failure = std::move(st);
    return false;
  };

  const bool ok = Walk(
      xml,
      [&] {
        const auto name = xml.name();
        if (name == u"row") {
          const QXmlStreamAttributes a = xml.attributes();
          if (a.hasAttribute("r"_L1)) {
            bool okRow = false;
            const int r = a.value("r"_L1).toInt(&okRow);
            if (!okRow || r < 1 || r > kXlsxMaxRows) return fail(BadPart(part, QStringLiteral("bad row number")));
            // A row numbered 5 is stored as 4, and a following row without a number takes 5.
            row = r - 1;
          } else {
            ++row;
          }
          // Needed for the counted case: a row without a number may follow the last permitted one.
          if (row >= kXlsxMaxRows) return fail(BadPart(part, QStringLiteral("too many rows")));
          column = -1;
        } else if (name == u"c") {
          const QXmlStreamAttributes a = xml.attributes();
          if (a.hasAttribute("r"_L1)) {
            int r = 0, c = 0;
            if (!ParseCellRef(a.value("r"_L1), r, c)) return fail(BadPart(part, QStringLiteral("bad cell reference")));
            // The cell's own reference wins over the row element's number, and later cells without
            // a reference count on from it: after "C3" (column 2) comes column 3.
            row = r;
            column = c;
          } else {
            ++column;
          }
          // Without an enclosing row element the position is still -1, so such a cell goes to the
          // first row.
          if (row < 0) row = 0;
          if (column >= kXlsxMaxColumns) return fail(BadPart(part, QStringLiteral("too many columns")));
          type = a.value("t"_L1).toString();
          value.clear();
          inlineText.clear();
          inCell = true;
        } else if (inCell && name == u"v") {
          in = In::Value;
        } else if (inCell && name == u"rPh") {
          ++phonetic;
        } else if (inCell && name == u"t" && phonetic == 0) {
          in = In::InlineText;
        }
        return true;
      },
      [&] {
        const auto name = xml.name();
        if (name == u"v" || name == u"t") {
          in = In::None;
        } else if (name == u"rPh") {
          --phonetic;
        } else if (name == u"c" && inCell) {
          // Closes the cell before its text is converted, so stray "v" or "t" elements up to the
          // next "c" are not collected.
          inCell = false;
          QString text;
          if (type == u"s") {
            bool okIndex = false;
            const qsizetype index = value.trimmed().toLongLong(&okIndex);
            // Without a shared strings part the list is empty, so every index is refused here.
            if (!okIndex || index < 0 || index >= shared.size()) return fail(BadPart(part, QStringLiteral("bad shared string index")));
            text = shared.at(index);
          } else if (type == u"inlineStr") {
            text = DecodeEscapes(inlineText);
          } else if (type == u"e") {
            // An error value reads as an empty cell.
          } else if (type == u"str" || type == u"d") {
            text = DecodeEscapes(value);
          } else if (type == u"b") {
            // Booleans keep their stored form, normally "0" or "1".
            text = value.trimmed();
          } else {
            // Reached for numbers, including cells without a type. A value that does not parse as
            // a number is kept as written, and a missing one stays empty.
            bool okNumber = false;
            const double d = value.trimmed().toDouble(&okNumber);
            text = okNumber ? SheetNumberText(d) : value;
          }
          // Blank cells, such as those that carry only a style, leave here before the budget is
          // charged.
          if (text.isEmpty()) return true;
          if (!budget.Take(text)) {
            return fail(SheetStatus::Fail(SheetError::TooLarge, QStringLiteral("the workbook holds more cells or text than can be read")));
          }
          sheet.cells.push_back({row, column, std::move(text)});
        }
        return true;
      },
      [&] {
        if (in == In::Value) {
          value += xml.text();
        } else if (in == In::InlineText) {
          inlineText += xml.text();
        }
      });
  // Comes before `ok` because fail() also makes Walk return false, and BadXml would then have no
  // error to describe.
  if (failure) return *failure;
  if (!ok) return BadXml(part, xml);
  return SheetStatus::Ok();
}

// "Sheet1!$A$1:$C$9", "'My sheet'!A1:C9", "Sheet1!$A:$C", "Sheet1!$1:$4".
bool ParseRangeFormula(QStringView f, QString& sheet, SheetBook::Range& range) {
  f = f.trimmed();
  if (f.startsWith(u'=')) f = f.mid(1);
  // The last mark separates sheet and cells, since a quoted sheet name may itself contain one, as
  // in "'a!b'!A1".
  const qsizetype bang = f.lastIndexOf(u'!');
  if (bang <= 0) return false;
  QStringView sheetPart = f.left(bang);
  QStringView ref = f.mid(bang + 1);
  if (sheetPart.size() >= 2 && sheetPart.front() == u'\'' && sheetPart.back() == u'\'') {
    // Inside quotes an apostrophe is doubled, so "'It''s'!A1" names the sheet It's.
    sheet = sheetPart.mid(1, sheetPart.size() - 2).toString().replace(QStringLiteral("''"), QStringLiteral("'"));
  } else {
    // Turns away lists of ranges too: in "A!A1,B!B2" the part before the last mark is "A!A1,B",
    // and the comma gives it away.
    if (sheetPart.contains(u'\'') || sheetPart.contains(u',') || sheetPart.contains(u' ')) return false;
    sheet = sheetPart.toString();
  }
  const qsizetype colon = ref.indexOf(u':');
  // A reference without a colon serves as both ends, so a single cell becomes a range of one row
  // and one column.
  QStringView a = colon < 0 ? ref : ref.left(colon);
  QStringView b = colon < 0 ? ref : ref.mid(colon + 1);
  auto strip = [](QStringView s) {
    QString out;
    for (QChar c : s) {
      if (c != u'$') out.append(c);
    }
    return out;
  };
  const QString sa = strip(a), sb = strip(b);
  int r0 = 0, c0 = 0, r1 = 0, c1 = 0;
  if (ParseCellRef(sa, r0, c0) && ParseCellRef(sb, r1, c1)) {
    // cell to cell
  } else if (ParseCellRef(sa + u'1', r0, c0) && ParseCellRef(sb + u'1', r1, c1) && colon >= 0) {
    r0 = 0;  // whole columns
    r1 = kXlsxMaxRows - 1;
  } else {
    bool okA = false, okB = false;
    const int ra = sa.toInt(&okA), rb = sb.toInt(&okB);
    // "$1:$4" gets here and gives rows 0 to 3 over all columns. The colon is required, so a bare
    // number is no range.
    if (!okA || !okB || colon < 0 || ra < 1 || rb < 1 || ra > kXlsxMaxRows || rb > kXlsxMaxRows) return false;
    r0 = ra - 1;  // whole rows
    r1 = rb - 1;
    c0 = 0;
    c1 = kXlsxMaxColumns - 1;
  }
  // The corners may be written in either order; "C9:A1" gives the same range as "A1:C9".
  range.firstRow = std::min(r0, r1);
  range.lastRow = std::max(r0, r1);
  range.firstColumn = std::min(c0, c1);
  range.lastColumn = std::max(c0, c1);
  return true;
}

// Only the end of the type URI is compared, because the transitional and strict forms of the
// format use different prefixes.
bool IsType(const QString& type, QStringView suffix) { return type.endsWith(suffix); }

}  // namespace

// Accepts letters then digits, each optionally preceded by "$", and nothing after them. "A", "A0"
// and "A1B" are refused. The outputs are written only on success, which lets ParseRangeFormula try
// one reading after another.
bool ParseCellRef(QStringView ref, int& row, int& column) {
  qsizetype i = 0;
  if (i < ref.size() && ref[i] == u'$') ++i;
  int col = 0;
  const qsizetype letters = i;
  while (i < ref.size() && ref[i].isLetter() && ref[i].unicode() < 0x80) {
    // Letters count in base 26 with A as 1, so "AB" is 1 * 26 + 2 = 28, stored as column 27.
    col = col * 26 + (ref[i].toUpper().unicode() - u'A' + 1);
    // Checking after each letter keeps the number small enough that the next multiplication cannot
    // overflow, however long the input. The row digits below are treated the same way.
    if (col > kXlsxMaxColumns) return false;
    ++i;
  }
  if (i == letters) return false;
  if (i < ref.size() && ref[i] == u'$') ++i;
  const qsizetype digits = i;
  int r = 0;
  while (i < ref.size() && ref[i] >= u'0' && ref[i] <= u'9') {
    r = r * 10 + (ref[i].unicode() - u'0');
    if (r > kXlsxMaxRows) return false;
    ++i;
  }
  if (i == digits || i != ref.size() || r < 1) return false;
  row = r - 1;
  column = col - 1;
  return true;
}

SheetStatus ReadXlsxPackage(QByteArrayView bytes, RawBook& out, const SheetLimits& limits) {
  ZipReader zip;
  if (SheetStatus st = zip.Open(bytes); !st) return st;
  // The functions that unpack parts take this by reference, so the limit applies to the package as
  // a whole and not to each part.
  std::int64_t budget = limits.maxUnpackedBytes;
  CellBudget cells(limits);

  // The workbook part named by the package relationships.
  QHash<QString, Relationship> rels;
  if (SheetStatus st = ReadRelationships(zip, QStringLiteral("_rels/.rels"), QString(), rels, budget); !st) return st;
  // The usual location, kept when no relationship names a workbook.
  QString workbookPart = QStringLiteral("xl/workbook.xml");
  for (const Relationship& r : rels) {
    if (IsType(r.type, u"/officeDocument")) workbookPart = r.target;
  }
  if (!zip.Contains(workbookPart)) {
    return SheetStatus::Fail(SheetError::NotWorkbook, QStringLiteral("the package holds no workbook"));
  }
  QByteArray workbookBytes;
  if (SheetStatus st = zip.Extract(workbookPart, workbookBytes, budget); !st) return st;
  Workbook wb;
  if (SheetStatus st = ReadWorkbookPart(workbookBytes, workbookPart, wb); !st) return st;
  const QString baseDir = DirOf(workbookPart);
  // Refills `rels`; from here on it holds the workbook's relationships, with targets resolved
  // against the workbook's folder.
  if (SheetStatus st = ReadRelationships(zip, RelsPathOf(workbookPart), baseDir, rels, budget); !st) return st;

  QStringList shared;
  for (const Relationship& r : rels) {
    if (!IsType(r.type, u"/sharedStrings")) continue;
    QByteArray sst;
    if (SheetStatus st = zip.Extract(r.target, sst, budget); !st) return st;
    if (SheetStatus st = ReadSharedStrings(sst, r.target, shared, cells); !st) return st;
    break;
  }

  RawBook book;
  for (const Workbook::Sheet& s : wb.sheets) {
    RawSheet sheet;
    sheet.name = s.name;
    const auto rel = rels.constFind(s.relId);
    // A sheet of another type, such as a chart sheet, is kept without cells, so the list matches
    // the workbook's sheet order.
    if (rel != rels.cend() && IsType(rel->type, u"/worksheet")) {
      QByteArray part;
      if (SheetStatus st = zip.Extract(rel->target, part, budget); !st) return st;
      if (SheetStatus st = ReadWorksheet(part, rel->target, shared, sheet, cells); !st) return st;
    } else if (rel == rels.cend()) {
      // External relationships were dropped on reading, so a sheet that points to one also ends
      // here.
      return BadPart(workbookPart, QStringLiteral("sheet \"%1\" has no part").arg(s.name));
    }
    book.sheets.push_back(std::move(sheet));
  }

  for (const Workbook::Name& n : wb.names) {
    QString sheetName;
    SheetBook::Range range;
    // Names local to one sheet and the built-in ones (print area, filter
    // ranges) are no tables.
    if (n.name.isEmpty() || n.localSheet || n.name.startsWith(u"_xlnm.", Qt::CaseInsensitive)) continue;
    // Names may also stand for constants or calculations; those are passed over and do not fail
    // the read.
    if (!ParseRangeFormula(n.formula, sheetName, range)) continue;
    int index = -1;
    for (size_t i = 0; i < book.sheets.size(); ++i) {
      // The sheet name in a formula may differ in case from the sheet's own. The first match wins,
      // and its position becomes range.sheet.
      if (book.sheets[i].name.compare(sheetName, Qt::CaseInsensitive) == 0) {
        index = static_cast<int>(i);
        break;
      }
    }
    if (index < 0) continue;
    range.name = n.name;
    range.sheet = index;
    book.ranges.push_back(std::move(range));
  }
  out = std::move(book);
  return SheetStatus::Ok();
}

}  // namespace platform::sheet
