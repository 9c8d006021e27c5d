// The copy stick in the real Velmora under an X server.
// Project mode: command 32985's dialog on the demo QX71 (backup, an edit,
// restore into the drive, .par and sheet files), and the cloud backup list
// it offers when the parameter table cannot be read (list, restore to the
// demo VT31, delete) against the stand-in's demo backups.
// Copy-stick run mode: the program started through its run-mode dialog
// with the fixed project's serial line on the pseudo-terminal of the demo
// inverter (the stick's port), its page working on the stick's port
// settings, its .par and sheet files written, edited and read back, and the
// project's six settings back when the page closes.
// One program run per language and mode (the backup list needs a second
// start with a database whose servo table cannot be read).
#include "e2e/support/ProgramTest.h"
#include "params/stick/model/StickFiles.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

using e2e::kChinese;
using e2e::kEnglish;
using stick::FileRow;

constexpr int kInverterPort = 1;  // the demo DTU's QX71, also on a pseudo-terminal
const QString kList = QStringLiteral("1878");
// The communication settings dialog's lists, in the order the checks read
// them: station, baud rate, parity, data bits, stop bits, protocol.
const QStringList kSettingLists = {"1012", "1014", "1018", "1017", "1015", "1016"};

// A model-100 image as a .par file holds it: twelve rows (a sheet carries
// the header words in its first ten), and ten header words whose
// drive-type word (1) names model 100.
std::vector<FileRow> Rows() {
  std::vector<FileRow> rows;
  for (int i = 0; i < 12; ++i)
    rows.push_back({QStringLiteral("F0%1").arg(i, 2, 10, QChar(u'0')), QString::number(i == 1 ? 50 : 100 + i)});
  return rows;
}
const std::vector<uint16_t> kHeader = {1, 2500, 7, 0, 0, 0, 0, 0, 0, 9};

class CopyStickEndToEnd : public e2e::ProgramTest {
 protected:
  CopyStickEndToEnd() {
    ServeOnSerial({kInverterPort});
    cloud().DemoBackups(3);
  }

  void RunMode(int language);
  void ProjectMode(int language);

  QStringList RowTexts(const char* code) { return user().Row(kList, QString::fromUtf8(code)).texts; }
  // The value cell of `code` once it shows `want` (the list updates after
  // the dialogs close), or what it shows after the long bound.
  QString Value(const char* code, const QString& want) {
    return e2e::Eventually([&] { return RowTexts(code).value(2); }, want);
  }
  // The six settings the communication settings dialog shows (opened from
  // the run mode's Setting menu, then cancelled).
  QStringList CommSettings() {
    e2e::User& u = user();
    const QString menu = Pick("设置(S)", "Setting(S)");
    u.ClickEntry(QStringLiteral("MenuBar"), menu);
    u.ClickEntry(menu, Pick("通信设置", "Communication Setting"));
    u.WaitWindow(QStringLiteral("CComSetDlg"));
    QStringList shown;
    for (const QString& list : kSettingLists) shown << u.Text(list);
    u.Click(QStringLiteral("2"));
    u.WaitWindowGone(QStringLiteral("CComSetDlg"));
    return shown;
  }

  // Start in a transfer dialog; the message it ends with; it closes itself.
  QString Transfer(const QString& command) {
    return user().RunInDialog(command, QStringLiteral("CDlgDownLoad"), QStringLiteral("1005"));
  }

  void BackupEditRestoreAndFiles();
  void CloudBackupList();
  void StickSettingsWhileOpen();
  void FilesRoundTrip();
  void UploadOnTheStickPort();
  void ClosingGivesTheProjectsSettingsBack();
};

// The page opens with the project on the stick's settings: 100 numbered
// empty rows, 9600 baud, no parity, 8 data bits, 2 stop bits, RTU, station 1.
void CopyStickEndToEnd::StickSettingsWhileOpen() {
  SCOPED_TRACE("the stick's settings");
  e2e::User& u = user();
  u.WaitWindow(QStringLiteral("CMainFrame"));
  EXPECT_EQ(u.Row(kList, QStringLiteral("100")).texts, (QStringList{"100", "", ""}));
  EXPECT_EQ(CommSettings(), (QStringList{"1", "9600", Pick("无校验", "None"), "8", "2", "RTU"}));
}

// A .par file imported, a value edited in the list, the rows exported as
// .par and as a sheet; each file read back holds the edited rows and the
// header words, and importing the sheet after the original file shows the
// edit again.
void CopyStickEndToEnd::FilesRoundTrip() {
  SCOPED_TRACE(".par and sheet files");
  e2e::User& u = user();
  const QString original = workDir() + QStringLiteral("/stick.par");
  const std::vector<FileRow> rows = Rows();
  ASSERT_TRUE(stick::SaveStickParFile(original, rows, kHeader).ok());
  const QString imported = Pick("导入成功！", "Import success!");
  const QString exported = Pick("导出成功！", "Data export successfully!");

  u.Click(QStringLiteral("1602"));
  ChooseFile(original);
  EXPECT_EQ(u.Answer(), imported);
  EXPECT_EQ(RowTexts("F001"), (QStringList{"2", "F001", "50"}));
  EXPECT_TRUE(u.HasEntry(kList, QStringLiteral("12")));
  EXPECT_FALSE(u.HasEntry(kList, QStringLiteral("13"))) << "the file's twelve rows replace the hundred";

  u.DoubleClickEntry(kList, QStringLiteral("50"));
  for (const char* key : {"ctrl+a", "6", "0", "Return"}) u.Press(QString::fromUtf8(key));
  EXPECT_EQ(Value("F001", "60"), "60");
  std::vector<FileRow> edited = rows;
  edited[1].value = QStringLiteral("60");

  const QString par = workDir() + QStringLiteral("/edited.par");
  u.Click(QStringLiteral("1603"));
  ChooseFile(par);
  EXPECT_EQ(u.Answer(), exported);
  const stick::FileContent parBack = stick::LoadStickParFile(par);
  ASSERT_TRUE(parBack.ok());
  EXPECT_EQ(parBack.rows, edited);
  EXPECT_EQ(parBack.header, kHeader);

  const QString xls = workDir() + QStringLiteral("/edited.xls");
  u.Click(QStringLiteral("1603"));
  ChooseFile(xls);
  EXPECT_EQ(u.Answer(), exported);
  const stick::FileContent sheetBack = stick::LoadStickSheet(xls, static_cast<uint8_t>(Pick("0", "1").toInt()));
  ASSERT_TRUE(sheetBack.ok()) << sheetBack.detail.toStdString();
  EXPECT_EQ(sheetBack.rows, edited);
  EXPECT_EQ(sheetBack.header, kHeader);

  // The original again (the edit gone), then the sheet (the edit back).
  u.Click(QStringLiteral("1602"));
  ChooseFile(original);
  EXPECT_EQ(u.Answer(), imported);
  EXPECT_EQ(Value("F001", "50"), "50");
  u.Click(QStringLiteral("1602"));
  ChooseFile(xls);
  EXPECT_EQ(u.Answer(), imported);
  EXPECT_EQ(Value("F001", "60"), "60");
  EXPECT_EQ(RowTexts("F011"), (QStringList{"12", "F011", "111"}));
}

void CopyStickEndToEnd::UploadOnTheStickPort() {
  SCOPED_TRACE("upload");
  e2e::User& u = user();
  u.Click(QStringLiteral("1600"));
  // The stick's port opens (a port that does not gives its own message
  // first); the probe's type guard refuses: the run mode has no drive
  // identified for the project.
  EXPECT_EQ(u.Answer(), Pick("当前工程与驱动器类型不匹配！", "The current project does not match the drive type!"));
  EXPECT_EQ(u.Answer(), Pick("通讯异常！", "Communication Error!"));
  EXPECT_TRUE(u.Answer().startsWith(Pick("请断开与设备的连接，重新插拔拷贝U盘", "Please disconnect device and reinsert")));
  EXPECT_EQ(Value("F001", "60"), "60") << "the list stays as it was";
}

void CopyStickEndToEnd::ClosingGivesTheProjectsSettingsBack() {
  SCOPED_TRACE("closing the page");
  e2e::User& u = user();
  u.CloseTab(QStringLiteral("MdiTabs"), Pick("拷贝U盘", "Copy stick"));
  u.Wait(QStringLiteral("the page closed"), [&] { return !u.Shown(kList); });
  EXPECT_EQ(CommSettings(), (QStringList{"5", "19200", Pick("偶校验", "Even"), "7", "1", "ASCII"}));
}

void CopyStickEndToEnd::RunMode(int language) {
  e2e::ProjectLine line;
  line.port = cloud().SerialPath(kInverterPort);
  ASSERT_FALSE(line.port.isEmpty());
  line.station = 5;
  line.baud = 19200;
  line.parity = 2;
  line.protocol = 0;
  line.dataBits = 7;
  line.stopBits = 1;
  StartInRunMode(language, 2, line);
  StickSettingsWhileOpen();
  FilesRoundTrip();
  UploadOnTheStickPort();
  ClosingGivesTheProjectsSettingsBack();
}

// Command 32985 on the demo QX71: a backup shows the drive's values, a
// value edited in the list and a register changed at the drive since are
// both as the list has them after the restore; the rows go to .par and
// sheet files and come back from the sheet.
void CopyStickEndToEnd::BackupEditRestoreAndFiles() {
  SCOPED_TRACE("backup and restore dialog");
  e2e::User& u = user();
  cloud().SetRegister(kInverterPort, 0x0108, 8765);  // F108: a value no other cell shows
  u.Click(QStringLiteral("32985"));
  u.WaitWindow(QStringLiteral("CUDCopyDlg"));
  EXPECT_EQ(Transfer(QStringLiteral("1593")), Pick("参数备份成功！", "Parameters backup successfully!"));
  EXPECT_EQ(Value("F108", "8765"), "8765");
  EXPECT_EQ(Value("F201", "4"), "4");

  u.DoubleClickEntry(kList, QStringLiteral("8765"));
  for (const char* key : {"ctrl+a", "5", "6", "7", "8", "Return"}) u.Press(QString::fromUtf8(key));
  EXPECT_EQ(Value("F108", "5678"), "5678");
  cloud().SetRegister(kInverterPort, 0x0201, 9);  // changed at the drive since the backup
  EXPECT_EQ(Transfer(QStringLiteral("1594")), Pick("参数还原成功!", "Parameters restore successfully!"));
  EXPECT_EQ(cloud().Register(kInverterPort, 0x0108), 5678);
  EXPECT_EQ(cloud().Register(kInverterPort, 0x0201), 4);

  const QString par = workDir() + QStringLiteral("/backup.par");
  const QString xls = workDir() + QStringLiteral("/backup.xls");
  for (const QString& file : {par, xls}) {
    u.Click(QStringLiteral("1596"));
    ChooseFile(file);
    EXPECT_EQ(u.Answer(), Pick("导出成功！", "Data export successfully!"));
  }
  const stick::FileContent parBack = stick::LoadStickParFile(par);
  ASSERT_TRUE(parBack.ok());
  const stick::FileContent sheetBack = stick::LoadStickSheet(xls, static_cast<uint8_t>(Pick("0", "1").toInt()));
  ASSERT_TRUE(sheetBack.ok()) << sheetBack.detail.toStdString();
  EXPECT_EQ(sheetBack.rows, parBack.rows);
  EXPECT_EQ(sheetBack.header, parBack.header);
  ASSERT_TRUE(parBack.header.has_value());
  EXPECT_EQ(parBack.header->size(), 10u);
  const auto f108 = std::find_if(parBack.rows.begin(), parBack.rows.end(),
                                 [](const FileRow& r) { return r.code == QStringLiteral("F108"); });
  ASSERT_NE(f108, parBack.rows.end());
  EXPECT_EQ(f108->value, "5678");

  // Another value in the list, then the sheet read back: the file's.
  u.DoubleClickEntry(kList, QStringLiteral("5678"));
  for (const char* key : {"ctrl+a", "4", "3", "2", "1", "Return"}) u.Press(QString::fromUtf8(key));
  EXPECT_EQ(Value("F108", "4321"), "4321");
  u.Click(QStringLiteral("1595"));
  ChooseFile(xls);
  EXPECT_EQ(u.Answer(), Pick("导入成功！", "Import success!"));
  EXPECT_EQ(Value("F108", "5678"), "5678");
  u.PressIn(QStringLiteral("CUDCopyDlg"), QStringLiteral("Escape"));
  u.WaitWindowGone(QStringLiteral("CUDCopyDlg"));
}

// Without its parameter table the dialog offers the cloud backup list
// (1598): the demo user's backups are listed, one restored to the drive,
// one deleted and gone after a refresh.
void CopyStickEndToEnd::CloudBackupList() {
  SCOPED_TRACE("cloud backup list");
  e2e::User& u = user();
  constexpr int kServoPort = 2;
  const uint16_t saved = cloud().Register(kServoPort, 0x0009);  // Po009 as the backups hold it
  cloud().SetRegister(kServoPort, 0x0009, static_cast<uint16_t>(saved + 11));
  u.Click(QStringLiteral("32985"));
  EXPECT_EQ(u.Answer(), Pick("读取功能码信息失败!", "Read function code information failed!"));
  u.WaitWindow(QStringLiteral("CUDCopyDlg"));
  u.Click(QStringLiteral("1598"));
  u.WaitWindow(QStringLiteral("CUDCopy2Dlg"));
  const QString list = QStringLiteral("2520");
  for (const char* name : {"demo-backup-001", "demo-backup-002", "demo-backup-003"})
    EXPECT_EQ(u.Row(list, QString::fromUtf8(name)).texts.value(1), name);

  std::size_t mark = cloud().Mark();
  u.ClickEntry(list, QStringLiteral("demo-backup-002"));
  u.Click(QStringLiteral("2518"));
  EXPECT_EQ(u.Answer(), Pick("数据还原成功！", "Data restore successfully!"));
  EXPECT_EQ(cloud().LinesSince(mark),
            std::vector<std::string>{
                "POST /orvan/restore2 name=13800138000&dtuId=20240001&portId=2&filename=demo-backup-002"});
  EXPECT_EQ(cloud().Register(kServoPort, 0x0009), saved);

  u.ClickEntry(list, QStringLiteral("demo-backup-003"));
  u.Click(QStringLiteral("2519"));
  EXPECT_EQ(u.Answer(), Pick("文件删除成功！", "File deletion successfully!"));
  u.Click(QStringLiteral("2517"));
  EXPECT_EQ(u.Answer(), Pick("备份文件信息读取成功！", "Backup file information read successfully!"));
  EXPECT_FALSE(u.HasEntry(list, QStringLiteral("demo-backup-003")));
  EXPECT_TRUE(u.HasEntry(list, QStringLiteral("demo-backup-001")));
  u.PressIn(QStringLiteral("CUDCopy2Dlg"), QStringLiteral("Escape"));
  u.WaitWindowGone(QStringLiteral("CUDCopy2Dlg"));
  u.PressIn(QStringLiteral("CUDCopyDlg"), QStringLiteral("Escape"));
  u.WaitWindowGone(QStringLiteral("CUDCopyDlg"));
}

// Two starts: the backup list shows only where the parameter table cannot
// be read (here a servo table's rows fail to read), and the inverter's
// dialog needs its table.
void CopyStickEndToEnd::ProjectMode(int language) {
  StartProgram(language, 100, QStringLiteral("QX71"));
  ConnectThroughCloud(e2e::kDemoInverterPort);
  BackupEditRestoreAndFiles();
  // The servo tables stay in the database's layout, but reading one fails.
  ChangeDatabase(QStringLiteral(
      "ALTER TABLE spara RENAME TO spara_rows; CREATE VIEW spara AS SELECT getter, seq, slot, code, name, text3, "
      "unit, ctrlmode, minimum, maximum, def, mode, grp, reg, abs(-9223372036854775807 - 1) AS size, int3 "
      "FROM spara_rows;"));
  StartProgram(language, 0, QStringLiteral("VT31"));
  ConnectThroughCloud(QStringLiteral("伺服 VT31"));
  CloudBackupList();
}

TEST_F(CopyStickEndToEnd, ProjectModeInChinese) { ProjectMode(kChinese); }
TEST_F(CopyStickEndToEnd, ProjectModeInEnglish) { ProjectMode(kEnglish); }

TEST_F(CopyStickEndToEnd, RunModeInChinese) { RunMode(kChinese); }
TEST_F(CopyStickEndToEnd, RunModeInEnglish) { RunMode(kEnglish); }

}  // namespace
