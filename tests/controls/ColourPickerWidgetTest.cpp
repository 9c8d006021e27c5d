/*
 * Drives a real colour picker widget and its popup with simulated mouse and key input, then
 * compares the picker's stored colour and the order of its reports. Most tests go through a
 * fixture that puts one picker in a shown window and logs its five signals as text. A colour is
 * set, a click opens the popup, keys or mouse moves change the hot box, and the choice ends in
 * accept or cancel. Posted events are processed after that last step and before the results are
 * read.
 */
#include "core/AppGlobals.h"
#include "controls/CColourPicker.h"
#include "platform/ui/DialogRunner.h"

#include "support/WidgetTestUtil.h"

#include <QColorDialog>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The window is the picker's Qt parent and deletes it, so the raw pointer is valid only as long as
// the fixture. The logging lambdas capture this, which ties them to the fixture's address.
struct PickerFixture {
  QWidget window;
  CColourPicker* picker;
  QStringList events;  // the picker's reports in order
  explicit PickerFixture(QPoint at = QPoint(20, 20)) {
    window.setGeometry(0, 0, 400, 300);
    picker = new CColourPicker(&window);
    picker->setObjectName("1300");
    picker->setGeometry(at.x(), at.y(), 60, 30);
    auto log = [this](const char* name) {
      // Colours are logged in hex with red in the lowest byte, so red is 0000ff. Six digits is a
      // minimum width: CLR_DEFAULT prints as ff000000.
      return [this, name](uint32_t c) { events << QStringLiteral("%1:%2").arg(name).arg(c, 6, 16, QChar('0')); };
    };
    QObject::connect(picker, &CColourPicker::colourPickChange, log("change"));
    QObject::connect(picker, &CColourPicker::colourPickDropDown, log("dropdown"));
    QObject::connect(picker, &CColourPicker::colourPickCloseUp, log("closeup"));
    QObject::connect(picker, &CColourPicker::colourPickAccept, log("accept"));
    QObject::connect(picker, &CColourPicker::colourPickCancel, log("cancel"));
    window.show();
  }
  CColourPopup* Open() {
    // The point (10, 10) lies on the swatch, left of the arrow, so the whole picker must react to
    // a click and not just its arrow.
    QTest::mouseClick(picker, Qt::LeftButton, {}, QPoint(10, 10));
    return picker->popup();
  }
};

TEST(CColourPickerWidget, SizesItselfAroundTheArrow) {
  PickerFixture f;
  EXPECT_EQ(CColourPicker::ArrowSide(), 17);
  // The fixture asks for a height of 30, but the picker sets its own: arrow 17 plus two edges of 2
  // gives 21.
  EXPECT_EQ(f.picker->height(), 21);
  EXPECT_EQ(f.picker->width(), 60);
  // Both corners are inclusive: 41 to 57 is 17 pixels, and the right edge of 2 fills 58 and 59.
  EXPECT_EQ(f.picker->m_rcArrow, QRect(QPoint(41, 2), QPoint(57, 18)));
  f.picker->resize(10, 21);
  EXPECT_EQ(f.picker->width(), 38);  // 2 arrows and 2 edges at least
  // The language is a global shared by the tests in this process, so it goes back to 0 below. The
  // fixture's picker, built before the switch, must still hold its Chinese texts.
  g_LanguageType = 1;
  CColourPicker english;
  EXPECT_EQ(english.m_strDefaultText, QStringLiteral("Automatic"));
  EXPECT_EQ(english.m_strCustomText, QStringLiteral("More Colours..."));
  g_LanguageType = 0;
  EXPECT_EQ(f.picker->m_strDefaultText, QStringLiteral("自动"));
  EXPECT_EQ(f.picker->m_strCustomText, QStringLiteral("其他颜色..."));
}

TEST(CColourPickerWidget, ShowsItsColour) {
  PickerFixture f;
  f.picker->ApplyColour(MakeColorRef(255, 0, 0));
  EXPECT_EQ(wtest::PixelAt(f.picker, QPoint(10, 10)), qRgb(255, 0, 0));
  // CLR_DEFAULT is not a paintable colour; the swatch shows the light grey 240, 240, 240 for it.
  f.picker->ApplyColour(CLR_DEFAULT);
  EXPECT_EQ(wtest::PixelAt(f.picker, QPoint(10, 10)), qRgb(240, 240, 240));
}

TEST(CColourPickerWidget, TableColourOpensOnItsCellAndArrowsWalk) {
  PickerFixture f;
  f.picker->ApplyColour(ColourTable()[39].colour);
  CColourPopup* popup = f.Open();
  ASSERT_NE(popup, nullptr);
  EXPECT_TRUE(popup->isVisible());
  EXPECT_TRUE(f.picker->m_bPopupOpen);
  EXPECT_EQ(popup->m_nChosenIndex, 39);
  EXPECT_EQ(popup->m_nHotIndex, kBoxNone);
  EXPECT_EQ(f.events, QStringList{"dropdown:ffffff"});
  QTest::keyClick(popup, Qt::Key_Down);  // starts from the current colour's cell
  EXPECT_EQ(popup->m_nHotIndex, 39);
  QTest::keyClick(popup, Qt::Key_Right);  // past the last colour: the more-colours box
  EXPECT_EQ(popup->m_nHotIndex, kBoxCustom);
  QTest::keyClick(popup, Qt::Key_Right);
  EXPECT_EQ(popup->m_nHotIndex, kBoxDefault);
  QTest::keyClick(popup, Qt::Key_Right);
  EXPECT_EQ(popup->m_nHotIndex, 0);
  QTest::keyClick(popup, Qt::Key_Return);
  QApplication::processEvents();
  EXPECT_FALSE(f.picker->m_bPopupOpen);
  EXPECT_EQ(f.picker->m_crBack, 0u);  // black
  // Each key press reports the colour of the new hot box. The more-colours box has none of its own
  // and repeats the starting white, hence the second change:ffffff.
  EXPECT_EQ(f.events, (QStringList{"dropdown:ffffff", "change:ffffff", "change:ffffff", "change:ff000000",
                                   "change:000000", "closeup:000000", "accept:000000"}));
}

TEST(CColourPickerWidget, ColourOutsideTheTableMarksMoreColours) {
  PickerFixture f;
  f.picker->ApplyColour(MakeColorRef(1, 2, 3));
  CColourPopup* popup = f.Open();
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(popup->m_nChosenIndex, kBoxCustom);
  QTest::keyClick(popup, Qt::Key_Escape);
  QApplication::processEvents();
  EXPECT_EQ(f.picker->m_crBack, MakeColorRef(1, 2, 3));
  // No box became hot before Escape, so there is no change report; mid(1) skips the dropdown
  // entry.
  EXPECT_EQ(f.events.mid(1), (QStringList{"closeup:030201", "cancel:030201"}));
}

TEST(CColourPickerWidget, MouseChoosesAndOutsideCancels) {
  {
    PickerFixture f;
    f.picker->ApplyColour(MakeColorRef(0, 0, 255));
    CColourPopup* popup = f.Open();
    ASSERT_NE(popup, nullptr);
    const QPoint red = popup->layout().CellRect(16).center();
    wtest::Move(popup, red);
    EXPECT_EQ(popup->m_nHotIndex, 16);
    EXPECT_EQ(popup->m_crChosen, MakeColorRef(255, 0, 0));
    EXPECT_EQ(f.picker->m_crBack, MakeColorRef(0, 0, 255));  // the swatch does not follow
    wtest::Press(popup, red);
    QApplication::processEvents();
    EXPECT_EQ(f.picker->m_crBack, MakeColorRef(255, 0, 0));
    EXPECT_EQ(f.events.last(), QStringLiteral("accept:0000ff"));
  }
  {
    PickerFixture f;
    f.picker->ApplyColour(MakeColorRef(0, 0, 255));
    CColourPopup* popup = f.Open();
    ASSERT_NE(popup, nullptr);
    // Red is made hot first, so that the cancel has something to undo: both final reports must
    // carry the starting blue, ff0000.
    wtest::Move(popup, popup->layout().CellRect(16).center());
    wtest::Press(popup, QPoint(-20, -20));  // outside the popup
    QApplication::processEvents();
    EXPECT_EQ(f.picker->m_crBack, MakeColorRef(0, 0, 255));
    EXPECT_EQ(f.events.mid(f.events.size() - 2), (QStringList{"closeup:ff0000", "cancel:ff0000"}));
  }
}

TEST(CColourPickerWidget, MoreColoursRunsTheColourDialog) {
  // The scripted dialog picks a colour in both passes, so the rejected pass shows that the pick is
  // dropped and 5, 5, 5 stays.
  for (bool accept : {false, true}) {
    PickerFixture f;
    dlg::ScriptedDialogs dialogs;
    dialogs.OnNextDialog([accept](QDialog& d) {
      static_cast<QColorDialog&>(d).setCurrentColor(QColor(10, 20, 30));
      return accept ? QDialog::Accepted : QDialog::Rejected;
    });
    f.picker->ApplyColour(MakeColorRef(5, 5, 5));
    CColourPopup* popup = f.Open();
    ASSERT_NE(popup, nullptr);
    const QPoint more = popup->layout().customBox.center();
    wtest::Move(popup, more);
    EXPECT_EQ(popup->m_nHotIndex, kBoxCustom);
    wtest::Press(popup, more);
    QApplication::processEvents();
    EXPECT_EQ(dialogs.ran(), QStringList{"CColorDialog"});
    EXPECT_EQ(f.picker->m_crBack, accept ? MakeColorRef(10, 20, 30) : MakeColorRef(5, 5, 5)) << accept;
    EXPECT_EQ(f.events.last().section(':', 0, 0), accept ? QStringLiteral("accept") : QStringLiteral("cancel"));
  }
}

TEST(CColourPickerWidget, PopupNearTheBottomOpensAbove) {
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  QWidget window;
  // The fixture's window sits at the top of the screen, so this test builds its own. The picker's
  // top is 40 pixels above the screen's bottom, which leaves too little room below it for the
  // popup.
  window.setGeometry(screen.left(), screen.bottom() - 60, 200, 50);
  auto* picker = new CColourPicker(&window);
  picker->setGeometry(10, 20, 60, 21);
  window.show();
  QTest::mouseClick(picker, Qt::LeftButton, {}, QPoint(10, 10));
  CColourPopup* popup = picker->popup();
  ASSERT_NE(popup, nullptr);
  EXPECT_LE(popup->geometry().bottom(), picker->mapToGlobal(QPoint(0, 0)).y());
  QTest::keyClick(popup, Qt::Key_Escape);
}

}  // namespace
