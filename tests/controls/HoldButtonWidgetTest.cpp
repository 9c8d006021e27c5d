// The hold button: each way of letting go of a press gives exactly one
// release signal with its reason, whatever follows; focus moving inside the
// button's own page does not end the press; a double-click is a press of
// its own.
#include "controls/HoldButton.h"

#include "support/WidgetTestUtil.h"

#include <QFocusEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// A window with two pages in sub-windows: the first holds the hold button
// and an edit, the second an edit. A second window to switch to.
struct HoldButtonWindow {
  QWidget window;
  QMdiArea* area;
  QWidget* page;
  HoldButton* button;
  QLineEdit* pageEdit;
  QLineEdit* otherPageEdit;
  QWidget otherWindow;
  std::vector<std::string> said;
  const QPoint at{20, 15};

  HoldButtonWindow() {
    window.resize(600, 400);
    area = new QMdiArea(&window);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(area);
    page = new QWidget;
    button = new HoldButton(QStringLiteral("正转点动"), page);
    button->setGeometry(10, 10, 90, 30);
    pageEdit = new QLineEdit(page);
    pageEdit->setGeometry(10, 50, 90, 24);
    area->addSubWindow(page)->show();
    auto* other = new QWidget;
    otherPageEdit = new QLineEdit(other);
    area->addSubWindow(other)->show();
    QObject::connect(button, &HoldButton::holdPressed, [this] { said.push_back("pressed"); });
    QObject::connect(button, &HoldButton::holdReleased,
                     [this](hold::LetGo why) { said.push_back(std::string("released: ") + hold::LetGoName(why)); });
    otherWindow.resize(100, 100);
    otherWindow.show();
    window.show();
    QApplication::setActiveWindow(&window);
    // As a click gives it: the page active, the button focused.
    button->setFocus(Qt::MouseFocusReason);
  }
  void Press() { wtest::Send(button, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton); }
  void Release() { wtest::Send(button, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton); }
  void SendToButton(QEvent::Type type) {
    QEvent e(type);
    QApplication::sendEvent(button, &e);
  }
  void FocusOut(Qt::FocusReason reason) {
    QFocusEvent e(QEvent::FocusOut, reason);
    QApplication::sendEvent(button, &e);
  }
};

struct HoldLetGoRow {
  const char* name;
  std::function<void(HoldButtonWindow&)> letGo;
  const char* said;
};

class HoldButtonLetGo : public ::testing::TestWithParam<HoldLetGoRow> {};

TEST_P(HoldButtonLetGo, GivesExactlyOneReleaseSignal) {
  const HoldLetGoRow& row = GetParam();
  HoldButtonWindow w;
  w.Press();
  w.Press();  // a second press while held is not a new press
  ASSERT_EQ(w.said, (std::vector<std::string>{"pressed"}));
  EXPECT_TRUE(w.button->isHeld());
  EXPECT_TRUE(w.button->isDown());

  row.letGo(w);
  const std::vector<std::string> once{"pressed", row.said};
  EXPECT_EQ(w.said, once);
  if (!w.button) return;  // destroyed
  EXPECT_FALSE(w.button->isHeld());
  EXPECT_FALSE(w.button->isDown());

  // What else lets go of a press comes after and gives nothing more.
  w.Release();
  w.SendToButton(QEvent::UngrabMouse);
  w.FocusOut(Qt::PopupFocusReason);
  wtest::Move(w.button, w.at);
  w.button->hide();
  w.button->setEnabled(false);
  EXPECT_EQ(w.said, once);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, HoldButtonLetGo,
    ::testing::Values(
        HoldLetGoRow{"MouseButtonUp", [](HoldButtonWindow& w) { w.Release(); }, "released: button up"},
        HoldLetGoRow{"RightButtonThenLeftUp",
                     [](HoldButtonWindow& w) {
                       wtest::Send(w.button, QEvent::MouseButtonRelease, w.at, Qt::RightButton, Qt::LeftButton);
                       EXPECT_TRUE(w.button->isHeld());
                       w.Release();
                     },
                     "released: button up"},
        HoldLetGoRow{"UngrabMouse", [](HoldButtonWindow& w) { w.SendToButton(QEvent::UngrabMouse); },
                     "released: grab lost"},
        // The release went elsewhere: the next move shows no left button.
        HoldLetGoRow{"MoveWithoutTheButton",
                     [](HoldButtonWindow& w) {
                       wtest::Move(w.button, w.at, Qt::LeftButton);
                       EXPECT_TRUE(w.button->isHeld());
                       wtest::Move(w.button, w.at + QPoint(200, 0), Qt::NoButton);
                     },
                     "released: grab lost"},
        HoldLetGoRow{"WindowDeactivated", [](HoldButtonWindow& w) { QApplication::setActiveWindow(&w.otherWindow); },
                     "released: focus lost"},
        HoldLetGoRow{"FocusToAnotherPage", [](HoldButtonWindow& w) { w.otherPageEdit->setFocus(); },
                     "released: focus lost"},
        HoldLetGoRow{"PopupTakesTheFocus", [](HoldButtonWindow& w) { w.FocusOut(Qt::PopupFocusReason); },
                     "released: focus lost"},
        HoldLetGoRow{"PageHidden", [](HoldButtonWindow& w) { w.page->hide(); }, "released: hidden"},
        HoldLetGoRow{"PageDisabled", [](HoldButtonWindow& w) { w.page->setEnabled(false); }, "released: disabled"},
        HoldLetGoRow{"ButtonDestroyed",
                     [](HoldButtonWindow& w) {
                       delete w.button;
                       w.button = nullptr;
                     },
                     "released: closed"}),
    [](const ::testing::TestParamInfo<HoldLetGoRow>& info) { return std::string(info.param.name); });

TEST(HoldButtonWidget, FocusMovingInsideItsPageKeepsThePress) {
  HoldButtonWindow w;
  w.Press();
  w.pageEdit->setFocus();
  ASSERT_TRUE(w.pageEdit->hasFocus());  // the move was real
  EXPECT_TRUE(w.button->isHeld());
  EXPECT_TRUE(w.button->isDown());
  w.Release();
  EXPECT_EQ(w.said, (std::vector<std::string>{"pressed", "released: button up"}));
}

TEST(HoldButtonWidget, DoubleClickIsAPressWithItsOwnRelease) {
  HoldButtonWindow w;
  w.Press();
  w.Release();
  wtest::Send(w.button, QEvent::MouseButtonDblClick, w.at, Qt::LeftButton, Qt::LeftButton);
  EXPECT_TRUE(w.button->isHeld());
  w.Release();
  EXPECT_EQ(w.said, (std::vector<std::string>{"pressed", "released: button up", "pressed", "released: button up"}));
}

TEST(HoldButtonWidget, OnlyTheLeftMouseButtonPresses) {
  HoldButtonWindow w;
  wtest::Send(w.button, QEvent::MouseButtonPress, w.at, Qt::RightButton, Qt::RightButton);
  QTest::keyClick(w.button, Qt::Key_Space);
  EXPECT_TRUE(w.said.empty());
  EXPECT_FALSE(w.button->isDown());
  // A disabled button takes no press at all.
  w.button->setEnabled(false);
  w.Press();
  EXPECT_TRUE(w.said.empty());
}

}  // namespace
