/*
 * Feeds edit controls in a shown window with key presses, clipboard pastes, a context-menu action
 * and an input-method commit, and checks which characters reach the text. A value field's rule is
 * handed over as a function, so it follows the global g_ProductLine while a test changes it; a kit
 * filter object set afterwards replaces that rule. The last two tests look at painted pixels, the
 * tooltip and colour state instead of filtering. g_ProductLine is shared by the whole test
 * process, so a test that changes it must leave it at 0, which a guard object does on the way out.
 */
#include "core/AppGlobals.h"
#include "core/RuntimeFlags.h"
#include "controls/base/CDrawEdit.h"
#include "controls/core/ValueFilter.h"

#include "support/WidgetTestUtil.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Puts back 0, not the value found on entry, so a test using it has to start from 0.
struct FlagGuard {
  ~FlagGuard() {
    g_ProductLine = 0;
  }
};

// The window owns the edit through Qt's parent link, so both go when the fixture does. At 120 by
// 22 the edit's last pixel is (119, 21), which the frame test relies on.
struct EditFixture {
  QWidget window;
  CDrawEdit* edit;
  EditFixture() {
    window.resize(200, 60);
    edit = new CDrawEdit(&window);
    edit->setObjectName("1887");
    edit->setGeometry(10, 10, 120, 22);
    window.show();
    // Qt gives a widget keyboard focus only inside the active window, so activation comes before
    // setFocus.
    QApplication::setActiveWindow(&window);
    edit->setFocus();
  }
  // Clears first, so the returned text is what the filter let through of these keys alone.
  QString Type(const QString& keys) {
    edit->clear();
    wtest::Type(edit, keys);
    return edit->text();
  }
};

TEST(CDrawEditWidget, ValueFieldFollowsTheFlags) {
  FlagGuard guard;
  EditFixture f;
  f.edit->SetInputFilter(&ValueFieldFilter);
  g_ProductLine = 1;
  // Refusal is per character: "-" and "x" drop out and the rest stays.
  EXPECT_EQ(f.Type("12.5-x"), QStringLiteral("12.5"));
  g_ProductLine = 0;
  // With g_ProductLine at 0 the point is refused as well as the sign, so "-12.5" shrinks to "125".
  EXPECT_EQ(f.Type("-12.5"), QStringLiteral("125"));
  f.edit->SetInputFilter(&SignedValueFieldFilter);
  EXPECT_EQ(f.Type("-12.5"), QStringLiteral("-125"));
  g_ProductLine = 1;  // the rule is asked at each character
  EXPECT_EQ(f.Type("-12.5"), QStringLiteral("12.5"));
  g_ProductLine = 0;
  // A fixed filter replaces the source.
  f.edit->SetInputFilter(kit::AnyText());
  EXPECT_EQ(f.Type(QStringLiteral("a-中.")), QStringLiteral("a-中."));
  f.edit->SetInputFilter(kit::Only(kit::Chars::Digits));
  // Backspace passes every rule.
  f.Type("123");
  QTest::keyClick(f.edit, Qt::Key_Backspace);
  EXPECT_EQ(f.edit->text(), QStringLiteral("12"));
}

TEST(CDrawEditWidget, ClipboardKeysDoNothingInRestrictedRules) {
  EditFixture f;
  // The clipboard holds digits, which the rule itself accepts; unchanged text therefore shows that
  // the paste shortcut was refused, not its characters.
  QApplication::clipboard()->setText("999");
  f.edit->SetInputFilter(kit::Only(kit::Chars::Digits));
  f.Type("12");
  QTest::keyClick(f.edit, Qt::Key_V, Qt::ControlModifier);
  QTest::keyClick(f.edit, Qt::Key_Insert, Qt::ShiftModifier);
  EXPECT_EQ(f.edit->text(), QStringLiteral("12"));
  f.edit->SetInputFilter(kit::AnyText());
  QTest::keyClick(f.edit, Qt::Key_V, Qt::ControlModifier);
  // The cursor still stands after "12", so the paste lands behind it.
  EXPECT_EQ(f.edit->text(), QStringLiteral("12999"));
}

TEST(CDrawEditWidget, PastedAndComposedTextPassTheFilter) {
  EditFixture f;
  f.edit->SetInputFilter(kit::WithShortcuts(kit::Chars::Digits));
  QApplication::clipboard()->setText(QStringLiteral("9a-8中7"));
  // WithShortcuts lets Ctrl+V through, then the pasted text is filtered character by character:
  // "9a-8中7" leaves 9, 8 and 7.
  QTest::keyClick(f.edit, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(f.edit->text(), QStringLiteral("987"));
  // The context menu's Paste goes through the filter too.
  f.edit->clear();
  QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, QPoint(5, 5), f.edit->mapToGlobal(QPoint(5, 5)));
  QApplication::sendEvent(f.edit, &menuEvent);
  auto* menu = f.edit->findChild<QMenu*>();
  ASSERT_NE(menu, nullptr);
  QAction* paste = nullptr;
  // Matched by prefix, because Qt may append the shortcut to the action's text.
  for (QAction* a : menu->actions())
    if (a->text().startsWith(QStringLiteral("&Paste"))) paste = a;
  ASSERT_NE(paste, nullptr);
  paste->trigger();
  menu->close();
  EXPECT_EQ(f.edit->text(), QStringLiteral("987"));
  // An input method's commit keeps the characters the filter takes.
  f.edit->clear();
  QInputMethodEvent commit;
  commit.setCommitString(QStringLiteral("1中2x3"));
  QApplication::sendEvent(f.edit, &commit);
  EXPECT_EQ(f.edit->text(), QStringLiteral("123"));
  // Dropped text would pass around the filter: the edit takes no drops.
  EXPECT_FALSE(f.edit->acceptDrops());
}

TEST(CDrawEditWidget, SignedFieldBesideAnUnsignedOne) {
  FlagGuard guard;
  EditFixture f;
  auto* other = new CDrawEdit(&f.window);
  other->setGeometry(10, 34, 120, 22);
  other->show();
  f.edit->SetInputFilter(&SignedValueFieldFilter);
  other->SetInputFilter(&ValueFieldFilter);
  // Each field keeps its own rule whichever has the focus.
  other->setFocus();
  QApplication::processEvents();
  QTest::keyClicks(other, "-3");
  EXPECT_EQ(other->text(), QStringLiteral("3"));
  EXPECT_EQ(f.Type("-3"), QStringLiteral("-3"));
  // The earlier "3" is not cleared here, so a refused "-" and an accepted "4" give "34".
  QTest::keyClicks(other, "-4");
  EXPECT_EQ(other->text(), QStringLiteral("34"));
}

TEST(CDrawEditWidget, BlueFrameAndTooltip) {
  EditFixture f;
  EXPECT_EQ(wtest::PixelAt(f.edit, QPoint(0, 0)), wtest::Rgb(0xD27244));
  EXPECT_EQ(wtest::PixelAt(f.edit, QPoint(119, 21)), wtest::Rgb(0xD27244));
  // One pixel below the top edge is already white, so the frame is one pixel thick there.
  EXPECT_EQ(wtest::PixelAt(f.edit, QPoint(60, 1)), qRgb(255, 255, 255));
  f.edit->AttachTipText(QStringLiteral("范围：0~100"));
  EXPECT_EQ(f.edit->toolTip(), QStringLiteral("范围：0~100"));
  // A null text leaves the earlier tip in place instead of clearing it.
  f.edit->AttachTipText(QString());
  EXPECT_EQ(f.edit->toolTip(), QStringLiteral("范围：0~100"));
  f.edit->AttachTipText(QStringLiteral("Range: 0~100"));
  EXPECT_EQ(f.edit->toolTip(), QStringLiteral("Range: 0~100"));
}

TEST(CDrawEditWidget, SioEditPaintsItsBackground) {
  QWidget w;
  auto* e = new CDrawEditSIO(&w);
  e->setGeometry(0, 0, 60, 22);
  w.show();
  EXPECT_FALSE(e->hasBrush());
  EXPECT_EQ(e->textColor(), 0x000000u);
  // Pure green reads the same in RGB and BGR byte order, so this check does not depend on the
  // order.
  e->ApplyBackColor(0x00FF00);
  EXPECT_TRUE(e->hasBrush());
  EXPECT_EQ(e->backColor(), 0x00FF00u);
  EXPECT_EQ(wtest::PixelAt(e, QPoint(30, 11)), qRgb(0, 255, 0));
}

}  // namespace
