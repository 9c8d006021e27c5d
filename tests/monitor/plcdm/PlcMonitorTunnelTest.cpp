// The PLC data monitor through the cloud tunnel to the stand-in's simulated
// PLCs: a float written as its pattern and shown again by a scan pass, the
// other vendor's float as a scaled register, and the exact plcData requests.
#include "support/CommDlgTestSupport.h"

#include "comm/PlcTransfer.h"
#include "core/PlcItems.h"
#include "monitor/plcdm/model/PlcMonitorPage.h"
#include "support/ManualScanClock.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <mutex>
#include "support/ServeUntil.h"
#include "platform/UiExchangeCheck.h"

namespace {

using F = _Struct_PLCARRAY;

F Item(const char* area, const char* number, const char* type, const char* value, const char* decimals) {
  F p;
  p[F::kName] = QStringLiteral("p");
  p[F::kArea] = QString::fromUtf8(area);
  p[F::kAddress] = QString::fromUtf8(number);
  p[F::kDataType] = QString::fromUtf8(type);
  p[F::kAccess] = QStringLiteral("读写");
  p[F::kMinimum] = QStringLiteral("-100.00");
  p[F::kMaximum] = QStringLiteral("100.00");
  p[F::kCurrentValue] = QString::fromUtf8(value);
  p[F::kDecimals] = QString::fromUtf8(decimals);
  return p;
}

// Ends in an ampersand because each expected request appends its own parameters, starting with
// portId.
const std::string kPlc = "GET /orvan/plcData dtuId=20240001&";

class PlcMonitorTunnelTest : public commdlgtest::CloudDlgTest {
 protected:
  void SetUp() override {
    CloudDlgTest::SetUp();
    // The pause hook is process-wide: the no-op keeps transfers from really waiting, and TearDown
    // must put the default back for later tests.
    comm::SetPlcPauseFunction([](int) {});
    commdlgtest::UseProject(301, 3);
    AddPort(4, "DVP");
    g_SavedPageTexts[monitor::kPlcScanPeriodText] = QStringLiteral("1");
  }
  void TearDown() override {
    comm::SetPlcPauseFunction(nullptr);
    runtime::ClearMonitors();
    {
      // The lock lives in its own block so that it is released before the base class tears down.
      std::lock_guard lock(PlcItemsMutex());
      g_PlcItems.clear();
    }
    CloudDlgTest::TearDown();
  }
  static runtime::Interlocks Connected() {
    runtime::Interlocks f;
    f.driveConnected = true;
    return f;
  }
  // Write as the transfer dialog does it: each prepared entry's point.
  void WriteChecked(monitor::PlcMonitorPage& page) {
    // A failed assertion here leaves only this helper, not the test that called it.
    const auto entries = page.PrepareWrite(Connected(), true);
    ASSERT_TRUE(entries);
    comm::PlcTransfer plc(*tunnel_);
    const platform::DirectExchangeScope direct;  // the dialog's worker is the test here
    QStringList failed;
    // Entries are item indexes held as text, and a non-zero result marks the point as failed. The
    // loop goes on after a failure, so FinishWrite gets the full list.
    for (const QString& e : *entries)
      if (plc.Write(e.toInt()) != 0) failed.append(e);
    page.FinishWrite(*entries, true, failed);
    EXPECT_TRUE(failed.isEmpty());
  }
  // The reader captures the fixture and builds a new transfer for each read, so a page holding it
  // must not outlive the test.
  monitor::PlcPointReader Reader() {
    return [this](int index) { return comm::PlcTransfer(*tunnel_).Read(index); };
  }
  // No test here advances this clock, so a started scan makes its first pass and the request
  // counts stay exact.
  testsupport::ManualScanClock clock_;
};

TEST_F(PlcMonitorTunnelTest, AFloatWrittenAsItsPatternScansBackAsTheValue) {
  drivesim::Drive& pk = DriveAt(3, 301);
  {
    std::lock_guard lock(PlcItemsMutex());
    g_PlcItems = {Item("V", "10", "浮点数", "0.1", "2"), Item("V", "20", "16位有符号整数", "0", "")};
  }
  monitor::PlcMonitorPage page(301, Reader(), clock_);
  page.SetChecked(0, true);
  WriteChecked(page);
  // 0.1 goes as the truncated pattern 3DCCCCC0: low word first.
  const auto writes = Lines();
  ASSERT_EQ(writes.size(), 2u);
  // V10 goes to register 110 (6E), the number plus 100. A write carries the value in the length
  // field: 52416 is CCC0, and the next request's 15820 is 3DCC.
  EXPECT_EQ(writes[0], kPlc + "portId=3&isRead=false&dataType=10&isRtu=true&address=6E&length=52416&lcom=6");
  EXPECT_EQ(writes[1], kPlc + "portId=3&isRead=false&dataType=10&isRtu=true&address=6F&length=15820&lcom=6");
  EXPECT_EQ(pk.Register(110), 0xCCC0);
  EXPECT_EQ(pk.Register(111), 0x3DCC);
  {
    std::lock_guard lock(PlcItemsMutex());
    // The write keeps the text as entered; only the scan shows it with two decimals, as 0.10.
    EXPECT_EQ(g_PlcItems[0][F::kCurrentValue], QStringLiteral("0.1"));
  }

  // FFFE is 65534 unsigned and -2 as a signed 16-bit value.
  pk.SetRegister(120, 0xFFFE);
  page.SetChecked(1, true);
  ClearLines();
  ASSERT_EQ(page.StartStop(Connected(), true), monitor::PlcMonitorPage::ScanOutcome::Started);
  // Row 1 is read after row 0, so once it shows its value the whole pass is in.
  ASSERT_TRUE(ServeUntil([&] { return page.RowTexts(1).at(2) == QStringLiteral("-2"); }));
  EXPECT_EQ(page.RowTexts(0).at(2), QStringLiteral("0.10"));
  EXPECT_EQ(page.Colour(0), monitor::PlcCellColour::Green);
  page.StopScan();
  const auto reads = Lines();
  ASSERT_EQ(reads.size(), 2u);
  // The float is read as two registers in one request, although writing it took two requests.
  EXPECT_EQ(reads[0], kPlc + "portId=3&isRead=true&dataType=10&isRtu=true&address=6E&length=2&lcom=3");
  EXPECT_EQ(reads[1], kPlc + "portId=3&isRead=true&dataType=10&isRtu=true&address=78&length=1&lcom=3");
}

TEST_F(PlcMonitorTunnelTest, TheOtherVendorsFloatIsAScaledRegister) {
  drivesim::Drive& dvp = DriveAt(4, 500);
  g_DeviceModelCode = 500;
  g_ConnectedModelCode = 500;
  // SetUp chose port 3; this moves the requests to port 4, where the second PLC was added.
  g_DtuPortId.set(QStringLiteral("4"));
  {
    std::lock_guard lock(PlcItemsMutex());
    g_PlcItems = {Item("D", "10", "浮点数", "1.5", "2")};
  }
  monitor::PlcMonitorPage page(500, Reader(), clock_);
  page.SetChecked(0, true);
  WriteChecked(page);
  // D10 maps to 1000 hex plus 10, and 1.5 with two decimals is stored as 150. Read back, -275 is
  // shown as -2.75.
  EXPECT_EQ(dvp.Register(0x100A), 150);
  dvp.SetRegister(0x100A, static_cast<uint16_t>(-275));
  ASSERT_EQ(page.StartStop(Connected(), true), monitor::PlcMonitorPage::ScanOutcome::Started);
  ASSERT_TRUE(ServeUntil([&] { return page.RowTexts(0).at(2) == QStringLiteral("-2.75"); }));
  page.StopScan();
  EXPECT_EQ(LastLine(), kPlc + "portId=4&isRead=true&dataType=10&isRtu=true&address=100A&length=1&lcom=3");
}

}  // namespace
