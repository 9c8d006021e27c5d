#include "core/AppGlobals.h"
#include "controls/CDrawEdit.h"
#include "controls/ControlFlags.h"

#include "support/WidgetTestUtil.h"

#include <QClipboard>
#include <QTest>

#include <gtest/gtest.h>

namespace {

struct FlagGuard {
  ~FlagGuard() {
    g_ProductLine = 0;
    g_EditSignedIntMode = 0;
    g_EditUnrestricted = 0;
    g_EditIntegerMode = 0;
    g_CamPointEditActive = 0;
  }
};

struct EditFixture {
  QWidget window;
  CDrawEdit* edit;
  EditFixture() {
    window.resize(200, 60);
    edit = new CDrawEdit(&window);
    edit->setObjectName("1887");
    edit->setGeometry(10, 10, 120, 22);
    window.show();
    QApplication::setActiveWindow(&window);
    edit->setFocus();
  }
  QString Type(const QString& keys) {
    edit->clear();
    wtest::Type(edit, keys);
    return edit->text();
  }
};

TEST(CDrawEditWidget, TypedCharactersFollowTheFlags) {
  FlagGuard guard;
  EditFixture f;
  g_ProductLine = 1;
  EXPECT_EQ(f.Type("12.5-x"), QStringLiteral("12.5"));
  g_ProductLine = 0;
  EXPECT_EQ(f.Type("-12.5"), QStringLiteral("125"));
  g_EditSignedIntMode = 1;
  EXPECT_EQ(f.Type("-12.5"), QStringLiteral("-125"));
  g_EditSignedIntMode = 0;
  g_CamPointEditActive = 1;
  EXPECT_EQ(f.Type("-7"), QStringLiteral("-7"));
  g_CamPointEditActive = 0;
  g_EditUnrestricted = 1;
  EXPECT_EQ(f.Type(QStringLiteral("a-中.")), QStringLiteral("a-中."));
  g_EditUnrestricted = 0;
  // Backspace passes every rule.
  f.Type("123");
  QTest::keyClick(f.edit, Qt::Key_Backspace);
  EXPECT_EQ(f.edit->text(), QStringLiteral("12"));
}

TEST(CDrawEditWidget, ClipboardKeysDoNothingInRestrictedRules) {
  FlagGuard guard;
  EditFixture f;
  QApplication::clipboard()->setText("999");
  g_EditIntegerMode = 1;
  f.Type("12");
  QTest::keyClick(f.edit, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(f.edit->text(), QStringLiteral("12"));
  g_EditIntegerMode = 0;
  g_EditUnrestricted = 1;
  QTest::keyClick(f.edit, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(f.edit->text(), QStringLiteral("12999"));
}

TEST(CDrawEditWidget, FlagFollowsTheFocus) {
  FlagGuard guard;
  EditFixture f;
  auto* other = new CDrawEdit(&f.window);
  other->setGeometry(10, 34, 120, 22);
  other->show();
  SetFlagWhileFocused(f.edit, g_EditSignedIntMode);
  other->setFocus();
  QApplication::processEvents();
  EXPECT_EQ(g_EditSignedIntMode.load(), 0);
  f.edit->setFocus();
  QApplication::processEvents();
  EXPECT_EQ(g_EditSignedIntMode.load(), 1);
  // The rule is process-wide: the other edit takes "-" too while the flag is set.
  QTest::keyClicks(other, "-3");
  EXPECT_EQ(other->text(), QStringLiteral("-3"));
  other->setFocus();
  QApplication::processEvents();
  EXPECT_EQ(g_EditSignedIntMode.load(), 0);
}

TEST(CDrawEditWidget, BlueFrameAndTooltip) {
  EditFixture f;
  EXPECT_EQ(wtest::PixelAt(f.edit, QPoint(0, 0)), wtest::Rgb(0xD27244));
  EXPECT_EQ(wtest::PixelAt(f.edit, QPoint(119, 21)), wtest::Rgb(0xD27244));
  EXPECT_EQ(wtest::PixelAt(f.edit, QPoint(60, 1)), qRgb(255, 255, 255));
  f.edit->AttachTipText(QStringLiteral("范围：0~100"));
  EXPECT_EQ(f.edit->toolTip(), QStringLiteral("范围：0~100"));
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
  e->ApplyBackColor(0x00FF00);
  EXPECT_TRUE(e->hasBrush());
  EXPECT_EQ(e->backColor(), 0x00FF00u);
  EXPECT_EQ(wtest::PixelAt(e, QPoint(30, 11)), qRgb(0, 255, 0));
}

}  // namespace
