/*
 * Patches the glyph-to-text maps inside a finished PDF by byte offset, without a general PDF
 * parser. MendRadicals reads the cross-reference table, follows Type0 fonts to their ToUnicode
 * streams and has ReadBlocks turn the mapping blocks into a code-to-text map. Radicals in that map
 * are swapped through the table IdeographsOfRadicals builds from the face with the same PostScript
 * name, and WriteBlocks puts the map back as text. Since a new stream may differ in length, the
 * replacements are gathered as edits against the original offsets, then applied in one pass that
 * also renumbers the cross-reference table.
 */
#include "TextLayer.h"

#include <QHash>
#include <QMap>
#include <QRegularExpression>

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

namespace guidepdf {

namespace {

// The supplement and the Kangxi block are adjacent, so one range covers both.
bool IsRadical(char16_t c) { return c >= 0x2E80 && c <= 0x2FDF; }

// Needs at + 1 to be inside the array. The casts to uchar keep a byte of 0x80 or more from being
// sign-extended into the high bits.
quint16 Be16(const QByteArray& b, qsizetype at) {
  return static_cast<quint16>((static_cast<uchar>(b[at]) << 8) | static_cast<uchar>(b[at + 1]));
}

// For each radical the face maps to the glyph of an ideograph, that
// ideograph: the unified ones first (U+4E00-, then U+3400-), then the
// compatibility ideographs. Radicals `source` holds keep their own reading.
QHash<char16_t, char16_t> IdeographsOfRadicals(const QRawFont& face, const QString& source) {
  // The first character to claim a glyph keeps it, so the order of the ranges below is the order
  // of preference.
  QHash<quint32, char16_t> ideographOfGlyph;
  const std::pair<char16_t, char16_t> ranges[] = {{0x4E00, 0x9FFF}, {0x3400, 0x4DBF}, {0xF900, 0xFAFF}};
  for (const auto& [first, last] : ranges) {
    QString chars;
    for (char32_t c = first; c <= last; ++c) chars.append(QChar(static_cast<char16_t>(c)));
    const QList<quint32> glyphs = face.glyphIndexesForString(chars);
    // These characters are all in the BMP, one UTF-16 unit each, so glyph i belongs to character
    // i.
    for (qsizetype i = 0; i < glyphs.size() && i < chars.size(); ++i) {
      // Glyph 0 stands for a character the face lacks. Counting it would tie unrelated characters
      // together.
      if (glyphs[i] != 0 && !ideographOfGlyph.contains(glyphs[i]))
        ideographOfGlyph.insert(glyphs[i], chars[i].unicode());
    }
  }
  QString radicals;
  for (char32_t c = 0x2E80; c <= 0x2FDF; ++c) radicals.append(QChar(static_cast<char16_t>(c)));
  const QList<quint32> glyphs = face.glyphIndexesForString(radicals);
  QHash<char16_t, char16_t> result;
  for (qsizetype i = 0; i < glyphs.size() && i < radicals.size(); ++i) {
    if (glyphs[i] == 0 || source.contains(radicals[i])) continue;
    const auto it = ideographOfGlyph.constFind(glyphs[i]);
    if (it != ideographOfGlyph.constEnd()) result.insert(radicals[i].unicode(), *it);
  }
  return result;
}

// The UTF-16 text of a CMap's hex string.
QString HexText(const QByteArray& hex) {
  const QByteArray bytes = QByteArray::fromHex(hex);
  QString text;
  // Units are copied singly, so a surrogate pair passes through as its two halves. An odd last
  // byte is dropped.
  for (qsizetype i = 0; i + 1 < bytes.size(); i += 2) text.append(QChar(Be16(bytes, i)));
  return text;
}

// The inverse of HexText: four upper-case digits per UTF-16 unit, so 工 (U+5DE5) gives "5DE5".
QByteArray TextHex(const QString& text) {
  QByteArray hex;
  for (QChar c : text) hex += QByteArray::number(c.unicode(), 16).toUpper().rightJustified(4, '0');
  return hex;
}

// The bfchar and bfrange blocks of a ToUnicode CMap: where they stand in
// the stream and the code-to-text map they give.
struct CMapBlocks {
  // Byte offsets into the stream, with end just past the last block's closing word. MendRadicals
  // keeps what lies outside them as it was.
  qsizetype begin = -1;
  qsizetype end = -1;
  // Ordered by code, which makes WriteBlocks write the codes in ascending order.
  QMap<quint32, QString> map;
};

// Tokens of a CMap: hex strings "<...>" (without the brackets), "[", "]"
// and words.
struct Token {
  enum Kind { Hex, Open, Close, Word } kind;
  QByteArray text;
};

std::vector<Token> Tokens(const QByteArray& s) {
  std::vector<Token> tokens;
  qsizetype i = 0;
  while (i < s.size()) {
    const char c = s[i];
    if (c == ' ' || c == '\n' || c == '\r' || c == '\t') {
      ++i;
    } else if (c == '<') {
      const qsizetype close = s.indexOf('>', i);
      // An unclosed string ends the scan, and the tokens found so far are returned.
      if (close < 0) break;
      tokens.push_back({Token::Hex, s.mid(i + 1, close - i - 1)});
      i = close + 1;
    } else if (c == '[' || c == ']') {
      tokens.push_back({c == '[' ? Token::Open : Token::Close, {}});
      ++i;
    } else {
      qsizetype j = i;
      while (j < s.size() && !QByteArrayView(" \n\r\t<>[]").contains(s[j])) ++j;
      tokens.push_back({Token::Word, s.mid(i, j - i)});
      i = j;
    }
  }
  return tokens;
}

// Gives nothing as soon as an entry does not fit the expected forms. The caller replaces the whole
// span with what was read here, so an entry passed over in silence would be lost from the PDF.
std::optional<CMapBlocks> ReadBlocks(const QByteArray& stream) {
  static const QRegularExpression first(QStringLiteral("\\d+\\s+beginbf(char|range)"));
  // Latin-1 makes one character of one byte, so positions found in this text are also offsets into
  // the stream.
  const QString latin = QString::fromLatin1(stream);
  const QRegularExpressionMatch start = first.match(latin);
  const qsizetype lastChar = latin.lastIndexOf(QLatin1String("endbfchar"));
  const qsizetype lastRange = latin.lastIndexOf(QLatin1String("endbfrange"));
  if (!start.hasMatch()) return std::nullopt;
  CMapBlocks blocks;
  blocks.begin = start.capturedStart();
  // 9 and 10 are the lengths of "endbfchar" and "endbfrange". The later of the two closes the
  // span, whichever kind of block comes last.
  blocks.end = std::max(lastChar < 0 ? -1 : lastChar + 9, lastRange < 0 ? -1 : lastRange + 10);
  if (blocks.end <= blocks.begin) return std::nullopt;

  const std::vector<Token> tokens = Tokens(stream.mid(blocks.begin, blocks.end - blocks.begin));
  enum { None, Chars, Ranges } mode = None;
  for (std::size_t i = 0; i < tokens.size();) {
    const Token& t = tokens[i];
    if (t.kind == Token::Word) {
      if (t.text == "beginbfchar")
        mode = Chars;
      else if (t.text == "beginbfrange")
        mode = Ranges;
      else if (t.text == "endbfchar" || t.text == "endbfrange")
        mode = None;
      // Other words, such as the entry count before a block, are skipped without changing the
      // mode.
      ++i;
      continue;
    }
    if (mode == Chars && i + 1 < tokens.size() && t.kind == Token::Hex && tokens[i + 1].kind == Token::Hex) {
      blocks.map.insert(t.text.toUInt(nullptr, 16), HexText(tokens[i + 1].text));
      i += 2;
    } else if (mode == Ranges && i + 2 < tokens.size() && t.kind == Token::Hex && tokens[i + 1].kind == Token::Hex) {
      const quint32 low = t.text.toUInt(nullptr, 16);
      const quint32 high = tokens[i + 1].text.toUInt(nullptr, 16);
      if (high < low) return std::nullopt;
      if (tokens[i + 2].kind == Token::Hex) {
        // One text for the first code, each further code the next character.
        QString text = HexText(tokens[i + 2].text);
        // The loop below changes the last character, so there must be one.
        if (text.isEmpty()) return std::nullopt;
        for (quint32 code = low; code <= high; ++code) {
          blocks.map.insert(code, text);
          // Only the last UTF-16 unit advances: <0003> <0005> <0041> gives 3 as A, 4 as B and 5 as
          // C.
          text.back() = QChar(static_cast<char16_t>(text.back().unicode() + 1));
        }
        i += 3;
      } else if (tokens[i + 2].kind == Token::Open) {
        // The array form lists a text for each code in turn, starting at low. More texts than the
        // range has codes, or a missing "]", fails the read.
        std::size_t j = i + 3;
        for (quint32 code = low; j < tokens.size() && tokens[j].kind == Token::Hex; ++code, ++j) {
          if (code > high) return std::nullopt;
          blocks.map.insert(code, HexText(tokens[j].text));
        }
        if (j >= tokens.size() || tokens[j].kind != Token::Close) return std::nullopt;
        i = j + 1;
      } else {
        return std::nullopt;
      }
    } else {
      // A string or bracket outside a block, or an entry cut short.
      return std::nullopt;
    }
  }
  return blocks;
}

// Writes ranges out as single bfchar entries too, since a mended range need no longer run in
// sequence. A block holds at most 100 entries, so 250 codes make blocks of 100, 100 and 50.
QByteArray WriteBlocks(const QMap<quint32, QString>& map) {
  QByteArray out;
  auto it = map.constBegin();
  while (it != map.constEnd()) {
    QByteArray block;
    int n = 0;
    for (; it != map.constEnd() && n < 100; ++it, ++n) {
      block +=
          '<' + QByteArray::number(it.key(), 16).toUpper().rightJustified(4, '0') + "> <" + TextHex(it.value()) + ">\n";
    }
    out += QByteArray::number(n) + " beginbfchar\n" + block + "endbfchar\n";
  }
  // Drops the last newline, because the span being replaced ends right after the closing word and
  // the original text goes on from there.
  return out.isEmpty() ? out : out.chopped(1);
}

// A replacement of `length` bytes at `at`, both measured in the PDF as it was before any edit.
struct Edit {
  qsizetype at;
  qsizetype length;
  QByteArray replacement;
};

}  // namespace

QString PostScriptName(const QRawFont& font) {
  const QByteArray name = font.fontTable("name");
  if (name.size() < 6) return {};
  const int count = Be16(name, 2);
  const int strings = Be16(name, 4);
  for (int r = 0; r < count; ++r) {
    // The records, 12 bytes each, follow a 6-byte header. String offsets count from the start of
    // the storage area that the header names.
    const qsizetype at = 6 + 12 * r;
    if (at + 12 > name.size()) break;
    const int platform = Be16(name, at);
    const int id = Be16(name, at + 6);
    const int length = Be16(name, at + 8);
    const qsizetype offset = strings + Be16(name, at + 10);
    if (id != 6 || offset + length > name.size()) continue;
    const QByteArray raw = name.mid(offset, length);
    // Platforms 0 and 3 store names as big-endian UTF-16, platform 1 in single bytes. The first
    // usable record decides.
    if (platform == 3 || platform == 0) {
      QString text;
      for (qsizetype i = 0; i + 1 < raw.size(); i += 2) text.append(QChar(Be16(raw, i)));
      return text;
    }
    if (platform == 1) return QString::fromLatin1(raw);
  }
  return {};
}

// Works on the original bytes throughout and assigns `pdf` at the very end, so a failure at any
// step leaves it unchanged.
QString MendRadicals(QByteArray& pdf, const QList<QRawFont>& faces, const QString& source) {
  // The cross-reference table: "xref", "0 N", then N entries of 20 bytes.
  static const QRegularExpression startxref(QStringLiteral("startxref\\s+(\\d+)\\s+%%EOF\\s*$"));
  const QRegularExpressionMatch tail = startxref.match(QString::fromLatin1(pdf.right(64)));
  if (!tail.hasMatch()) return QStringLiteral("no startxref at the end");
  const qsizetype xref = tail.captured(1).toLongLong();
  static const QRegularExpression table(QStringLiteral("^xref\\s+0\\s+(\\d+)\\s*\\n"));
  const QRegularExpressionMatch head = table.match(QString::fromLatin1(pdf.mid(xref, 40)));
  if (!head.hasMatch()) return QStringLiteral("no cross-reference table at %1").arg(xref);
  const int count = head.captured(1).toInt();
  const qsizetype entries = xref + head.capturedLength();
  if (entries + 20 * qsizetype(count) > pdf.size()) return QStringLiteral("a short cross-reference table");
  QList<qsizetype> offsets(count, -1);
  for (int n = 0; n < count; ++n) {
    const QByteArray entry = pdf.mid(entries + 20 * n, 20);
    // An entry is a 10-digit offset, a space, a 5-digit generation and a space, which puts the
    // letter at index 17. Entries not in use keep -1.
    if (entry[17] == 'n') offsets[n] = entry.left(10).toLongLong();
  }
  auto object = [&](int n) -> QByteArray {
    if (n <= 0 || n >= count || offsets[n] < 0) return {};
    const qsizetype end = pdf.indexOf("endobj", offsets[n]);
    return end < 0 ? QByteArray() : pdf.mid(offsets[n], end - offsets[n]);
  };

  QHash<QString, QHash<char16_t, char16_t>> ideographs;  // by PostScript name
  for (const QRawFont& face : faces) {
    const QString name = PostScriptName(face);
    if (!name.isEmpty() && !ideographs.contains(name)) ideographs.insert(name, IdeographsOfRadicals(face, source));
  }

  static const QRegularExpression baseFont(QStringLiteral("/BaseFont\\s*/([^\\s/<>\\[\\]()]+)"));
  static const QRegularExpression toUnicode(QStringLiteral("/ToUnicode\\s+(\\d+)\\s+0\\s+R"));
  static const QRegularExpression streamHead(
      QStringLiteral("^\\d+\\s+0\\s+obj\\s*(<<\\s*/Length\\s+(\\d+)\\s*>>\\s*stream\\r?\\n)"));
  std::vector<Edit> edits;
  for (int n = 1; n < count; ++n) {
    const QString font = QString::fromLatin1(object(n));
    if (!font.contains(QLatin1String("/Subtype /Type0"))) continue;
    const QRegularExpressionMatch mapRef = toUnicode.match(font);
    if (!mapRef.hasMatch()) continue;
    const int mapObject = mapRef.captured(1).toInt();
    if (mapObject <= 0 || mapObject >= count || offsets[mapObject] < 0)
      return QStringLiteral("object %1 names a missing ToUnicode map").arg(n);
    const qsizetype at = offsets[mapObject];
    // The pattern accepts a dictionary with /Length and nothing else, so a stream with a filter is
    // refused rather than read as text.
    const QRegularExpressionMatch stream = streamHead.match(QString::fromLatin1(pdf.mid(at, 80)));
    if (!stream.hasMatch()) return QStringLiteral("the ToUnicode map %1 is not a plain stream").arg(mapObject);
    const qsizetype dataAt = at + stream.capturedEnd(1);
    const qsizetype length = stream.captured(2).toLongLong();
    const QByteArray data = pdf.mid(dataAt, length);
    const std::optional<CMapBlocks> blocks = ReadBlocks(data);
    if (!blocks) return QStringLiteral("the ToUnicode map %1 cannot be read").arg(mapObject);

    QMap<quint32, QString> map = blocks->map;
    bool radical = false;
    for (const QString& text : std::as_const(map)) {
      if (text.size() == 1 && IsRadical(text[0].unicode()) && !source.contains(text[0])) radical = true;
    }
    // A font without an unwanted radical is left alone, and so need not be among `faces`.
    if (!radical) continue;
    const QString name = baseFont.match(font).captured(1);
    const auto table = ideographs.constFind(name);
    if (table == ideographs.constEnd())
      return QStringLiteral("the font %1 reads glyphs as radicals and is none of the document's faces").arg(name);
    for (QString& text : map) {
      if (text.size() != 1) continue;
      const auto it = table->constFind(text[0].unicode());
      if (it != table->constEnd()) text = QString(QChar(*it));
    }
    const QByteArray mended = data.left(blocks->begin) + WriteBlocks(map) + data.mid(blocks->end);
    // The edit starts at the dictionary, not at the data, because /Length has to change with the
    // stream.
    const qsizetype dictAt = at + stream.capturedStart(1);
    edits.push_back({dictAt, dataAt + length - dictAt,
                     "<< /Length " + QByteArray::number(mended.size()) + " >>\nstream\n" + mended});
  }
  if (edits.empty()) return {};

  // Object numbers need not follow file order, while the copy below moves forward through the
  // file.
  std::sort(edits.begin(), edits.end(), [](const Edit& a, const Edit& b) { return a.at < b.at; });
  // Where an original offset lands after the edits: if one at 1000 grows from 300 to 340 bytes, an
  // object at 2000 moves to 2040. The edited object itself starts before its dictionary, so its
  // own edit does not shift it.
  auto moved = [&](qsizetype offset) {
    qsizetype shift = 0;
    for (const Edit& e : edits) {
      if (e.at < offset) shift += e.replacement.size() - e.length;
    }
    return offset + shift;
  };
  QByteArray out;
  out.reserve(pdf.size());
  qsizetype from = 0;
  for (const Edit& e : edits) {
    out += pdf.mid(from, e.at - from);
    out += e.replacement;
    from = e.at + e.length;
  }
  out += pdf.mid(from, xref - from);
  out += pdf.mid(xref, entries - xref);
  for (int n = 0; n < count; ++n) {
    QByteArray entry = pdf.mid(entries + 20 * n, 20);
    // Only the ten offset digits change, padded with zeros, so entries stay 20 bytes long.
    if (offsets[n] >= 0) entry.replace(0, 10, QByteArray::number(moved(offsets[n])).rightJustified(10, '0'));
    out += entry;
  }
  const qsizetype afterTable = entries + 20 * qsizetype(count);
  const qsizetype startxrefAt = pdf.lastIndexOf("startxref");
  // The trailer between the table and "startxref" is copied as it stands; then the table's own new
  // position is written.
  out += pdf.mid(afterTable, startxrefAt - afterTable);
  out += "startxref\n" + QByteArray::number(moved(xref)) + "\n%%EOF\n";
  pdf = out;
  return {};
}

}  // namespace guidepdf
