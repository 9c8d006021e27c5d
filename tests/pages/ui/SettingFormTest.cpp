// The generic form of the setting pages over the fake drive: every page
// builds for every model it serves, a bad entry is refused with its exact
// message, a transfer runs off the UI thread with the page disabled.
#include "pages/PageTestSupport.h"

#include "controls/base/CButtonST.h"
#include "controls/base/CDrawEdit.h"
#include "controls/base/CWEComboBox.h"
#include "controls/base/FormKit.h"
#include "pages/engine/ui/PageArt.h"
#include "pages/engine/ui/SettingForm.h"
#include "platform/ui/QtMessagePresenter.h"
#include "support/FormDriver.h"

#include <QApplication>
#include <QLabel>
#include <QMdiArea>
#include <QPointer>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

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
  EXPECT_FALSE(form->isEnabled());
  WaitEnd(*form);
  EXPECT_TRUE(form->isEnabled());
  EXPECT_EQ(form->lastOutcome(), pages::Outcome::Done);
  EXPECT_EQ(Texts(), QStringList{U("参数上载成功！")});
  EXPECT_EQ(Describe(Requests()), Describe({Read(0x080D), Read(0x080E), Read(0x080F), Read(0x0810), Read(0x0811),
                                            Read(0x0812)}));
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
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return;
    shown = box->text();
    disabledWhileShown = form->transferring() && !form->isEnabled();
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
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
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
  ASSERT_TRUE(QTest::qWaitFor([&] { return !shown.isEmpty() && !QApplication::activeModalWidget(); }, 30000));
  // The focus comes back to the page: nothing more may be shown.
  QApplication::setActiveWindow(form.get());
  QApplication::processEvents();
  poll.stop();
  msg::SetPresenter(nullptr);
  EXPECT_EQ(shown, QStringList{U("F813的输入值超限，请输入1～100的数据！")});
  EXPECT_EQ(form::Text(*form, 1510), before);
  EXPECT_EQ(form->page().Text(1510), before);
}

// A page frame asked to close during a transfer closes once it ended: the
// worker is held in a message box while the close is asked for.
TEST_F(SettingFormTest, AFrameClosesOnlyAfterItsTransfer) {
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
  bool openWhileShown = false;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return;
    poll.stop();
    frame->close();
    openWhileShown = !frame.isNull() && frame->isVisible() && form->transferring();
    box->accept();
  });
  poll.start(10);
  form::Click(*form, 1512);
  WaitEnd(*form);
  msg::SetPresenter(nullptr);
  EXPECT_TRUE(openWhileShown);
  // The close asked for meanwhile follows the end.
  for (int i = 0; i < 100 && !frame.isNull(); ++i) {
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  EXPECT_TRUE(frame.isNull());
  EXPECT_TRUE(form.isNull());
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
  EXPECT_FALSE(form->isEnabled());
  WaitEnd(*form);
  EXPECT_TRUE(form->isEnabled());
  EXPECT_EQ(form->lastOutcome(), pages::Outcome::Done);
  EXPECT_EQ(drive_.Requests(), (std::vector<Request>{pagetest::Read(0x0103, 3)}));
  EXPECT_EQ(g_DriveRatedPowerText.get(), QStringLiteral("37.0"));
  // DI7 and DI8 follow the rating just read.
  EXPECT_TRUE(form::Find<QWidget>(*form, 1623)->isEnabled());
}

}  // namespace
