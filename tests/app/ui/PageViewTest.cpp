// The shell's registry of form classes: registered and empty forms.
#include "app/pageview/ui/FormRegistry.h"

#include <QLabel>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

TEST(FormRegistry, RegisteredAndEmptyForms) {
  QWidget parent;
  QWidget* empty = pageview::CreateForm(QStringLiteral("CNotYetFormView"), &parent);
  EXPECT_EQ(empty->objectName(), QStringLiteral("CNotYetFormView"));
  EXPECT_TRUE(empty->property("emptyForm").toBool());
  pageview::RegisterForm(QStringLiteral("CTestFormView"), [](QWidget* p) { return new QLabel(QStringLiteral("x"), p); });
  EXPECT_TRUE(pageview::HasForm(QStringLiteral("CTestFormView")));
  QWidget* real = pageview::CreateForm(QStringLiteral("CTestFormView"), &parent);
  // The factory sets no object name, so this one can only come from CreateForm.
  EXPECT_EQ(real->objectName(), QStringLiteral("CTestFormView"));
  // A property that was never set also reads as false here.
  EXPECT_FALSE(real->property("emptyForm").toBool());
  // Being its child, the label is deleted with the stack parent.
  EXPECT_EQ(real->parent(), &parent);
}

}  // namespace
