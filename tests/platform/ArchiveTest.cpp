/*
 * Pins down the binary archive format in both directions and the way archives are saved to and
 * loaded from files. Texts and values are written with ArchiveWriter and compared with literal
 * bytes, then the same or hand-made bytes go through ArchiveReader. The reader moves a position
 * forward through its bytes, and the first failure stays in force: the position and the output
 * keep their values and later reads fail too. The file tests save through SaveToFile and load
 * through FromFile, and check what is left in the folder after success and after failure.
 */
#include "platform/Archive.h"

#include "support/FilePermissions.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

using namespace platform;
using testsupport::TempDir;

namespace {

using Bytes = std::vector<uint8_t>;

// Taking ints lets hex numbers and character literals stand in one list without narrowing errors;
// each is cut to its low eight bits.
Bytes B(std::initializer_list<int> v) {
  Bytes out;
  for (int b : v) out.push_back(static_cast<uint8_t>(b));
  return out;
}

// The first argument is taken by value, so appending to it leaves the caller's vector as it was.
Bytes Cat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// A text of n units with a recognisable pattern (mixed ASCII and Chinese).
QString Pattern(qsizetype n) {
  QString s;
  s.reserve(n);
  // Every seventh unit, starting with the first, is a Chinese character and the rest are letters:
  // index 0 gives U+4E00, index 1 gives b. All lie in the basic plane, so n units are also n
  // characters, and a lost or shifted unit shows up in the comparison.
  for (qsizetype i = 0; i < n; ++i) s.append(QChar(static_cast<char16_t>(i % 7 == 0 ? 0x4E00 + i % 500 : 'a' + i % 26)));
  return s;
}

// Each unit goes out low byte first, so U+4F60 becomes 60 4F. This is built without the writer,
// which makes it an independent reference for the writer's output.
Bytes Utf16(const QString& s) {
  Bytes out;
  for (QChar c : s) {
    out.push_back(static_cast<uint8_t>(c.unicode()));
    out.push_back(static_cast<uint8_t>(c.unicode() >> 8));
  }
  return out;
}

Bytes Written(const QString& s) {
  ArchiveWriter w;
  w.WriteText(s);
  return w.bytes();
}

// Only the first bytes are printed, because the longest text here takes 140,000 bytes. The buffer
// holds two digits, the space and the terminating null.
std::string Hex(const Bytes& b, size_t max = 16) {
  std::string out;
  char buf[4];
  for (size_t i = 0; i < b.size() && i < max; ++i) {
    std::snprintf(buf, sizeof buf, "%02X ", b[i]);
    out += buf;
  }
  return out;
}

// ---- Writing texts -------------------------------------------------------------

TEST(ArchiveText, SmallTextsAreByteExact) {
  // A text starts with the mark FF FE FF, followed by its length in UTF-16 units and then the
  // units. An empty text still gets the mark and a zero length, four bytes in all.
  EXPECT_EQ(Written(QString()), B({0xFF, 0xFE, 0xFF, 0x00}));
  EXPECT_EQ(Written(QStringLiteral("A")), B({0xFF, 0xFE, 0xFF, 0x01, 0x41, 0x00}));
  EXPECT_EQ(Written(QStringLiteral("你好")), B({0xFF, 0xFE, 0xFF, 0x02, 0x60, 0x4F, 0x7D, 0x59}));
  // A character outside the basic plane counts two units.
  EXPECT_EQ(Written(QString::fromUtf8("\xF0\x9F\x98\x80")), B({0xFF, 0xFE, 0xFF, 0x02, 0x3D, 0xD8, 0x00, 0xDE}));
}

// The length uses the smallest field that fits, and a field of all ones announces the next larger
// one. One byte therefore reaches 254, and 255 needs FF plus a WORD. The WORD form ends at 65533:
// 65534 already moves on to a DWORD, although its own value isn't all ones. 70000 is 0x00011170,
// stored as 70 11 01 00.
TEST(ArchiveText, LengthChainAtEveryBoundary) {
  struct Case {
    qsizetype length;
    Bytes header;  // everything before the UTF-16 units
  } cases[] = {
      {1, B({0xFF, 0xFE, 0xFF, 0x01})},
      {254, B({0xFF, 0xFE, 0xFF, 0xFE})},
      {255, B({0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0x00})},
      {256, B({0xFF, 0xFE, 0xFF, 0xFF, 0x00, 0x01})},
      {65533, B({0xFF, 0xFE, 0xFF, 0xFF, 0xFD, 0xFF})},
      {65534, B({0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00})},
      {65535, B({0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00})},
      {70000, B({0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0x70, 0x11, 0x01, 0x00})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.length);
    const QString text = Pattern(c.length);
    const Bytes bytes = Written(text);
    // The whole output is compared, not just the header, so a wrong count and a damaged body both
    // fail here before the text is read back.
    ASSERT_EQ(bytes, Cat(c.header, Utf16(text))) << Hex(bytes);

    ArchiveReader r(bytes);
    QString back;
    ASSERT_TRUE(r.ReadText(back)) << r.error().reason.toStdString();
    EXPECT_EQ(back, text);
    EXPECT_TRUE(r.atEnd());
  }
}

// ---- Reading texts ---------------------------------------------------------------

TEST(ArchiveText, ReadsEveryFormOfTheChain) {
  // Without the mark a text is narrow and its length counts bytes, so the GBK case with length 4
  // yields two characters. With the mark the length counts two-byte units. The reader also takes a
  // longer length field than needed, such as a WORD holding 1, which the writer doesn't produce.
  const QString k254 = Pattern(254);
  const QString k65534 = Pattern(65534);
  struct Case {
    const char* name;
    Bytes bytes;
    QString text;
  } cases[] = {
      {"narrow empty", B({0x00}), QString()},
      {"narrow byte length", B({0x03, 'a', 'b', 'c'}), QStringLiteral("abc")},
      {"narrow 254", Cat(B({0xFE}), Bytes(254, 'z')), QString(254, QChar('z'))},
      {"narrow word length", B({0xFF, 0x03, 0x00, 'x', 'y', 'z'}), QStringLiteral("xyz")},
      {"narrow word 0xFFFD", Cat(B({0xFF, 0xFD, 0xFF}), Bytes(65533, 'q')), QString(65533, QChar('q'))},
      {"narrow dword length", B({0xFF, 0xFF, 0xFF, 0x02, 0x00, 0x00, 0x00, 'h', 'i'}), QStringLiteral("hi")},
      {"narrow 64-bit length",
       B({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0, 0, 0, 0, 0, 0, 0, '!'}), QStringLiteral("!")},
      {"narrow GBK", B({0x04, 0xC4, 0xE3, 0xBA, 0xC3}), QStringLiteral("你好")},
      {"narrow GBK word length", B({0xFF, 0x08, 0x00, 0xB9, 0xA4, 0xB3, 0xCC, 0xCE, 0xC4, 0xBC, 0xFE}),
       QStringLiteral("工程文件")},
      {"wide empty", B({0xFF, 0xFE, 0xFF, 0x00}), QString()},
      {"wide byte length", Cat(B({0xFF, 0xFE, 0xFF, 0xFE}), Utf16(k254)), k254},
      {"wide word length below 255", B({0xFF, 0xFE, 0xFF, 0xFF, 0x01, 0x00, 0x41, 0x00}), QStringLiteral("A")},
      // After the mark, a WORD 0xFFFE is a length, not a second mark.
      {"wide word 0xFFFE", Cat(B({0xFF, 0xFE, 0xFF, 0xFF, 0xFE, 0xFF}), Utf16(k65534)), k65534},
      {"wide dword length", B({0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0x00, 0x00, 0x00, 0x42, 0x00}),
       QStringLiteral("B")},
      {"wide 64-bit length",
       B({0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x02, 0, 0, 0, 0, 0, 0, 0, 0x60, 0x4F, 0x7D,
          0x59}),
       QStringLiteral("你好")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A trailing marker byte shows that exactly the text was consumed.
    const Bytes input = Cat(c.bytes, B({0x5A}));
    ArchiveReader r(input);
    QString text;
    ASSERT_TRUE(r.ReadText(text)) << r.error().reason.toStdString();
    EXPECT_EQ(text, c.text);
    // The position must stand right behind the text, which the marker byte read next confirms.
    EXPECT_EQ(r.position(), c.bytes.size());
    uint8_t marker = 0;
    EXPECT_TRUE(r.ReadByte(marker));
    EXPECT_EQ(marker, 0x5A);
    EXPECT_TRUE(r.atEnd());
  }
}

TEST(ArchiveText, InvalidGbkBytesReadAsReplacementCharacters) {
  // 0xFF can't start a GBK character, so it turns into U+FFFD alone and the b after it survives.
  // Bad characters don't make the read fail; only bad lengths do.
  const Bytes input = B({0x03, 'a', 0xFF, 'b'});
  ArchiveReader r(input);
  QString text;
  ASSERT_TRUE(r.ReadText(text));
  EXPECT_EQ(text, QString::fromUtf8("a\xEF\xBF\xBD" "b"));
}

// The expected reasons fall into three kinds. "cut off" means the input ends inside the length
// itself, "claims" means the length is complete but exceeds the bytes left, and "31 bits" means a
// 64-bit length is above the limit. The limit is exact: 2^31 is refused for its size, while 2^31-1
// passes that check and fails because the body is missing.
TEST(ArchiveText, BadLengthsFailWithoutConsumingOrAllocating) {
  struct Case {
    const char* name;
    Bytes bytes;
    const char* reason;  // part of the error text
  } cases[] = {
      {"nothing", B({}), "cut off"},
      {"narrow byte length, body cut", B({0x03, 'a', 'b'}), "claims"},
      {"0xFF alone", B({0xFF}), "cut off"},
      {"0xFF, half a WORD", B({0xFF, 0xFE}), "cut off"},
      {"mark without length", B({0xFF, 0xFE, 0xFF}), "cut off"},
      {"wide, one unit short", B({0xFF, 0xFE, 0xFF, 0x02, 0x41, 0x00}), "claims"},
      {"wide, odd byte left", B({0xFF, 0xFE, 0xFF, 0x01, 0x41}), "claims"},
      {"wide word length cut", B({0xFF, 0xFE, 0xFF, 0xFF, 0x10}), "cut off"},
      {"wide word length, body cut", B({0xFF, 0xFE, 0xFF, 0xFF, 0x00, 0x01, 0x41, 0x00}), "claims"},
      {"wide dword cut", B({0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0x00}), "cut off"},
      {"wide huge dword", B({0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0x41, 0x00}), "claims"},
      {"wide qword cut", B({0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0x00}), "cut off"},
      {"wide qword 2^31",
       B({0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x80, 0, 0, 0, 0}), "31 bits"},
      {"wide qword all ones", Cat(B({0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}), Bytes(8, 0xFF)), "31 bits"},
      {"wide qword 2^31-1, body cut",
       B({0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 0, 0, 0, 0, 0x41}), "claims"},
      {"narrow word length, body cut", B({0xFF, 0x05, 0x00, 'a'}), "claims"},
      {"narrow huge dword", B({0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 'a'}), "claims"},
      {"narrow qword 2^32", B({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 1, 0, 0, 0}), "31 bits"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ArchiveReader r(c.bytes);
    // The preset value shows that a failed read leaves the output alone. The position must be back
    // at 0 even where several length fields were read before the failure.
    QString text = QStringLiteral("unchanged");
    EXPECT_FALSE(r.ReadText(text));
    EXPECT_EQ(text, QStringLiteral("unchanged"));
    EXPECT_TRUE(r.failed());
    EXPECT_EQ(r.position(), 0u);
    EXPECT_EQ(r.error().position, 0u);
    EXPECT_TRUE(r.error().reason.contains(QString::fromLatin1(c.reason))) << r.error().reason.toStdString();
  }
}

TEST(ArchiveText, TextThatClaimsMoreThanTheFileIsRefused) {
  // A well-formed record followed by one whose DWORD length claims 1 GiB.
  ArchiveWriter w;
  w.WriteText(QStringLiteral("ok"));
  // The length bytes give 0x20000000 units of two bytes each, which is 1 GiB, while only 100 bytes
  // follow.
  w.WriteBytes(B({0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x20}));
  w.WriteBytes(Bytes(100, 0x41));
  ArchiveReader r(w.bytes());
  QString a, b;
  ASSERT_TRUE(r.ReadText(a));
  EXPECT_EQ(a, QStringLiteral("ok"));
  const size_t at = r.position();
  EXPECT_FALSE(r.ReadText(b));
  EXPECT_EQ(r.error().position, at);
  EXPECT_TRUE(r.error().reason.contains(QStringLiteral("claims"))) << r.error().reason.toStdString();
  // The failed read gave back its header as well: 10 bytes of mark and length plus the 100 bytes
  // of body.
  EXPECT_EQ(r.remaining(), 110u);
}

// ---- Values ---------------------------------------------------------------

TEST(ArchiveValues, LittleEndianEncodings) {
  ArchiveWriter w;
  w.WriteByte(0xAB);
  w.WriteWord(0x1234);
  w.WriteDword(0x89ABCDEF);
  w.WriteInt16(-2);
  w.WriteInt32(-2);
  w.WriteQword(0x0102030405060708ull);
  w.WriteFloat(1.5f);
  w.WriteDouble(1.5);
  w.WriteBytes(B({1, 2, 3}));
  // Values have no tags or padding between them, so the bytes simply follow in writing order. As
  // examples, -2 as a 16-bit value is FE FF, and 1.5f is 0x3FC00000, stored as 00 00 C0 3F.
  const Bytes expected = B({0xAB, 0x34, 0x12, 0xEF, 0xCD, 0xAB, 0x89, 0xFE, 0xFF, 0xFE, 0xFF, 0xFF, 0xFF,
                            0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01, 0x00, 0x00, 0xC0, 0x3F,
                            0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF8, 0x3F, 1, 2, 3});
  ASSERT_EQ(w.bytes(), expected);

  ArchiveReader r(w.bytes());
  uint8_t b = 0;
  uint16_t wd = 0;
  uint32_t dw = 0;
  int16_t i16 = 0;
  int32_t i32 = 0;
  uint64_t q = 0;
  float f = 0;
  double d = 0;
  Bytes raw;
  // The reads must come in the order of the writes, as nothing in the data tells the types apart.
  // The chain stops at the first read that fails.
  ASSERT_TRUE(r.ReadByte(b) && r.ReadWord(wd) && r.ReadDword(dw) && r.ReadInt16(i16) && r.ReadInt32(i32) &&
              r.ReadQword(q) && r.ReadFloat(f) && r.ReadDouble(d) && r.ReadBytes(3, raw));
  EXPECT_EQ(b, 0xAB);
  EXPECT_EQ(wd, 0x1234);
  EXPECT_EQ(dw, 0x89ABCDEFu);
  EXPECT_EQ(i16, -2);
  EXPECT_EQ(i32, -2);
  EXPECT_EQ(q, 0x0102030405060708ull);
  EXPECT_EQ(f, 1.5f);
  EXPECT_EQ(d, 1.5);
  EXPECT_EQ(raw, B({1, 2, 3}));
  EXPECT_TRUE(r.atEnd());
  EXPECT_TRUE(r.ok());
}

TEST(ArchiveValues, TruncatedValueFailsAndTheErrorSticks) {
  const Bytes input = B({0x01, 0x02, 0x03});
  ArchiveReader r(input);
  uint16_t w = 0;
  ASSERT_TRUE(r.ReadWord(w));
  EXPECT_EQ(w, 0x0201);
  uint32_t d = 0xDEADBEEF;
  // A DWORD needs four bytes and one is left, so the read fails without taking that byte, and the
  // position stays at 2.
  EXPECT_FALSE(r.ReadDword(d));
  EXPECT_EQ(d, 0xDEADBEEFu);  // output untouched
  EXPECT_EQ(r.position(), 2u);
  EXPECT_EQ(r.remaining(), 1u);
  EXPECT_EQ(r.error().position, 2u);
  // The byte that is there can no longer be read: the error is sticky.
  uint8_t b = 0;
  EXPECT_FALSE(r.ReadByte(b));
  QString t;
  EXPECT_FALSE(r.ReadText(t));
  EXPECT_EQ(r.error().position, 2u);  // the first error is kept
}

TEST(ArchiveValues, EveryReadFailsCleanlyOnEveryTruncation) {
  ArchiveWriter w;
  w.WriteDword(190528);
  w.WriteText(QStringLiteral("设备"));
  w.WriteWord(104);
  w.WriteDouble(-0.25);
  w.WriteText(QString(300, QChar('x')));
  w.WriteByte(7);
  const Bytes full = w.bytes();
  // The reads mirror the writes above. Any failure makes the whole chain false, so a single result
  // tells whether the record was complete.
  auto readAll = [](ArchiveReader& r, QString& s1, QString& s2) {
    uint32_t version;
    uint16_t model;
    double d;
    uint8_t b;
    return r.ReadDword(version) && r.ReadText(s1) && r.ReadWord(model) && r.ReadDouble(d) && r.ReadText(s2) &&
           r.ReadByte(b);
  };
  {
    ArchiveReader r(full);
    QString s1, s2;
    ASSERT_TRUE(readAll(r, s1, s2));
    EXPECT_EQ(s1, QStringLiteral("设备"));
    EXPECT_EQ(s2.size(), 300);
  }
  // The record is 629 bytes long: 4, 8, 2 and 8 for the first four items, 606 for the text of 300
  // units with its WORD length, and 1 for the last byte. Each shorter prefix is tried, so the cut
  // falls once at every place, inside values as well as between them.
  for (size_t n = 0; n < full.size(); ++n) {
    const Bytes cut(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(n));
    ArchiveReader r(cut);
    QString s1, s2;
    EXPECT_FALSE(readAll(r, s1, s2)) << n;
    EXPECT_TRUE(r.failed());
    // The error may not point beyond the end of the shortened input.
    EXPECT_LE(r.error().position, n);
  }
}

TEST(ArchiveValues, BlockLargerThanTheRestIsRefused) {
  const Bytes input = B({1, 2, 3});
  ArchiveReader r(input);
  // The old content must survive, so the block may not be resized or cleared before the count is
  // checked against the bytes left.
  Bytes out = B({9});
  EXPECT_FALSE(r.ReadBytes(SIZE_MAX, out));
  EXPECT_EQ(out, B({9}));
  EXPECT_EQ(r.position(), 0u);
}

TEST(ArchiveReader, OwnsItsBytesAcrossMoves) {
  // No room is reserved, so the vector relocates earlier readers as it grows, and each writer is
  // destroyed at the end of its round. A reader that merely pointed at the writer's bytes would be
  // left dangling.
  std::vector<ArchiveReader> readers;
  for (int i = 0; i < 8; ++i) {
    ArchiveWriter w;
    w.WriteText(QString::number(i));
    readers.emplace_back(w.bytes());  // owning copy; w goes away
  }
  for (int i = 0; i < 8; ++i) {
    QString t;
    ASSERT_TRUE(readers[static_cast<size_t>(i)].ReadText(t));
    EXPECT_EQ(t, QString::number(i));
  }
}

// ---- Files --------------------------------------------------------------

TEST(ArchiveFile, SaveAndLoadRoundTrip) {
  TempDir dir;
  // The file name and the text hold Chinese characters, so the round trip covers the path
  // conversion as well as the content.
  const QString path = QString::fromStdString(dir.file("工程.vpj"));
  ArchiveWriter w;
  w.WriteDword(190528);
  w.WriteText(QStringLiteral("RM44 伺服"));
  QString error;
  ASSERT_TRUE(w.SaveToFile(path, &error)) << error.toStdString();

  auto r = ArchiveReader::FromFile(path, &error);
  ASSERT_TRUE(r.has_value()) << error.toStdString();
  uint32_t v = 0;
  QString name;
  ASSERT_TRUE(r->ReadDword(v) && r->ReadText(name));
  EXPECT_EQ(v, 190528u);
  EXPECT_EQ(name, QStringLiteral("RM44 伺服"));
  EXPECT_TRUE(r->atEnd());

  // Replacing keeps one file and no leftovers.
  ArchiveWriter w2;
  // The second archive is a single byte, shorter than the first, so leftovers of the old content
  // would show in the comparison.
  w2.WriteByte(1);
  ASSERT_TRUE(w2.SaveToFile(path, &error));
  EXPECT_EQ(testsupport::ReadFileBytes(dir.file("工程.vpj")), std::string("\x01", 1));
  // One directory entry means that the temporary file is gone too, since the iterator counts
  // everything in the folder.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST(ArchiveFile, FailedSaveKeepsTheOldFileAndLeavesNoTemporary) {
  TempDir dir;
  // The target is a folder: the rename over it fails.
  const std::string target = dir.file("project.vpj");
  std::filesystem::create_directory(target);
  // The file inside lets the test see that the folder in the target's place was neither emptied
  // nor replaced.
  testsupport::WriteFileBytes(target + "/inside", "keep");
  ArchiveWriter w;
  w.WriteText(QStringLiteral("new"));
  QString error;
  EXPECT_FALSE(w.SaveToFile(QString::fromStdString(target), &error));
  EXPECT_FALSE(error.isEmpty());
  EXPECT_TRUE(std::filesystem::is_directory(target));
  EXPECT_EQ(testsupport::ReadFileBytes(target + "/inside"), "keep");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);

  // The folder does not exist.
  EXPECT_FALSE(w.SaveToFile(QString::fromStdString(dir.file("missing/project.vpj")), &error));
}

// The save runs held to the folder's mode even as root (whose overrides
// would write into it).
TEST(ArchiveFile, FailedSaveInReadOnlyFolderKeepsTheOldFile) {
  TempDir dir;
  const std::string sub = dir.file("ro");
  std::filesystem::create_directory(sub);
  const std::string target = sub + "/p.vpj";
  ASSERT_TRUE(testsupport::WriteFileBytes(target, "old"));
  // Without write permission on the folder no temporary file can be created in it. The file's own
  // mode is unchanged, so a save that wrote straight into the file would succeed and fail this
  // test.
  ASSERT_EQ(::chmod(sub.c_str(), 0555), 0);
  ArchiveWriter w;
  w.WriteText(QStringLiteral("new"));
  {
    // The hold covers the save alone. The folder's mode is put back after the block, as a
    // read-only folder would stand in the way of cleaning up.
    testsupport::PermissionBitsHold hold;
    ASSERT_TRUE(hold.ok());
    EXPECT_FALSE(w.SaveToFile(QString::fromStdString(target)));
  }
  ::chmod(sub.c_str(), 0755);
  EXPECT_EQ(testsupport::ReadFileBytes(target), "old");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(sub), {}), 1);
}

TEST(ArchiveFile, SaveThroughSymlinkReplacesTheLinkedFile) {
  TempDir dir;
  const std::string real = dir.file("real.vpj");
  const std::string link = dir.file("link.vpj");
  ASSERT_TRUE(testsupport::WriteFileBytes(real, "old"));
  ::chmod(real.c_str(), 0640);
  // The link target is relative and resolves in the link's own folder. A rename onto the link's
  // path would replace the link itself, so the save has to follow it to the real file first.
  std::filesystem::create_symlink("real.vpj", link);
  ArchiveWriter w;
  w.WriteByte('N');
  ASSERT_TRUE(w.SaveToFile(QString::fromStdString(link)));
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(testsupport::ReadFileBytes(real), "N");
  struct stat st;
  ASSERT_EQ(::stat(real.c_str(), &st), 0);
  // An atomic save puts a new file in place of the old one, so the mode 0640 survives only if it
  // is carried over.
  EXPECT_EQ(st.st_mode & 0777, 0640u);  // permissions kept
}

TEST(ArchiveFile, UnreadableInputsGiveAnError) {
  TempDir dir;
  QString error;
  EXPECT_FALSE(ArchiveReader::FromFile(QString::fromStdString(dir.file("none.vpj")), &error).has_value());
  EXPECT_FALSE(error.isEmpty());
  EXPECT_FALSE(ArchiveReader::FromFile(QString::fromStdString(dir.path()), &error).has_value());
  // A FIFO must not block the reader.
  const std::string fifo = dir.file("fifo");
  // Opening a FIFO for reading normally waits until a writer appears. None does here, so a reader
  // that opened it in the plain way would hang the test.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_FALSE(ArchiveReader::FromFile(QString::fromStdString(fifo), &error).has_value());
  // Larger than the bound.
  const std::string big = dir.file("big");
  ASSERT_TRUE(testsupport::WriteFileBytes(big, std::string(1000, 'x')));
  // The bound is inclusive: a file of 1000 bytes is refused with a limit of 999 and loaded with a
  // limit of 1000.
  EXPECT_FALSE(ArchiveReader::FromFile(QString::fromStdString(big), &error, 999).has_value());
  EXPECT_TRUE(ArchiveReader::FromFile(QString::fromStdString(big), &error, 1000).has_value());
}

}  // namespace
