/*
 * Checks the INI parser and editor IniDocument on byte strings in memory, then IniFile on real
 * files in a temporary folder. The read tests parse a text and compare lookups by section and key.
 * The write tests compare the whole output bytes after a change, so a disturbed neighbouring line
 * fails them as well. The file tests look at the bytes on disk through separate helpers, and cover
 * missing files, two objects on one path, parallel writers and writes that must fail.
 */
#include "platform/IniFile.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

using namespace platform;
using testsupport::ReadFileBytes;
using testsupport::TempDir;
using testsupport::WriteFileBytes;

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// A byte string literal with its NUL bytes.
template <size_t N>
std::string Lit(const char (&s)[N]) {
  // The explicit length keeps NUL bytes inside the literal, where building from a plain pointer
  // would stop at the first one. N counts the terminator the compiler adds, hence the minus one.
  return std::string(s, N - 1);
}

// The second [system] differs from the first only in case and gives RunMode another value, so a
// lookup that merged the two or took the last one would return 9 instead of 0.
const char kConfig[] =
    "; start-up settings\r\n"
    "[System]\r\n"
    "RunMode=0\r\n"
    "  LanguageType = 1  \r\n"
    "KeepPWD=\r\n"
    "Quoted=\"  a b  \"\r\n"
    "Single='x'\r\n"
    "Half=\"x\r\n"
    "Eq=a=b\r\n"
    "no equals sign here\r\n"
    "\r\n"
    "[ Cloud ]\r\n"
    "Server=http://127.0.0.1:8080\r\n"
    "[system]\r\n"
    "RunMode=9\r\n"
    "Later=1\r\n";

TEST(IniRead, ProfileStringSemantics) {
  const IniDocument doc = IniDocument::Parse(QByteArrayView(kConfig));
  struct Case {
    const char* section;
    const char* key;
    const char* def;
    // A null and an empty QString compare equal, so QString() here accepts either one; what the
    // KeepPWD row tells apart is an empty value and the default "d".
    QString expected;
  } cases[] = {
      {"System", "RunMode", "d", QStringLiteral("0")},
      {"SYSTEM", "runmode", "d", QStringLiteral("0")},             // names ignore case
      {"System", "LanguageType", "d", QStringLiteral("1")},         // blanks around name and value
      {" System ", " LanguageType ", "d", QStringLiteral("1")},
      {"System", "KeepPWD", "d", QString()},                       // present but empty: not the default
      {"System", "Quoted", "d", QStringLiteral("  a b  ")},         // one pair of quotes removed
      {"System", "Single", "d", QStringLiteral("x")},
      {"System", "Half", "d", QStringLiteral("\"x")},
      {"System", "Eq", "d", QStringLiteral("a=b")},                 // split at the first '='
      {"System", "no equals sign here", "d", QStringLiteral("d")},
      {"System", "Later", "d", QStringLiteral("d")},                // the second [system] does not count
      {"Cloud", "Server", "d", QStringLiteral("http://127.0.0.1:8080")},
      {"System", "Missing", "fallback", QStringLiteral("fallback")},
      {"Missing", "RunMode", "fallback", QStringLiteral("fallback")},
      {"System", "Missing", "trailing   ", QStringLiteral("trailing")},  // trailing blanks of the default go
      {"System", "Missing", "", QString()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.section) + "/" + c.key);
    EXPECT_EQ(doc.GetString(QString::fromUtf8(c.section), QString::fromUtf8(c.key), QString::fromUtf8(c.def)),
              c.expected);
  }
  // A repeated section is listed once, in the spelling of its first header, and the blanks inside
  // "[ Cloud ]" are not part of the name.
  EXPECT_EQ(doc.SectionNames(), QStringList({"System", "Cloud"}));
  // Keys come in file order. The line without '=' adds none, and neither does the second [system]
  // with its Later.
  EXPECT_EQ(doc.KeyNames("system"),
            QStringList({"RunMode", "LanguageType", "KeepPWD", "Quoted", "Single", "Half", "Eq"}));
}

TEST(IniRead, CommentsAndKeysOutsideSectionsAreNoEntries) {
  const IniDocument doc = IniDocument::Parse(QByteArrayView(
      "Orphan=1\n"
      "[A]\n"
      ";Key=commented\n"
      "   ; Other=also\n"
      "# Hash=1\n"
      "[B] trailing text\n"
      "K=v\n"
      "[C\n"
      "K=c\n"
      "[]\n"
      "=nameless\n"));
  // Asks for the name with its ';' too, since a parser that stored the comment line as an entry
  // would hold it under ";Key" and not under "Key".
  EXPECT_EQ(doc.GetString("A", ";Key", "d"), QStringLiteral("d"));
  EXPECT_EQ(doc.GetString("A", "Key", "d"), QStringLiteral("d"));
  EXPECT_EQ(doc.GetString("A", "Other", "d"), QStringLiteral("d"));
  EXPECT_EQ(doc.GetString("A", "# Hash", "d"), QStringLiteral("1"));  // '#' is no comment mark
  EXPECT_EQ(doc.GetString("B", "K", "d"), QStringLiteral("v"));
  // A header without ']' still opens its section. Were it ignored, K=c would fall into section B
  // and C would not exist.
  EXPECT_EQ(doc.GetString("C", "K", "d"), QStringLiteral("c"));         // unclosed header
  // The text has a "[]" header as well, yet an empty section name must reach neither the key above
  // the first header nor anything below "[]".
  EXPECT_EQ(doc.GetString("", "Orphan", "d"), QStringLiteral("d"));
  EXPECT_TRUE(doc.KeyNames("").isEmpty());
}

TEST(IniRead, GetIntParsesLikeTheProfileFunction) {
  struct Case {
    // A missing key and an empty value both lead to the default, but by different routes, so each
    // has its own row.
    const char* value;  // nullptr: key missing
    int def;
    // Digits are read up to the first other character, so "42A94967297" gives 42, and the result
    // keeps its low 32 bits: 4294967297 is 2^32 + 1 and gives 1. In the wrapping rows the default
    // differs from the expected number, so falling back to it cannot pass.
    int expected;
  } cases[] = {
      {nullptr, 70, 70},
      {"", 5, 5},                     // empty value: default
      {"   ", 5, 5},
      {"0", 5, 0},
      {"12", 5, 12},
      {" 42 ", 5, 42},
      {"+7", 5, 7},
      {"-5", 5, -5},
      {"-1", 1, -1},
      {"12abc", 5, 12},
      {"42A94967297", 5, 42},
      {"abc", 5, 0},                  // garbage: 0, not the default
      {"B4294967297", 5, 0},
      {"+", 5, 0},
      {"-", 5, 0},
      {"0x10", 5, 0},                 // decimal only
      {"2147483647", 5, 2147483647},
      {"2147483648", 5, INT32_MIN},   // 32-bit, wrapping
      {"4294967295", 5, -1},
      {"4294967296", -1, 0},
      {"4294967297", -1, 1},
      {"-4294967297", 1, -1},
      {"\"10\"", 5, 10},              // quotes removed first
      {"1 2", 5, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value ? c.value : "(missing)");
    const std::string text = c.value ? std::string("[S]\nK=") + c.value + "\n" : std::string("[S]\n");
    const IniDocument doc = IniDocument::Parse(QByteArrayView(text.data(), static_cast<qsizetype>(text.size())));
    EXPECT_EQ(doc.GetInt("S", "K", c.def), c.expected);
  }
}

TEST(IniRead, TextEncodings) {
  struct Case {
    const char* name;
    // The UTF-16 rows go through Lit because half their bytes are NUL. Their literals are split
    // before "a" and "e" because a hex escape takes in every hex digit that follows: "\x00a" would
    // be the single byte 0x0A. The last row has no byte order mark and is not valid UTF-8, as 0xD3
    // must be followed by a continuation byte and 0xEF is none.
    std::string bytes;
  } cases[] = {
      {"UTF-8", "[语言]\nName=中文\n"},
      {"UTF-8 with BOM", "\xEF\xBB\xBF[语言]\nName=中文\n"},
      {"UTF-16LE with BOM",
       Lit("\xFF\xFE[\x00\xED\x8B\x00\x8A]\x00\n\x00N\x00" "a\x00m\x00" "e\x00=\x00-N\x87" "e\n\x00")},
      {"UTF-16BE with BOM",
       Lit("\xFE\xFF\x00[\x8B\xED\x8A\x00\x00]\x00\n\x00N\x00" "a\x00m\x00" "e\x00=N-e\x87\x00\n")},
      {"code page 936", "[\xD3\xEF\xD1\xD4]\nName=\xD6\xD0\xCE\xC4\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Pointer and size are passed because a view made from the pointer alone would end at the
    // first NUL, which in the UTF-16 rows comes right after '['.
    const IniDocument doc = IniDocument::Parse(QByteArrayView(c.bytes.data(), static_cast<qsizetype>(c.bytes.size())));
    EXPECT_EQ(doc.GetString(QStringLiteral("语言"), "name"), QStringLiteral("中文"));
  }
}

TEST(IniRead, GarbageAndHugeLinesDoNotBreakTheRest) {
  std::string bytes = "[A]\nK=1\n";
  bytes += "Long=" + std::string(IniDocument::kMaxLineLength + 10, 'x') + "\n";
  // 0xFF 0xFE in mid-file is no byte order mark, and these bytes make the text as a whole invalid
  // UTF-8. The plain ASCII sections on both sides must still be found.
  bytes += Lit("\x00\x01\xFF\xFE\x80=\x00\n");
  bytes += "[B]\nK=2\n";
  const IniDocument doc = IniDocument::Parse(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
  EXPECT_EQ(doc.GetString("A", "K"), QStringLiteral("1"));
  // The overlong line is dropped whole; a value cut to the limit would show up here in place of
  // the default.
  EXPECT_EQ(doc.GetString("A", "Long", "d"), QStringLiteral("d"));
  EXPECT_EQ(doc.GetString("B", "K"), QStringLiteral("2"));
}

// ---- Writing ---------------------------------------------------------------

TEST(IniWrite, ChangesOneLineAndKeepsEverythingElse) {
  struct Case {
    const char* name;
    const char* before;
    const char* section;
    const char* key;
    const char* value;
    // A new key goes right after the section's last key, or after the header if there is none, so
    // "; about B" stays next to [B]. A new section is set off by one blank line, which is not
    // doubled if the file already ends in one and is left out in an empty file. Added lines take
    // the line breaks the text already uses.
    const char* after;
  } cases[] = {
      {"replace value, keep spelling and spacing", "; c\n[System]\n  LanguageType = 1\nRunMode=0\n", "system",
       "languagetype", "0", "; c\n[System]\n  LanguageType = 0\nRunMode=0\n"},
      {"replace empty value", "[S]\nK=\nL=1\n", "S", "K", "v", "[S]\nK=v\nL=1\n"},
      {"new key after the section's last key", "[A]\nx=1\n; about B\n\n[B]\ny=2\n", "A", "z", "3",
       "[A]\nx=1\nz=3\n; about B\n\n[B]\ny=2\n"},
      {"new key in a section without keys", "[A]\n; nothing\n[B]\n", "A", "k", "v", "[A]\nk=v\n; nothing\n[B]\n"},
      {"new section at the end", "[A]\nx=1\n", "Cloud", "Server", "http://h", "[A]\nx=1\n\n[Cloud]\nServer=http://h\n"},
      {"new section after a blank line", "[A]\nx=1\n\n", "B", "k", "v", "[A]\nx=1\n\n[B]\nk=v\n"},
      {"first of duplicate sections", "[A]\nx=1\n[a]\nx=2\n", "A", "x", "9", "[A]\nx=9\n[a]\nx=2\n"},
      {"CRLF kept", "[A]\r\nx=1\r\n", "A", "y", "2", "[A]\r\nx=1\r\ny=2\r\n"},
      {"final line break added", "[A]\nx=1", "A", "x", "2", "[A]\nx=2\n"},
      {"UTF-8 BOM kept", "\xEF\xBB\xBF[A]\n", "A", "k", "中", "\xEF\xBB\xBF[A]\nk=中\n"},
      {"empty file", "", "System", "RunMode", "1", "[System]\nRunMode=1\n"},
      {"names trimmed", "", " S ", " K ", "v", "[S]\nK=v\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    IniDocument doc = IniDocument::Parse(QByteArrayView(c.before));
    ASSERT_TRUE(doc.SetString(QString::fromUtf8(c.section), QString::fromUtf8(c.key), QString::fromUtf8(c.value)));
    EXPECT_EQ(doc.ToBytes().toStdString(), std::string(c.after));
    // Reads back from the edited document itself, with the caller's spelling of the names, so the
    // entry must be found under " S " and " K " too.
    EXPECT_EQ(doc.GetString(QString::fromUtf8(c.section), QString::fromUtf8(c.key), "d"), QString::fromUtf8(c.value));
  }
}

TEST(IniWrite, GbkAndUtf16FilesAreRewrittenAsUtf8) {
  IniDocument gbk = IniDocument::Parse(QByteArrayView("[\xD3\xEF\xD1\xD4]\nName=\xD6\xD0\xCE\xC4\n"));
  ASSERT_TRUE(gbk.SetString("x", "k", "v"));
  EXPECT_EQ(gbk.ToBytes().toStdString(), "[语言]\nName=中文\n\n[x]\nk=v\n");
  // "[A]" and CRLF in UTF-16LE; the literal is split since 'A' would count as a hex digit of the
  // escape before it.
  const std::string utf16 = Lit("\xFF\xFE[\x00" "A\x00]\x00\r\x00\n\x00");
  IniDocument wide = IniDocument::Parse(QByteArrayView(utf16.data(), static_cast<qsizetype>(utf16.size())));
  ASSERT_TRUE(wide.SetString("A", "k", "值"));
  // The UTF-16 mark is not carried over as a UTF-8 one, while the CRLF line breaks are kept.
  EXPECT_EQ(wide.ToBytes().toStdString(), "[A]\r\nk=值\r\n");
}

TEST(IniWrite, RefusesWhatWouldChangeOtherEntries) {
  struct Case {
    const char* name;
    // Each row would read back as something else if written. "K=X" would split at its first '='
    // into key K with value "X=v", and "S]\n[T" would open a section T. The huge value reaches the
    // line limit by itself, so with "K=" before it the line would be too long for the parser to
    // keep.
    QString section, key, value;
  } cases[] = {
      {"line break in value", "S", "K", "a\nInjected=1"},
      {"CR in value", "S", "K", "a\rb"},
      {"line break in section", "S]\n[T", "K", "v"},
      {"line break in key", "S", "K\nX", "v"},
      {"'=' in key", "S", "K=X", "v"},
      {"key starting with '['", "S", "[K", "v"},
      {"key starting with ';'", "S", " ;K", "v"},
      {"empty key", "S", "  ", "v"},
      {"empty section", "", "K", "v"},
      {"huge value", "S", "K", QString(IniDocument::kMaxLineLength, QChar('x'))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    IniDocument doc = IniDocument::Parse(QByteArrayView("[S]\nK=old\n"));
    EXPECT_FALSE(doc.SetString(c.section, c.key, c.value));
    EXPECT_EQ(doc.ToBytes().toStdString(), "[S]\nK=old\n");
  }
}

TEST(IniWrite, RemoveKeyAndSections) {
  IniDocument doc = IniDocument::Parse(QByteArrayView("[A]\nx=1\ny=2\n[B]\nz=3\n[a]\nw=4\n"));
  EXPECT_TRUE(doc.RemoveKey("a", "X"));
  // False reports that there was nothing to remove, the key having gone with the call before.
  EXPECT_FALSE(doc.RemoveKey("A", "x"));
  EXPECT_EQ(doc.ToBytes().toStdString(), "[A]\ny=2\n[B]\nz=3\n[a]\nw=4\n");
  // Reads use the first section of a name, so removing just that one would bring the later [a]
  // with w=4 into view.
  EXPECT_TRUE(doc.RemoveSection("A"));  // every section of that name
  EXPECT_EQ(doc.ToBytes().toStdString(), "[B]\nz=3\n");
  EXPECT_FALSE(doc.RemoveSection("A"));
}

// ---- Files --------------------------------------------------------------

TEST(IniFileTest, MissingFileGivesDefaultsAndWriteCreatesIt) {
  TempDir dir;
  IniFile ini(Q(dir.file("config.ini")));
  EXPECT_EQ(ini.GetString("System", "RunMode", "0"), QStringLiteral("0"));
  EXPECT_EQ(ini.GetInt("System", "LanguageType", 1), 1);
  EXPECT_TRUE(ini.SectionNames().isEmpty());
  // Success here means the key is absent afterwards, unlike IniDocument::RemoveKey, which returns
  // false when it finds nothing.
  EXPECT_TRUE(ini.DeleteKey("System", "RunMode"));  // nothing to delete: no file made
  EXPECT_FALSE(std::filesystem::exists(dir.file("config.ini")));

  ASSERT_TRUE(ini.WriteInt("System", "LanguageType", 0));
  ASSERT_TRUE(ini.WriteString("System", "KeepPWD", "1"));
  EXPECT_EQ(ReadFileBytes(dir.file("config.ini")), "[System]\nLanguageType=0\nKeepPWD=1\n");
  // The default 1 differs from the stored 0, so the answer must come from the file.
  EXPECT_EQ(ini.GetInt("System", "LanguageType", 1), 0);
  EXPECT_EQ(ini.KeyNames("System"), QStringList({"LanguageType", "KeepPWD"}));
}

TEST(IniFileTest, EveryCallSeesTheFileAsItIsNow) {
  TempDir dir;
  const std::string path = dir.file("config.ini");
  // Both objects exist before the file does, so neither can rely on contents loaded when it was
  // made.
  IniFile a(Q(path));
  IniFile b(Q(path));
  ASSERT_TRUE(WriteFileBytes(path, "[System]\nRunMode=0\n"));
  EXPECT_EQ(a.GetInt("System", "RunMode", 5), 0);
  ASSERT_TRUE(b.WriteInt("System", "RunMode", 1));
  EXPECT_EQ(a.GetInt("System", "RunMode", 5), 1);
  // A write through `a` keeps what `b` wrote.
  ASSERT_TRUE(a.WriteInt("System", "LogOn", 0));
  EXPECT_EQ(ReadFileBytes(path), "[System]\nRunMode=1\nLogOn=0\n");
  ASSERT_TRUE(a.DeleteSection("system"));
  EXPECT_EQ(ReadFileBytes(path), "");
}

// A write reads the file, changes one entry and puts the whole text back. If two of them
// overlapped, the later one would erase the key the earlier one had just added.
TEST(IniFileTest, ConcurrentWritersLoseNoUpdate) {
  TempDir dir;
  IniFile ini(Q(dir.file("p.ini")));
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    // The thread number is captured by value because the loop changes t while the threads run; the
    // one IniFile is shared by reference on purpose.
    threads.emplace_back([&ini, t] {
      for (int i = 0; i < 10; ++i) ini.WriteInt(QStringLiteral("T%1").arg(t), QStringLiteral("K%1").arg(i), i);
    });
  }
  for (auto& th : threads) th.join();
  for (int t = 0; t < 4; ++t) {
    // All 40 keys are distinct and hold 0 to 9, so the default -1 can only mean a lost or failed
    // write.
    for (int i = 0; i < 10; ++i) EXPECT_EQ(ini.GetInt(QStringLiteral("T%1").arg(t), QStringLiteral("K%1").arg(i), -1), i);
  }
}

TEST(IniFileTest, WriteFailureKeepsTheFile) {
  TempDir dir;
  // The path names a folder: reading gives defaults, writing fails and the
  // folder stays as it was.
  const std::string folder = dir.file("config.ini");
  std::filesystem::create_directory(folder);
  IniFile asFolder(Q(folder));
  EXPECT_EQ(asFolder.GetString("S", "K", "d"), QStringLiteral("d"));
  QString error;
  EXPECT_FALSE(asFolder.WriteString("S", "K", "v", &error));
  EXPECT_FALSE(error.isEmpty());
  EXPECT_TRUE(std::filesystem::is_directory(folder));

  // A file too large to read is not replaced by a file with one key.
  const std::string big = dir.file("big.ini");
  // The two lines before the filler take 8 bytes, which puts the file 8 bytes over the limit. K=1
  // stands at the very start, so even a partial read would find it.
  const std::string content = "[S]\nK=1\n" + std::string(IniFile::kMaxFileBytes, ';');
  ASSERT_TRUE(WriteFileBytes(big, content));
  IniFile bigIni(Q(big));
  EXPECT_EQ(bigIni.GetString("S", "K", "d"), QStringLiteral("d"));
  // Treating the failed read as an empty document would let this write succeed and leave nothing
  // but K=2.
  EXPECT_FALSE(bigIni.WriteString("S", "K", "2"));
  EXPECT_EQ(ReadFileBytes(big).size(), content.size());

  // Names that cannot be written leave the file alone.
  const std::string ok = dir.file("ok.ini");
  ASSERT_TRUE(WriteFileBytes(ok, "[S]\nK=1\n"));
  IniFile okIni(Q(ok));
  EXPECT_FALSE(okIni.WriteString("S", "K", "x\ny=1"));
  EXPECT_EQ(ReadFileBytes(ok), "[S]\nK=1\n");
  // The three entries are the folder config.ini, big.ini and ok.ini; a temporary file left by a
  // refused write would be a fourth.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 3);  // no temporaries
}

}  // namespace
