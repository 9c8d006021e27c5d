// New projects of the models the device-type dialog offers besides
// QX71/QX73, RM44, VT31-G and the PLCs, made as a user makes them in the
// real Velmora under an X server: one program run per language, and in it
// for each model the tool bar's New Project, the file chooser, the model's
// node in the device-type dialog and OK; the project opens with the model's
// tree (its root the node text and "_0"), and its pages open from the tree
// (the control panel, identification and PID of the VT17-Z, the curves of
// the RV90, the servo IO page of the VN26 in Chinese, one page of each other
// model). VN26 and the PLCs are not offered in English.
#include "e2e/support/ProgramTest.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace {

struct Text {
  const char* zh;
  const char* en;
};

struct PageOf {
  Text folder;
  Text page;
  const char* form;  // the page's form, shown once it opened
};

struct NewModel {
  const char* node;  // the dialog's node
  uint16_t code;
  bool chineseOnly;
  std::vector<PageOf> pages;
};

const Text kSettings{"参数设置", "Parameter settings"};
const Text kDevice{"设备", "Device"};

const std::vector<NewModel>& Models() {
  static const std::vector<NewModel> models = {
      {"QB4L/QB5L", 101, false, {{kSettings, {"速度环配置", "Speed loop"}, "CIMSSRFormView"}}},
      {"QB4H/QB5H", 102, false, {{kSettings, {"频率源", "Frequency source"}, "CIFSFormView"}}},
      {"RW18", 103, false, {{kSettings, {"命令源", "Command source"}, "CICSFormView"}}},
      {"QX71-P", 105, false, {{kDevice, {"功能码列表", "Parameter list"}, "CIParaFormView"}}},
      {"RV90",
       106,
       false,
       {{kSettings, {"电机弱磁曲线", "Field-weakening curve"}, "IMWMCFormView"},
        {kSettings, {"转矩调试曲线", "Torque tuning curve"}, "CITACFormView"}}},
      {"QA2", 107, false, {{kSettings, {"段速设置", "Multi-step speed"}, "CIMSFormView"}}},
      {"VT17-Z",
       200,
       false,
       {{{"系统监控", "System monitoring"}, {"系统状态监控", "System status monitor"}, "CCPFormView"},
        {{"系统监控", "System monitoring"}, {"参数辨识", "Parameter identification"}, "CSPIFormView"},
        {kSettings, {"压力控制", "Pressure control"}, "CSPLFormView"}}},
      {"VT31-E", 1, false, {{kDevice, {"增益调整", "Gain adjustment"}, "CSGAFormView"}}},
      {"VN26", 2, true, {{{"端子配置", "Terminals"}, {"IO端子配置", "IO terminals"}, "CSIOSetFormView"}}},
  };
  return models;
}

class NewProjectEndToEnd : public e2e::ProgramTest {
 protected:
  QString T(const Text& t) const { return Pick(t.zh, t.en); }

  // New Project from the tool bar, the file `name`.vpj in the work folder,
  // the model chosen in the device-type dialog, where none of `absent` is
  // offered.
  void NewProject(const QString& name, const NewModel& m, const QStringList& absent) {
    e2e::User& u = user();
    u.Click(QStringLiteral("32771"));
    u.WaitWindow(QStringLiteral("QFileDialog"));
    ChooseFile(workDir() + u'/' + name + QStringLiteral(".vpj"));
    u.WaitWindowGone(QStringLiteral("QFileDialog"));
    u.WaitWindow(QStringLiteral("CAddDevDlg"));
    const QString tree = QStringLiteral("DeviceTree");
    u.EntryRect(tree, QString::fromLatin1(m.node));
    for (const QString& a : absent) EXPECT_FALSE(u.HasEntry(tree, a)) << a.toStdString();
    u.ClickEntry(tree, QString::fromLatin1(m.node));
    u.Click(QStringLiteral("1"));
    u.WaitWindowGone(QStringLiteral("CAddDevDlg"));
  }

  // Every model of the table in the language, one project after another.
  void MakeEach(int language);
};

void NewProjectEndToEnd::MakeEach(int language) {
  StartWithoutProject(language);
  e2e::User& u = user();
  // Offered only in Chinese.
  const QStringList englishAbsent{QStringLiteral("VN26"), QStringLiteral("PLC"), QStringLiteral("PK21"),
                                  QStringLiteral("DVP")};
  bool first = true;
  for (const NewModel& m : Models()) {
    if (m.chineseOnly && language != e2e::kChinese) continue;
    SCOPED_TRACE(m.node);
    const QString name = QStringLiteral("new-%1").arg(m.code);
    NewProject(name, m, first && language == e2e::kEnglish ? englishAbsent : QStringList{});
    first = false;
    EXPECT_EQ(u.WaitText(QStringLiteral("CMainFrame"), QStringLiteral("Velmora -- ") + name),
              QStringLiteral("Velmora -- ") + name);
    // The tree of the model, its root the node's text.
    u.EntryRect(QStringLiteral("CProjTreeView"), QString::fromLatin1(m.node) + QStringLiteral("_0"));
    for (const PageOf& p : m.pages) {
      u.OpenTreePage({T(p.folder), T(p.page)});
      u.Control(QString::fromLatin1(p.form));
    }
    const std::optional<e2e::Message> box = u.MessageShown();
    EXPECT_FALSE(box.has_value()) << box->text.toStdString();
  }
}

TEST_F(NewProjectEndToEnd, EveryModelInChinese) { MakeEach(e2e::kChinese); }

TEST_F(NewProjectEndToEnd, EveryModelInEnglish) { MakeEach(e2e::kEnglish); }

}  // namespace
