/*
 * Builds .xls bytes in memory in two layers that a test joins itself. The number helpers put the
 * low byte first, the record helpers wrap such bytes in a type and a length, and Workbook strings
 * records into one stream. Compound then packs named streams into sectors, keeping the sector list
 * and the allocation table in step, and writes the directory, the table and at last the header
 * that points to them. Nothing checks its input, so a test can pass odd records, kinds or names on
 * purpose.
 */
#pragma once
// Hand-made .xls files for tests: BIFF8 records byte by byte and compound
// files with any streams, a mini stream or 4096-byte sectors, so that the
// reader meets the layouts other programs write, and broken ones.

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <utility>
#include <vector>

namespace xlscraft {

inline QByteArray U8(unsigned v) { return QByteArray(1, static_cast<char>(v & 0xFF)); }
inline QByteArray U16(unsigned v) { return U8(v) + U8(v >> 8); }
inline QByteArray U32(std::uint32_t v) { return U16(v & 0xFFFF) + U16(v >> 16); }
// The low half goes first: 1.0 has the bits 0x3FF0000000000000 and comes out as 00 00 00 00 00 00
// F0 3F.
inline QByteArray F64(double d) {
  const auto bits = std::bit_cast<std::uint64_t>(d);
  return U32(static_cast<std::uint32_t>(bits)) + U32(static_cast<std::uint32_t>(bits >> 32));
}
// Characters: one byte each (Latin-1) or UTF-16.
inline QByteArray Chars(const QString& s, bool wide) {
  // With `wide` off a character above 0xFF loses its high byte, since U8 keeps the low eight bits;
  // Workbook looks for such characters before it chooses.
  QByteArray out;
  for (QChar c : s) out += wide ? U16(c.unicode()) : U8(c.unicode());
  return out;
}
// A string with a 16-bit length and an option byte.
inline QByteArray Str16(const QString& s, bool wide) { return U16(static_cast<unsigned>(s.size())) + U8(wide ? 1 : 0) + Chars(s, wide); }

// The length field has 16 bits and long data is not split into further records, so the caller
// keeps `data` within what one record may hold.
inline QByteArray Rec(unsigned type, const QByteArray& data) {
  return U16(type) + U16(static_cast<unsigned>(data.size())) + data;
}
inline QByteArray Bof(unsigned kind, unsigned version = 0x0600) {
  return Rec(0x0809, U16(version) + U16(kind) + U16(0x0DBB) + U16(0x07CC) + U32(0) + U32(6));
}
inline QByteArray Eof() { return Rec(0x000A, {}); }
// Gives the 20-byte body without a record header; Workbook wraps it as it adds the `xfs`.
inline QByteArray Xf(unsigned format) {
  return U16(0) + U16(format) + U16(0x0001) + U8(0x20) + U8(0) + U8(0) + U8(0) + U32(0) + U32(0) + U16(0x20C0);
}
inline QByteArray LabelSst(unsigned row, unsigned col, std::uint32_t index, unsigned xf = 0) {
  return Rec(0x00FD, U16(row) + U16(col) + U16(xf) + U32(index));
}
inline QByteArray Number(unsigned row, unsigned col, double v, unsigned xf = 0) {
  return Rec(0x0203, U16(row) + U16(col) + U16(xf) + F64(v));
}
// `rk` is written as it stands, so the caller passes the number already in its packed RK form.
inline QByteArray Rk(unsigned row, unsigned col, std::uint32_t rk, unsigned xf = 0) {
  return Rec(0x027E, U16(row) + U16(col) + U16(xf) + U32(rk));
}

// A workbook stream: the globals with the given XF and extra records, one
// BOUNDSHEET per sheet body (patched to the body's position), the bodies.
struct SheetBody {
  QString name;
  QByteArray records;  // everything between the sheet's BOF and EOF
  unsigned type = 0;   // 0 worksheet, 2 chart
  unsigned bofKind = 0x0010;
};

inline QByteArray Workbook(const QByteArray& globalsExtra, const std::vector<SheetBody>& sheets,
                           const std::vector<QByteArray>& xfs = {}) {
  QByteArray g = Bof(0x0005);
  for (const QByteArray& xf : xfs) g += Rec(0x00E0, xf);
  std::vector<qsizetype> patch;
  for (const SheetBody& s : sheets) {
    // Taken before the record is added: the position field comes right after the 4-byte record
    // header. With no XFs the opening BOF takes 20 bytes, so the first sheet's field is at 24.
    patch.push_back(g.size() + 4);
    const bool wide = std::any_of(s.name.begin(), s.name.end(), [](QChar c) { return c.unicode() > 0xFF; });
    g += Rec(0x0085, U32(0) + U8(0) + U8(s.type) + U8(static_cast<unsigned>(s.name.size())) + U8(wide ? 1 : 0) + Chars(s.name, wide));
  }
  g += globalsExtra;
  g += Eof();
  // Positions are known only now that the globals are complete. With one sheet named "A" and
  // nothing extra, the globals are 20 + 13 + 4 = 37 bytes, so 37 is written at offset 24 and the
  // body's BOF starts there.
  for (size_t i = 0; i < sheets.size(); ++i) {
    const QByteArray pos = U32(static_cast<std::uint32_t>(g.size()));
    for (int k = 0; k < 4; ++k) g[patch[i] + k] = pos[k];
    g += Bof(sheets[i].bofKind) + sheets[i].records + Eof();
  }
  return g;
}

// A compound file holding `streams` below the root. Version 3 has 512-byte
// sectors, version 4 has 4096-byte ones. With `mini`, streams shorter than
// 4096 bytes go into the mini stream as the format says.
inline QByteArray Compound(const std::vector<std::pair<QString, QByteArray>>& streams, int version = 3, bool mini = true) {
  const std::uint32_t S = version == 4 ? 4096 : 512;
  const std::uint32_t kEnd = 0xFFFFFFFE, kFree = 0xFFFFFFFF;
  std::vector<QByteArray> sectors;  // regular sectors in order
  std::vector<std::uint32_t> fat;
  // Adds `data` as a chain of new sectors and returns the first one's number; empty data takes no
  // sector and gives the end mark. `fat` must stay as long as `sectors`, as entry n speaks of
  // sector n. With 512-byte sectors, 1100 bytes on an empty file fill sectors 0 to 2 and leave 1,
  // 2, end in the table.
  auto addChain = [&](const QByteArray& data) -> std::uint32_t {
    if (data.isEmpty()) return kEnd;
    const auto first = static_cast<std::uint32_t>(sectors.size());
    for (qsizetype at = 0; at < data.size(); at += S) {
      QByteArray s = data.mid(at, S);
      s.resize(S, '\0');
      sectors.push_back(s);
      // After the push the size is the number of the sector to come, which is the link; the last
      // link is replaced by the end mark below.
      fat.push_back(static_cast<std::uint32_t>(sectors.size()));
    }
    fat.back() = kEnd;
    return first;
  };

  struct Entry {
    QString name;
    std::uint8_t type;
    std::uint32_t start;
    std::uint32_t size;
  };
  std::vector<Entry> entries;
  QByteArray miniStream;
  std::vector<std::uint32_t> miniFat;
  for (const auto& [name, data] : streams) {
    // Short streams are cut into 64-byte blocks and chained in `miniFat` just as addChain does
    // with sectors, but the numbers count blocks within `miniStream`.
    if (mini && data.size() < 4096) {
      const auto first = static_cast<std::uint32_t>(miniStream.size() / 64);
      for (qsizetype at = 0; at < data.size(); at += 64) {
        QByteArray s = data.mid(at, 64);
        s.resize(64, '\0');
        miniStream += s;
        miniFat.push_back(static_cast<std::uint32_t>(miniStream.size() / 64));
      }
      // An empty stream added no block, so back() would hit the stream before it or an empty list.
      if (!data.isEmpty()) miniFat.back() = kEnd;
      entries.push_back({name, 2, data.isEmpty() ? kEnd : first, static_cast<std::uint32_t>(data.size())});
    } else {
      entries.push_back({name, 2, addChain(data), static_cast<std::uint32_t>(data.size())});
    }
  }
  // The mini stream is itself an ordinary chain, which the root entry's start and size describe
  // further down.
  const std::uint32_t miniStart = addChain(miniStream);
  QByteArray miniFatBytes;
  for (std::uint32_t v : miniFat) miniFatBytes += U32(v);
  const std::uint32_t miniFatStart = addChain(miniFatBytes);
  // Rounds up: three blocks make 12 bytes and one sector, no blocks make none.
  const auto miniFatSectors = static_cast<std::uint32_t>((miniFatBytes.size() + S - 1) / S);

  QByteArray dir;
  auto putEntry = [&](const QString& name, std::uint8_t type, std::uint32_t right, std::uint32_t child, std::uint32_t start,
                      std::uint32_t size) {
    // An entry is 128 bytes with 64 for the name, so a name may have up to 31 characters and its
    // terminator; a longer one would run into the fields after it.
    QByteArray e(128, '\0');
    for (qsizetype i = 0; i < name.size(); ++i) {
      e[2 * i] = static_cast<char>(name[i].unicode() & 0xFF);
      e[2 * i + 1] = static_cast<char>(name[i].unicode() >> 8);
    }
    // The length counts bytes and includes the terminator: "Root Entry" gives 22.
    const QByteArray len = U16(static_cast<unsigned>(2 * (name.size() + 1)));
    e[64] = len[0];
    e[65] = len[1];
    e[66] = static_cast<char>(type);
    e[67] = 1;
    e.replace(68, 4, U32(0xFFFFFFFF));
    e.replace(72, 4, U32(right));
    e.replace(76, 4, U32(child));
    e.replace(116, 4, U32(start));
    e.replace(120, 4, U32(size));
    dir += e;
  };
  putEntry(QStringLiteral("Root Entry"), 5, 0xFFFFFFFF, entries.empty() ? 0xFFFFFFFF : 1, miniStart,
           static_cast<std::uint32_t>(miniStream.size()));
  // The root is entry 0, so stream i is entry i + 1 and its right neighbour i + 2. The streams
  // hang in one line to the right, in the order given and not sorted by name.
  for (size_t i = 0; i < entries.size(); ++i) {
    putEntry(entries[i].name, entries[i].type, i + 1 < entries.size() ? static_cast<std::uint32_t>(i + 2) : 0xFFFFFFFF,
             0xFFFFFFFF, entries[i].start, entries[i].size);
  }
  const std::uint32_t dirStart = addChain(dir);

  // The file table covers itself.
  std::uint32_t fatSectors = 1;
  while ((sectors.size() + fatSectors) > fatSectors * (S / 4)) ++fatSectors;
  // The loop above counted the table's own sectors in. With 128 entries to a 512-byte sector, 127
  // sectors still fit one table sector (127 + 1 = 128), while 128 need two.
  const auto fatStart = static_cast<std::uint32_t>(sectors.size());
  for (std::uint32_t i = 0; i < fatSectors; ++i) fat.push_back(0xFFFFFFFD);
  fat.resize(fatSectors * (S / 4), kFree);
  QByteArray fatBytes;
  for (std::uint32_t v : fat) fatBytes += U32(v);
  // Pushed directly, because addChain would add entries to the table that was just written out.
  for (std::uint32_t i = 0; i < fatSectors; ++i) sectors.push_back(fatBytes.mid(static_cast<qsizetype>(i) * S, S));

  // The header fills a whole sector, so sector n starts at (n + 1) * S in the file.
  QByteArray header(static_cast<qsizetype>(S), '\0');
  header.replace(0, 8, QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8));
  header.replace(24, 2, U16(0x003E));
  header.replace(26, 2, U16(static_cast<unsigned>(version)));
  header.replace(28, 2, U16(0xFFFE));
  // Sector sizes are given as powers of two: 12 for 4096, 9 for 512, and 6 for the 64-byte blocks
  // below.
  header.replace(30, 2, U16(version == 4 ? 12 : 9));
  header.replace(32, 2, U16(6));
  header.replace(44, 4, U32(fatSectors));
  header.replace(48, 4, U32(dirStart));
  header.replace(56, 4, U32(4096));
  header.replace(60, 4, U32(miniFatStart));
  header.replace(64, 4, U32(miniFatSectors));
  header.replace(68, 4, U32(kEnd));
  header.replace(72, 4, U32(0));
  // The header has room for 109 table sectors and no further list is written, so a version 3 file
  // must stay within 109 * 128 sectors, about 7 MB.
  for (std::uint32_t i = 0; i < 109; ++i) header.replace(76 + 4 * i, 4, U32(i < fatSectors ? fatStart + i : kFree));
  QByteArray file = header;
  for (const QByteArray& s : sectors) file += s;
  return file;
}

}  // namespace xlscraft
