// The factory configuration dialog without windows: its texts, the files
// chosen, Compile and Download with their conditions and messages in both
// languages, and the one transfer of what is ticked on the in-memory drive.
#include "plc/model/PlcTestSupport.h"

#include "comm/transfer/DriveConstants.h"
#include "plc/model/FactoryConfigModel.h"

#include <QFile>

#include <functional>

namespace {

using namespace plctest;
using plc::FactoryConfig;
using plc::FactoryFile;

// These tests work the factory configuration dialog as a user would: tick parts, choose files,
// compile, then download, with a chooser that answers from a queue and a drive in memory. The
// chosen paths, tick marks, language and project live in globals that dialog and tests share, so
// cases set or reset them before each step. Opening the dialog ticks every part and forgets an
// earlier compile, so a case opens first and ticks afterwards. Download depends on a compile still
// being valid for the program and value files, and on the interlocks passed to it.
class FactoryConfigTest : public PlcTest {
 protected:
  // The base class is set up first because the file helpers and the dialog lean on what it
  // prepares. Every test then starts with one good file of each kind and a freshly opened dialog,
  // but with no file chosen yet.
  void SetUp() override {
    PlcTest::SetUp();
    ASSERT_TRUE(Write("plc.txt", "LD B1\r\nEND\r\n"));
    ASSERT_TRUE(Write("values.txt", "H00FF\r\nP100 D50\r\n"));
    ASSERT_TRUE(Write("cam.ecam", "1 2\r\n3 -4\r\n"));
    dialog_.Open();
  }
  // Puts the paths straight into the shared page texts, slot 18 + k for part k, without the side
  // effects of Browse such as marking the project modified. A null name stands for a part with no
  // file chosen.
  void UseFiles(const char* plc, const char* values, const char* cam) {
    g_SavedPageTexts[18] = plc ? Path(plc) : QString();
    g_SavedPageTexts[19] = values ? Path(values) : QString();
    g_SavedPageTexts[20] = cam ? Path(cam) : QString();
  }
  // The dialog can only flip a tick, so the present state is compared first; calling this twice
  // with the same values changes nothing. The order of want must match the numbering of
  // FactoryFile, because k is cast to it.
  void Tick(bool plc, bool values, bool cam) {
    const bool want[] = {plc, values, cam};
    for (int k = 0; k < 3; ++k) {
      const auto f = static_cast<FactoryFile>(k);
      if (dialog_.Included(f) != want[k]) dialog_.Toggle(f);
    }
  }
  // The profile pointer is taken while the fixture is being constructed, before SetUp runs, so the
  // base class has to hold the profile by then.
  FactoryConfig dialog_{chooser_, profile_.get()};
};

TEST_F(FactoryConfigTest, TextsAreTheNineLanguageRows) {
  std::vector<LCINFO> rows;
  for (int i = 0; i < 7; ++i) rows.push_back(LCINFO{0, QStringLiteral("FAC1"), QStringLiteral("row %1").arg(i)});
  // A row with the shorter key FAC must not be picked up as an eighth text; the check that t[7] is
  // empty would catch it.
  rows.push_back(LCINFO{0, QStringLiteral("FAC"), QStringLiteral("other")});
  langtext::AppLanguageList().Set(rows);
  const QStringList t = FactoryConfig::Texts();
  // The language list is shared by the whole program, so it is emptied before the first ASSERT,
  // which could otherwise leave the test early with these rows still in place.
  langtext::AppLanguageList().Clear();
  // Two rows missing: the dialog still gets nine texts.
  ASSERT_EQ(t.size(), 9);
  EXPECT_EQ(t[0], QStringLiteral("row 0"));
  EXPECT_EQ(t[6], QStringLiteral("row 6"));
  EXPECT_TRUE(t[7].isEmpty());
  EXPECT_TRUE(t[8].isEmpty());
}

TEST_F(FactoryConfigTest, EveryOpeningTicksAllAndForgetsTheCompile) {
  UseFiles("plc.txt", "values.txt", nullptr);
  // No cam path is set although the cam part is ticked: Compile does not look at that file.
  ASSERT_TRUE(dialog_.Compile());
  Tick(false, false, false);
  // The ticks are mirrored in global flags, so both the flags and Included are checked.
  EXPECT_EQ(g_FactoryIncludePlcFile.load(), 0);
  dialog_.Open();
  EXPECT_FALSE(dialog_.compiled());
  for (int k = 0; k < 3; ++k) EXPECT_TRUE(dialog_.Included(static_cast<FactoryFile>(k)));
  EXPECT_EQ(g_FactoryIncludeValueFile.load(), 1);
  EXPECT_EQ(g_FactoryIncludeCamData.load(), 1);
}

TEST_F(FactoryConfigTest, BrowsingStoresThePathAndTheFolder) {
  struct Case {
    FactoryFile file;
    const char* title;
    const char* filter;
    const char* enTitle;
    const char* enFilter;
  } cases[] = {
      {FactoryFile::Program, "打开程序", "文件类型(*.txt)", "Open program", "File Type(*.txt)"},
      {FactoryFile::Values, "打开程序", "文件类型(*.txt)", "Open program", "File Type(*.txt)"},
      {FactoryFile::Cam, "打开数据", "数据文件(*.ecam)", "Open Data", "DataFile(*.ecam)"},
  };
  for (const Case& c : cases) {
    const int k = static_cast<int>(c.file);
    for (uint8_t language : {0, 1}) {
      g_LanguageType = language;
      // Forgets the questions of the previous round, so that asked[0] below belongs to this call.
      chooser_.asked.clear();
      EXPECT_FALSE(dialog_.Browse(c.file));  // cancelled: nothing changes
      // Only the slot of the current part is checked, since the slots of earlier parts already
      // hold the paths chosen in their rounds.
      EXPECT_TRUE(g_SavedPageTexts[18 + k].isEmpty());
      ASSERT_EQ(chooser_.asked.size(), 1u);
      EXPECT_FALSE(chooser_.asked[0].save);
      EXPECT_EQ(chooser_.asked[0].title, U(language == 0 ? c.title : c.enTitle));
      EXPECT_EQ(chooser_.asked[0].filter, U(language == 0 ? c.filter : c.enFilter));
      EXPECT_EQ(chooser_.asked[0].folder, Folder());
    }
    // Reset so that the 1 found below can only come from this Browse.
    g_ProjectModified = 0;
    // The test does not create this file: the path is stored as chosen, and a missing file shows
    // up only at Compile.
    const QString chosen = Path("sub/file" + std::to_string(k));
    chooser_.answers.push_back(chosen);
    EXPECT_TRUE(dialog_.Browse(c.file));
    EXPECT_EQ(dialog_.Path(c.file), chosen);
    EXPECT_EQ(g_SavedPageTexts[18 + k], chosen);
    EXPECT_EQ(g_ProjectModified.load(), 1);
    // What is remembered is the folder part with its closing slash: for sub/file0 that is sub/,
    // taken under the test folder.
    EXPECT_EQ(profile_->GetProfileString(QStringLiteral("Vek_DefaultPath"), QStringLiteral("SPLC_ProjectPath")),
              Path("sub") + u'/');
    // Puts the starting folder back, because the next part again expects its chooser to open in
    // Folder().
    profile_->WriteProfileString(QStringLiteral("Vek_DefaultPath"), QStringLiteral("SPLC_ProjectPath"), Folder());
  }
  EXPECT_TRUE(Texts().isEmpty());
}

TEST_F(FactoryConfigTest, CompileConditionsAndResults) {
  struct Case {
    const char* name;
    bool plc, values, cam;
    const char* plcFile;
    const char* valueFile;
    bool ok;
    const char* zh;
    const char* en;
    // Kept apart from ok because the program is compiled first and its image stays when the values
    // then fail. An empty value path therefore still leaves the first image, while a program that
    // fails stops the run before the values are touched.
    bool image1, image2;  // written
  } cases[] = {
      {"nothing ticked", false, false, true, "plc.txt", "values.txt", false, "请选中待编译文件！",
       "Please select the files to be compiled!", false, false},
      {"empty program path", true, true, true, nullptr, "values.txt", false, "文件路径不能为空！",
       "File path cannot be null!", false, false},
      {"empty value path", true, true, false, "plc.txt", nullptr, false, "文件路径不能为空！",
       "File path cannot be null!", true, false},
      {"unreadable program", true, false, false, "none.txt", nullptr, false, "读取内置PLC文件失败！",
       "Fail to read SPLC file!", false, false},
      {"unreadable values", false, true, false, nullptr, "none.txt", false, "读取自定义出厂值文件失败！",
       "Fail to read Custom factory value file!", false, false},
      {"a bad value file after a good program", true, true, false, "plc.txt", "badvalues.txt", false,
       "自定义出厂值文件 第2行数据X1有错误,请修正后再编译！",
       "Custom factory value file parameter error in 2 line:X1 compile after modification!", true, false},
      {"a bad program", true, true, false, "badplc.txt", "values.txt", false,
       "内置PLC文件 第1行功能码XYZ有错误,请修正后再编译！",
       "SPLC file parameter error in 1 line:XYZ compile after modification!", false, false},
      {"both", true, true, false, "plc.txt", "values.txt", true, "编译成功！", "Compile successfully!", true, true},
      {"program only", true, false, true, "plc.txt", nullptr, true, "编译成功！", "Compile successfully!", true,
       false},
      {"values only", false, true, false, nullptr, "values.txt", true, "编译成功！", "Compile successfully!", false,
       true},
  };
  ASSERT_TRUE(Write("badvalues.txt", "H0001\r\nX1\r\n"));
  ASSERT_TRUE(Write("badplc.txt", "XYZ B1\r\n"));
  for (uint8_t language : {0, 1}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.name << " language " << int(language));
      // Images and stored paths of the previous case have to go, or a case that should write
      // nothing would find them and fail.
      QFile::remove(Path("ServoPLC1.hex"));
      QFile::remove(Path("ServoPLC2.hex"));
      ClearPlcPaths();
      g_LanguageType = language;
      // Opening comes before ticking, since it sets every tick again.
      dialog_.Open();
      Tick(c.plc, c.values, c.cam);
      UseFiles(c.plcFile, c.valueFile, "cam.ecam");
      recorder_->Clear();
      EXPECT_EQ(dialog_.Compile(), c.ok);
      EXPECT_EQ(dialog_.compiled(), c.ok);
      // Exactly one box per run, be it the success or the first failure; nothing is added for a
      // part that was not reached.
      EXPECT_EQ(Texts(), QStringList{U(language == 0 ? c.zh : c.en)});
      EXPECT_EQ(QFile::exists(Path("ServoPLC1.hex")), c.image1);
      EXPECT_EQ(QFile::exists(Path("ServoPLC2.hex")), c.image2);
      // The project learns the path of each image as it is written, even if the compile as a whole
      // then fails. With good program and bad values this path is set and the value path stays
      // empty.
      EXPECT_EQ(g_pProject->m_strPlcImagePath, c.image1 ? Path("ServoPLC1.hex") : QString());
      EXPECT_EQ(g_pProject->m_strFactoryValueImagePath, c.image2 ? Path("ServoPLC2.hex") : QString());
    }
  }
  // The last case wrote the value image alone.
  EXPECT_EQ(Bytes("ServoPLC2.hex"), "00ff00640032");
}

TEST_F(FactoryConfigTest, DownloadConditions) {
  UseFiles("plc.txt", "values.txt", "cam.ecam");
  struct Case {
    const char* name;
    bool plc, values, cam;
    bool compile;
    // Switches on the interlocks of a case. Some rows set two at once to fix the order of the
    // checks: a drive fault is reported before a running scope, and a scope before IO force mode.
    std::function<void(runtime::Interlocks&)> set;
    const char* zh;  // nullptr: the transfer runs
    const char* en;
  } cases[] = {
      {"nothing ticked", false, false, false, true, {}, "请选中文件！", "Please select the files!"},
      {"not compiled", true, false, true, false, {}, "请编译后再下载！", "Download after compiling!"},
      {"values not compiled", false, true, false, false, {}, "请编译后再下载！", "Download after compiling!"},
      {"the cam file needs no compile", false, false, true, false, {}, nullptr, nullptr},
      {"compiled", true, true, true, true, {}, nullptr, nullptr},
      {"fault", true, true, true, true, [](runtime::Interlocks& f) { f.driveFault = f.scopeRunning = true; },
       "驱动器故障！", "Mechanical malfunction!"},
      {"scope", false, false, true, false, [](runtime::Interlocks& f) { f.auxScopeRunning = f.ioForceMode = true; },
       "请先停止示波器！", "Please stop the oscilloscope first!"},
      {"monitor", true, false, false, true, [](runtime::Interlocks& f) { f.ioMonitorRunning = true; },
       "请先停止监控扫描！", "Please stop status monitoring!"},
      {"force", true, false, false, true, [](runtime::Interlocks& f) { f.ioForceMode = true; },
       "请先退出IO强制模式！", "Please exit the IO enforcement mode!"},
  };
  for (uint8_t language : {0, 1}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.name << " language " << int(language));
      g_LanguageType = language;
      // Also drops the compile of the previous case; without this the rows marked as not compiled
      // would be let through.
      dialog_.Open();
      Tick(c.plc, c.values, c.cam);
      // Compile refuses when neither the program nor the values are ticked, so the row with
      // nothing ticked skips it although its compile flag is set.
      if (c.compile && (c.plc || c.values)) {
        ASSERT_TRUE(dialog_.Compile());
      }
      // Removes the success box of Compile, so that only what Download shows is compared.
      recorder_->Clear();
      runtime::Interlocks f = Quiet();
      // Rows with {} hold an empty std::function, and calling one throws, so it is tested first.
      if (c.set) c.set(f);
      EXPECT_EQ(dialog_.Download(f), c.zh == nullptr);
      EXPECT_EQ(Texts(), c.zh ? QStringList{U(language == 0 ? c.zh : c.en)} : QStringList());
    }
  }
}

TEST_F(FactoryConfigTest, ChoosingAnotherFileAsksForANewCompile) {
  UseFiles("plc.txt", "values.txt", "cam.ecam");
  ASSERT_TRUE(Write("plc2.txt", "END\r\n"));
  ASSERT_TRUE(dialog_.Compile());
  // Another cam file: the compile stands.
  chooser_.answers.push_back(Path("cam.ecam"));
  ASSERT_TRUE(dialog_.Browse(FactoryFile::Cam));
  EXPECT_TRUE(dialog_.compiled());
  // The same program file again: it stands too.
  chooser_.answers.push_back(Path("plc.txt"));
  // Browse compares the chosen path with the stored one, so picking the same program again does
  // not cost the user a new compile.
  ASSERT_TRUE(dialog_.Browse(FactoryFile::Program));
  EXPECT_TRUE(dialog_.compiled());
  // Another program file: its image is not made yet.
  chooser_.answers.push_back(Path("plc2.txt"));
  ASSERT_TRUE(dialog_.Browse(FactoryFile::Program));
  EXPECT_FALSE(dialog_.compiled());
  recorder_->Clear();
  // All interlocks are quiet here, so the refusal can only come from the compile that was dropped.
  EXPECT_FALSE(dialog_.Download(Quiet()));
  EXPECT_EQ(Texts(), QStringList{U("请编译后再下载！")});
}

// The one transfer of type 5 of the ticked parts, as the transfer dialog
// runs it after Download.
TEST_F(FactoryConfigTest, DownloadSendsWhatIsTicked) {
  UseFiles("plc.txt", "values.txt", "cam.ecam");
  // The unlock and marker words are taken from the drive constants, so the expected requests
  // follow if those change.
  const comm::DriveConstants k;
  struct Case {
    const char* name;
    bool plc, values, cam;
    // The requests in the exact order the drive must see them. The images go to the compiler's
    // start addresses: 0x0BB8 is 3000 for the program and 0x157D is 5501 for the values. Cam
    // numbers travel as two words, low word first, so -4 is sent as 0xFFFC, 0xFFFF.
    std::vector<Request> expected;
  } cases[] = {
      {"all three",
       true,
       true,
       true,
       {Read(0x0064), Block(0x04AF, {1}), Block(0x0BB8, {0x0000, 0x0001, 0x004B}), Block(0x0496, {1}),
        Block(0x0495, {3}), Block(0x0350, {k.factoryUnlockWord}), Block(0x157C, {k.factoryMarkerWord}),
        Block(0x157D, {0x00FF, 0x0064, 0x0032}), Read(0x0064), Block(0x04AF, {1}),
        Block(0x04B0, {0x0001, 0x0000, 0x0002, 0x0000, 0x0003, 0x0000, 0xFFFC, 0xFFFF}), Block(0x03F7, {2, 0, 1})}},
      // A box unticked after the compile: only what is still ticked.
      {"values only",
       false,
       true,
       false,
       {Block(0x0350, {k.factoryUnlockWord}), Block(0x157C, {k.factoryMarkerWord}),
        Block(0x157D, {0x00FF, 0x0064, 0x0032})}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Opening again restores all ticks but keeps the chosen paths, so the second case can compile
    // without naming its files anew.
    dialog_.Open();
    ASSERT_TRUE(dialog_.Compile());
    Tick(c.plc, c.values, c.cam);
    recorder_->Clear();
    // The drive keeps its requests from case to case, so the log is emptied just before the
    // download under test.
    drive_.ClearRequests();
    ASSERT_TRUE(dialog_.Download(Quiet()));
    EXPECT_EQ(RunTransfer(5), 0);
    // Both sides are turned into their description before comparing, so a mismatch is reported in
    // that form.
    EXPECT_EQ(Describe(drive_.Requests()), Describe(c.expected));
    EXPECT_EQ(Texts(), QStringList{U("参数下载成功!")});
  }
}

}  // namespace
