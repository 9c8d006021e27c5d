// The servo parameter list in the real Velmora under an X server, driven as
// a user drives it against the cloud stand-in's simulated VT31 (model 0)
// behind the demo DTU's port 2: the project's values, the group filter,
// the editors of each kind, Upload, Compare and Download with their
// requests, colours and messages, the backup-and-restore dialog, and a
// server that stops while the transfer dialog is open. One program run per
// language.
#include "e2e/support/ProgramTest.h"
#include "support/CloudRequestLines.h"

#include <QThread>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace {

using e2e::kChinese;
using e2e::kEnglish;
using testsupport::ScanRead;
using testsupport::ScanWrite;
using Lines = std::vector<std::string>;

QString U(const char* s) { return QString::fromUtf8(s); }

constexpr int kPort = 2;  // the demo DTU's VT31
const QString kList = QStringLiteral("1112");
// Cell colours of the value column.
const QString kGreen = QStringLiteral("#2df9a5");
const QString kWhite = QStringLiteral("#ffffff");
const QString kYellow = QStringLiteral("#ffff00");
constexpr int kValue = 3;

class ServoListEndToEnd : public e2e::ProgramTest {
 protected:
  void Run(int language);

  e2e::RowShown Row(const char* code) { return user().Row(kList, U(code)); }
  // What `get` shows once it shows `want`, or after a long bound what it
  // shows then (the page updates the list after its dialogs close).
  static QString Eventually(const std::function<QString()>& get, const QString& want) {
    QString now;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (;;) {
      now = get();
      if (now == want || std::chrono::steady_clock::now() > deadline) return now;
      QThread::msleep(20);
    }
  }
  QString Value(const char* code, const QString& want) {
    return Eventually([&] { return Row(code).texts.value(kValue); }, want);
  }
  QString Colour(const char* code, const QString& want) {
    return Eventually([&] { return Row(code).colours.value(kValue); }, want);
  }
  QString Check(const char* code, const QString& want) {
    return Eventually([&] { return Row(code).check; }, want);
  }
  // Ticks a row as a user does: its code cell, then the check box's cell
  // with Home, then Space.
  void Tick(const char* code) {
    e2e::User& u = user();
    u.ClickEntry(kList, U(code));
    u.Press(QStringLiteral("Home"));
    u.Press(QStringLiteral("space"));
    EXPECT_EQ(Check(code, "2"), "2") << code;
  }
  // Start in the transfer dialog; the message the run ends with; the
  // dialog closes itself.
  QString Transfer(const QString& command) {
    e2e::User& u = user();
    u.Click(command);
    u.WaitWindow(QStringLiteral("CSParaUpDlg"));
    u.Click(QStringLiteral("1954"));
    const QString said = u.Answer();
    u.WaitWindowGone(QStringLiteral("CSParaUpDlg"));
    return said;
  }

  void ShowsTheProjectAndFilters();
  void UploadsAndCompares();
  void EditsEachKind();
  void Downloads();
  void BackupAndRestoreDialog();
  void StoppedServerClosesTheDialog();
};

// A new project shows the model's defaults; the group menu keeps one group.
void ServoListEndToEnd::ShowsTheProjectAndFilters() {
  SCOPED_TRACE("values and filter");
  e2e::User& u = user();
  u.OpenTreePage({Pick("设备", "Device"), Pick("功能码列表", "Parameter list")});
  const e2e::RowShown po009 = Row("Po009");
  EXPECT_EQ(po009.texts.value(kValue), "100");
  EXPECT_EQ(po009.texts.value(8), "100");  // the default column
  EXPECT_EQ(po009.colours.value(kValue), kWhite);
  EXPECT_EQ(po009.check, "0");
  EXPECT_EQ(Value("Po300", "b1000"), "b1000");
  EXPECT_EQ(Value("Po348", "d 2 0"), "d 2 0");
  EXPECT_EQ(Value("Po015", "131072"), "131072");

  u.RightClick(kList);
  u.ClickEntry(QStringLiteral("表右键操作"), Pick("位置参数", "Position parameters"));
  u.Wait(QStringLiteral("Po009 filtered out"), [&] { return !u.HasEntry(kList, QStringLiteral("Po009")); });
  EXPECT_EQ(Value("Po300", "b1000"), "b1000");
  u.RightClick(kList);
  u.ClickEntry(QStringLiteral("表右键操作"), Pick("全部参数", "All parameters"));
  EXPECT_EQ(Value("Po009", "100"), "100");
}

// Upload reads the ticked rows in list order (a 32-bit one word by word)
// and paints the changed values green; Compare reads again into its
// listing and leaves the list as it was.
void ServoListEndToEnd::UploadsAndCompares() {
  SCOPED_TRACE("upload and compare");
  e2e::User& u = user();
  cloud().SetRegister(kPort, 0x0002, 2);                  // Po002
  cloud().SetRegisters(kPort, 0x000F, {0x49F0, 0x0002});  // Po015 = 150000
  cloud().SetRegister(kPort, 0x012C, 0x1000);             // Po300 b1000, as the project has it
  cloud().SetRegister(kPort, 0x01F9, 1);                  // Po505
  cloud().SetRegister(kPort, 0x0351, 0);                  // So-49
  cloud().SetRegister(kPort, 0x0064, 0);                  // Po100: the servo is disabled
  for (const char* code : {"Po002", "Po015", "Po300", "Po505", "So-49"}) Tick(code);
  std::size_t mark = cloud().Mark();
  EXPECT_EQ(Transfer(QStringLiteral("1081")), Pick("参数上载成功！", "Parameters upload successfully!"));
  EXPECT_EQ(cloud().LinesSince(mark), (Lines{ScanRead(kPort, "2"), ScanRead(kPort, "F"), ScanRead(kPort, "10"),
                                             ScanRead(kPort, "12C"), ScanRead(kPort, "1F9"), ScanRead(kPort, "351")}));
  EXPECT_EQ(Value("Po002", "2"), "2");
  EXPECT_EQ(Colour("Po002", kGreen), kGreen);
  EXPECT_EQ(Value("Po015", "150000"), "150000");
  EXPECT_EQ(Colour("Po015", kGreen), kGreen);
  EXPECT_EQ(Value("Po300", "b1000"), "b1000");
  EXPECT_EQ(Colour("Po300", kWhite), kWhite);  // read, unchanged

  cloud().SetRegister(kPort, 0x0002, 1);  // changed at the drive
  mark = cloud().Mark();
  u.Click(QStringLiteral("1905"));
  u.WaitWindow(QStringLiteral("CSParaUpDlg"));
  u.Click(QStringLiteral("1954"));
  u.WaitWindow(QStringLiteral("CSParaCompare"));
  EXPECT_EQ(cloud().LinesSince(mark).size(), 6u);
  const e2e::RowShown differs = u.Row(QStringLiteral("SPARACP"), QStringLiteral("Po002"));
  EXPECT_EQ(differs.texts, (QStringList{"   0", "Po002", "2", "1", Pick("不一致", "Different")}));
  const e2e::RowShown same = u.Row(QStringLiteral("SPARACP"), QStringLiteral("Po015"));
  EXPECT_EQ(same.texts, (QStringList{"   1", "Po015", "150000", "150000", Pick("一致", "Same")}));
  u.Press(QStringLiteral("Escape"));
  u.WaitWindowGone(QStringLiteral("CSParaCompare"));
  EXPECT_EQ(Value("Po002", "2"), "2");  // the list keeps its value
}

// A typed number, a named value, a two-parameter and a four-parameter
// value: each row turns green with the new text and stays ticked.
void ServoListEndToEnd::EditsEachKind() {
  SCOPED_TRACE("editors");
  e2e::User& u = user();
  u.DoubleClickEntry(kList, QStringLiteral("Po009"));
  u.WaitWindow(QStringLiteral("CSParaSet1"));
  u.Type(QStringLiteral("1135"), QStringLiteral("5000"));  // above 2000
  u.Click(QStringLiteral("1"));
  EXPECT_EQ(u.Answer(), Pick("请按设定范围输入正确的数值！", "Please input correct value according to setting range."));
  u.Type(QStringLiteral("1135"), QStringLiteral("250"));
  u.Click(QStringLiteral("1"));
  u.WaitWindowGone(QStringLiteral("CSParaSet1"));
  EXPECT_EQ(Value("Po009", "250"), "250");
  EXPECT_EQ(Colour("Po009", kGreen), kGreen);

  u.DoubleClickEntry(kList, QStringLiteral("Po008"));
  u.WaitWindow(QStringLiteral("CSParaSet1"));
  u.Choose(QStringLiteral("1866"), Pick("2:在线惯量识别", "2:Online identification"));
  u.Click(QStringLiteral("1"));
  u.WaitWindowGone(QStringLiteral("CSParaSet1"));
  EXPECT_EQ(Value("Po008", "2"), "2");

  u.DoubleClickEntry(kList, QStringLiteral("Po348"));
  u.WaitWindow(QStringLiteral("CSParaSet2"));
  u.Choose(QStringLiteral("2074"), Pick("5:5倍", "5:x5"));
  u.Choose(QStringLiteral("1786"), Pick("1:使能", "1:Enabled"));
  u.Click(QStringLiteral("1"));
  u.WaitWindowGone(QStringLiteral("CSParaSet2"));
  EXPECT_EQ(Value("Po348", "d 5 1"), "d 5 1");
  EXPECT_EQ(Colour("Po348", kGreen), kGreen);

  u.DoubleClickEntry(kList, QStringLiteral("Po300"));
  u.WaitWindow(QStringLiteral("CSParaSet3"));
  u.Choose(QStringLiteral("1788"), U("3:500kHz"));  // digit B
  u.Click(QStringLiteral("1"));
  u.WaitWindowGone(QStringLiteral("CSParaSet3"));
  EXPECT_EQ(Value("Po300", "b1030"), "b1030");
  EXPECT_EQ(Colour("Po300", kGreen), kGreen);
  for (const char* code : {"Po008", "Po009", "Po348"}) EXPECT_EQ(Check(code, "2"), "2") << code;
}

// Download: Po505 first, the ticked rows in table order (a 32-bit value
// low word first), So-49 after the servo's state read; the rows turn
// white and So-49 is unticked.
void ServoListEndToEnd::Downloads() {
  SCOPED_TRACE("download");
  const std::size_t mark = cloud().Mark();
  EXPECT_EQ(Transfer(QStringLiteral("1080")), Pick("参数下载成功!", "Parameters download successfully!"));
  EXPECT_EQ(cloud().LinesSince(mark),
            (Lines{ScanWrite(kPort, "1F9", "1"), ScanWrite(kPort, "2", "2"), ScanWrite(kPort, "8", "2"),
                   ScanWrite(kPort, "9", "FA"), ScanWrite(kPort, "F", "49F0"), ScanWrite(kPort, "10", "2"),
                   ScanWrite(kPort, "12C", "1030"), ScanWrite(kPort, "15C", "501"), ScanWrite(kPort, "1F9", "1"),
                   ScanRead(kPort, "64"), ScanWrite(kPort, "351", "0")}));
  const std::pair<uint16_t, uint16_t> written[] = {{0x0002, 2}, {0x0008, 2},      {0x0009, 250},    {0x000F, 0x49F0},
                                                   {0x0010, 2}, {0x012C, 0x1030}, {0x015C, 0x0501}, {0x01F9, 1}};
  for (const auto& [a, v] : written) EXPECT_EQ(cloud().Register(kPort, a), v) << std::hex << a;
  for (const char* code : {"Po002", "Po009", "Po300", "Po348"}) EXPECT_EQ(Colour(code, kWhite), kWhite) << code;
  EXPECT_EQ(Check("So-49", "0"), "0");
  EXPECT_EQ(Check("Po300", "2"), "2");
}

// Command 32985's dialog: a backup of the drive through the cloud, a value
// edited in the list, a restore that gives the drive the edited value and
// the backed-up one of a register changed since.
void ServoListEndToEnd::BackupAndRestoreDialog() {
  SCOPED_TRACE("backup and restore dialog");
  e2e::User& u = user();
  const QString list = QStringLiteral("1878");
  const QString transfer = QStringLiteral("CDlgDownLoad");
  cloud().SetRegister(kPort, 0x0009, 1357);  // Po009: a value no other row shows
  u.Click(QStringLiteral("32985"));
  u.WaitWindow(QStringLiteral("CUDCopyDlg"));
  std::size_t mark = cloud().Mark();
  u.Click(QStringLiteral("1593"));
  u.WaitWindow(transfer);
  u.Click(QStringLiteral("1005"));
  EXPECT_EQ(u.Answer(), Pick("参数备份成功！", "Parameters backup successfully!"));
  u.WaitWindowGone(transfer);
  EXPECT_EQ(cloud().LinesSince(mark),
            Lines{"POST /orvan/backupConf name=13800138000&dtuId=20240001&portId=2&filename="});
  const auto value = [&](const char* code) { return u.Row(list, U(code)).texts.value(2); };
  EXPECT_EQ(value("Po009"), "1357");
  EXPECT_EQ(value("Po002"), "2");

  u.DoubleClickEntry(list, QStringLiteral("1357"));
  for (const char* key : {"ctrl+a", "3", "2", "1", "Return"}) u.Press(U(key));
  EXPECT_EQ(Eventually([&] { return value("Po009"); }, QStringLiteral("321")), "321");
  cloud().SetRegister(kPort, 0x0002, 1);  // changed at the drive since the backup
  mark = cloud().Mark();
  u.Click(QStringLiteral("1594"));
  u.WaitWindow(transfer);
  u.Click(QStringLiteral("1005"));
  EXPECT_EQ(u.Answer(), Pick("参数还原成功!", "Parameters restore successfully!"));
  u.WaitWindowGone(transfer);
  const Lines restore = cloud().LinesSince(mark);
  ASSERT_EQ(restore.size(), 1u);
  EXPECT_EQ(restore[0].rfind("POST /orvan/restore1 name=13800138000&dtuId=20240001&portId=2&csv=", 0), 0u);
  EXPECT_EQ(cloud().Register(kPort, 0x0009), 321);
  EXPECT_EQ(cloud().Register(kPort, 0x0002), 2);
  u.PressIn(QStringLiteral("CUDCopyDlg"), QStringLiteral("Escape"));
  u.WaitWindowGone(QStringLiteral("CUDCopyDlg"));
}

// The server goes away while the transfer dialog is open: the dialog
// closes with the unreachable message; the list keeps its values.
void ServoListEndToEnd::StoppedServerClosesTheDialog() {
  SCOPED_TRACE("stopped server");
  e2e::User& u = user();
  u.Click(QStringLiteral("1081"));
  u.WaitWindow(QStringLiteral("CSParaUpDlg"));
  cloud().Stop();
  u.Click(QStringLiteral("1954"));
  // The reads and the dialog's watchdog both find the server gone; every
  // box says so, until the dialog has closed.
  QStringList said;
  int last = -1;
  for (;;) {
    if (const auto m = u.MessageShown(); m && m->serial != last) {
      last = m->serial;
      said << u.Answer();
      continue;
    }
    if (!u.Windows().mid(1).contains(QStringLiteral("CSParaUpDlg")) && !u.MessageShown()) break;
    QThread::msleep(50);
  }
  ASSERT_FALSE(said.isEmpty());
  EXPECT_EQ(said.front(), Pick("无法建立HTTP链接！", "Unable to create HTTP link!"));
  for (const QString& s : said)
    EXPECT_TRUE(s == Pick("无法建立HTTP链接！", "Unable to create HTTP link!") ||
                s == Pick("通讯错误，请检查！", "Communication Error!"))
        << s.toStdString();
  EXPECT_EQ(Value("Po009", "250"), "250");
  EXPECT_EQ(Value("Po015", "150000"), "150000");
}

void ServoListEndToEnd::Run(int language) {
  StartProgram(language, 0, U("VT31"), true);
  ConnectThroughCloud(U("伺服 VT31"));
  ShowsTheProjectAndFilters();
  UploadsAndCompares();
  EditsEachKind();
  Downloads();
  BackupAndRestoreDialog();
  StoppedServerClosesTheDialog();
}

TEST_F(ServoListEndToEnd, Model0InChinese) { Run(kChinese); }
TEST_F(ServoListEndToEnd, Model0InEnglish) { Run(kEnglish); }

}  // namespace
