// BIFF8 workbook stream writer: the workbook globals (fonts, cell formats,
// sheet list, shared string table) and one worksheet substream per sheet.

#include "platform/SheetBiff.h"

#include "platform/SheetCompoundFile.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace platform::sheet {

namespace {

namespace rec {
constexpr std::uint16_t kBof = 0x0809;
constexpr std::uint16_t kEof = 0x000A;
constexpr std::uint16_t kInterfaceHdr = 0x00E1;
constexpr std::uint16_t kMms = 0x00C1;
constexpr std::uint16_t kInterfaceEnd = 0x00E2;
constexpr std::uint16_t kWriteAccess = 0x005C;
constexpr std::uint16_t kCodePage = 0x0042;
constexpr std::uint16_t kDsf = 0x0161;
constexpr std::uint16_t kTabId = 0x013D;
constexpr std::uint16_t kFnGroupCount = 0x009C;
constexpr std::uint16_t kWindowProtect = 0x0019;
constexpr std::uint16_t kProtect = 0x0012;
constexpr std::uint16_t kPassword = 0x0013;
constexpr std::uint16_t kProt4Rev = 0x01AF;
constexpr std::uint16_t kProt4RevPass = 0x01BC;
constexpr std::uint16_t kBackup = 0x0040;
constexpr std::uint16_t kHideObj = 0x008D;
constexpr std::uint16_t kWindow1 = 0x003D;
constexpr std::uint16_t kDateMode = 0x0022;
constexpr std::uint16_t kPrecision = 0x000E;
constexpr std::uint16_t kRefreshAll = 0x01B7;
constexpr std::uint16_t kBookBool = 0x00DA;
constexpr std::uint16_t kFont = 0x0031;
constexpr std::uint16_t kFormat = 0x041E;
constexpr std::uint16_t kXf = 0x00E0;
constexpr std::uint16_t kStyle = 0x0293;
constexpr std::uint16_t kUseSelfs = 0x0160;
constexpr std::uint16_t kBoundSheet = 0x0085;
constexpr std::uint16_t kCountry = 0x008C;
constexpr std::uint16_t kSst = 0x00FC;
constexpr std::uint16_t kContinue = 0x003C;
constexpr std::uint16_t kExtSst = 0x00FF;
constexpr std::uint16_t kCalcMode = 0x000D;
constexpr std::uint16_t kCalcCount = 0x000C;
constexpr std::uint16_t kRefMode = 0x000F;
constexpr std::uint16_t kIteration = 0x0011;
constexpr std::uint16_t kDelta = 0x0010;
constexpr std::uint16_t kSaveRecalc = 0x005F;
constexpr std::uint16_t kDefaultRowHeight = 0x0225;
constexpr std::uint16_t kWsBool = 0x0081;
constexpr std::uint16_t kDefColWidth = 0x0055;
constexpr std::uint16_t kDimensions = 0x0200;
constexpr std::uint16_t kLabelSst = 0x00FD;
constexpr std::uint16_t kNumber = 0x0203;
constexpr std::uint16_t kBoolErr = 0x0205;
constexpr std::uint16_t kWindow2 = 0x023E;
}  // namespace rec

// Little-endian byte builder.
struct Bytes {
  QByteArray b;
  void U8(unsigned v) { b.append(static_cast<char>(v & 0xFF)); }
  void U16(unsigned v) {
    U8(v);
    U8(v >> 8);
  }
  void U32(std::uint32_t v) {
    U16(v & 0xFFFF);
    U16(v >> 16);
  }
  void F64(double v) {
    const auto bits = std::bit_cast<std::uint64_t>(v);
    U32(static_cast<std::uint32_t>(bits));
    U32(static_cast<std::uint32_t>(bits >> 32));
  }
  qsizetype size() const { return b.size(); }
};

void PutRecord(Bytes& out, std::uint16_t type, const QByteArray& data = {}) {
  out.U16(type);
  out.U16(static_cast<unsigned>(data.size()));
  out.b.append(data);
}

void PutRecord(Bytes& out, std::uint16_t type, const Bytes& data) { PutRecord(out, type, data.b); }

Bytes Word(unsigned v) {
  Bytes d;
  d.U16(v);
  return d;
}

// A text is stored with one byte per character when every character is
// ASCII (every reader agrees on those bytes, whatever code page it assumes).
bool FitsCompressed(QStringView s) {
  return std::all_of(s.begin(), s.end(), [](QChar c) { return c.unicode() < 0x80; });
}

void PutChars(Bytes& out, QStringView s, bool compressed) {
  for (QChar c : s) {
    if (compressed) {
      out.U8(c.unicode());
    } else {
      out.U16(c.unicode());
    }
  }
}

// Unicode string with an 8-bit length (sheet and font names).
void PutShortString(Bytes& out, QStringView s) {
  const bool compressed = FitsCompressed(s);
  out.U8(static_cast<unsigned>(s.size()));
  out.U8(compressed ? 0 : 1);
  PutChars(out, s, compressed);
}

Bytes BofData(unsigned kind) {
  Bytes d;
  d.U16(0x0600);  // BIFF8
  d.U16(kind);    // 0x0005 workbook globals, 0x0010 worksheet
  d.U16(0x0DBB);  // build
  d.U16(0x07CC);  // year
  d.U32(0x00000041);
  d.U32(0x00000006);
  return d;
}

Bytes FontData() {
  Bytes d;
  d.U16(200);     // 10 pt
  d.U16(0);       // plain
  d.U16(0x7FFF);  // window text colour
  d.U16(400);     // normal weight
  d.U16(0);       // no super/subscript
  d.U8(0);        // no underline
  d.U8(0);        // family
  d.U8(0);        // character set
  d.U8(0);
  PutShortString(d, u"Arial");
  return d;
}

QByteArray XfData(bool style, unsigned font) {
  Bytes d;
  d.U16(font);
  d.U16(0);                        // number format "General"
  d.U16(style ? 0xFFF5 : 0x0001);  // locked; a style format without parent, or a cell format of style 0
  d.U8(0x20);                      // bottom aligned
  d.U8(0);                         // no rotation
  d.U8(0);                         // no indent
  d.U8(style ? 0xF4 : 0x00);       // attribute groups
  d.U32(0);                        // no borders
  d.U32(0);
  d.U16(0x20C0);                   // pattern colours: automatic
  return d.b;
}

// Writes SST and EXTSST. Record data is limited to 8224 bytes: a string
// whose characters do not fit goes on in a CONTINUE record that starts with
// the string's option byte; a string header and a UTF-16 character are never
// split, and a string that would reach into a third record starts a new one.
void WriteSst(Bytes& out, const std::vector<QString>& strings, std::uint32_t references) {
  const auto count = static_cast<std::uint32_t>(strings.size());
  const std::uint32_t perBucket = std::max<std::uint32_t>(8, (count + 127) / 128);
  struct Bucket {
    std::uint32_t streamPos;
    std::uint16_t recordOffset;
  };
  std::vector<Bucket> buckets;

  std::vector<Bytes> records(1);
  records[0].U32(references);
  records[0].U32(count);
  qsizetype recordStart = out.size() + 4;  // stream position of the data of the record being filled
  auto room = [&]() { return kBiffMaxRecordData - records.back().size(); };
  auto next = [&]() {
    recordStart += records.back().size() + 4;
    records.emplace_back();
  };

  for (std::uint32_t i = 0; i < count; ++i) {
    const QString& s = strings[i];
    const bool compressed = FitsCompressed(s);
    const int width = compressed ? 1 : 2;
    if (room() < 3 + width) next();
    const qsizetype inFirst = (room() - 3) / width;
    if (s.size() > inFirst && 1 + (s.size() - inFirst) * width > kBiffMaxRecordData) next();
    if (i % perBucket == 0) {
      buckets.push_back({static_cast<std::uint32_t>(recordStart + records.back().size()),
                         static_cast<std::uint16_t>(4 + records.back().size())});
    }
    records.back().U16(static_cast<unsigned>(s.size()));
    records.back().U8(compressed ? 0 : 1);
    qsizetype done = 0;
    while (done < s.size()) {
      qsizetype fit = room() / width;
      if (fit == 0) {
        next();
        records.back().U8(compressed ? 0 : 1);
        continue;
      }
      fit = std::min(fit, s.size() - done);
      PutChars(records.back(), QStringView(s).mid(done, fit), compressed);
      done += fit;
    }
  }
  for (size_t r = 0; r < records.size(); ++r) PutRecord(out, r == 0 ? rec::kSst : rec::kContinue, records[r]);

  Bytes ext;
  ext.U16(perBucket);
  for (const Bucket& b : buckets) {
    ext.U32(b.streamPos);
    ext.U16(b.recordOffset);
    ext.U16(0);
  }
  PutRecord(out, rec::kExtSst, ext);
}

Bytes WorksheetStream(const BiffSheet& sheet, bool first) {
  int firstRow = -1, lastRow = -1, firstCol = 256, lastCol = -1;
  for (const BiffCell& c : sheet.cells) {
    if (firstRow < 0) firstRow = c.row;
    lastRow = c.row;
    firstCol = std::min<int>(firstCol, c.column);
    lastCol = std::max<int>(lastCol, c.column);
  }

  Bytes out;
  PutRecord(out, rec::kBof, BofData(0x0010));
  PutRecord(out, rec::kCalcMode, Word(1));
  PutRecord(out, rec::kCalcCount, Word(100));
  PutRecord(out, rec::kRefMode, Word(1));
  PutRecord(out, rec::kIteration, Word(0));
  {
    Bytes d;
    d.F64(0.001);
    PutRecord(out, rec::kDelta, d);
  }
  PutRecord(out, rec::kSaveRecalc, Word(1));
  {
    Bytes d;
    d.U16(0);
    d.U16(255);
    PutRecord(out, rec::kDefaultRowHeight, d);
  }
  PutRecord(out, rec::kWsBool, Word(0x04C1));
  PutRecord(out, rec::kDefColWidth, Word(8));
  {
    Bytes d;
    if (lastRow < 0) {
      d.U32(0);
      d.U32(0);
      d.U16(0);
      d.U16(0);
    } else {
      d.U32(static_cast<std::uint32_t>(firstRow));
      d.U32(static_cast<std::uint32_t>(lastRow + 1));
      d.U16(static_cast<unsigned>(firstCol));
      d.U16(static_cast<unsigned>(lastCol + 1));
    }
    d.U16(0);
    PutRecord(out, rec::kDimensions, d);
  }
  for (const BiffCell& c : sheet.cells) {
    Bytes d;
    d.U16(c.row);
    d.U16(c.column);
    d.U16(c.xf);
    switch (c.kind) {
      case BiffCell::Kind::Text:
        d.U32(c.text);
        PutRecord(out, rec::kLabelSst, d);
        break;
      case BiffCell::Kind::Number:
        d.F64(c.number == 0 ? 0.0 : c.number);  // no negative zero
        PutRecord(out, rec::kNumber, d);
        break;
      case BiffCell::Kind::Bool:
        d.U8(c.number != 0 ? 1 : 0);
        d.U8(0);
        PutRecord(out, rec::kBoolErr, d);
        break;
    }
  }
  {
    Bytes d;
    d.U16(first ? 0x06B6 : 0x00B6);  // grid, headers, zeros, outline; the first sheet selected and shown
    d.U16(0);                        // top row
    d.U16(0);                        // left column
    d.U32(64);                       // grid colour: automatic
    d.U16(0);
    d.U16(0);
    d.U32(0);
    PutRecord(out, rec::kWindow2, d);
  }
  PutRecord(out, rec::kEof);
  return out;
}

}  // namespace

QByteArray BuildBiffStream(const BiffBook& book) {
  std::uint32_t references = 0;
  std::vector<Bytes> worksheets;
  worksheets.reserve(book.sheets.size());
  for (size_t i = 0; i < book.sheets.size(); ++i) {
    for (const BiffCell& c : book.sheets[i].cells) references += c.kind == BiffCell::Kind::Text ? 1 : 0;
    worksheets.push_back(WorksheetStream(book.sheets[i], i == 0));
  }

  Bytes g;
  PutRecord(g, rec::kBof, BofData(0x0005));
  PutRecord(g, rec::kInterfaceHdr, Word(0x04B0));
  PutRecord(g, rec::kMms, Word(0));
  PutRecord(g, rec::kInterfaceEnd);
  {
    Bytes d;
    const QString user = QStringLiteral("Velmora");
    d.U16(static_cast<unsigned>(user.size()));
    d.U8(0);
    PutChars(d, user, true);
    while (d.size() < 112) d.U8(0x20);
    PutRecord(g, rec::kWriteAccess, d);
  }
  PutRecord(g, rec::kCodePage, Word(0x04B0));  // UTF-16
  PutRecord(g, rec::kDsf, Word(0));
  {
    Bytes d;
    for (size_t i = 0; i < book.sheets.size(); ++i) d.U16(static_cast<unsigned>(i + 1));
    PutRecord(g, rec::kTabId, d);
  }
  PutRecord(g, rec::kFnGroupCount, Word(14));
  PutRecord(g, rec::kWindowProtect, Word(0));
  PutRecord(g, rec::kProtect, Word(0));
  PutRecord(g, rec::kPassword, Word(0));
  PutRecord(g, rec::kProt4Rev, Word(0));
  PutRecord(g, rec::kProt4RevPass, Word(0));
  PutRecord(g, rec::kBackup, Word(0));
  PutRecord(g, rec::kHideObj, Word(0));
  {
    Bytes d;
    d.U16(0x0168);  // window position and size, in twips
    d.U16(0x001E);
    d.U16(0x3A5C);
    d.U16(0x2328);
    d.U16(0x0038);  // scroll bars and sheet tabs shown
    d.U16(0);       // the first sheet shown
    d.U16(0);       // the first tab shown
    d.U16(1);       // one sheet selected
    d.U16(600);     // tab bar width ratio
    PutRecord(g, rec::kWindow1, d);
  }
  PutRecord(g, rec::kDateMode, Word(book.date1904 ? 1 : 0));
  PutRecord(g, rec::kPrecision, Word(1));
  PutRecord(g, rec::kRefreshAll, Word(0));
  PutRecord(g, rec::kBookBool, Word(0));
  for (int i = 0; i < 4; ++i) PutRecord(g, rec::kFont, FontData());  // font index 4 does not exist in BIFF
  for (const BiffFormat& f : book.formats) {
    Bytes d;
    const bool compressed = FitsCompressed(f.code);
    d.U16(f.index);
    d.U16(static_cast<unsigned>(f.code.size()));
    d.U8(compressed ? 0 : 1);
    PutChars(d, f.code, compressed);
    PutRecord(g, rec::kFormat, d);
  }
  if (book.xfs.empty()) {
    for (int i = 0; i < 15; ++i) PutRecord(g, rec::kXf, XfData(true, (i >= 1 && i <= 4) ? 1 : 0));
    PutRecord(g, rec::kXf, XfData(false, 0));
  } else {
    for (const QByteArray& xf : book.xfs) PutRecord(g, rec::kXf, xf);
  }
  {
    Bytes d;
    d.U16(0x8000);  // built-in style of XF 0
    d.U8(0);        // "Normal"
    d.U8(0xFF);
    PutRecord(g, rec::kStyle, d);
  }
  PutRecord(g, rec::kUseSelfs, Word(1));
  std::vector<qsizetype> sheetPositions;
  for (const BiffSheet& s : book.sheets) {
    Bytes d;
    d.U32(0);  // position of the sheet's BOF, filled in below
    d.U16(0);  // visible worksheet
    PutShortString(d, s.name);
    sheetPositions.push_back(g.size() + 4);
    PutRecord(g, rec::kBoundSheet, d);
  }
  {
    Bytes d;
    d.U16(1);
    d.U16(86);
    PutRecord(g, rec::kCountry, d);
  }
  WriteSst(g, book.strings, references);
  PutRecord(g, rec::kEof);

  QByteArray stream = std::move(g.b);
  for (size_t i = 0; i < worksheets.size(); ++i) {
    const auto pos = static_cast<std::uint32_t>(stream.size());
    for (int k = 0; k < 4; ++k) stream[sheetPositions[i] + k] = static_cast<char>((pos >> (8 * k)) & 0xFF);
    stream.append(worksheets[i].b);
  }
  return stream;
}

QByteArray BuildXlsFile(const QByteArray& stream) { return BuildCompoundFile(QStringLiteral("Workbook"), stream); }

}  // namespace platform::sheet
