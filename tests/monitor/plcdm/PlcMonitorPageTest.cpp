// The PLC data monitor's model over a fake PLC that answers reads by point:
// the rows beside g_PlcItems, the commands' interlocks and messages, Read
// once and Write around the transfer dialog, the scan on a hand-moved clock
// and the list's files.
#include "monitor/plcdm/model/PlcMonitorPage.h"

#include "comm/CommSettings.h"
#include "core/AppGlobals.h"
#include "core/RuntimeFlags.h"
#include "monitor/plcdm/core/PlcValue.h"
#include "project/ProjectStore.h"
#include "support/ManualScanClock.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QTimer>

#include <condition_variable>
#include <map>
#include <mutex>
#include "support/ServeUntil.h"

namespace {

using monitor::PlcCellColour;
using monitor::PlcMonitorPage;
using F = _Struct_PLCARRAY;
using namespace std::chrono_literals;

// Exercises PlcMonitorPage without a device or real waiting: FakePlc supplies the replies, a
// manual clock decides when a scan's wait ends, and a recorder answers and keeps the messages. The
// points live in the global g_PlcItems, and a page shows rows built from them, so tests fill the
// list first, create the page and then compare both sides. Reads and writes come in pairs, with
// the test playing the transfer dialog between the Prepare and Finish calls. Scans run beside the
// test, which therefore waits for a read, a sleep or a visible row before it checks anything.
F PagePoint(const QString& name, const QString& type, const QString& area, const QString& address,
        const QString& access = QStringLiteral("读写"), const QString& min = QStringLiteral("-100"),
        const QString& max = QStringLiteral("100"), const QString& decimals = QString(),
        const QString& value = QString()) {
  F p;
  p[F::kName] = name;
  p[F::kDataType] = type;
  p[F::kArea] = area;
  p[F::kAddress] = address;
  p[F::kAccess] = access;
  p[F::kUnit] = QStringLiteral("N/A");
  p[F::kMinimum] = min;
  p[F::kMaximum] = max;
  p[F::kDecimals] = decimals;
  p[F::kCurrentValue] = value;
  return p;
}

// A PLC answering reads by point index: the reply's data bytes (from byte
// 3), or a failure; every read is noted. A gate can hold the reads.
class FakePlc {
 public:
  // Replaces any earlier answer for the point. It takes the lock, so a test may change a value
  // while a scan is running.
  void Set(int index, std::vector<uint8_t> data, uint8_t function = 3) {
    std::lock_guard lock(m_);
    data_[index] = {function, std::move(data)};
  }
  void Fail(int index) {
    std::lock_guard lock(m_);
    data_.erase(index);
  }
  std::vector<int> reads() const {
    std::lock_guard lock(m_);
    return reads_;
  }
  // Reads that arrive from now on are still noted, but wait in Read until Release.
  void Hold() {
    std::lock_guard lock(m_);
    held_ = true;
  }
  void Release() {
    std::lock_guard lock(m_);
    held_ = false;
    cv_.notify_all();
  }
  // Waits until n reads in total have begun, and returns at once if they already have. False means
  // that 60 seconds passed first.
  bool AwaitReads(std::size_t n) {
    std::unique_lock lock(m_);
    return cv_.wait_for(lock, 60s, [&] { return reads_.size() >= n; });
  }
  comm::OpResult Read(int index) {
    std::unique_lock lock(m_);
    // Noted and announced before the gate, so AwaitReads can see a read that is still held.
    reads_.push_back(index);
    cv_.notify_all();
    cv_.wait(lock, [this] { return !held_; });
    comm::OpResult r;
    // Looked up after the gate, so an answer set while the read was held is the one returned. A
    // point without an answer fails.
    const auto it = data_.find(index);
    if (it == data_.end()) return r;  // code 2
    r.code = 0;
    // Built byte by byte: g++ -O2 warns falsely on an initializer list
    // followed by an insert.
    const std::vector<uint8_t>& payload = it->second.second;
    // Three bytes go ahead of the data: 1, the function code and the number of data bytes. {0xFF,
    // 0xFE} thus becomes 1, 3, 2, 0xFF, 0xFE.
    r.reply.reserve(3 + payload.size());
    r.reply.push_back(1);
    r.reply.push_back(it->second.first);
    r.reply.push_back(static_cast<uint8_t>(payload.size()));
    for (uint8_t b : payload) r.reply.push_back(b);
    r.payloadLen = r.reply.size();
    return r;
  }
  // The reader keeps a pointer to this object, which must therefore outlive any page that uses it.
  monitor::PlcPointReader Reader() {
    return [this](int index) { return Read(index); };
  }

 private:
  // Guards the answers, the noted reads and the gate, which the test and the reading side share.
  // It is mutable so that the const reads() can lock it.
  mutable std::mutex m_;
  std::condition_variable cv_;
  std::map<int, std::pair<uint8_t, std::vector<uint8_t>>> data_;
  std::vector<int> reads_;
  bool held_ = false;
};

// Owns the fake PLC and the clock as members, so both outlive the pages that the test bodies
// create as locals. Set-up and tear-down clear the monitors, the interlock flags and the list,
// since all of these are global.
class PlcMonitorPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    runtime::ClearMonitors();
    g_LanguageType = 0;
    g_ProjectModified = 0;
    g_ParamDownloadMode = 0;
    g_DriveConnected = 1;
    // The scan tests count on this text: their first wait is expected to last 5 seconds.
    g_SavedPageTexts[monitor::kPlcScanPeriodText] = QStringLiteral("5");
    std::lock_guard lock(PlcItemsMutex());
    g_PlcItems.clear();
  }
  void TearDown() override {
    runtime::ClearMonitors();
    g_DriveConnected = 0;
    g_ParamDownloadMode = 0;
    std::lock_guard lock(PlcItemsMutex());
    g_PlcItems.clear();
  }
  // Changes the global list only. A page that already exists keeps its rows until Reload or
  // Resync.
  static void SetItems(std::vector<F> items) {
    std::lock_guard lock(PlcItemsMutex());
    g_PlcItems = std::move(items);
  }
  // Copies the point under the lock. at() throws on an index past the end instead of reading
  // outside the list.
  static F Item(int i) {
    std::lock_guard lock(PlcItemsMutex());
    return g_PlcItems.at(static_cast<std::size_t>(i));
  }
  static runtime::Interlocks Connected() {
    runtime::Interlocks f;
    f.driveConnected = true;
    return f;
  }
  // Call it after SetItems when the test expects rows, as a new page takes them from the list as
  // it then stands.
  std::unique_ptr<PlcMonitorPage> Page(uint16_t model = 301) {
    return std::make_unique<PlcMonitorPage>(model, plc_.Reader(), clock_);
  }

  FakePlc plc_;
  testsupport::ManualScanClock clock_;
  msg::MessageRecorder messages_;
};

// Points p1 to p5 at even addresses, the number doubled, so that p5 shows as V10.
std::vector<F> Five() {
  std::vector<F> v;
  for (int i = 1; i <= 5; ++i)
    v.push_back(PagePoint(QStringLiteral("p%1").arg(i), QStringLiteral("16位有符号整数"), QStringLiteral("V"),
                      QString::number(i * 2)));
  return v;
}

TEST_F(PlcMonitorPageTest, RowsShowTheTenColumnsOfTheirPoints) {
  SetItems({PagePoint("speed", "16位有符号整数", "V", "100", "读写", "-5", "5", "", "3")});
  auto page = Page();
  ASSERT_EQ(page->RowCount(), 1);
  // The columns are the row number from 1, name, value, type, area with address, access, unit,
  // minimum, maximum and remark. The decimals have no column of their own.
  EXPECT_EQ(page->RowTexts(0), QStringList({"1", "speed", "3", "16位有符号整数", "V100", "读写", "N/A", "-5", "5", ""}));
}

TEST_F(PlcMonitorPageTest, ResyncTakesAListChangedElsewhereButNotNewValues) {
  SetItems(Five());
  auto page = Page();
  page->SetChecked(2, true);
  {
    std::lock_guard lock(PlcItemsMutex());
    g_PlcItems[1][F::kCurrentValue] = QStringLiteral("9");  // a value: not a change of the list
  }
  // A changed value must not count as a changed list, or a running transfer or scan would keep
  // rebuilding the rows and lose the checks.
  EXPECT_FALSE(page->Resync());
  EXPECT_EQ(page->CheckedRows(), std::vector<int>({2}));
  {
    std::lock_guard lock(PlcItemsMutex());
    g_PlcItems[4][F::kRemark] = QStringLiteral("r");
  }
  EXPECT_TRUE(page->Resync());
  EXPECT_EQ(page->RowTexts(4).at(9), "r");
  {
    std::lock_guard lock(PlcItemsMutex());
    g_PlcItems.push_back(PagePoint("added", "BOOL", "M", "9"));
  }
  EXPECT_TRUE(page->Resync());
  EXPECT_EQ(page->RowCount(), 6);
  EXPECT_EQ(page->RowTexts(5).at(1), "added");
  // The previous call has already taken the new row over, so a second one finds nothing to do.
  EXPECT_FALSE(page->Resync());
}

TEST_F(PlcMonitorPageTest, CheckAllUnchecksWhenAllAreCheckedAndInvertFlips) {
  SetItems(Five());
  auto page = Page();
  page->SetChecked(1, true);
  // One row is checked and four are not, so this completes the selection. Only the next call, with
  // all five checked, clears it.
  page->CheckAll();
  EXPECT_EQ(page->CheckedRows(), std::vector<int>({0, 1, 2, 3, 4}));
  page->CheckAll();
  EXPECT_TRUE(page->CheckedRows().empty());
  page->SetChecked(0, true);
  page->InvertChecks();
  EXPECT_EQ(page->CheckedRows(), std::vector<int>({1, 2, 3, 4}));
}

TEST_F(PlcMonitorPageTest, DeletingRowsTwoAndFourOfFiveKeepsTheOthersInOrder) {
  SetItems(Five());
  auto page = Page();
  page->SetChecked(1, true);
  // Rows count from 0, so 1 and 3 are p2 and p4. Removing p2 moves p4 from row 3 to row 2, a shift
  // that the deletion has to allow for.
  page->SetChecked(3, true);
  messages_.Answer(msg::kIdNo);
  EXPECT_FALSE(page->Delete());
  EXPECT_EQ(page->RowCount(), 5);
  EXPECT_EQ(messages_.last().flags, 0x2034u);
  messages_.Answer(msg::kIdYes);
  ASSERT_TRUE(page->Delete());
  ASSERT_EQ(page->RowCount(), 3);
  const char* names[] = {"p1", "p3", "p5"};
  for (int r = 0; r < 3; ++r) {
    EXPECT_EQ(page->RowTexts(r).at(0), QString::number(r + 1));
    EXPECT_EQ(page->RowTexts(r).at(1), QString::fromUtf8(names[r]));
    EXPECT_EQ(Item(r)[F::kName], QString::fromUtf8(names[r]));
  }
  EXPECT_TRUE(page->CheckedRows().empty());
  EXPECT_EQ(g_ProjectModified.load(), 1);
  messages_.Clear();
  // The checks went with the deleted rows, so this call finds nothing selected.
  EXPECT_FALSE(page->Delete());
  EXPECT_EQ(messages_.last().text, "请选中待删除行！");
}

TEST_F(PlcMonitorPageTest, AddGrowsAListOfTenThousandOnceAndThenRefuses) {
  SetItems(std::vector<F>(10000, PagePoint("x", "BOOL", "M", "1")));
  auto page = Page();
  // The limit is tested before the row is added: a list of 10000 still passes and grows to 10001,
  // and the next request is refused.
  ASSERT_TRUE(page->CanAdd());
  page->Add(PagePoint("new", "BOOL", "M", "2", "读写", "", "", "", "stale"));
  EXPECT_EQ(page->RowCount(), 10001);
  EXPECT_EQ(Item(10000)[F::kName], "new");
  // A new point starts without a value, so the "stale" passed in must be dropped.
  EXPECT_TRUE(Item(10000)[F::kCurrentValue].isEmpty());
  EXPECT_EQ(page->RowTexts(10000).at(0), "10001");
  EXPECT_FALSE(page->CanAdd());
  EXPECT_EQ(messages_.last().text, "行数超限！");
}

TEST_F(PlcMonitorPageTest, EditReplacesTheFieldsButKeepsTheValue) {
  SetItems({PagePoint("a", "BOOL", "M", "1", "读写", "", "", "", "1"), PagePoint("", "BOOL", "M", "2")});
  auto page = Page();
  EXPECT_FALSE(page->EditTarget(-1));
  EXPECT_EQ(messages_.last().text, "请选中待编辑数据！");
  g_LanguageType = 1;
  EXPECT_FALSE(page->EditTarget(-1));
  EXPECT_EQ(messages_.last().text, "请选中待编辑数据！");  // Chinese in every language
  // Row 1 exists but its point has an empty name, which is reported as abnormal data and not as a
  // missing selection.
  EXPECT_FALSE(page->EditTarget(1));
  EXPECT_EQ(messages_.last().text, "Data is abnormal, please check!");
  ASSERT_EQ(page->EditTarget(0), 0);
  page->ApplyEdit(0, PagePoint("b", "16位无符号整数", "V", "8", "只读", "0", "9", "", "ignored"));
  EXPECT_EQ(Item(0)[F::kName], "b");
  // The edit carries the value "ignored", but the point keeps the one it had.
  EXPECT_EQ(Item(0)[F::kCurrentValue], "1");
  EXPECT_EQ(page->RowTexts(0).at(4), "V8");
  EXPECT_EQ(page->RowTexts(0).at(2), "1");
}

// One refusal to provoke: the state a command is called in and the message expected in each
// language.
struct Refusal {
  runtime::Interlocks facts;
  bool loggedIn;
  int downloadMode;
  const char* zh;
  const char* en;
};

TEST_F(PlcMonitorPageTest, ReadAndStartRefuseInTheirOrderInBothLanguages) {
  SetItems({PagePoint("a", "BOOL", "M", "1")});
  runtime::Interlocks off;
  runtime::Interlocks scanning = Connected();
  scanning.statusMonitorRunning = true;
  // The cases walk down the checks. The first has no connection, no login, a parameter download
  // and no checked row. Later ones remove the obstacle just reported but leave those after it, so
  // the message shows which check comes first. The running scan is set only in its own case.
  const Refusal cases[] = {
      {off, false, 1, "请连接PLC！", "Please Connect With PLC!"},
      {Connected(), false, 1, "请先登录！", "Please log in first!"},
      {scanning, true, 1, "请先停止监控扫描！", "Please stop monitoring!"},
      {Connected(), true, 1, "正在设置参数！", "Setting parameters!"},
      {Connected(), true, 0, "请选中数据！", "Please select the data!"},
  };
  for (uint8_t lang : {0, 1}) {
    g_LanguageType = lang;
    for (const Refusal& c : cases) {
      // A fresh page has no checked rows, which is what the last case needs to reach the selection
      // message.
      auto page = Page();
      g_ParamDownloadMode = c.downloadMode;
      messages_.Clear();
      EXPECT_FALSE(page->PrepareRead(c.facts, c.loggedIn));
      EXPECT_EQ(messages_.last().text, QString::fromUtf8(lang == 0 ? c.zh : c.en));
      g_ParamDownloadMode = 0;
    }
  }
  g_LanguageType = 0;
  // The second point has neither area nor address. Checking all rows must make both commands
  // refuse before a single read goes out.
  SetItems({PagePoint("a", "BOOL", "M", "1"), PagePoint("b", "BOOL", "", "")});
  auto page = Page();
  page->CheckAll();
  EXPECT_FALSE(page->PrepareRead(Connected(), true));
  EXPECT_EQ(messages_.last().text, "参数异常！");
  EXPECT_EQ(page->StartStop(Connected(), true), PlcMonitorPage::ScanOutcome::Refused);
  EXPECT_EQ(messages_.last().text, "参数异常！");
  EXPECT_TRUE(plc_.reads().empty());
}

TEST_F(PlcMonitorPageTest, ReadOnceShowsFloatsAndColoursCells) {
  // The dialog stores the decoded texts; the page shows them by type.
  SetItems({PagePoint("f", "浮点数", "V", "10", "读写", "0.00", "9.00", "2", "1.50"),
            PagePoint("s", "16位有符号整数", "V", "12", "读写", "-9", "9", "", "-2"),
            PagePoint("bad", "BOOL", "M", "1", "读写", "", "", "", "1")});
  auto page = Page(301);
  page->CheckAll();
  const auto entries = page->PrepareRead(Connected(), true);
  ASSERT_TRUE(entries);
  EXPECT_EQ(*entries, QStringList({"0", "1", "2"}));
  {
    // Plays the transfer dialog, which leaves a float in the list as the decimal text of its
    // 32-bit pattern.
    std::lock_guard lock(PlcItemsMutex());
    g_PlcItems[0][F::kCurrentValue] = QString::number(static_cast<int32_t>(0x40200000));  // 2.5
    g_PlcItems[1][F::kCurrentValue] = QStringLiteral("-2");
  }
  // Entry "2" is passed as failed, so its row must keep the value "1".
  page->FinishRead(*entries, true, {"2"});
  // 0x40200000 is 1.25 * 2 = 2.5, and the point's two decimals make it "2.50". FinishRead puts
  // that text in the list too, in place of the pattern.
  EXPECT_EQ(page->RowTexts(0).at(2), "2.50");
  EXPECT_EQ(Item(0)[F::kCurrentValue], "2.50");
  // Green marks a value that changed, here 1.50 to 2.50. White marks one read back unchanged, and
  // yellow a failed read.
  EXPECT_EQ(page->Colour(0), PlcCellColour::Green);
  EXPECT_EQ(page->Colour(1), PlcCellColour::White);
  EXPECT_EQ(page->Colour(2), PlcCellColour::Yellow);
  EXPECT_EQ(page->RowTexts(2).at(2), "1");
  EXPECT_EQ(g_ProjectModified.load(), 1);
}

TEST_F(PlcMonitorPageTest, WriteChecksEveryRowBeforeAnyPointChanges) {
  SetItems({PagePoint("ok", "16位有符号整数", "V", "1", "读写", "-10", "10", "", "-007"),
            PagePoint("big", "16位有符号整数", "V", "2", "读写", "0", "2.00", "", "2.5"),
            PagePoint("word", "16位有符号整数", "V", "3", "读写", "0", "9", "", "abc")});
  auto page = Page();
  page->SetChecked(0, true);
  page->SetChecked(1, true);
  int refused = -1;
  // 2.5 is above the maximum 2.00. Row 0 passes its own check but must not be converted yet,
  // because a refused write may not leave some points altered.
  EXPECT_FALSE(page->PrepareWrite(Connected(), true, &refused));
  EXPECT_EQ(messages_.last().text, "big 设置超限,请重新输入！");
  EXPECT_EQ(refused, 1);
  EXPECT_EQ(Item(0)[F::kCurrentValue], "-007");  // untouched
  EXPECT_EQ(g_ParamDownloadMode.load(), 0);
  page->SetChecked(1, false);
  page->SetChecked(2, true);
  EXPECT_FALSE(page->PrepareWrite(Connected(), true, &refused));
  // "abc" cannot be read as a number, and the index of its row is reported for the caller to point
  // at.
  EXPECT_EQ(refused, 2);
  page->SetChecked(2, false);
  const auto entries = page->PrepareWrite(Connected(), true);
  ASSERT_TRUE(entries);
  EXPECT_EQ(Item(0)[F::kCurrentValue], "-7");  // the text sent
  // The flag is up from a successful PrepareWrite until FinishWrite, and other commands refuse
  // while it is set. A refused write must leave it at 0.
  EXPECT_EQ(g_ParamDownloadMode.load(), 1);
  page->FinishWrite(*entries, true, {});
  // The list held the sent text "-7" only for the transfer. FinishWrite brings back "-007" as it
  // was typed.
  EXPECT_EQ(Item(0)[F::kCurrentValue], "-007");
  EXPECT_EQ(page->RowTexts(0).at(2), "-007");
  EXPECT_EQ(page->Colour(0), PlcCellColour::White);
  EXPECT_EQ(g_ParamDownloadMode.load(), 0);
}

TEST_F(PlcMonitorPageTest, WriteSendsFloatPatternsAndKeepsTheShownValue) {
  SetItems({PagePoint("f", "浮点数", "V", "10", "读写", "0.00", "9.00", "2", "0.1"),
            PagePoint("ro", "16位有符号整数", "V", "12", "只读", "0", "1", "", "77"),
            PagePoint("fail", "16位有符号整数", "V", "14", "读写", "0", "9", "", "3")});
  auto page = Page(301);
  page->CheckAll();
  const auto entries = page->PrepareWrite(Connected(), true);
  ASSERT_TRUE(entries);
  // The float nearest to 0.1 is 0x3DCCCCCD, but the pattern expected here ends in C0 and is
  // slightly smaller. Replacing the conversion with a plain float cast would therefore fail this
  // check.
  EXPECT_EQ(Item(0)[F::kCurrentValue], QString::number(static_cast<int32_t>(0x3DCCCCC0)));
  // The read-only point is not converted, although its 77 lies above its maximum of 1. It does not
  // block the write either.
  EXPECT_EQ(Item(1)[F::kCurrentValue], "77");
  page->FinishWrite(*entries, true, {"2"});
  EXPECT_EQ(Item(0)[F::kCurrentValue], "0.1");
  EXPECT_EQ(page->Colour(0), PlcCellColour::White);
  EXPECT_EQ(page->Colour(1), PlcCellColour::Plain);  // read-only rows keep their colour
  EXPECT_EQ(page->Colour(2), PlcCellColour::Yellow);
}

TEST_F(PlcMonitorPageTest, WriteToInputAreasIsRefusedForTheMakersModelsOnly) {
  SetItems({PagePoint("in", "16位有符号整数", "AI", "0", "读写", "0", "9", "", "1")});
  {
    auto page = Page(303);
    page->CheckAll();
    int refused = -1;
    EXPECT_FALSE(page->PrepareWrite(Connected(), true, &refused));
    EXPECT_EQ(messages_.last().text, " I/AI区不支持写操作！");
    EXPECT_EQ(refused, 0);
  }
  // The same point and value pass for model 500, so the refusal depends on the model and not on
  // the area alone.
  auto page = Page(500);
  page->CheckAll();
  const auto entries = page->PrepareWrite(Connected(), true);
  EXPECT_TRUE(entries);
  if (entries) page->FinishWrite(*entries, false, {});
}

TEST_F(PlcMonitorPageTest, ScanPassesReadCheckedPointsEachPeriod) {
  SetItems({PagePoint("s", "16位有符号整数", "V", "1", "读写", "", "", "", "0"),
            PagePoint("u", "32位无符号整数", "V", "2", "读写", "", "", "", "131073"),
            PagePoint("off", "BOOL", "M", "1"), PagePoint("bad", "BOOL", "M", "2", "读写", "", "", "", "1")});
  // Row 0 will decode to -2 and row 1 to 2 * 65536 + 1 = 131073. Row 3 gets no answer, so its read
  // fails.
  plc_.Set(0, {0xFF, 0xFE});
  plc_.Set(1, {0x00, 0x01, 0x00, 0x02});
  auto page = Page();
  page->SetChecked(0, true);
  page->SetChecked(1, true);
  page->SetChecked(3, true);
  ASSERT_EQ(page->StartStop(Connected(), true), PlcMonitorPage::ScanOutcome::Started);
  EXPECT_TRUE(runtime::MonitorRunning(runtime::MonitorOwner::PlcMonitor));
  // Row 3 is the last checked row, so once it turns yellow the pass has made its three reads. The
  // unchecked row 2 must not be among them.
  ASSERT_TRUE(ServeUntil([&] { return page->Colour(3) == PlcCellColour::Yellow; }));
  EXPECT_EQ(plc_.reads(), std::vector<int>({0, 1, 3}));
  EXPECT_EQ(page->RowTexts(0).at(2), "-2");
  EXPECT_EQ(page->Colour(0), PlcCellColour::Green);
  EXPECT_EQ(page->RowTexts(1).at(2), "131073");
  EXPECT_EQ(page->Colour(1), PlcCellColour::White);
  EXPECT_EQ(Item(0)[F::kCurrentValue], "-2");
  // The next pass comes five seconds later.
  const auto deadline = clock_.AwaitSleep(1);
  // The scan has to be asleep before the clock moves. As the clock has not moved yet, the wake-up
  // time is exactly one period after the start.
  ASSERT_TRUE(deadline);
  EXPECT_EQ(*deadline - clock_.start(), 5s);
  plc_.Set(0, {0x7F, 0xFF});
  clock_.Advance(5s);
  ASSERT_TRUE(ServeUntil([&] { return page->RowTexts(0).at(2) == "32767"; }));
  // Two passes over three checked rows make six reads.
  EXPECT_EQ(plc_.reads().size(), 6u);
  // Editing the list is refused while the scan runs.
  messages_.Clear();
  EXPECT_FALSE(page->CanAdd());
  EXPECT_FALSE(page->Delete());
  EXPECT_FALSE(page->Import(QStringLiteral("/nonexistent.par")));
  EXPECT_EQ(messages_.texts(), QStringList({"请先停止监控扫描！", "请先停止监控扫描！", "请先停止监控扫描！"}));
  EXPECT_EQ(page->StartStop(Connected(), true), PlcMonitorPage::ScanOutcome::Stopped);
  EXPECT_FALSE(runtime::MonitorRunning(runtime::MonitorOwner::PlcMonitor));
}

TEST_F(PlcMonitorPageTest, ANewPeriodActsDuringTheWait) {
  SetItems({PagePoint("s", "16位有符号整数", "V", "1")});
  plc_.Set(0, {0, 1});
  auto page = Page();
  page->CheckAll();
  ASSERT_EQ(page->StartStop(Connected(), true), PlcMonitorPage::ScanOutcome::Started);
  ASSERT_TRUE(clock_.AwaitSleep(1));
  EXPECT_EQ(page->ValidatePeriod(QStringLiteral("1")), "1");
  // The clock has not been moved, so a second sleep can only mean that the first wait was cut
  // short. It now ends 1 second after the start instead of 5.
  const auto second = clock_.AwaitSleep(2);
  ASSERT_TRUE(second);
  EXPECT_EQ(*second - clock_.start(), 1s);
  page->StopScan();
}

TEST_F(PlcMonitorPageTest, UncheckingEveryRowEndsTheScanWithItsMessage) {
  SetItems({PagePoint("s", "16位有符号整数", "V", "1")});
  plc_.Set(0, {0, 1});
  auto page = Page();
  page->CheckAll();
  ASSERT_EQ(page->StartStop(Connected(), true), PlcMonitorPage::ScanOutcome::Started);
  ASSERT_TRUE(clock_.AwaitSleep(1));
  page->CheckAll();  // unchecks
  // Lets the wait run out, so that the next pass begins and finds no row checked.
  clock_.Advance(5s);
  // Waits for both the end of the scan and the message, so the checks below do not depend on which
  // comes first.
  ASSERT_TRUE(ServeUntil([&] { return !page->scanning() && messages_.count() > 0; }));
  EXPECT_EQ(messages_.last().text, "请选中数据！");
  EXPECT_FALSE(runtime::MonitorRunning(runtime::MonitorOwner::PlcMonitor));
  // A later Start scans again.
  page->CheckAll();
  EXPECT_EQ(page->StartStop(Connected(), true), PlcMonitorPage::ScanOutcome::Started);
  page->StopScan();
}

TEST_F(PlcMonitorPageTest, StopActsWithinOneRequestOfASlowPlc) {
  // Twenty checked rows make a full pass much longer than the two reads allowed after the stop.
  std::vector<F> items(20, PagePoint("s", "16位有符号整数", "V", "1"));
  SetItems(items);
  for (int i = 0; i < 20; ++i) plc_.Set(i, {0, 1});
  auto page = Page();
  page->CheckAll();
  // The gate closes before the scan starts, so the first read is sure to be caught in flight. The
  // release is then queued ahead of StopScan, which does not return until that read has finished.
  plc_.Hold();
  ASSERT_EQ(page->StartStop(Connected(), true), PlcMonitorPage::ScanOutcome::Started);
  ASSERT_TRUE(plc_.AwaitReads(1));
  // The read in flight finishes while Stop waits (Stop serves the events).
  QTimer::singleShot(0, [&] { plc_.Release(); });
  page->StopScan();
  // One read was held, and at most one more may slip out before the stop is noticed.
  EXPECT_LE(plc_.reads().size(), 2u);
  EXPECT_EQ(page->RowTexts(0).at(2), "");  // a stopped pass shows nothing
}

TEST_F(PlcMonitorPageTest, ThePeriodIsCheckedAgainstItsRange) {
  auto page = Page();
  // The cases build on each other: a refused or empty text falls back to the one kept last, so
  // their order matters. 7200.4 is accepted and 7200.5 refused, so the upper limit applies to the
  // rounded number. Empty text falls back without a message.
  struct Case {
    const char* typed;
    const char* kept;
    bool refused;
  } cases[] = {{"7200", "7200", false}, {"7201", "7200", true},   {"70000", "7200", true},
               {"-5", "7200", true},    {"", "7200", false},      {"7200.4", "7200.4", false},
               {"7200.5", "7200.4", true}, {"abc", "7200.4", true}, {"10.6", "10.6", false}};
  for (const Case& c : cases) {
    messages_.Clear();
    EXPECT_EQ(page->ValidatePeriod(QString::fromUtf8(c.typed)), QString::fromUtf8(c.kept)) << c.typed;
    EXPECT_EQ(g_SavedPageTexts[monitor::kPlcScanPeriodText], QString::fromUtf8(c.kept));
    EXPECT_EQ(messages_.count(), c.refused ? 1u : 0u) << c.typed;
  }
  // The kept text retains its fraction, but the scan's period drops it: 10.6 gives 10 seconds and
  // not 11.
  EXPECT_EQ(PlcMonitorPage::PeriodOf(QStringLiteral("10.6")), 10s);
}

TEST_F(PlcMonitorPageTest, FilesRoundTripAndARefusedImportChangesNothing) {
  testsupport::TempDir tmp;
  const QString dirPath = QString::fromStdString(tmp.path());
  SetItems(Five());
  auto page = Page();
  const QString par = dirPath + QStringLiteral("/list.par");
  const QString xls = dirPath + QStringLiteral("/list.xls");
  ASSERT_TRUE(page->Export(par, monitor::PlcSheetColumns(0)));
  ASSERT_TRUE(page->Export(xls, monitor::PlcSheetColumns(1)));
  // Replaces the five exported points with a single other one, so a refused import can be told
  // from one that changed the list.
  SetItems({PagePoint("only", "BOOL", "M", "1")});
  page->Reload();
  g_ProjectModified = 0;
  {
    // The block closes the file, and so flushes it, before the import reads it.
    QFile bad(dirPath + QStringLiteral("/bad.par"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("garbage");
  }
  EXPECT_FALSE(page->Import(dirPath + QStringLiteral("/bad.par")));
  EXPECT_EQ(page->RowCount(), 1);
  EXPECT_EQ(Item(0)[F::kName], "only");
  EXPECT_EQ(g_ProjectModified.load(), 0);
  for (const QString& path : {par, xls}) {
    // Emptied before each import, so the five rows can come only from the file, whichever of the
    // two formats it has.
    SetItems({});
    page->Reload();
    ASSERT_TRUE(page->Import(path)) << path.toStdString();
    ASSERT_EQ(page->RowCount(), 5);
    EXPECT_EQ(page->RowTexts(4).at(1), "p5");
    EXPECT_EQ(page->RowTexts(4).at(4), "V10");
    EXPECT_EQ(g_ProjectModified.load(), 1);
  }
}

}  // namespace
