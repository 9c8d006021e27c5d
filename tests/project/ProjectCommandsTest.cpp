// The project commands against a recording shell and scripted answers.

#include "ProjectTestSupport.h"

#include "core/AppGlobals.h"
#include "core/DeviceModels.h"
#include "core/PlcItems.h"
#include "core/RuntimeFlags.h"
#include "project/CORVANProject.h"
#include "project/ProjectCommands.h"
#include "project/ProjectNames.h"
#include "project/ProjectStore.h"
#include "project/ProjectValues.h"
#include "platform/MessageService.h"
#include "support/FilePermissions.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QFileInfo>

#include <sys/stat.h>

#include <string>
#include <vector>

using namespace projecttest;
using project::FieldId;

namespace {

// Runs the open, save, save-as, close and new commands and checks what they leave in the
// process-wide globals, in the project file and in the dialogs. The shell double returns preset
// answers and logs the callbacks as strings, while a message recorder collects the dialogs and
// returns answers queued before the command runs. Project files are built from a Golden, which
// gives the file version, the model code and the product line, and are written to a temporary
// folder. A typical test opens such a file, changes a global, raises g_ProjectModified, runs one
// command, then compares globals, file bytes and shell log. Because the state is global, the
// fixture resets it before and after a test, and some tests reset it midway to prove that a value
// really comes back from disk.
class FakeShell : public project::IProjectShell {
 public:
  // Run mode closes a project without a question and saves it; the false default gives the asking
  // path.
  bool runMode = false;
  // False plays a user who cancels the device dialog.
  bool deviceOk = true;
  uint16_t chosenModel = 100;
  // Callbacks in the order they arrived, with the argument after a space, as in "OpenItem 128".
  // RunMode and MayClosePages are not logged, so an empty list means the command did nothing to
  // the shell beyond asking.
  std::vector<std::string> calls;
  QString title;

  bool pagesMayClose = true;
  // Counted apart from calls, so a test can require that the pages were asked once while calls
  // stays empty.
  int pagesAsked = 0;

  bool RunMode() const override { return runMode; }
  bool MayClosePages() override {
    ++pagesAsked;
    return pagesMayClose;
  }
  bool ChooseDevice() override {
    calls.push_back("ChooseDevice");
    // An accepted choice has to write the globals as the real dialog's result would, since the
    // command goes on to save them. "Model" and "1" become the device name "Model_1", which
    // NewProject reads back.
    if (deviceOk) project::ApplyDeviceChoice(chosenModel, QStringLiteral("Model"), QStringLiteral("1"), false);
    return deviceOk;
  }
  void RememberProjectFolder(const QString& folder) override { calls.push_back("Folder " + folder.toStdString()); }
  void AddRecentFile(const QString& path) override { calls.push_back("Recent " + path.toStdString()); }
  void BuildProjectTree() override { calls.push_back("BuildTree"); }
  void ClearProjectTree() override { calls.push_back("ClearTree"); }
  void CloseAllDocuments() override { calls.push_back("CloseAll"); }
  void LoadParameterTable() override {
    calls.push_back("LoadParameterTable");
    g_SlotCodes[0] = QStringLiteral("F000");  // what a loaded table leaves
    // One code and a count of 1 are enough for NewProject to recognise the loaded table in the
    // project it reads back.
    g_ParamCount = 1;
  }
  void ReloadMainMenu() override { calls.push_back("ReloadMenu"); }
  void LoadLanguageTable() override { calls.push_back("LoadLanguage"); }
  void SetTitle(const QString& t) override {
    // The last title is kept by value for direct comparison; the log entry keeps its place among
    // the other calls.
    title = t;
    calls.push_back("Title " + t.toStdString());
  }
  void ShowTreePane(bool show) override { calls.push_back(show ? "ShowTree" : "HideTree"); }
  void OpenTreeItem(int kind) override { calls.push_back("OpenItem " + std::to_string(kind)); }

  // Compares whole entries, argument included: "Recent" alone does not match "Recent /tmp/a.vpj".
  // A call made twice looks the same as one made once.
  bool Called(const std::string& c) const { return std::find(calls.begin(), calls.end(), c) != calls.end(); }
};

class ProjectCommandsTest : public ::testing::Test {
 protected:
  // The project lives in globals shared by the whole test binary, so a test must neither inherit a
  // project nor leave one behind.
  void SetUp() override { ResetEverything(); }
  void TearDown() override { ResetEverything(); }

  QString File(const std::string& name) const { return QString::fromStdString(dir_.file(name)); }

  // An open, saved project at `name` with the given part.
  QString OpenProject(const std::string& name, const Golden& g) {
    // The checks here are EXPECT because gtest's ASSERT macros need a function returning void.
    // After a failure the path is still returned and the calling test goes on. The shell is local,
    // so a test that wants to see the calls of an open must open the file again with its own
    // shell.
    const QString path = File(name);
    EXPECT_TRUE(WriteFile(path.toStdString(), BuildGolden(g)));
    FakeShell shell;
    EXPECT_TRUE(project::OpenProjectFile(shell, path));
    return path;
  }

  testsupport::TempDir dir_;
  // Answers must be queued before the command that asks. Tests call Clear() after their setup so
  // that counts cover the command under test.
  msg::MessageRecorder recorder_;
};

// The name is what lies between the last slash or backslash and the last dot: "a.b.vpj" gives
// "a.b". Without a dot, or with nothing before it, the name is empty. A leading space is dropped
// but a trailing one stays, as the fourth line's " 1 " shows.
TEST_F(ProjectCommandsTest, DisplayNames) {
  const struct {
    const char* path;
    const char* name;
  } cases[] = {{"/home/u/Velmora/a.b.vpj", "Velmora -- a.b"},
               {"/home/u/motor.vpj", "Velmora -- motor"},
               {"/home/u/ 电机 1 .vpj", "Velmora -- 电机 1 "},
               {"/home/u/noext", "Velmora -- "},
               {"C:\\Projects\\x.vpj", "Velmora -- x"},
               {"/home/u/.vpj", "Velmora -- "}};
  for (const auto& c : cases) EXPECT_EQ(project::DisplayNameFor(QString::fromUtf8(c.path)), QString::fromUtf8(c.name));
}

TEST_F(ProjectCommandsTest, FrameTitleNamesThePlcModel) {
  g_pProject->m_strDisplayName = QStringLiteral("Velmora -- p");
  g_ProductLine.store(2);
  g_DeviceModelCode.store(303);
  EXPECT_EQ(project::FrameTitle(), QStringLiteral("Velmora -- p -- PK40"));
  g_ProductLine.store(1);
  EXPECT_EQ(project::FrameTitle(), QStringLiteral("Velmora -- p"));
}

// A fix needs a file version that is old enough, a matching model and the exact old firmware
// version. File 170918 with model 100 and version 517 gives 532 and 5328; file 170919 with the
// same values gives nothing. The other rows without a fix use model 101 or start from an already
// corrected version, 114 or 532.
TEST_F(ProjectCommandsTest, FirmwareVersionFix) {
  const struct {
    uint32_t file;
    uint16_t model, version;
    std::optional<project::FirmwareVersion> want;
  } cases[] = {{170918, 100, 517, project::FirmwareVersion{532, 5328}},
               {161025, 103, 114, project::FirmwareVersion{120, 1200}},
               {170425, 104, 112, project::FirmwareVersion{114, 1140}},
               {170919, 100, 517, std::nullopt},
               {170918, 101, 517, std::nullopt},
               {170918, 104, 114, std::nullopt},
               {170918, 100, 532, std::nullopt}};
  for (const auto& c : cases) EXPECT_EQ(project::FirmwareVersionFix(c.file, c.model, c.version), c.want) << c.file;
}

TEST_F(ProjectCommandsTest, OpenMakesTheFileTheOpenProject) {
  const Golden g{190528, 100, 1};
  const QString path = File("inv.vpj");
  ASSERT_TRUE(WriteFile(path.toStdString(), BuildGolden(g)));
  FakeShell shell;
  ASSERT_TRUE(project::OnOpenProject(shell, path));
  // Comparing with an empty vector, instead of testing empty(), makes gtest print the mismatching
  // entries on failure.
  EXPECT_EQ(LiveMismatches(g), std::vector<std::string>{});
  EXPECT_EQ(g_ProjectBlock.m_bProjectOpen.load(), 1);
  EXPECT_EQ(g_pProject->m_strPath, path);
  EXPECT_EQ(g_pProject->m_strDisplayName, QStringLiteral("Velmora -- inv"));
  EXPECT_EQ(shell.title, QStringLiteral("Velmora -- inv"));
  EXPECT_TRUE(shell.Called("ShowTree"));
  EXPECT_TRUE(shell.Called("OpenItem 128"));  // model 100 opens the status monitor
  EXPECT_TRUE(shell.Called("Recent " + path.toStdString()));
  EXPECT_TRUE(shell.Called("ReloadMenu"));
  EXPECT_TRUE(shell.Called("LoadLanguage"));
  // A successful open shows no message.
  EXPECT_EQ(recorder_.count(), 0u);
}

TEST_F(ProjectCommandsTest, APlcProjectHidesTheTreeAndOpensTheMonitor) {
  OpenProject("plc.vpj", Golden{190528, 300, 2});
  FakeShell shell;
  // Opened a second time because the helper's shell, and the calls it logged, are gone. The
  // project is unmodified.
  ASSERT_TRUE(project::OpenProjectFile(shell, File("plc.vpj")));
  EXPECT_TRUE(shell.Called("HideTree"));
  EXPECT_TRUE(shell.Called("OpenItem 23"));
  EXPECT_EQ(shell.title, QStringLiteral("Velmora -- plc -- PK21"));
}

// A file that cannot be read leaves the open project exactly as it was, in
// either language: nothing is asked, closed or replaced. Files whose header
// no program writes are among them, PLC-looking ones included (in English
// an opened PLC project is closed again).
TEST_F(ProjectCommandsTest, BadFilesLeaveTheOpenProjectAsItWas) {
  const QString current = OpenProject("current.vpj", Golden{190528, 0, 0});
  // The speed and the modified flag are moved away from what a fresh load would leave, so a
  // partial load or reset during a refused open shows up in the comparisons below.
  g_JogSpeed = 777;
  g_ProjectModified.store(1);
  const auto before = project::CaptureProject();

  Bytes good = BuildGolden(Golden{190528, 100, 1});
  Bytes old = good;
  // The version is in the first four bytes, low byte first. 190528 is 0x0002E840, so the fourth
  // byte is already 0 and three writes are enough.
  old[0] = 0x00;  // 161024 = 0x00027500
  old[1] = 0x75;
  old[2] = 0x02;
  Bytes notADate = BuildGolden(Golden{190528, 300, 2});
  notADate[0] = 0x4E;  // 2239071822 = 0x8575A44E
  notADate[1] = 0xA4;
  notADate[2] = 0x75;
  notADate[3] = 0x85;
  Bytes random;
  RandomBytes(3).Fill(random, 65536);
  // Indexed by g_LanguageType: 0 is the Chinese text, 1 the English one. The rows below hold a
  // pointer to one of these pairs.
  const char* damaged[] = {"工程文件已损坏或不完整，无法打开！",
                           "The project file is damaged or incomplete and cannot be opened!"};
  const char* tooOld[] = {"该工程文件版本较低，和当前程序不匹配！",
                          "The project file version is low, and the current program does not match!"};
  // The rows fail for different reasons: truncated keeps the first 5000 bytes of a good file,
  // while line7 and model108 are complete files with a product line or model code that is refused.
  // An old file gets its own message, because it is intact but too early.
  const struct {
    const char* name;
    Bytes bytes;
    const char* const* message;
  } cases[] = {
      {"truncated.vpj", Bytes(good.begin(), good.begin() + 5000), damaged},
      {"garbage.vpj", Bytes(300, 0xFF), damaged},
      {"empty.vpj", Bytes{}, damaged},
      {"random.vpj", random, damaged},
      {"not_a_date.vpj", notADate, damaged},
      {"line7.vpj", BuildGolden(Golden{190528, 300, 7}), damaged},
      {"model108.vpj", BuildGolden(Golden{190528, 108, 1}), damaged},
      {"old.vpj", old, tooOld},
  };
  for (uint8_t language : {0, 1}) {
    g_LanguageType.store(language);
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + " language " + std::to_string(language));
      ASSERT_TRUE(WriteFile(dir_.file(c.name), c.bytes));
      recorder_.Clear();
      // A new shell for each file, so the empty log below belongs to this open.
      FakeShell shell;
      EXPECT_FALSE(project::OnOpenProject(shell, File(c.name)));
      ASSERT_EQ(recorder_.count(), 1u);
      EXPECT_EQ(recorder_.last().text, QString::fromUtf8(c.message[language]));
      EXPECT_EQ(recorder_.last().caption, language == 0 ? QStringLiteral("提示") : QStringLiteral("Remind"));
      EXPECT_TRUE(shell.calls.empty());
      // The snapshot was taken once before both loops, so damage done by one file would also fail
      // the rows after it.
      EXPECT_TRUE(project::CaptureProject() == before);
      EXPECT_EQ(g_ProjectBlock.m_bProjectOpen.load(), 1);
      EXPECT_EQ(g_ProjectModified.load(), 1);
      EXPECT_EQ(g_LanguageType.load(), language);
      EXPECT_EQ(g_pProject->m_strPath, current);
      EXPECT_EQ(g_pProject->m_nVersion, 190528u);
    }
  }
  // The low-version box of the Chinese program.
  g_LanguageType.store(0);
  recorder_.Clear();
  FakeShell shell;
  // OpenProjectFile is called directly, so it has to refuse an old file itself and cannot leave
  // that to OnOpenProject.
  EXPECT_FALSE(project::OpenProjectFile(shell, File("old.vpj")));
  EXPECT_EQ(recorder_.last().text, QStringLiteral("该工程文件版本较低，和当前程序不匹配！"));
  EXPECT_EQ(recorder_.last().caption, QStringLiteral("提示"));
  EXPECT_EQ(recorder_.last().flags, 0x2040u);
}

// No language is set here, so the Chinese text of language 0 is expected. A missing file has its
// own message, distinct from one that exists but cannot be read.
TEST_F(ProjectCommandsTest, MissingFile) {
  FakeShell shell;
  EXPECT_FALSE(project::OnOpenProject(shell, File("none.vpj")));
  EXPECT_EQ(recorder_.last().text, QStringLiteral("该工程文件不存在！"));
  EXPECT_TRUE(shell.calls.empty());
}

TEST_F(ProjectCommandsTest, UnreadableFile) {
  // A folder by the file's name cannot be read as a project.
  const QString folder = File("folder.vpj");
  // The path exists, so the missing-file check passes and the failure has to come from reading it.
  ASSERT_EQ(mkdir(folder.toLocal8Bit().constData(), 0700), 0);
  FakeShell shell;
  EXPECT_FALSE(project::OnOpenProject(shell, folder));
  EXPECT_EQ(recorder_.last().text, QStringLiteral("工程文件无法读取！"));
  EXPECT_TRUE(shell.calls.empty());
  // A file nobody may read; the open is held to its mode even as root.
  const QString path = File("locked.vpj");
  ASSERT_TRUE(WriteFile(path.toStdString(), BuildGolden(Golden{190528, 0, 0})));
  ASSERT_EQ(chmod(path.toLocal8Bit().constData(), 0), 0);
  recorder_.Clear();
  // Taken after the file is written and its mode set to 0. Without it a run as root would read the
  // file and the refusal could not be tested.
  testsupport::PermissionBitsHold hold;
  ASSERT_TRUE(hold.ok());
  EXPECT_FALSE(project::OnOpenProject(shell, path));
  EXPECT_EQ(recorder_.last().text, QStringLiteral("工程文件无法读取！"));
}

// The file itself is good: the refusal depends on the language and on the model or line inside.
// The open returns false and leaves no project, unlike a damaged file, which leaves the previous
// one in place.
TEST_F(ProjectCommandsTest, OpenInEnglishClosesModel2AndPlcProjectsAgain) {
  const struct {
    Golden g;
    const char* message;
  } cases[] = {{Golden{190528, 2, 0}, "VN26 does not support English, please switch to Chinese mode!"},
               {Golden{190528, 300, 2}, "PLC does not support English, please switch to Chinese mode!"}};
  for (const auto& c : cases) {
    ResetEverything();
    g_LanguageType.store(1);
    recorder_.Clear();
    const QString path = File("en.vpj");
    ASSERT_TRUE(WriteFile(path.toStdString(), BuildGolden(c.g)));
    FakeShell shell;
    EXPECT_FALSE(project::OnOpenProject(shell, path));
    EXPECT_EQ(recorder_.last().text, QString::fromUtf8(c.message));
    // Both codes must be back at 0. For model 2 the line was 0 to begin with, so there the model
    // code is the telling check; for the PLC file both had changed.
    EXPECT_EQ(g_DeviceModelCode.load(), 0);
    EXPECT_EQ(g_ProductLine.load(), 0);
    EXPECT_EQ(g_ProjectBlock.m_bProjectOpen.load(), 0);
    // The project is closed again before the open reaches the language table.
    EXPECT_FALSE(shell.Called("LoadLanguage"));
  }
}

TEST_F(ProjectCommandsTest, SaveClearsTheModifiedFlagOnlyWhenItSucceeded) {
  const QString path = OpenProject("p.vpj", Golden{190528, 0, 0});
  g_JogSpeed = 4321;
  g_ProjectModified.store(1);
  ASSERT_TRUE(project::OnSaveProject());
  EXPECT_EQ(g_ProjectModified.load(), 0);
  // Bytes of the good save, the reference for the failed one below.
  const Bytes saved = ReadFile(path.toStdString());

  // A save into a folder that does not exist fails, says so and keeps the
  // flag; the old file is untouched.
  g_pProject->m_strPath = File("missing/p.vpj");
  // Changed again so that a write to the old path by mistake would alter the bytes. The reload at
  // the end must give 4321, not 1.
  g_JogSpeed = 1;
  g_ProjectModified.store(1);
  recorder_.Clear();
  EXPECT_FALSE(project::OnSaveProject());
  EXPECT_EQ(g_ProjectModified.load(), 1);
  EXPECT_EQ(recorder_.last().text, QStringLiteral("工程文件保存失败！"));
  EXPECT_EQ(ReadFile(path.toStdString()), saved);

  // What was saved reloads.
  ResetEverything();
  // The globals were just reset, so 4321 can only come from the file.
  FakeShell shell;
  ASSERT_TRUE(project::OpenProjectFile(shell, path));
  EXPECT_EQ(g_JogSpeed.get(), 4321);
}

TEST_F(ProjectCommandsTest, SaveAs) {
  OpenProject("p.vpj", Golden{190528, 0, 0});
  g_ProjectModified.store(1);
  FakeShell shell;
  recorder_.Clear();
  // The new path and name may take effect only after the write succeeds. Otherwise a later plain
  // save would go to a place that does not work.
  EXPECT_FALSE(project::OnSaveProjectAs(shell, File("missing/q.vpj")));
  EXPECT_EQ(g_pProject->m_strPath, File("p.vpj"));
  EXPECT_EQ(g_pProject->m_strDisplayName, QStringLiteral("Velmora -- p"));
  EXPECT_EQ(g_ProjectModified.load(), 1);
  EXPECT_EQ(recorder_.count(), 1u);

  ASSERT_TRUE(project::OnSaveProjectAs(shell, File("q.vpj")));
  EXPECT_EQ(g_pProject->m_strPath, File("q.vpj"));
  EXPECT_EQ(g_ProjectModified.load(), 0);
  EXPECT_EQ(shell.title, QStringLiteral("Velmora -- q"));
  // Nothing but the modified flag changed since p.vpj was loaded, so load and save must reproduce
  // the file byte for byte, and the new path must not enter its contents.
  EXPECT_EQ(ReadFile(dir_.file("q.vpj")), ReadFile(dir_.file("p.vpj")));
}

// Cancel changes nothing, No closes and leaves the file alone, Yes saves first. After No the
// modified flag is still 1: closing does not clear it, and the next open has to, as
// AProjectOpenedAfterAnUnsavedOneHasNoChanges checks.
TEST_F(ProjectCommandsTest, CloseQuestion) {
  const struct {
    int answer;
    bool closes;
    int modifiedAfter;
    bool savedFile;
  } cases[] = {{msg::kIdCancel, false, 1, false}, {msg::kIdNo, true, 1, false}, {msg::kIdYes, true, 0, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    ResetEverything();
    const QString path = OpenProject("c.vpj", Golden{190528, 0, 0});
    const Bytes onDisk = ReadFile(path.toStdString());
    // An unsaved value that differs from the file, so the byte comparison below tells whether a
    // save took place.
    g_JogSpeed = 999;
    g_ProjectModified.store(1);
    // Raises the flag of an open page; it must fall with the project and stay up on Cancel.
    g_PageOpenSJOG.store(1);
    recorder_.Clear();
    recorder_.Answer(c.answer);
    FakeShell shell;
    EXPECT_EQ(project::OnCloseProject(shell), c.closes);
    ASSERT_EQ(recorder_.count(), 1u);
    EXPECT_EQ(recorder_.last().text, QStringLiteral("是否保存当前工程?"));
    EXPECT_EQ(recorder_.last().flags, static_cast<uint32_t>(msg::kYesNoCancel | msg::kIconQuestion));
    EXPECT_EQ(g_ProjectModified.load(), c.modifiedAfter);
    EXPECT_EQ(ReadFile(path.toStdString()) != onDisk, c.savedFile);
    EXPECT_EQ(g_ProjectBlock.m_bProjectOpen.load(), c.closes ? 0 : 1);
    EXPECT_EQ(g_PageOpenSJOG.load(), c.closes ? 0 : 1);
    EXPECT_EQ(shell.Called("CloseAll"), c.closes);
    if (c.closes) {
      EXPECT_EQ(shell.title, QStringLiteral("Velmora"));
      EXPECT_EQ(g_DeviceModelCode.load(), 0);
    } else {
      // On Cancel the shell gets no logged call, so the title, tree and documents are as before.
      EXPECT_TRUE(shell.calls.empty());
    }
  }
}

TEST_F(ProjectCommandsTest, CloseWithoutChangesAsksNothing) {
  OpenProject("c.vpj", Golden{190528, 100, 1});
  // Set directly, without raising g_ProjectModified, so no question is asked: the flag decides,
  // not a comparison with the file. The return to 9600 below shows that closing restores the
  // default.
  g_pProject->m_nBaudRate = 19200;
  FakeShell shell;
  EXPECT_TRUE(project::OnCloseProject(shell));
  EXPECT_EQ(recorder_.count(), 0u);
  EXPECT_EQ(g_ProductLine.load(), 0);
  EXPECT_EQ(g_DeviceModelCode.load(), 0);
  EXPECT_EQ(g_pProject->m_nBaudRate, 9600);
  EXPECT_TRUE(shell.Called("ReloadMenu"));
}

// A project left unsaved (No) is gone; the one opened after it has no
// changes: closing it asks nothing, and the English refusal of a model-2
// project asks nothing before it.
TEST_F(ProjectCommandsTest, AProjectOpenedAfterAnUnsavedOneHasNoChanges) {
  for (const int language : {0, 1}) {
    SCOPED_TRACE(language);
    ResetEverything();
    g_LanguageType = static_cast<uint8_t>(language);
    OpenProject("first.vpj", Golden{190528, 100, 1});
    g_ProjectModified.store(1);
    const QString second = File("second.vpj");
    ASSERT_TRUE(WriteFile(second.toStdString(), BuildGolden(Golden{190528, 2, 0})));
    recorder_.Clear();
    recorder_.Answer(msg::kIdNo);
    FakeShell shell;
    // Both languages ask about the first project and get No. After that language 0 opens model 2,
    // while language 1 refuses it.
    EXPECT_EQ(project::OnOpenProject(shell, second), language == 0);
    ASSERT_GE(recorder_.count(), 1u);
    EXPECT_EQ(recorder_.messages().front().text,
              language == 0 ? QStringLiteral("是否保存当前工程?") : QStringLiteral("Do you want to save the current project?"));
    // The flag left at 1 by the No answer must be gone in both languages, or the next close would
    // ask about changes the second project does not have.
    EXPECT_EQ(g_ProjectModified.load(), 0);
    if (language == 1) {
      ASSERT_EQ(recorder_.count(), 2u);
      EXPECT_EQ(recorder_.last().text, QStringLiteral("VN26 does not support English, please switch to Chinese mode!"));
      // The English run ends with no open project, so there is nothing left to close.
      continue;
    }
    ASSERT_EQ(recorder_.count(), 1u);
    EXPECT_TRUE(project::OnCloseProject(shell));
    // Still the one message from before: closing the second project added none.
    EXPECT_EQ(recorder_.count(), 1u);
  }
}

TEST_F(ProjectCommandsTest, AFailedSaveOnTheQuestionKeepsTheProjectOpen) {
  OpenProject("c.vpj", Golden{190528, 0, 0});
  g_pProject->m_strPath = File("missing/c.vpj");
  g_ProjectModified.store(1);
  recorder_.Answer(msg::kIdYes);
  FakeShell shell;
  // Yes followed by a failed save counts as not closing, so the changes stay in memory and the
  // user can save them elsewhere.
  EXPECT_FALSE(project::QueryCloseProject(shell));
  EXPECT_EQ(g_ProjectBlock.m_bProjectOpen.load(), 1);
  EXPECT_EQ(g_ProjectModified.load(), 1);
  EXPECT_EQ(recorder_.count(), 2u);  // the question, then the failed save
}

// A page that must stay (its user cancelled its own question) keeps the
// project open and asks nothing more, in either mode.
TEST_F(ProjectCommandsTest, APageThatMustStayKeepsTheProjectOpen) {
  // The page's refusal must win in run mode too, where the close would otherwise save and go on
  // without asking.
  for (bool runMode : {false, true}) {
    OpenProject("c.vpj", Golden{190528, 0, 0});
    g_ProjectModified.store(1);
    recorder_.Clear();
    FakeShell shell;
    shell.runMode = runMode;
    shell.pagesMayClose = false;
    EXPECT_FALSE(project::QueryCloseProject(shell));
    EXPECT_EQ(shell.pagesAsked, 1);
    EXPECT_TRUE(shell.calls.empty());
    EXPECT_EQ(recorder_.count(), 0u);
    EXPECT_EQ(g_ProjectBlock.m_bProjectOpen.load(), 1);
    EXPECT_EQ(g_ProjectModified.load(), 1);
  }
}

TEST_F(ProjectCommandsTest, RunModeClosesWithoutAskingAndSaves) {
  const QString path = OpenProject("r.vpj", Golden{190528, 100, 1});
  g_JogFreqF124 = 12.5;
  g_ProjectModified.store(1);
  g_PageOpenParaList.store(1);
  FakeShell shell;
  shell.runMode = true;
  EXPECT_TRUE(project::QueryCloseProject(shell));
  EXPECT_EQ(recorder_.count(), 0u);
  EXPECT_EQ(g_ProjectModified.load(), 0);
  EXPECT_EQ(g_PageOpenParaList.load(), 0);
  EXPECT_EQ(g_ProjectBlock.m_bProjectOpen.load(), 0);
  // Cleared so that 12.5 below has to come from the file the run-mode close wrote.
  ResetEverything();
  FakeShell again;
  ASSERT_TRUE(project::OpenProjectFile(again, path));
  EXPECT_EQ(g_JogFreqF124.get(), 12.5);
}

TEST_F(ProjectCommandsTest, NewProject) {
  // Work on a servo project first.
  const QString oldPath = OpenProject("old.vpj", Golden{190528, 0, 0});
  g_JogSpeed = 55;
  g_ProjectModified.store(1);
  // Queued before OnNewProject, which first asks about the modified old project.
  recorder_.Answer(msg::kIdYes);  // save the old project when asked

  FakeShell shell;
  shell.chosenModel = 100;
  const QString path = File("new.vpj");
  // One call covers the whole path: the question, the save of the old project, the device choice,
  // the defaults and the save of the new file. The rest of the test reads both files back.
  ASSERT_TRUE(project::OnNewProject(shell, path));

  // The old project went to its own file.
  ResetEverything();
  FakeShell check;
  ASSERT_TRUE(project::OpenProjectFile(check, oldPath));
  EXPECT_EQ(g_JogSpeed.get(), 55);
  EXPECT_EQ(g_DeviceModelCode.load(), 0);

  // The new one holds the chosen model with every page value at its
  // default and the loaded parameter table.
  ResetEverything();
  ASSERT_TRUE(project::OpenProjectFile(check, path));
  EXPECT_EQ(g_DeviceModelCode.load(), 100);
  EXPECT_EQ(g_ProductLine.load(), 1);
  EXPECT_EQ(g_DeviceName, QStringLiteral("Model_1"));
  // Comes from the presets of model 100, not from the servo project that was open before.
  EXPECT_EQ(g_DriveSoftwareVersion.load(), 532);
  EXPECT_EQ(g_TargetFreqF113.get(), 50.0);
  EXPECT_EQ(g_UpperLimitFreqF111.get(), 50.0);
  EXPECT_EQ(g_SavedPageTexts[104], QStringLiteral("5"));
  EXPECT_EQ(g_SlotCodes[0], QStringLiteral("F000"));
  EXPECT_EQ(g_ParamCount, 1);

  const std::vector<std::string> order = {"ChooseDevice", "Recent " + path.toStdString(), "BuildTree",
                                          "LoadParameterTable", "ReloadMenu", "LoadLanguage"};
  // The expected calls must appear in this order, but others may stand between them. The index
  // moves forward on a match and is never set back, so it reaches 6 only if the whole sequence was
  // found; two swapped entries leave it short.
  std::size_t at = 0;
  for (const std::string& call : shell.calls) {
    if (at < order.size() && call == order[at]) ++at;
  }
  EXPECT_EQ(at, order.size()) << "calls out of order";
  EXPECT_EQ(shell.title, QStringLiteral("Velmora -- new"));
  EXPECT_TRUE(shell.Called("OpenItem 128"));
}

TEST_F(ProjectCommandsTest, NewCancelledOnTheQuestionKeepsTheOpenProjectAndItsPath) {
  const QString oldPath = OpenProject("old.vpj", Golden{190528, 0, 0});
  g_ProjectModified.store(1);
  // The question comes before the device dialog and before the path changes, so Cancel leaves the
  // old path and writes no new file.
  recorder_.Answer(msg::kIdCancel);
  FakeShell shell;
  EXPECT_FALSE(project::OnNewProject(shell, File("new.vpj")));
  EXPECT_EQ(g_pProject->m_strPath, oldPath);
  EXPECT_EQ(g_ProjectBlock.m_bProjectOpen.load(), 1);
  EXPECT_FALSE(shell.Called("ChooseDevice"));
  EXPECT_FALSE(QFileInfo::exists(File("new.vpj")));
}

TEST_F(ProjectCommandsTest, NewCancelledInTheDeviceDialogLeavesNoProject) {
  OpenProject("old.vpj", Golden{190528, 0, 0});
  FakeShell shell;
  // By the time the device dialog is cancelled the old project is already closed, so the result is
  // no project at all, not a return to the old one. It was unmodified, so no answer is queued.
  shell.deviceOk = false;
  EXPECT_FALSE(project::OnNewProject(shell, File("new.vpj")));
  EXPECT_EQ(g_ProjectBlock.m_bProjectOpen.load(), 0);
  EXPECT_FALSE(QFileInfo::exists(File("new.vpj")));
}

TEST_F(ProjectCommandsTest, NewThatCannotSaveLeavesNoProject) {
  FakeShell shell;
  // The device choice succeeds here and the write fails. The tree must not have been built by
  // then, or it would show a project that does not exist.
  EXPECT_FALSE(project::OnNewProject(shell, File("missing/new.vpj")));
  EXPECT_EQ(g_ProjectBlock.m_bProjectOpen.load(), 0);
  EXPECT_EQ(recorder_.last().text, QStringLiteral("工程文件保存失败！"));
  EXPECT_FALSE(shell.Called("BuildTree"));
}

}  // namespace
