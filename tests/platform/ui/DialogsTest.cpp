#include "platform/MessageService.h"
#include "platform/QtLanguage.h"
#include "platform/ui/DialogRunner.h"
#include "platform/ui/QtMessagePresenter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QFontMetrics>
#include <QLineEdit>
#include <QLocale>
#include <QMimeDatabase>
#include <QTreeView>
#include <QTemporaryDir>
#include <QMessageBox>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

TEST(MessageService, BilingualPicksLanguageCaptionAndFlags) {
  // One message said in four languages: 0 takes the Chinese text, 1 the English one, and other
  // numbers show nothing. The strings and flags of the unshown cases are not compared.
  struct Case {
    uint8_t lang;
    const char* text;
    const char* caption;
    uint32_t flags;
    uint16_t langId;
    bool shown;
  } cases[] = {
      {0, "通信失败", "提示", 0x2040, 0, true},
      {1, "Communication failed", "Remind", 0x2040, 1033, true},
      {2, "", "", 0, 0, false},
      {255, "", "", 0, 0, false},
  };
  for (const auto& c : cases) {
    // A new recorder for each case starts the count at zero, so a message too many shows up in its
    // own case.
    msg::MessageRecorder rec;
    int answer = msg::Say(c.lang, QStringLiteral("通信失败"), QStringLiteral("Communication failed"));
    ASSERT_EQ(rec.count(), c.shown ? 1u : 0u);
    // Nothing was recorded here, so last() has no message to give; the answer alone tells that no
    // box was shown.
    if (!c.shown) {
      EXPECT_EQ(answer, msg::kNone);
      continue;
    }
    EXPECT_EQ(answer, msg::kIdOk);
    EXPECT_EQ(rec.last().text, QString::fromUtf8(c.text));
    EXPECT_EQ(rec.last().caption, QString::fromUtf8(c.caption));
    EXPECT_EQ(rec.last().flags, c.flags);
    EXPECT_EQ(rec.last().languageId, c.langId);
  }
}

TEST(MessageService, RecorderAnswersFromItsScriptThenTheDefault) {
  msg::MessageRecorder rec;
  // One answer for three questions: the first gets No from the script, the second the default Yes,
  // and the third the Cancel that was set as the new default.
  rec.Answer(msg::kIdNo);
  msg::Bilingual q;
  q.zh = QStringLiteral("保存吗?");
  q.en = QStringLiteral("Save?");
  q.zhFlags = q.enFlags = msg::kYesNoCancel | msg::kIconQuestion;
  EXPECT_EQ(msg::Say(1, q), msg::kIdNo);
  EXPECT_EQ(msg::Say(1, q), msg::kIdYes);  // first button when the script is empty
  rec.SetDefaultAnswer(msg::kIdCancel);
  EXPECT_EQ(msg::Say(0, q), msg::kIdCancel);
  // The texts show which language was asked: twice 1, then 0.
  EXPECT_EQ(rec.texts(), (QStringList{"Save?", "Save?", QStringLiteral("保存吗?")}));
}

TEST(MessageService, RecordersNestAndRestore) {
  msg::MessageRecorder outer;
  {
    msg::MessageRecorder inner;
    msg::Say(1, "a", "a");
    EXPECT_EQ(inner.count(), 1u);
  }
  msg::Say(1, "b", "b");
  // A count of 1, not 2, shows that "a" stayed with the inner recorder and that the outer one took
  // over again when the inner one went.
  EXPECT_EQ(outer.count(), 1u);
  EXPECT_EQ(outer.last().text, QStringLiteral("b"));
}

// Notices held while work goes on show later, in the order said, and to an
// enclosing holder first; a question shows what was held before it, then
// itself, and gets its own answer; a notice said while leaving is dropped.
TEST(MessageService, HeldNoticesShowAfterTheWorkInOrderAndBeforeAQuestion) {
  // The recorder stands for the screen: its count grows when a notice is shown, not when it is
  // said.
  msg::MessageRecorder rec;
  // The boxes take the script's answers in the order they show.
  for (const int answer : {msg::kIdOk, msg::kIdOk, msg::kIdNo}) rec.Answer(answer);
  msg::Bilingual question;
  question.en = QStringLiteral("Save?");
  question.enFlags = msg::kYesNo | msg::kIconQuestion;
  {
    msg::HeldNotices outer;
    // A held notice answers OK at once, before anybody saw it, so the work goes on.
    EXPECT_EQ(msg::Say(1, "one", "one"), msg::kIdOk);
    {
      msg::HeldNotices inner;
      msg::Say(1, "two", "two");
      EXPECT_EQ(rec.count(), 0u) << "a notice waits while held";
    }
    EXPECT_EQ(rec.count(), 0u) << "the inner holder hands its notices to the outer one";
    // The question cannot wait, as its answer is needed now. It first brings out "one" and "two",
    // which use up the two OKs, and so gets the No meant for it.
    EXPECT_EQ(msg::Say(1, question), msg::kIdNo);
    EXPECT_EQ(rec.texts(), (QStringList{"one", "two", "Save?"}));
    msg::Say(1, "three", "three");
    // The flag outlives this block, so it is cleared again before the holder goes; "three", said
    // before it was set, is still held and must show.
    msg::SetLeaving(true);
    msg::Say(1, "said while leaving", "said while leaving");
    msg::SetLeaving(false);
    // Still the three boxes up to the question: "three" is held and the notice said while leaving
    // is gone for good.
    EXPECT_EQ(rec.count(), 3u);
  }
  // The end of the outer holder's block brought out "three".
  EXPECT_EQ(rec.texts(), (QStringList{"one", "two", "Save?", "three"}));
  msg::Say(1, "four", "four");
  EXPECT_EQ(rec.last().text, QStringLiteral("four")) << "nothing is held once the holder went";
}

// The low digit of the flags picks the buttons and the next one the icon. 0x0024 and 0x0124 differ
// only in 0x100, which moves the default from the first button, Yes, to the second, No.
TEST(QtMessagePresenter, StylesMapToButtonsAndIcons) {
  struct Case {
    uint32_t flags;
    int buttons;
    int icon;
    int def;
  } cases[] = {
      {0x2040, QMessageBox::Ok, QMessageBox::Information, QMessageBox::Ok},
      {0x2010, QMessageBox::Ok, QMessageBox::Critical, QMessageBox::Ok},
      {0x0024, QMessageBox::Yes | QMessageBox::No, QMessageBox::Question, QMessageBox::Yes},
      {0x0124, QMessageBox::Yes | QMessageBox::No, QMessageBox::Question, QMessageBox::No},
      {0x0033, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Warning, QMessageBox::Yes},
      {0x0001, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::NoIcon, QMessageBox::Ok},
  };
  for (const auto& c : cases) {
    auto s = msg::StyleOf(c.flags);
    EXPECT_EQ(s.buttons, c.buttons) << c.flags;
    EXPECT_EQ(s.icon, c.icon) << c.flags;
    EXPECT_EQ(s.defaultButton, c.def) << c.flags;
  }
  EXPECT_EQ(msg::AnswerOf(QMessageBox::No), msg::kIdNo);
  // A box that ended with no button pressed counts as cancelled.
  EXPECT_EQ(msg::AnswerOf(QMessageBox::NoButton), msg::kIdCancel);
}

TEST(QtMessagePresenter, ShowsARealBoxAndReturnsThePressedButton) {
  msg::QtMessagePresenter presenter;
  msg::SetPresenter(&presenter);
  // Queued before Say, which does not return until a button is pressed; the timer fires inside the
  // box's own event loop, when the box exists.
  QTimer::singleShot(0, [] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* box = qobject_cast<QMessageBox*>(w)) box->button(QMessageBox::No)->click();
  });
  int answer = msg::Say(1, msg::Bilingual{"?", "Continue?", msg::kYesNo | msg::kIconQuestion,
                                          msg::kYesNo | msg::kIconQuestion});
  // The presenter is a local of this test, so the program must let go of it before it is
  // destroyed.
  msg::SetPresenter(nullptr);
  EXPECT_EQ(answer, msg::kIdNo);
}

// A box's buttons speak the language of its text, whichever language Qt's
// own texts are in at the time.
TEST(QtMessagePresenter, ButtonsSpeakTheBoxsLanguage) {
  struct Case {
    uint8_t language;
    uint32_t flags;
    std::vector<const char*> buttons;
  } cases[] = {
      {0, msg::kYesNoCancel, {"是(&Y)", "否(&N)", "取消"}},
      {0, msg::kOkCancel, {"确定", "取消"}},
      {0, msg::kAbortRetryIgnore, {"中止", "重试", "忽略"}},
      {1, msg::kYesNoCancel, {"&Yes", "&No", "Cancel"}},
      {1, msg::kOkCancel, {"OK", "Cancel"}},
  };
  msg::QtMessagePresenter presenter;
  msg::SetPresenter(&presenter);
  // Each box is shown under both Qt languages. The cases that matter most are those where the two
  // differ, as a box that left its buttons to Qt would pass when they agree.
  for (const uint8_t qtLanguage : {uint8_t{1}, uint8_t{0}}) {
    platform::FollowQtLanguage(qtLanguage);
    for (const Case& c : cases) {
      // Tens are the box's language, units Qt's: 10 is an English box while Qt speaks Chinese.
      SCOPED_TRACE(int(c.language) * 10 + qtLanguage);
      QStringList shown;
      QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(dlg::ActiveDialog());
        if (!box) return;
        // The texts are read before the click, since the click ends the box.
        for (QAbstractButton* b : box->buttons()) shown << b->text();
        // Abort, Retry and Ignore come without a Cancel, so there the first button ends the box.
        box->button(QMessageBox::Cancel) ? box->button(QMessageBox::Cancel)->click() : box->buttons().front()->click();
      });
      msg::Say(c.language, msg::Bilingual{"继续吗?", "Continue?", c.flags, c.flags});
      QStringList expected;
      for (const char* b : c.buttons) expected << QString::fromUtf8(b);
      // The order of a box's buttons depends on the platform's style, so both lists are sorted and
      // only the texts count.
      shown.sort();
      expected.sort();
      EXPECT_EQ(shown.join(u'|').toStdString(), expected.join(u'|').toStdString());
    }
  }
  platform::FollowQtLanguage(1);
  msg::SetPresenter(nullptr);
}

// Qt's own texts switch with the program's language and back.
TEST(QtLanguage, QtsOwnTextsFollowTheLanguage) {
  // Without the translation the checks below would fail for a reason that has nothing to do with
  // the code, so the test stops here.
  ASSERT_TRUE(platform::FollowQtLanguage(0)) << "Qt's Chinese translation (qt6-translations-l10n) is not installed";
  EXPECT_EQ(platform::QtLanguage(), 0);
  EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Save As").toStdString(), "另存为");
  {
    // A box gets its button texts when it is built, so this one belongs to Chinese and a second
    // one is built after the switch to English.
    QMessageBox box(QMessageBox::Question, "提示", "继续吗?", QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(box.button(QMessageBox::Yes)->text().toStdString(), "是(&Y)");
  }
  EXPECT_TRUE(platform::FollowQtLanguage(0)) << "asking twice changes nothing";
  // Refused, and the language before it stays: the locale test below checks the same for QLocale.
  EXPECT_FALSE(platform::FollowQtLanguage(10));
  EXPECT_EQ(platform::QtLanguage(), 0) << "a language other than 0 and 1 changes nothing";
  EXPECT_TRUE(platform::FollowQtLanguage(1));
  EXPECT_EQ(platform::QtLanguage(), 1);
  EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Save As").toStdString(), "Save As");
  QMessageBox box(QMessageBox::Question, "Remind", "Continue?", QMessageBox::Yes | QMessageBox::No);
  EXPECT_EQ(box.button(QMessageBox::Yes)->text().toStdString(), "&Yes");
}

// The locale follows the language: dates and sizes Qt writes (the file
// dialogs) in the program's language, not the system's.
TEST(QtLanguage, TheDefaultLocaleFollowsTheLanguage) {
  platform::FollowQtLanguage(0);
  EXPECT_EQ(QLocale().language(), QLocale::Chinese);
  EXPECT_EQ(QLocale().territory(), QLocale::China);
  platform::FollowQtLanguage(10);
  EXPECT_EQ(QLocale().language(), QLocale::Chinese) << "a language other than 0 and 1 changes nothing";
  platform::FollowQtLanguage(1);
  EXPECT_EQ(QLocale().language(), QLocale::English);
}

// A file chooser's detail view in each language: the size and date of a
// file written by the language's locale (Qt's file model writes them by
// the system's), its type as the locale names it, and the size, type and
// date columns each as wide as what they show.
TEST(DialogRunner, AFileChoosersDetailsSpeakTheLanguageAndShowWhole) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath(QStringLiteral("工程一.vpj"));
  {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(150000, 'a'));
  }
  for (const uint8_t language : {uint8_t{0}, uint8_t{1}}) {
    SCOPED_TRACE(int(language));
    platform::FollowQtLanguage(language);
    // Built by hand and not taken from the default locale, so the expected texts do not depend on
    // what FollowQtLanguage has set.
    const QLocale locale = language == 0 ? QLocale(QLocale::Chinese, QLocale::China)
                                         : QLocale(QLocale::English, QLocale::UnitedStates);
    QFileDialog d(nullptr, QStringLiteral("Open"), dir.path());
    dlg::PrepareFileChooser(d);
    d.setViewMode(QFileDialog::Detail);
    // The model and the view are inner parts of Qt's own chooser, found by type and by Qt's object
    // name; a native chooser would not have them.
    auto* files = d.findChild<QFileSystemModel*>();
    auto* view = d.findChild<QTreeView*>(QStringLiteral("treeView"));
    ASSERT_TRUE(files != nullptr && view != nullptr);
    // Shown, and waited on until the folder's entries are in (and the
    // columns sized to them).
    QEventLoop loaded;
    // Queued, so that the quit is handled inside exec(): a direct quit from a signal sent during
    // show() would come before the loop runs and be lost.
    QObject::connect(files, &QFileSystemModel::directoryLoaded, &loaded, &QEventLoop::quit, Qt::QueuedConnection);
    // If the folder never loads, the test goes on after a minute and fails at the row check
    // instead of hanging.
    QTimer::singleShot(60000, &loaded, &QEventLoop::quit);
    d.resize(760, 420);
    d.show();
    loaded.exec();
    QModelIndex row;
    // Asked through the view's own model and root, because the indexes must belong to the model
    // the view shows.
    for (int r = 0; r < view->model()->rowCount(view->rootIndex()); ++r) {
      const QModelIndex i = view->model()->index(r, 0, view->rootIndex());
      if (i.data().toString() == QStringLiteral("工程一.vpj")) row = i;
    }
    ASSERT_TRUE(row.isValid());
    auto cell = [&](int column) { return row.siblingAtColumn(column).data().toString(); };
    const QFileInfo info(path);
    // The size is counted in units of 1024: 150000 bytes are 146.48 KiB in the English locale.
    EXPECT_EQ(cell(1), locale.formattedDataSize(150000));
    EXPECT_EQ(cell(2), QMimeDatabase().mimeTypeForFile(info).comment());
    EXPECT_EQ(cell(3), locale.toString(info.lastModified(), QLocale::ShortFormat));
    const QFontMetrics fm(view->font());
    // Column 0, the name, is left out. The 4 pixels on top of the text's width ask for a little
    // room, so that a column that just fits its text is not enough.
    for (int column = 1; column <= 3; ++column) {
      EXPECT_GE(view->columnWidth(column), fm.horizontalAdvance(cell(column)) + 4) << cell(column).toStdString();
    }
    d.reject();
  }
  platform::FollowQtLanguage(1);
}

TEST(QtMessagePresenter, AWorkerThreadsMessageIsShownOnTheUiThread) {
  msg::QtMessagePresenter presenter;
  msg::SetPresenter(&presenter);
  QThread* shownOn = nullptr;
  // A repeating timer, as nobody can tell when the worker's box will come up. It runs on the
  // thread that made it, which is this one, the UI thread.
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
        shownOn = QThread::currentThread();
        box->button(QMessageBox::Ok)->click();
      }
  });
  poll.start(5);
  // 0 means not answered yet; the loop below relies on OK being another number.
  std::atomic<int> answer{0};
  // The box needs this thread's event loop, so events are served until the answer is in. Joining
  // at once would leave the two threads waiting for each other.
  std::thread worker([&] { answer = msg::Say(1, "x", "From a worker"); });
  while (answer == 0) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  worker.join();
  // After the join, so that the worker can no longer be using the presenter.
  msg::SetPresenter(nullptr);
  EXPECT_EQ(answer, msg::kIdOk);
  EXPECT_EQ(shownOn, qApp->thread());
}

TEST(DialogRunner, ScriptedAnswersWorkTheDialogAndRecordIt) {
  dlg::ScriptedDialogs script;
  QDialog d;
  d.setObjectName("CComSetDlg");
  auto* edit = new QLineEdit(&d);
  edit->setObjectName("1001");
  // The queued function stands in for the user: it gets the real dialog, changes its fields and
  // returns the result that Exec hands back.
  script.OnNextDialog([](QDialog& dlg) {
    dlg.findChild<QLineEdit*>("1001")->setText("9600");
    return int(QDialog::Accepted);
  });
  EXPECT_EQ(dlg::Exec(d), QDialog::Accepted);
  EXPECT_EQ(edit->text(), QStringLiteral("9600"));
  QDialog other;
  EXPECT_EQ(dlg::Exec(other), QDialog::Rejected) << "no answer queued: rejected";
  // The run without an answer is logged too; a dialog with no object name is logged by its class.
  EXPECT_EQ(script.ran(), (QStringList{"CComSetDlg", "QDialog"}));

  script.AnswerFile("/tmp/a.vpj");
  EXPECT_EQ(dlg::GetOpenFileName(nullptr, "Open", "/tmp", "*.vpj"), QStringLiteral("/tmp/a.vpj"));
  // The one file answer was used up by the open chooser, so this one finds the queue empty; its
  // filter is still logged.
  EXPECT_EQ(dlg::GetSaveFileName(nullptr, "Save", "/tmp", "*.par"), QString()) << "empty queue: Cancel";
  EXPECT_EQ(script.fileFilters(), (QStringList{"*.vpj", "*.par"}));
}

// Every filter a save chooser of the program offers, each entry, and names
// typed with and without an extension: the name comes back with the chosen
// entry's extension only where it had none.
TEST(DialogRunner, SaveChooserAppendsTheChosenFiltersExtension) {
  struct Case {
    const char* filter;
    // The place of the picked entry among those parted by ";;", counted from 0.
    int entry;
    const char* typed;
    const char* expected;
  } cases[] = {
      {"工程文件(*.vpj)", 0, "/p/inv1", "/p/inv1.vpj"},
      {"Project File(*.vpj)", 0, "/p/inv1", "/p/inv1.vpj"},
      {"Project File(*.vpj)", 0, "/p/inv1.vpj", "/p/inv1.vpj"},
      {"Project File(*.vpj)", 0, "/p/inv1.bak", "/p/inv1.bak"},
      {"Project File(*.vpj)", 0, "/p/old.d/inv1", "/p/old.d/inv1.vpj"},  // a dot in a folder is no extension
      {"Project File(*.vpj)", 0, "", ""},                                // Cancel
      {"参数文件 (*.xls);;参数文件 (*.par)", 0, "/p/list", "/p/list.xls"},
      {"参数文件 (*.xls);;参数文件 (*.par)", 1, "/p/list", "/p/list.par"},
      {"Parameter File (*.par);;Parameter File (*.xls)", 0, "/p/list", "/p/list.par"},
      {"Parameter File (*.par);;Parameter File (*.xls)", 1, "/p/list.par", "/p/list.par"},
      {"Parameter File (*.xls *.xlsx);;Parameter File (*.par)", 0, "/p/points", "/p/points.xls"},
      {"Parameter File (*.xls *.xlsx);;Parameter File (*.par)", 1, "/p/points", "/p/points.par"},
      {"(*.vog)", 0, "/p/wave", "/p/wave.vog"},
      {"(*.iovog)", 0, "/p/trace", "/p/trace.iovog"},
      {"Wave Date File (*.xls)", 0, "/p/wave", "/p/wave.xls"},
      {"BMP Files (*.bmp)", 0, "/p/shot", "/p/shot.bmp"},
      {"BMP Files (*.bmp)", 0, "/p/shot.png", "/p/shot.png"},
      {"程序文件(*.txt)", 0, "/p/prog1", "/p/prog1.txt"},
      {"Program File(*.txt)", 0, "/p/prog1", "/p/prog1.txt"},
      {"Image (*.hex)", 0, "/p/ServoPLC", "/p/ServoPLC.hex"},
      {"DataFile(*.ecam)", 0, "/p/cam", "/p/cam.ecam"},
      {"Config (*.csv)", 0, "/p/points", "/p/points.csv"},
      {"*.vpj", 0, "/p/inv1", "/p/inv1.vpj"},
      {"All files (*)", 0, "/p/inv1", "/p/inv1"},
      {"All files (*.*)", 0, "/p/inv1", "/p/inv1"},
  };
  // A script of its own for each case, so an answer left unused cannot slip into the next one.
  // With "(*.xls *.xlsx)" the first pattern gives the extension, while "*" and "*.*" name none and
  // leave the typed name as it is.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.filter) + " / " + c.typed);
    dlg::ScriptedDialogs script;
    script.AnswerFile(QString::fromUtf8(c.typed), c.entry);
    EXPECT_EQ(dlg::GetSaveFileName(nullptr, "Save", "/p", QString::fromUtf8(c.filter)).toStdString(), std::string(c.expected));
  }
  // The program's own filter form, turned into a chooser's filter.
  dlg::ScriptedDialogs script;
  // Text and pattern come in pairs parted by "|", so the four parts make two entries, and entry 1
  // is the *.par one.
  const QString filter = dlg::ChooserFilter(QStringLiteral("Parameter File (*.xls)|*.xls|Parameter File (*.par)|*.par||"));
  script.AnswerFile(QStringLiteral("/p/list"), 1);
  EXPECT_EQ(dlg::GetSaveFileName(nullptr, "Save", "/p", filter), QStringLiteral("/p/list.par"));
}

// The real chooser gives what the scripted one gives: the typed name with
// the extension of the filter entry the user picked.
TEST(DialogRunner, RealSaveChooserAppendsTheChosenFiltersExtension) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  struct Case {
    int entry;
    const char* typed;
    const char* expected;
  } cases[] = {{0, "list", "list.xls"}, {1, "list", "list.par"}, {1, "list.txt", "list.txt"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    bool answered = false;
    // Has to be queued before GetSaveFileName, which blocks until the chooser ends.
    QTimer::singleShot(0, [&] {
      auto* chooser = qobject_cast<QFileDialog*>(dlg::ActiveDialog());
      if (!chooser) return;
      auto* types = chooser->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
      auto* name = chooser->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
      if (!types || !name) return;
      types->setCurrentIndex(c.entry);
      // Setting the index alone does not send `activated`, which Qt keeps for a user's pick and on
      // which the chooser changes its filter.
      emit types->activated(c.entry);  // as a user's pick
      name->setText(QString::fromUtf8(c.typed));
      answered = true;
      // QFileDialog's accept is protected, QDialog's is public; the call is virtual, so it still
      // runs the chooser's.
      static_cast<QDialog*>(chooser)->accept();  // the chooser's own accept, as its Save button
    });
    const QString path = dlg::GetSaveFileName(nullptr, "Save", dir.path(),
                                              QStringLiteral("Parameter File (*.xls);;Parameter File (*.par)"));
    // Tells a timer that found no chooser or no fields from a chooser that gave a wrong path.
    ASSERT_TRUE(answered) << "no chooser was shown";
    EXPECT_EQ(path.toStdString(), QDir(dir.path()).filePath(QString::fromUtf8(c.expected)).toStdString());
  }
}

}  // namespace
