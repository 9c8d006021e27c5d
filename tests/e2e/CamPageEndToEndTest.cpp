// The electronic cam page in the real Velmora under an X server, driven as
// a user drives it on the demo servo (port 2, through the cloud): a table
// imported, points edited and refused, curves drawn with and without their
// rings, zoomed and shifted by keys and restored and cleared from the chart
// menu, exported and imported again, a bad file refused without a change,
// the table downloaded into the simulated drive, and closing with a changed
// table asks, where Cancel keeps the page. One program run per language.
#include "e2e/support/ProgramTest.h"
#include "support/CloudRequestLines.h"
#include "support/Utf8.h"

#include <QDir>
#include <QFile>
#include <QStringList>

namespace {

using e2e::FileBytes;
using e2e::kChinese;
using e2e::kEnglish;

constexpr int kCamServoPort = 2;  // the demo DTU's VT31 (servo 0), station 2

// A line holds master, slave and a third value, with a space before the CRLF. The export is
// compared byte for byte, so that space and the line ending matter. The second table differs in
// its last slave value, 1700 for 1600.
const QByteArray kSquares("0 0 0 \r\n100 100 0 \r\n200 400 0 \r\n300 900 0 \r\n400 1600 7 \r\n");
const QByteArray kEdited("0 0 0 \r\n100 100 0 \r\n200 400 0 \r\n300 900 0 \r\n400 1700 7 \r\n");

// Both languages share Run; Pick chooses the text for the language the program was started in.
// Controls are addressed by their numeric names, which do not change with the language.
class CamPageEndToEnd : public e2e::ProgramTest {
 protected:
  // The file is closed when f goes out of scope on return, so the bytes are written out before the
  // program is told to open the path. A failed write marks the test but does not stop it.
  QString File(const char* name, const QByteArray& bytes) {
    const QString path = workDir() + u'/' + QString::fromLatin1(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size());
    return path;
  }
  // A command of the list's menu.
  void ListCommand(const char* zh, const char* en) {
    user().RightClick(QStringLiteral("1000"));
    user().ClickEntry(QStringLiteral("camListMenu"), Pick(zh, en));
  }
  // The menu is opened on chart 1001, but its commands reach the other charts too: the zoom is
  // confirmed on 1002 and the clearing on 1003.
  void ChartCommand(const char* zh, const char* en) {
    user().RightClick(QStringLiteral("1001"));
    user().ClickEntry(QStringLiteral("camChartMenu"), Pick(zh, en));
  }
  // Column `col` of the list row numbered `number`.
  QString Cell(const char* number, int col) {
    return user().Row(QStringLiteral("1000"), QLatin1String(number)).texts.value(col);
  }
  QString Ranges(const char* chart) { return user().Property(QLatin1String(chart), QStringLiteral("shownRanges")); }
  // The charts may change some time after the command, so the value is waited for rather than read
  // once. The text passed to Wait names chart, key and expected value.
  void WaitProperty(const char* chart, const char* key, const QString& value) {
    user().Wait(QStringLiteral("%1 %2 = %3").arg(QLatin1String(chart), QLatin1String(key), value),
                [&] { return user().Property(QLatin1String(chart), QLatin1String(key)) == value; });
  }

  void Run();
};

// The steps build on each other: the edit needs the imported table, the export needs the edit, and
// the download and the closing need the exported file's table. Moving or dropping a step changes
// what the later ones find. SCOPED_TRACE names the step in a failure.
void CamPageEndToEnd::Run() {
  e2e::User& u = user();
  u.OpenTreePage({Pick("运动控制", "Motion control"), Pick("电子凸轮", "Electronic cam")});
  EXPECT_EQ(Cell("1", 1), QStringLiteral("0"));

  {
    SCOPED_TRACE("import");
    const QString squares = File("squares.ecam", kSquares);
    ListCommand("导入", "Import");
    ChooseFile(squares);
    EXPECT_EQ(u.Answer(), Pick("导入成功！", "Import success!"));
    EXPECT_EQ(Cell("5", 2), QStringLiteral("1600"));
    // The title takes the name of the imported file without its extension; the export below
    // changes it in the same way.
    EXPECT_EQ(u.Property(QStringLiteral("CMainFrame"), QStringLiteral("windowTitle")), QStringLiteral("OrvanECAM-squares"));
  }
  {
    SCOPED_TRACE("edit and refusals");
    // The cell is picked by its text, so the text has to occur once in the table. 1600 and 900 do;
    // 100 is both master and slave of the second point.
    u.DoubleClickEntry(QStringLiteral("1000"), QStringLiteral("1600"));
    u.WaitWindow(QStringLiteral("CBoxEditDlg"));
    u.Type(QStringLiteral("1880"), QStringLiteral("1700"));
    u.Click(QStringLiteral("1"));
    u.WaitWindowGone(QStringLiteral("CBoxEditDlg"));
    EXPECT_EQ(Cell("5", 2), QStringLiteral("1700"));
    // A master another point holds.
    u.DoubleClickEntry(QStringLiteral("1000"), QStringLiteral("900"));
    u.WaitWindow(QStringLiteral("CBoxEditDlg"));
    // A negative master is refused while the dialog is open: the field returns to 300 and the
    // dialog stays, so the next value is typed into the same window.
    u.Type(QStringLiteral("1879"), QStringLiteral("-1"));
    u.Click(QStringLiteral("1"));
    EXPECT_EQ(u.Answer(), Pick("主轴坐标需为正整数，请重新输入！", "The range of principle axis value is 0～2147483648, Please enter again!"));
    EXPECT_EQ(u.Text(QStringLiteral("1879")), QStringLiteral("300"));
    // 100 is the master of row 2. Unlike the negative value, this is refused after the dialog has
    // closed, so the test waits for the window to go before it answers the message. That message
    // is Chinese in both languages, hence no Pick.
    u.Type(QStringLiteral("1879"), QStringLiteral("100"));
    u.Click(QStringLiteral("1"));
    u.WaitWindowGone(QStringLiteral("CBoxEditDlg"));
    EXPECT_EQ(u.Answer(), QStringLiteral("主轴已存在该坐标！"));
    EXPECT_EQ(Cell("4", 1), QStringLiteral("300"));
  }
  {
    SCOPED_TRACE("curves, keys and the chart menu");
    ListCommand("生成曲线(无标注)", "Curve creation(no label)");
    WaitProperty("1001", "seriesCount", QStringLiteral("1"));
    // Masters run from 0 to 400, which gives 401 points at one per unit with both ends counted.
    // The curve alone is one series; with rings this table of five points has six.
    WaitProperty("1001", "pointCount", QStringLiteral("401"));
    ListCommand("生成曲线", "Curve creation");
    WaitProperty("1002", "seriesCount", QStringLiteral("6"));
    const QString restored = Ranges("1001");
    // The string starts with the limits of the master axis, here 0 to 400 with a margin of 2 on
    // both sides. The trailing space in the prefix keeps 402 from matching a longer number.
    EXPECT_TRUE(restored.startsWith(QStringLiteral("-2 402 "))) << restored.toStdString();
    // Prior is the X name of Page Up. Zooming in keeps the centre at 200 and takes 0.6 of the
    // width: 404 becomes 242.4, so the limits are 78.8 and 321.2.
    u.Press(QStringLiteral("Prior"));
    u.Wait(QStringLiteral("zoomed"), [&] { return Ranges("1001").startsWith(QStringLiteral("78.8 321.2 ")); });
    // Left adds a twentieth of the shown width to both limits: 242.4 / 20 = 12.12, so 78.8 becomes
    // 90.92 and 321.2 becomes 333.32.
    u.Press(QStringLiteral("Left"));
    u.Wait(QStringLiteral("shifted"), [&] { return Ranges("1003").startsWith(QStringLiteral("90.92 333.32 ")); });
    ChartCommand("恢复", "Restore");
    u.Wait(QStringLiteral("restored"), [&] { return Ranges("1001") == restored; });
    // The same from the chart menu: zoom out, then down.
    ChartCommand("缩小\tPgDn", "Zoom out\tPgDn");
    // Zooming out divides the width by 0.6: 404 becomes 673.333 around 200, which gives -136.667
    // and 536.667.
    u.Wait(QStringLiteral("zoomed out"), [&] { return Ranges("1002").startsWith(QStringLiteral("-136.667 536.667 ")); });
    const QString zoomedOut = Ranges("1001");
    ChartCommand("下移\t↓", "Shift down\t↓");
    u.Wait(QStringLiteral("shifted down"), [&] { return Ranges("1001") != zoomedOut; });
    // Shifting down must leave the master axis alone, so the first two limits stay and the change
    // seen above comes from the rest of the string.
    EXPECT_TRUE(Ranges("1001").startsWith(QStringLiteral("-136.667 536.667 "))) << Ranges("1001").toStdString();
    ChartCommand("恢复", "Restore");
    u.Wait(QStringLiteral("restored again"), [&] { return Ranges("1001") == restored; });
    ChartCommand("清空", "Clear");
    WaitProperty("1001", "seriesCount", QStringLiteral("1"));
    // Clearing leaves a flat line at zero from 0 to 1000 in place of the curve, which is why one
    // series remains.
    EXPECT_EQ(u.Property(QStringLiteral("1003"), QStringLiteral("firstLine")), QStringLiteral("0.00,0.00 1000.00,0.00"));
  }
  {
    SCOPED_TRACE("export, import again, a bad file");
    const QString out = workDir() + QStringLiteral("/edited.ecam");
    ListCommand("导出", "Export");
    ChooseFile(out);
    // The export shows no message to wait for, so its end is recognised by the file's content.
    EXPECT_EQ(e2e::EventuallyFileBytes(out, kEdited), kEdited);
    EXPECT_EQ(u.Property(QStringLiteral("CMainFrame"), QStringLiteral("windowTitle")), QStringLiteral("OrvanECAM-edited"));
    ListCommand("导入", "Import");
    ChooseFile(out);
    EXPECT_EQ(u.Answer(), Pick("导入成功！", "Import success!"));
    EXPECT_EQ(Cell("5", 2), QStringLiteral("1700"));
    // The first line is valid and the second is not, which fixes the line number in the message,
    // counted from 1. It also shows that rows read before the error do not reach the list.
    const QString bad = File("bad.ecam", "0 0 0 \r\n10 x 0 \r\n");
    ListCommand("导入", "Import");
    ChooseFile(bad);
    EXPECT_EQ(u.Answer(), Pick("数据文件读取失败！（第2行）", "Data file read failed! (line 2)"));
    EXPECT_EQ(Cell("5", 2), QStringLiteral("1700"));
    EXPECT_FALSE(u.HasEntry(QStringLiteral("1000"), QStringLiteral("10")));
  }
  {
    SCOPED_TRACE("download");
    // Taken before the command, so the comparison covers just the requests of this download.
    const std::size_t mark = cloud().Mark();
    ListCommand("下载", "Download");
    u.WaitWindow(QStringLiteral("CDlgDownLoad"));
    u.Click(QStringLiteral("1005"));
    EXPECT_EQ(u.Answer(), Pick("参数下载成功!", "Parameters download successfully!"));
    using testsupport::ScanRead;
    using testsupport::WriteCodes;
    // The comparison is exact, so an extra request or another order fails. Each value takes two
    // registers, low word first: 1700 is 06A4,0000. Five points need 20 registers, sent as two
    // writes of ten, and the second starts at 04B0 + 0A = 04BA. The split falls inside the third
    // point: its master 200 ends the first write and its slave 400 opens the second. The last
    // request carries the point count, 5.
    EXPECT_EQ(cloud().LinesSince(mark),
              (std::vector<std::string>{
                  ScanRead(kCamServoPort, "64"), WriteCodes(kCamServoPort, "04AF", "0001"),
                  WriteCodes(kCamServoPort, "04B0", "0000,0000,0000,0000,0064,0000,0064,0000,00C8,0000"),
                  WriteCodes(kCamServoPort, "04BA", "0190,0000,012C,0000,0384,0000,0190,0000,06A4,0000"),
                  WriteCodes(kCamServoPort, "03F7", "0005,0000,0001")}));
    // 04C2 is eight registers after 04BA, the low word of the last slave value, so 06A4 shows that
    // the edited 1700 arrived.
    EXPECT_EQ(cloud().Register(kCamServoPort, 0x04C2), 0x06A4);
    EXPECT_EQ(cloud().Register(kCamServoPort, 0x03F7), 5);
    // The table the simulated servo stored: the count, then master and slave of each point.
    EXPECT_EQ(cloud().DriveCommand(kCamServoPort, "cam"), "5 0 0 100 100 200 400 300 900 400 1700");
  }
  {
    SCOPED_TRACE("a table of wide masters: one form of number along the master axis");
    const QString wide = File("wide.ecam", "0 0 0 \r\n375000 100 0 \r\n750000 400 0 \r\n1125000 900 0 \r\n1500000 1600 0 \r\n");
    ListCommand("导入", "Import");
    ChooseFile(wide);
    EXPECT_EQ(u.Answer(), Pick("导入成功！", "Import success!"));
    ListCommand("生成曲线(无标注)", "Curve creation(no label)");
    for (const char* chart : {"1001", "1002", "1003"}) {
      // A general number format with six digits would print 500000 but turn 1000000 into 1e+06,
      // mixing two forms on one axis. The labels must stay plain digits on all three charts.
      WaitProperty(chart, "axisLabels", QStringLiteral("0|500000|1000000|1500000"));
    }
    const QString shots = qEnvironmentVariable("VELMORA_BIN_DIR") + QStringLiteral("/../screenshots");
    QDir().mkpath(shots);
    // The language is part of the file name, so the second run does not overwrite the picture of
    // the first.
    u.SaveScreen(QStringLiteral("%1/velmora-cam-wide-masters-%2.png").arg(shots, Pick("zh", "en")));
    // The edited table back for the steps after.
    ListCommand("导入", "Import");
    ChooseFile(workDir() + QStringLiteral("/edited.ecam"));
    EXPECT_EQ(u.Answer(), Pick("导入成功！", "Import success!"));
    EXPECT_EQ(Cell("5", 2), QStringLiteral("1700"));
  }
  {
    SCOPED_TRACE("close");
    // The added row repeats the last master, 400, and leaves the table changed, which is what
    // makes closing ask.
    ListCommand("添加单行", "Add single row");
    EXPECT_EQ(Cell("6", 1), QStringLiteral("400"));
    u.RightClickEntry(QStringLiteral("MdiTabs"), Pick("电子凸轮", "Electronic cam"));
    u.WaitWindow(QStringLiteral("QMenu"));  // the keys go to the menu once it is open
    // With nothing selected yet, Up goes to the last entry of the menu, so this step depends on
    // the closing command being there.
    u.Press(QStringLiteral("Up"));
    u.Press(QStringLiteral("Return"));
    EXPECT_EQ(u.Answer(QStringLiteral("Cancel")), Pick("是否保存当前数据", "Save current data or not?"));
    // The list must still be shown, since Cancel gives up the closing and not just the saving.
    EXPECT_TRUE(u.Shown(QStringLiteral("1000")));
  }
}

// The program has to be started and connected before Run, because the download needs the simulated
// drive behind the cloud.
TEST_F(CamPageEndToEnd, ServoInChinese) {
  StartProgram(kChinese, 0, U("VT31"));
  ConnectThroughCloud(U("伺服 VT31"));
  Run();
}

// The device name stays Chinese here as well; it is the drive's own entry and is not chosen
// through Pick.
TEST_F(CamPageEndToEnd, ServoInEnglish) {
  StartProgram(kEnglish, 0, U("VT31"));
  ConnectThroughCloud(U("伺服 VT31"));
  Run();
}

}  // namespace
