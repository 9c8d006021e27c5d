// The PLC data monitor in the real Velmora under an X server, driven as a
// user drives it, on the demo DTU's PK23 (model 301; the cloud stand-in's
// demo memory counts, swings and toggles per read): points added through the
// datum dialog (BOOL, 16-bit, 32-bit, float), 1.5 typed into the value
// editor, written and read back, a 1 s scan showing changed values in
// green, the list exported to .par and .xls files and imported again, uploaded to
// the cloud, deleted, downloaded back and saved. The program's PLC pages
// are Chinese only: in English a PLC project is refused. The same run then
// takes a model-500 project on the DVP port through Write, Read and a scan.
#include "e2e/support/ProgramTest.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QImage>
#include <QThread>

#include <string>
#include <vector>
#include "support/Utf8.h"

namespace {

using e2e::kChinese;
using e2e::kEnglish;

constexpr int kPlcMonitorPort = 3;  // the demo DTU's PK23

class PlcMonitorEndToEnd : public e2e::ProgramTest {
 protected:
  struct NewPoint {
    const char* typeZh;
    const char* typeEn;
    const char* zone;
    const char* address;
    const char* name;
    const char* min;
    const char* max;
    bool isBool;
    bool float2;  // two decimal places
  };

  void AddPoint(const NewPoint& p) {
    e2e::User& u = user();
    u.Click("2587");
    u.WaitWindow("CMDateAddDlg");
    u.Choose("2566", Pick(p.typeZh, p.typeEn));
    u.Choose(p.isBool ? "2567" : "2576", U(p.zone));
    u.Type("2568", U(p.address));
    u.Type("2569", U(p.name));
    u.Choose("2570", Pick("读写", "Read-write"));
    u.Type("2572", U(p.min));
    u.Type("2573", U(p.max));
    if (p.float2) u.Choose("2575", Pick("2位小数", "2 places"));
    u.Click("1");
    u.WaitWindowGone("CMDateAddDlg");
    u.EntryRect("2580", U(p.name));
  }
  // Runs the batch transfer dialog a command opens: Start, the message at
  // its end (returned), the dialog gone.
  QString Transfer(const QString& command) {
    return user().RunInDialog(command, QStringLiteral("CIParaUpDlg"), QStringLiteral("1227"));
  }
  // Deletes every point: Check all toggles, so it is clicked only when
  // Delete says no row is checked.
  void DeleteAll() {
    e2e::User& u = user();
    u.Click("2589");
    if (u.WaitMessage().text == Pick("请选中待删除行！", "Select the line need to delete!")) {
      u.Answer();
      u.Click("2581");
      u.Click("2589");
    }
    EXPECT_EQ(u.Answer(QStringLiteral("Yes")), Pick("是否删除选中行", "Delete selected line or not?"));
  }
  // The background of the value cell right of a row's name.
  QColor ValueCellColour(const QString& name) {
    const QRect r = user().EntryRect("2580", name);
    const QString shot = workDir() + QStringLiteral("/screen.png");
    if (!user().SaveScreen(shot)) throw e2e::Failure("no picture of the screen");
    return QImage(shot).pixelColor(QPoint(r.right() + 4, r.top() + 2));
  }
  bool WaitGreenValue(const QString& name) {
    QDeadlineTimer bound(std::chrono::milliseconds(e2e::kLongWait).count());
    for (;;) {
      const QColor c = ValueCellColour(name);
      if (c.green() > 200 && c.red() < 120 && c.blue() < 200) return true;
      if (bound.hasExpired()) return false;
      QThread::msleep(100);
    }
  }
  bool Logged(std::size_t mark, const std::string& what) {
    for (const std::string& l : cloud().LinesSince(mark))
      if (l.find(what) != std::string::npos) return true;
    return false;
  }

  void Run(int language);
  void Model500();
  // A PLC project opens on its monitor page, without the project tree.
  void OpensOnItsMonitorPage() {
    e2e::User& u = user();
    u.Control(QStringLiteral("2587"));  // the page's add button
    EXPECT_FALSE(u.Shown(QStringLiteral("CProjTreeView")));
  }
};

void PlcMonitorEndToEnd::Run(int language) {
  StartProgram(language, 301, U("PK23"));
  ConnectThroughCloud(U("PLC PK23"));
  e2e::User& u = user();
  OpensOnItsMonitorPage();

  const NewPoint points[] = {
      {"BOOL", "BOOL", "M", "10", "lamp", "0", "1", true, false},
      {"16位有符号", "16-bit signed", "V", "200", "count", "0", "30000", false, false},
      {"32位有符号", "32-bit signed", "V", "220", "total", "-100000", "100000", false, false},
      {"浮点数", "Floating point", "V", "230", "flow", "-100.00", "100.00", false, true},
  };
  for (const NewPoint& p : points) AddPoint(p);

  // Everything read once (new points have no value yet); then 1.5 into
  // the value editor, written with the others, read back.
  u.Click("2581");  // check all
  EXPECT_EQ(Transfer("2583"), Pick("数据读取成功！", "Data upload successfully!"));
  u.DoubleClickEntry("2580", U("flow"));
  u.WaitWindow("CIParaSet1");
  u.Type("1932", U("1.5"));
  u.Click("1");
  u.WaitWindowGone("CIParaSet1");
  u.EntryRect("2580", U("1.50"));
  std::size_t mark = cloud().Mark();
  EXPECT_EQ(Transfer("2584"), Pick("数据设置完成!", "Data setting completed!"));
  EXPECT_TRUE(Logged(mark, "address=14A&length=0&lcom=6")) << "V230, the pattern's low word";
  EXPECT_TRUE(Logged(mark, "address=14B&length=16320&lcom=6")) << "V231, 3FC0";
  EXPECT_EQ(cloud().Register(kPlcMonitorPort, 331), 0x3FC0);
  EXPECT_EQ(Transfer("2583"), Pick("数据读取成功！", "Data upload successfully!"));
  u.EntryRect("2580", U("1.50"));

  // A scan every second: the counting word and the toggling bit turn green.
  u.Type("2592", U("1"));
  u.Press("Tab");
  u.Click("2591");
  EXPECT_TRUE(WaitGreenValue(U("count")));
  EXPECT_TRUE(WaitGreenValue(U("lamp")));
  u.Click("2591");
  // The stop waits in place for the scan's read under way, and drops the
  // clicks that come meanwhile, as a user waits for the busy cursor to go.
  u.WaitWhileTheProgramWaits();

  // Export to .par and to .xls; each deleted and imported again.
  for (const char* file : {"/points.par", "/points.xls"}) {
    SCOPED_TRACE(file);
    const QString path = workDir() + QString::fromLatin1(file);
    u.Click("2586");
    ChooseFile(path);
    u.Answer();
    EXPECT_TRUE(QFile::exists(path));
    DeleteAll();
    u.Click("2585");
    ChooseFile(path);
    u.Answer();
    for (const NewPoint& p : points) u.EntryRect("2580", U(p.name));
    u.EntryRect("2580", U("1.50"));
  }

  // Upload, delete, download back, save.
  mark = cloud().Mark();
  u.Click("2099");
  EXPECT_EQ(u.Answer(), Pick("参数配置上传成功！", "Parameter configuration uploaded successfully!"));
  EXPECT_TRUE(Logged(mark, "/users/SetConfigInfo"));
  DeleteAll();
  u.Click("2598");
  EXPECT_EQ(u.Answer(QStringLiteral("Yes")),
            Pick("配置下载成功，是否覆盖当前配置?",
                 "Configuration downloaded successfully. Do you want to overwrite the current configuration?"));
  for (const NewPoint& p : points) u.EntryRect("2580", U(p.name));
  u.Click("32774");  // save
  if (u.MessageShown()) u.Answer();
}

// Model 500 on the DVP port: its float is one register holding the value
// times 10^decimals; its counting D word turns green in a scan.
void PlcMonitorEndToEnd::Model500() {
  SCOPED_TRACE("model 500");
  constexpr int kDvpPort = 6;
  StartProgram(kChinese, 500, U("DVP"));
  ConnectThroughCloud(U("DVP"));
  e2e::User& u = user();
  OpensOnItsMonitorPage();
  const NewPoint points[] = {
      {"16位有符号", "", "D", "200", "count", "0", "30000", false, false},
      {"浮点数", "", "D", "230", "flow", "-100.00", "100.00", false, true},
  };
  for (const NewPoint& p : points) AddPoint(p);
  u.Click("2581");
  EXPECT_EQ(Transfer("2583"), U("数据读取成功！"));
  u.DoubleClickEntry("2580", U("flow"));
  u.WaitWindow("CIParaSet1");
  u.Type("1932", U("1.5"));
  u.Click("1");
  u.WaitWindowGone("CIParaSet1");
  EXPECT_EQ(Transfer("2584"), U("数据设置完成!"));
  EXPECT_EQ(cloud().Register(kDvpPort, 0x10E6), 150);
  EXPECT_EQ(Transfer("2583"), U("数据读取成功！"));
  u.EntryRect("2580", U("1.50"));
  u.Type("2592", U("1"));
  u.Press("Tab");
  u.Click("2591");
  EXPECT_TRUE(WaitGreenValue(U("count")));
  u.Click("2591");
  u.WaitWhileTheProgramWaits();
}

TEST_F(PlcMonitorEndToEnd, Model301AndModel500InChinese) {
  Run(kChinese);
  Model500();
}

// The program has no English PLC pages: a PLC project in English says so
// when it opens.
TEST_F(PlcMonitorEndToEnd, Model301InEnglishIsRefused) {
  StartProgram(kEnglish, 301, U("PK23"));
  EXPECT_EQ(user().Answer(), U("PLC does not support English, please switch to Chinese mode!"));
}

}  // namespace
