// .xls reading, first stage: the compound file, the workbook stream and its
// BIFF8 records, each checked against the bytes that hold it. The result is
// the plain workbook model (SheetBiff.h) of the same worksheets and cells.

#include "platform/SheetBiff.h"
#include "platform/SheetCompoundFile.h"
#include "platform/SheetInternal.h"

#include <QHash>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <optional>

namespace platform::sheet {

namespace {

// Sector numbers from here up are reserved for marks such as the end of a chain, so a real sector
// must stay below it.
constexpr std::uint32_t kMaxRegularSector = 0xFFFFFFFA;
constexpr std::uint32_t kMiniSectorSize = 64;
// Cell formats kept from a file; Excel itself never writes more than 4050.
constexpr size_t kMaxXfs = 4000;
// Formats beyond this count are dropped without failing the workbook.
constexpr size_t kMaxFormats = 2000;

// Joins two little-endian halves, the low one first, and takes the 64 bits as a double. The caller
// has checked that 8 bytes follow `at`.
double GetDouble(QByteArrayView b, qsizetype at) {
  const std::uint64_t bits = static_cast<std::uint64_t>(Get32(b, at)) | (static_cast<std::uint64_t>(Get32(b, at + 4)) << 32);
  return std::bit_cast<double>(bits);
}

SheetStatus Damaged(const QString& what) {
  return SheetStatus::Fail(SheetError::Corrupt, QStringLiteral("damaged workbook: %1").arg(what));
}

// The compound file: sector table, directory and the streams named in it.
class CompoundFile {
 public:
  // Works in a fixed order: the sector count bounds each sector number, the sector table is then
  // joined into fat_, and after that ReadChain can follow the directory's chain. Only a view of
  // the file is kept, so its bytes must outlive this object, also for later ReadStream calls.
  SheetStatus Open(QByteArrayView file) {
    file_ = file;
    if (file.size() < 512) return Damaged(QStringLiteral("file header cut short"));
    if (Get16(file, 28) != 0xFFFE) return Damaged(QStringLiteral("bad byte order mark"));
    const std::uint16_t major = Get16(file, 26);
    const std::uint16_t shift = Get16(file, 30);
    if (!((major == 3 && shift == 9) || (major == 4 && shift == 12))) return Damaged(QStringLiteral("unknown sector size"));
    if (Get16(file, 32) != 6) return Damaged(QStringLiteral("unknown mini sector size"));
    if (Get32(file, 56) != kMiniStreamCutoff) return Damaged(QStringLiteral("unknown mini stream cutoff"));
    version_ = major;
    sectorSize_ = 1U << shift;
    // The header takes up a whole sector, 4096 bytes in version 4. This check also keeps the
    // subtraction below from wrapping around.
    if (file.size() < sectorSize_) return Damaged(QStringLiteral("file header cut short"));
    // Rounds up, so a last sector that is cut short still counts: 1300 bytes with 512-byte sectors
    // leave 788 after the header, which makes 2 sectors.
    const std::uint64_t sectors = (static_cast<std::uint64_t>(file.size()) - sectorSize_ + sectorSize_ - 1) / sectorSize_;
    if (sectors >= kMaxRegularSector) return Damaged(QStringLiteral("too many sectors"));
    sectorCount_ = static_cast<std::uint32_t>(sectors);

    const std::uint32_t fatSectors = Get32(file, 44);
    const std::uint32_t difatStart = Get32(file, 68);
    const std::uint32_t difatSectors = Get32(file, 72);
    // Both counts come from the file. Bounding them by the real number of sectors also bounds the
    // memory reserved and the loops below.
    if (fatSectors > sectorCount_ || difatSectors > sectorCount_) return Damaged(QStringLiteral("sector table larger than the file"));
    std::vector<std::uint32_t> fatIds;
    fatIds.reserve(fatSectors);
    for (std::uint32_t i = 0; i < std::min<std::uint32_t>(fatSectors, 109); ++i) fatIds.push_back(Get32(file, 76 + 4 * i));
    std::uint32_t difat = difatStart;
    const std::uint32_t idsPerSector = sectorSize_ / 4;
    // The header names the first 109 table sectors, and this chain names the rest. The loop is
    // bounded by the stated count, so a chain that leads back to itself still ends.
    for (std::uint32_t d = 0; d < difatSectors && fatIds.size() < fatSectors; ++d) {
      if (difat >= sectorCount_) return Damaged(QStringLiteral("bad extended sector table"));
      const QByteArray s = Sector(difat);
      // The last number in the sector is left out here, because it links to the next sector of the
      // chain.
      for (std::uint32_t i = 0; i + 1 < idsPerSector && fatIds.size() < fatSectors; ++i) fatIds.push_back(Get32(s, 4 * i));
      difat = Get32(s, 4 * (idsPerSector - 1));
    }
    if (fatIds.size() < fatSectors) return Damaged(QStringLiteral("sector table incomplete"));
    fat_.reserve(static_cast<size_t>(fatSectors) * idsPerSector);
    // Joined in this order, the table is flat: fat_[s] is the sector that follows sector s.
    for (std::uint32_t id : fatIds) {
      if (id >= sectorCount_) return Damaged(QStringLiteral("sector table outside the file"));
      const QByteArray s = Sector(id);
      for (std::uint32_t i = 0; i < idsPerSector; ++i) fat_.push_back(Get32(s, 4 * i));
    }

    QByteArray dir;
    // The directory is read without a size, so its chain has to reach the end mark.
    if (SheetStatus st = ReadChain(Get32(file, 48), std::nullopt, dir); !st) return st;
    for (qsizetype at = 0; at + 128 <= dir.size(); at += 128) {
      Entry e;
      const std::uint16_t nameBytes = Get16(dir, at + 64);
      // The length counts the terminator, which the loop leaves out: 18 bytes yield the 8 letters
      // of "Workbook". An impossible length leaves the name empty instead of failing the file.
      if (nameBytes >= 2 && nameBytes <= 64 && nameBytes % 2 == 0) {
        for (qsizetype i = 0; i + 2 < nameBytes; i += 2) e.name.append(QChar(Get16(dir, at + i)));
      }
      e.type = static_cast<std::uint8_t>(dir[at + 66]);
      e.start = Get32(dir, at + 116);
      e.size = Get32(dir, at + 120);
      // The high half of the size is used for version 4 alone; in version 3 files it is ignored.
      if (version_ == 4) e.size |= static_cast<std::uint64_t>(Get32(dir, at + 124)) << 32;
      entries_.push_back(std::move(e));
    }
    // ReadStream relies on entry 0 being the root, whose data is the mini stream.
    if (entries_.empty() || entries_[0].type != 5) return Damaged(QStringLiteral("no root storage"));
    return SheetStatus::Ok();
  }

  bool HasStream(const QString& name) const { return Find(name) != nullptr; }

  SheetStatus ReadStream(const QString& name, QByteArray& out) {
    const Entry* e = Find(name);
    if (!e) return Damaged(QStringLiteral("no stream %1").arg(name));
    if (e->size > static_cast<std::uint64_t>(file_.size())) return Damaged(QStringLiteral("stream larger than the file"));
    // The size decides where a stream lives. From 4096 bytes on its start is a number in the
    // regular table, below that a number in the mini table.
    if (e->size >= kMiniStreamCutoff) return ReadChain(e->start, e->size, out);

    // A small stream lives in the mini stream, the data of the root entry.
    if (!miniLoaded_) {
      // The mini table and mini stream are loaded at the first small stream and kept for later
      // ones.
      QByteArray miniTable;
      if (SheetStatus st = ReadChain(Get32(file_, 60), std::nullopt, miniTable); !st) return st;
      for (qsizetype at = 0; at + 4 <= miniTable.size(); at += 4) miniFat_.push_back(Get32(miniTable, at));
      const Entry& root = entries_[0];
      if (root.size > static_cast<std::uint64_t>(file_.size())) return Damaged(QStringLiteral("mini stream larger than the file"));
      if (SheetStatus st = ReadChain(root.start, root.size, miniStream_); !st) return st;
      miniLoaded_ = true;
    }
    // Counts whole mini sectors only, so the 64 bytes appended below always lie inside
    // miniStream_.
    const std::uint64_t miniSectors = static_cast<std::uint64_t>(miniStream_.size()) / kMiniSectorSize;
    QByteArray data;
    std::uint32_t s = e->start;
    // Each pass adds 64 bytes and the size is below 4096, so at most 64 passes run even when the
    // chain loops. An end mark met too early fails the range check on the next pass.
    while (static_cast<std::uint64_t>(data.size()) < e->size) {
      if (s >= miniSectors || s >= miniFat_.size()) return Damaged(QStringLiteral("bad mini sector chain"));
      data.append(miniStream_.constData() + static_cast<qsizetype>(s) * kMiniSectorSize, kMiniSectorSize);
      s = miniFat_[s];
    }
    data.truncate(static_cast<qsizetype>(e->size));
    out = std::move(data);
    return SheetStatus::Ok();
  }

 private:
  struct Entry {
    QString name;
    std::uint8_t type = 0;
    std::uint32_t start = 0;
    std::uint64_t size = 0;
  };

  // Scans the entries in stored order without following the tree links. The first stream (type 2)
  // whose name matches, ignoring case, is taken.
  const Entry* Find(const QString& name) const {
    for (const Entry& e : entries_) {
      if (e.type == 2 && e.name.compare(name, Qt::CaseInsensitive) == 0) return &e;
    }
    return nullptr;
  }

  // One sector; the last sector of a file may be cut short (zero filled).
  QByteArray Sector(std::uint32_t s) const {
    // The header precedes sector 0, hence the 1. Callers check s against sectorCount_ first, which
    // keeps the slice inside the file.
    const qsizetype at = static_cast<qsizetype>(s + 1) * sectorSize_;
    QByteArray out = file_.sliced(at, std::min<qsizetype>(sectorSize_, file_.size() - at)).toByteArray();
    out.resize(sectorSize_, '\0');
    return out;
  }

  // The data of a chain of sectors; with a size, the chain must hold it.
  SheetStatus ReadChain(std::uint32_t start, std::optional<std::uint64_t> size, QByteArray& out) const {
    QByteArray data;
    std::uint32_t s = start;
    std::uint32_t steps = 0;
    // With a size, reading stops as soon as enough bytes are there, whatever the chain does
    // afterwards. Without one, it goes on to the end mark.
    while (s != kEndOfChain && (!size || static_cast<std::uint64_t>(data.size()) < *size)) {
      // Reserved marks such as a free sector are larger than the sector count, so this catches
      // them too.
      if (s >= sectorCount_ || s >= fat_.size()) return Damaged(QStringLiteral("sector chain leaves the file"));
      // A chain that visits no sector twice has at most sectorCount_ steps, so one more step
      // proves a loop.
      if (++steps > sectorCount_) return Damaged(QStringLiteral("sector chain runs in a loop"));
      data.append(Sector(s));
      s = fat_[s];
    }
    if (size) {
      if (static_cast<std::uint64_t>(data.size()) < *size) return Damaged(QStringLiteral("stream shorter than its size"));
      data.truncate(static_cast<qsizetype>(*size));
    }
    // The result is handed over on success only; after a failure `out` is unchanged.
    out = std::move(data);
    return SheetStatus::Ok();
  }

  QByteArrayView file_;
  std::uint16_t version_ = 3;
  std::uint32_t sectorSize_ = 512;
  std::uint32_t sectorCount_ = 0;
  std::vector<std::uint32_t> fat_;
  std::vector<Entry> entries_;
  bool miniLoaded_ = false;
  std::vector<std::uint32_t> miniFat_;
  QByteArray miniStream_;
};

// The data is a view into the workbook stream, so a record is valid only as long as the stream's
// bytes.
struct Record {
  std::uint16_t type = 0;
  QByteArrayView data;
  qsizetype next = 0;  // position of the following record
};

// The record at `pos`, checked to lie inside the stream.
SheetStatus RecordAt(QByteArrayView stream, qsizetype pos, Record& r) {
  // A record is a 4-byte header (type, then length) and its data. With 16 bytes of data at
  // position 0, the data starts at 4 and the next record at 20.
  if (pos < 0 || pos + 4 > stream.size()) return Damaged(QStringLiteral("record header outside the stream"));
  const std::uint16_t length = Get16(stream, pos + 2);
  if (length > kBiffMaxRecordData) return Damaged(QStringLiteral("record longer than %1 bytes").arg(kBiffMaxRecordData));
  if (pos + 4 + length > stream.size()) return Damaged(QStringLiteral("record cut short"));
  r.type = Get16(stream, pos);
  r.data = stream.sliced(pos + 4, length);
  r.next = pos + 4 + length;
  return SheetStatus::Ok();
}

// Data that goes on from one record into the CONTINUE records after it.
class Pieces {
 public:
  // There must be at least one piece, since the read methods look at pieces_[0] at once.
  explicit Pieces(std::vector<QByteArrayView> pieces) : pieces_(std::move(pieces)) {}

  bool Byte(std::uint8_t& v) {
    // A loop, not a single test, because a piece can be empty. Numbers may be split between pieces
    // and go on without an option byte, unlike the characters in Chars.
    while (at_ >= pieces_[i_].size()) {
      if (!NextPiece()) return false;
    }
    v = static_cast<std::uint8_t>(pieces_[i_][at_++]);
    return true;
  }
  bool Word(std::uint16_t& v) {
    std::uint8_t a = 0, b = 0;
    if (!Byte(a) || !Byte(b)) return false;
    v = static_cast<std::uint16_t>(a | (b << 8));
    return true;
  }
  bool DWord(std::uint32_t& v) {
    std::uint16_t a = 0, b = 0;
    if (!Word(a) || !Word(b)) return false;
    v = a | (static_cast<std::uint32_t>(b) << 16);
    return true;
  }
  bool Skip(std::uint64_t n) {
    while (n > 0) {
      if (at_ >= pieces_[i_].size()) {
        if (!NextPiece()) return false;
        continue;
      }
      const auto take = std::min<std::uint64_t>(n, static_cast<std::uint64_t>(pieces_[i_].size() - at_));
      at_ += static_cast<qsizetype>(take);
      n -= take;
    }
    return true;
  }
  // Characters of a string: where a piece ends inside them, the next piece
  // starts with an option byte that says how the rest is stored.
  bool Chars(std::uint32_t count, bool wide, QString& out) {
    out.clear();
    out.reserve(count);
    while (count > 0) {
      if (at_ >= pieces_[i_].size()) {
        // An empty next piece has no option byte, so the string cannot go on there.
        if (!NextPiece() || at_ >= pieces_[i_].size()) return false;
        // The storage may change in the middle of a string. Of 10 one-byte characters with 4 in
        // this piece, the other 6 may follow as 12 bytes if the option bit is set.
        wide = (static_cast<std::uint8_t>(pieces_[i_][at_++]) & 0x01) != 0;
        continue;
      }
      const qsizetype width = wide ? 2 : 1;
      const qsizetype fit = std::min<qsizetype>(count, (pieces_[i_].size() - at_) / width);
      // A two-byte character is not split between pieces: one byte left over gives 1 / 2 = 0
      // characters and fails, which also keeps the loop from standing still.
      if (fit == 0) return false;  // half a character
      const QByteArrayView p = pieces_[i_];
      for (qsizetype k = 0; k < fit; ++k) {
        out.append(wide ? QChar(Get16(p, at_ + 2 * k)) : QChar(static_cast<unsigned char>(p[at_ + k])));
      }
      at_ += fit * width;
      count -= static_cast<std::uint32_t>(fit);
    }
    return true;
  }
  // Counts the pieces in full, whatever has been read already.
  std::uint64_t Total() const {
    std::uint64_t n = 0;
    for (const QByteArrayView& p : pieces_) n += static_cast<std::uint64_t>(p.size());
    return n;
  }

 private:
  bool NextPiece() {
    // At the end the position stays where it is, so further reads keep failing.
    if (i_ + 1 >= pieces_.size()) return false;
    ++i_;
    at_ = 0;
    return true;
  }
  std::vector<QByteArrayView> pieces_;
  size_t i_ = 0;
  qsizetype at_ = 0;
};

// A record and the CONTINUE records that follow it.
SheetStatus Continued(QByteArrayView stream, const Record& first, std::vector<QByteArrayView>& pieces, qsizetype& next) {
  pieces = {first.data};
  next = first.next;
  for (;;) {
    // On success `next` is the first position that does not hold a CONTINUE record, and the caller
    // goes on from there. A tail too short for a header ends the search here and is reported by
    // the caller's next RecordAt.
    if (next + 4 > stream.size() || Get16(stream, next) != 0x003C) return SheetStatus::Ok();
    Record r;
    if (SheetStatus st = RecordAt(stream, next, r); !st) return st;
    pieces.push_back(r.data);
    next = r.next;
  }
}

// Unpaired surrogates become U+FFFD: the plain copy must be valid UTF-16
// for freexl to decode it.
void MendSurrogates(QString& s) {
  for (qsizetype i = 0; i < s.size(); ++i) {
    const QChar c = s[i];
    // A proper pair is stepped over as a whole, otherwise its second half would be taken for a
    // lone one. Replacement is one unit for one, so the length does not change.
    if (c.isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate()) {
      ++i;
    } else if (c.isSurrogate()) {
      s[i] = QChar(0xFFFD);
    }
  }
}

// A string with a 16-bit length, an option byte and, with the options for
// them, rich text runs and extended data.
bool ReadUnicodeString(Pieces& p, QString& out, bool withExtras) {
  std::uint16_t length = 0;
  std::uint8_t options = 0;
  if (!p.Word(length) || !p.Byte(options)) return false;
  std::uint16_t runs = 0;
  std::uint32_t extra = 0;
  // The two counts stand before the characters, but the data they describe comes after them.
  // Without withExtras these option bits are ignored and whatever follows the text stays unread,
  // which suits strings that are the last thing read from their record.
  if (withExtras && (options & 0x08) && !p.Word(runs)) return false;
  if (withExtras && (options & 0x04) && !p.DWord(extra)) return false;
  if (!p.Chars(length, options & 0x01, out)) return false;
  MendSurrogates(out);
  // Moves to the end of the string's data, where the next shared string begins. Two runs and 10
  // bytes of extended data skip 4 * 2 + 10 = 18 bytes; the sum is made in 64 bits so that it
  // cannot overflow.
  return p.Skip(4ULL * runs + extra);
}

// Unpacks a number stored in 32 bits. Bit 1 chooses a signed 30-bit integer over the top 30 bits
// of a double, and bit 0 divides by 100. For example 49383 has both bits set: 49383 >> 2 = 12345,
// and the result is 123.45. The shift is made on a signed value to keep negative numbers negative.
double DecodeRk(std::uint32_t rk) {
  double v = 0;
  if (rk & 0x02) {
    v = static_cast<double>(static_cast<std::int32_t>(rk) >> 2);
  } else {
    v = std::bit_cast<double>(static_cast<std::uint64_t>(rk & 0xFFFFFFFCU) << 32);
  }
  return (rk & 0x01) ? v / 100.0 : v;
}

// A cell as its record gives it, with its own text; Run replaces the text by an index into the
// shared strings. The kind starts as Number, so the number records set just the value.
struct Cell {
  std::uint16_t row = 0;
  std::uint16_t column = 0;
  std::uint16_t xf = 0;
  BiffCell::Kind kind = BiffCell::Kind::Number;
  QString text;
  double number = 0;
};

struct SheetRef {
  // Offset of the sheet's BOF record from the start of the workbook stream.
  std::uint32_t position = 0;
  QString name;
};

// Globals must run before Sheet: it collects the sheet positions, and the shared strings that text
// cells refer to by index. The stream and the limits are not copied and must outlive the parser.
class Parser {
 public:
  Parser(QByteArrayView stream, const SheetLimits& limits) : stream_(stream), limits_(limits) {}

  // Moves the collected formats out of the parser, so it is meant to run once per object. The
  // result is built aside and given to `out` only when each sheet has been read.
  SheetStatus Run(BiffBook& out) {
    if (SheetStatus st = Globals(); !st) return st;
    BiffBook book;
    book.date1904 = date1904_;
    book.formats = std::move(formats_);
    book.xfs = std::move(xfs_);
    // One more cell format with the "General" number format: numbers that
    // no date can stand for are shown with it (see Sheet()).
    const auto generalXf = static_cast<std::uint16_t>(book.xfs.size());
    {
      QByteArray xf(20, '\0');
      xf[4] = 0x01;                             // locked cell format of style 0
      xf[18] = static_cast<char>(0xC0);
      xf[19] = 0x20;
      book.xfs.push_back(xf);
    }
    // Maps each text to its index in book.strings, over all sheets, so that equal texts are stored
    // once.
    QHash<QString, std::uint32_t> index;
    std::int64_t area = 0;
    for (const SheetRef& ref : sheets_) {
      std::vector<Cell> cells;
      bool isWorksheet = false;
      if (SheetStatus st = Sheet(ref.position, cells, isWorksheet); !st) return st;
      if (!isWorksheet) continue;
      // Later records for the same cell win.
      std::stable_sort(cells.begin(), cells.end(), [](const Cell& a, const Cell& b) {
        // This is the order that BiffSheet::cells requires. Cells at the same position compare as
        // equal and so keep their stream order.
        return a.row != b.row ? a.row < b.row : a.column < b.column;
      });
      BiffSheet sheet;
      sheet.name = ref.name;
      int lastRow = -1, lastColumn = -1;
      for (size_t i = 0; i < cells.size(); ++i) {
        // Skips a cell while the next one has the same position, which leaves the last of such a
        // run, the latest in the stream.
        if (i + 1 < cells.size() && cells[i + 1].row == cells[i].row && cells[i + 1].column == cells[i].column) continue;
        const Cell& c = cells[i];
        BiffCell bc;
        bc.row = c.row;
        bc.column = c.column;
        bc.kind = c.kind;
        // An index beyond the formats kept, whether wrong in the file or past the limit of
        // kMaxXfs, falls back to the added "General" format.
        bc.xf = c.xf < generalXf ? c.xf : generalXf;
        if (c.kind == BiffCell::Kind::Text) {
          if (c.text.size() > kXlsMaxReadTextLength) {
            return SheetStatus::Fail(SheetError::TooLarge, QStringLiteral("a cell of sheet \"%1\" holds more than %2 characters")
                                                               .arg(ref.name).arg(kXlsMaxReadTextLength));
          }
          auto it = index.constFind(c.text);
          if (it == index.cend()) {
            it = index.insert(c.text, static_cast<std::uint32_t>(book.strings.size()));
            book.strings.push_back(c.text);
          }
          bc.text = it.value();
        } else if (c.kind == BiffCell::Kind::Number) {
          bc.number = c.number;
          // A number beyond the last date is never shown as a date.
          const bool dateRange = c.number >= 0 && c.number < kBiffLastDate + 1;
          // The order of the tests matters: xfFormat_ has no entry for the added format, so
          // generalXf must be ruled out before the lookup. Any number format other than 0 is
          // replaced, not just date formats; a format with number 0 is kept.
          if (!dateRange && (bc.xf == generalXf || xfFormat_[bc.xf] != 0)) bc.xf = generalXf;
        } else {
          bc.number = c.number;
        }
        lastRow = std::max<int>(lastRow, bc.row);
        lastColumn = std::max<int>(lastColumn, bc.column);
        sheet.cells.push_back(bc);
      }
      // Counts the rectangle from the first row and column to the last used ones, not the stored
      // cells. One cell at row 9, column 3 counts as 10 * 4 = 40, and one in the far corner as
      // 65536 * 256 = 16777216. A sheet without cells adds 0.
      area += static_cast<std::int64_t>(lastRow + 1) * (lastColumn + 1);
      if (area > limits_.maxCells) {
        return SheetStatus::Fail(SheetError::TooLarge, QStringLiteral("the sheets span more than %1 cells").arg(limits_.maxCells));
      }
      book.sheets.push_back(std::move(sheet));
    }
    out = std::move(book);
    return SheetStatus::Ok();
  }

 private:
  SheetStatus Globals() {
    Record r;
    if (SheetStatus st = RecordAt(stream_, 0, r); !st) return st;
    if (SheetStatus st = CheckBof(r, 0x0005); !st) return st;
    qsizetype pos = r.next;
    bool sstSeen = false;
    for (;;) {
      // The loop ends at the EOF record or with a failure; a stream that stops before EOF fails
      // here.
      if (SheetStatus st = RecordAt(stream_, pos, r); !st) return st;
      pos = r.next;
      const QByteArrayView d = r.data;
      switch (r.type) {
        case 0x000A:  // EOF
          return SheetStatus::Ok();
        case 0x002F:  // FILEPASS
          return SheetStatus::Fail(SheetError::Protected, QStringLiteral("the workbook is encrypted"));
        case 0x0022:  // DATEMODE
          if (d.size() >= 2) date1904_ = Get16(d, 0) == 1;
          break;
        case 0x041E: {  // FORMAT
          if (d.size() < 5) return Damaged(QStringLiteral("short number format record"));
          Pieces p({d.sliced(2)});
          QString code;
          if (!ReadUnicodeString(p, code, false)) return Damaged(QStringLiteral("bad number format"));
          // A format that is too long or beyond the limit is left out, and reading goes on.
          if (code.size() <= 255 && formats_.size() < kMaxFormats) formats_.push_back({Get16(d, 0), code});
          break;
        }
        case 0x00E0: {  // XF
          if (d.size() < 4) return Damaged(QStringLiteral("short cell format record"));
          if (xfs_.size() < kMaxXfs) {
            // Longer records are cut and shorter ones filled with zeros, as BiffBook::xfs holds
            // records of exactly 20 bytes.
            QByteArray xf = d.first(std::min<qsizetype>(d.size(), 20)).toByteArray();
            xf.resize(20, '\0');
            xfs_.push_back(xf);
            // Added together with the record above, so that one index serves both lists.
            xfFormat_.push_back(Get16(d, 2));
          }
          break;
        }
        case 0x0085: {  // BOUNDSHEET
          if (d.size() < 8) return Damaged(QStringLiteral("short sheet record"));
          const std::uint8_t length = static_cast<std::uint8_t>(d[6]);
          const bool wide = (static_cast<std::uint8_t>(d[7]) & 0x01) != 0;
          if (8 + length * (wide ? 2 : 1) > d.size()) return Damaged(QStringLiteral("sheet name outside its record"));
          // A sheet name has an 8-bit length, unlike the strings of ReadUnicodeString, so its
          // characters are read directly.
          Pieces p({d.sliced(8)});
          SheetRef ref;
          ref.position = Get32(d, 0);
          if (!p.Chars(length, wide, ref.name)) return Damaged(QStringLiteral("bad sheet name"));
          MendSurrogates(ref.name);
          if (static_cast<std::uint8_t>(d[5]) == 0) sheets_.push_back(std::move(ref));  // worksheets only
          if (sheets_.size() > 0xFFFF) return Damaged(QStringLiteral("too many sheets"));
          break;
        }
        case 0x00FC: {  // SST
          std::vector<QByteArrayView> pieces;
          // Moves pos past the CONTINUE records as well, also for a second table, which is then
          // ignored.
          if (SheetStatus st = Continued(stream_, r, pieces, pos); !st) return st;
          if (sstSeen) break;
          sstSeen = true;
          if (SheetStatus st = SharedStrings(std::move(pieces)); !st) return st;
          break;
        }
        default:
          break;
      }
    }
  }

  SheetStatus CheckBof(const Record& r, std::uint16_t kind) {
    // These are the BOF records of earlier formats. They are told apart from damage so that the
    // caller gets NotWorkbook instead of Corrupt.
    if (r.type == 0x0009 || r.type == 0x0209 || r.type == 0x0409) {
      return SheetStatus::Fail(SheetError::NotWorkbook, QStringLiteral("workbooks older than Excel 97 are not read"));
    }
    if (r.type != 0x0809 || r.data.size() < 4) return Damaged(QStringLiteral("no BOF record"));
    const std::uint16_t version = Get16(r.data, 0);
    if (version != 0x0600) {
      return SheetStatus::Fail(SheetError::NotWorkbook, QStringLiteral("workbooks older than Excel 97 are not read"));
    }
    // The kind is enforced for the globals alone. For a sheet, Sheet() reads it and passes over
    // what is not a worksheet; the size check above makes that read possible.
    if (kind == 0x0005 && Get16(r.data, 2) != 0x0005) return Damaged(QStringLiteral("no workbook globals"));
    return SheetStatus::Ok();
  }

  SheetStatus SharedStrings(std::vector<QByteArrayView> pieces) {
    if (pieces[0].size() < 8) return Damaged(QStringLiteral("short shared string table"));
    // Read before the pieces are moved into the reader on the next line.
    const std::uint32_t count = Get32(pieces[0], 4);
    Pieces p(std::move(pieces));
    // A string takes at least 3 bytes, its length and option byte, so 300 bytes cannot hold more
    // than 100. The check comes before the reserve, which would otherwise follow any count in the
    // file.
    if (count > p.Total() / 3) return Damaged(QStringLiteral("more shared strings than the table can hold"));
    if (!p.Skip(8)) return Damaged(QStringLiteral("short shared string table"));
    strings_.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
      QString s;
      if (!ReadUnicodeString(p, s, true)) return Damaged(QStringLiteral("shared string %1 cut short").arg(i));
      strings_.push_back(std::move(s));
    }
    return SheetStatus::Ok();
  }

  SheetStatus AddCell(Cell c, std::vector<Cell>& cells) {
    // Rows need no such check, since a 16-bit row is always below 65536.
    if (c.column >= 256) return Damaged(QStringLiteral("cell beyond column 256"));
    // Counts over all sheets and includes repeated cells, which Run drops later, so it limits
    // memory while records are still being read.
    if (++cellCount_ > limits_.maxCells) {
      return SheetStatus::Fail(SheetError::TooLarge, QStringLiteral("the workbook holds more than %1 cells").arg(limits_.maxCells));
    }
    cells.push_back(std::move(c));
    return SheetStatus::Ok();
  }

  SheetStatus Sheet(std::uint32_t position, std::vector<Cell>& cells, bool& isWorksheet) {
    Record r;
    if (SheetStatus st = RecordAt(stream_, position, r); !st) return st;
    if (SheetStatus st = CheckBof(r, 0x0010); !st) return st;
    // The sheet list may call something a worksheet that its own BOF record does not; then Run
    // leaves it out.
    isWorksheet = Get16(r.data, 2) == 0x0010;
    if (!isWorksheet) return SheetStatus::Ok();
    qsizetype pos = r.next;
    int depth = 0;  // embedded chart substreams
    std::optional<Cell> pendingText;
    for (;;) {
      if (SheetStatus st = RecordAt(stream_, pos, r); !st) return st;
      pos = r.next;
      const QByteArrayView d = r.data;
      // A BOF inside the sheet opens an embedded substream, and its EOF closes it. Only an EOF at
      // depth 0 ends the sheet, and cell records in between are skipped so that they do not mix
      // with the sheet's own.
      if (r.type == 0x0809) {
        ++depth;
        continue;
      }
      if (r.type == 0x000A) {
        if (depth == 0) return SheetStatus::Ok();
        --depth;
        continue;
      }
      if (depth > 0) continue;
      auto need = [&](qsizetype n, const char* what) {
        return d.size() >= n ? SheetStatus::Ok() : Damaged(QStringLiteral("short %1 record").arg(QLatin1StringView(what)));
      };
      Cell c;
      // The cell records share this beginning. A shorter record leaves zeros here, and the size
      // check of each cell type then rejects it before a cell is added.
      if (d.size() >= 6) {
        c.row = Get16(d, 0);
        c.column = Get16(d, 2);
        c.xf = Get16(d, 4);
      }
      switch (r.type) {
        case 0x00FD: {  // LABELSST
          if (SheetStatus st = need(10, "text cell"); !st) return st;
          const std::uint32_t i = Get32(d, 6);
          if (i >= strings_.size()) return Damaged(QStringLiteral("text cell refers to a missing shared string"));
          c.kind = BiffCell::Kind::Text;
          c.text = strings_[i];
          if (SheetStatus st = AddCell(std::move(c), cells); !st) return st;
          break;
        }
        case 0x0204:    // LABEL
        case 0x00D6: {  // RSTRING
          // The 9 bytes are 6 for the cell, 2 for the text length and 1 for the options.
          if (SheetStatus st = need(9, "text cell"); !st) return st;
          Pieces p({d.sliced(6)});
          c.kind = BiffCell::Kind::Text;
          if (!ReadUnicodeString(p, c.text, false)) return Damaged(QStringLiteral("text cell cut short"));
          if (SheetStatus st = AddCell(std::move(c), cells); !st) return st;
          break;
        }
        case 0x0203:  // NUMBER
          if (SheetStatus st = need(14, "number cell"); !st) return st;
          c.number = GetDouble(d, 6);
          if (SheetStatus st = AddCell(std::move(c), cells); !st) return st;
          break;
        case 0x027E:  // RK
          if (SheetStatus st = need(10, "number cell"); !st) return st;
          c.number = DecodeRk(Get32(d, 6));
          if (SheetStatus st = AddCell(std::move(c), cells); !st) return st;
          break;
        case 0x00BD: {  // MULRK
          // The record holds row and first column (4 bytes), 6 bytes per cell and the last column
          // (2 bytes). Three cells take 4 + 18 + 2 = 24 bytes, and (24 - 6) / 6 = 3.
          if (d.size() < 12 || (d.size() - 6) % 6 != 0) return Damaged(QStringLiteral("bad number cells record"));
          const qsizetype n = (d.size() - 6) / 6;
          // Three cells from column 2 must name 4 as the last column. As that is a 16-bit value,
          // the column sums below cannot wrap around.
          if (Get16(d, d.size() - 2) != c.column + n - 1) return Damaged(QStringLiteral("number cells record with a wrong last column"));
          for (qsizetype k = 0; k < n; ++k) {
            Cell m;
            m.row = c.row;
            m.column = static_cast<std::uint16_t>(c.column + k);
            m.xf = Get16(d, 4 + 6 * k);
            m.number = DecodeRk(Get32(d, 6 + 6 * k));
            if (SheetStatus st = AddCell(std::move(m), cells); !st) return st;
          }
          break;
        }
        case 0x0205:  // BOOLERR
          if (SheetStatus st = need(8, "boolean cell"); !st) return st;
          if (d[7] == 0) {  // an error value reads as an empty cell
            c.kind = BiffCell::Kind::Bool;
            c.number = d[6] != 0 ? 1 : 0;
            if (SheetStatus st = AddCell(std::move(c), cells); !st) return st;
          }
          break;
        case 0x0006: {  // FORMULA: its stored result
          if (SheetStatus st = need(20, "formula cell"); !st) return st;
          // A text result belongs to the latest formula, so one still waiting for its text is
          // dropped.
          pendingText.reset();
          // The result takes 8 bytes from offset 6. When its top two bytes are 0xFFFF it is not a
          // number: byte 6 then gives the kind and byte 8 a boolean's value. Kinds other than text
          // and boolean, such as errors, add no cell.
          if (Get16(d, 12) != 0xFFFF) {
            c.number = GetDouble(d, 6);
            if (SheetStatus st = AddCell(std::move(c), cells); !st) return st;
          } else if (d[6] == 0) {
            c.kind = BiffCell::Kind::Text;
            pendingText = c;  // the text follows in a STRING record
          } else if (d[6] == 1) {
            c.kind = BiffCell::Kind::Bool;
            c.number = d[8] != 0 ? 1 : 0;
            if (SheetStatus st = AddCell(std::move(c), cells); !st) return st;
          }
          break;
        }
        case 0x0207: {  // STRING: the text result of the formula before it
          std::vector<QByteArrayView> pieces;
          if (SheetStatus st = Continued(stream_, r, pieces, pos); !st) return st;
          // A STRING with no formula waiting is ignored, but its CONTINUE records have been passed
          // already.
          if (!pendingText) break;
          Pieces p(std::move(pieces));
          if (!ReadUnicodeString(p, pendingText->text, false)) return Damaged(QStringLiteral("formula text cut short"));
          // An empty text result adds no cell and does not count against the limit.
          if (!pendingText->text.isEmpty()) {
            if (SheetStatus st = AddCell(std::move(*pendingText), cells); !st) return st;
          }
          // Cleared because its content has been moved away, so a second STRING record finds
          // nothing to fill.
          pendingText.reset();
          break;
        }
        default:
          break;
      }
    }
  }

  QByteArrayView stream_;
  const SheetLimits& limits_;
  bool date1904_ = false;
  std::vector<BiffFormat> formats_;
  std::vector<QByteArray> xfs_;
  // The number format index of each entry in xfs_. It stays in the parser after Run has moved xfs_
  // out, because the date check still needs it.
  std::vector<std::uint16_t> xfFormat_;
  std::vector<QString> strings_;
  std::vector<SheetRef> sheets_;
  std::int64_t cellCount_ = 0;
};

}  // namespace

SheetStatus ParseXls(QByteArrayView file, BiffBook& out, const SheetLimits& limits) {
  CompoundFile cf;
  if (SheetStatus st = cf.Open(file); !st) return st;
  // Looks for the stream before reading it, so that a file of another kind, or an older workbook
  // with its "Book" stream, is reported as NotWorkbook and not as damaged.
  if (!cf.HasStream(QStringLiteral("Workbook"))) {
    if (cf.HasStream(QStringLiteral("Book"))) {
      return SheetStatus::Fail(SheetError::NotWorkbook, QStringLiteral("workbooks older than Excel 97 are not read"));
    }
    return SheetStatus::Fail(SheetError::NotWorkbook, QStringLiteral("the file holds no workbook"));
  }
  // Owns the bytes that the parser and its records point into, so it has to live until Run
  // returns.
  QByteArray stream;
  if (SheetStatus st = cf.ReadStream(QStringLiteral("Workbook"), stream); !st) return st;
  Parser parser(stream, limits);
  return parser.Run(out);
}

}  // namespace platform::sheet
