// The PLC data monitor page's dialog-driven commands on the offscreen
// platform, in both languages, against the cloud stand-in's simulated
// PK23 behind the demo DTU's port 3: Add and Edit through the datum dialog,
// a value typed into the value editor, Write and Read through the batch
// transfer dialog (Start, then the run's end), each dialog answered by a
// script that works its controls as a user would.
#include "monitor/ui/MonitorUiSupport.h"

#include "comm/PlcTransfer.h"
#include "controls/CReportCtrl.h"
#include "core/PlcItems.h"
#include "monitor/plcdm/ui/PlcDMForm.h"
#include "params/list/ui/BatchTransferDialog.h"
#include "platform/ui/DialogRunner.h"
#include "support/CommDlgTestSupport.h"
#include "support/FormDriver.h"
#include "support/ManualScanClock.h"

#include <QSignalSpy>

namespace {

using monitorui::CPlcDMFormView;
using F = _Struct_PLCARRAY;

// The datum dialog's controls.
enum : int {
  kType = 2566, kWordZone = 2576, kAddress = 2568, kName = 2569, kUnit = 2571, kAccess = 2570,
  kMin = 2572, kMax = 2573, kDecimals = 2575,
};

class PlcDMDialogsTest : public commdlgtest::CloudDlgTest {
 protected:
  void SetUp() override {
    CloudDlgTest::SetUp();
    if (HasFatalFailure()) return;
    commdlgtest::UseProject(301, 3);
    g_CloudServerUrl.set(QString::fromStdString(server_->url()));
    g_DriveConnected = 1;
    g_LoggedIn = 1;
    g_SavedPageTexts[monitor::kPlcScanPeriodText] = QStringLiteral("5");
    comm::SetPlcPauseFunction([](int) {});
    runtime::ClearMonitors();
    dialogs_ = std::make_unique<dlg::ScriptedDialogs>();
  }
  void TearDown() override {
    dialogs_.reset();
    comm::SetPlcPauseFunction(nullptr);
    runtime::ClearMonitors();
    g_DriveConnected = 0;
    g_LoggedIn = 0;
    g_CloudServerUrl.set(QString());
    langtext::AppLanguageList().Clear();
    {
      std::lock_guard lock(PlcItemsMutex());
      g_PlcItems.clear();
    }
    CloudDlgTest::TearDown();
  }
  void Language(uint8_t lang) {
    g_LanguageType = lang;
    monitoruitest::LoadLanguageRows('S', lang);
  }
  // The next transfer dialog: Start, then the run's end.
  void StartNextTransfer() {
    dialogs_->OnNextDialog([](QDialog& d) {
      auto& run = static_cast<paramsui::BatchTransferDialog&>(d);
      QSignalSpy ended(&run, &paramsui::BatchTransferDialog::runEnded);
      form::Click(run, 1227);
      EXPECT_TRUE(ended.wait(60000));
      EXPECT_TRUE(run.closed());
      return d.result();
    });
  }
  static QString Value(int row) {
    std::lock_guard lock(PlcItemsMutex());
    return row < static_cast<int>(g_PlcItems.size()) ? g_PlcItems[static_cast<std::size_t>(row)][F::kCurrentValue]
                                                     : QString();
  }

  testsupport::ManualScanClock clock_;
  std::unique_ptr<dlg::ScriptedDialogs> dialogs_;
};

TEST_F(PlcDMDialogsTest, AddEditValueWriteAndReadThroughTheirDialogs) {
  drivesim::Drive& pk = DriveAt(3, 301);
  for (uint8_t lang : {0, 1}) {
    SCOPED_TRACE(int(lang));
    Language(lang);
    {
      std::lock_guard lock(PlcItemsMutex());
      g_PlcItems.clear();
    }
    CPlcDMFormView form(301, nullptr, {}, clock_);
    form.resize(1100, 500);
    form.show();
    CReportCtrl* list = form.list();

    // Add: a float at V40, two places, -100.00 to 100.00, read-write.
    dialogs_->OnNextDialog([](QDialog& d) {
      form::Choose(d, kType, 6);
      form::Choose(d, kWordZone, 1);  // V
      form::SetText(d, kAddress, U("40"));
      form::SetText(d, kName, U("temp"));
      form::SetText(d, kUnit, U("C"));
      form::Choose(d, kAccess, 2);
      form::SetText(d, kMin, U("-100.00"));
      form::SetText(d, kMax, U("100.00"));
      form::Choose(d, kDecimals, 3);
      form::Click(d, 1);
      return d.result();
    });
    form::Click(form, 2587);
    ASSERT_EQ(dialogs_->ran().last(), U("CMDateAddDlg"));
    ASSERT_EQ(list->GetItemCount(), 1);
    EXPECT_EQ(list->GetItemText(0, 1), U("temp"));
    EXPECT_EQ(list->GetItemText(0, 4), U("V40"));
    EXPECT_EQ(list->GetItemText(0, 3), lang == 0 ? U("浮点数") : U("Floating point number"));

    // Edit: the dialog opens on the row's fields; a new name.
    list->SetRowStates(0, RS_SELECTED | RS_FOCUSED);
    QString shownName;
    dialogs_->OnNextDialog([&shownName](QDialog& d) {
      shownName = form::Text(d, kName);
      form::SetText(d, kName, U("oil temp"));
      form::Click(d, 1);
      return d.result();
    });
    form::Click(form, 2588);
    EXPECT_EQ(shownName, U("temp"));
    EXPECT_EQ(list->GetItemText(0, 1), U("oil temp"));
    EXPECT_EQ(list->GetItemText(0, 4), U("V40"));

    // The value editor: 1.5 is shown with the point's two places.
    dialogs_->OnNextDialog([](QDialog& d) {
      form::SetText(d, 1932, U("1.5"));
      form::Click(d, 1);
      return d.result();
    });
    form.EditValue(0);
    EXPECT_EQ(dialogs_->ran().last(), U("CIParaSet1"));
    EXPECT_EQ(list->GetItemText(0, 2), U("1.50"));

    // Write: the float's pattern 3FC00000, low word first, at V40-V41.
    pk.SetRegister(140, 0xFFFF);
    pk.SetRegister(141, 0xFFFF);
    form.page().SetChecked(0, true);
    ClearLines();
    StartNextTransfer();
    form::Click(form, 2584);
    EXPECT_EQ(pk.Register(140), 0x0000);
    EXPECT_EQ(pk.Register(141), 0x3FC0);
    EXPECT_EQ(Value(0), U("1.50")) << "the shown value again, not the pattern";
    EXPECT_EQ(Lines().size(), 2u);

    // Read: the PLC's 2.25 (40100000), shown in green.
    pk.SetRegister(140, 0x0000);
    pk.SetRegister(141, 0x4010);
    StartNextTransfer();
    form::Click(form, 2583);
    EXPECT_EQ(list->GetItemText(0, 2), U("2.25"));
    EXPECT_EQ(list->model().CellBackColor(0, 2), 0xA5F92Du);
  }
}

}  // namespace
