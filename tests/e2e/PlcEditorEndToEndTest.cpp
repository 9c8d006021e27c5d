// The built-in PLC editor page in the real Velmora under an X server,
// driven as a user drives it on the demo servo (port 2, through the cloud):
// a program typed, saved and compiled, the error fixed in the numbered
// view, compiled again and downloaded into the simulated drive's program
// memory; the factory configuration dialog compiles the same file and
// downloads it; find and replace through the editor's menu; closing the
// page asks and Cancel keeps it. One program run per language.
#include "e2e/support/ProgramTest.h"
#include "support/CloudRequestLines.h"

#include <QFile>
#include <QStringList>

#include <vector>
#include "support/Utf8.h"

namespace {

using e2e::FileBytes;

using e2e::kChinese;
using e2e::kEnglish;

constexpr int kPlcEditorServoPort = 2;  // the demo DTU's VT31 (servo 0), station 2

// The image words of "LD B1 / MOVWDR D-1 R5 / END".
const std::vector<uint16_t> kImage = {0x0000, 0x0001, 0x0116, 0xFFFF, 0x0005, 0x004B};

class PlcEditorEndToEnd : public e2e::ProgramTest {
 protected:
  QString Downloaded() const { return Pick("参数下载成功!", "Parameters download successfully!"); }
  // Replaces the editor's text with these lines, each ended with Return
  // (xdotool types no line breaks).
  void TypeLines(const QStringList& lines) {
    e2e::User& u = user();
    u.Type(QStringLiteral("1019"), lines.first());
    for (qsizetype i = 1; i < lines.size(); ++i) {
      u.Press(QStringLiteral("Return"));
      u.TypeHere(lines[i]);
    }
    u.Press(QStringLiteral("Return"));
    const QString all = lines.join(u'\n') + u'\n';
    EXPECT_EQ(u.WaitText(QStringLiteral("1019"), all), all);
  }
  // The requests of a program download: the enable state read, the load
  // opened, the words from 3000, the load ended and its word count.
  void ExpectDownloadRequests(std::size_t mark) {
    using testsupport::ScanRead;
    using testsupport::WriteCodes;
    EXPECT_EQ(cloud().LinesSince(mark),
              (std::vector<std::string>{ScanRead(kPlcEditorServoPort, "64"), WriteCodes(kPlcEditorServoPort, "04AF", "0001"),
                                        WriteCodes(kPlcEditorServoPort, "0BB8", "0000,0001,0116,FFFF,0005,004B"),
                                        WriteCodes(kPlcEditorServoPort, "0496", "0001"), WriteCodes(kPlcEditorServoPort, "0495", "0006")}));
  }
  // The words the drive's program memory took at 3000 and its word count.
  void ExpectProgramInDrive() {
    for (std::size_t i = 0; i < kImage.size(); ++i)
      EXPECT_EQ(cloud().Register(kPlcEditorServoPort, static_cast<uint16_t>(3000 + i)), kImage[i]) << "word " << i;
    EXPECT_EQ(cloud().Register(kPlcEditorServoPort, 0x0495), kImage.size());
  }

  void WriteCompileFixAndDownload();
  void FactoryDialog();
  void FindAndReplace();
  void CloseAsksAndCancelKeepsThePage();

  QString program_;  // the program file
};

void PlcEditorEndToEnd::WriteCompileFixAndDownload() {
  SCOPED_TRACE("write, compile, fix, download");
  e2e::User& u = user();
  u.OpenTreePage({Pick("运动控制", "Motion control"), Pick("内置PLC", "Built-in PLC")});
  TypeLines({QStringLiteral("LD B1"), QStringLiteral("MOVWDR D-1 X5"), QStringLiteral("END")});
  // Compile saves first: the file is chosen, then the error of line 2.
  u.Click(QStringLiteral("2141"));
  program_ = workDir() + QStringLiteral("/prog.txt");
  ChooseFile(program_);
  EXPECT_EQ(u.Answer(), Pick("第2行数据X5有错误,请修正后再编译！",
                             "Parameter error in 2 line:X5 compile after modification!"));
  EXPECT_EQ(FileBytes(program_), QByteArray("LD B1\r\nMOVWDR D-1 X5\r\nEND\r\n"));
  const QString numbered = QStringLiteral("1 LD B1\n2 MOVWDR D-1 X5\n3 END\n");
  EXPECT_EQ(u.WaitText(QStringLiteral("1019"), numbered), numbered);

  // The fix in the numbered view, saved without the numbers.
  TypeLines({QStringLiteral("1 LD B1"), QStringLiteral("2 MOVWDR D-1 R5"), QStringLiteral("3 END")});
  u.Click(QStringLiteral("1849"));
  EXPECT_EQ(e2e::EventuallyFileBytes(program_, QByteArray("LD B1\r\nMOVWDR D-1 R5\r\nEND\r\n")),
            QByteArray("LD B1\r\nMOVWDR D-1 R5\r\nEND\r\n"));
  u.Click(QStringLiteral("2140"));  // back to the source
  const QString source = QStringLiteral("LD B1\nMOVWDR D-1 R5\nEND\n");
  EXPECT_EQ(u.WaitText(QStringLiteral("1019"), source), source);
  u.Click(QStringLiteral("2141"));
  // The listing: the first line's words, then the line upper-cased.
  QString listing;
  EXPECT_TRUE(e2e::WaitFor([&] {
    return (listing = u.Text(QStringLiteral("1019"))).startsWith(QStringLiteral("300000000001"));
  })) << listing.toStdString();
  const QString image = workDir() + QStringLiteral("/ServoPLC.hex");
  EXPECT_EQ(FileBytes(image), QByteArray("000000010116ffff0005004B"));

  const std::size_t mark = cloud().Mark();
  EXPECT_EQ(u.RunInDialog(QStringLiteral("1852"), QStringLiteral("CDlgDownLoad"), QStringLiteral("1005")),
            Downloaded());
  ExpectDownloadRequests(mark);
  ExpectProgramInDrive();
}

void PlcEditorEndToEnd::FactoryDialog() {
  SCOPED_TRACE("factory configuration");
  e2e::User& u = user();
  u.Click(QStringLiteral("1095"));
  u.WaitWindow(QStringLiteral("CFacFramDlg01"));
  // Only the program file: the value and cam files unticked.
  u.Click(QStringLiteral("1099"));
  u.Click(QStringLiteral("1100"));
  u.Click(QStringLiteral("1087"));
  ChooseFile(program_);
  EXPECT_EQ(u.WaitText(QStringLiteral("1089"), program_), program_);
  u.Click(QStringLiteral("1092"));
  EXPECT_EQ(u.Answer(), Pick("编译成功！", "Compile successfully!"));
  EXPECT_EQ(FileBytes(workDir() + QStringLiteral("/ServoPLC1.hex")), QByteArray("000000010116ffff0005004B"));
  const std::size_t mark = cloud().Mark();
  EXPECT_EQ(u.RunInDialog(QStringLiteral("1094"), QStringLiteral("CDlgDownLoad"), QStringLiteral("1005")),
            Downloaded());
  ExpectDownloadRequests(mark);
  ExpectProgramInDrive();
  u.Press(QStringLiteral("Escape"));
  u.WaitWindowGone(QStringLiteral("CFacFramDlg01"));
}

void PlcEditorEndToEnd::FindAndReplace() {
  SCOPED_TRACE("find and replace");
  e2e::User& u = user();
  u.Click(QStringLiteral("2140"));  // the source, writable again
  const QString source = QStringLiteral("LD B1\nMOVWDR D-1 R5\nEND\n");
  EXPECT_EQ(u.WaitText(QStringLiteral("1019"), source), source);
  // The editor's menu: Select All, then (past the disabled clipboard
  // entries) Find, Replace.
  u.RightClick(QStringLiteral("1019"));
  u.WaitWindow(QStringLiteral("editorMenu"));  // the keys go to the menu once it is open
  u.Press(QStringLiteral("Down"));
  u.Press(QStringLiteral("Down"));
  u.Press(QStringLiteral("Down"));
  u.Press(QStringLiteral("Return"));
  u.WaitWindow(QStringLiteral("ReplaceDialog"));
  u.Type(QStringLiteral("1152"), QStringLiteral("B1"));
  u.Type(QStringLiteral("1153"), QStringLiteral("B7"));
  u.Click(QStringLiteral("1"));  // find the next: the B1 of line 1
  u.Click(QStringLiteral("1025"));
  EXPECT_EQ(u.Answer(), Pick("已经找到文件尾!", "File end found!"));
  const QString replaced = QStringLiteral("LD B7\nMOVWDR D-1 R5\nEND\n");
  EXPECT_EQ(u.WaitText(QStringLiteral("1019"), replaced), replaced);
  u.Click(QStringLiteral("2"));
  u.WaitWindowGone(QStringLiteral("ReplaceDialog"));
}

void PlcEditorEndToEnd::CloseAsksAndCancelKeepsThePage() {
  SCOPED_TRACE("close");
  e2e::User& u = user();
  // The replaced text is not saved: closing the page's tab asks.
  u.RightClickEntry(QStringLiteral("MdiTabs"), Pick("内置PLC", "Built-in PLC"));
  u.WaitWindow(QStringLiteral("QMenu"));  // the keys go to the menu once it is open
  u.Press(QStringLiteral("Up"));
  u.Press(QStringLiteral("Return"));
  EXPECT_EQ(u.Answer(QStringLiteral("Cancel")), Pick("是否保存当前程序?", "Save current program or not?"));
  EXPECT_TRUE(u.Shown(QStringLiteral("1019")));
  EXPECT_EQ(u.Text(QStringLiteral("1019")), QStringLiteral("LD B7\nMOVWDR D-1 R5\nEND\n"));
  EXPECT_EQ(FileBytes(program_), QByteArray("LD B1\r\nMOVWDR D-1 R5\r\nEND\r\n")) << "Cancel stores nothing";
}

TEST_F(PlcEditorEndToEnd, ServoInChinese) {
  StartProgram(kChinese, 0, U("VT31"));
  ConnectThroughCloud(U("伺服 VT31"));
  WriteCompileFixAndDownload();
  FactoryDialog();
  FindAndReplace();
  CloseAsksAndCancelKeepsThePage();
}

TEST_F(PlcEditorEndToEnd, ServoInEnglish) {
  StartProgram(kEnglish, 0, U("VT31"));
  ConnectThroughCloud(U("伺服 VT31"));
  WriteCompileFixAndDownload();
  FactoryDialog();
  FindAndReplace();
  CloseAsksAndCancelKeepsThePage();
}

}  // namespace
