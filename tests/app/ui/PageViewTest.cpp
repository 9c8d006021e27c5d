#include "core/AppGlobals.h"
#include "core/LanguageTexts.h"
#include "core/RuntimeFlags.h"
#include "app/page/PageModel.h"
#include "app/pageview/FormRegistry.h"
#include "app/pageview/PageBinder.h"
#include "platform/MessageService.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

TEST(PageBinder, CaptionsTextsAndCommitOnFocusLoss) {
  msg::MessageRecorder rec;
  g_LanguageType.store(1);
  g_ProjectModified.store(0);
  langtext::AppLanguageList().Set({{0, "TESTPG", "Gain"}, {1, "TESTPG", "Time"}});

  QWidget form;
  auto* l1 = new QLabel(&form);
  l1->setObjectName(QStringLiteral("1114"));
  auto* l2 = new QLabel(&form);
  l2->setObjectName(QStringLiteral("1115"));
  auto* edit = new QLineEdit(&form);
  edit->setObjectName(QStringLiteral("1887"));

  double gain = 40;
  page::PageModel model(QStringLiteral("TESTPG"), 2);
  model.AddField({QStringLiteral("1887"), QStringLiteral("Po100"), page::Parse::Integer, 0, 1, 500, {},
                  [&] { return gain; }, [&](double v) { gain = v; }, QStringLiteral("Hz")});
  pageview::PageBinder binder(&form, model);
  binder.Initialise();
  EXPECT_EQ(l1->text(), QStringLiteral("Gain"));
  EXPECT_EQ(l2->text(), QStringLiteral("Time"));
  EXPECT_EQ(l1->palette().color(QPalette::WindowText), QColor(68, 114, 210));
  EXPECT_EQ(edit->text(), QStringLiteral("40"));
  EXPECT_EQ(edit->toolTip(), QStringLiteral("Hz （1～500）"));

  // Enter is swallowed by the form.
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  EXPECT_TRUE(QApplication::sendEvent(edit, &enter) && enter.isAccepted());
  EXPECT_EQ(gain, 40);

  edit->setText(QStringLiteral("0077"));
  QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
  QApplication::sendEvent(edit, &out);
  EXPECT_EQ(gain, 77);
  EXPECT_EQ(edit->text(), QStringLiteral("77"));
  EXPECT_EQ(g_ProjectModified.load(), 1);
  EXPECT_EQ(rec.count(), 0u);

  edit->setText(QStringLiteral("501"));
  QFocusEvent out2(QEvent::FocusOut, Qt::MouseFocusReason);
  QApplication::sendEvent(edit, &out2);
  EXPECT_EQ(gain, 77);
  EXPECT_EQ(edit->text(), QStringLiteral("77"));
  ASSERT_EQ(rec.count(), 1u);
  EXPECT_EQ(rec.last().text, QStringLiteral("The Value of Po100 is out of range,Data Range is :1～500!"));

  // A focus change to a popup does not commit.
  edit->setText(QStringLiteral("9"));
  QFocusEvent popup(QEvent::FocusOut, Qt::PopupFocusReason);
  QApplication::sendEvent(edit, &popup);
  EXPECT_EQ(gain, 77);
  langtext::AppLanguageList().Clear();
}

TEST(FormRegistry, RegisteredAndEmptyForms) {
  QWidget parent;
  QWidget* empty = pageview::CreateForm(QStringLiteral("CNotYetFormView"), &parent);
  EXPECT_EQ(empty->objectName(), QStringLiteral("CNotYetFormView"));
  EXPECT_TRUE(empty->property("emptyForm").toBool());
  pageview::RegisterForm(QStringLiteral("CTestFormView"), [](QWidget* p) { return new QLabel(QStringLiteral("x"), p); });
  EXPECT_TRUE(pageview::HasForm(QStringLiteral("CTestFormView")));
  QWidget* real = pageview::CreateForm(QStringLiteral("CTestFormView"), &parent);
  EXPECT_EQ(real->objectName(), QStringLiteral("CTestFormView"));
  EXPECT_FALSE(real->property("emptyForm").toBool());
  EXPECT_EQ(real->parent(), &parent);
}

}  // namespace
