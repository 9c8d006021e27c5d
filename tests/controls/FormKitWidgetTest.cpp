// The form kit: controls named by their id with the field's filter and
// limit, the form colours, caption fitting of hand-placed controls, and the
// keyboard and mouse rules of a form dialog.
#include "controls/base/CButtonST.h"
#include "controls/base/CDrawEdit.h"
#include "controls/base/CWEComboBox.h"
#include "controls/base/FormKit.h"

#include "support/WidgetTestUtil.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Controls are looked up again by the number they were made with, and FindAs also demands the
// type. The number 0 leaves the object name empty, so static texts that nobody looks up need no
// id.
TEST(FormKit, ControlsCarryTheirIdAndTheirFieldsRules) {
  QWidget form;
  QLabel* label = kit::MakeLabel(&form, 1114, QStringLiteral("Gain"));
  CDrawEdit* edit = kit::MakeEdit(&form, kit::EditField{1887, kit::Only(kit::Chars::Digits), 4});
  CWEComboBox* combo = kit::MakeCombo(&form, 1021, {QStringLiteral("a"), QStringLiteral("b")}, 1);
  QCheckBox* check = kit::MakeCheck(&form, 2296, QStringLiteral("c"));
  QRadioButton* radio = kit::MakeRadio(&form, 1085, QStringLiteral("r"));
  QGroupBox* group = kit::MakeGroup(&form, 1008, QStringLiteral("g"));
  CButtonST* button = kit::MakeButton(&form, 1, QStringLiteral("OK"));
  QLabel* unnamed = kit::MakeLabel(&form, 0, QStringLiteral("static"));
  EXPECT_EQ(kit::FindControl(&form, 1114), label);
  EXPECT_EQ(kit::FindAs<CDrawEdit>(&form, 1887), edit);
  // The combo was made as a CWEComboBox; asking for its base class finds it too.
  EXPECT_EQ(kit::FindAs<QComboBox>(&form, 1021), combo);
  EXPECT_EQ(kit::FindControl(&form, 2296), check);
  EXPECT_EQ(kit::FindControl(&form, 1085), radio);
  EXPECT_EQ(kit::FindControl(&form, 1008), group);
  EXPECT_EQ(kit::FindAs<CButtonST>(&form, 1), button);
  EXPECT_TRUE(unnamed->objectName().isEmpty());
  // A control with id 1114 exists, but it is a label, so the typed lookup gives null.
  EXPECT_EQ(kit::FindAs<QCheckBox>(&form, 1114), nullptr);  // another kind

  EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(0x44, 0x72, 0xD2));
  EXPECT_EQ(group->palette().color(QPalette::WindowText), QColor(0x44, 0x72, 0xD2));
  EXPECT_EQ(kit::NoteColour(), QColor(0x3B, 0x4D, 0x67));
  // An autoDefault button in a dialog takes Enter while it has the focus, which would compete with
  // the dialog's own Enter rule.
  EXPECT_FALSE(button->autoDefault());

  EXPECT_EQ(edit->maxLength(), 4);
  // The filter acts before the limit counts: "a", "." and "-" use up no room, and the fifth digit
  // is cut by the limit of 4.
  QTest::keyClicks(edit, QStringLiteral("1a2.3-45"));
  EXPECT_EQ(edit->text(), QStringLiteral("1234"));

  EXPECT_EQ(combo->currentIndex(), 1);
  // The spy is attached while item 1 is current, so a signal from emptying or refilling the list
  // would be counted.
  QSignalSpy changed(combo, &QComboBox::currentIndexChanged);
  kit::FillCombo(combo, {QStringLiteral("x")}, 5);  // no such item: none selected, no signal
  EXPECT_EQ(combo->count(), 1);
  EXPECT_EQ(combo->currentIndex(), -1);
  EXPECT_EQ(changed.count(), 0);
}

TEST(FormKit, FitCaptionWidensOnlyACutCaption) {
  QWidget form;
  form.resize(400, 100);
  const QString text = QStringLiteral("Operation password");
  // The start rectangle is 40 wide from x = 100, so its right edge is 100 + 40 - 1 = 139 and its
  // centre 119. The edge named by the alignment must stay there while the other one moves.
  struct Case {
    Qt::Alignment keep;
    int left, right;  // -1: the edge moves
  } cases[] = {{Qt::AlignLeft, 100, -1}, {Qt::AlignRight, -1, 139}, {Qt::AlignHCenter, -1, -1}};
  for (const Case& c : cases) {
    QLabel* l = kit::Place(kit::MakeLabel(&form, 1116, text), QRect(100, 10, 40, 24));
    const int need = kit::CaptionWidth(l);
    // The caption has to be wider than the 40 pixels given, or the case would test no widening at
    // all.
    ASSERT_GT(need, 40);
    kit::FitCaption(l, c.keep);
    EXPECT_EQ(l->width(), need);
    if (c.left >= 0) {
      EXPECT_EQ(l->geometry().left(), c.left);
    }
    if (c.right >= 0) {
      EXPECT_EQ(l->geometry().right(), c.right);
    }
    if (c.keep == Qt::AlignHCenter) {
      // An odd number of added pixels cannot be split evenly between the two sides, hence the
      // tolerance of 1.
      EXPECT_NEAR(l->geometry().center().x(), 119, 1);
    }
    delete l;
  }
  QLabel* fits = kit::Place(kit::MakeLabel(&form, 1117, QStringLiteral("ID")), QRect(10, 40, 120, 24));
  // 120 pixels are more than "ID" needs, so neither edge may move, whatever the alignment.
  kit::FitCaption(fits, Qt::AlignRight);
  EXPECT_EQ(fits->geometry(), QRect(10, 40, 120, 24));
}

TEST(FormKit, DialogEnterRulesAndTheFocusSink) {
  kit::FormDialog d;
  d.resize(300, 120);
  CDrawEdit* edit = kit::Place(kit::MakeEdit(&d, 1887), QRect(10, 10, 100, 22));
  QLabel* sink = kit::Place(kit::MakeLabel(&d, 1114, QStringLiteral("Gain")), QRect(10, 40, 100, 22));
  CButtonST* ok = kit::Place(kit::MakeButton(&d, 1, QStringLiteral("OK")), QRect(200, 80, 80, 30));
  int clicks = 0;
  QObject::connect(ok, &QPushButton::clicked, [&] { ++clicks; });
  // The default button stays set through all three Enter modes, so the click count shows whether a
  // mode went through it.
  ok->setDefault(true);
  d.SetFocusSink(sink);
  d.show();
  QApplication::setActiveWindow(&d);
  // Focus checks need an active window, and activation may arrive later than show().
  ASSERT_TRUE(QTest::qWaitForWindowActive(&d));

  // A click on the background takes the focus from the edit to the sink.
  edit->setFocus();
  QTRY_VERIFY(edit->hasFocus());
  // (250, 20) misses all three controls: the edit ends at x = 109, the sink starts at y = 40 and
  // the button at y = 80. The press therefore reaches the dialog itself.
  wtest::Press(&d, QPoint(250, 20));
  QTRY_VERIFY(sink->hasFocus());

  d.SetEnterKey(kit::FormDialog::EnterKey::Nothing);
  QTest::keyClick(&d, Qt::Key_Return);
  EXPECT_TRUE(d.isVisible());
  EXPECT_EQ(clicks, 0);
  d.SetEnterKey(kit::FormDialog::EnterKey::DefaultButton);
  QTest::keyClick(&d, Qt::Key_Return);
  EXPECT_EQ(clicks, 1);
  // Close comes last because it hides the dialog. It accepts without going through the default
  // button, so the count stays at 1.
  d.SetEnterKey(kit::FormDialog::EnterKey::Close);
  // Key_Enter is the keypad key and Key_Return the main one; the dialog's rule covers both.
  QTest::keyClick(&d, Qt::Key_Enter);
  EXPECT_FALSE(d.isVisible());
  EXPECT_EQ(d.result(), QDialog::Accepted);
  EXPECT_EQ(clicks, 1);
}

}  // namespace
