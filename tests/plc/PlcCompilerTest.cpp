// The built-in PLC compiler: a golden table of sources and their images, a
// table of failures with their exact messages in both languages, the
// listing, the three variants on disk, and the compiled images read back by
// the long transfer's image reader.
#include "plc/core/PlcCompiler.h"

#include "comm/transfer/DataFiles.h"
#include "platform/MessageService.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include "support/Utf8.h"

namespace {

using plc::CompileStatus;
using plc::CompileVariant;

// These tests feed PLC source to the compiler, as text in memory or as files in a temporary
// folder, and compare what comes back: image, listing, status, line, word and messages. The
// variant passed with each source decides which words are accepted, the start address, the image
// file name and the wording of failures. A result that is not ok carries no image, and a refused
// word also leaves the listing empty. The file tests write a source, compile it and read the image
// from the same folder. The last test hands results to the failure report and checks which message
// boxes a recorder caught.
constexpr CompileVariant kProgram = CompileVariant::Program;
constexpr CompileVariant kPlcFile = CompileVariant::FactoryPlcFile;
constexpr CompileVariant kValueFile = CompileVariant::FactoryValueFile;

// The source text in a listing row starts after 51 characters of address, code and blanks, so each
// expected row passes 51 minus the length of its address and code. For "300000000001", 12
// characters long, that is Pad(39).
QString Pad(int n) { return QString(n, u' '); }

TEST(PlcCompiler, WorkedExample) {
  const auto r = plc::CompileText(U("# start\r\nLD B1\r\nMOVWDR D-1 R5\r\nEND\r\n"), kProgram);
  ASSERT_TRUE(r.ok()) << r.message.en.toStdString();
  // Each word of the source becomes four hex digits: LD 0000, B1 0001, MOVWDR 0116, D-1 ffff, R5
  // 0005, END 004B. Converted operands come out in lower case while instruction codes keep
  // capitals, so a comparison of images must respect case.
  EXPECT_EQ(r.image, U("000000010116ffff0005004B"));
  // The address moves on by the image words of the lines before it: LD B1 fills 3000 and 3001,
  // MOVWDR with its two operands 3002 to 3004, and END lands on 3005. Unlike the image, the code
  // column is upper-cased, so ffff shows as FFFF.
  EXPECT_EQ(r.listing, U("300000000001") + Pad(39) + U("LD B1\r\n") +  //
                           U("30020116FFFF0005") + Pad(35) + U("MOVWDR D-1 R5\r\n") +  //
                           U("3005004B") + Pad(43) + U("END\r\n"));
  EXPECT_TRUE(r.message.zh.isEmpty());
  EXPECT_TRUE(r.imagePath.isEmpty());  // text only: no file
}

// Rows that compile are checked twice, against the exact image text and by the transfer's own
// parser, so the two sides cannot drift apart in format.
TEST(PlcCompiler, GoldenImages) {
  struct Case {
    CompileVariant variant;
    // D operands keep the low 16 bits, so D-1 gives ffff and D-65536 gives 0000. L operands take
    // two image words, low word first: L100000 is 0x186A0 and becomes 86a0 then 0001. A # starts a
    // comment even directly before a word, which is why "LD #B1" leaves only the code of LD.
    const char* source;
    // A null pointer means the source must be refused, while an empty string means it compiles to
    // an empty image. The two must not be swapped, because blank and comment-only sources are
    // valid.
    const char* image;
  } cases[] = {
      {kProgram, "", ""},
      {kProgram, "\r\n\r\n  \r\n", ""},
      {kProgram, "# only a comment", ""},
      {kProgram, "LD B1 # first contact", "00000001"},
      {kProgram, "LD D65535\r\nLD D-1\r\nLD D-65536\r\nLD N7", "0000ffff0000ffff000000000000" "0007"},
      {kProgram, "LD L-2", "0000fffeffff"},
      {kProgram, "LD L65536", "000000000001"},
      {kProgram, "LD L100000", "000086a00001"},
      {kProgram, "LD L2147483647\r\nLD L-2147483648", "0000ffff7fff" "000000008000"},
      {kProgram, "LD B1 AND B2", "0000000100020002"},
      {kProgram, "MOVWRR D1 00FF", "0016000100FF"},  // a four-digit word stands as it is
      {kProgram, "LD #B1", "0000"},
      {kProgram, "LD D1.5", "00000001"},  // the number ends at the point
      {kProgram, "LD D", "00000000"},     // no digits read as 0
      {kProgram, "LD P12", "0000000c"},
      {kProgram, "LISTWR B1 B2 B3 B4", "004C0001000200030004"},
      {kProgram, "GOTO \t B9", "00500009"},  // white space after a space is part of the gap
      {kProgram, "LD B1\rLD B2\n\n\rEND", "0000000100000002004B"},  // lone CR and LF cut lines too
      {kProgram, "LD B1\r\n# 注释 with Chinese\r\nEND", "00000001004B"},
      {kPlcFile, "LD B1\r\nEND", "00000001004B"},
      {kValueFile, "H00FF", "00ff"},
      {kValueFile, "HABCD B1", "abcd0001"},
      {kValueFile, "P100 D50", "00640032"},
      {kValueFile, "LD B1", "00000001"},  // mnemonics still translate
      {kValueFile, "X1", nullptr},
  };
  for (const Case& c : cases) {
    const auto r = plc::CompileText(U(c.source), c.variant);
    // Tests the pointer, not the text, so rows expecting "" still go on to the image checks. The
    // refused row stops here; its exact message is the business of the failure table.
    if (!c.image) {
      EXPECT_FALSE(r.ok()) << c.source;
      continue;
    }
    ASSERT_TRUE(r.ok()) << c.source << ": " << r.message.en.toStdString();
    EXPECT_EQ(r.image, U(c.image)) << c.source;
    // The transfer's reader takes every image the compiler writes.
    const QByteArray bytes = r.image.toLatin1();
    // Empty images pass through here too, so the parser has to accept a text without a single
    // word.
    EXPECT_TRUE(comm::ParseHexImage(bytes, 100).ok()) << c.source;
  }
}

TEST(PlcCompiler, Failures) {
  struct Case {
    CompileVariant variant;
    const char* source;
    // In a program or PLC file an unknown word in the instruction place gives InstructionError and
    // a bad operand gives DataError. The value file has no instruction check, so even a leading
    // XYZ is reported there as DataError.
    CompileStatus status;
    int line;
    // The refused word exactly as written, with its case and any tab inside it. A tab separates
    // words only after a space, so "LD\tB1" is looked up, and reported, as one unknown
    // instruction.
    const char* word;
    // Both languages carry the same line and word. The variant shows only in the text in front,
    // which is absent for a plain program.
    const char* zh;
    const char* en;
  } cases[] = {
      {kProgram, "LD B1\r\nLD B2\r\nLD B3\r\nLD B4\r\nLD B5\r\nLD B6\r\nXYZ", CompileStatus::InstructionError, 7, "XYZ",
       "第7行功能码XYZ有错误,请修正后再编译！", "Parameter error in 7 line:XYZ compile after modification!"},
      // Blank lines are not counted; comment and blank-looking lines are.
      {kProgram, "LD B1\r\n\r\nLD B2\r\nLD B3\r\nBAD B4", CompileStatus::InstructionError, 4, "BAD",
       "第4行功能码BAD有错误,请修正后再编译！", "Parameter error in 4 line:BAD compile after modification!"},
      {kProgram, "# text\r\n   \r\nld B1", CompileStatus::InstructionError, 3, "ld",
       "第3行功能码ld有错误,请修正后再编译！", "Parameter error in 3 line:ld compile after modification!"},
      {kProgram, "LD\tB1", CompileStatus::InstructionError, 1, "LD\tB1", "第1行功能码LD\tB1有错误,请修正后再编译！",
       "Parameter error in 1 line:LD\tB1 compile after modification!"},
      {kProgram, "LD X1", CompileStatus::DataError, 1, "X1", "第1行数据X1有错误,请修正后再编译！",
       "Parameter error in 1 line:X1 compile after modification!"},
      {kProgram, "END\r\nLD B1A", CompileStatus::DataError, 2, "B1A", "第2行数据B1A有错误,请修正后再编译！",
       "Parameter error in 2 line:B1A compile after modification!"},
      {kProgram, "PLS X1", CompileStatus::DataError, 1, "X1", "第1行数据X1有错误,请修正后再编译！",
       "Parameter error in 1 line:X1 compile after modification!"},
      // Words that pass the checks but would not make whole image words.
      {kProgram, "RST X1", CompileStatus::DataError, 1, "X1", "第1行数据X1有错误,请修正后再编译！",
       "Parameter error in 1 line:X1 compile after modification!"},
      {kProgram, "MOVWRR D1 X2", CompileStatus::DataError, 1, "X2", "第1行数据X2有错误,请修正后再编译！",
       "Parameter error in 1 line:X2 compile after modification!"},
      {kProgram, "LD D65536", CompileStatus::DataError, 1, "D65536", "第1行数据D65536有错误,请修正后再编译！",
       "Parameter error in 1 line:D65536 compile after modification!"},
      {kProgram, "LD D-65537", CompileStatus::DataError, 1, "D-65537", "第1行数据D-65537有错误,请修正后再编译！",
       "Parameter error in 1 line:D-65537 compile after modification!"},
      {kProgram, "LD L2147483648", CompileStatus::DataError, 1, "L2147483648",
       "第1行数据L2147483648有错误,请修正后再编译！",
       "Parameter error in 1 line:L2147483648 compile after modification!"},
      {kProgram, "MOVWRR D1 00FFF", CompileStatus::DataError, 1, "00FFF", "第1行数据00FFF有错误,请修正后再编译！",
       "Parameter error in 1 line:00FFF compile after modification!"},
      {kPlcFile, "LD B1\r\nEND\r\nXYZ", CompileStatus::InstructionError, 3, "XYZ",
       "内置PLC文件 第3行功能码XYZ有错误,请修正后再编译！",
       "SPLC file parameter error in 3 line:XYZ compile after modification!"},
      {kPlcFile, "LD Q1", CompileStatus::DataError, 1, "Q1", "内置PLC文件 第1行数据Q1有错误,请修正后再编译！",
       "SPLC file parameter error in 1 line:Q1 compile after modification!"},
      // H passes the check in the PLC file but is no word there.
      {kPlcFile, "LD H00FF", CompileStatus::DataError, 1, "H00FF", "内置PLC文件 第1行数据H00FF有错误,请修正后再编译！",
       "SPLC file parameter error in 1 line:H00FF compile after modification!"},
      {kProgram, "LD H00FF", CompileStatus::DataError, 1, "H00FF", "第1行数据H00FF有错误,请修正后再编译！",
       "Parameter error in 1 line:H00FF compile after modification!"},
      {kValueFile, "H0FF", CompileStatus::DataError, 1, "H0FF", "自定义出厂值文件 第1行数据H0FF有错误,请修正后再编译！",
       "Custom factory value file parameter error in 1 line:H0FF compile after modification!"},
      {kValueFile, "B1\r\nH00FFF", CompileStatus::DataError, 2, "H00FFF",
       "自定义出厂值文件 第2行数据H00FFF有错误,请修正后再编译！",
       "Custom factory value file parameter error in 2 line:H00FFF compile after modification!"},
      {kValueFile, "H00FG", CompileStatus::DataError, 1, "H00FG", "自定义出厂值文件 第1行数据H00FG有错误,请修正后再编译！",
       "Custom factory value file parameter error in 1 line:H00FG compile after modification!"},
      {kValueFile, "00FF 0001", CompileStatus::DataError, 1, "0001",
       "自定义出厂值文件 第1行数据0001有错误,请修正后再编译！",
       "Custom factory value file parameter error in 1 line:0001 compile after modification!"},
      {kValueFile, "XYZ B1", CompileStatus::DataError, 1, "XYZ", "自定义出厂值文件 第1行数据XYZ有错误,请修正后再编译！",
       "Custom factory value file parameter error in 1 line:XYZ compile after modification!"},
  };
  for (const Case& c : cases) {
    const auto r = plc::CompileText(U(c.source), c.variant);
    EXPECT_EQ(r.status, c.status) << c.source;
    EXPECT_EQ(r.line, c.line) << c.source;
    EXPECT_EQ(r.word, U(c.word)) << c.source;
    EXPECT_EQ(r.message.zh, U(c.zh)) << c.source;
    EXPECT_EQ(r.message.en, U(c.en)) << c.source;
    // Caption and flags do not depend on the variant or on the kind of error, so they are
    // constants here and not columns of the table.
    EXPECT_EQ(r.message.zhCaption, U("错误"));
    EXPECT_EQ(r.message.enCaption, U("Remind"));
    EXPECT_EQ(r.message.zhFlags, 0x2040u);
    // Nothing is handed out from the lines before the error: in "END\r\nLD B1A" the first line is
    // good, yet its 004B must not appear as a partial image.
    EXPECT_TRUE(r.image.isEmpty()) << c.source;
    EXPECT_TRUE(r.listing.isEmpty()) << c.source;
  }
}

TEST(PlcCompiler, LineNumbersBeyondSixteenBits) {
  QString source;
  for (int i = 0; i < 65536; ++i) source.append(U("LD B1\r\n"));
  source.append(U("XYZ"));
  const auto r = plc::CompileText(source, kProgram);
  EXPECT_EQ(r.status, CompileStatus::InstructionError);
  EXPECT_EQ(r.line, 65537);
  EXPECT_EQ(r.message.en, U("Parameter error in 65537 line:XYZ compile after modification!"));
}

TEST(PlcCompiler, ListingDetails) {
  // Two mnemonics on a line: the address of the second one. A word standing
  // as it is counts as one register. Comments are upper-cased with the rest.
  auto r = plc::CompileText(U("LD B1 AND B2 # both\r\nMOVWRR D1 00ff\r\nEND"), kProgram);
  ASSERT_TRUE(r.ok());
  // LD is at 3000 and takes two words, so AND, the second mnemonic, gives the row its address
  // 3002. The line fills four words in all, hence 3004 for MOVWRR, and its three words bring END
  // to 3007.
  EXPECT_EQ(r.listing, U("30020000000100020002") + Pad(31) + U("LD B1 AND B2 # BOTH\r\n") +  //
                           U("30040016000100FF") + Pad(35) + U("MOVWRR D1 00FF\r\n") +          //
                           U("3007004B") + Pad(43) + U("END\r\n"));

  // The factory value file counts from 5501; a line without a mnemonic keeps
  // the last address text (none yet at the start).
  r = plc::CompileText(U("H0001\r\nLD B1\r\nD2"), kValueFile);
  ASSERT_TRUE(r.ok());
  // H0001 shows no address but still uses up 5501, so LD stands at 5502. D2 is really the fourth
  // word, at 5504, yet its row repeats 5502 because only a mnemonic renews the address text.
  EXPECT_EQ(r.listing, U("0001") + Pad(47) + U("H0001\r\n") +       //
                           U("550200000001") + Pad(39) + U("LD B1\r\n") +  //
                           U("55020002") + Pad(43) + U("D2\r\n"));

  // Address and code of 51 characters or more get no padding; the source
  // line keeps its own leading white space.
  r = plc::CompileText(U("  LISTTABWR B1 B2 B3 B4 B5 B6 B7 B8 B9 B10 B11 "), kProgram);
  ASSERT_TRUE(r.ok());
  // Four address digits and twelve words of four digits make 52 characters, already past the
  // source column, so the source follows at once. Its leading and trailing blanks survive.
  EXPECT_EQ(r.listing, U("3000004E000100020003000400050006000700080009000A000B") +
                           U("  LISTTABWR B1 B2 B3 B4 B5 B6 B7 B8 B9 B10 B11 \r\n"));
}

TEST(PlcCompiler, Variants) {
  EXPECT_EQ(plc::StartAddress(kProgram), 3000);
  EXPECT_EQ(plc::StartAddress(kPlcFile), 3000);
  EXPECT_EQ(plc::StartAddress(kValueFile), 5501);
  EXPECT_EQ(plc::ImageFileName(kProgram), U("ServoPLC.hex"));
  EXPECT_EQ(plc::ImageFileName(kPlcFile), U("ServoPLC1.hex"));
  EXPECT_EQ(plc::ImageFileName(kValueFile), U("ServoPLC2.hex"));
  // The value file has no instruction check but still checks operands.
  EXPECT_TRUE(plc::CompileText(U("B7 B8"), kValueFile).ok());
  // The same text compiles as a value file just above, so the refusal comes from the variant
  // alone: B7 is a good operand but no instruction.
  EXPECT_EQ(plc::CompileText(U("B7 B8"), kProgram).status, CompileStatus::InstructionError);
}

// Fixture for compiling real files. GoogleTest builds a new fixture object for each test, so each
// one has its own folder object and must write the sources it needs.
class PlcCompilerFiles : public ::testing::Test {
 protected:
  QString Path(const char* name) const { return QString::fromStdString(dir_.file(name)); }
  // ASSERT_TRUE in a helper returns from the helper only. If a write fails the test is marked as
  // failed but its body runs on, so later failures in the same test may just follow from this one.
  void Write(const char* name, const std::string& bytes) { ASSERT_TRUE(testsupport::WriteFileBytes(dir_.file(name), bytes)); }
  std::string Read(const char* name) const { return testsupport::ReadFileBytes(dir_.file(name)); }
  testsupport::TempDir dir_;
};

// The three compiles share one folder on purpose: each variant writes under its own file name, so
// the first image is still there for the transfer's reader at the end.
TEST_F(PlcCompilerFiles, EachVariantWritesItsImageBesideTheSource) {
  // Code page 936 source: "# 开始" in GBK bytes.
  Write("prog.txt", "# \xBF\xAA\xCA\xBC\r\nLD B1 #\xBF\xAA\r\nMOVWDR D-1 R5\r\nEND\r\n");
  auto r = plc::CompileFile(Path("prog.txt"), kProgram);
  ASSERT_TRUE(r.ok()) << r.message.en.toStdString();
  EXPECT_EQ(r.imagePath, QDir(QString::fromStdString(dir_.path())).absoluteFilePath(U("ServoPLC.hex")));
  EXPECT_EQ(Read("ServoPLC.hex"), "000000010116ffff0005004B");  // no line end
  // The leading comment line gives no row of its own, so the listing opens with LD at 3000. The
  // Chinese character after # shows that the GBK bytes were decoded, which the image could not
  // reveal because comments leave no trace in it.
  EXPECT_TRUE(r.listing.startsWith(U("300000000001") + Pad(39) + U("LD B1 #开\r\n")));

  Write("fac.txt", "LD B2\r\n");
  r = plc::CompileFile(Path("fac.txt"), kPlcFile);
  ASSERT_TRUE(r.ok());
  EXPECT_TRUE(r.imagePath.endsWith(U("/ServoPLC1.hex")));
  EXPECT_EQ(Read("ServoPLC1.hex"), "00000002");

  Write("val.txt", "H12AB D-2\r\n");
  r = plc::CompileFile(Path("val.txt"), kValueFile);
  ASSERT_TRUE(r.ok());
  EXPECT_TRUE(r.imagePath.endsWith(U("/ServoPLC2.hex")));
  EXPECT_EQ(Read("ServoPLC2.hex"), "12abfffe");

  // The transfer reads the image back as the words the program stands for.
  const auto img = comm::ReadHexImageFile(Path("ServoPLC.hex"), 2000);
  ASSERT_TRUE(img.ok());
  // Each image word becomes two bytes, high byte first: 0116 is read as 0x01, 0x16. The 24 hex
  // digits therefore give 12 bytes, and upper and lower case digits read alike.
  EXPECT_EQ(img.bytes, (std::vector<uint8_t>{0, 0, 0, 1, 1, 0x16, 0xFF, 0xFF, 0, 5, 0, 0x4B}));
}

TEST_F(PlcCompilerFiles, UnreadableSourceMessages) {
  struct Case {
    CompileVariant variant;
    const char* zh;
    const char* en;
  } cases[] = {
      {kProgram, "请保存程序后再编译！", "Compile after saving program!"},
      {kPlcFile, "读取内置PLC文件失败！", "Fail to read SPLC file!"},
      {kValueFile, "读取自定义出厂值文件失败！", "Fail to read Custom factory value file!"},
  };
  for (const Case& c : cases) {
    // An empty path, a file that does not exist and a folder must all end in the same status and
    // message, so a caller need not tell them apart.
    for (const QString& path : {QString(), Path("missing.txt"), QString::fromStdString(dir_.path())}) {
      const auto r = plc::CompileFile(path, c.variant);
      EXPECT_EQ(r.status, CompileStatus::SourceUnreadable) << path.toStdString();
      EXPECT_EQ(r.message.zh, U(c.zh));
      EXPECT_EQ(r.message.en, U(c.en));
      // The caption here differs from the one used for errors found inside a source.
      EXPECT_EQ(r.message.zhCaption, U("提示"));
      EXPECT_TRUE(r.imagePath.isEmpty());
    }
  }
}

// The first line compiles and the second is refused. The old image differs from the 00000001 that
// the first line alone would give, so a file written before the whole source had passed would be
// noticed.
TEST_F(PlcCompilerFiles, FailedCompileKeepsTheOldImage) {
  Write("ServoPLC.hex", "0000004B");
  Write("prog.txt", "LD B1\r\nRST X1\r\n");
  const auto r = plc::CompileFile(Path("prog.txt"), kProgram);
  EXPECT_EQ(r.status, CompileStatus::DataError);
  EXPECT_EQ(r.line, 2);
  EXPECT_TRUE(r.imagePath.isEmpty());
  EXPECT_EQ(Read("ServoPLC.hex"), "0000004B");
}

TEST_F(PlcCompilerFiles, ImageThatCannotBeWritten) {
  // A folder where the image should go: the rename over it fails.
  ASSERT_TRUE(QDir().mkpath(Path("ServoPLC.hex")));
  Write("prog.txt", "END\r\n");
  const auto r = plc::CompileFile(Path("prog.txt"), kProgram);
  EXPECT_EQ(r.status, CompileStatus::ImageWriteFailed);
  EXPECT_TRUE(r.imagePath.isEmpty());
  // The source itself compiled, but a failed write still returns no image, so a caller cannot take
  // the result for a usable one.
  EXPECT_TRUE(r.image.isEmpty());
  EXPECT_EQ(r.message.zh, U("编译文件写入失败！\n") + Path("ServoPLC.hex"));
  EXPECT_EQ(r.message.en, U("Failed to write the compiled file!\n") + Path("ServoPLC.hex"));
  EXPECT_FALSE(r.detail.isEmpty());
  // The obstacle must stay as it was: the compiler may not clear a folder away to make room for
  // its image.
  EXPECT_TRUE(QFileInfo(Path("ServoPLC.hex")).isDir());
  // No temporary file is left behind.
  EXPECT_EQ(QDir(QString::fromStdString(dir_.path())).entryList(QDir::Files), QStringList{U("prog.txt")});
}

TEST_F(PlcCompilerFiles, OversizedSourceIsRefusedUnread) {
  QFile f(Path("big.txt"));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  // Resizing gives the file its length without writing content, one byte above the limit, which is
  // the smallest size that must be refused.
  ASSERT_TRUE(f.resize(static_cast<qint64>(plc::kMaxSourceBytes) + 1));
  // Closed before compiling, so the test no longer holds the file open when the compiler looks at
  // it.
  f.close();
  const auto r = plc::CompileFile(Path("big.txt"), kProgram);
  EXPECT_EQ(r.status, CompileStatus::SourceTooLarge);
  EXPECT_EQ(r.message.zh, U("源文件过大,无法编译！"));
  EXPECT_EQ(r.message.en, U("The source file is too large to compile!"));
  EXPECT_FALSE(QFileInfo::exists(Path("ServoPLC.hex")));
}

TEST(PlcCompilerReport, ShowsTheFailureInTheChosenLanguage) {
  // The recorder is not passed to the report calls, so it has to exist before the first of them to
  // catch their boxes.
  msg::MessageRecorder recorder;
  const auto failed = plc::CompileText(U("XYZ"), kProgram);
  plc::ReportCompileFailure(0, failed);
  plc::ReportCompileFailure(1, failed);
  plc::ReportCompileFailure(2, failed);                                // no box for other languages
  plc::ReportCompileFailure(0, plc::CompileText(U("END"), kProgram));  // success: nothing
  // Four reports leave two boxes, in call order: the unknown language and the successful result
  // add none. This is an ASSERT because the lines below index both entries.
  ASSERT_EQ(recorder.count(), 2u);
  const auto shown = recorder.messages();
  EXPECT_EQ(shown[0].text, U("第1行功能码XYZ有错误,请修正后再编译！"));
  EXPECT_EQ(shown[0].caption, U("错误"));
  EXPECT_EQ(shown[0].flags, 0x2040u);
  EXPECT_EQ(shown[1].text, U("Parameter error in 1 line:XYZ compile after modification!"));
  EXPECT_EQ(shown[1].caption, U("Remind"));
  EXPECT_EQ(shown[1].languageId, 1033);
}

}  // namespace
