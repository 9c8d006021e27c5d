#include "controls/base/CWEComboBox.h"
#include "controls/base/WheelGuard.h"
#include "params/list/ui/ParamEditorDialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QWheelEvent>
#include <QtTest/qtestspontaneevent.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// A page taller than its scroll area, with value controls at its top and an
// edit that holds the focus meanwhile.
struct ScrollingPage {
  QScrollArea area;
  QWidget* page = new QWidget;
  QLineEdit* edit = new QLineEdit(page);
  CWEComboBox* drawnList = new CWEComboBox(page);
  QComboBox* list = new QComboBox(page);
  QSpinBox* number = new QSpinBox(page);
  QSlider* slider = new QSlider(Qt::Horizontal, page);

  ScrollingPage() {
    kit::InstallWheelGuard(qApp);
    page->resize(260, 1200);
    edit->setGeometry(10, 10, 200, 24);
    drawnList->setGeometry(10, 50, 200, 24);
    list->setGeometry(10, 90, 200, 24);
    number->setGeometry(10, 130, 200, 24);
    slider->setGeometry(10, 170, 200, 24);
    for (QComboBox* c : {static_cast<QComboBox*>(drawnList), list}) {
      c->addItems({"0:No function", "1:Two-wire mode 1", "2:Two-wire mode 2", "3:Three-wire mode 1"});
      c->setCurrentIndex(1);
    }
    number->setRange(0, 100);
    number->setValue(50);
    slider->setRange(0, 100);
    slider->setValue(50);
    area.setWidget(page);
    area.resize(300, 300);
    area.show();
    QApplication::setActiveWindow(&area);
  }
};

// One notch of the wheel turned towards the user over the middle of `w`, as
// the window system delivers it: the application hands it on to the parents
// of a control that leaves it unaccepted.
void TurnDown(QWidget* w) {
  const QPointF at(w->width() / 2.0, w->height() / 2.0);
  QWheelEvent e(at, w->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                false);
  QSpontaneKeyEvent::setSpontaneous(&e);
  qApp->notify(w, &e);
}

struct Control {
  const char* name;
  std::function<QWidget*(ScrollingPage&)> widget;
  std::function<int(ScrollingPage&)> value;
};

const Control kControls[] = {
    {"drawn list", [](ScrollingPage& p) { return p.drawnList; },
     [](ScrollingPage& p) { return p.drawnList->currentIndex(); }},
    {"list", [](ScrollingPage& p) { return p.list; }, [](ScrollingPage& p) { return p.list->currentIndex(); }},
    {"number edit", [](ScrollingPage& p) { return p.number; }, [](ScrollingPage& p) { return p.number->value(); }},
    {"slider", [](ScrollingPage& p) { return p.slider; }, [](ScrollingPage& p) { return p.slider->value(); }},
};

TEST(WheelGuard, AControlNotClickedIntoScrollsThePageAndKeepsItsValue) {
  for (const Control& c : kControls) {
    SCOPED_TRACE(c.name);
    ScrollingPage p;
    ASSERT_TRUE(QTest::qWaitForWindowActive(&p.area));
    p.edit->setFocus();
    QTRY_VERIFY(p.edit->hasFocus());
    QWidget* w = c.widget(p);
    const int before = c.value(p);
    TurnDown(w);
    TurnDown(w);
    EXPECT_EQ(c.value(p), before);
    EXPECT_GT(p.area.verticalScrollBar()->value(), 0);
    // The wheel gave it no focus either: the next turn scrolls on.
    EXPECT_TRUE(p.edit->hasFocus());
    EXPECT_FALSE(w->hasFocus());
  }
}

TEST(WheelGuard, AControlClickedIntoTakesTheWheelItself) {
  for (const Control& c : kControls) {
    SCOPED_TRACE(c.name);
    ScrollingPage p;
    ASSERT_TRUE(QTest::qWaitForWindowActive(&p.area));
    QWidget* w = c.widget(p);
    // Clicked into (a click on a list would open it, and leave it focused).
    w->setFocus(Qt::MouseFocusReason);
    QTRY_VERIFY(w->hasFocus());
    const int before = c.value(p);
    TurnDown(w);
    EXPECT_NE(c.value(p), before);
    EXPECT_EQ(p.area.verticalScrollBar()->value(), 0);
  }
}

// Scroll bars are not value controls: the wheel over one scrolls.
TEST(WheelGuard, ScrollBarsStillScroll) {
  ScrollingPage p;
  ASSERT_TRUE(QTest::qWaitForWindowActive(&p.area));
  p.edit->setFocus();
  QTRY_VERIFY(p.edit->hasFocus());
  TurnDown(p.area.verticalScrollBar());
  EXPECT_GT(p.area.verticalScrollBar()->value(), 0);
  EXPECT_FALSE(kit::IsWheelValueControl(p.area.verticalScrollBar()));
}

// The parameter list's value dialogs open with no list holding the focus:
// a wheel turn over a list the user has not clicked keeps its value there
// too, and a list clicked into takes the wheel.
TEST(WheelGuard, AValueDialogsListKeepsItsValueUntilClicked) {
  kit::InstallWheelGuard(qApp);
  params::inverter::EditInput in;
  in.valueText = QStringLiteral("2");
  in.word = 2;
  in.hasValue = true;
  in.modelCode = 100;
  in.minimum = QStringLiteral("0");
  in.maximum = QStringLiteral("6");
  struct Case {
    const char* code;
    std::function<std::unique_ptr<QDialog>(const params::inverter::EditInput&)> make;
    const char* list;
  };
  const Case cases[] = {
      {"F106", [](const auto& i) { return std::make_unique<paramsui::CIParaSet2>(i); }, "1935"},
      {"FE00", [](const auto& i) { return std::make_unique<paramsui::CIParaSet6>(i); }, "2272"},
      {"FE00", [](const auto& i) { return std::make_unique<paramsui::CIParaSet6>(i); }, "2273"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.code) + " list " + c.list);
    in.code = QString::fromLatin1(c.code);
    std::unique_ptr<QDialog> d = c.make(in);
    auto* list = d->findChild<QComboBox*>(QString::fromLatin1(c.list));
    ASSERT_NE(list, nullptr);
    ASSERT_GE(list->count(), 3);
    list->setCurrentIndex(1);
    d->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(d.get()));
    QTRY_VERIFY(QApplication::focusWidget() != nullptr);
    EXPECT_FALSE(list->hasFocus());
    TurnDown(list);
    TurnDown(list);
    EXPECT_EQ(list->currentIndex(), 1);
    // Clicked into, it takes the wheel.
    list->setFocus(Qt::MouseFocusReason);
    QTRY_VERIFY(list->hasFocus());
    TurnDown(list);
    EXPECT_EQ(list->currentIndex(), 2);
  }
}

}  // namespace
