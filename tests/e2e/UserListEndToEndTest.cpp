// The user-defined parameter list in the real Velmora under an X server:
// rows ticked in the inverter list go to the user-defined page through the
// list's menu, which opens the page from the project tree; the page
// downloads and uploads them row by row through the cloud stand-in (the
// exact requests), then writes its sheet and reads it back through the
// file choosers. One program run per language.
#include "e2e/support/ProgramTest.h"
#include "support/CloudRequestLines.h"

#include <QFile>

#include <string>
#include <vector>
#include "support/Utf8.h"

namespace {

using e2e::kChinese;
using e2e::kEnglish;
using testsupport::ScanRead;
using testsupport::ScanWrite;
using Lines = std::vector<std::string>;

constexpr int kUserListPort = 1;  // the demo DTU's QX71 (model 100)

class UserListEndToEnd : public e2e::ProgramTest {
 protected:
  void TickInList(const QString& code) {
    // A double-click ticks the row and opens its editor, which is left.
    user().DoubleClickEntry(QStringLiteral("1922"), code);
    user().WaitWindow(QStringLiteral("CIParaSet1"));
    user().Press(QStringLiteral("Escape"));
    user().WaitWindowGone(QStringLiteral("CIParaSet1"));
  }
  // Types a value into the row of an entry of the user-defined list. The
  // editor opens on the entry; Tab moves it onto the value, whose text it
  // then holds: only then is it where the click into it must land (a click
  // on the list where the editor was ends the edit).
  void EditValue(const QString& entry, const QString& value) {
    e2e::User& u = user();
    const QString before = u.Row(QStringLiteral("1007"), entry).texts.value(2);
    u.DoubleClickEntry(QStringLiteral("1007"), entry);
    u.Press(QStringLiteral("Tab"));
    u.Wait(QStringLiteral("editor on the value of ") + entry, [&] { return u.Text(QStringLiteral("0")) == before; });
    u.Type(QStringLiteral("0"), value);
    user().Press(QStringLiteral("Return"));
    user().ClickEntry(QStringLiteral("1007"), value);
  }
  void Run();
};

void UserListEndToEnd::Run() {
  e2e::User& u = user();
  u.OpenTreePage({Pick("功能码列表", "Parameter list")});
  // F112 0.50 and F114 20.0 in a new project.
  TickInList(QStringLiteral("F112"));
  TickInList(QStringLiteral("F114"));
  u.RightClickEntry(QStringLiteral("1922"), QStringLiteral("F112"));
  u.ClickEntry(U("表右键操作"), Pick("添加到自定义", "Add to User-defined"));
  // The page opened with its 20 rows and the two ticked ones after them,
  // whose values a new project does not have yet ("-"): refused.
  std::size_t mark = cloud().Mark();
  u.Click(QStringLiteral("1233"));
  EXPECT_EQ(u.Answer(), Pick("- 此数据为无效数据", "- is invalid data"));
  EXPECT_EQ(cloud().LinesSince(mark), Lines{});
  // The values typed into the list: a double-click edits the entry, Tab
  // moves to the value.
  EditValue(QStringLiteral("F112"), QStringLiteral("0.75"));
  EditValue(QStringLiteral("F114"), QStringLiteral("25.5"));
  mark = cloud().Mark();
  u.Click(QStringLiteral("1233"));
  EXPECT_EQ(u.Answer(), Pick("参数下载完成!", "Parameters download completed!"));
  EXPECT_EQ(cloud().LinesSince(mark), (Lines{ScanWrite(kUserListPort, "10C", "4B"), ScanWrite(kUserListPort, "10E", "FF")}));
  EXPECT_EQ(cloud().Register(kUserListPort, 0x010C), 75);
  EXPECT_EQ(cloud().Register(kUserListPort, 0x010E), 255);

  cloud().SetRegister(kUserListPort, 0x010C, 123);
  cloud().SetRegister(kUserListPort, 0x010E, 345);
  mark = cloud().Mark();
  u.Click(QStringLiteral("1234"));
  EXPECT_EQ(u.Answer(), Pick("参数上载成功！", "Upload successfully!"));
  EXPECT_EQ(cloud().LinesSince(mark), (Lines{ScanRead(kUserListPort, "10C"), ScanRead(kUserListPort, "10E")}));
  u.ClickEntry(QStringLiteral("1007"), QStringLiteral("1.23"));
  u.ClickEntry(QStringLiteral("1007"), QStringLiteral("34.5"));

  // The sheet written and read back: the rows numbered from 1 then.
  const QString path = workDir() + QStringLiteral("/ud-list.xls");
  u.Click(QStringLiteral("1232"));
  ChooseFile(path);
  EXPECT_EQ(u.Answer(), Pick("导出成功！", "Export success!"));
  EXPECT_TRUE(QFile::exists(path));
  u.Click(QStringLiteral("1231"));
  ChooseFile(path);
  EXPECT_EQ(u.Answer(), Pick("导入成功！", "Import success!"));
  u.ClickEntry(QStringLiteral("1007"), QStringLiteral("22"));
}

TEST_F(UserListEndToEnd, Model100InChinese) {
  StartProgram(kChinese, 100, U("QX71"));
  ConnectThroughCloud(e2e::kDemoInverterPort);
  Run();
}

TEST_F(UserListEndToEnd, Model100InEnglish) {
  StartProgram(kEnglish, 100, U("QX71"));
  ConnectThroughCloud(e2e::kDemoInverterPort);
  Run();
}

}  // namespace
