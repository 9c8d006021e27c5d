// Program text files of the editor: the editor's text of a file in both
// views, the text stored from the editor's text, code page 936 both ways,
// characters that cannot be stored, and files that cannot be read.
#include "plc/core/ProgramText.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QFile>
#include "support/Utf8.h"

namespace {

using plc::ProgramReadStatus;
using plc::ProgramWriteStatus;

TEST(ProgramText, EditorTextOfAFile) {
  struct Case {
    const char* file;
    const char* source;
    const char* numbered;
  } cases[] = {
      {"", "", ""},
      {"LD B1", "LD B1\r\n", "1 LD B1\r\n"},
      {"LD B1\r\nEND\r\n", "LD B1\r\nEND\r\n", "1 LD B1\r\n2 END\r\n"},
      // Blank lines are lines too, and counted.
      {"LD B1\r\n\r\n\r\nEND", "LD B1\r\n\r\n\r\nEND\r\n", "1 LD B1\r\n2 \r\n3 \r\n4 END\r\n"},
      {"A\nB\rC\r\n", "A\r\nB\r\nC\r\n", "1 A\r\n2 B\r\n3 C\r\n"},
      {"\r\n", "\r\n", "1 \r\n"},
      {"  # 注释\tx", "  # 注释\tx\r\n", "1   # 注释\tx\r\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(plc::FormatProgramLines(U(c.file), false), U(c.source)) << c.file;
    EXPECT_EQ(plc::FormatProgramLines(U(c.file), true), U(c.numbered)) << c.file;
  }
}

TEST(ProgramText, TextToStore) {
  struct Case {
    const char* editor;
    bool numbered;
    const char* stored;
  } cases[] = {
      {"", false, ""},
      {"LD B1", false, "LD B1\r\n"},
      {"LD B1\n\n\nEND\n", false, "LD B1\r\nEND\r\n"},
      {"\r\n\r\nLD B1\r\r\n", false, "LD B1\r\n"},
      {"   \nLD B1", false, "   \r\nLD B1\r\n"},  // only empty lines go
      // Source view: numbers stay.
      {"1 LD B1", false, "1 LD B1\r\n"},
      // Numbered view: the number and the blanks after it go; a line that
      // began with digits in the source loses nothing else.
      {"1 LD B1\n2 \n3 END", true, "LD B1\r\n\r\nEND\r\n"},
      {"12 123 LD B1", true, "123 LD B1\r\n"},
      {"7 \t LD B1", true, "LD B1\r\n"},
      {"42", true, "42\r\n"},           // no space: kept
      {"0 LD B1", true, "0 LD B1\r\n"},  // 0 does not begin a number
      {"# 1 LD", true, "# 1 LD\r\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(plc::PrepareProgramText(U(c.editor), c.numbered), U(c.stored)) << c.editor;
  }
}

class ProgramFiles : public ::testing::Test {
 protected:
  QString Path(const char* name) const { return QString::fromStdString(dir_.file(name)); }
  testsupport::TempDir dir_;
};

TEST_F(ProgramFiles, RoundTripInCodePage936) {
  const QString path = Path("p.txt");
  const QString text = U("# 启动\nLD B1\n\nEND");
  const auto w = plc::WriteProgramFile(path, text, false);
  ASSERT_TRUE(w.ok()) << w.message.en.toStdString();
  // "# 启动" in code page 936, CR LF after each line, the blank line gone.
  EXPECT_EQ(testsupport::ReadFileBytes(path.toStdString()), std::string("# \xC6\xF4\xB6\xAF\r\nLD B1\r\nEND\r\n"));
  const auto r = plc::ReadProgramFile(path, false);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r.text, U("# 启动\r\nLD B1\r\nEND\r\n"));
  EXPECT_EQ(plc::ReadProgramFile(path, true).text, U("1 # 启动\r\n2 LD B1\r\n3 END\r\n"));
}

TEST_F(ProgramFiles, ACharacterWithoutCodePage936FormIsRefusedNamingItsLine) {
  const QString path = Path("p.txt");
  ASSERT_TRUE(testsupport::WriteFileBytes(path.toStdString(), "OLD\r\n"));
  struct Case {
    const char* editor;
    bool numbered;
    int line;
  } cases[] = {
      {"LD B1\nLD B2 # \xF0\x9F\x98\x80", false, 2},  // an emoji
      {"LD B1\n\n\nEND \xEA\xB0\x80", false, 4},       // blank lines are counted: the editor's line
      {"LD B1\r\nX \xEF\xBF\xBD", false, 2},           // a replacement character read from a bad file
      {"1 LD B1\n2 \xE0\xB8\x81", true, 2},
  };
  for (const Case& c : cases) {
    const auto w = plc::WriteProgramFile(path, U(c.editor), c.numbered);
    EXPECT_EQ(w.status, ProgramWriteStatus::Unencodable) << c.editor;
    EXPECT_EQ(w.line, c.line) << c.editor;
    const QString n = QString::number(c.line);
    EXPECT_EQ(w.message.zh, U("程序第") + n + U("行含有无法保存的字符,程序未保存！"));
    EXPECT_EQ(w.message.en,
              U("Line ") + n + U(" of the program holds a character that cannot be saved; the program was not saved!"));
    // Nothing of it reached the file.
    EXPECT_EQ(testsupport::ReadFileBytes(path.toStdString()), "OLD\r\n");
  }
}

TEST_F(ProgramFiles, AFileThatCannotBeReplacedIsReported) {
  const QString path = Path("missing-folder/p.txt");
  const auto w = plc::WriteProgramFile(path, U("LD B1"), false);
  EXPECT_EQ(w.status, ProgramWriteStatus::WriteFailed);
  EXPECT_EQ(w.message.zh, U("程序保存失败！\n") + path);
  EXPECT_EQ(w.message.en, U("Failed to save the program!\n") + path);
  EXPECT_FALSE(w.detail.isEmpty());
}

TEST_F(ProgramFiles, BadFiles) {
  // Missing, a folder, no path: unreadable, nothing shown.
  for (const QString& p : {Path("none.txt"), QString::fromStdString(dir_.path()), QString()}) {
    const auto r = plc::ReadProgramFile(p, false);
    EXPECT_EQ(r.status, ProgramReadStatus::Unreadable) << p.toStdString();
    EXPECT_TRUE(r.text.isEmpty());
  }
  // Larger than the limit: refused unread.
  {
    QFile big(Path("big.txt"));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    ASSERT_TRUE(big.resize(static_cast<qint64>(plc::kMaxProgramFileBytes) + 1));
  }
  EXPECT_EQ(plc::ReadProgramFile(Path("big.txt"), false).status, ProgramReadStatus::TooLarge);
  // Bytes that are no code page 936 text, a NUL, a cut-off lead byte: read
  // with replacement characters, never refused.
  ASSERT_TRUE(testsupport::WriteFileBytes(dir_.file("bad.txt"), std::string("LD \xFF\x30\r\nA\0B\r\n\xC6", 13)));
  const auto r = plc::ReadProgramFile(Path("bad.txt"), true);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r.text.count(QStringLiteral("\r\n")), 3);
  EXPECT_TRUE(r.text.startsWith(U("1 LD \uFFFD")));
  EXPECT_TRUE(r.text.endsWith(U("3 \uFFFD\r\n")));
}

}  // namespace
