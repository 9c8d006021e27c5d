// The binder of a hand-made form over a page model: captions, texts and
// hints shown, Enter swallowed, a focus loss committing (not one to a popup
// menu), a refused entry restored with its message.
#include "core/AppGlobals.h"
#include "core/LanguageTexts.h"
#include "core/RuntimeFlags.h"
#include "pages/engine/model/SettingPage.h"
#include "pages/engine/ui/FormBinder.h"
#include "platform/MessageService.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>

#include <gtest/gtest.h>

#include <array>

namespace {

using namespace pages;

// The second number of each label is its row in the page's texts: control 1114 takes row 0 of
// TESTPG, "Gain", and 1115 takes row 1, "Time".
constexpr LabelSpec kLabels[] = {Label(1114, 0), Label(1115, 1)};
// Control 1887 has no store of its own: Accessed(0) sends reads and writes through entry 0 of the
// page's access array. The limits 1 and 500 replace {low} and {high} in the hint, which then reads
// "Hz （1～500）".
constexpr ValueSpec kValues[] = {
    Edit(1887, "Po100", {}, 0, 1, 500, Same("Hz （{low}～{high}）"), {}).Shows(Format::Fixed, Parse::Integer).Accessed(0),
};

TEST(FormBinder, CaptionsTextsAndCommitOnFocusLoss) {
  msg::MessageRecorder rec;
  g_LanguageType.store(1);
  // Cleared first, so that the 1 checked later can only come from the commit.
  g_ProjectModified.store(0);
  langtext::AppLanguageList().Set({{0, "TESTPG", "Gain"}, {1, "TESTPG", "Time"}});

  QWidget form;
  auto* l1 = new QLabel(&form);
  // The widgets are tied to the page by object name alone, the control id in decimal; a widget
  // named otherwise would stay unbound.
  l1->setObjectName(QStringLiteral("1114"));
  auto* l2 = new QLabel(&form);
  l2->setObjectName(QStringLiteral("1115"));
  auto* edit = new QLineEdit(&form);
  edit->setObjectName(QStringLiteral("1887"));

  double gain = 40;
  // Both functions hold gain by reference, so gain has to outlive the page that calls them.
  const std::array<Access, 1> access{{{[&] { return gain; }, [&](double v) { gain = v; }}}};
  PageDescriptor spec;
  spec.formClass = "CTestFormView";
  spec.textKey = "TESTPG";
  spec.rows = 2;
  spec.labels = kLabels;
  spec.values = kValues;
  spec.access = access;
  SettingPage page(spec, 0);
  page.Open();
  auto* binder = new pagesui::FormBinder(&form, page);
  binder->BindFound();
  binder->Refresh();
  EXPECT_EQ(l1->text(), QStringLiteral("Gain"));
  EXPECT_EQ(l2->text(), QStringLiteral("Time"));
  EXPECT_EQ(l1->palette().color(QPalette::WindowText), QColor(68, 114, 210));
  EXPECT_EQ(edit->text(), QStringLiteral("40"));
  EXPECT_EQ(edit->toolTip(), QStringLiteral("Hz （1～500）"));

  // Enter is swallowed by the form.
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  // sendEvent returns what the receiver or an event filter answered, so true together with an
  // accepted event means the key press was consumed.
  EXPECT_TRUE(QApplication::sendEvent(edit, &enter) && enter.isAccepted());
  EXPECT_EQ(gain, 40);

  // The leading zeros show that the entry is parsed and written back: "0077" becomes 77, inside 1
  // to 500, and the edit then shows "77".
  edit->setText(QStringLiteral("0077"));
  QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
  QApplication::sendEvent(edit, &out);
  EXPECT_EQ(gain, 77);
  EXPECT_EQ(edit->text(), QStringLiteral("77"));
  EXPECT_EQ(g_ProjectModified.load(), 1);
  EXPECT_EQ(rec.count(), 0u);

  // One above the upper limit: the setter leaves gain at 77, the edit goes back to "77" and
  // exactly one message names the code and both limits.
  edit->setText(QStringLiteral("501"));
  QFocusEvent out2(QEvent::FocusOut, Qt::MouseFocusReason);
  QApplication::sendEvent(edit, &out2);
  EXPECT_EQ(gain, 77);
  EXPECT_EQ(edit->text(), QStringLiteral("77"));
  ASSERT_EQ(rec.count(), 1u);
  EXPECT_EQ(rec.last().text, QStringLiteral("The Value of Po100 is out of range,Data Range is :1～500!"));

  // A focus change to a popup does not commit.
  edit->setText(QStringLiteral("9"));
  // The 9 typed before is within range, so a commit would have changed gain; a gain still at 77
  // proves that none happened.
  QFocusEvent popup(QEvent::FocusOut, Qt::PopupFocusReason);
  QApplication::sendEvent(edit, &popup);
  EXPECT_EQ(gain, 77);
  // The list is shared by the whole program, so these texts must not reach later tests.
  langtext::AppLanguageList().Clear();
}

}  // namespace

namespace {

constexpr pages::ListEntry kRefreshEntries[] = {pages::Fixed(pages::Same("one"), 0), pages::Fixed(pages::Same("two"), 1)};
constexpr pages::ValueSpec kRefreshValues[] = {
    pages::List(1358, "Po008", {}, pages::ListSpec{kRefreshEntries, 0, 0, true}).Accessed(0),
};

// A refresh that changes nothing leaves a drop-down's entries alone (an
// open drop-down stays open); one that changes its selection shows it.
TEST(FormBinder, RefreshRefillsADropDownOnlyWhenItChanged) {
  QWidget form;
  auto* box = new QComboBox(&form);
  box->setObjectName(QStringLiteral("1358"));
  double chosen = 0;
  const std::array<pages::Access, 1> access{{{[&] { return chosen; }, [&](double v) { chosen = v; }}}};
  pages::PageDescriptor spec;
  spec.formClass = "CRefreshFormView";
  spec.values = kRefreshValues;
  spec.access = access;
  pages::SettingPage page(spec, 0);
  page.Open();
  auto* binder = new pagesui::FormBinder(&form, page);
  binder->BindFound();
  binder->Refresh();
  int refills = 0;
  // Connected after the first refresh, so the initial fill is not counted. Refilling a drop-down
  // removes its old rows first, which makes rowsRemoved a sign of a refill.
  QObject::connect(box->model(), &QAbstractItemModel::rowsRemoved, [&] { ++refills; });
  binder->Refresh();
  binder->Refresh();
  EXPECT_EQ(refills, 0);
  EXPECT_EQ(box->currentIndex(), 0);
  // This changes the page model only; the box follows at the next refresh. The count of 2 checked
  // after it shows that the entries were not added a second time.
  page.Select(1358, 1);
  binder->Refresh();
  EXPECT_EQ(box->currentIndex(), 1);
  EXPECT_EQ(box->count(), 2);
}

}  // namespace
