// Dialogs and boxes run in place: the window under them takes no input but
// a stop control's, with clicks and keys as the window system hands them.
#include "platform/UiWait.h"
#include "platform/ui/DialogRunner.h"
#include "support/ServeUntil.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>

namespace {

// A window with a stop control, another control and a text field.
struct Window {
  QWidget top;
  QPushButton* stop = new QPushButton(QStringLiteral("Stop"), &top);
  QPushButton* other = new QPushButton(QStringLiteral("Run"), &top);
  QLineEdit* field = new QLineEdit(&top);
  int stops = 0, others = 0;

  Window() {
    auto* layout = new QVBoxLayout(&top);
    layout->addWidget(stop);
    layout->addWidget(other);
    layout->addWidget(field);
    platform::MarkAsStop(stop);
    QObject::connect(stop, &QPushButton::clicked, [this] { ++stops; });
    QObject::connect(other, &QPushButton::clicked, [this] { ++others; });
    top.resize(300, 200);
    top.show();
    QApplication::setActiveWindow(&top);
  }
};

// Notes when `window` is made the active window.
struct ActivationSeen : QObject {
  bool seen = false;
  explicit ActivationSeen(QWidget* window) { window->installEventFilter(this); }
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::WindowActivate) seen = true;
    return false;
  }
};

// A click as the window system hands it to the window showing `w`.
void Click(QWidget* w) {
  QTest::mouseClick(w->window()->windowHandle(), Qt::LeftButton, {}, w->mapTo(w->window(), w->rect().center()));
}

// Runs `under` once the dialog run in place is up, then ends it with Escape
// as the window system hands the key to the window with the focus.
void UnderTheDialog(const std::function<void(QWidget* dialog)>& under) {
  QTimer::singleShot(0, [under] {
    QWidget* dialog = dlg::ActiveDialog();
    ASSERT_NE(dialog, nullptr);
    under(dialog);
    QTest::keyClick(dlg::ActiveDialog()->windowHandle(), Qt::Key_Escape);
  });
}

TEST(RunInPlace, TheWindowUnderTakesOnlyItsStopsClick) {
  Window w;
  QMessageBox box(QMessageBox::Warning, QStringLiteral("Remind"), QStringLiteral("Check the value!"),
                  QMessageBox::Ok | QMessageBox::Cancel, &w.top);
  bool boxUp = false;
  UnderTheDialog([&](QWidget* dialog) {
    boxUp = dialog == &box && box.isVisible();
    Click(w.other);
    Click(w.stop);
    QTest::keyClick(w.top.windowHandle(), Qt::Key_A);  // the field has no focus to take it
    w.field->setFocus();
    QTest::keyClick(w.top.windowHandle(), Qt::Key_B);
  });
  const int result = dlg::RunInPlace(box);
  EXPECT_TRUE(boxUp);
  EXPECT_EQ(w.stops, 1) << "the stop takes its click under the box";
  EXPECT_EQ(w.others, 0);
  EXPECT_EQ(w.field->text(), QString());
  EXPECT_EQ(box.standardButton(box.clickedButton()), QMessageBox::Cancel) << "Escape went to the box";
  EXPECT_EQ(result, QMessageBox::Cancel);
  EXPECT_EQ(dlg::ActiveDialog(), nullptr);
  Click(w.other);
  EXPECT_EQ(w.others, 1) << "the window takes its input again";
}

// A dialog run from within another takes the input from it until it ends;
// the stop of the window under both still takes its click.
TEST(RunInPlace, TheInnermostDialogTakesTheInput) {
  Window w;
  QDialog outer(&w.top);
  auto* outerButton = new QPushButton(QStringLiteral("Next"), &outer);
  outer.resize(200, 100);
  int outerClicks = 0;
  QObject::connect(outerButton, &QPushButton::clicked, [&] { ++outerClicks; });
  QDialog inner(&outer);
  bool innerUp = false;
  UnderTheDialog([&](QWidget* top) {
    ASSERT_EQ(top, &outer);
    UnderTheDialog([&](QWidget* innermost) {
      innerUp = innermost == &inner;
      Click(outerButton);
      Click(w.stop);
    });
    EXPECT_EQ(dlg::RunInPlace(inner), QDialog::Rejected);
    Click(outerButton);
  });
  EXPECT_EQ(dlg::RunInPlace(outer), QDialog::Rejected);
  EXPECT_TRUE(innerUp);
  EXPECT_EQ(w.stops, 1);
  EXPECT_EQ(outerClicks, 1) << "the outer dialog took input again once the inner one ended";
}

// A press makes the window it hits the active one (the window system does so
// as it takes the press, as on X11), and the dialog running in place then
// takes the keyboard back. A stop held down meanwhile takes its click when
// it is let go, also right after a box under the dialog was answered: the
// dialog has the keyboard again once the click is done, never between the
// press and the release (the focus leaving a pushed button ends its push
// without a click).
TEST(RunInPlace, AStopHeldWhileItsWindowIsMadeActiveTakesItsClick) {
  Window w;
  QDialog dialog(&w.top);
  dialog.resize(200, 100);
  QMessageBox box(QMessageBox::Information, QStringLiteral("Stop"), QStringLiteral("The Stop command has been sent!"),
                  QMessageBox::Ok, &dialog);
  bool boxAnswered = false, pressActivated = false, dialogTookTheKeyboard = false, dialogBack = false;
  UnderTheDialog([&](QWidget*) {
    dialogTookTheKeyboard = ServeUntil([&] { return QApplication::activeWindow() == &dialog; });
    QTimer::singleShot(0, &box, [&] {
      if (ServeUntil([&] { return QApplication::activeWindow() == &box; }))
        QTest::keyClick(box.windowHandle(), Qt::Key_Return);
    });
    boxAnswered = dlg::RunInPlace(box) == QMessageBox::Ok;
    // Right after it the stop is pressed, and its window made the active one.
    const QPoint at = w.stop->mapTo(&w.top, w.stop->rect().center());
    ActivationSeen activated(&w.top);
    QTest::mousePress(w.top.windowHandle(), Qt::LeftButton, {}, at);
    w.top.windowHandle()->requestActivate();
    pressActivated = ServeUntil([&] { return activated.seen; });
    // Everything that activation brought on is served before the release
    // comes: what it posted, then what that asked the window system for.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    QTest::mouseRelease(w.top.windowHandle(), Qt::LeftButton, {}, at);
    EXPECT_EQ(w.stops, 1) << "the stop's click was lost";
    dialogBack = ServeUntil([&] { return QApplication::activeWindow() == &dialog; });
  });
  EXPECT_EQ(dlg::RunInPlace(dialog), QDialog::Rejected);
  EXPECT_TRUE(dialogTookTheKeyboard);
  EXPECT_TRUE(boxAnswered);
  EXPECT_TRUE(pressActivated);
  EXPECT_TRUE(dialogBack) << "the dialog takes the keyboard back after the click";
  EXPECT_EQ(w.others, 0);
}

// A dialog that hides without ending (hide()) ends its run, as exec's.
TEST(RunInPlace, AHiddenDialogEndsItsRun) {
  Window w;
  QDialog dialog(&w.top);
  QTimer::singleShot(0, [&] {
    dialog.setResult(5);
    dialog.hide();
  });
  EXPECT_EQ(dlg::RunInPlace(dialog), 5);
  EXPECT_EQ(dlg::ActiveDialog(), nullptr);
}

// A dialog that ended no longer takes the input, but its run is still on
// the stack until it returned to the code that ran it (what that code
// holds is not free yet); an outer run stays on it until its own return.
TEST(RunInPlace, ARunIsUnderWayUntilItReturns) {
  Window w;
  QDialog outer(&w.top);
  QDialog inner(&outer);
  EXPECT_FALSE(dlg::RunningInPlace());
  bool innerEnded = false, outerEnded = false;
  QObject::connect(&inner, &QDialog::finished, [&] {
    innerEnded = dlg::RunningInPlace() && dlg::ActiveDialog() == &outer;
  });
  QObject::connect(&outer, &QDialog::finished, [&] {
    outerEnded = dlg::RunningInPlace() && dlg::ActiveDialog() == nullptr;
  });
  bool afterInner = false;
  QTimer::singleShot(0, [&] {
    QTimer::singleShot(0, &inner, [&] { inner.reject(); });
    dlg::RunInPlace(inner);
    afterInner = dlg::RunningInPlace();
    outer.reject();
  });
  EXPECT_EQ(dlg::RunInPlace(outer), QDialog::Rejected);
  EXPECT_TRUE(innerEnded);
  EXPECT_TRUE(afterInner) << "the outer run is still under way";
  EXPECT_TRUE(outerEnded);
  EXPECT_FALSE(dlg::RunningInPlace());
}

}  // namespace
