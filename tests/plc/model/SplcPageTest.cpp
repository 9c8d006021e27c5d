// The built-in PLC editor page without windows: a program written, saved,
// compiled and downloaded to the in-memory drive with its exact writes; a
// failed compile, the numbered view and its fix; every command in every
// view; the download checks; the files' round trips and failures; the
// close question; find and replace; both languages.
#include "plc/model/PlcTestSupport.h"

#include "plc/core/PlcCompiler.h"
#include "plc/model/FactoryConfigModel.h"
#include "plc/model/SplcPageModel.h"
#include "support/DirectExchanges.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>

// The tests of this program run the PLC page's and the factory dialog's
// downloads on their main thread themselves; the views run them on a worker.
VELMORA_TESTS_EXCHANGE_DIRECTLY();

namespace {

using namespace plctest;
using plc::EditorView;
using plc::SplcPage;

// Bare LF line ends and no line end after END are deliberate input: the save has to turn each into
// CRLF and finish the last line, which the byte check on prog.txt relies on.
const char kProgram[] = "# start\nLD B1\nMOVWDR D-1 R5\nEND";
// Fills a listing row up to its source column. Hex digits and padding add up to 51 characters in
// each row: 12 + 39, 16 + 35 and 8 + 43.
QString Pad(int n) { return QString(n, u' '); }

// Adds the page under test to the shared fixture. The page is a member of the derived class, so it
// is destroyed before the chooser and the profile it was built from.
class SplcPageTest : public PlcTest {
 protected:
  // The base set-up runs first because it resets the globals and stores the default folder in the
  // profile that the page is then given.
  void SetUp() override {
    PlcTest::SetUp();
    page_ = std::make_unique<SplcPage>(chooser_, profile_.get());
  }
  // The user types: the editor holds `text` and is marked modified.
  void Type(const QString& text) { page_->SetEditor(text, true); }
  // A program file opened on the page (source view).
  void OpenFile(const std::string& name, const std::string& bytes) {
    // A failed ASSERT here leaves only this helper, not the calling test. The chooser's answer has
    // to be queued before Open, since an empty queue counts as Cancel. Callers use it on a page
    // without unsaved text, as Open would otherwise ask its question first.
    ASSERT_TRUE(Write(name, bytes));
    chooser_.answers.push_back(Path(name));
    page_->Open();
    ASSERT_EQ(g_pProject->m_strPlcProgramPath, Path(name));
  }
  // Tests that loop over cases replace this object, so each case starts with a fresh editor, while
  // the project's paths and the files on disk carry over.
  std::unique_ptr<SplcPage> page_;
};

// Follows one program through all stages. Each stage depends on the one before: Compile stores the
// text first, the image is built from it, and the transfer finds that image through the project's
// path.
TEST_F(SplcPageTest, AProgramWrittenSavedCompiledAndDownloaded) {
  EXPECT_EQ(page_->view(), EditorView::Source);
  EXPECT_FALSE(page_->compiled());
  EXPECT_FALSE(page_->CommandEnabled(plc::kCmdDownload));
  Type(U(kProgram));
  chooser_.answers.push_back(Path("prog.txt"));
  page_->Compile();
  EXPECT_TRUE(Texts().isEmpty()) << Texts().join(u'|').toStdString();

  // The new program asked for its file once, in the remembered folder.
  ASSERT_EQ(chooser_.asked.size(), 1u);
  EXPECT_TRUE(chooser_.asked[0].save);
  EXPECT_EQ(chooser_.asked[0].title, U("保存"));
  EXPECT_EQ(chooser_.asked[0].filter, U("程序文件(*.txt)"));
  EXPECT_EQ(chooser_.asked[0].folder, Folder());
  EXPECT_EQ(Bytes("prog.txt"), "# start\r\nLD B1\r\nMOVWDR D-1 R5\r\nEND\r\n");
  EXPECT_EQ(g_pProject->m_strPlcProgramPath, Path("prog.txt"));

  // The listing, read-only; the image beside the program.
  EXPECT_EQ(page_->view(), EditorView::Listing);
  EXPECT_TRUE(page_->readOnly());
  EXPECT_TRUE(page_->compiled());
  EXPECT_FALSE(page_->editorModified());
  // Each row is a decimal address, the instruction's words in hex, then the source. LD B1 takes
  // two words at 3000, so MOVWDR starts at 3002; its three words put END at 3005. The operand -1
  // appears as FFFF, and the comment line produces no row.
  EXPECT_EQ(page_->editorText(), U("300000000001") + Pad(39) + U("LD B1\r\n") + U("30020116FFFF0005") + Pad(35) +
                                     U("MOVWDR D-1 R5\r\n") + U("3005004B") + Pad(43) + U("END\r\n"));
  // The same six words as in the listing, without addresses. The comparison is exact, so the mixed
  // case of the digits (ffff but 004B) is part of what is pinned here.
  EXPECT_EQ(Bytes("ServoPLC.hex"), "000000010116ffff0005004B");
  EXPECT_EQ(g_pProject->m_strPlcImagePath, Path("ServoPLC.hex"));
  EXPECT_TRUE(page_->CommandEnabled(plc::kCmdDownload));
  EXPECT_FALSE(page_->CommandEnabled(plc::kCmdUndo));

  // Download: the transfer of type 2 with the image just written.
  ASSERT_TRUE(page_->Download(Quiet()));
  // Download only checks and gives its verdict; the words move when the transfer runs. The request
  // list that follows holds a single sequence, so Download itself put nothing on the link.
  EXPECT_TRUE(Texts().isEmpty());
  EXPECT_EQ(RunTransfer(2), 0);
  // The order of the writes matters as much as their content. The image goes to 0x0BB8, which is
  // 3000, the first address in the listing, and the last write carries the number of words sent, 6
  // for this program.
  EXPECT_EQ(Describe(drive_.Requests()),
            Describe({Read(0x0064), Block(0x04AF, {1}), Block(0x0BB8, {0x0000, 0x0001, 0x0116, 0xFFFF, 0x0005, 0x004B}),
                      Block(0x0496, {1}), Block(0x0495, {6})}));
  EXPECT_EQ(Texts(), QStringList{U("参数下载成功!")});
}

TEST_F(SplcPageTest, AFailedCompileIsFixedFromTheNumberedView) {
  Type(U("LD B1\n\nLD B2\nLD X3\nEND"));
  chooser_.answers.push_back(Path("prog.txt"));
  page_->Compile();
  // Saving dropped the blank line, so the message names line 3 as shown.
  ASSERT_EQ(recorder_->count(), 1u);
  EXPECT_EQ(recorder_->last().text, U("第3行数据X3有错误,请修正后再编译！"));
  EXPECT_EQ(recorder_->last().caption, U("错误"));
  EXPECT_EQ(recorder_->last().flags, 0x2040u);
  EXPECT_EQ(page_->view(), EditorView::Numbered);
  EXPECT_FALSE(page_->compiled());
  EXPECT_EQ(page_->editorText(), U("1 LD B1\r\n2 LD B2\r\n3 LD X3\r\n4 END\r\n"));
  // The store comes before the compile, so the program file exists even though the compile failed,
  // while no image is left behind.
  EXPECT_FALSE(Bytes("prog.txt").empty());
  EXPECT_FALSE(QFile::exists(Path("ServoPLC.hex")));

  // Compile does nothing in the numbered view.
  recorder_->Clear();
  page_->Compile();
  EXPECT_EQ(recorder_->count(), 0u);
  EXPECT_EQ(page_->view(), EditorView::Numbered);

  // The fix is typed with the numbers; Save stores it without them.
  Type(U("1 LD B1\n2 LD B2\n3 LD B3\n4 END\n"));
  EXPECT_TRUE(page_->Save());
  EXPECT_EQ(Bytes("prog.txt"), "LD B1\r\nLD B2\r\nLD B3\r\nEND\r\n");
  EXPECT_FALSE(page_->editorModified());
  EXPECT_EQ(page_->view(), EditorView::Numbered);

  page_->Decompile();
  EXPECT_EQ(page_->view(), EditorView::Source);
  EXPECT_EQ(page_->editorText(), U("LD B1\r\nLD B2\r\nLD B3\r\nEND\r\n"));
  page_->Compile();
  EXPECT_EQ(page_->view(), EditorView::Listing);
  // Each LD becomes a zero word followed by the operand's number, so B1, B2 and B3 give 0001, 0002
  // and 0003, and END adds 004B.
  EXPECT_EQ(Bytes("ServoPLC.hex"), "000000010000000200000003004B");
  EXPECT_EQ(recorder_->count(), 0u);
  EXPECT_EQ(chooser_.asked.size(), 1u);  // the file was known from then on
}

// Every command in each of the three views.
TEST_F(SplcPageTest, CommandsInEachView) {
  // One row is one command run from one view. The file content afterwards shows whether the
  // command stored the typed text: the extra LD B2 line appears only where it did. No chooser
  // answer is queued for the command itself, so Save As and Open end as cancelled.
  struct Case {
    EditorView from;
    int command;
    EditorView to;
    bool compiled;
    std::size_t dialogs;    // file choosers asked
    const char* message;    // nullptr: none
    const char* fileAfter;  // the program file afterwards
  } cases[] = {
      {EditorView::Source, plc::kCmdSave, EditorView::Source, false, 0, nullptr, "LD B1\r\nEND\r\nLD B2\r\n"},
      {EditorView::Source, plc::kCmdSaveAs, EditorView::Source, false, 1, nullptr, "LD B1\r\nEND\r\n"},
      {EditorView::Source, plc::kCmdCompile, EditorView::Listing, true, 0, nullptr, "LD B1\r\nEND\r\nLD B2\r\n"},
      {EditorView::Source, plc::kCmdDecompile, EditorView::Source, false, 0, nullptr, "LD B1\r\nEND\r\n"},
      {EditorView::Source, plc::kCmdDownload, EditorView::Source, false, 0, "请编译后再下载！", "LD B1\r\nEND\r\n"},
      {EditorView::Source, plc::kCmdOpen, EditorView::Source, false, 1, "是否保存当前程序?", "LD B1\r\nEND\r\n"},
      {EditorView::Numbered, plc::kCmdSave, EditorView::Numbered, false, 0, nullptr, "LD X1\r\nLD B2\r\n"},
      {EditorView::Numbered, plc::kCmdCompile, EditorView::Numbered, false, 0, nullptr, "LD X1\r\n"},
      {EditorView::Numbered, plc::kCmdDecompile, EditorView::Source, false, 0, nullptr, "LD X1\r\n"},
      {EditorView::Numbered, plc::kCmdDownload, EditorView::Numbered, false, 0, "请编译后再下载！", "LD X1\r\n"},
      {EditorView::Listing, plc::kCmdSave, EditorView::Listing, true, 0, nullptr, "LD B1\r\nEND\r\n"},
      {EditorView::Listing, plc::kCmdSaveAs, EditorView::Listing, true, 0, nullptr, "LD B1\r\nEND\r\n"},
      {EditorView::Listing, plc::kCmdCompile, EditorView::Listing, true, 0, nullptr, "LD B1\r\nEND\r\n"},
      {EditorView::Listing, plc::kCmdDecompile, EditorView::Source, false, 0, nullptr, "LD B1\r\nEND\r\n"},
      {EditorView::Listing, plc::kCmdDownload, EditorView::Listing, true, 0, nullptr, "LD B1\r\nEND\r\n"},
      {EditorView::Listing, plc::kCmdOpen, EditorView::Listing, true, 1, nullptr, "LD B1\r\nEND\r\n"},
      {EditorView::Listing, plc::kCmdUndo, EditorView::Listing, true, 0, nullptr, "LD B1\r\nEND\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "view " << static_cast<int>(c.from) << " command " << c.command);
    // A new page for each row drops the unsaved text of the row before. Without it, the Open
    // inside OpenFile would meet a modified editor and ask about saving.
    page_ = std::make_unique<SplcPage>(chooser_, profile_.get());
    if (c.from == EditorView::Numbered) {
      OpenFile("p.txt", "LD X1\r\n");
      // X1 is an operand the compiler rejects, which is how a row reaches the numbered view. This
      // leaves an error message in the recorder, cleared further down before the command runs.
      page_->Compile();
    } else {
      OpenFile("p.txt", "LD B1\r\nEND\r\n");
      if (c.from == EditorView::Listing) page_->Compile();
    }
    ASSERT_EQ(page_->view(), c.from);
    // The listing is read-only, so only the other two views get typed text. In the numbered view
    // the added line has no number of its own, and Save must still keep it whole: the file becomes
    // LD X1, LD B2.
    if (c.from != EditorView::Listing) Type(page_->editorText() + U("LD B2\r\n"));
    const QString before = page_->editorText();
    // The set-up already used the chooser and perhaps the recorder. Both are cleared so that the
    // counts below belong to the command alone. The prepared No answers the save question that
    // Open asks in the source view.
    chooser_.asked.clear();
    recorder_->Clear();
    recorder_->Answer(msg::kIdNo);
    switch (c.command) {
      case plc::kCmdSave: page_->Save(); break;
      case plc::kCmdSaveAs: page_->SaveAs(); break;
      case plc::kCmdCompile: page_->Compile(); break;
      case plc::kCmdDecompile: page_->Decompile(); break;
      case plc::kCmdDownload: page_->Download(Quiet()); break;
      case plc::kCmdOpen: page_->Open(); break;
      case plc::kCmdUndo: page_->Undo(); break;
    }
    EXPECT_EQ(page_->view(), c.to);
    EXPECT_EQ(page_->readOnly(), c.to == EditorView::Listing);
    EXPECT_EQ(page_->compiled(), c.compiled);
    EXPECT_EQ(chooser_.asked.size(), c.dialogs);
    EXPECT_EQ(Texts(), c.message ? QStringList{U(c.message)} : QStringList());
    EXPECT_EQ(Bytes("p.txt"), c.fileAfter);
    // A command that stays in the listing must leave its text as it was, and so must Undo. Other
    // rows may load or rebuild the text, so they are not compared.
    if (c.command == plc::kCmdUndo || (c.from == EditorView::Listing && c.to == EditorView::Listing)) {
      EXPECT_EQ(page_->editorText(), before);
    }
  }
}

// The page and the factory dialog name one PLC image: after a compile in the
// dialog the page's Download sends "ServoPLC1.hex".
TEST_F(SplcPageTest, TheFactoryCompileRedirectsThePagesDownload) {
  // The page's own program is just END, while the dialog's file is LD B1. The two images differ in
  // content and length, so the words sent reveal which one was used.
  OpenFile("p.txt", "END\r\n");
  page_->Compile();
  ASSERT_EQ(g_pProject->m_strPlcImagePath, Path("ServoPLC.hex"));
  ASSERT_TRUE(Write("f.txt", "LD B1\r\n"));
  g_SavedPageTexts[18] = Path("f.txt");
  plc::FactoryConfig factory(chooser_, profile_.get());
  factory.Open();
  factory.Toggle(plc::FactoryFile::Values);
  ASSERT_TRUE(factory.Compile());
  EXPECT_EQ(g_pProject->m_strPlcImagePath, Path("ServoPLC1.hex"));
  // The page still counts as compiled from its own compile, yet the image is looked up through the
  // project's path, which the dialog has changed in the meantime.
  ASSERT_TRUE(page_->Download(Quiet()));
  EXPECT_EQ(RunTransfer(2), 0);
  // Two words, 0000 and 0001, and a final count of 2: the dialog's LD B1. The page's image would
  // have been the single word 004B.
  EXPECT_EQ(Describe(drive_.Requests()), Describe({Read(0x0064), Block(0x04AF, {1}), Block(0x0BB8, {0x0000, 0x0001}),
                                                   Block(0x0496, {1}), Block(0x0495, {2})}));
}

// Rows that set several flags fix the priority: a drive fault wins over the scope, the scope over
// monitoring, and monitoring over IO force. Rows with one flag show that the aux scope and the IO
// monitor share the messages of their counterparts.
TEST_F(SplcPageTest, DownloadChecksInTheirOrder) {
  OpenFile("p.txt", "END\r\n");
  page_->Compile();
  ASSERT_TRUE(page_->compiled());
  struct Case {
    const char* name;
    std::function<void(runtime::Interlocks&)> set;
    const char* zh;
    const char* en;
  } cases[] = {
      {"fault before everything", [](runtime::Interlocks& f) { f.driveFault = f.scopeRunning = f.ioForceMode = true; },
       "驱动器故障！", "Mechanical malfunction!"},
      {"scope", [](runtime::Interlocks& f) { f.scopeRunning = f.statusMonitorRunning = true; }, "请先停止示波器！",
       "Please stop the oscilloscope first!"},
      {"aux scope", [](runtime::Interlocks& f) { f.auxScopeRunning = true; }, "请先停止示波器！",
       "Please stop the oscilloscope first!"},
      {"status monitor", [](runtime::Interlocks& f) { f.statusMonitorRunning = f.ioForceMode = true; },
       "请先停止监控扫描！", "Please stop status monitoring!"},
      {"IO monitor", [](runtime::Interlocks& f) { f.ioMonitorRunning = true; }, "请先停止监控扫描！",
       "Please stop status monitoring!"},
      {"IO force", [](runtime::Interlocks& f) { f.ioForceMode = true; }, "请先退出IO强制模式！",
       "Please exit the IO enforcement mode!"},
  };
  for (uint8_t language : {0, 1}) {
    g_LanguageType = language;
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      recorder_->Clear();
      // Starting from a fresh set of flags keeps one row's interlocks from leaking into the next,
      // where a leftover fault would hide the message expected.
      runtime::Interlocks f = Quiet();
      c.set(f);
      EXPECT_FALSE(page_->Download(f));
      ASSERT_EQ(recorder_->count(), 1u);
      EXPECT_EQ(recorder_->last().text, U(language == 0 ? c.zh : c.en));
      EXPECT_EQ(recorder_->last().caption, language == 0 ? U("提示") : U("Remind"));
      EXPECT_EQ(recorder_->last().flags, 0x2040u);
    }
  }
  // The image must open: a removed image is met with the first message.
  g_LanguageType = 0;
  // Having compiled once is not enough: with all interlocks clear and the page still in its
  // compiled state, the missing file alone makes Download refuse.
  ASSERT_TRUE(QFile::remove(Path("ServoPLC.hex")));
  recorder_->Clear();
  EXPECT_FALSE(page_->Download(Quiet()));
  EXPECT_EQ(Texts(), QStringList{U("请编译后再下载！")});
  // After Decompile the compile is forgotten.
  page_->Decompile();
  recorder_->Clear();
  g_LanguageType = 1;
  EXPECT_FALSE(page_->Download(Quiet()));
  EXPECT_EQ(Texts(), QStringList{U("Download after compiling!")});
  // Covers the whole test: none of the refused downloads, in either language, reached the drive.
  EXPECT_TRUE(drive_.Requests().empty());
}

// With no program file known, Compile must first ask where to save. Nothing is queued in the
// chooser, so the request is cancelled and the compile gives up with a message, leaving the page
// in the source view.
TEST_F(SplcPageTest, CompileOfANewEmptyPageWhoseSaveIsCancelled) {
  for (uint8_t language : {0, 1}) {
    g_LanguageType = language;
    recorder_->Clear();
    page_->Compile();
    EXPECT_EQ(Texts(), QStringList{language == 0 ? U("请保存程序后再编译！") : U("Compile after saving program!")});
    EXPECT_EQ(page_->view(), EditorView::Source);
  }
  // One save dialog for each pass of the loop. The second entry belongs to the English pass, hence
  // its English title and filter.
  ASSERT_EQ(chooser_.asked.size(), 2u);
  EXPECT_EQ(chooser_.asked[1].title, U("Save"));
  EXPECT_EQ(chooser_.asked[1].filter, U("Program File(*.txt)"));
  EXPECT_TRUE(g_pProject->m_strPlcProgramPath.isEmpty());
}

// The three answers differ in two results: whether the other file is opened and whether the typed
// LD B9 reaches the first file. Only Yes stores it, and only Cancel stops the opening.
TEST_F(SplcPageTest, OpenAsksAboutUnsavedWork) {
  ASSERT_TRUE(Write("other.txt", "LD B7\r\n\r\nEND"));
  struct Case {
    int answer;
    bool opened;
    const char* stored;  // the first program file afterwards
  } cases[] = {
      {msg::kIdCancel, false, "LD B1\r\n"},
      {msg::kIdNo, true, "LD B1\r\n"},
      {msg::kIdYes, true, "LD B1\r\nLD B9\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    page_ = std::make_unique<SplcPage>(chooser_, profile_.get());
    OpenFile("p.txt", "LD B1\r\n");
    Type(U("LD B1\nLD B9"));
    recorder_->Clear();
    chooser_.asked.clear();
    recorder_->Answer(c.answer);
    // Queued for the Cancel row as well, so that a page which opened the chooser by mistake would
    // really load the other file and fail the checks.
    chooser_.answers.push_back(Path("other.txt"));
    page_->Open();
    ASSERT_EQ(recorder_->count(), 1u);
    EXPECT_EQ(recorder_->last().text, U("是否保存当前程序?"));
    EXPECT_EQ(recorder_->last().flags, 0x2023u);
    EXPECT_EQ(Bytes("p.txt"), c.stored);
    EXPECT_EQ(chooser_.asked.size(), c.opened ? 1u : 0u);
    if (c.opened) {
      EXPECT_EQ(chooser_.asked[0].title, U("打开程序"));
      EXPECT_EQ(chooser_.asked[0].filter, U("文件类型(*.txt)"));
      EXPECT_FALSE(chooser_.asked[0].save);
      EXPECT_EQ(g_pProject->m_strPlcProgramPath, Path("other.txt"));
      // Opening is enough to name the image beside the program; no compile has run in this test.
      EXPECT_EQ(g_pProject->m_strPlcImagePath, Path("ServoPLC.hex"));
      // Loading keeps the blank line and completes the last line with CRLF, unlike saving, which
      // drops blank lines.
      EXPECT_EQ(page_->editorText(), U("LD B7\r\n\r\nEND\r\n"));
      EXPECT_FALSE(page_->editorModified());
    } else {
      // After Cancel the queued path was not used. Left in place, it would be the first answer
      // taken by the next row's OpenFile, which would then open the wrong file.
      chooser_.answers.clear();
      EXPECT_EQ(g_pProject->m_strPlcProgramPath, Path("p.txt"));
      EXPECT_TRUE(page_->editorModified());
    }
  }
  // The folder of the file chosen is remembered with its separator.
  EXPECT_EQ(profile_->GetProfileString(QStringLiteral("Vek_DefaultPath"), QStringLiteral("SPLC_ProjectPath")),
            Folder());
}

// Two kinds of failure are covered: a file one byte over the size limit, and a folder given in
// place of a file, which cannot be read as a program.
TEST_F(SplcPageTest, OpeningAFileThatCannotBeShownChangesNothing) {
  OpenFile("p.txt", "LD B1\r\n");
  {
    QFile big(Path("big.txt"));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    ASSERT_TRUE(big.resize(static_cast<qint64>(plc::kMaxSourceBytes) + 1));
  }
  struct Case {
    QString path;
    const char* message;
  } cases[] = {
      {Path("big.txt"), "程序文件过大,无法打开！"},
      {QString::fromStdString(dir_.path()), "读取程序文件失败！"},
  };
  for (const Case& c : cases) {
    recorder_->Clear();
    // The revision is compared as well as the path, since an editor filled again with the same
    // text would otherwise go unnoticed.
    const int revision = page_->editorRevision();
    chooser_.answers.push_back(c.path);
    page_->Open();
    EXPECT_EQ(Texts(), QStringList{U(c.message)});
    EXPECT_EQ(g_pProject->m_strPlcProgramPath, Path("p.txt"));
    EXPECT_EQ(page_->editorRevision(), revision);
  }
}

// In each failure the old file, the project's path and the modified mark must survive together,
// because the editor then holds the only copy of the new text.
TEST_F(SplcPageTest, StoringFailuresKeepTheFileAndTheMark) {
  OpenFile("p.txt", "LD B1\r\n");
  // A character code page 936 has no form for.
  Type(U("LD B1\n# \xEA\xB0\x80"));
  EXPECT_FALSE(page_->Save());
  EXPECT_EQ(Texts(), QStringList{U("程序第2行含有无法保存的字符,程序未保存！")});
  EXPECT_EQ(Bytes("p.txt"), "LD B1\r\n");
  EXPECT_TRUE(page_->editorModified());
  // Compile stops at a failed store: no image of the old file.
  recorder_->Clear();
  // Compile stores the text before it compiles, so it meets the same character and gives the same
  // message. Going on would build an image from the older text still on disk.
  page_->Compile();
  EXPECT_EQ(Texts(), QStringList{U("程序第2行含有无法保存的字符,程序未保存！")});
  EXPECT_FALSE(QFile::exists(Path("ServoPLC.hex")));
  EXPECT_EQ(page_->view(), EditorView::Source);

  // Save As into a folder that is not there: reported, nothing written.
  recorder_->Clear();
  Type(U("LD B2"));
  const QString lost = Path("gone/q.txt");
  chooser_.answers.push_back(lost);
  EXPECT_FALSE(page_->SaveAs());
  EXPECT_EQ(Texts(), QStringList{U("程序保存失败！\n") + lost});
  EXPECT_TRUE(page_->editorModified());
  // The project's path moves only after a successful write. Had it moved here, the next Save would
  // aim at the folder that does not exist.
  EXPECT_EQ(g_pProject->m_strPlcProgramPath, Path("p.txt"));
  // Save As elsewhere: that file becomes the program file.
  recorder_->Clear();
  chooser_.answers.push_back(Path("q.txt"));
  EXPECT_TRUE(page_->SaveAs());
  EXPECT_EQ(chooser_.asked.back().title, U("另存为"));
  EXPECT_EQ(g_pProject->m_strPlcProgramPath, Path("q.txt"));
  EXPECT_EQ(Bytes("q.txt"), "LD B2\r\n");
  EXPECT_EQ(Bytes("p.txt"), "LD B1\r\n");
  EXPECT_FALSE(page_->editorModified());
}

TEST_F(SplcPageTest, AProgramFileThatCannotBeReadIsNotOverwrittenByAnEmptyText) {
  OpenFile("p.txt", "LD B1\r\n");
  {
    QFile big(Path("p.txt"));
    ASSERT_TRUE(big.open(QIODevice::Append));
    ASSERT_TRUE(big.resize(static_cast<qint64>(plc::kMaxSourceBytes) + 1));
  }
  page_->Decompile();
  EXPECT_EQ(Texts(), QStringList{U("程序文件过大,无法打开！")});
  EXPECT_TRUE(page_->editorText().isEmpty());
  // The file is forgotten: Save asks for one instead of replacing it.
  EXPECT_TRUE(g_pProject->m_strPlcProgramPath.isEmpty());
  chooser_.asked.clear();
  // No path is known and no answer is queued, so Save opens its dialog once, is cancelled and
  // reports failure.
  EXPECT_FALSE(page_->Save());
  EXPECT_EQ(chooser_.asked.size(), 1u);
  EXPECT_EQ(QFileInfo(Path("p.txt")).size(), static_cast<qint64>(plc::kMaxSourceBytes) + 1);
}

// Undo has a single saved text to return to, not a history. Loading a file sets it, and so does
// starting a search.
TEST_F(SplcPageTest, UndoBringsBackTheTextLastTakenOrLoaded) {
  OpenFile("p.txt", "LD B1\r\n");
  Type(U("LD B1\nLD B2"));
  page_->Undo();
  EXPECT_EQ(page_->editorText(), U("LD B1\r\n"));
  EXPECT_TRUE(page_->editorModified());  // what was typed is not stored
  // Find takes the editor's text: Undo goes back to it.
  Type(U("LD B3"));
  // From here on Undo leads to LD B3. The text of the opened file, LD B1, is no longer what it
  // returns to.
  page_->BeginFind();
  Type(U("LD B4"));
  page_->Undo();
  EXPECT_EQ(page_->editorText(), U("LD B3"));
}

// The question appears only for modified text outside the listing, in language 0 or 1. If the page
// may stay, a cancelled question or a cancelled save keeps it open; if it may not, QueryClose lets
// it go even when the save is cancelled.
TEST_F(SplcPageTest, CloseQuestion) {
  struct Case {
    const char* name;
    bool listing;
    bool modified;
    bool canStay;
    uint8_t language;
    int answer;
    const char* saveTo;  // the save dialog's answer; nullptr: none asked
    bool mayGo;
    uint32_t flags;      // of the question; 0: none asked
    const char* stored;  // the program file afterwards
  } cases[] = {
      {"unmodified", false, false, true, 0, msg::kIdCancel, nullptr, true, 0, ""},
      {"listing", true, true, true, 0, msg::kIdCancel, nullptr, true, 0, ""},
      {"cancel keeps the page", false, true, true, 0, msg::kIdCancel, nullptr, false, 0x2023, ""},
      {"no", false, true, true, 1, msg::kIdNo, nullptr, true, 0x2023, ""},
      {"yes saves", false, true, true, 0, msg::kIdYes, "c.txt", true, 0x2023, "END\r\n"},
      {"yes, save cancelled", false, true, true, 0, msg::kIdYes, "", false, 0x2023, ""},
      {"going anyway: yes or no", false, true, false, 0, msg::kIdYes, "c.txt", true, 0x2024, "END\r\n"},
      {"going anyway, save cancelled", false, true, false, 0, msg::kIdYes, "", true, 0x2024, ""},
      {"another language asks nothing", false, true, true, 2, msg::kIdCancel, nullptr, true, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Removing the file and forgetting the path makes every Yes go through the save dialog, and
    // keeps an earlier row's c.txt from passing as this row's result.
    QFile::remove(Path("c.txt"));
    g_pProject->m_strPlcProgramPath.clear();
    g_LanguageType = 0;
    page_ = std::make_unique<SplcPage>(chooser_, profile_.get());
    if (c.listing) {
      OpenFile("l.txt", "END\r\n");
      page_->Compile();
    }
    // The modified mark is set directly, even on the listing, which a user could not edit. That
    // row shows that the view alone is enough to suppress the question.
    page_->SetEditor(c.listing ? page_->editorText() : U("END"), c.modified);
    // Switched only after the set-up, so that opening and compiling run in language 0 and the
    // row's language applies to the closing alone.
    g_LanguageType = c.language;
    recorder_->Clear();
    recorder_->Answer(c.answer);
    chooser_.asked.clear();
    chooser_.answers.clear();
    // Three cases: nullptr queues nothing because no dialog is expected, an empty string queues a
    // cancelled dialog, and a name queues a path in the test folder.
    if (c.saveTo) chooser_.answers.push_back(*c.saveTo ? Path(c.saveTo) : QString());
    EXPECT_EQ(page_->QueryClose(c.canStay), c.mayGo);
    if (c.flags == 0) {
      EXPECT_EQ(recorder_->count(), 0u);
    } else {
      ASSERT_EQ(recorder_->count(), 1u);
      EXPECT_EQ(recorder_->last().text, c.language == 0 ? U("是否保存当前程序?") : U("Save current program or not?"));
      EXPECT_EQ(recorder_->last().flags, c.flags);
    }
    EXPECT_EQ(chooser_.asked.size(), c.saveTo ? 1u : 0u);
    EXPECT_EQ(Bytes("c.txt"), c.stored);
  }
  // The page gone, its program file is forgotten.
  page_->Closed();
  EXPECT_TRUE(g_pProject->m_strPlcProgramPath.isEmpty());
}

// The three attempts run from no project path to a bad one to a good one. The first fails
// silently, the second with one message, and the modified flag must stay 1 through both.
TEST_F(SplcPageTest, FactoryConfigurationSavesTheProjectAndClearsModifiedOnlyOnSuccess) {
  g_SavedPageTexts[18] = Path("plc.txt");
  g_SavedPageTexts[19] = Path("values.txt");
  g_SavedPageTexts[20] = Path("cam.ecam");
  g_ProjectModified = 1;
  // No project file: nothing saved, still modified.
  EXPECT_FALSE(page_->AfterFactoryConfiguration());
  EXPECT_EQ(g_ProjectModified.load(), 1);
  EXPECT_TRUE(Texts().isEmpty());
  // A project file that cannot be written.
  g_pProject->m_strPath = Path("gone/p.vpj");
  EXPECT_FALSE(page_->AfterFactoryConfiguration());
  EXPECT_EQ(g_ProjectModified.load(), 1);
  EXPECT_EQ(recorder_->count(), 1u);
  // Saved: the three paths travel with the project.
  g_pProject->m_strPath = Path("p.vpj");
  EXPECT_TRUE(page_->AfterFactoryConfiguration());
  EXPECT_EQ(g_ProjectModified.load(), 0);
  // The slots are emptied before the project is opened again, so the values compared below can
  // only have come from the file.
  for (int i = 18; i <= 20; ++i) g_SavedPageTexts[i].clear();
  ASSERT_TRUE(CZamrelDoc().OnOpenDocument(Path("p.vpj")));
  EXPECT_EQ(g_SavedPageTexts[18], Path("plc.txt"));
  EXPECT_EQ(g_SavedPageTexts[19], Path("values.txt"));
  EXPECT_EQ(g_SavedPageTexts[20], Path("cam.ecam"));
}

// Positions count characters, with LF as one. In the sample text the first B1 is at 3, B12 at 10
// and the last B1 at 18. The same text is passed in each time; replaced text is read from the
// finder.
TEST_F(SplcPageTest, FindAndReplaceOnTheEditorsText) {
  const QString text = U("LD B1\nAND B12\nOUT B1\n");
  plc::FindOptions o;
  o.wholeWord = true;
  auto r = page_->Find(plc::FindRequest::FindNext, U("B1"), QString(), o, text, 0, 0);
  EXPECT_TRUE(r.found);
  EXPECT_EQ(r.selStart, 3);
  // The search goes on from the end of the previous match. Whole-word matching skips the B1 inside
  // B12 at 10 and lands on 18.
  r = page_->Find(plc::FindRequest::FindNext, U("B1"), QString(), o, text, r.selStart, r.selEnd);
  EXPECT_EQ(r.selStart, 18);  // not B12
  // Replace the match and go on: nothing further, the end message.
  r = page_->Find(plc::FindRequest::Replace, U("B1"), U("B7"), o, text, 18, 20);
  EXPECT_TRUE(r.changed);
  EXPECT_EQ(r.replacedAt, 18);
  EXPECT_EQ(r.replacedLength, 2);
  EXPECT_FALSE(r.found);
  EXPECT_EQ(page_->finder().text(), U("LD B1\nAND B12\nOUT B7\n"));
  EXPECT_EQ(Texts(), QStringList{U("已经找到文件尾!")});
  EXPECT_EQ(recorder_->last().flags, static_cast<uint32_t>(msg::kIconQuestion));
  // Replace all from the start; English end message.
  g_LanguageType = 1;
  recorder_->Clear();
  o.wholeWord = false;
  // The cursor at 10 is ignored, as the B1 at 3 is replaced too. Lower-case b1 matches because
  // case is not considered here, and without whole words B12 becomes B22, which makes three
  // replacements.
  r = page_->Find(plc::FindRequest::ReplaceAll, U("b1"), U("B2"), o, text, 10, 10);
  EXPECT_TRUE(r.changed);
  EXPECT_EQ(r.count, 3);
  EXPECT_EQ(page_->finder().text(), U("LD B2\nAND B22\nOUT B2\n"));
  EXPECT_EQ(Texts(), QStringList{U("File end found!")});
  // Upwards from the start: the head message.
  recorder_->Clear();
  // Searching upwards from position 0 leaves nothing to look through, so even the LD that starts
  // the text is not found.
  o.down = false;
  r = page_->Find(plc::FindRequest::FindNext, U("LD"), QString(), o, text, 0, 0);
  EXPECT_FALSE(r.found);
  EXPECT_EQ(Texts(), QStringList{U("File header found!")});
}

}  // namespace
