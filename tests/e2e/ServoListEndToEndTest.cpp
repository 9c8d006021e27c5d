// The servo parameter list in the real Velmora under an X server, driven as
// a user drives it against the cloud stand-in's simulated servos: the VT31
// (model 0) behind the demo DTU's port 2, the VT31-E (model 1) behind port
// 10 and the VN26 (model 2, Chinese only) behind port 32, each project
// opened in turn through the open dialog. Per model: the project's values,
// the group filter, the editors of each kind the model has, Upload, Compare
// and Download with their requests, special codes, colours and messages.
// Besides: the transfers' refusals (no drive connected, the oscilloscope
// streaming over the VT31-E project's serial line, a fault, the status
// scan, a project of another model than the drive's), the
// backup-and-restore dialog, and a server that stops while the transfer
// dialog is open. One program run per language.
#include "e2e/support/ProgramTest.h"
#include "e2e/support/Projects.h"
#include "support/CloudRequestLines.h"

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>
#include "support/Utf8.h"
#include "e2e/support/ListColours.h"

namespace {

using e2e::kChinese;
using e2e::kEnglish;
using testsupport::ScanRead;
using testsupport::ScanWrite;
using Lines = std::vector<std::string>;

// The demo DTU's ports of the three servo models.
constexpr int kServoListPort = 2;     // VT31, model 0
constexpr int kPortE = 10;   // VT31-E, model 1
constexpr int kPortN = 32;   // VN26, model 2
const QString kServoList = QStringLiteral("1112");
// Cell colours of the value column.
using e2e::kGreen;
using e2e::kWhite;
using e2e::kYellow;
constexpr int kValue = 3;

class ServoListEndToEnd : public e2e::ProgramTest {
 protected:
  // The VT31-E project names a serial line to it, which the oscilloscope
  // streams over.
  ServoListEndToEnd() { ServeOnSerial({kPortE}); }
  void Run(int language);

  e2e::RowShown Row(const char* code) { return user().Row(kServoList, U(code)); }
  // A cell of a row once it shows `want` (the page updates the list after
  // its dialogs close), or what it shows after the long bound.
  QString Value(const char* code, const QString& want) {
    return e2e::Eventually([&] { return Row(code).texts.value(kValue); }, want);
  }
  QString Colour(const char* code, const QString& want) {
    return e2e::Eventually([&] { return Row(code).colours.value(kValue); }, want);
  }
  QString Check(const char* code, const QString& want) {
    return e2e::Eventually([&] { return Row(code).check; }, want);
  }
  // Ticks a row as a user does: its code cell, then the check box's cell
  // with Home, then Space (a row ticked already stays as it is).
  void Tick(const char* code) {
    e2e::User& u = user();
    if (Row(code).check == u"2") return;
    u.ClickEntry(kServoList, U(code));
    u.Press(QStringLiteral("Home"));
    u.Press(QStringLiteral("space"));
    EXPECT_EQ(Check(code, "2"), "2") << code;
  }
  // Start in the transfer dialog; the message the run ends with; the
  // dialog closes itself.
  QString Transfer(const QString& command) {
    return user().RunInDialog(command, QStringLiteral("CSParaUpDlg"), QStringLiteral("1954"));
  }
  // A transfer that ends saying `says`; the cloud requests it made.
  Lines TransferRequests(const QString& command, const QString& says) {
    const std::size_t mark = cloud().Mark();
    EXPECT_EQ(Transfer(command), says) << command.toStdString();
    return cloud().LinesSince(mark);
  }

  // A group of the list's context menu; with `hidden`, waits until that
  // row is filtered out.
  void ShowGroup(const QString& group, const char* hidden = nullptr) {
    e2e::User& u = user();
    u.RightClick(kServoList);
    u.ClickEntry(QStringLiteral("表右键操作"), group);
    if (hidden)
      u.Wait(U(hidden) + QStringLiteral(" filtered out"), [&] { return !u.HasEntry(kServoList, U(hidden)); });
  }
  // A number typed into a row's editor outside its range is refused with
  // the range message; `taken` typed then is taken with OK.
  void TypeRefusedThenTaken(const char* code, const char* refused, const char* taken) {
    e2e::User& u = user();
    u.DoubleClickEntry(kServoList, U(code));
    u.WaitWindow(QStringLiteral("CSParaSet1"));
    u.Type(QStringLiteral("1135"), U(refused));
    u.Click(QStringLiteral("1"));
    EXPECT_EQ(u.Answer(), Pick("请按设定范围输入正确的数值！", "Please input correct value according to setting range."))
        << code;
    u.Type(QStringLiteral("1135"), U(taken));
    u.Click(QStringLiteral("1"));
    u.WaitWindowGone(QStringLiteral("CSParaSet1"));
  }

  void OpenList() { user().OpenTreePage({Pick("设备", "Device"), Pick("功能码列表", "Parameter list")}); }
  // The message a command's refusal shows.
  QString Refusal(const QString& command) {
    user().Click(command);
    return user().Answer();
  }
  // Upload refused again and again while it says `now`: what it says then
  // (the status scan changes the flags between two of its refreshes).
  QString RefusalOtherThan(const QString& now) {
    const auto deadline = std::chrono::steady_clock::now() + e2e::kLongWait;
    for (;;) {
      const QString said = Refusal(QStringLiteral("1081"));
      if (said != now || std::chrono::steady_clock::now() > deadline) return said;
    }
  }
  // A new project of `model` with its table's defaults, beside the first;
  // with the serial line of a port served on one (`serialPort`).
  QString WriteProject(uint16_t model, const char* device, int serialPort = 0) {
    const QString path = workDir() + QStringLiteral("/") + U(device) + QStringLiteral(".vpj");
    const QString db = qEnvironmentVariable("VELMORA_BIN_DIR") + QStringLiteral("/Data/Data.db");
    e2e::ProjectLine line;
    if (serialPort) {
      line.port = cloud().SerialPath(serialPort);
      line.station = serialPort;
    }
    // The VN26 has its table in Chinese only.
    if (!e2e::WriteNewProjectWithTable(path, model, U(device), model == 2 ? kChinese : language_, db, line))
      throw e2e::Failure("cannot write the project " + path.toStdString());
    return path;
  }
  // Opens a project through the open dialog; the open one, changed, is not
  // saved. What the opening says, if anything (`says`).
  void OpenProject(const QString& path, bool changed, const QString& says = {}) {
    e2e::User& u = user();
    u.Click(QStringLiteral("32772"));
    u.WaitWindow(QStringLiteral("QFileDialog"));
    u.ChooseFile(path);
    if (changed) {
      EXPECT_EQ(u.Answer("No"), Pick("是否保存当前工程?", "Do you want to save the current project?"));
    }
    if (!says.isEmpty()) {
      EXPECT_EQ(u.Answer(), says);
    }
    u.WaitWindowGone(QStringLiteral("QFileDialog"));
  }
  // Another port of the chosen DTU through the DTU settings, then Device
  // Connect.
  void ConnectPort(const QString& portName) {
    e2e::User& u = user();
    u.Click(QStringLiteral("33039"));
    u.WaitWindow(QStringLiteral("CDevInfoDlg"));
    u.DoubleClickEntry(QStringLiteral("2501"), portName);
    EXPECT_EQ(u.Answer(), Pick("设备连接成功！", "Device connection successfully!"));
    u.WaitWindowGone(QStringLiteral("CDevInfoDlg"));
    u.Click(QStringLiteral("33004"));
    EXPECT_EQ(u.Answer(), Pick("设备连接成功！", "Device connection successfully!"));
  }
  // Opens a row's editor, makes the choices (combo, entry) and types the
  // texts (edit, text) given, then OK. A choice is of an entry other than
  // the one shown: only a change tells that the list took the click. The
  // editor's captions and lists show their texts whole, the lists each of
  // their entries on one line.
  struct Choice {
    const char* control;
    QString entry;
  };
  void Edit(const char* code, const char* editor, const std::vector<Choice>& choices, bool typed = false) {
    e2e::User& u = user();
    u.DoubleClickEntry(kServoList, U(code));
    u.WaitWindow(U(editor));
    // Each editor's captions and lists (CSParaSet1's list: the choices').
    static const std::map<std::string, std::vector<const char*>> kShown = {
        {"CSParaSet1", {"1133"}},
        {"CSParaSet2", {"1138", "1140", "1139", "1786", "2074"}},
        {"CSParaSet3", {"1151", "1152", "1153", "1145", "1146", "2075", "1865", "1788", "1868"}}};
    std::vector<const char*> whole = kShown.at(editor);
    if (!typed && std::string(editor) == "CSParaSet1")
      for (const Choice& c : choices) whole.push_back(c.control);
    for (const char* name : whole) EXPECT_EQ(u.Cut(U(name)), std::nullopt) << code << " " << editor << " " << name;
    for (const Choice& c : choices) {
      if (typed) {
        u.Type(U(c.control), c.entry);
      } else {
        EXPECT_NE(u.Text(U(c.control)), c.entry) << code;
        u.Choose(U(c.control), c.entry);
      }
    }
    u.Click(QStringLiteral("1"));
    u.WaitWindowGone(U(editor));
  }
  // The comparison listing after a Compare of the ticked rows; `rows`: the
  // texts of some of its rows by code. Closed with Escape.
  void Compares(std::size_t reads, const std::vector<QStringList>& rows) {
    e2e::User& u = user();
    const std::size_t mark = cloud().Mark();
    u.Click(QStringLiteral("1905"));
    u.WaitWindow(QStringLiteral("CSParaUpDlg"));
    u.Click(QStringLiteral("1954"));
    u.WaitWindow(QStringLiteral("CSParaCompare"));
    EXPECT_EQ(cloud().LinesSince(mark).size(), reads);
    for (const QStringList& r : rows) EXPECT_EQ(u.Row(QStringLiteral("SPARACP"), r.value(1)).texts, r);
    EscapeFrom(QStringLiteral("CSParaCompare"));
  }
  // Escape in `window`, focused first (without a window manager the X
  // focus can stay on the main window after a message box closes), until it
  // is gone.
  void EscapeFrom(const QString& window) {
    user().PressIn(window, QStringLiteral("Escape"));
    user().WaitWindowGone(window);
  }
  QString Same() const { return Pick("一致", "Same"); }
  QString Different() const { return Pick("不一致", "Different"); }

  void RefusesWithoutDrive();
  void ShowsTheProjectAndFilters();
  void UploadsAndCompares();
  void EditsEachKind();
  void Downloads();
  void BackupAndRestoreDialog();
  void RefusesWhileTheStatusScanRuns();
  void RefusesAnotherModelsDrive(const char* code);
  void RefusesWhileTheScopeRuns();
  void Model1();
  void Model2();
  void StoppedServerClosesTheDialog();

  int language_ = kChinese;
  int port_ = kServoListPort;
};

// Before Device Connect every transfer says so.
void ServoListEndToEnd::RefusesWithoutDrive() {
  SCOPED_TRACE("no drive");
  OpenList();
  for (const char* command : {"1081", "1905", "1080"})
    EXPECT_EQ(Refusal(U(command)), Pick("请连接驱动器！", "Please Connect With drive!")) << command;
}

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

  ShowGroup(Pick("位置参数", "Position parameters"), "Po009");
  EXPECT_EQ(Value("Po300", "b1000"), "b1000");
  ShowGroup(Pick("全部参数", "All parameters"));
  EXPECT_EQ(Value("Po009", "100"), "100");
}

// Upload reads the ticked rows in list order (a 32-bit one word by word)
// and paints the changed values green; Compare reads again into its
// listing and leaves the list as it was.
void ServoListEndToEnd::UploadsAndCompares() {
  SCOPED_TRACE("upload and compare");
  cloud().SetRegister(port_, 0x0002, 2);                  // Po002
  cloud().SetRegisters(port_, 0x000F, {0x49F0, 0x0002});  // Po015 = 150000
  cloud().SetRegister(port_, 0x012C, 0x1000);             // Po300 b1000, as the project has it
  cloud().SetRegister(port_, 0x01F9, 1);                  // Po505
  cloud().SetRegister(port_, 0x0351, 0);                  // So-49
  cloud().SetRegister(port_, 0x0064, 0);                  // Po100: the servo is disabled
  for (const char* code : {"Po002", "Po015", "Po300", "Po505", "So-49"}) Tick(code);
  EXPECT_EQ(TransferRequests(QStringLiteral("1081"), Pick("参数上载成功！", "Parameters upload successfully!")),
            (Lines{ScanRead(port_, "2"), ScanRead(port_, "F"), ScanRead(port_, "10"), ScanRead(port_, "12C"),
                   ScanRead(port_, "1F9"), ScanRead(port_, "351")}));
  EXPECT_EQ(Value("Po002", "2"), "2");
  EXPECT_EQ(Colour("Po002", kGreen), kGreen);
  EXPECT_EQ(Value("Po015", "150000"), "150000");
  EXPECT_EQ(Colour("Po015", kGreen), kGreen);
  EXPECT_EQ(Value("Po300", "b1000"), "b1000");
  EXPECT_EQ(Colour("Po300", kWhite), kWhite);  // read, unchanged

  cloud().SetRegister(port_, 0x0002, 1);  // changed at the drive
  Compares(6, {{"   0", "Po002", "2", "1", Different()}, {"   1", "Po015", "150000", "150000", Same()}});
  EXPECT_EQ(Value("Po002", "2"), "2");  // the list keeps its value
}

// A typed number, a named value, a two-parameter and a four-parameter
// value: each row turns green with the new text and stays ticked.
void ServoListEndToEnd::EditsEachKind() {
  SCOPED_TRACE("editors");
  TypeRefusedThenTaken("Po009", "5000", "250");  // above 2000
  EXPECT_EQ(Value("Po009", "250"), "250");
  EXPECT_EQ(Colour("Po009", kGreen), kGreen);
  Edit("Po008", "CSParaSet1", {{"1866", Pick("2:在线惯量识别", "2:Online identification")}});
  EXPECT_EQ(Value("Po008", "2"), "2");
  Edit("Po348", "CSParaSet2", {{"2074", Pick("5:5倍", "5:x5")}, {"1786", Pick("1:使能", "1:Enabled")}});
  EXPECT_EQ(Value("Po348", "d 5 1"), "d 5 1");
  EXPECT_EQ(Colour("Po348", kGreen), kGreen);
  Edit("Po300", "CSParaSet3", {{"1788", U("3:500kHz")}});  // digit B
  EXPECT_EQ(Value("Po300", "b1030"), "b1030");
  EXPECT_EQ(Colour("Po300", kGreen), kGreen);
  for (const char* code : {"Po008", "Po009", "Po348"}) EXPECT_EQ(Check(code, "2"), "2") << code;
}

// Download: Po505 first, the ticked rows in table order (a 32-bit value
// low word first), So-49 after the servo's state read; the rows turn
// white and So-49 is unticked.
void ServoListEndToEnd::Downloads() {
  SCOPED_TRACE("download");
  EXPECT_EQ(TransferRequests(QStringLiteral("1080"), Pick("参数下载成功!", "Parameters download successfully!")),
            (Lines{ScanWrite(port_, "1F9", "1"), ScanWrite(port_, "2", "2"), ScanWrite(port_, "8", "2"),
                   ScanWrite(port_, "9", "FA"), ScanWrite(port_, "F", "49F0"), ScanWrite(port_, "10", "2"),
                   ScanWrite(port_, "12C", "1030"), ScanWrite(port_, "15C", "501"), ScanWrite(port_, "1F9", "1"),
                   ScanRead(port_, "64"), ScanWrite(port_, "351", "0")}));
  const std::pair<uint16_t, uint16_t> written[] = {{0x0002, 2}, {0x0008, 2},      {0x0009, 250},    {0x000F, 0x49F0},
                                                   {0x0010, 2}, {0x012C, 0x1030}, {0x015C, 0x0501}, {0x01F9, 1}};
  for (const auto& [a, v] : written) EXPECT_EQ(cloud().Register(port_, a), v) << std::hex << a;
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
  const QString transfer = QStringLiteral("CDlgDownLoad"), start = QStringLiteral("1005");
  cloud().SetRegister(port_, 0x0009, 1357);  // Po009: a value no other row shows
  u.Click(QStringLiteral("32985"));
  u.WaitWindow(QStringLiteral("CUDCopyDlg"));
  std::size_t mark = cloud().Mark();
  EXPECT_EQ(u.RunInDialog(QStringLiteral("1593"), transfer, start), Pick("参数备份成功！", "Parameters backup successfully!"));
  EXPECT_EQ(cloud().LinesSince(mark),
            Lines{"POST /orvan/backupConf name=13800138000&dtuId=20240001&portId=2&filename="});
  const auto value = [&](const char* code) { return u.Row(list, U(code)).texts.value(2); };
  EXPECT_EQ(value("Po009"), "1357");
  EXPECT_EQ(value("Po002"), "2");

  u.DoubleClickEntry(list, QStringLiteral("1357"));
  for (const char* key : {"ctrl+a", "3", "2", "1", "Return"}) u.Press(U(key));
  EXPECT_EQ(e2e::Eventually([&] { return value("Po009"); }, QStringLiteral("321")), "321");
  cloud().SetRegister(port_, 0x0002, 1);  // changed at the drive since the backup
  mark = cloud().Mark();
  EXPECT_EQ(u.RunInDialog(QStringLiteral("1594"), transfer, start), Pick("参数还原成功!", "Parameters restore successfully!"));
  const Lines restore = cloud().LinesSince(mark);
  ASSERT_EQ(restore.size(), 1u);
  EXPECT_EQ(restore[0].rfind("POST /orvan/restore1 name=13800138000&dtuId=20240001&portId=2&csv=", 0), 0u);
  EXPECT_EQ(cloud().Register(port_, 0x0009), 321);
  EXPECT_EQ(cloud().Register(port_, 0x0002), 2);
  EscapeFrom(QStringLiteral("CUDCopyDlg"));
}

// A status scan runs: every transfer says so; a fault the scan finds at the
// drive comes first, until the drive clears it; after the scan's stop the
// list transfers again.
void ServoListEndToEnd::RefusesWhileTheStatusScanRuns() {
  SCOPED_TRACE("status scan and fault");
  e2e::User& u = user();
  const QStringList status = {Pick("状态监控", "Status monitoring"), Pick("伺服系统状态", "Servo system status")};
  const QString scanning = Pick("请先停止系统状态监控扫描！", "Please stop system status monitoring!");
  const QString fault = Pick("驱动器故障！", "Mechanical malfunction!");
  u.OpenTreePage(status);
  u.Click(QStringLiteral("2163"));  // Scan
  OpenList();
  for (const char* command : {"1081", "1905", "1080"}) EXPECT_EQ(Refusal(U(command)), scanning) << command;
  cloud().DriveCommand(port_, "alarm 9");
  EXPECT_EQ(RefusalOtherThan(scanning), fault);
  EXPECT_EQ(Refusal(QStringLiteral("1080")), fault);
  cloud().DriveCommand(port_, "alarm 0");
  EXPECT_EQ(RefusalOtherThan(fault), scanning);
  u.OpenTreePage(status);
  u.Click(QStringLiteral("2163"));  // Stop
  u.WaitWhileTheProgramWaits();
  OpenList();
  EXPECT_FALSE(
      TransferRequests(QStringLiteral("1081"), Pick("参数上载成功！", "Parameters upload successfully!")).empty());
}

// The oscilloscope streams: every transfer says so; after its stop the list
// transfers again.
void ServoListEndToEnd::RefusesWhileTheScopeRuns() {
  SCOPED_TRACE("oscilloscope");
  e2e::User& u = user();
  const QString run = Pick("运行", "Run");
  u.OpenTreePage({Pick("设备", "Device"), Pick("实时示波器", "Real-time oscilloscope")});
  EXPECT_EQ(u.WaitText(QStringLiteral("1171"), run), run);
  u.Click(QStringLiteral("1171"));
  u.Wait(QStringLiteral("the oscilloscope runs"), [&] { return u.Text(QStringLiteral("1171")) != run; });
  OpenList();
  for (const char* command : {"1081", "1905", "1080"})
    EXPECT_EQ(Refusal(U(command)), Pick("请先停止示波器！", "Please stop the oscilloscope first!")) << command;
  u.OpenTreePage({Pick("设备", "Device"), Pick("实时示波器", "Real-time oscilloscope")});
  u.Click(QStringLiteral("1171"));
  EXPECT_EQ(u.WaitText(QStringLiteral("1171"), run), run);
  OpenList();
}

// A project of another model than the connected drive's: the upload reads
// nothing and says so.
void ServoListEndToEnd::RefusesAnotherModelsDrive(const char* code) {
  SCOPED_TRACE("another model's drive");
  OpenList();
  Tick(code);
  EXPECT_EQ(TransferRequests(QStringLiteral("1081"), Pick("当前工程与驱动器类型不匹配！",
                                                          "The current project does not match the drive type!")),
            Lines{});
}

// The VT31-E: a two-parameter Po505 (read, compared, edited and written
// first as its two bytes), the model's own option lists, a signed value
// whose minimum is held unsigned, a signed 32-bit value, So-48 set before
// the others, So-49 written while the servo is disabled.
void ServoListEndToEnd::Model1() {
  SCOPED_TRACE("model 1");
  port_ = kPortE;
  RefusesAnotherModelsDrive("Po001");
  ConnectPort(U("伺服 VT31-E"));
  RefusesWhileTheScopeRuns();

  // The project's values; the terminal group alone.
  const std::pair<const char*, const char*> shown[] = {
      {"Po001", "d 0 2"}, {"Po505", "d 0 1"}, {"Po407", "d 122"}, {"Po123", "0"}, {"Po214", "0"}, {"So-07", "0"}};
  for (const auto& [code, text] : shown) EXPECT_EQ(Value(code, U(text)), U(text)) << code;
  ShowGroup(Pick("端子参数", "Terminal parameters"), "Po001");
  EXPECT_EQ(Value("Po407", "d 122"), "d 122");
  EXPECT_EQ(Check("Po407", "0"), "0");
  ShowGroup(Pick("全部参数", "All parameters"));
  EXPECT_EQ(Check("Po001", "2"), "2");  // ticked before the filter

  // Upload: Po123 word by word; Po505 shown as its two bytes.
  cloud().SetRegister(port_, 0x0001, 0x0105);                 // Po001 d 1 5
  cloud().SetRegisters(port_, 0x007B, {0x49F0, 0x0002});      // Po123 = 150000
  cloud().SetRegister(port_, 0x01F9, 0x0000);                 // Po505 d 0 0
  cloud().SetRegister(port_, 0x0351, 0);                      // So-49
  cloud().SetRegister(port_, 0x0064, 0);                      // Po100: disabled
  for (const char* code : {"Po123", "Po505", "So-49"}) Tick(code);
  EXPECT_EQ(TransferRequests(QStringLiteral("1081"), Pick("参数上载成功！", "Parameters upload successfully!")),
            (Lines{ScanRead(port_, "1"), ScanRead(port_, "7B"), ScanRead(port_, "7C"), ScanRead(port_, "1F9"),
                   ScanRead(port_, "351")}));
  const std::tuple<const char*, const char*, QString> uploaded[] = {
      {"Po001", "d 1 5", kGreen}, {"Po123", "150000", kGreen}, {"Po505", "d 0 0", kGreen}, {"So-49", "0", kWhite}};
  for (const auto& [code, text, colour] : uploaded) {
    EXPECT_EQ(Value(code, U(text)), U(text)) << code;
    EXPECT_EQ(Colour(code, colour), colour) << code;
  }
  cloud().SetRegister(port_, 0x01F9, 0x0001);  // Po505 changed at the drive
  Compares(5, {{"   0", "Po001", "d 1 5", "d 1 5", Same()},
               {"   1", "Po123", "150000", "150000", Same()},
               {"   2", "Po505", "d 0 0", "d 0 1", Different()}});
  EXPECT_EQ(Value("Po505", "d 0 0"), "d 0 0");

  // Po123's high word refused at the drive: the row keeps its whole value
  // and turns yellow; the comparison names the failed read.
  cloud().DriveCommand(port_, "exception 0x7C 0x7C 2 read");
  cloud().SetRegister(port_, 0x007B, 0x0001);  // a low word that would tear the value
  cloud().SetRegister(port_, 0x01F9, 0x0000);
  EXPECT_EQ(TransferRequests(QStringLiteral("1081"), Pick("部分功能码上载失败,底色已修改为黄色,请查看！",
                                                          "Part of the function code upload failed. The background "
                                                          "color has been changed to yellow. Please check it!"))
                .size(),
            5u);
  EXPECT_EQ(Value("Po123", "150000"), "150000");
  EXPECT_EQ(Colour("Po123", kYellow), kYellow);
  Compares(5, {{"   1", "Po123", "150000", "", Pick("读取失败", "Read failed")}});
  cloud().DriveCommand(port_, "exception 0x7C 0x7C 0 read");
  cloud().SetRegister(port_, 0x007B, 0x49F0);

  // Editors: both bytes of Po505, the model's long DI function list, the
  // model's stop-mode list, typed signed values.
  Edit("Po505", "CSParaSet2", {{"2074", Pick("1:样条插补", "1:Spline")}, {"1786", Pick("1:样条插补", "1:Spline")}});
  EXPECT_EQ(Value("Po505", "d 1 1"), "d 1 1");
  Edit("Po407", "CSParaSet2", {{"1786", Pick("35:SD-S0 内部速度选择0", "35:SD-S0 Internal speed select 0")}});
  EXPECT_EQ(Value("Po407", "d 135"), "d 135");
  Edit("So-07", "CSParaSet1", {{"1866", Pick("2:减速停车", "2:Decelerate to stop")}});
  EXPECT_EQ(Value("So-07", "2"), "2");
  TypeRefusedThenTaken("Po214", "-501", "-500");  // below 65036 - 65536
  EXPECT_EQ(Value("Po214", "-500"), "-500");
  Edit("Po123", "CSParaSet1", {{"1135", QStringLiteral("-100000")}}, true);
  EXPECT_EQ(Value("Po123", "-100000"), "-100000");
  for (const char* code : {"Po505", "Po407", "So-07", "Po214", "Po123"}) {
    EXPECT_EQ(Colour(code, kGreen), kGreen) << code;
    EXPECT_EQ(Check(code, "2"), "2") << code;
  }

  // Download: Po505's bytes first, So-48 := 1, the rows in table order
  // (So-48 itself not again), So-49 after the servo's state.
  Tick("So-48");
  EXPECT_EQ(TransferRequests(QStringLiteral("1080"), Pick("参数下载成功!", "Parameters download successfully!")),
            (Lines{ScanWrite(port_, "1F9", "101"), ScanWrite(port_, "350", "1"), ScanWrite(port_, "1", "105"),
                   ScanWrite(port_, "7B", "7960"), ScanWrite(port_, "7C", "FFFE"), ScanWrite(port_, "D6", "FE0C"),
                   ScanWrite(port_, "197", "123"), ScanWrite(port_, "1F9", "101"), ScanWrite(port_, "327", "2"),
                   ScanRead(port_, "64"), ScanWrite(port_, "351", "0")}));
  const std::pair<uint16_t, uint16_t> written[] = {{0x0001, 0x0105}, {0x007B, 0x7960}, {0x007C, 0xFFFE},
                                                   {0x00D6, 0xFE0C}, {0x0197, 0x0123}, {0x01F9, 0x0101},
                                                   {0x0327, 2},      {0x0350, 1}};
  for (const auto& [a, v] : written) EXPECT_EQ(cloud().Register(port_, a), v) << std::hex << a;
  for (const char* code : {"Po001", "Po123", "Po214", "Po407", "Po505", "So-07"})
    EXPECT_EQ(Colour(code, kWhite), kWhite) << code;
  EXPECT_EQ(Check("So-49", "0"), "0");
  EXPECT_EQ(Check("So-48", "2"), "2");
}

// The VN26: four-parameter values in decimal (an empty digit D), a value
// typed where the other models offer a list, its own option lists, a
// plain Po505 written first; downloading Po100 = 1 enables the servo, so
// So-49, later in the table, is refused.
void ServoListEndToEnd::Model2() {
  SCOPED_TRACE("model 2");
  port_ = kPortN;
  RefusesAnotherModelsDrive("Po300");
  ConnectPort(U("VN26"));

  const std::pair<const char*, const char*> shown[] = {
      {"Po375", "b0256"}, {"Po300", "b0000"}, {"Po210", "2"}, {"Po505", "1"}, {"So-09", "0"}};
  for (const auto& [code, text] : shown) EXPECT_EQ(Value(code, U(text)), U(text)) << code;
  ShowGroup(U("位置参数"), "Po210");
  EXPECT_EQ(Check("Po300", "2"), "2");
  ShowGroup(U("全部参数"));
  EXPECT_EQ(Value("Po210", "2"), "2");

  cloud().SetRegister(port_, 0x012C, 0);     // Po300, as the project has it
  cloud().SetRegister(port_, 0x0177, 1234);  // Po375
  cloud().SetRegister(port_, 0x0351, 0);     // So-49
  cloud().SetRegister(port_, 0x0064, 0);     // Po100: disabled
  for (const char* code : {"Po375", "So-49"}) Tick(code);
  EXPECT_EQ(TransferRequests(QStringLiteral("1081"), U("参数上载成功！")),
            (Lines{ScanRead(port_, "12C"), ScanRead(port_, "177"), ScanRead(port_, "351")}));
  EXPECT_EQ(Value("Po375", "b1234"), "b1234");
  EXPECT_EQ(Colour("Po375", kGreen), kGreen);
  EXPECT_EQ(Colour("Po300", kWhite), kWhite);
  cloud().SetRegister(port_, 0x0177, 1000);
  Compares(3, {{"   0", "Po300", "b0000", "b0000", Same()}, {"   1", "Po375", "b1234", "b1000", Different()}});
  EXPECT_EQ(Value("Po375", "b1234"), "b1234");

  Edit("Po300", "CSParaSet3",
       {{"1865", U("4:脉冲和方向取反")}, {"1788", U("5:100kHz")}, {"1868", U("2:AB相正交脉冲")}});
  EXPECT_EQ(Value("Po300", "b0452"), "b0452");
  Edit("Po210", "CSParaSet1", {{"1135", QStringLiteral("1")}}, true);
  EXPECT_EQ(Value("Po210", "1"), "1");
  Edit("So-09", "CSParaSet1", {{"1866", U("3:输出电流")}});
  EXPECT_EQ(Value("So-09", "3"), "3");
  Edit("Po505", "CSParaSet1", {{"1866", U("0:直线插补")}});
  EXPECT_EQ(Value("Po505", "0"), "0");
  Edit("Po100", "CSParaSet1", {{"1866", U("1:增益切换")}});
  EXPECT_EQ(Value("Po100", "1"), "1");

  EXPECT_EQ(TransferRequests(QStringLiteral("1080"), U("S0-49 需要去使能后下载!")),
            (Lines{ScanWrite(port_, "1F9", "0"), ScanWrite(port_, "64", "1"), ScanWrite(port_, "D2", "1"),
                   ScanWrite(port_, "12C", "1C4"), ScanWrite(port_, "177", "4D2"), ScanWrite(port_, "1F9", "0"),
                   ScanWrite(port_, "329", "3"), ScanRead(port_, "64")}));
  EXPECT_EQ(cloud().Register(port_, 0x012C), 452);
  EXPECT_EQ(Check("So-49", "0"), "0");
  EXPECT_EQ(Colour("Po300", kGreen), kGreen);  // the run did not end by itself
}

// The server goes away while the transfer dialog is open: the dialog
// closes with the unreachable message; the list keeps its values.
void ServoListEndToEnd::StoppedServerClosesTheDialog() {
  SCOPED_TRACE("stopped server");
  e2e::User& u = user();
  const QString po505 = Row("Po505").texts.value(kValue), po123 = Row("Po123").texts.value(kValue);
  u.Click(QStringLiteral("1081"));
  u.WaitWindow(QStringLiteral("CSParaUpDlg"));
  cloud().Stop();
  u.Click(QStringLiteral("1954"));
  // The reads and the dialog's watchdog both find the server gone; every
  // box says so, until the dialog has closed.
  QStringList said;
  int last = -1;
  const auto deadline = std::chrono::steady_clock::now() + e2e::kLongWait;
  e2e::Poll poll;
  for (;;) {
    ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the transfer dialog did not close";
    if (const auto m = u.MessageShown(); m && m->serial != last) {
      last = m->serial;
      said << u.Answer();
      continue;
    }
    if (!u.Windows().mid(1).contains(QStringLiteral("CSParaUpDlg")) && !u.MessageShown()) break;
    poll.Pause();
  }
  ASSERT_FALSE(said.isEmpty());
  EXPECT_EQ(said.front(), Pick("无法建立HTTP链接！", "Unable to create HTTP link!"));
  for (const QString& s : said)
    EXPECT_TRUE(s == Pick("无法建立HTTP链接！", "Unable to create HTTP link!") ||
                s == Pick("通讯错误，请检查！", "Communication Error!"))
        << s.toStdString();
  EXPECT_EQ(Value("Po505", po505), po505);
  EXPECT_EQ(Value("Po123", po123), po123);
}

// Models 0, 2 (Chinese only: the English program refuses the VN26 project)
// and 1 in one program run.
void ServoListEndToEnd::Run(int language) {
  language_ = language;
  const QString vn26 = WriteProject(2, "VN26");
  const QString vt31e = WriteProject(1, "VT31-E", kPortE);
  StartProgram(language, 0, U("VT31"), true);
  RefusesWithoutDrive();
  ConnectThroughCloud(U("伺服 VT31"));
  ShowsTheProjectAndFilters();
  UploadsAndCompares();
  EditsEachKind();
  Downloads();
  BackupAndRestoreDialog();
  RefusesWhileTheStatusScanRuns();
  if (language == kChinese) {
    OpenProject(vn26, true);
    Model2();
    OpenProject(vt31e, true);
  } else {
    OpenProject(vn26, true, QStringLiteral("VN26 does not support English, please switch to Chinese mode!"));
    OpenProject(vt31e, false);
  }
  Model1();
  StoppedServerClosesTheDialog();
}

TEST_F(ServoListEndToEnd, AllModelsInChinese) { Run(kChinese); }
TEST_F(ServoListEndToEnd, AllModelsInEnglish) { Run(kEnglish); }

}  // namespace
