// The alarm-record page on the offscreen platform: the lists' headers and
// labels from the page key's rows, a read filling them with the built-in
// alarm texts in both languages (and the model rows of model 106), refusals
// and failures answered through the message recorder, and the page's close
// cutting its read.
#include "MonitorUiSupport.h"

#include "controls/CReportCtrl.h"
#include "core/DriveSequence.h"
#include "monitor/model/AlarmTexts.h"
#include "monitor/ui/AlarmForm.h"
#include "app/pageview/ui/FormRegistry.h"
#include "support/FormDriver.h"
#include "support/HeldLink.h"

#include <QAbstractButton>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QSignalSpy>
#include <QTimer>

#include <string>
#include <vector>

namespace {

using monitorui::CIARFormView;
using namespace monitoruitest;

class AlarmFormTest : public MonitorUiTest {
 protected:
  std::unique_ptr<CIARFormView> Form(monitor::IRegisterReader* reader = nullptr) {
    auto form = std::make_unique<CIARFormView>(g_ProductLine.load(), g_DeviceModelCode.load(), nullptr,
                                               reader ? reader : &reader_);
    form->resize(form->sizeHint());
    return form;
  }
  // Clicks the read button and waits for the read's end.
  static void Read(CIARFormView& form) {
    QSignalSpy ended(&form, &CIARFormView::readEnded);
    form::Click(form, 1847);
    EXPECT_FALSE(form.isEnabled());
    ASSERT_TRUE(ended.wait(60000));
    EXPECT_TRUE(form.isEnabled());
  }
  static QString Cell(const CReportCtrl* list, int row, int col) { return list->Rows().GetItemText(row, col); }
};

TEST_F(AlarmFormTest, ServoRecordsWithTheBuiltInTextsInBothLanguages) {
  Project(0, 0);
  drive_.SetRegisters(0x02EE, {12, 255, 65535, 1, 100, 32001, 37, 0, 0, 0,
                               0, 1, 37, 38, 99, 8, 0, 0, 0, 0,
                               100, 101, 102, 103, 104, 105, 106, 107, 108, 109});
  for (uint8_t lang : {0, 1}) {
    SCOPED_TRACE(int(lang));
    Language('S', lang);
    recorder_->Clear();
    auto form = Form();
    CReportCtrl* recent = form->recentList();
    CReportCtrl* protection = form->protectionList();
    ASSERT_EQ(form::Find<CReportCtrl>(*form, 1845), recent);
    ASSERT_EQ(form::Find<CReportCtrl>(*form, 1846), protection);
    EXPECT_EQ(form::Text(*form, 1114), lang == 0 ? U("故障记录") : U("Fault records"));
    EXPECT_EQ(form::Text(*form, 1116), lang == 0 ? U("故障保护信息") : U("Fault protection"));
    EXPECT_EQ(recent->Rows().ColumnCount(), 4);
    EXPECT_EQ(protection->Rows().ColumnCount(), 3);
    EXPECT_EQ(recent->Rows().RowCount(), 3);
    EXPECT_EQ(protection->Rows().RowCount(), 10);
    EXPECT_EQ(Cell(recent, 0, 0), lang == 0 ? U("最近一次故障") : U("Last fault"));
    EXPECT_EQ(Cell(protection, 9, 0), lang == 0 ? U("历史故障10") : U("History fault 10"));
    EXPECT_EQ(Cell(recent, 0, 1), QString());  // nothing read at opening

    Read(*form);
    EXPECT_EQ(Texts(), QStringList{lang == 0 ? U("更新完成！") : U("Update completed!")});
    EXPECT_EQ(Cell(recent, 0, 1), QStringLiteral("12"));
    EXPECT_EQ(Cell(recent, 0, 2), QStringLiteral("25.5"));
    EXPECT_EQ(Cell(recent, 0, 3), QStringLiteral("-0.1"));
    EXPECT_EQ(Cell(recent, 1, 3), QStringLiteral("-3353.5"));
    EXPECT_EQ(Cell(recent, 2, 1), QStringLiteral("37"));
    // Column 2 of the protection list: the alarm text of each word.
    const uint16_t codes[] = {0, 1, 37, 38, 99, 8};
    for (int row = 0; row < 6; ++row) {
      EXPECT_EQ(Cell(protection, row, 2), *monitor::ServoAlarmText(codes[row], lang)) << row;
      EXPECT_EQ(Cell(protection, row, 1), QString::number(100 + row)) << row;
    }
    EXPECT_EQ(Cell(protection, 1, 2), lang == 0 ? U("过流(AL-01)") : U("Overcurrent(AL-01)"));
    EXPECT_EQ(Cell(protection, 3, 2), lang == 0 ? U("未识别") : U("Unidentified"));
    form->show();
    QApplication::processEvents();
    const std::vector<form::CutCaption> cuts = form::CutCaptions(*form);
    if (lang == 1) {
      EXPECT_EQ(form::ChineseCaptions(*form), std::vector<std::string>{});
    }
    EXPECT_TRUE(cuts.empty()) << form::Describe(cuts);
    EXPECT_TRUE(form::SaveScreenshot(*form, QStringLiteral("monitor_alarms_servo_%1.png").arg(lang == 0 ? "zh" : "en")));
  }
}

TEST_F(AlarmFormTest, InverterRecordsInBothLanguagesAndModel106Rows) {
  struct Case {
    uint16_t model;
    uint8_t lang;
    uint16_t fault;         // the latest fault byte
    const char* text;       // its text
    int protectionRows;
    const char* lastLabel;  // label of the last protection row
  } cases[] = {
      {100, 0, 2, "过电流(OC)", 4, "过热保护次数"},
      {100, 1, 2, nullptr, 4, "Overheat trips"},
      {106, 0, 73, "E073 软件看门狗", 27, "软件复位次数"},
      {106, 1, 4, "Not defined", 27, "Software resets"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.model) + " " + std::to_string(c.lang));
    Project(1, c.model);
    Language('I', c.lang);
    drive_.SetRegister(0x0746, 1000);
    drive_.SetRegisters(0x0708, {c.fault, 0, 200, 5000, 3805, 380, 0, 0, 0, 0, 0, 0, 11, 12, 13, 14});
    drive_.SetRegisters(0x0747, std::vector<uint16_t>(23, 7));
    recorder_->Clear();
    auto form = Form();
    CReportCtrl* recent = form->recentList();
    CReportCtrl* protection = form->protectionList();
    EXPECT_EQ(recent->Rows().ColumnCount(), 5);
    EXPECT_EQ(protection->Rows().ColumnCount(), 2);
    ASSERT_EQ(protection->Rows().RowCount(), c.protectionRows);
    EXPECT_EQ(Cell(protection, c.protectionRows - 1, 0), U(c.lastLabel));
    Read(*form);
    const QString expected = c.text ? U(c.text) : *monitor::InverterFaultText(2, 1);
    EXPECT_EQ(Cell(recent, 0, 1), expected);
    EXPECT_EQ(Cell(recent, 0, 2), QStringLiteral("50.00"));
    EXPECT_EQ(Cell(recent, 0, 3), QStringLiteral("380.5"));
    EXPECT_EQ(Cell(recent, 0, 4), QStringLiteral("380"));
    EXPECT_EQ(Cell(recent, 1, 1), QString());  // byte 0: no fault recorded
    EXPECT_EQ(Cell(protection, 3, 1), QStringLiteral("14"));
    if (c.model == 106) {
      EXPECT_EQ(Cell(protection, 26, 1), QStringLiteral("7"));
    }
    EXPECT_EQ(Texts(), QStringList{c.lang == 0 ? U("更新完成！") : U("Update completed!")});
    form->show();
    QApplication::processEvents();
    const std::vector<form::CutCaption> cuts = form::CutCaptions(*form);
    if (c.lang == 1) {
      EXPECT_EQ(form::ChineseCaptions(*form), std::vector<std::string>{});
    }
    EXPECT_TRUE(cuts.empty()) << form::Describe(cuts);
    EXPECT_TRUE(form::SaveScreenshot(
        *form, QStringLiteral("monitor_alarms_%1_%2.png").arg(c.model).arg(c.lang == 0 ? "zh" : "en")));
  }
}

TEST_F(AlarmFormTest, RefusalsAndFailuresAreAnsweredThroughTheMessageService) {
  Project(1, 100);
  Language('I', 1);
  drive_.SetRegister(0x0746, 5328);
  drive_.SetRegisters(0x0708, std::vector<uint16_t>(16, 1));
  drive_.SetRegisters(0x1300, std::vector<uint16_t>(16, 2));
  auto form = Form();
  Read(*form);
  const QString before = Cell(form->recentList(), 0, 2);
  ASSERT_EQ(before, QStringLiteral("0.02"));  // from the 0x1300 copy

  // The drive in fault: the first interlock speaks, nothing is read.
  g_DriveFault = 1;
  g_ScopeRunning = 1;
  recorder_->Clear();
  drive_.ClearRequests();
  form::Click(*form, 1847);
  EXPECT_TRUE(form->isEnabled());
  EXPECT_EQ(Texts(), QStringList{U("Mechanical malfunction!")});
  EXPECT_TRUE(Requests().empty());
  g_DriveFault = 0;
  g_ScopeRunning = 0;

  // The model-100 copy fails: the page's message follows, no cell changes.
  drive_.SetRegisters(0x1300, std::vector<uint16_t>(16, 9));
  link_.FailNextAt(3, comm::LinkStatus::Unreachable);
  recorder_->Clear();
  Read(*form);
  ASSERT_FALSE(Texts().isEmpty());
  EXPECT_EQ(Texts().last(), U("Communication Error!"));
  EXPECT_EQ(Cell(form->recentList(), 0, 2), before);
}

// The page's close while its read waits for the drive cuts the read, as the
// shell's frame leaves its forms' work on its close: the frame goes at
// once, the read on the line is abandoned, and nothing of it is said.
TEST_F(AlarmFormTest, ClosingThePageCutsItsReadAndSaysNothing) {
  Project(0, 0);
  drive_.SetUnknownReadsAsZero(true);
  testsupport::HeldLink held(link_);
  held.Open();
  comm::RegisterOps heldOps(held);
  monitor::OpsRegisterReader heldReader(heldOps);
  QMdiArea area;
  area.resize(1100, 800);
  auto* sub = new QMdiSubWindow;
  sub->setAttribute(Qt::WA_DeleteOnClose);
  QPointer<CIARFormView> form = new CIARFormView(0, 0, nullptr, &heldReader);
  sub->setWidget(form);
  area.addSubWindow(sub);
  QPointer<QMdiSubWindow> frame = sub;
  area.show();
  QApplication::processEvents();
  held.Hold([](const comm::LinkRequest&) { return true; });
  form::Click(*form, 1847);
  ASSERT_TRUE(ServeUntil([&] { return held.holding(); }));
  pageview::LeavePage(form);
  frame->close();
  const bool stays = frame->isVisible();
  if (stays) held.LetGo();  // the old way out, so that the case ends
  EXPECT_FALSE(stays) << "the frame waits for the read";
  ASSERT_TRUE(ServeUntil([&] {
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return frame.isNull();
  }));
  EXPECT_TRUE(form.isNull());
  EXPECT_TRUE(held.cut()) << "the read was served out";
  EXPECT_TRUE(Texts().isEmpty()) << Texts().join(u'|').toStdString();
}

// The read is a sequence of exchanges with the drive of its own: its button
// is greyed while another runs and live again after, and nothing else
// starts while the read goes on.
TEST_F(AlarmFormTest, TheReadIsADriveSequenceAndGreysWhileAnotherRuns) {
  Project(0, 0);
  drive::DriveSequence& owner = drive::DriveSequence::Instance();
  owner.ResetForTests();
  auto form = Form();
  auto* read = form::Find<QAbstractButton>(*form, 1847);
  ASSERT_NE(read, nullptr);
  ASSERT_TRUE(read->isEnabled());
  {
    drive::Sequence other = owner.TryAcquire("page transfer");
    ASSERT_TRUE(other);
    EXPECT_FALSE(read->isEnabled());
  }
  EXPECT_TRUE(read->isEnabled());

  // Each of its requests is made with the read's sequence out.
  struct Reader : monitor::IRegisterReader {
    monitor::IRegisterReader& inner;
    std::vector<std::string> running;
    explicit Reader(monitor::IRegisterReader& r) : inner(r) {}
    comm::OpResult Read(monitor::ReadKind kind, uint16_t address, int count) override {
      running.emplace_back(drive::DriveSequence::Instance().Running());
      return inner.Read(kind, address, count);
    }
  } reader(reader_);
  auto watched = Form(&reader);
  Read(*watched);
  ASSERT_FALSE(reader.running.empty());
  for (const std::string& r : reader.running) EXPECT_EQ(r, "alarm read");
  EXPECT_FALSE(owner.Busy());
}

}  // namespace
