// The built-in PLC page and the factory configuration dialog offscreen,
// driven by control id: a program typed, saved, compiled, fixed from the
// numbered view and downloaded through the long-transfer dialog into the
// in-memory drive with the page disabled; the editor's menu; the find and
// replace dialog; the close question of the page's frame; the factory
// dialog from its button; both languages with pictures and no cut caption;
// Download and Factory configuration greyed while another drive sequence runs;
// the page going while its transfers wait for the drive.
#include "plc/model/PlcTestSupport.h"

#include "comm/ui/CDlgDownLoad.h"
#include "controls/base/CButtonST.h"
#include "controls/base/CDrawEdit.h"
#include "core/DriveSequence.h"
#include "plc/ui/CFacFramDlg01.h"
#include "plc/ui/CMenuEdit.h"
#include "plc/ui/CSPLCFormView.h"
#include "plc/ui/FindReplaceDialog.h"
#include "core/DriveSequence.h"
#include "platform/ui/DialogRunner.h"
#include "support/FormDriver.h"
#include "support/HeldLink.h"
#include "support/WidgetTestUtil.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QSignalSpy>
#include <QThread>
#include <QTimer>

#include <functional>
#include <string>

namespace {

using namespace plctest;

constexpr int kLongMs = 60000;  // the bound of a wait only a fault runs into

bool WaitUntil(const std::function<bool()>& done) {
  QElapsedTimer t;
  t.start();
  while (!done()) {
    if (t.elapsed() > kLongMs) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(2);
  }
  return true;
}

// Shows every message and runs a probe while it is up (the UI state behind it).
class ProbingPresenter : public msg::IMessagePresenter {
 public:
  ProbingPresenter() : previous_(msg::Presenter()) { msg::SetPresenter(this); }
  ~ProbingPresenter() override { msg::SetPresenter(previous_); }
  int Present(const msg::Message& m) override {
    texts << m.text;
    if (probe) probe();
    return msg::FirstButton(m.flags);
  }
  std::function<void()> probe;
  QStringList texts;

 private:
  msg::IMessagePresenter* previous_;
};

class SplcFormTest : public PlcTest {
 protected:
  void SetUp() override {
    PlcTest::SetUp();
    // A page with unsaved work that goes in a test is not stored.
    recorder_->SetDefaultAnswer(msg::kIdNo);
    CDlgDownLoad::SetTransferTargets(&drive_, &tunnel_);
    CDlgDownLoad::SetPauseFunction([](int) {});
    std::vector<LCINFO> rows;
    const char* zh[] = {"出厂配置", "PLC程序文件", "出厂值文件", "凸轮文件", "选择PLC程序文件",
                        "选择出厂值文件", "选择凸轮文件", "编译", "下载"};
    for (const char* t : zh) rows.push_back(LCINFO{0, QStringLiteral("FAC1"), U(t)});
    langtext::AppLanguageList().Set(rows);
  }
  void TearDown() override {
    form_.reset();
    langtext::AppLanguageList().Clear();
    CDlgDownLoad::SetTransferTargets(nullptr, nullptr);
    CDlgDownLoad::SetPauseFunction(nullptr);
    PlcTest::TearDown();
  }
  CSPLCFormView& Form() {
    if (!form_) {
      form_ = std::make_unique<CSPLCFormView>(profile_.get());
      form_->resize(900, 600);
      form_->show();
      QApplication::processEvents();
    }
    return *form_;
  }
  CMenuEdit* Editor() { return Form().editor(); }
  // Types lines into the editor as the user does (Enter after each but the last).
  void TypeLines(const QStringList& lines) {
    for (int i = 0; i < lines.size(); ++i) {
      wtest::Type(Editor(), lines[i]);
      if (i + 1 < lines.size()) QTest::keyClick(Editor(), Qt::Key_Return);
    }
  }
  // The long-transfer dialog answered: Start, and its end awaited.
  void AnswerTransfer(dlg::ScriptedDialogs& script, bool* pageWasDisabled = nullptr) {
    script.OnNextDialog([this, pageWasDisabled](QDialog& dialog) {
      if (auto* transfer = qobject_cast<CDlgDownLoad*>(&dialog)) transferType_ = transfer->type();
      if (pageWasDisabled && form_) {
        *pageWasDisabled = !form_->controlsEnabled() && !form::Find<QWidget>(*form_, 1849)->isEnabled();
      }
      QSignalSpy ended(&dialog, &QDialog::finished);
      form::Click(dialog, 1005);
      EXPECT_TRUE(WaitUntil([&] { return ended.count() == 1; }));
      return dialog.result();
    });
  }

  // The transfers' drive requests held before the line for the scope; at
  // its end the line opens, the page goes and the transfers get the plain
  // drive back.
  struct HeldTransfers {
    explicit HeldTransfers(SplcFormTest& t) : test(t), held(t.drive_) {
      CDlgDownLoad::SetTransferTargets(&held, &t.tunnel_);
    }
    ~HeldTransfers() {
      held.Open();
      test.form_.reset();
      CDlgDownLoad::SetTransferTargets(&test.drive_, &test.tunnel_);
    }
    HeldTransfers(const HeldTransfers&) = delete;
    HeldTransfers& operator=(const HeldTransfers&) = delete;
    SplcFormTest& test;
    testsupport::HeldLink held;
  };

  comm::CloudTunnel tunnel_{QStringLiteral("http://127.0.0.1:1")};
  std::unique_ptr<CSPLCFormView> form_;
  int transferType_ = 0;  // the type of the last long-transfer dialog answered
};

TEST_F(SplcFormTest, TheStripOfButtonsAndTheEditorInBothLanguages) {
  const struct {
    int id;
    const char* zh;
    const char* en;
  } buttons[] = {{1849, "保存", "Save"},     {1850, "导入", "Import"},     {1851, "导出", "Export"},
                 {2141, "编译", "Compile"},  {2140, "反编译", "Decompile"}, {1852, "下载", "Download"},
                 {1095, "出厂配置", "Factory configuration"}};
  for (uint8_t language : {0, 1}) {
    g_LanguageType = language;
    form_.reset();
    CSPLCFormView& f = Form();
    for (const auto& b : buttons) {
      auto* button = form::Find<CButtonST>(f, b.id);
      ASSERT_NE(button, nullptr) << b.id;
      EXPECT_TRUE(button->isVisible());
      EXPECT_TRUE(button->hasHotImage());
      EXPECT_EQ(button->toolTip(), U(language == 0 ? b.zh : b.en));
      EXPECT_LT(button->geometry().bottom(), 32);
    }
    // The editor covers the width from 32 pixels down to 2 above the bottom.
    EXPECT_EQ(Editor()->objectName(), QStringLiteral("1019"));
    EXPECT_EQ(Editor()->geometry(), QRect(0, 32, 900, 600 - 34));
    f.resize(700, 500);
    EXPECT_EQ(Editor()->geometry(), QRect(0, 32, 700, 500 - 34));
    EXPECT_TRUE(Editor()->toPlainText().isEmpty());
    EXPECT_FALSE(Editor()->isReadOnly());
    EXPECT_TRUE(form::CutCaptions(f).empty()) << form::Describe(form::CutCaptions(f));
    EXPECT_TRUE(form::SaveScreenshot(f, language == 0 ? QStringLiteral("velmora-splc-zh.png")
                                                       : QStringLiteral("velmora-splc-en.png")));
  }
}

TEST_F(SplcFormTest, WrittenSavedCompiledFixedAndDownloaded) {
  dlg::ScriptedDialogs script;
  CSPLCFormView& f = Form();
  TypeLines({"# start", "LD B1", "", "MOVWDR D-1 X5", "END"});
  EXPECT_TRUE(Editor()->document()->isModified());
  script.AnswerFile(Path("prog.txt"));
  form::Click(f, 2141);
  // Saved first (the blank line dropped), then the error of its line 3.
  EXPECT_EQ(script.fileCaptions(), QStringList{U("保存")});
  EXPECT_EQ(script.fileFilters(), QStringList{U("程序文件(*.txt)")});
  EXPECT_EQ(Bytes("prog.txt"), "# start\r\nLD B1\r\nMOVWDR D-1 X5\r\nEND\r\n");
  EXPECT_EQ(Texts(), QStringList{U("第3行数据X5有错误,请修正后再编译！")});
  EXPECT_EQ(Editor()->toPlainText(), U("1 # start\n2 LD B1\n3 MOVWDR D-1 X5\n4 END\n"));
  EXPECT_FALSE(Editor()->isReadOnly());

  // The fix, typed in the numbered view over the wrong word, then stored.
  QTextCursor c = Editor()->textCursor();
  c.setPosition(Editor()->toPlainText().indexOf(QStringLiteral("X5")));
  c.setPosition(c.position() + 2, QTextCursor::KeepAnchor);
  Editor()->setTextCursor(c);
  wtest::Type(Editor(), QStringLiteral("R5"));
  form::Click(f, 1849);
  EXPECT_EQ(Bytes("prog.txt"), "# start\r\nLD B1\r\nMOVWDR D-1 R5\r\nEND\r\n");
  EXPECT_FALSE(Editor()->document()->isModified());
  form::Click(f, 2141);  // nothing in the numbered view
  EXPECT_EQ(Texts().size(), 1);
  form::Click(f, 2140);
  EXPECT_EQ(Editor()->toPlainText(), U("# start\nLD B1\nMOVWDR D-1 R5\nEND\n"));
  form::Click(f, 2141);
  EXPECT_EQ(Texts().size(), 1) << Texts().join(u'|').toStdString();
  EXPECT_TRUE(Editor()->isReadOnly());
  EXPECT_EQ(Editor()->palette().color(QPalette::Base), QColor(240, 240, 240));
  EXPECT_TRUE(Editor()->toPlainText().startsWith(U("300000000001")));
  EXPECT_EQ(Bytes("ServoPLC.hex"), "000000010116ffff0005004B");
  EXPECT_TRUE(form::SaveScreenshot(f, QStringLiteral("velmora-splc-listing.png")));

  // Download: the long-transfer dialog of type 2, the page disabled behind it.
  bool disabled = false;
  AnswerTransfer(script, &disabled);
  form::Click(f, 1852);
  EXPECT_EQ(script.ran(), QStringList{QStringLiteral("CDlgDownLoad")});
  EXPECT_TRUE(disabled);
  EXPECT_TRUE(f.controlsEnabled());
  EXPECT_EQ(transferType_, 2);
  EXPECT_EQ(Describe(drive_.Requests()),
            Describe({Read(0x0064), Block(0x04AF, {1}), Block(0x0BB8, {0x0000, 0x0001, 0x0116, 0xFFFF, 0x0005, 0x004B}),
                      Block(0x0496, {1}), Block(0x0495, {6})}));
  EXPECT_EQ(Texts().last(), U("参数下载成功!"));
}

// Download and Factory configuration start exchanges with the drive: both
// grey while another sequence runs (the other buttons stay), a click that
// came before the greying does nothing, and the factory dialog opens with
// nothing held, so that its download can take the sequence.
TEST_F(SplcFormTest, DownloadAndFactoryConfigurationGreyAndRefuseWhileASequenceRuns) {
  dlg::ScriptedDialogs script;
  drive::DriveSequence& owner = drive::DriveSequence::Instance();
  owner.ResetForTests();
  g_LanguageType = 1;
  CSPLCFormView& f = Form();
  auto* download = form::Find<QAbstractButton>(f, 1852);
  auto* factory = form::Find<QAbstractButton>(f, 1095);
  ASSERT_TRUE(download && factory);
  ASSERT_TRUE(download->isEnabled() && factory->isEnabled());
  {
    drive::Sequence other = owner.TryAcquire("page transfer");
    ASSERT_TRUE(other);
    EXPECT_FALSE(download->isEnabled());
    EXPECT_FALSE(factory->isEnabled());
    EXPECT_TRUE(form::Find<QAbstractButton>(f, 1849)->isEnabled()) << "Save starts nothing";
    emit download->clicked();
    emit factory->clicked();
    EXPECT_TRUE(Texts().isEmpty()) << Texts().join(u'|').toStdString();
    EXPECT_TRUE(script.ran().isEmpty());
    EXPECT_STREQ(owner.Running(), "page transfer");
  }
  EXPECT_TRUE(download->isEnabled());
  EXPECT_TRUE(factory->isEnabled());
  std::string running;
  script.OnNextDialog([&](QDialog&) {
    running = owner.Running();
    return int(QDialog::Rejected);
  });
  form::Click(f, 1095);
  EXPECT_EQ(script.ran(), QStringList{QStringLiteral("CFacFramDlg01")});
  EXPECT_EQ(running, "");
  EXPECT_FALSE(owner.Busy());
}

// The long-transfer dialog is modeless: the Download returns with it open
// and the page's controls disabled. Its transfer is a sequence of exchanges
// with the drive, which a Stop cuts short: nothing after the request on the
// line is sent, it ends quietly, the dialog closes and the page comes back.
TEST_F(SplcFormTest, AStopCutsTheTransferOfTheOpenDownloadDialog) {
  dlg::ScriptedDialogs script;
  CSPLCFormView& f = Form();
  TypeLines({"LD B1", "END"});
  script.AnswerFile(Path("prog.txt"));
  form::Click(f, 2141);
  ASSERT_TRUE(Editor()->isReadOnly()) << "compiled: " << Texts().join(u'|').toStdString();
  HeldTransfers transfers(*this);
  testsupport::HeldLink& held = transfers.held;
  drive_.ClearRequests();
  recorder_->Clear();
  drive::DriveSequence& owner = drive::DriveSequence::Instance();

  script.OnNextDialog([](QDialog&) { return dlg::kLeaveOpen; });
  form::Click(f, 1852);
  QPointer<CDlgDownLoad> d = f.findChild<CDlgDownLoad*>();
  ASSERT_TRUE(d) << "open after the command returned";
  EXPECT_FALSE(f.controlsEnabled());
  form::Click(*d, 1005);
  // The worker starts on the dialog's timer: events are served meanwhile.
  ASSERT_TRUE(WaitUntil([&] { return held.arrived() == 1; }));
  EXPECT_STREQ(owner.Running(), "long transfer");
  drive::Sequence stop = owner.Stop("stop");
  held.Open();
  ASSERT_TRUE(WaitUntil([&] { return f.controlsEnabled(); }));
  stop.Release();
  EXPECT_EQ(Describe(drive_.Requests()), Describe({Read(0x0064)})) << "only the request on the line";
  EXPECT_TRUE(Texts().isEmpty()) << Texts().join(u'|').toStdString();
  EXPECT_FALSE(owner.Busy());
}

// The page goes while its Download's transfer waits for a read: the going
// cuts the transfer, abandoning the read (the link lets it go, as on
// leaving) instead of waiting for its answer; nothing after it is asked.
TEST_F(SplcFormTest, ThePageGoingAbandonsTheReadItsDownloadWaitsOn) {
  dlg::ScriptedDialogs script;
  CSPLCFormView& f = Form();
  TypeLines({"LD B1", "END"});
  script.AnswerFile(Path("prog.txt"));
  form::Click(f, 2141);
  ASSERT_TRUE(Editor()->isReadOnly()) << "compiled: " << Texts().join(u'|').toStdString();
  HeldTransfers transfers(*this);
  testsupport::HeldLink& held = transfers.held;
  bool abandoned = false;
  const int hook = drive::DriveSequence::Instance().OnLeave([&] {
    abandoned = true;
    held.Open();
  });
  // A going that waited for the answer instead gets it after a minute.
  QTimer answer;
  answer.setSingleShot(true);
  QObject::connect(&answer, &QTimer::timeout, [&held] { held.Open(); });
  drive_.ClearRequests();
  script.OnNextDialog([](QDialog&) { return dlg::kLeaveOpen; });
  form::Click(f, 1852);
  QPointer<CDlgDownLoad> d = f.findChild<CDlgDownLoad*>();
  ASSERT_TRUE(d);
  form::Click(*d, 1005);
  ASSERT_TRUE(WaitUntil([&] { return held.arrived() == 1; }));
  answer.start(60000);
  form_.reset();
  drive::DriveSequence::Instance().RemoveLeaveHook(hook);
  EXPECT_TRUE(d.isNull());
  EXPECT_TRUE(abandoned) << "the going waited for the read's answer";
  EXPECT_EQ(Describe(drive_.Requests()), Describe({Read(0x0064)})) << "only the read on the line";
  EXPECT_TRUE(WaitUntil([] { return !drive::DriveSequence::Instance().Busy(); }));
}

// The page goes while its factory dialog's download runs: the transfer is
// asked to stop and waited for, both dialogs go with the page, the drive
// sequence is free again and the project is not saved behind the user's
// back (its change stays marked for the project's own question).
TEST_F(SplcFormTest, ThePageGoesWhileItsFactoryDownloadRuns) {
  ASSERT_TRUE(Write("plc.txt", "LD B1\r\nEND\r\n"));
  g_SavedPageTexts[18] = Path("plc.txt");
  g_pProject->m_strPath = Path("p.vpj");
  dlg::ScriptedDialogs script;
  HeldTransfers transfers(*this);
  testsupport::HeldLink& held = transfers.held;
  script.OnNextDialog([](QDialog&) { return dlg::kLeaveOpen; });
  form::Click(Form(), 1095);
  QPointer<CFacFramDlg01> factory = Form().findChild<CFacFramDlg01*>();
  ASSERT_TRUE(factory) << "open after the command returned";
  form::Click(*factory, 1099);
  form::Click(*factory, 1100);
  form::Click(*factory, 1092);
  script.OnNextDialog([](QDialog&) { return dlg::kLeaveOpen; });
  form::Click(*factory, 1094);
  QPointer<CDlgDownLoad> transfer = factory->findChild<CDlgDownLoad*>();
  ASSERT_TRUE(transfer) << Texts().join(u'|').toStdString();
  form::Click(*transfer, 1005);
  ASSERT_TRUE(WaitUntil([&] { return held.arrived() == 1; }));
  g_ProjectModified = 1;
  held.Open();
  form_.reset();
  EXPECT_TRUE(factory.isNull());
  EXPECT_TRUE(transfer.isNull());
  EXPECT_TRUE(WaitUntil([] { return !drive::DriveSequence::Instance().Busy(); }));
  EXPECT_EQ(g_ProjectModified.load(), 1);
  EXPECT_FALSE(QFile::exists(Path("p.vpj")));
}

TEST_F(SplcFormTest, DownloadBeforeACompileOpensNoTransfer) {
  dlg::ScriptedDialogs script;
  g_LanguageType = 1;
  form::Click(Form(), 1852);
  EXPECT_EQ(Texts(), QStringList{U("Download after compiling!")});
  EXPECT_TRUE(script.ran().isEmpty());
  EXPECT_TRUE(drive_.Requests().empty());
}

TEST_F(SplcFormTest, TheEditorsMenu) {
  struct Case {
    bool listing;
    bool selection;
    bool clipboard;
    std::vector<int> enabled;  // of 0x7400, 769, 768, 771, 770
  } cases[] = {
      {false, false, false, {1, 0, 0, 0, 0}},
      {false, true, true, {1, 1, 1, 1, 1}},
      {true, true, true, {1, 1, 0, 0, 0}},  // read-only: no cut, delete, paste
  };
  const int ids[] = {0x7400, 769, 768, 771, 770};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.listing << c.selection << c.clipboard);
    form_.reset();
    if (c.listing) {
      ASSERT_TRUE(Write("l.txt", "END\r\n"));
      dlg::ScriptedDialogs script;
      script.AnswerFile(Path("l.txt"));
      form::Click(Form(), 1850);
      form::Click(Form(), 2141);
      ASSERT_TRUE(Editor()->isReadOnly());
    } else {
      TypeLines({"LD B1", "END"});
    }
    QApplication::clipboard()->setText(c.clipboard ? QStringLiteral("OUT B2") : QString());
    if (c.selection) {
      QTextCursor cur = Editor()->textCursor();
      cur.setPosition(0);
      cur.setPosition(2, QTextCursor::KeepAnchor);
      Editor()->setTextCursor(cur);
    }
    std::unique_ptr<QMenu> menu(Editor()->BuildMenu());
    ASSERT_NE(menu, nullptr);
    QStringList texts;
    for (QAction* a : menu->actions()) texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(texts, (QStringList{U("&全选 "), "-", U("&复制"), U("&剪切"), U("&删除"), U("&粘贴"), "-", U("查找"),
                                  U("替换"), U("撤销")}));
    for (int k = 0; k < 5; ++k) {
      auto* a = menu->findChild<QAction*>(QString::number(ids[k]));
      ASSERT_NE(a, nullptr);
      EXPECT_EQ(a->isEnabled(), c.enabled[k] == 1) << ids[k];
    }
    for (int id : {32914, 32912, 32916}) EXPECT_TRUE(menu->findChild<QAction*>(QString::number(id))->isEnabled());
    // Select All selects the whole text, and is greyed then.
    menu->findChild<QAction*>(QStringLiteral("29696"))->trigger();
    EXPECT_EQ(Editor()->textCursor().selectedText().size(), Editor()->toPlainText().size());
    std::unique_ptr<QMenu> again(Editor()->BuildMenu());
    EXPECT_FALSE(again->findChild<QAction*>(QStringLiteral("29696"))->isEnabled());
  }
  // English entries; none in another language.
  g_LanguageType = 1;
  std::unique_ptr<QMenu> en(Editor()->BuildMenu());
  EXPECT_EQ(en->actions().last()->text(), QStringLiteral("Undo"));
  EXPECT_EQ(en->actions().at(7)->text(), QStringLiteral("Searching"));
  g_LanguageType = 2;
  EXPECT_EQ(Editor()->BuildMenu(), nullptr);
}

TEST_F(SplcFormTest, UndoFromTheMenuBringsBackTheLoadedText) {
  ASSERT_TRUE(Write("p.txt", "LD B1\r\n"));
  dlg::ScriptedDialogs script;
  script.AnswerFile(Path("p.txt"));
  form::Click(Form(), 1850);
  EXPECT_EQ(script.fileCaptions(), QStringList{U("打开程序")});
  EXPECT_EQ(script.fileFilters(), QStringList{U("文件类型(*.txt)")});
  Editor()->moveCursor(QTextCursor::End);
  wtest::Type(Editor(), QStringLiteral("LD B2"));
  std::unique_ptr<QMenu> menu(Editor()->BuildMenu());
  menu->findChild<QAction*>(QStringLiteral("32916"))->trigger();
  EXPECT_EQ(Editor()->toPlainText(), QStringLiteral("LD B1\n"));
}

TEST_F(SplcFormTest, FindAndReplaceDialog) {
  CSPLCFormView& f = Form();
  TypeLines({"LD B1", "AND B12", "OUT B1"});
  Editor()->moveCursor(QTextCursor::Start);
  Editor()->RunCommand(32914);
  QPointer<plcui::FindReplaceDialog> find = f.findDialog();
  ASSERT_NE(find, nullptr);
  EXPECT_FALSE(find->replaceForm());
  EXPECT_EQ(find->windowTitle(), U("查找"));
  // A label's "&" marks the key of the edit it leads to; a label that leads
  // to nothing would show the "&" itself.
  const auto everyKeyedLabelLeadsToItsEdit = [](const QWidget& dialog) {
    int keyed = 0;
    for (const QLabel* label : dialog.findChildren<QLabel*>()) {
      if (!label->text().contains(u'&')) continue;
      ++keyed;
      EXPECT_NE(qobject_cast<QLineEdit*>(label->buddy()), nullptr) << label->text().toStdString();
    }
    return keyed;
  };
  EXPECT_EQ(everyKeyedLabelLeadsToItsEdit(*find), 1);
  // A second Find brings the same dialog; so does Replace while it is open.
  Editor()->RunCommand(32914);
  Editor()->RunCommand(32912);
  EXPECT_EQ(f.findDialog(), find.data());
  // Nothing to look for: nothing to press.
  EXPECT_FALSE(form::Find<QWidget>(*find, 1)->isEnabled());
  form::Type(*find, 1152, QStringLiteral("B1"));
  EXPECT_TRUE(form::Find<QWidget>(*find, 1)->isEnabled());
  form::Click(*find, 1040);  // whole word
  form::Click(*find, 1);
  EXPECT_EQ(Editor()->textCursor().selectionStart(), 3);
  EXPECT_EQ(Editor()->textCursor().selectedText(), QStringLiteral("B1"));
  form::Click(*find, 1);
  EXPECT_EQ(Editor()->textCursor().selectionStart(), 18);  // not B12
  // The end: the message while the dialog waits disabled.
  ProbingPresenter probe;
  bool disabledWhileShown = false;
  probe.probe = [&] { disabledWhileShown = find && !find->isEnabled(); };
  form::Click(*find, 1);
  EXPECT_EQ(probe.texts, QStringList{U("已经找到文件尾!")});
  EXPECT_TRUE(disabledWhileShown);
  EXPECT_TRUE(find->isEnabled());
  // Upwards from the start of the text: the head.
  probe.texts.clear();
  Editor()->moveCursor(QTextCursor::Start);
  form::Click(*find, 1056);
  form::Click(*find, 1);
  EXPECT_EQ(probe.texts, QStringList{U("已经找到文件头!")});

  // Closed, a new dialog comes; Replace gives the replace form.
  find->close();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(find.isNull());
  EXPECT_EQ(f.findDialog(), nullptr);
  Editor()->RunCommand(32912);
  QPointer<plcui::FindReplaceDialog> replace = f.findDialog();
  ASSERT_NE(replace, nullptr);
  EXPECT_TRUE(replace->replaceForm());
  EXPECT_EQ(everyKeyedLabelLeadsToItsEdit(*replace), 2);
  EXPECT_EQ(replace->findChild<QWidget*>(QStringLiteral("1056")), nullptr);
  EXPECT_FALSE(form::Find<QWidget>(*replace, 1025)->isEnabled());
  form::Type(*replace, 1152, QStringLiteral("B1"));
  form::Type(*replace, 1153, QStringLiteral("B7"));
  // Replace with an empty selection replaces nothing and moves on.
  Editor()->moveCursor(QTextCursor::Start);
  probe.texts.clear();
  form::Click(*replace, 1024);
  EXPECT_EQ(Editor()->toPlainText(), QStringLiteral("LD B1\nAND B12\nOUT B1"));
  EXPECT_EQ(Editor()->textCursor().selectionStart(), 3);
  form::Click(*replace, 1024);
  EXPECT_EQ(Editor()->toPlainText(), QStringLiteral("LD B7\nAND B12\nOUT B1"));
  EXPECT_EQ(Editor()->textCursor().selectionStart(), 10);  // whole word is off: the B1 of B12
  // Replace all from the start of the text, then the end message.
  form::Click(*replace, 1025);
  EXPECT_EQ(Editor()->toPlainText(), QStringLiteral("LD B7\nAND B72\nOUT B7"));
  EXPECT_EQ(probe.texts, QStringList{U("已经找到文件尾!")});
  EXPECT_TRUE(Editor()->document()->isModified());
  // Undo goes back to the text taken when the dialog opened.
  Editor()->RunCommand(32916);
  EXPECT_EQ(Editor()->toPlainText(), QStringLiteral("LD B1\nAND B12\nOUT B1"));
}

TEST_F(SplcFormTest, ClosingTheFrameAsksAndCancelKeepsThePage) {
  QMdiArea area;
  area.resize(900, 700);
  auto* sub = new QMdiSubWindow;
  sub->setAttribute(Qt::WA_DeleteOnClose);
  QPointer<CSPLCFormView> page = new CSPLCFormView(profile_.get());
  sub->setWidget(page);
  area.addSubWindow(sub);
  QPointer<QMdiSubWindow> frame = sub;
  area.show();
  QApplication::processEvents();
  wtest::Type(page->editor(), QStringLiteral("END"));

  recorder_->Answer(msg::kIdCancel);
  EXPECT_FALSE(frame->close());
  EXPECT_EQ(Texts(), QStringList{U("是否保存当前程序?")});
  EXPECT_EQ(recorder_->last().flags, 0x2023u);
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_FALSE(frame.isNull());
  EXPECT_TRUE(frame->isVisible());

  // The shell's question before it closes pages together: Cancel keeps it too.
  recorder_->Clear();
  recorder_->Answer(msg::kIdCancel);
  EXPECT_FALSE(page->queryClose());
  // Yes stores the program, then the page goes and forgets its file.
  recorder_->Clear();
  recorder_->Answer(msg::kIdYes);
  dlg::ScriptedDialogs script;
  script.AnswerFile(Path("c.txt"));
  EXPECT_TRUE(frame->close());
  EXPECT_EQ(Texts(), QStringList{U("是否保存当前程序?")});
  EXPECT_EQ(Bytes("c.txt"), "END\r\n");
  for (int i = 0; i < 10 && !frame.isNull(); ++i) QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(frame.isNull());
  EXPECT_TRUE(page.isNull());
  EXPECT_EQ(recorder_->count(), 1u);  // not asked again as it went
  EXPECT_TRUE(g_pProject->m_strPlcProgramPath.isEmpty());
}

TEST_F(SplcFormTest, FactoryConfigurationFromItsButton) {
  ASSERT_TRUE(Write("plc.txt", "LD B1\r\nEND\r\n"));
  g_pProject->m_strPath = Path("p.vpj");
  g_ProjectModified = 1;
  for (int i = 18; i <= 20; ++i) g_SavedPageTexts[i].clear();
  dlg::ScriptedDialogs script;
  script.AnswerFile(Path("plc.txt"));
  script.OnNextDialog([this, &script](QDialog& d) {
    auto& dialog = static_cast<CFacFramDlg01&>(d);
    EXPECT_EQ(dialog.windowTitle(), U("出厂配置"));
    EXPECT_EQ(form::Text(dialog, 1114), U("PLC程序文件"));
    EXPECT_EQ(form::Text(dialog, 1116), U("凸轮文件"));
    EXPECT_EQ(form::Text(dialog, 1092), U("编译"));
    EXPECT_EQ(form::Text(dialog, 1094), U("下载"));
    EXPECT_EQ(form::Find<QWidget>(dialog, 1087)->toolTip(), U("选择PLC程序文件"));
    for (int id : {1098, 1099, 1100}) EXPECT_TRUE(form::Find<QCheckBox>(dialog, id)->isChecked()) << id;
    for (int id : {1, 2, 1093}) EXPECT_FALSE(form::Find<QWidget>(dialog, id)->isVisibleTo(&dialog)) << id;
    EXPECT_TRUE(form::Find<QLineEdit>(dialog, 1089)->isReadOnly());
    // Only the program: the value and cam boxes unticked.
    form::Click(dialog, 1099);
    form::Click(dialog, 1100);
    EXPECT_EQ(g_FactoryIncludeValueFile.load(), 0);
    form::Click(dialog, 1094);
    EXPECT_EQ(Texts(), QStringList{U("请编译后再下载！")});
    form::Click(dialog, 1087);
    EXPECT_EQ(form::Text(dialog, 1089), Path("plc.txt"));
    form::Click(dialog, 1092);
    EXPECT_EQ(Texts().last(), U("编译成功！"));
    EXPECT_EQ(Bytes("ServoPLC1.hex"), "00000001004B");
    AnswerTransfer(script);
    form::Click(dialog, 1094);
    EXPECT_EQ(Texts().last(), U("参数下载成功!"));
    // The picture for people to look at, no caption cut; Enter does nothing.
    EXPECT_TRUE(form::SaveScreenshot(dialog, QStringLiteral("velmora-facfram-zh.png")));
    EXPECT_TRUE(form::CutCaptions(dialog).empty()) << form::Describe(form::CutCaptions(dialog));
    QSignalSpy ended(&dialog, &QDialog::finished);
    QTest::keyClick(&dialog, Qt::Key_Return);
    EXPECT_EQ(ended.count(), 0);
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_EQ(ended.count(), 1);
    return int(QDialog::Rejected);
  });
  form::Click(Form(), 1095);
  EXPECT_EQ(script.ran(), (QStringList{QStringLiteral("CFacFramDlg01"), QStringLiteral("CDlgDownLoad")}));
  EXPECT_EQ(transferType_, 5);
  EXPECT_EQ(Describe(drive_.Requests()), Describe({Read(0x0064), Block(0x04AF, {1}), Block(0x0BB8, {0, 1, 0x004B}),
                                                   Block(0x0496, {1}), Block(0x0495, {3})}));
  // The page saved the project with the chosen file.
  EXPECT_EQ(g_ProjectModified.load(), 0);
  g_SavedPageTexts[18].clear();
  ASSERT_TRUE(CZamrelDoc().OnOpenDocument(Path("p.vpj")));
  EXPECT_EQ(g_SavedPageTexts[18], Path("plc.txt"));
}

TEST_F(SplcFormTest, FactoryDialogInEnglish) {
  g_LanguageType = 1;
  std::vector<LCINFO> rows;
  const char* en[] = {"Factory configuration", "PLC program file", "Factory value file", "Cam file",
                      "Choose the PLC program file", "Choose the factory value file", "Choose the cam file",
                      "Compile", "Download"};
  for (const char* t : en) rows.push_back(LCINFO{0, QStringLiteral("FAC1"), U(t)});
  langtext::AppLanguageList().Set(rows);
  g_SavedPageTexts[18] = Path("a-rather-long-folder-name/and-a-program-file.txt");
  CFacFramDlg01 dialog(profile_.get());
  dialog.show();
  QApplication::processEvents();
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Factory configuration"));
  EXPECT_EQ(form::Text(dialog, 1089), g_SavedPageTexts[18]);
  form::Click(dialog, 1099);
  form::Click(dialog, 1098);
  form::Click(dialog, 1092);
  EXPECT_EQ(Texts(), QStringList{U("Please select the files to be compiled!")});
  EXPECT_TRUE(form::CutCaptions(dialog).empty()) << form::Describe(form::CutCaptions(dialog));
  EXPECT_TRUE(form::SaveScreenshot(dialog, QStringLiteral("velmora-facfram-en.png")));
}

}  // namespace
