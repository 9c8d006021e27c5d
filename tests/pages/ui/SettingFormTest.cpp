// The generic form of the setting pages over the fake drive: every page
// builds for every model it serves, a bad entry is refused with its exact
// message, a transfer runs off the UI thread with the page disabled.
#include "pages/PageTestSupport.h"

#include "app/pageview/ui/FormRegistry.h"
#include "controls/base/CButtonST.h"
#include "controls/base/CDrawEdit.h"
#include "controls/base/CWEComboBox.h"
#include "controls/base/ControlLanguage.h"
#include "controls/base/FormKit.h"
#include "pages/engine/model/PageExtension.h"
#include "pages/engine/model/PageLayout.h"
#include "pages/engine/ui/PageArt.h"
#include "pages/engine/ui/RadioRow.h"
#include "pages/engine/ui/SettingForm.h"
#include "pages/inverter/model/InverterPages.h"
#include "pages/servo/model/ServoPages.h"
#include "platform/ui/QtMessagePresenter.h"
#include "project/ProjectStore.h"
#include "support/FormDriver.h"
#include "support/ServeUntil.h"
#include "pages/ui/GreyedButStops.h"
#include "support/LanguageRows.h"
#include "platform/ui/DialogRunner.h"

#include <gmock/gmock.h>

#include <QAbstractButton>
#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QMdiArea>
#include <QPointer>
#include <QRegularExpression>
#include <QSet>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <limits>
#include <map>
#include <set>

namespace {

using pagesui::SettingForm;
using namespace pagetest;

constexpr uint16_t kInverterModels[] = {100, 101, 102, 103, 104, 107, 200};

class SettingFormTest : public PageTest {
 protected:
  std::unique_ptr<SettingForm> Form(const char* formClass, bool waitForOpening = true) {
    const pages::PageDescriptor* spec = pages::FindPage(formClass);
    EXPECT_NE(spec, nullptr) << formClass;
    if (!spec) return nullptr;
    auto form = std::make_unique<SettingForm>(*spec, g_DeviceModelCode.load(), nullptr, &link_);
    form->resize(form->sizeHint().expandedTo(QSize(480, 360)));
    // A page with opening reads stays disabled until they end.
    if (waitForOpening) WaitEnd(*form);
    return form;
  }
  // Shows the form as the active window, so focus changes happen.
  static void ShowActive(QWidget& w) {
    w.show();
    QApplication::setActiveWindow(&w);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w, 30000));
  }
  // The layout sweep of every inverter page of every model in one
  // language; the number of forms and views checked.
  int SweepInverterPages(uint8_t language);
  // Waits for a running transfer's end (long upper bound).
  static void WaitEnd(SettingForm& form) {
    if (!form.transferring()) return;
    QSignalSpy ended(&form, &SettingForm::transferEnded);
    ASSERT_TRUE(ended.wait(60000));
  }
};

TEST_F(SettingFormTest, EveryPageBuildsEveryControlItsModelShows) {
  int built = 0;
  for (uint16_t model : kInverterModels) {
    NewProject(model);
    for (const pages::PageDescriptor* spec : pages::AllPages()) {
      if (!spec->models.Has(model)) continue;
      SCOPED_TRACE(std::string(spec->formClass) + " model " + std::to_string(model));
      auto form = Form(spec->formClass);
      ASSERT_NE(form, nullptr);
      form->show();
      QApplication::processEvents();
      ++built;
      EXPECT_EQ(form->objectName(), QString::fromUtf8(spec->formClass));
      pages::SettingPage& page = form->page();
      for (int id : page.ControlIds()) {
        QWidget* w = kit::FindControl(form.get(), id);
        ASSERT_NE(w, nullptr) << "control " << id;
        EXPECT_EQ(w->isVisible(), page.Visible(id)) << "control " << id;
        if (!page.Visible(id)) continue;
        if (auto* e = qobject_cast<QLineEdit*>(w)) {
          EXPECT_NE(qobject_cast<CDrawEdit*>(w), nullptr) << id;
          EXPECT_EQ(e->text(), page.Text(id)) << id;
        } else if (auto* box = qobject_cast<QComboBox*>(w)) {
          EXPECT_NE(qobject_cast<CWEComboBox*>(w), nullptr) << id;
          EXPECT_EQ(box->count(), page.Items(id).size()) << id;
          EXPECT_EQ(box->currentIndex(), page.Selection(id)) << id;
        } else if (auto* l = qobject_cast<QLabel*>(w)) {
          EXPECT_EQ(l->text(), page.Text(id)) << id;
        } else if (auto* radios = qobject_cast<pagesui::RadioRow*>(w)) {
          EXPECT_EQ(radios->count(), page.Items(id).size()) << id;
          EXPECT_EQ(radios->selection(), page.Selection(id)) << id;
        } else {
          ADD_FAILURE() << "control " << id << " is a " << w->metaObject()->className();
        }
      }
      // One bitmap button per plan, with its tooltip.
      for (const auto& plans : {spec->uploads, spec->downloads}) {
        for (const pages::Plan& plan : plans) {
          auto* b = form::Find<CButtonST>(*form, plan.button);
          ASSERT_NE(b, nullptr);
          EXPECT_TRUE(b->isVisible());
        }
      }
      for (const pages::PictureSpec& pic : spec->pictures) {
        auto* l = qobject_cast<QLabel*>(kit::FindControl(form.get(), pic.id));
        if (!pic.models.Has(model)) {
          EXPECT_EQ(l, nullptr);
          continue;
        }
        ASSERT_NE(l, nullptr) << pic.id;
        EXPECT_FALSE(l->pixmap().isNull());
      }
    }
  }
  EXPECT_GE(built, 70);
}

TEST_F(SettingFormTest, EditFiltersFollowTheValue) {
  NewProject(100);
  auto form = Form("CIMSSRFormView");
  // F813 a whole number, F814 two decimals.
  EXPECT_EQ(form::Find<CDrawEdit>(*form, 1510)->inputFilter().chars, kit::Chars::Digits);
  EXPECT_EQ(form::Find<CDrawEdit>(*form, 2036)->inputFilter().chars, kit::Chars::DigitsDot);
  EXPECT_EQ(form::Find<CDrawEdit>(*form, 2036)->Filtered(QStringLiteral("-1.2a5")), QStringLiteral("1.25"));
  EXPECT_EQ(form::Find<CDrawEdit>(*form, 2036)->toolTip(), QStringLiteral("N/A （0.01～10.00）"));
}

TEST_F(SettingFormTest, ABadEntryIsRefusedWithItsMessageWhenTheFieldIsLeft) {
  NewProject(100);
  auto form = Form("CIMSSRFormView");
  ShowActive(*form);
  const QString before = form::Text(*form, 1510);
  struct Case {
    const char* how;
    std::function<void(SettingForm&)> leave;
  } cases[] = {
      {"focus to the next edit", [](SettingForm& f) { form::Find<QWidget>(f, 2036)->setFocus(Qt::TabFocusReason); }},
      {"click on the background",
       [](SettingForm& f) { QTest::mouseClick(&f, Qt::LeftButton, {}, QPoint(f.width() - 4, f.height() - 4)); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    recorder_->Clear();
    form::SetText(*form, 1510, QString());
    form::Type(*form, 1510, QStringLiteral("500"));
    EXPECT_EQ(form->page().Text(1510), QStringLiteral("500"));
    c.leave(*form);
    QApplication::processEvents();
    ASSERT_EQ(recorder_->count(), 1u) << Texts().join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(recorder_->last().text, U("F813的输入值超限，请输入1～100的数据！"));
    // The stored value comes back and the focus returns to the edit.
    EXPECT_EQ(form::Text(*form, 1510), before);
    EXPECT_EQ(QApplication::focusWidget(), form::Find<QWidget>(*form, 1510));
  }
  // A good value is taken and marks the project modified.
  form::SetText(*form, 1510, QString());
  form::Type(*form, 1510, QStringLiteral("55"));
  form::Find<QWidget>(*form, 2036)->setFocus(Qt::TabFocusReason);
  QApplication::processEvents();
  EXPECT_EQ(recorder_->count(), 1u);
  EXPECT_EQ(form->page().Value(1510), 55);
  EXPECT_EQ(g_ProjectModified.load(), 1);
}

TEST_F(SettingFormTest, UploadRunsOffTheUiThreadAndShowsTheValues) {
  NewProject(100);
  drive_.SetRegisters(0x080D, {40, 120, 22, 90, 600, 1200});
  auto form = Form("CIMSSRFormView");
  ShowActive(*form);
  form::Click(*form, 1512);
  // Running: the page is disabled until the end is reported on the UI thread.
  EXPECT_TRUE(form->transferring());
  EXPECT_TRUE(wtest::GreyedButStops(*form));
  WaitEnd(*form);
  EXPECT_TRUE(form->isEnabled());
  EXPECT_TRUE(form::Find<QWidget>(*form, 1512)->isEnabled());
  EXPECT_TRUE(form::Find<QWidget>(*form, 1510)->isEnabled());
  EXPECT_EQ(form->lastOutcome(), pages::Outcome::Done);
  EXPECT_EQ(Texts(), QStringList{U("参数上载成功！")});
  EXPECT_EQ(Describe(Requests()), Describe({pagetest::Read(0x080D), pagetest::Read(0x080E), pagetest::Read(0x080F), pagetest::Read(0x0810), pagetest::Read(0x0811),
                                            pagetest::Read(0x0812)}));
  EXPECT_EQ(form::Text(*form, 1510), QStringLiteral("40"));
  EXPECT_EQ(form::Text(*form, 2036), QStringLiteral("1.20"));
  EXPECT_EQ(form::Text(*form, 2025), QStringLiteral("22"));
  EXPECT_EQ(form::Text(*form, 2023), QStringLiteral("0.90"));
  EXPECT_EQ(form::Text(*form, 2027), QStringLiteral("6.00"));
  EXPECT_EQ(form::Text(*form, 1487), QStringLiteral("12.00"));
}

TEST_F(SettingFormTest, DownloadTakesTheTypedValuesAndAListChangeSelects) {
  NewProject(100);
  auto form = Form("CIMSPTOLFormView");
  ShowActive(*form);
  pages::SettingPage& page = form->page();
  int list = 0;
  for (int id : page.ControlIds()) {
    if (page.Items(id).size() > 1 && page.Visible(id)) list = id;
  }
  if (list != 0) {
    const int other = page.Selection(list) == 0 ? 1 : 0;
    form::Choose(*form, list, other);
    EXPECT_EQ(page.Selection(list), other);
    EXPECT_EQ(form::Find<QComboBox>(*form, list)->currentIndex(), other);
  }
  form::Click(*form, 1461);
  WaitEnd(*form);
  EXPECT_EQ(form->lastOutcome(), pages::Outcome::Done) << Texts().join(QStringLiteral(" | ")).toStdString();
  EXPECT_FALSE(Requests().empty());
  EXPECT_EQ(Texts(), QStringList{U("参数下载成功！")});
}

// The Qt presenter shows a worker's message on the UI thread and holds the
// worker until it is answered; the page stays disabled meanwhile.
TEST_F(SettingFormTest, AWorkersMessageIsAnsweredOnTheUiThread) {
  NewProject(100);
  recorder_.reset();
  msg::QtMessagePresenter presenter;
  msg::SetPresenter(&presenter);
  g_DriveConnected = 0;
  auto form = Form("CIMSSRFormView");
  ShowActive(*form);
  QString shown;
  bool disabledWhileShown = false;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(dlg::ActiveDialog());
    if (!box) return;
    shown = box->text();
    disabledWhileShown = form->transferring() && wtest::GreyedButStops(*form);
    box->accept();
  });
  poll.start(10);
  form::Click(*form, 1512);
  WaitEnd(*form);
  poll.stop();
  msg::SetPresenter(nullptr);
  EXPECT_EQ(shown, U("请连接驱动器！"));
  EXPECT_TRUE(disabledWhileShown);
  EXPECT_EQ(form->lastOutcome(), pages::Outcome::NotConnected);
  EXPECT_TRUE(form->isEnabled());
  EXPECT_TRUE(form::Find<QWidget>(*form, 1512)->isEnabled());
}

// A refusal in a real message box: the box takes the focus from the edit
// the user moved to, and that second focus loss must neither validate again
// (a second box) nor put the refused text back over the restored one.
TEST_F(SettingFormTest, ARefusalInAMessageBoxIsShownOnceAndRestoresTheText) {
  NewProject(100);
  recorder_.reset();
  msg::QtMessagePresenter presenter;
  msg::SetPresenter(&presenter);
  auto form = Form("CIMSSRFormView");
  ShowActive(*form);
  const QString before = form::Text(*form, 1510);
  QStringList shown;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(dlg::ActiveDialog());
    if (!box || !box->isVisible()) return;
    // Answered only once it holds the focus, as a box on a real screen does.
    if (!QTest::qWaitForWindowActive(box, 30000)) return;
    shown << box->text();
    box->accept();
  });
  poll.start(10);
  form::SetText(*form, 1510, QString());
  form::Type(*form, 1510, QStringLiteral("500"));
  form::Find<QWidget>(*form, 2036)->setFocus(Qt::TabFocusReason);
  QApplication::processEvents();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !shown.isEmpty() && !dlg::ActiveDialog(); }, 30000));
  // The focus comes back to the page: nothing more may be shown.
  QApplication::setActiveWindow(form.get());
  QApplication::processEvents();
  poll.stop();
  msg::SetPresenter(nullptr);
  EXPECT_EQ(shown, QStringList{U("F813的输入值超限，请输入1～100的数据！")});
  EXPECT_EQ(form::Text(*form, 1510), before);
  EXPECT_EQ(form->page().Text(1510), before);
}

// A page frame closed during a transfer goes at once, as the shell's frame
// leaves its forms' work on its close (the transfer cut): the worker is held
// in a message box while the close comes, and the form goes once the
// transfer ended, after the box was answered.
TEST_F(SettingFormTest, AFrameClosedDuringATransferGoesAtOnceAndTheFormAfterIt) {
  NewProject(100);
  recorder_.reset();
  msg::QtMessagePresenter presenter;
  msg::SetPresenter(&presenter);
  g_DriveConnected = 0;
  QMdiArea area;
  area.resize(900, 700);
  auto* sub = new QMdiSubWindow;
  sub->setAttribute(Qt::WA_DeleteOnClose);
  QPointer<SettingForm> form = new SettingForm(*pages::FindPage("CIMSSRFormView"), 100, nullptr, &link_);
  sub->setWidget(form);
  area.addSubWindow(sub);
  QPointer<QMdiSubWindow> frame = sub;
  ShowActive(area);
  bool ended = false;
  QObject::connect(form, &SettingForm::transferEnded, [&ended] { ended = true; });
  bool goneWhileShown = false;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(dlg::ActiveDialog());
    if (!box) return;
    poll.stop();
    pageview::LeavePage(form);
    frame->close();
    goneWhileShown = !frame.isNull() && !frame->isVisible() && form->transferring();
    box->accept();
  });
  poll.start(10);
  form::Click(*form, 1512);
  ASSERT_TRUE(ServeUntil([&] {
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return frame.isNull();
  }));
  msg::SetPresenter(nullptr);
  EXPECT_TRUE(goneWhileShown);
  EXPECT_TRUE(form.isNull());
  EXPECT_TRUE(ended) << "the form went before its transfer ended";
}

// The multi-step page shows one quantity of its stages at a time, chosen by
// its six quantity buttons; the button of the quantity shown looks selected.
TEST_F(SettingFormTest, QuantityButtonsSwitchTheStagesAndRefuseABadEntryFirst) {
  NewProject(100);
  auto form = Form("CIMSFormView");
  ShowActive(*form);
  pages::SettingPage& page = form->page();
  const int buttons[] = {1698, 1699, 1700, 1704, 1718, 2071};
  const char* captions[] = {"频率", "加速时间", "减速时间", "运行方向", "运行时间", "停机时间"};
  // Selected: the selected picture in both states; the others differ
  // between normal and hover.
  auto expectSelected = [&](int view) {
    for (int q = 1; q <= 6; ++q) {
      auto* b = form::Find<CButtonST>(*form, buttons[q - 1]);
      ASSERT_NE(b, nullptr) << buttons[q - 1];
      EXPECT_TRUE(b->isVisible());
      EXPECT_EQ(b->size(), QSize(116, 32));
      EXPECT_EQ(b->accessibleName(), U(captions[q - 1]));
      const QImage look = pagesui::SelectorBitmap(U(captions[q - 1]), pagesui::SelectorLook::Selected);
      EXPECT_EQ(b->normalImage() == b->hotImage(), q == view) << "quantity " << q << " shown " << view;
      EXPECT_EQ((b->normalImage().pixel(58, 2) & 0xFFFFFFu) == (look.pixel(58, 2) & 0xFFFFFFu), q == view) << "quantity " << q;
    }
  };
  expectSelected(1);
  EXPECT_EQ(form::Text(*form, 1693), QStringLiteral("5.00"));

  // Stage 1 and stage 9 of each quantity after a project reset; running and
  // stop times have eight stages only.
  struct Case {
    int view;
    const char* stage1;
    const char* stage9;  // nullptr: hidden
  } cases[] = {
      {5, "1.0", nullptr}, {2, "-", "-"}, {4, "0", "0"}, {6, "0.0", nullptr}, {3, "-", "-"}, {1, "5.00", "5.00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.view);
    QTest::mouseClick(form::Find<QWidget>(*form, buttons[c.view - 1]), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(page.view(), c.view);
    EXPECT_EQ(form::Text(*form, 1693), U(c.stage1));
    EXPECT_EQ(form::Find<QWidget>(*form, 1710)->isVisible(), c.stage9 != nullptr);
    if (c.stage9) {
      EXPECT_EQ(form::Text(*form, 1710), U(c.stage9));
    }
    expectSelected(c.view);
  }
  EXPECT_TRUE(Texts().isEmpty()) << Texts().join(QStringLiteral(" | ")).toStdString();

  // A value typed under the running time is taken before the switch.
  QTest::mouseClick(form::Find<QWidget>(*form, 1718), Qt::LeftButton);
  form::Find<QWidget>(*form, 1693)->setFocus(Qt::OtherFocusReason);
  form::SetText(*form, 1693, QString());
  form::Type(*form, 1693, QStringLiteral("12.5"));
  QTest::mouseClick(form::Find<QWidget>(*form, 1698), Qt::LeftButton);
  QApplication::processEvents();
  EXPECT_EQ(page.view(), 1);
  EXPECT_TRUE(Texts().isEmpty()) << Texts().join(QStringLiteral(" | ")).toStdString();
  QTest::mouseClick(form::Find<QWidget>(*form, 1718), Qt::LeftButton);
  EXPECT_EQ(form::Text(*form, 1693), QStringLiteral("12.5"));
  EXPECT_EQ(g_ProjectModified.load(), 1);

  // A bad frequency typed before a click is refused with its range message,
  // once; the frequencies stay shown and selected.
  QTest::mouseClick(form::Find<QWidget>(*form, 1698), Qt::LeftButton);
  recorder_->Clear();
  form::Find<QWidget>(*form, 1693)->setFocus(Qt::OtherFocusReason);
  form::SetText(*form, 1693, QString());
  form::Type(*form, 1693, QStringLiteral("999"));
  QTest::mouseClick(form::Find<QWidget>(*form, 2071), Qt::LeftButton);
  QApplication::processEvents();
  ASSERT_EQ(recorder_->count(), 1u) << Texts().join(QStringLiteral(" | ")).toStdString();
  EXPECT_EQ(recorder_->last().text, U("第1段的输入值超限，请输入F112～F111的数据！"));
  EXPECT_EQ(page.view(), 1);
  EXPECT_EQ(form::Text(*form, 1693), QStringLiteral("5.00"));
  EXPECT_EQ(page.Value(1693), 5.0);
  EXPECT_EQ(QApplication::focusWidget(), form::Find<QWidget>(*form, 1693));
  expectSelected(1);
}

}  // namespace

namespace {

// A page with reads at opening runs them when its form is made, off the UI
// thread, and shows what they brought.
TEST_F(SettingFormTest, OpeningReadsRunWhenTheFormIsMade) {
  NewProject(100);
  g_DriveRatedPower = 22.0;
  drive_.SetRegisters(0x0103, {370, 4, 120});
  drive_.ClearRequests();
  auto form = Form("CIIOSetDIFormView", false);
  ASSERT_NE(form, nullptr);
  EXPECT_TRUE(form->transferring());
  EXPECT_TRUE(wtest::GreyedButStops(*form));
  WaitEnd(*form);
  EXPECT_TRUE(form->isEnabled());
  EXPECT_FALSE(wtest::GreyedButStops(*form));
  EXPECT_EQ(form->lastOutcome(), pages::Outcome::Done);
  EXPECT_EQ(drive_.Requests(), (std::vector<Request>{pagetest::Read(0x0103, 3)}));
  EXPECT_EQ(g_DriveRatedPowerText.get(), QStringLiteral("37.0"));
  // DI7 and DI8 follow the rating just read.
  EXPECT_TRUE(form::Find<QWidget>(*form, 1623)->isEnabled());
}

}  // namespace

// --- layout: what stands beside what ---

namespace {

// A control's rectangle in the coordinates of `root`.
QRect RectIn(const QWidget* w, const QWidget* root) { return QRect(w->mapTo(root, QPoint(0, 0)), w->size()); }

// The parameter code a caption names in brackets ("（F704）", "(F600)",
// "Motor (F707)"); empty when it names none.
QString CodeNamed(const QString& caption) {
  // Function codes ("F704"), and servo codes ("So-37", "Po207", "PL120" of
  // a digit caption "(PL120.A)").
  static const QRegularExpression code(
      QStringLiteral("[（(]\\s*([A-Z][0-9A-F]{3}|So-[0-9]{2}|P[oL][0-9]{3})(\\.[A-D])?\\s*[）)]"));
  const QRegularExpressionMatch m = code.match(caption);
  return m.hasMatch() ? m.captured(1) : QString();
}

// What stands beside nothing: a caption or unit shown while every value it
// names is hidden; a group larger than what it shows (room held by hidden
// rows); a control with empty room on its left (beside hidden rows); two
// buttons of one group alike in caption and tooltip.
QStringList HiddenAndAlikeFaults(SettingForm& form) {
  QStringList faults;
  const uint16_t model = form.page().model();
  const QWidget* body = form.findChild<QWidget*>(QStringLiteral("pageBody"));
  std::map<int, bool> besideShown;  // caption or unit label: names a shown value
  std::set<int> unitsAlone;
  for (const pages::ValueSpec& v : form.spec().values) {
    if (v.id == 0 || !v.models.Has(model)) continue;
    const QWidget* value = kit::FindControl(&form, v.id);
    const bool shown = value != nullptr && value->isVisible();
    for (int label : {v.caption, v.unitLabel}) {
      if (label != 0) besideShown[label] = besideShown[label] || shown;
    }
    const QLabel* unit = form.findChild<QLabel*>(QStringLiteral("unit%1").arg(v.id));
    if (unit != nullptr && unit->isVisible() && !shown) unitsAlone.insert(v.id);
  }
  for (const auto& [label, beside] : besideShown) {
    const QWidget* l = kit::FindControl(&form, label);
    if (!beside && l != nullptr && l->isVisible()) faults << QStringLiteral("label %1 shown beside no value").arg(label);
  }
  for (int id : unitsAlone) faults << QStringLiteral("unit of %1 shown without it").arg(id);

  // A group's frame ends where the last control it shows ends (and its
  // margin): a hidden row or column holds no room.
  for (QWidget* frame : body->findChildren<QWidget*>()) {
    auto* grid = qobject_cast<QGridLayout*>(frame->layout());
    if (grid == nullptr || !frame->isVisible()) continue;
    QRect shown;
    for (QWidget* c : frame->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      if (c->isVisible()) shown |= c->geometry();
    }
    const QMargins m = grid->contentsMargins();
    if (shown.isNull() || frame->width() > shown.right() + 1 + m.right() + 1 ||
        frame->height() > shown.bottom() + 1 + m.bottom() + 1) {
      faults << QStringLiteral("group %1 (%2 x %3) holds room beyond what it shows (%4 x %5)")
                    .arg(frame->objectName())
                    .arg(frame->width())
                    .arg(frame->height())
                    .arg(shown.right() + 1 + m.right())
                    .arg(shown.bottom() + 1 + m.bottom());
    }
  }

  // A row whose captions and values the model hides takes no room: a
  // control (not a text) left on such a row with empty room on its left,
  // where other rows of its group show something, floats beside it.
  std::map<QString, const QWidget*> named;
  for (const QWidget* w : form.findChildren<QWidget*>()) {
    if (!w->objectName().isEmpty()) named.emplace(w->objectName(), w);
  }
  auto shownNamed = [&](int id) {
    const auto it = named.find(kit::IdName(id));
    return it != named.end() && it->second->isVisible();
  };
  auto rowHidesACell = [&](const pages::CellSpec& at) {
    return std::any_of(form.spec().cells.begin(), form.spec().cells.end(), [&](const pages::CellSpec& c) {
      return c.group == at.group && c.row == at.row && !shownNamed(c.id);
    });
  };
  QList<QWidget*> grids = body->findChildren<QWidget*>();
  grids.prepend(const_cast<QWidget*>(body));
  for (QWidget* frame : grids) {
    if (qobject_cast<QGridLayout*>(frame->layout()) == nullptr || !frame->isVisible()) continue;
    QList<QWidget*> shown;
    for (QWidget* c : frame->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      if (c->isVisible()) shown << c;
    }
    int leftmost = std::numeric_limits<int>::max();
    for (const QWidget* c : shown) leftmost = std::min(leftmost, c->x());
    for (const QWidget* c : shown) {
      if (qobject_cast<const QLabel*>(c) != nullptr || c->layout() != nullptr || c->x() <= leftmost) continue;
      const bool besideSomething = std::any_of(shown.begin(), shown.end(), [&](const QWidget* o) {
        return o != c && o->geometry().right() < c->x() && o->geometry().bottom() >= c->y() &&
               o->y() <= c->geometry().bottom();
      });
      if (besideSomething) continue;
      const auto cell = std::find_if(form.spec().cells.begin(), form.spec().cells.end(), [&](const pages::CellSpec& at) {
        return at.models.Has(model) && kit::IdName(at.id) == c->objectName();
      });
      if (cell != form.spec().cells.end() && rowHidesACell(*cell)) {
        faults << QStringLiteral("%1 floats in %2 beside hidden cells").arg(c->objectName(), frame->objectName());
      }
    }
  }

  // Buttons side by side tell the user apart what they do: by caption,
  // tooltip or picture (the colour keys of a chart).
  std::map<const QWidget*, std::vector<const QAbstractButton*>> groups;
  for (const QAbstractButton* b : form.findChildren<QAbstractButton*>()) {
    if (b->isVisible() && !b->objectName().isEmpty()) groups[b->parentWidget()].push_back(b);
  }
  auto name = [](const QAbstractButton* b) { return b->text().isEmpty() ? b->accessibleName() : b->text(); };
  auto picture = [](const QAbstractButton* b) {
    const auto* st = qobject_cast<const CButtonST*>(b);
    return st != nullptr ? st->normalImage() : QImage();
  };
  for (const auto& [group, buttons] : groups) {
    for (std::size_t i = 0; i < buttons.size(); ++i) {
      for (std::size_t j = i + 1; j < buttons.size(); ++j) {
        const QAbstractButton* a = buttons[i];
        const QAbstractButton* b = buttons[j];
        if (name(a) == name(b) && a->toolTip() == b->toolTip() && picture(a) == picture(b)) {
          faults << QStringLiteral("buttons %1 and %2 alike: \"%3\" / \"%4\"")
                        .arg(buttons[i]->objectName(), buttons[j]->objectName(), name(buttons[i]), buttons[i]->toolTip());
        }
      }
    }
  }
  return faults;
}

// Where each shown named control of the page body stands.
std::map<QString, QRect> Places(SettingForm& form) {
  const QWidget* body = form.findChild<QWidget*>(QStringLiteral("pageBody"));
  std::map<QString, QRect> out;
  for (const QWidget* w : body->findChildren<QWidget*>()) {
    if (w->isVisible() && !w->objectName().isEmpty()) out[w->objectName()] = RectIn(w, body);
  }
  return out;
}

void Settle() {
  for (int i = 0; i < 3; ++i) QApplication::processEvents();
}

// What moves when the page's values appear: every lamp lit (its text the
// lit one), each status text of the page's own model at each of its
// widest texts, each of its buttons with its other caption. A status text
// must also show its widest texts whole. The page is shown as it was after.
QStringList MovesWhenValuesAppear(SettingForm& form) {
  QStringList faults;
  pages::SettingPage& page = form.page();
  const uint16_t model = page.model();
  Settle();
  const std::map<QString, QRect> before = Places(form);
  auto compare = [&](const QString& when) {
    Settle();
    QStringList moved;
    for (const auto& [name, at] : Places(form)) {
      const auto it = before.find(name);
      if (it != before.end() && it->second.topLeft() != at.topLeft()) moved << name;
    }
    if (!moved.isEmpty()) faults << QStringLiteral("moves when %1: %2").arg(when, moved.join(QLatin1Char(' ')));
  };
  std::map<int, double> words;
  for (const pages::LampSpec& l : form.spec().lamps) {
    if (!l.models.Has(model)) continue;
    if (!words.count(l.valueId)) words[l.valueId] = page.Value(l.valueId);
    page.SetValue(l.valueId, static_cast<double>(static_cast<uint32_t>(page.Value(l.valueId)) | 1u << l.bit));
  }
  if (!words.empty()) {
    form.Refresh();
    compare(QStringLiteral("the lamps light"));
    for (const auto& [id, value] : words) page.SetValue(id, value);
    form.Refresh();
  }
  if (pages::PageExtension* extension = form.extension()) {
    for (int id : extension->StatusIds()) {
      auto* label = qobject_cast<QLabel*>(kit::FindControl(&form, id));
      if (label == nullptr || !label->isVisible()) continue;
      const QString was = label->text();
      for (const QString& text : extension->WidestStatusTexts(id)) {
        label->setText(text);
        compare(QStringLiteral("status %1 shows \"%2\"").arg(id).arg(text));
        if (kit::CaptionWidth(label) > label->width()) faults << QStringLiteral("status %1 cut: \"%2\"").arg(id).arg(text);
      }
      label->setText(was);
    }
    for (const pages::PageExtension::Button& b : extension->Buttons()) {
      auto* button = qobject_cast<QAbstractButton*>(kit::FindControl(&form, b.id));
      if (button == nullptr || !button->isVisible() || b.other.empty()) continue;
      const QString was = button->text();
      button->setText(QString::fromUtf8(g_LanguageType.load() == 1 ? b.other.en : b.other.zh));
      compare(QStringLiteral("button %1 reads \"%2\"").arg(b.id).arg(button->text()));
      button->setText(was);
    }
  }
  Settle();
  return faults;
}

// Everything wrong with the layout of one open form, one line per fault:
// a shown value whose caption is missing, hidden, names another code, or
// does not stand on the value's row to its left in the same group; a unit
// beside no value; two controls overlapping; a control outside its group;
// a text cut by its control; and the faults of HiddenAndAlikeFaults.
QStringList LayoutFaults(SettingForm& form) {
  QStringList faults;
  pages::SettingPage& page = form.page();
  const pages::PageDescriptor& spec = form.spec();
  const uint16_t model = page.model();
  const pages::PageLayout layout = pages::LayOut(spec, model);
  for (int id : layout.unplaced) faults << QStringLiteral("control %1 has no cell").arg(id);
  for (int id : layout.twice) faults << QStringLiteral("control %1 has two cells").arg(id);
  const QWidget* body = form.findChild<QWidget*>(QStringLiteral("pageBody"));
  if (body == nullptr) return faults << QStringLiteral("no page body");

  auto sameRow = [&](const QWidget* a, const QWidget* b) {
    const QRect ra = RectIn(a, body), rb = RectIn(b, body);
    return std::abs(ra.center().y() - rb.center().y()) <= std::min(ra.height(), rb.height()) / 2;
  };
  for (const pages::ValueSpec& v : spec.values) {
    if (v.id == 0 || !v.models.Has(model) || !page.Visible(v.id) || pages::ActiveValue(spec, model, v.id) != &v) continue;
    QWidget* value = kit::FindControl(&form, v.id);
    if (value == nullptr || !value->isVisible()) {
      faults << QStringLiteral("value %1 not shown").arg(v.id);
      continue;
    }
    auto* caption = qobject_cast<QLabel*>(kit::FindControl(&form, v.caption));
    if (v.caption == 0 || caption == nullptr || !caption->isVisible()) {
      faults << QStringLiteral("value %1 (%2) has no shown caption").arg(v.id).arg(QString::fromLatin1(v.code));
      continue;
    }
    const QString named = CodeNamed(caption->text());
    // A value without a code of its own (a phase list, a nibble of a
    // register) is named by the code of its register.
    QString code = QString::fromLatin1(v.code);
    if (code.isEmpty()) {
      const uint16_t a = pages::AddressOf(v);
      code = QStringLiteral("F%1%2").arg(a >> 8, 1, 16).arg(a & 0xFF, 2, 10, QLatin1Char('0')).toUpper();
    }
    if (!named.isEmpty() && named != code) {
      faults << QStringLiteral("value %1 (%2) beside the caption of %3").arg(v.id).arg(code, named);
    }
    if (caption->parentWidget() != value->parentWidget() || !sameRow(caption, value) ||
        RectIn(caption, body).right() >= RectIn(value, body).left()) {
      faults << QStringLiteral("caption %1 not left of value %2 on its row").arg(v.caption).arg(v.id);
    }
    // The unit and range: the value's unit label, else its hint.
    QWidget* unit = v.unitLabel != 0 ? kit::FindControl(&form, v.unitLabel)
                                     : form.findChild<QLabel*>(QStringLiteral("unit%1").arg(v.id));
    // A value in a table (a value cell): its row's label on its left, its
    // column heading standing above it.
    const bool tableCell = std::any_of(spec.cells.begin(), spec.cells.end(), [&](const pages::CellSpec& c) {
      return c.what == pages::Put::Value && c.id == v.id && c.models.Has(model);
    });
    if (tableCell && v.unitLabel != 0) {
      if (unit == nullptr || !unit->isVisible() || RectIn(unit, body).bottom() >= RectIn(value, body).top() ||
          RectIn(unit, body).right() < RectIn(value, body).left() ||
          RectIn(unit, body).left() > RectIn(value, body).right()) {
        faults << QStringLiteral("heading of %1 not above it in its column").arg(v.id);
      }
    } else if (unit != nullptr && unit->isVisible()) {
      if (!sameRow(unit, value) || RectIn(unit, body).left() <= RectIn(value, body).right()) {
        faults << QStringLiteral("unit of %1 not right of it on its row").arg(v.id);
      }
    } else if (v.kind != pages::Kind::List && (v.unitLabel != 0 || !page.Hint(v.id).isEmpty())) {
      faults << QStringLiteral("value %1 without its unit").arg(v.id);
    }
  }

  // Shown leaves (not group frames) overlap nowhere and lie inside their
  // group; a text fits its control.
  std::vector<QWidget*> leaves;
  for (QWidget* w : body->findChildren<QWidget*>()) {
    if (!w->isVisible() || w->parentWidget() == nullptr) continue;
    const bool frame = w->layout() != nullptr;
    const QWidget* group = w->parentWidget();
    if (!QRect(QPoint(0, 0), group->size()).contains(w->geometry())) {
      faults << QStringLiteral("%1 outside its group %2").arg(w->objectName(), group->objectName());
    }
    if (frame || qobject_cast<QLineEdit*>(w->parentWidget()) || qobject_cast<QComboBox*>(w->parentWidget())) continue;
    if (w->objectName().isEmpty()) continue;  // parts of a control
    leaves.push_back(w);
    if (auto* l = qobject_cast<QLabel*>(w); l && l->pixmap().isNull() && kit::CaptionWidth(l) > l->width()) {
      faults << QStringLiteral("label %1 cut: \"%2\"").arg(l->objectName(), l->text());
    }
    if (auto* box = qobject_cast<CWEComboBox*>(w)) {
      if (box->FaceText() != box->currentText() || box->WholeEntryWidth() > box->width()) {
        faults << QStringLiteral("list %1 cut: \"%2\"").arg(box->objectName(), box->FaceText());
      }
    }
  }
  for (std::size_t i = 0; i < leaves.size(); ++i) {
    for (std::size_t j = i + 1; j < leaves.size(); ++j) {
      if (RectIn(leaves[i], body).intersects(RectIn(leaves[j], body))) {
        faults << QStringLiteral("%1 overlaps %2").arg(leaves[i]->objectName(), leaves[j]->objectName());
      }
    }
  }
  return faults << HiddenAndAlikeFaults(form);
}

// The faults of a form in a sweep, once it settled: its layout, and what
// moves when its values appear. VELMORA_PAGE_SHOTS=<folder> saves a
// picture of each page as laid out.
QStringList SweptFaults(SettingForm& form, uint8_t language, int view) {
  Settle();
  QStringList faults = LayoutFaults(form) << MovesWhenValuesAppear(form);
  // A shown text label with no text: its row of the language table is
  // missing. A lamp without a text of its own and the frame of a group
  // show no text.
  const pages::PageDescriptor& spec = form.spec();
  auto textless = [&](int id) {
    return std::any_of(spec.lamps.begin(), spec.lamps.end(), [&](const pages::LampSpec& l) { return l.id == id; }) ||
           std::any_of(spec.groups.begin(), spec.groups.end(), [&](const pages::GroupSpec& g) { return g.box == id; });
  };
  for (int id : form.page().ControlIds()) {
    if (textless(id)) continue;
    auto* l = qobject_cast<QLabel*>(kit::FindControl(&form, id));
    if (l != nullptr && l->isVisible() && l->pixmap().isNull() && l->text().isEmpty()) {
      faults << QStringLiteral("label %1 without its row").arg(id);
    }
  }
  if (const QString shots = qEnvironmentVariable("VELMORA_PAGE_SHOTS"); !shots.isEmpty()) {
    form.grab().save(QStringLiteral("%1/%2-%3-%4-%5.png")
                         .arg(shots, form.objectName())
                         .arg(form.page().model())
                         .arg(language == 0 ? QStringLiteral("zh") : QStringLiteral("en"))
                         .arg(view));
  }
  return faults;
}

}  // namespace

// Every page of every model in both languages (the language rows of the
// real table): each shown value stands on the row of the caption that names
// it, to its right, its unit and range on its right; nothing overlaps,
// nothing leaves its group, no caption or list entry is cut; nothing stands
// beside a hidden value, hidden rows hold no room, the buttons of a group
// differ, and nothing moves when the values appear.
int SettingFormTest::SweepInverterPages(uint8_t language) {
  SetControlLanguageSource([] { return static_cast<int>(g_LanguageType.load()); });
  int checked = 0;
  g_LanguageType = language;
  for (uint16_t model : {100, 101, 104, 107, 200}) {
    NewProject(model);
    // The texts of the project's product line, as the program loads them.
    testsupport::LoadProjectLanguageRows(g_ProductLine.load(), language);
    // The inverter pages: the servo pages have a sweep of their own, on the
    // servo models with the servo texts.
    for (const pages::PageDescriptor* spec : pages::inverter::Pages()) {
      if (!spec->models.Has(model)) continue;
      auto form = Form(spec->formClass);
      if (form == nullptr) continue;
      form->resize(1400, 900);
      form->show();
      QApplication::processEvents();
      // Each view of a page with several.
      for (int view = 1; view <= std::max<int>(1, spec->views); ++view) {
        if (spec->views > 1) {
          EXPECT_TRUE(form->ShowView(view)) << spec->formClass << " view " << view;
        }
        const QStringList faults = SweptFaults(*form, language, view);
        EXPECT_TRUE(faults.isEmpty()) << spec->formClass << " model " << model << " language " << int(language)
                                      << " view " << view << ":\n  " << faults.join(QStringLiteral("\n  ")).toStdString();
        ++checked;
      }
    }
  }
  SetControlLanguageSource(nullptr);
  return checked;
}

TEST_F(SettingFormTest, EachValueStandsBesideItsOwnCaptionInChinese) { EXPECT_GE(SweepInverterPages(0), 5 * 20); }

TEST_F(SettingFormTest, EachValueStandsBesideItsOwnCaptionInEnglish) { EXPECT_GE(SweepInverterPages(1), 5 * 20); }

// The multi-step page's automatic cycle (frame, title, captions, values)
// comes and goes whole with the stage type, and so do the stages the type
// runs with their units: nothing stands beside a hidden value and the
// stages' group moves up into the room the cycle leaves.
TEST_F(SettingFormTest, TheAutomaticCycleComesAndGoesWhole) {
  SetControlLanguageSource([] { return static_cast<int>(g_LanguageType.load()); });
  for (uint8_t language : {uint8_t{0}, uint8_t{1}}) {
    g_LanguageType = language;
    testsupport::LoadLanguageRows('I', language);
    NewProject(100);
    auto form = Form("CIMSFormView");
    ASSERT_NE(form, nullptr);
    form->resize(1400, 900);
    form->show();
    Settle();
    const QWidget* stages = form->findChild<QWidget*>(QStringLiteral("group3"));
    ASSERT_NE(stages, nullptr);
    const int top = stages->y();
    for (int type : {2, 0, 2, 1}) {
      SCOPED_TRACE(std::to_string(type) + " language " + std::to_string(language));
      form::Choose(*form, 1702, type);
      Settle();
      for (int id : {1566, 1118, 1119, 1120, 1121, 1703, 1765, 1686}) {
        EXPECT_EQ(kit::FindControl(form.get(), id)->isVisible(), type == 2) << id;
      }
      EXPECT_EQ(stages->y() > top, type == 2);
      EXPECT_EQ(kit::FindControl(form.get(), 1710)->isVisible(), type == 1);  // stage 9
      EXPECT_EQ(kit::FindControl(form.get(), 1706)->isVisible(), type != 0);  // stage 5
      const QStringList faults = LayoutFaults(*form);
      EXPECT_TRUE(faults.isEmpty()) << faults.join(QStringLiteral("\n  ")).toStdString();
    }
  }
  SetControlLanguageSource(nullptr);
}

// The check sees a value beside another value's caption, and a list cut.
TEST_F(SettingFormTest, TheLayoutCheckSeesAWrongCaptionAndACutList) {
  SetControlLanguageSource([] { return static_cast<int>(g_LanguageType.load()); });
  g_LanguageType = 1;
  testsupport::LoadLanguageRows('I', 1);
  auto form = Form("CIMSPTOLFormView");
  ASSERT_NE(form, nullptr);
  form->resize(1400, 900);
  form->show();
  QApplication::processEvents();
  EXPECT_TRUE(LayoutFaults(*form).isEmpty());
  // F704's caption shown beside F706's edit.
  auto* f704 = qobject_cast<QLabel*>(kit::FindControl(form.get(), 1115));
  auto* f706 = qobject_cast<QLabel*>(kit::FindControl(form.get(), 1116));
  ASSERT_TRUE(f704 && f706);
  const QString t = f704->text();
  f704->setText(f706->text());
  f706->setText(t);
  EXPECT_THAT(LayoutFaults(*form).join(QLatin1Char('\n')).toStdString(),
              ::testing::HasSubstr("value 1466 (F706) beside the caption of F704"));

  auto other = Form("CIMSPTSWFormView");
  ASSERT_NE(other, nullptr);
  other->resize(1400, 900);
  other->show();
  QApplication::processEvents();
  auto* list = form::Find<CWEComboBox>(*other, 1479);
  ASSERT_NE(list, nullptr);
  EXPECT_TRUE(LayoutFaults(*other).isEmpty());
  list->setMinimumWidth(0);
  list->setFixedWidth(80);
  EXPECT_THAT(LayoutFaults(*other).join(QLatin1Char('\n')).toStdString(), ::testing::HasSubstr("list 1479 cut"));
  SetControlLanguageSource(nullptr);
}

// The checks see a unit left beside a hidden value, a group holding room
// for hidden rows, two buttons alike and a value that pushes its
// neighbours aside when it appears.
TEST_F(SettingFormTest, TheLayoutCheckSeesWhatHiddenRowsAndValuesLeaveBehind) {
  SetControlLanguageSource([] { return static_cast<int>(g_LanguageType.load()); });
  g_LanguageType = 1;
  testsupport::LoadLanguageRows('I', 1);
  NewProject(200);
  auto steps = Form("CIMSFormView");
  ASSERT_NE(steps, nullptr);
  steps->resize(1400, 900);
  steps->show();
  form::Choose(*steps, 1702, 0);
  Settle();
  EXPECT_TRUE(LayoutFaults(*steps).isEmpty()) << LayoutFaults(*steps).join(QLatin1Char('\n')).toStdString();
  steps->findChild<QLabel*>(QStringLiteral("unit1706"))->show();
  Settle();
  EXPECT_THAT(LayoutFaults(*steps).join(QLatin1Char('\n')).toStdString(),
              ::testing::HasSubstr("unit of 1706 shown without it"));

  auto panel = Form("CCPFormView");
  ASSERT_NE(panel, nullptr);
  panel->resize(1400, 900);
  panel->show();
  Settle();
  EXPECT_TRUE(LayoutFaults(*panel).isEmpty()) << LayoutFaults(*panel).join(QLatin1Char('\n')).toStdString();
  EXPECT_TRUE(MovesWhenValuesAppear(*panel).isEmpty()) << MovesWhenValuesAppear(*panel).join(QLatin1Char('\n')).toStdString();
  auto* decel = form::Find<QAbstractButton>(*panel, 1847);
  ASSERT_NE(decel, nullptr);
  decel->setText(form::Find<QAbstractButton>(*panel, 1846)->text());
  decel->setToolTip(form::Find<QAbstractButton>(*panel, 1846)->toolTip());
  QWidget* terminals = panel->findChild<QWidget*>(QStringLiteral("group3"));
  ASSERT_NE(terminals, nullptr);
  terminals->setMinimumHeight(terminals->height() + 40);
  // The status texts without the room kept for them.
  for (int id : panel->extension()->StatusIds()) form::Find<QLabel>(*panel, id)->setMinimumWidth(0);
  Settle();
  const std::string faults = LayoutFaults(*panel).join(QLatin1Char('\n')).toStdString();
  EXPECT_THAT(faults, ::testing::HasSubstr("buttons 1846 and 1847 alike"));
  EXPECT_THAT(faults, ::testing::HasSubstr("group group3"));
  EXPECT_THAT(MovesWhenValuesAppear(*panel).join(QLatin1Char('\n')).toStdString(),
              ::testing::HasSubstr("moves when status"));

  // A row whose caption and value are hidden while the row keeps its room:
  // the button standing on it floats.
  auto fresh = Form("CCPFormView");
  ASSERT_NE(fresh, nullptr);
  fresh->resize(1400, 900);
  fresh->show();
  Settle();
  const pages::CellSpec* field = nullptr;
  const pages::CellSpec* button = nullptr;
  for (const pages::CellSpec& c : fresh->spec().cells) {
    for (const pages::CellSpec& d : fresh->spec().cells) {
      if (field == nullptr && c.what == pages::Put::Field && d.what == pages::Put::Control && d.group == c.group &&
          d.row == c.row && d.col > c.col) {
        field = &c;
        button = &d;
      }
    }
  }
  ASSERT_TRUE(field != nullptr && button != nullptr);
  const pages::ValueSpec* value = pages::ActiveValue(fresh->spec(), 200, field->id);
  ASSERT_NE(value, nullptr);
  for (int id : {value->id, value->caption, value->unitLabel}) {
    if (QWidget* w = kit::FindControl(fresh.get(), id)) w->hide();
  }
  if (auto* unit = fresh->findChild<QLabel*>(QStringLiteral("unit%1").arg(value->id))) unit->hide();
  Settle();
  EXPECT_THAT(LayoutFaults(*fresh).join(QLatin1Char('\n')).toStdString(),
              ::testing::HasSubstr(QStringLiteral("%1 floats in").arg(button->id).toStdString()));
  SetControlLanguageSource(nullptr);
}

// The curve pages (model 106) in both languages: the layout check above,
// each coefficient edit also under the header of its column; the chart and
// its buttons beside the table. The coefficient table shows no unit beside
// each edit (the column header names the curve, the edit's tip its code
// and range), so only that fault is not one here.
TEST_F(SettingFormTest, CurvePagesStandBesideTheirCaptionsInBothLanguages) {
  SetControlLanguageSource([] { return static_cast<int>(g_LanguageType.load()); });
  for (uint8_t language : {uint8_t{0}, uint8_t{1}}) {
    g_LanguageType = language;
    testsupport::LoadLanguageRows('I', language);
    NewProject(106);
    for (const char* formClass : {"IMWMCFormView", "CITACFormView"}) {
      auto form = Form(formClass);
      ASSERT_NE(form, nullptr);
      form->resize(1400, 900);
      form->show();
      QApplication::processEvents();
      QStringList faults = LayoutFaults(*form);
      if (std::string(formClass) == "IMWMCFormView") {
        faults.removeIf([](const QString& f) { return f.endsWith(QStringLiteral("without its unit")); });
        const QWidget* body = form->findChild<QWidget*>(QStringLiteral("pageBody"));
        ASSERT_NE(body, nullptr);
        const int headers[3] = {1118, 1119, 1120};
        const int firstEdit[3] = {2324, 2353, 2419};
        for (int curve = 0; curve < 3; ++curve) {
          const QWidget* header = kit::FindControl(form.get(), headers[curve]);
          ASSERT_NE(header, nullptr);
          const QRect h = RectIn(header, body);
          for (int i = 0; i < 29; ++i) {
            const QRect e = RectIn(kit::FindControl(form.get(), firstEdit[curve] + i), body);
            if (e.top() <= h.bottom() || e.right() < h.left() || e.left() > h.right()) {
              faults << QStringLiteral("edit %1 not under its header %2").arg(firstEdit[curve] + i).arg(headers[curve]);
            }
          }
        }
      }
      for (int id : {2413, 2414, 2384, 2415, 2416, 2417, 2418, 2448, 2449}) {
        QWidget* w = kit::FindControl(form.get(), id);
        if (w != nullptr && !w->isVisible()) faults << QStringLiteral("chart control %1 not shown").arg(id);
      }
      if (const QString shots = qEnvironmentVariable("VELMORA_PAGE_SHOTS"); !shots.isEmpty()) {
        form->grab().save(QStringLiteral("%1/%2-106-%3.png")
                              .arg(shots, QString::fromUtf8(formClass),
                                   language == 0 ? QStringLiteral("zh") : QStringLiteral("en")));
      }
      EXPECT_TRUE(faults.isEmpty()) << formClass << " language " << int(language) << ":\n  "
                                    << faults.join(QStringLiteral("\n  ")).toStdString();
    }
  }
  SetControlLanguageSource(nullptr);
}

namespace {

// Every control of the form of `spec` is built as the page model says:
// shown or hidden, its text, its list.
void ExpectControlsAsThePageHolds(SettingForm& form) {
  pages::SettingPage& page = form.page();
  for (int id : page.ControlIds()) {
    QWidget* w = kit::FindControl(&form, id);
    ASSERT_NE(w, nullptr) << "control " << id;
    EXPECT_EQ(w->isVisible(), page.Visible(id)) << "control " << id;
    if (!page.Visible(id)) continue;
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
      EXPECT_NE(qobject_cast<CDrawEdit*>(w), nullptr) << id;
      EXPECT_EQ(e->text(), page.Text(id)) << id;
      EXPECT_EQ(e->toolTip(), page.Hint(id)) << id;
    } else if (auto* box = qobject_cast<QComboBox*>(w)) {
      EXPECT_EQ(box->count(), page.Items(id).size()) << id;
      EXPECT_EQ(box->currentIndex(), page.Selection(id)) << id;
    } else if (auto* l = qobject_cast<QLabel*>(w)) {
      EXPECT_EQ(l->text(), page.Text(id)) << id;
    } else if (auto* radios = qobject_cast<pagesui::RadioRow*>(w)) {
      EXPECT_EQ(radios->count(), page.Items(id).size()) << id;
      EXPECT_EQ(radios->selection(), page.Selection(id)) << id;
    } else {
      ADD_FAILURE() << "control " << id << " is a " << w->metaObject()->className();
    }
  }
}

}  // namespace

// The servo pages of models 0, 1 and 2 in both languages (the real servo
// rows): every control as the page holds it, each value beside its own
// caption, nothing cut or overlapping, in each word of the command-source
// page.
TEST_F(SettingFormTest, ServoPagesStandBesideTheirCaptionsOnEveryModelInBothLanguages) {
  SetControlLanguageSource([] { return static_cast<int>(g_LanguageType.load()); });
  int checked = 0;
  for (uint8_t language : {uint8_t{0}, uint8_t{1}}) {
    g_LanguageType = language;
    for (uint16_t model : {0, 1, 2}) {
      NewProject(model);
      testsupport::LoadProjectLanguageRows(g_ProductLine.load(), language);
      for (const pages::PageDescriptor* spec : pages::servo::Pages()) {
        if (!spec->models.Has(model)) continue;
        SCOPED_TRACE(std::string(spec->formClass) + " model " + std::to_string(model) + " language " +
                     std::to_string(language));
        auto form = Form(spec->formClass);
        ASSERT_NE(form, nullptr);
        form->resize(1400, 900);
        form->show();
        QApplication::processEvents();
        for (const auto& plans : {spec->uploads, spec->downloads}) {
          for (const pages::Plan& plan : plans) {
            auto* b = form::Find<CButtonST>(*form, plan.button);
            ASSERT_NE(b, nullptr);
            EXPECT_TRUE(b->isVisible());
          }
        }
        for (int view = 1; view <= std::max<int>(1, spec->views); ++view) {
          if (spec->views > 1) {
            ASSERT_TRUE(form->ShowView(view));
          }
          QApplication::processEvents();
          ExpectControlsAsThePageHolds(*form);
          for (const pages::LinkButton& link : spec->links) {
            QWidget* b = kit::FindControl(form.get(), link.id);
            ASSERT_NE(b, nullptr) << link.id;
            EXPECT_TRUE(b->isVisible()) << link.id;
          }
          const QStringList faults = SweptFaults(*form, language, view);
          EXPECT_TRUE(faults.isEmpty()) << "view " << view << ":\n  " << faults.join(QStringLiteral("\n  ")).toStdString();
          ++checked;
        }
      }
    }
  }
  SetControlLanguageSource(nullptr);
  // The loop pages: 16 forms on model 0 (the command source twice, one view
  // a word), 15 on model 1, 11 on model 2; the protection, gain, gantry,
  // counter and fixed-length pages: 10 on model 0, 7 on model 1, 4 on model 2;
  // the multi-step speed, multi-step position, IO terminal, motor tuning, jog
  // and home-return pages on each.
  EXPECT_EQ(checked, 2 * ((17 + 10 + 6) + (15 + 7 + 6) + (11 + 4 + 6)));
}

// The gain page's downloads: each stands over the top right corner of the
// group it writes, its right end at the group's, with its own tooltip (it
// takes no width beside the group); the upload beside the title.
TEST_F(SettingFormTest, EachGainDownloadStandsBesideItsGroupWithItsOwnTip) {
  SetControlLanguageSource([] { return static_cast<int>(g_LanguageType.load()); });
  struct Case {
    int button;
    const char* group;
    const char* tip[2];
  } cases[] = {
      {2137, "group1", {"刚性参数下载", "Rigidity Parameter Download"}},
      {2138, "group2", {"增益参数下载", "Gain Parameter Download"}},
      {2136, nullptr, {"参数上载", "Parameter Upload"}},
  };
  for (uint8_t language : {uint8_t{0}, uint8_t{1}}) {
    g_LanguageType = language;
    testsupport::LoadLanguageRows('S', language);
    for (uint16_t model : {0, 1, 2}) {
      SCOPED_TRACE("model " + std::to_string(model) + " language " + std::to_string(language));
      NewProject(model);
      auto form = Form("CSGAFormView");
      ASSERT_NE(form, nullptr);
      form->resize(1400, 900);
      form->show();
      Settle();
      const QWidget* body = form->findChild<QWidget*>(QStringLiteral("pageBody"));
      for (const Case& c : cases) {
        auto* b = form::Find<CButtonST>(*form, c.button);
        ASSERT_NE(b, nullptr);
        EXPECT_TRUE(b->isVisible());
        EXPECT_EQ(b->toolTip(), QString::fromUtf8(c.tip[language])) << c.button;
        if (c.group == nullptr) {
          EXPECT_FALSE(body->isAncestorOf(b)) << "the upload stands beside the title";
          continue;
        }
        const QWidget* group = form->findChild<QWidget*>(QString::fromLatin1(c.group));
        ASSERT_NE(group, nullptr);
        const QRect g = RectIn(group, body), r = RectIn(b, body);
        EXPECT_EQ(r.right(), g.right()) << c.button;
        EXPECT_LT(r.bottom(), g.top()) << c.button;
        EXPECT_LE(g.top() - r.bottom(), 16) << c.button;
      }
    }
  }
  SetControlLanguageSource(nullptr);
}

// The command-source selector switches the four digit lists to the other
// word at once; the full closed-loop page carries its counter button.
TEST_F(SettingFormTest, ServoSelectorSwitchesTheDigitListsAndTheCounterButtonIsThere) {
  g_LanguageType = 1;
  testsupport::LoadLanguageRows('S', 1);
  NewProject(0);
  auto ig = Form("CSMSPRIGFormView");
  ShowActive(*ig);
  auto* low = form::Find<QComboBox>(*ig, 1363);
  auto* internal = form::Find<QComboBox>(*ig, 1972);
  ASSERT_TRUE(low && internal);
  EXPECT_EQ(low->currentIndex(), 1);
  EXPECT_EQ(internal->currentIndex(), 0);
  form::Choose(*ig, 1977, 1);
  EXPECT_EQ(low->currentIndex(), 0);
  EXPECT_EQ(internal->currentIndex(), 1);
  EXPECT_EQ(project::GetInteger(project::FieldId::S110), 1u);

  auto fcl = Form("CSFCLFormView");
  fcl->show();
  QApplication::processEvents();
  auto* counter = form::Find<CButtonST>(*fcl, 2255);
  ASSERT_NE(counter, nullptr);
  EXPECT_TRUE(counter->isVisible());
  EXPECT_EQ(counter->text(), QStringLiteral("High-speed counter"));

  auto empty = Form("CSMSCFormView");
  ASSERT_NE(empty, nullptr);
  EXPECT_TRUE(empty->page().ControlIds().empty());
}

// The motor pages in the drive's high power class (longer units) and with
// the synchronous group shown: every value beside its caption, nothing cut,
// in both languages.
TEST_F(SettingFormTest, MotorPagesInTheHighPowerClassAndTheSynchronousGroup) {
  SetControlLanguageSource([] { return static_cast<int>(g_LanguageType.load()); });
  g_DriveRatedPower = 30.0;
  for (uint8_t language : {uint8_t{0}, uint8_t{1}}) {
    g_LanguageType = language;
    testsupport::LoadLanguageRows('I', language);
    for (const char* formClass : {"CISMMPFormView1", "CISMMPFormView2"}) {
      for (const int mode : {2, 4}) {
        NewProject(100);
        project::SetInteger(std::string(formClass) == "CISMMPFormView1" ? project::FieldId::V103
                                                                        : project::FieldId::V128,
                            static_cast<uint64_t>(mode));
        auto form = Form(formClass);
        ASSERT_NE(form, nullptr);
        form->resize(1400, 900);
        form->show();
        QApplication::processEvents();
        const int statorR = std::string(formClass) == "CISMMPFormView1" ? 1618 : 1713;
        EXPECT_EQ(form->page().Visible(statorR), mode != 4);
        if (mode != 4) {
          EXPECT_EQ(form->page().Hint(statorR), QStringLiteral("m ohm （0.1～6553）"));
        }
        const QStringList faults = LayoutFaults(*form);
        EXPECT_TRUE(faults.isEmpty()) << formClass << " mode " << mode << " language " << int(language) << ":\n  "
                                      << faults.join(QStringLiteral("\n  ")).toStdString();
      }
    }
  }
  SetControlLanguageSource(nullptr);
}
