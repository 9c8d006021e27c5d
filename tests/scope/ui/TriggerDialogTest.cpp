// The trigger settings dialog offscreen, in both languages: the inverter's
// minimum sample time from F153 (read, unreadable), the value shown in the
// object's unit and stored back in the drive's, the servo variant's
// reserved objects, the mode that enables the value, the checks when an
// edit loses the focus and at OK, and Cancel.
#include "scope/ui/CSOSCSetDlg.h"

#include "comm/CommSettings.h"
#include "comm/RegisterOps.h"
#include "controls/base/FormKit.h"
#include "core/AppGlobals.h"
#include "core/DriveSequence.h"
#include "core/LanguageTexts.h"
#include "core/RuntimeFlags.h"
#include "platform/MessageService.h"
#include "platform/WorkerRunner.h"
#include "project/ProjectNames.h"
#include "support/FakeDriveLink.h"
#include "support/FormDriver.h"
#include "support/HookedLink.h"
#include "support/LanguageRows.h"

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QFile>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace scope;

void TriggerDialogLoadRows(uint8_t productLine, uint8_t language) {
  testsupport::LoadProjectLanguageRows(productLine, language, {"scope.tsv"});
}

class TriggerDialog : public ::testing::TestWithParam<int> {
 protected:
  msg::MessageRecorder messages;
  comm::FakeDriveLink drive;

  uint8_t language() const { return static_cast<uint8_t>(GetParam()); }
  QString T(const char* zh, const char* en) const { return QString::fromUtf8(language() == 0 ? zh : en); }

  void Project(uint16_t model, uint16_t sampleTime, uint8_t object, int32_t value, uint8_t mode) {
    g_LanguageType = language();
    g_DeviceModelCode = model;
    g_ConnectedModelCode = model;
    g_ProductLine = model >= 100 ? 1 : 0;
    g_DriveConnected = 1;
    g_ProtocolMode = 1;
    g_ProjectModified = 0;
    g_ScopeTriggerSampleTime = sampleTime;
    g_ScopeTriggerObject = object;
    g_ScopeTriggerValue = value;
    g_ScopeTriggerMode = mode;
    TriggerDialogLoadRows(g_ProductLine.load(), language());
    comm::SetPauseFunction([](int) {});
  }
  void TearDown() override { comm::SetPauseFunction(nullptr); }

  // F153 as the page reads it before the dialog opens.
  static std::optional<uint16_t> ReadBound(comm::IRegisterLink& link) {
    platform::WorkerRunner worker;
    std::optional<std::optional<uint16_t>> read;
    CSOSCSetDlg::ReadBeforeOpening(worker, &link, [&](std::optional<uint16_t> f153) { read = f153; });
    worker.Join();
    EXPECT_TRUE(read.has_value()) << "the read ended";
    return read.value_or(std::nullopt);
  }

  // Types into an edit and leaves it, as a user does (the focus-out event
  // sent as the window system sends it to an active window).
  static void Leave(CSOSCSetDlg& d, int id, const QString& text) {
    auto* e = kit::FindAs<QLineEdit>(&d, id);
    e->setText(text);
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(e, &out);
  }
};

// F153 = 800: the minimum 125 raises a stored 10; object 0 shows 5000 as
// 50 in 0.01 Hz, and OK unchanged stores 5000 without a change.
TEST_P(TriggerDialog, InverterMinimumAndUnits) {
  Project(100, 10, 0, 5000, 1);
  drive.SetRegister(0x0135, 800);
  CSOSCSetDlg d(nullptr, ReadBound(drive));
  d.show();
  EXPECT_EQ(d.windowTitle(), T("触发设置", "Trigger settings"));
  EXPECT_EQ(form::Text(d, 1114), T("采样时间", "Sample time"));
  EXPECT_EQ(form::Text(d, 1066), QStringLiteral("125"));
  EXPECT_EQ(form::Text(d, 1068), QStringLiteral("1250"));
  EXPECT_EQ(form::Text(d, 1070), QStringLiteral("50"));
  EXPECT_EQ(static_cast<uint16_t>(g_ScopeTriggerSampleTime), 125) << "the raise stays";
  EXPECT_EQ(kit::FindAs<QComboBox>(&d, 1069)->count(), 23);
  EXPECT_EQ(kit::FindAs<QComboBox>(&d, 1071)->itemText(0), T("0:立即触发", "0:Immediate"));
  EXPECT_EQ(kit::FindControl(&d, 1070)->toolTip(), QStringLiteral("0.01Hz （-320～320）"));
  d.accept();
  EXPECT_EQ(d.result(), QDialog::Accepted);
  EXPECT_EQ(static_cast<int32_t>(g_ScopeTriggerValue), 5000);
  EXPECT_EQ(g_ProjectModified.load(), 0);
  EXPECT_EQ(messages.count(), 0u);
}

// F153 unreadable: the read's own message, the minimum of F153 = 800.
TEST_P(TriggerDialog, InverterF153Unreadable) {
  Project(100, 200, 0, 0, 0);
  drive.FailNext(comm::LinkStatus::Unreachable);
  CSOSCSetDlg d(nullptr, ReadBound(drive));
  EXPECT_EQ(d.model().minSampleTime(), 125);
  EXPECT_GE(messages.count(), 1u);
  EXPECT_EQ(form::Text(d, 1066), QStringLiteral("200"));
  EXPECT_FALSE(kit::FindControl(&d, 1070)->isEnabled()) << "mode 0 takes no value";
}

// The F153 read is a sequence of exchanges of its own; while another runs
// it is not made, the dialog says why and opens without the bound, as
// after a failed read.
TEST_P(TriggerDialog, F153ReadIsASequenceAndWaitsForNoOther) {
  Project(100, 10, 0, 0, 0);
  drive.SetRegister(0x0135, 800);
  drive::DriveSequence& owner = drive::DriveSequence::Instance();
  owner.ResetForTests();
  {
    drive::Sequence other = owner.TryAcquire("page transfer");
    ASSERT_TRUE(other);
    CSOSCSetDlg d(nullptr, ReadBound(drive));
    EXPECT_TRUE(drive.Requests().empty());
    ASSERT_EQ(messages.count(), 1u);
    EXPECT_EQ(messages.last().text, T("正在与驱动器通讯，请等待当前操作结束后再试！",
                                      "Communicating with the drive. Please try again when the current "
                                      "operation has ended!"));
    EXPECT_EQ(d.model().minSampleTime(), 125) << "as after a failed read";
    EXPECT_STREQ(owner.Running(), "page transfer");
  }
  // With none running the read is the dialog's sequence.
  messages.Clear();
  std::string during;
  testsupport::HookedLink link(drive, [&] { during = owner.Running(); });
  CSOSCSetDlg d(nullptr, ReadBound(link));
  EXPECT_EQ(during, "scope settings");
  EXPECT_EQ(form::Text(d, 1066), QStringLiteral("125"));
  EXPECT_EQ(messages.count(), 0u);
  EXPECT_FALSE(owner.Busy());
}

// Servo model 2: objects 8 and 9 reserved; mode 1 enables the value; -007
// is taken as -7; 32001 is refused on leaving the edit and again at OK.
TEST_P(TriggerDialog, ServoChecks) {
  Project(2, 20, 0, 35, 0);
  CSOSCSetDlg d(nullptr, ReadBound(drive));
  d.show();
  EXPECT_TRUE(drive.Requests().empty()) << "servos read no F153";
  auto* objects = kit::FindAs<QComboBox>(&d, 1069);
  ASSERT_EQ(objects->count(), 13);
  EXPECT_EQ(objects->itemText(8), T("8:保留", "8:Reserve"));
  EXPECT_EQ(objects->itemText(9), T("9:保留", "9:Reserve"));
  EXPECT_EQ(form::Text(d, 1068), QStringLiteral("2000"));
  EXPECT_FALSE(kit::FindControl(&d, 1070)->isEnabled());
  kit::FindAs<QComboBox>(&d, 1071)->setCurrentIndex(1);
  EXPECT_TRUE(kit::FindControl(&d, 1070)->isEnabled());

  Leave(d, 1070, QStringLiteral("-007"));
  EXPECT_EQ(form::Text(d, 1070), QStringLiteral("-7"));
  EXPECT_EQ(messages.count(), 0u);
  Leave(d, 1070, QStringLiteral("32001"));
  ASSERT_EQ(messages.count(), 1u);
  EXPECT_EQ(messages.last().text, T("触发数值输入值超限，请输入-32000～32000的数据！",
                                    "The Value of trigger value is out of range,Data Range is :-32000～32000!"));
  EXPECT_EQ(form::Text(d, 1070), QStringLiteral("-7"));

  Leave(d, 1066, QStringLiteral("3201"));
  ASSERT_EQ(messages.count(), 2u);
  EXPECT_EQ(messages.last().text,
            T("输入值超限，请输入1～3200的数据！", "The Value is out of range,Data Range is :1～3200!"));
  EXPECT_EQ(form::Text(d, 1066), QStringLiteral("20"));
  Leave(d, 1066, QStringLiteral("0300"));
  EXPECT_EQ(form::Text(d, 1066), QStringLiteral("300"));
  EXPECT_EQ(form::Text(d, 1068), QStringLiteral("30000"));

  kit::FindAs<QLineEdit>(&d, 1070)->setText(QStringLiteral("32001"));
  d.accept();
  EXPECT_NE(d.result(), QDialog::Accepted);
  EXPECT_EQ(messages.last().text, T("触发数值输入范围为-32000～32000！请重新输入！",
                                    "The input range of Trigger numerical is -32000～32000!Please input again!"));
  EXPECT_EQ(form::Text(d, 1070), QStringLiteral("0"));
  EXPECT_EQ(static_cast<int32_t>(g_ScopeTriggerValue), 0);

  kit::FindAs<QLineEdit>(&d, 1070)->setText(QStringLiteral("-12"));
  d.accept();
  EXPECT_EQ(d.result(), QDialog::Accepted);
  EXPECT_EQ(static_cast<int32_t>(g_ScopeTriggerValue), -12);
  EXPECT_EQ(static_cast<uint16_t>(g_ScopeTriggerSampleTime), 300);
  EXPECT_EQ(static_cast<uint8_t>(g_ScopeTriggerMode), 1);
  EXPECT_EQ(g_ProjectModified.load(), 1);
}

// Cancel puts back the sample time and value found; the raise stays. An
// inverter value entered for object 1 (0.1 A) is limited to 3200.
TEST_P(TriggerDialog, CancelAndScaledLimit) {
  Project(100, 10, 1, 250, 2);
  drive.SetRegister(0x0135, 0);  // F153 = 0 stands for 800
  {
    CSOSCSetDlg d(nullptr, ReadBound(drive));
    d.show();
    EXPECT_EQ(form::Text(d, 1070), QStringLiteral("25"));
    Leave(d, 1066, QStringLiteral("900"));
    Leave(d, 1070, QStringLiteral("3201"));
    EXPECT_EQ(messages.last().text, T("触发数值输入值超限，请输入-3200～3200的数据！",
                                      "The Value of trigger value is out of range,Data Range is :-3200～3200!"));
    d.reject();
  }
  EXPECT_EQ(static_cast<uint16_t>(g_ScopeTriggerSampleTime), 125);
  EXPECT_EQ(static_cast<int32_t>(g_ScopeTriggerValue), 250);
  EXPECT_EQ(g_ProjectModified.load(), 0);
  {
    CSOSCSetDlg d(nullptr, ReadBound(drive));
    d.show();
    Leave(d, 1070, QStringLiteral("-3200"));
    d.accept();
    EXPECT_EQ(static_cast<int32_t>(g_ScopeTriggerValue), -32000);
    EXPECT_EQ(g_ProjectModified.load(), 1);
  }
}

INSTANTIATE_TEST_SUITE_P(Languages, TriggerDialog, ::testing::Values(0, 1));

}  // namespace
