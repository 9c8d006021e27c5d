// The inverter list page's file commands offscreen: the export's row choice
// and save chooser (proposed name in the remembered folder), the import's
// chooser, the buttons enabled once the commands are installed, and the
// hidden Save, in both languages.
#include "params/inverter/ListTestSupport.h"

#include "core/RuntimeFlags.h"
#include "core/SystemSettings.h"
#include "params/list/model/ParFile.h"
#include "params/inverter/ui/CIParaFormView.h"
#include "params/list/ui/CSParaSel.h"
#include "params/inverter/ui/ListFileCommands.h"
#include "platform/Profile.h"
#include "platform/ui/DialogRunner.h"
#include "project/CORVANProject.h"
#include "support/FormDriver.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>

namespace {

using namespace listtest;
using paramsui::CIParaFormView;

// Runs the list page's file commands over a small parameter image, with scripted choosers and a
// private settings folder. A test queues its answers in the order the command will ask for them,
// clicks a button or calls the page's handler, and then checks the file, the list's cells and the
// image's words. The captions of the choosers pile up over a whole test, while the message
// recorder is cleared between steps. Environment, hooks and language are process-wide, so set-up
// and tear-down must stay matched.
class ListFileCommandsTest : public ListTest {
 protected:
  void SetUp() override {
    ListTest::SetUp();
    oldConfig_ = qgetenv("XDG_CONFIG_HOME");
    // Moves the settings into the temporary folder, so the remembered export path neither comes
    // from the user's own settings nor gets into them.
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(dir_.file("config")));
    dialogs_ = std::make_unique<dlg::ScriptedDialogs>();
    // Installed before a view is made, since the import and export buttons are enabled only with
    // the commands in place.
    paramsui::InstallListFileCommands();
  }
  void TearDown() override {
    // Takes the installed commands out again, so later tests start without them.
    paramsui::SetParamListHooks({});
    dialogs_.reset();
    qputenv("XDG_CONFIG_HOME", oldConfig_);
    g_RunMode = 0;
    ListTest::TearDown();
  }
  // Sets the image afresh on each call, before the page opens on it, so a second view starts from
  // 50.00 again whatever the first one did. The caller owns the view.
  std::unique_ptr<CIParaFormView> View() {
    std::vector<std::optional<uint16_t>> words(16, uint16_t{0});
    words[2] = 5000;  // F111 50.00
    SetImage(Table(), words);
    auto v = std::make_unique<CIParaFormView>(nullptr, &drive_);
    // A period of a day keeps the panel's refresh from firing during a test.
    v->SetPanelPeriod(std::chrono::hours(24));
    v->Open(Table());
    return v;
  }
  static int Row(CIParaFormView& v, const char* code) { return v.page().list().RowOfCode(QString::fromLatin1(code)); }
  // The next export choice: the radio button given (0: none), then OK.
  void Choose(int radio) {
    // The radio id is captured by value because the answer runs only when the dialog opens; 0
    // leaves the dialog's own preselection.
    dialogs_->OnNextDialog([radio](QDialog& d) {
      if (radio) form::Click(d, radio);
      form::Click(d, 1);
      return d.result();
    });
  }
  QString Path(const char* name) const { return QString::fromStdString(dir_.file(name)); }

  testsupport::TempDir dir_;
  QByteArray oldConfig_;
  std::unique_ptr<dlg::ScriptedDialogs> dialogs_;
};

TEST_F(ListFileCommandsTest, TheChoiceGivesTheModeOfItsButton) {
  // Without a click the result is the same as with 2464, so that button is the preselected one.
  struct Case {
    int radio;
    uint8_t result;
  } cases[] = {{0, 2}, {2464, 2}, {2465, 1}, {2466, 3}};
  for (uint8_t lang : {0, 1}) {
    g_LanguageType = lang;
    for (const Case& c : cases) {
      Choose(c.radio);
      EXPECT_EQ(paramsui::ChooseExportRows(nullptr), c.result) << c.radio;
    }
    // A button is picked and the dialog then cancelled: the result must be 0, not the 3 that 2466
    // would give.
    dialogs_->OnNextDialog([](QDialog& d) {
      form::Click(d, 2466);
      form::Click(d, 2);
      return d.result();
    });
    EXPECT_EQ(paramsui::ChooseExportRows(nullptr), 0);
    // This dialog is never run; its texts must be there once it is built.
    paramsui::CSParaSel sel;
    EXPECT_EQ(sel.windowTitle(), lang == 0 ? U("导出设置") : QStringLiteral("Export Settings"));
    EXPECT_EQ(form::Find<QRadioButton>(sel, 2465)->text(),
              lang == 0 ? U("导出已修改") : QStringLiteral("Export has been modified"));
  }
}

TEST_F(ListFileCommandsTest, ExportThenImportThroughTheButtons) {
  for (uint8_t lang : {0, 1}) {
    g_LanguageType = lang;
    auto v = View();
    EXPECT_TRUE(form::Find<QPushButton>(*v, 1198)->isEnabled());
    EXPECT_TRUE(form::Find<QPushButton>(*v, 1197)->isEnabled());
    v->page().list().SetValueText(Row(*v, "F111"), QStringLiteral("12.34"));
    v->page().list().SetChecked(Row(*v, "F111"), true);

    // Checked rows to a .par file in a new folder.
    const QString path = Path(lang == 0 ? "out/zh.par" : "out/en.par");
    // The choice of rows is asked before the file name, so the answers are queued in that order.
    Choose(2466);
    dialogs_->AnswerFile(path);
    recorder_->Clear();
    form::Click(*v, 1198);
    // Each language adds one export and one import chooser, so after the export there is 1 caption
    // in the first round and 3 in the second.
    ASSERT_EQ(dialogs_->fileCaptions().size(), static_cast<qsizetype>(2 * lang + 1));
    EXPECT_EQ(dialogs_->fileCaptions().last(), lang == 0 ? U("参数表保存") : QStringLiteral("Parameter List saves as"));
    EXPECT_EQ(dialogs_->fileFilters().last(), lang == 0 ? U("参数文件 (*.xls);;参数文件 (*.par)")
                                                        : QStringLiteral("Parameter File (*.xls);;Parameter File (*.par)"));
    EXPECT_EQ(recorder_->last().text, lang == 0 ? U("导出成功！") : QStringLiteral("Export success!"));
    const params::list::ParContent file =
        params::list::LoadParFile(path, QString::fromUtf16(params::list::kInverterListTag));
    ASSERT_TRUE(file.ok());
    EXPECT_EQ(file.mode, 3);
    // Only F111 was checked, so the file holds that one row, with the edited text and not the
    // 50.00 of the image.
    EXPECT_EQ(file.entries, (std::vector<params::list::ParEntry>{{"F111", "12.34"}}));
    platform::Profile profile;
    // The folder is remembered without the file's name, and a newly made profile object finds it.
    EXPECT_EQ(profile.GetProfileString(QStringLiteral("Vek_DefaultPath"), QStringLiteral("PARA_ProjectPath")),
              Path("out"));

    // Into a fresh page through the import button.
    auto other = View();
    dialogs_->AnswerFile(path);
    recorder_->Clear();
    form::Click(*other, 1197);
    EXPECT_EQ(dialogs_->fileCaptions().last(), lang == 0 ? U("打开文件") : QStringLiteral("Open File"));
    EXPECT_EQ(recorder_->last().text, lang == 0 ? U("导入成功！") : QStringLiteral("Import success!"));
    EXPECT_EQ(other->page().list().Cell(Row(*other, "F111"), 3), "12.34");
    // The import goes through to the image as well: 12.34 with two decimals is stored as 1234 in
    // F111's word.
    EXPECT_EQ(ImageWord(2), 1234);
  }
}

TEST_F(ListFileCommandsTest, CancelledDialogsWriteNothing) {
  auto v = View();
  form::Click(*v, 1198);  // the choice is rejected: no file chooser
  EXPECT_TRUE(dialogs_->fileCaptions().isEmpty());
  // The choice is now accepted but no file is given, so one chooser is opened and recorded, and
  // nothing is exported.
  Choose(0);
  form::Click(*v, 1198);  // the chooser is cancelled
  EXPECT_EQ(dialogs_->fileCaptions().size(), 1);
  form::Click(*v, 1197);
  EXPECT_EQ(recorder_->count(), 0u);
  // A cancelled chooser must not be remembered either: the settings file was never created.
  EXPECT_FALSE(QDir(Path("config")).exists(QStringLiteral("Velmora/Velmora.ini")));
}

TEST_F(ListFileCommandsTest, TheHiddenSaveWritesTheProject) {
  g_LanguageType = 1;
  auto v = View();
  // Changes the list only; the save has to carry 20.00 into the image as 2000 before the project
  // is written.
  v->page().list().SetValueText(Row(*v, "F111"), QStringLiteral("20.00"));
  g_pProject->m_strPath = Path("p.vpj");
  // Set by hand, so that the 0 afterwards can only come from the save.
  g_ProjectModified = 1;
  v->OnSaveData();
  EXPECT_EQ(recorder_->last().text, QStringLiteral("Data save successfully!"));
  EXPECT_EQ(g_ProjectModified.load(), 0);
  EXPECT_EQ(ImageWord(2), 2000);
  EXPECT_TRUE(QFile::exists(Path("p.vpj")));
}

}  // namespace

namespace {

TEST_F(ListFileCommandsTest, TheHiddenCompareShowsTheSheetsValues) {
  auto v = View();
  const QString path = Path("cmp.xls");
  // Exported while F111 is still 50.00; the edit that follows makes it the row that differs from
  // the sheet.
  ASSERT_TRUE(v->page().ExportList(path, params::list::ParMode::All));
  v->page().list().SetValueText(Row(*v, "F111"), QStringLiteral("12.34"));
  dialogs_->AnswerFile(path);
  v->OnCompareSheet();
  EXPECT_EQ(dialogs_->fileCaptions().last(), U("导入"));
  EXPECT_EQ(dialogs_->fileFilters().last(), QStringLiteral("Excel(*.xls)"));
  EXPECT_EQ(v->page().list().Cell(Row(*v, "F111"), 6), "50.00");
  // The differing row gets mark 5, while F100, equal in both, stays at 0.
  EXPECT_EQ(g_RowMarks[static_cast<std::size_t>(Row(*v, "F111"))].load(), 5);
  EXPECT_EQ(g_RowMarks[static_cast<std::size_t>(Row(*v, "F100"))].load(), 0);
  const int f111 = Row(*v, "F111");
  // The view's own model must give the sheet's value too, in the same column 6.
  EXPECT_EQ(v->listView()->model()->index(f111, 6).data().toString(), "50.00");
}

}  // namespace
