// The inverter parameter list in the real Velmora under an X server, driven
// as a user drives it: open the list from the project tree, filter a group
// with the list's menu, check all, upload (once with a read the drive
// refuses, once clean), edit rows with each editor a double-click opens,
// download (with a write the drive refuses), read the value cells' colours,
// save the project and open it again. A model-104 port shows its pressure
// rows again in each unit FA34 is set to, from the same words. Checks the
// exact requests the cloud stand-in received and the simulated drive's
// registers. One program run per language and one for the model-104 port.
// And the project's own files: Save As with a name typed without extension
// writes a .vpj that the open dialog lists and opens.
#include "e2e/support/ProgramTest.h"
#include "support/CloudRequestLines.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cstdio>
#include <iterator>
#include <map>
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

// Value-cell colours as the probe gives them.
using e2e::kGreen;
using e2e::kWhite;
using e2e::kYellow;

// Columns of the list.
constexpr int kValueColumn = 3;
constexpr int kUnitColumn = 6;

constexpr int kPort = 1;  // the demo DTU's QX71 (model 100)

std::string Hex(unsigned v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%X", v);
  return buf;
}

// A row of a parameter table source (data/src/ipara/), as far as the
// transfers care.
struct TableRow {
  std::string code;
  uint16_t address = 0;
  bool written = true;  // not read-only, not factory-only
};

// The register of an inverter code: group in the high byte (0-9, A-F), the
// two digits as a decimal in the low byte.
uint16_t AddressOf(const std::string& code) {
  const int group = std::stoi(code.substr(1, 1), nullptr, 16);
  return static_cast<uint16_t>(group << 8 | std::stoi(code.substr(2, 2)));
}

// The rows of the table `name` whose code starts with `prefix`, in table
// order (the list's row order).
std::vector<TableRow> GroupRows(const char* name, const std::string& prefix) {
  const QString path = qEnvironmentVariable("VELMORA_SOURCE_DIR") + QStringLiteral("/data/src/ipara/") +
                       QString::fromLatin1(name) + QStringLiteral(".tsv");
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) throw e2e::Failure("cannot read " + path.toStdString());
  std::vector<TableRow> rows;
  int modeColumn = -1;
  for (const QByteArray& raw : f.readAll().split('\n')) {
    const QString line = QString::fromUtf8(raw).remove(u'\r');
    if (line.isEmpty() || line.startsWith(u'#')) continue;
    const QStringList cells = line.split(u'\t');
    if (modeColumn < 0) {
      modeColumn = static_cast<int>(cells.indexOf(QStringLiteral("mode")));
      if (modeColumn < 0) throw e2e::Failure("no mode column in " + path.toStdString());
      continue;
    }
    const std::string code = cells.value(0).toStdString();
    if (code.rfind(prefix, 0) != 0) continue;
    const QString mode = cells.value(modeColumn);
    rows.push_back({code, AddressOf(code), mode != u"只读" && mode != u"厂家修改"});
  }
  if (rows.empty()) throw e2e::Failure("no rows " + prefix + " in " + path.toStdString());
  return rows;
}

Lines UploadLines(int port, const std::vector<TableRow>& rows) {
  Lines out;
  for (const TableRow& r : rows) out.push_back(ScanRead(port, Hex(r.address).c_str()));
  return out;
}

class InverterListEndToEnd : public e2e::ProgramTest {
 protected:
  QString List() const { return QStringLiteral("1922"); }
  QString Group(const char* key) const {
    return Pick((std::string(key) + "区参数").c_str(), (std::string(key) + " area parameters").c_str());
  }
  QString Uploaded() const { return Pick("参数上载成功！", "Parameters upload successfully!"); }
  QString SomeNotUploaded() const {
    return Pick("部分功能码上载失败,底色已修改为黄色,请查看！",
                "Part of the function code upload failed. The background color has been changed to yellow. "
                "Please check it!");
  }
  QString Downloaded() const { return Pick("参数下载完成!", "Parameters download completed!"); }
  QString SomeNotDownloaded() const {
    return Pick("部分功能码下载失败,底色已修改为黄色,请查看！",
                "Part of the function code download failed. The background color has been changed to yellow. "
                "Please check it!");
  }

  void OpenList() { user().OpenTreePage({Pick("设备", "Device"), Pick("功能码列表", "Parameter list")}); }
  // The group through the list's menu; waits until the list shows its rows.
  void Filter(const char* key, const QString& firstCode) {
    e2e::User& u = user();
    u.RightClick(List());
    u.ClickEntry(QStringLiteral("表右键操作"), Group(key));
    u.WaitWindowGone(QStringLiteral("表右键操作"));
    u.CellOf(List(), firstCode, 1);
  }
  // Every row of `rows` checked (the check-all button clears them all when
  // all are checked), then the transfer button, Start in the transfer
  // dialog; the message at its end.
  QString Transfer(const QString& button, const std::vector<TableRow>& rows) {
    e2e::User& u = user();
    bool all = true;
    for (std::size_t i = 0; i < rows.size() && all; ++i)
      all = u.CellOf(List(), QString::fromStdString(rows[i].code), 0).checked == u"1";
    if (!all) u.Click(QStringLiteral("1924"));
    return u.RunInDialog(button, QStringLiteral("CIParaUpDlg"), QStringLiteral("1227"));
  }
  QString Value(const QString& code) { return user().CellOf(List(), code, kValueColumn).text; }
  QString Colour(const QString& code) { return user().CellOf(List(), code, kValueColumn).colour; }
  // Waits until the value cell of `code` has `colour`; returns its colour then.
  QString WaitColour(const QString& code, const QString& colour) {
    return e2e::Eventually([&] { return Colour(code); }, colour);
  }
  // The next entry of a drop-down list of an open editor (the keyboard in
  // its open list); returns what it shows then.
  QString NextEntry(const QString& combo) {
    e2e::User& u = user();
    const QString before = u.Text(combo);
    u.Click(combo);
    // The keys go to the open list only once it is open.
    u.Wait(QStringLiteral("open drop-down list ") + combo, [&] { return u.HasEntry(combo, before); });
    u.Press(QStringLiteral("Down"));
    u.Press(QStringLiteral("Return"));
    QString now;
    u.Wait(QStringLiteral("new entry in the drop-down list ") + combo, [&] { return (now = u.Text(combo)) != before; });
    return now;
  }
  // Opens the editor of a row by a double-click, runs `work` in it, then OK.
  template <typename Work>
  void Edit(const QString& code, const QString& editor, Work work) {
    e2e::User& u = user();
    u.DoubleClickEntry(List(), code);
    u.WaitWindow(editor);
    work(u);
    u.Click(QStringLiteral("1"));
    u.WaitWindowGone(editor);
  }
  // The download's writes of the group's rows: the drive's words now, except
  // those given.
  Lines DownloadLines(int port, const std::vector<TableRow>& rows, const std::map<uint16_t, uint16_t>& edited) {
    Lines out;
    for (const TableRow& r : rows) {
      if (!r.written) continue;
      const auto e = edited.find(r.address);
      const uint16_t word = e != edited.end() ? e->second : cloud().Register(port, r.address);
      out.push_back(ScanWrite(port, Hex(r.address).c_str(), Hex(word).c_str()));
    }
    return out;
  }

  void ListRun();
};

void InverterListEndToEnd::ListRun() {
  e2e::User& u = user();
  const std::vector<TableRow> group1 = GroupRows("QX71", "F1");
  // The drive's words of the rows edited below, and F116 apart from any
  // project value; its read refused on the first upload.
  cloud().SetRegister(kPort, 0x0107, 0);    // F107 option 0
  cloud().SetRegister(kPort, 0x010E, 300);  // F114 30.0 s
  cloud().SetRegister(kPort, 0x0110, 600);  // F116 60.0 s
  cloud().SetRegister(kPort, 0x011F, 15);   // F131 bits 0-3
  cloud().SetRegister(kPort, 0x0120, 6);    // F132 bits 1-2
  cloud().DriveCommand(kPort, "exception 0x0110 0x0110 2 read");

  OpenList();
  Filter("1", QStringLiteral("F100"));
  EXPECT_FALSE(u.HasEntry(List(), QStringLiteral("F200"))) << "group 1 only";

  // Upload with one refused read: the others are read and green, F116 yellow.
  std::size_t mark = cloud().Mark();
  EXPECT_EQ(Transfer(QStringLiteral("1930"), group1), SomeNotUploaded());
  EXPECT_EQ(cloud().LinesSince(mark), UploadLines(kPort, group1));
  EXPECT_EQ(Value(QStringLiteral("F114")), "30.0");
  EXPECT_EQ(Colour(QStringLiteral("F114")), kGreen);
  EXPECT_EQ(Colour(QStringLiteral("F116")), kYellow);

  // Again with the drive answering: unchanged values white, F116 green.
  cloud().DriveCommand(kPort, "exception 0x0110 0x0110 0 read");
  mark = cloud().Mark();
  EXPECT_EQ(Transfer(QStringLiteral("1930"), group1), Uploaded());
  EXPECT_EQ(cloud().LinesSince(mark), UploadLines(kPort, group1));
  EXPECT_EQ(WaitColour(QStringLiteral("F114"), kWhite), kWhite);
  EXPECT_EQ(Colour(QStringLiteral("F116")), kGreen);
  EXPECT_EQ(Value(QStringLiteral("F116")), "60.0");
  EXPECT_EQ(Value(QStringLiteral("F131")), "15");

  // A number, an option, two bit masks: each edited row turns green.
  Edit(QStringLiteral("F114"), QStringLiteral("CIParaSet1"),
       [](e2e::User& e) { e.Type(QStringLiteral("1932"), QStringLiteral("25.5")); });
  EXPECT_EQ(Value(QStringLiteral("F114")), "25.5");
  EXPECT_EQ(Colour(QStringLiteral("F114")), kGreen);
  const QString f107Before = Value(QStringLiteral("F107"));
  Edit(QStringLiteral("F107"), QStringLiteral("CIParaSet2"), [this](e2e::User&) { NextEntry(QStringLiteral("1935")); });
  EXPECT_NE(Value(QStringLiteral("F107")), f107Before);
  EXPECT_EQ(Colour(QStringLiteral("F107")), kGreen);
  Edit(QStringLiteral("F131"), QStringLiteral("CIParaSet3"),
       [](e2e::User& e) { e.Click(QStringLiteral("1207")); });  // bit 0 off
  EXPECT_EQ(Value(QStringLiteral("F131")), "14");
  Edit(QStringLiteral("F132"), QStringLiteral("CIParaSet4"),
       [](e2e::User& e) { e.Click(QStringLiteral("1210")); });  // bit 0 on
  EXPECT_EQ(Value(QStringLiteral("F132")), "7");
  EXPECT_EQ(Colour(QStringLiteral("F132")), kGreen);
  EXPECT_EQ(Colour(QStringLiteral("F100")), kWhite);

  // Download with F115's write refused: every written row white, F115
  // yellow; read-only rows are passed over.
  cloud().DriveCommand(kPort, "exception 0x010F 0x010F 4 write");
  const std::map<uint16_t, uint16_t> edited{{0x0107, 1}, {0x010E, 255}, {0x011F, 14}, {0x0120, 7}};
  const Lines writes = DownloadLines(kPort, group1, edited);
  mark = cloud().Mark();
  EXPECT_EQ(Transfer(QStringLiteral("1929"), group1), SomeNotDownloaded());
  EXPECT_EQ(cloud().LinesSince(mark), writes);
  cloud().DriveCommand(kPort, "exception 0x010F 0x010F 0 write");
  EXPECT_EQ(WaitColour(QStringLiteral("F114"), kWhite), kWhite);
  EXPECT_EQ(Colour(QStringLiteral("F131")), kWhite);
  EXPECT_EQ(Colour(QStringLiteral("F115")), kYellow);
  for (const auto& [address, word] : edited) EXPECT_EQ(cloud().Register(kPort, address), word) << Hex(address);

  // The other bit editor and the digit editor, in their groups.
  Filter("3", QStringLiteral("F300"));
  Edit(QStringLiteral("F360"), QStringLiteral("CIParaSet5"), [](e2e::User& e) { e.Click(QStringLiteral("2264")); });
  EXPECT_EQ(Colour(QStringLiteral("F360")), kGreen);
  const QString f360 = Value(QStringLiteral("F360"));
  Filter("9", QStringLiteral("F900"));
  const QString f914Before = Value(QStringLiteral("F914"));
  Edit(QStringLiteral("F914"), QStringLiteral("CIParaSet6"), [this](e2e::User&) { NextEntry(QStringLiteral("2273")); });
  EXPECT_EQ(Colour(QStringLiteral("F914")), kGreen);
  const QString f914 = Value(QStringLiteral("F914"));
  EXPECT_NE(f914, f914Before);

  // Saved, then opened again through the open dialog (tool bar buttons):
  // the same texts.
  const QString project = workDir() + QStringLiteral("/project.vpj");
  const QByteArray before = e2e::FileBytes(project);
  u.Click(QStringLiteral("32774"));  // Save Project
  ASSERT_TRUE(e2e::WaitFor([&] { return e2e::FileBytes(project) != before; })) << "the project was not saved";
  u.Click(QStringLiteral("32772"));  // Open Project
  u.WaitWindow(QStringLiteral("QFileDialog"));
  u.ChooseFile(project);
  u.WaitWindowGone(QStringLiteral("QFileDialog"));
  OpenList();
  Filter("1", QStringLiteral("F100"));
  EXPECT_EQ(Value(QStringLiteral("F114")), "25.5");
  EXPECT_EQ(Value(QStringLiteral("F116")), "60.0");
  EXPECT_EQ(Value(QStringLiteral("F131")), "14");
  EXPECT_EQ(Value(QStringLiteral("F132")), "7");
  EXPECT_NE(Value(QStringLiteral("F107")), f107Before);
  Filter("3", QStringLiteral("F300"));
  EXPECT_EQ(Value(QStringLiteral("F360")), f360);
  Filter("9", QStringLiteral("F900"));
  EXPECT_EQ(Value(QStringLiteral("F914")), f914);
}

// Save As "inv1" (typed without extension) in the project's folder writes
// inv1.vpj; the open dialog lists it, and opening it shows its name in the
// title.
bool HasChinese(const QString& text) { return text.contains(QRegularExpression(QStringLiteral("\\p{Han}"))); }

void SaveAsThenOpen(e2e::User& u, const QString& folder, const QString& projectMenu, const QString& saveAs,
                    bool chinese) {
  const QString chooser = QStringLiteral("QFileDialog");
  u.ClickEntry(QStringLiteral("MenuBar"), projectMenu);
  u.ClickEntry(projectMenu, saveAs);
  u.WaitWindow(chooser);
  // Qt's own texts of the chooser speak the program's language.
  const QString nameLabel = u.Text(QStringLiteral("fileNameLabel"));
  EXPECT_EQ(HasChinese(nameLabel), chinese) << nameLabel.toStdString();
  u.ChooseFile(QStringLiteral("inv1"));
  u.WaitWindowGone(chooser);
  const QString saved = folder + QStringLiteral("/inv1.vpj");
  u.Wait(QStringLiteral("inv1.vpj written"), [&] { return QFileInfo::exists(saved); });
  EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/inv1"))) << "a file without its extension";
  EXPECT_EQ(u.WaitText(QStringLiteral("CMainFrame"), QStringLiteral("Velmora -- inv1")),
            QStringLiteral("Velmora -- inv1"));

  // Another project first, so that the title tells which one the open
  // dialog opened.
  u.Click(QStringLiteral("32772"));  // Open Project
  u.WaitWindow(chooser);
  u.ChooseFile(folder + QStringLiteral("/project.vpj"));
  u.WaitWindowGone(chooser);
  EXPECT_EQ(u.WaitText(QStringLiteral("CMainFrame"), QStringLiteral("Velmora -- project")),
            QStringLiteral("Velmora -- project"));

  // The open dialog (filter *.vpj) lists inv1.vpj in the project's folder.
  u.Click(QStringLiteral("32772"));
  u.WaitWindow(chooser);
  QString view;
  u.Wait(QStringLiteral("inv1.vpj listed"), [&] {
    for (const QString& v : {QStringLiteral("listView"), QStringLiteral("treeView")})
      if (u.HasEntry(v, QStringLiteral("inv1.vpj"))) view = v;
    return !view.isEmpty();
  });
  u.DoubleClickEntry(view, QStringLiteral("inv1.vpj"));
  u.WaitWindowGone(chooser);
  EXPECT_EQ(u.WaitText(QStringLiteral("CMainFrame"), QStringLiteral("Velmora -- inv1")),
            QStringLiteral("Velmora -- inv1"));
}

TEST_F(InverterListEndToEnd, SaveAsWithoutExtensionThenOpenInChinese) {
  StartProgram(kChinese, 100, U("QX71"));
  SaveAsThenOpen(user(), workDir(), U("工程(P)"), U("工程另存为"), true);
}

// Then the language switched to Chinese: the project restarts and Qt's own
// texts follow (the chooser's labels).
TEST_F(InverterListEndToEnd, SaveAsWithoutExtensionThenOpenInEnglish) {
  StartProgram(kEnglish, 100, U("QX71"));
  e2e::User& u = user();
  SaveAsThenOpen(u, workDir(), QStringLiteral("Project(P)"), QStringLiteral("Save Project As"), false);
  if (HasFatalFailure()) return;
  u.ClickEntry(QStringLiteral("MenuBar"), QStringLiteral("Setting(S)"));
  u.ClickEntry(QStringLiteral("Setting(S)"), QStringLiteral("Language Setting"));
  u.WaitWindow(QStringLiteral("CLangSetDlg"));
  u.Choose(QStringLiteral("1613"), QStringLiteral("Chinese"));
  u.Click(QStringLiteral("1"));
  EXPECT_EQ(u.Answer(QStringLiteral("Yes")), QStringLiteral("Language switching needs to restart the project, continue?"));
  u.WaitWindowGone(QStringLiteral("CLangSetDlg"));
  const QString projectMenu = U("工程(P)");
  u.Wait(QStringLiteral("the Chinese menus"), [&] { return u.HasEntry(QStringLiteral("MenuBar"), projectMenu); });
  u.ClickEntry(QStringLiteral("MenuBar"), projectMenu);
  u.ClickEntry(projectMenu, U("工程另存为"));
  u.WaitWindow(QStringLiteral("QFileDialog"));
  const QString nameLabel = u.Text(QStringLiteral("fileNameLabel"));
  EXPECT_TRUE(HasChinese(nameLabel)) << nameLabel.toStdString();
  u.PressIn(QStringLiteral("QFileDialog"), QStringLiteral("Escape"));
  u.WaitWindowGone(QStringLiteral("QFileDialog"));
}

TEST_F(InverterListEndToEnd, QX71InChinese) {
  StartProgram(kChinese, 100, U("QX71"));
  ConnectThroughCloud(e2e::kDemoInverterPort);
  ListRun();
}

TEST_F(InverterListEndToEnd, QX71InEnglish) {
  StartProgram(kEnglish, 100, U("QX71"));
  ConnectThroughCloud(e2e::kDemoInverterPort);
  ListRun();
}

// A model-104 port: each unit FA34 is set to shows the pressure rows in it,
// from the words the drive gave; the download writes those words back.
TEST_F(InverterListEndToEnd, Model104PressureUnits) {
  constexpr int kPort104 = 4;
  cloud().AddPort(kPort104, "RM44", "QX71");
  cloud().SetRegister(kPort104, 0x0A22, 0);    // FA34: %
  cloud().SetRegister(kPort104, 0x0A03, 700);  // FA03
  cloud().SetRegister(kPort104, 0x0A04, 500);  // FA04
  StartProgram(kEnglish, 104, U("RM44"));
  ConnectThroughCloud(U("RM44"));
  e2e::User& u = user();
  const std::vector<TableRow> groupA = GroupRows("RM44", "FA");
  OpenList();
  Filter("A", QStringLiteral("FA00"));
  std::size_t mark = cloud().Mark();
  EXPECT_EQ(Transfer(QStringLiteral("1930"), groupA), Uploaded());
  EXPECT_EQ(cloud().LinesSince(mark), UploadLines(kPort104, groupA));

  struct Shown {
    const char* unit;
    const char* fa03;
    const char* fa04;
  };
  const Shown units[] = {{"%", "70.0", "50.0"}, {"Mpa", "7.00", "5.00"}, {"bar", "70.0", "50.0"}, {"psi", "700", "500"}};
  for (std::size_t unit = 0; unit < std::size(units); ++unit) {
    SCOPED_TRACE(units[unit].unit);
    if (unit > 0) {
      Edit(QStringLiteral("FA34"), QStringLiteral("CIParaSet2"),
           [this](e2e::User&) { NextEntry(QStringLiteral("1935")); });
    }
    EXPECT_EQ(u.CellOf(List(), QStringLiteral("FA04"), kUnitColumn).text, units[unit].unit);
    EXPECT_EQ(u.CellOf(List(), QStringLiteral("FA03"), kUnitColumn).text, units[unit].unit);
    EXPECT_EQ(Value(QStringLiteral("FA03")), units[unit].fa03);
    EXPECT_EQ(Value(QStringLiteral("FA04")), units[unit].fa04);
  }
  const Lines writes = DownloadLines(kPort104, groupA, {{0x0A22, 3}});
  mark = cloud().Mark();
  EXPECT_EQ(Transfer(QStringLiteral("1929"), groupA), Downloaded());
  EXPECT_EQ(cloud().LinesSince(mark), writes);
  EXPECT_EQ(cloud().Register(kPort104, 0x0A04), 500);
  EXPECT_EQ(cloud().Register(kPort104, 0x0A22), 3);
}

}  // namespace
