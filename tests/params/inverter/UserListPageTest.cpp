// The user-defined parameter list: its row commands, the downloads and
// uploads of the checked rows with the exact requests, the messages and
// row colours, the interlocks and broadcast mode, the sheet files and the
// inverter list's add command.
#include "params/inverter/ListTestSupport.h"

#include "comm/ResultCodes.h"

#include "params/inverter/model/InverterListPage.h"
#include "params/inverter/model/UserListPage.h"
#include "params/list/model/ParamList.h"
#include "platform/Sheet.h"
#include "project/ProjectNames.h"
#include "support/TempDir.h"

#include <QFile>
#include <QFileInfo>

#include <tuple>

namespace {

using namespace listtest;
using params::inverter::UserListPage;
using params::inverter::UserRowResult;
using params::list::kCellGreen;
using params::list::kCellWhite;
using params::list::kCellYellow;

// Gives each test a user list page opened on the fixture table and connected to the in-memory
// drive. A test fills rows, runs a transfer through Run() and then compares the drive's requests,
// the recorded messages and the row colours.
class UserListPageTest : public ListTest {
 protected:
  void SetUp() override {
    ListTest::SetUp();
    std::vector<LCINFO> rows = LanguageRows();
    const char* zh[] = {"全选", "反选", "导入", "导出", "上载", "下载", "序号", "功能码", "下载参数值", "读取参数值"};
    // Rows 6 to 9 are the column headings that RowCommandsNumberTheRows expects. The array has ten
    // texts, so the rows from 10 on get a filler.
    for (int i = 0; i < 19; ++i) {
      LCINFO r;
      r.key = QStringLiteral("IPARAUD");
      r.text = i < 10 ? U(zh[i]) : QStringLiteral("备用");
      rows.push_back(r);
    }
    langtext::AppLanguageList().Set(rows);
    page_ = std::make_unique<UserListPage>(&drive_);
    page_->Open(Table());
  }
  void TearDown() override {
    // Cleared here as well, so a broadcast test that stops at a failed ASSERT does not leave the
    // mode on for the next test.
    g_BroadcastMode = 0;
    page_.reset();
    ListTest::TearDown();
  }

  // Rows 0.. of the page get these entries and values, checked.
  void Fill(const std::vector<std::pair<const char*, const char*>>& rows) {
    // The rows must already exist. Column 3 and the rows past the given ones keep their contents,
    // so a test that fills again in a loop replaces only the entries, the values and the checks.
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const int r = static_cast<int>(i);
      page_->SetCell(r, 1, U(rows[i].first));
      page_->SetCell(r, 2, U(rows[i].second));
      page_->SetChecked(r, true);
    }
  }
  // Runs a prepared transfer in place, as the view's worker would.
  bool Run(bool download) {
    // Cleared before the preparation, so that a refusal's message is still there when this returns
    // false and the requests belong to this run alone.
    recorder_->Clear();
    drive_.ClearRequests();
    auto t = download ? page_->PrepareDownload(Facts()) : page_->PrepareUpload(Facts());
    if (!t) return false;
    // Row results are applied as they are reported, so the colours and read values can be checked
    // as soon as this returns.
    page_->Run(*t, [this](const UserRowResult& r) { page_->ApplyRowResult(r); });
    return true;
  }
  std::vector<uint32_t> Colours(int n) const {
    std::vector<uint32_t> out;
    for (int r = 0; r < n; ++r) out.push_back(page_->Row(r).colour);
    return out;
  }

  std::unique_ptr<UserListPage> page_;
};

// Column 0 holds the row's index counted from 0, so inserting or deleting a row has to renumber
// the ones behind it.
TEST_F(UserListPageTest, RowCommandsNumberTheRows) {
  ASSERT_EQ(page_->RowCount(), 20);
  EXPECT_EQ(page_->Cell(19, 0), "19");
  EXPECT_EQ(page_->Columns(), (QStringList{U("序号"), U("功能码"), U("下载参数值"), U("读取参数值")}));
  page_->AddRow();
  EXPECT_EQ(page_->Cell(20, 0), "20");
  page_->SetCell(1, 1, QStringLiteral("F111"));
  // The 20 opening rows and the added one become 22: F111 moves from row 1 to row 2 and the last
  // row now reads 21.
  ASSERT_EQ(page_->InsertRowAfter(0), 1);
  EXPECT_EQ(page_->Cell(2, 1), "F111");
  EXPECT_EQ(page_->Cell(21, 0), "21");
  // Row 21 is the last one, so 22 is already past the end and is refused.
  EXPECT_FALSE(page_->InsertRowAfter(22));
  EXPECT_TRUE(page_->DeleteRow(0));
  EXPECT_EQ(page_->Cell(1, 1), "F111");
  EXPECT_EQ(page_->Cell(1, 0), "1");
  // The same code twice gives two rows, checked, at the end.
  page_->AddParameterRow(QStringLiteral("F113"), QStringLiteral("50.00"));
  page_->AddParameterRow(QStringLiteral("F113"), QStringLiteral("50.00"));
  ASSERT_EQ(page_->RowCount(), 23);
  EXPECT_TRUE(page_->Row(21).checked && page_->Row(22).checked);
  EXPECT_EQ(page_->Cell(22, 0), "22");
  EXPECT_EQ(page_->Cell(22, 2), "50.00");
  page_->SetChecked(1, true);
  // Row 1 and the two added rows are the checked ones, which takes the list from 23 back to 20.
  EXPECT_EQ(page_->DeleteCheckedRows(), 3);
  EXPECT_EQ(page_->RowCount(), 20);
  EXPECT_EQ(page_->Cell(19, 0), "19");

  // Check all on a fully checked list clears every check.
  page_->CheckAll();
  EXPECT_EQ(page_->CheckedCount(), 20);
  page_->CheckAll();
  EXPECT_EQ(page_->CheckedCount(), 0);
  page_->SetChecked(3, true);
  // With only some rows checked the command checks the rest; it clears only when every row is
  // checked already.
  page_->CheckAll();
  EXPECT_EQ(page_->CheckedCount(), 20);
  page_->SetChecked(3, false);
  // Row 3 was the only unchecked row, so it ends up as the only checked one.
  page_->InvertChecks();
  EXPECT_EQ(page_->CheckedCount(), 1);
  EXPECT_TRUE(page_->Row(3).checked);
}

// An entry is a function code or a bare register address. F111 becomes 0x010B, group 1 and number
// 11; "0a34" is FA34 at 0x0A22, because 34 is 0x22; "2000" is taken as the hexadecimal address
// 0x2000. The value is scaled by the record's decimals: 12.345 with two decimals is sent as 1234,
// without the third decimal.
TEST_F(UserListPageTest, DownloadWritesEachCheckedRow) {
  Fill({{"F111", "12.345"}, {"0a34", "2"}, {"2000", "1"}, {"105", "1.5"}});
  page_->SetChecked(3, false);
  page_->SetCell(5, 1, QStringLiteral("F100"));  // not checked: not written
  ASSERT_TRUE(Run(true));
  EXPECT_EQ(Requests(), (std::vector<Request>{Write(0x010B, 1234), Write(0x0A22, 2), Write(0x2000, 1)}))
      << Describe(Requests());
  EXPECT_EQ(Texts(), QStringList{U("参数下载完成!")});
  EXPECT_EQ(Colours(5), (std::vector<uint32_t>{kCellGreen, kCellGreen, kCellGreen, kCellWhite, kCellWhite}));
  // The next download starts from white rows.
  page_->SetChecked(0, false);
  page_->SetChecked(1, false);
  // Rows 0 and 1 were green and take no part in this run, so they are white only because the
  // download resets the colours first.
  ASSERT_TRUE(Run(true));
  EXPECT_EQ(Colours(3), (std::vector<uint32_t>{kCellWhite, kCellWhite, kCellGreen}));
}

TEST_F(UserListPageTest, DownloadStopsAtARefusedRow) {
  struct Case {
    const char* entry;
    const char* value;
    const char* message;
    const char* caption;
  };
  // H005 has a record in the table and is still refused here. "1000" is refused as well, although
  // an upload reads that address. The last two rows exceed a 16-bit word: 70000 directly, and
  // 655.36 because two decimals make it 65536, one above the maximum.
  const Case cases[] = {
      {"", "1", "请输入功能码名称！", "提示"},
      {"10500", "1", "10500为无效地址", "错误"},
      {"H005", "1", "H005为无效地址", "错误"},
      {"F111", "", "请输入下载数据!", "提示"},
      {"F111", "12a", "12a 此数据为无效数据", "错误"},
      {"F111", "1.2.3", "1.2.3 此数据为无效数据", "错误"},
      {"a34", "1", "a34为无效地址", "错误"},
      {"1000", "1", "1000为无效地址", "错误"},
      {"F100", "70000", "数据为无效数据", "错误"},
      {"F111", "655.36", "此数据为无效数据", "错误"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    // The refused row stands between two good ones, which shows both that earlier writes stay and
    // that later rows are skipped. F113 has two decimals, so "5" is sent as 500.
    Fill({{"F113", "5"}, {c.entry, c.value}, {"F100", "7"}});
    ASSERT_TRUE(Run(true));
    // The row before keeps its write and its green; nothing after it is sent.
    EXPECT_EQ(Requests(), std::vector<Request>{Write(0x010D, 500)}) << Describe(Requests());
    EXPECT_EQ(Texts(), QStringList{U(c.message)});
    EXPECT_EQ(recorder_->last().caption, U(c.caption));
    EXPECT_EQ(Colours(3), (std::vector<uint32_t>{kCellGreen, kCellWhite, kCellWhite}));
  }
}

// F105 is read-only in the table, yet its write is sent: here the refusal comes from the drive's
// answer. Error 5 gets a message naming the code as it was typed, in lower case.
TEST_F(UserListPageTest, ARefusedWriteEndsTheDownload) {
  Fill({{"F113", "5"}, {"f105", "1.00"}, {"F100", "7"}});
  drive_.RefuseWrites(0x0105, 5);
  ASSERT_TRUE(Run(true));
  EXPECT_EQ(Requests(), (std::vector<Request>{Write(0x010D, 500), Write(0x0105, 100)})) << Describe(Requests());
  ASSERT_FALSE(Texts().isEmpty());
  EXPECT_EQ(Texts().last(), U("f105功能码不允许修改!"));
  EXPECT_FALSE(Texts().contains(U("参数下载完成!")));
  EXPECT_EQ(Colours(3), (std::vector<uint32_t>{kCellGreen, kCellWhite, kCellWhite}));
  // Any other failure ends it with the write's own message only.
  drive_.RefuseWrites(0x0105, 0);
  // This time the first write gets the exception, so F113 is the only request and F105 is never
  // reached.
  drive_.ExceptionNext(2, 1);
  ASSERT_TRUE(Run(true));
  EXPECT_EQ(Requests(), (std::vector<Request>{Write(0x010D, 500)}));
  EXPECT_EQ(Texts().size(), 1);
  EXPECT_NE(Texts().value(0), U("参数下载完成!"));
  g_LanguageType = 1;
  drive_.RefuseWrites(0x0105, 5);
  ASSERT_TRUE(Run(true));
  EXPECT_EQ(Texts().last(), QStringLiteral("This Function Code f105  not allowed Copy!"));
}

// Function codes take their decimals from the table, so 1205 shows as 12.05 for F111 and 5 as
// 0.005 for F806. The addresses from 0x1000 on have no record and follow formats of their own:
// 1234 at 0x1000 shows as 12.34, 77 at 0x1002 as 7.7, and 0x1005 shows only its low byte in
// hexadecimal, so 0x0203 gives 0x03.
TEST_F(UserListPageTest, UploadShowsEachRowByItsDecimals) {
  drive_.SetRegister(0x010B, 1205);  // F111, 2 decimals
  drive_.SetRegister(0x0806, 5);     // F806, 3 decimals
  drive_.SetRegister(0x1000, 1234);
  drive_.SetRegister(0x1002, 77);
  drive_.SetRegister(0x1005, 0x0203);
  drive_.SetRegister(0x101A, 7);
  drive_.SetRegister(0x101B, 9);
  // The leading F may be left out, with or without a zero in its place, and the hexadecimal digits
  // may be lower case.
  Fill({{"111", ""}, {"0806", ""}, {"1000", ""}, {"1002", ""}, {"1005", ""}, {"101A", ""}, {"101b", ""}});
  ASSERT_TRUE(Run(false));
  EXPECT_EQ(Requests(), (std::vector<Request>{Read(0x010B), Read(0x0806), Read(0x1000), Read(0x1002), Read(0x1005),
                                              Read(0x101A), Read(0x101B)}))
      << Describe(Requests());
  EXPECT_EQ(Texts(), QStringList{U("参数上载成功！")});
  const char* shown[] = {"12.05", "0.005", "12.34", "7.7", "0x03", "7", "9"};
  for (int r = 0; r < 7; ++r) EXPECT_EQ(page_->Cell(r, 3), U(shown[r])) << r;
}

TEST_F(UserListPageTest, AFailedReadTurnsItsRowYellowAndTheUploadGoesOn) {
  drive_.SetRegister(0x010B, 100);
  drive_.SetRegister(0x010D, 200);
  Fill({{"F111", ""}, {"F112", ""}, {"F113", ""}});
  // An earlier value in the read column shows whether a failed read leaves the cell alone.
  page_->SetCell(1, 3, QStringLiteral("old"));
  // F112 (0x010C) is not set: exception 2.
  ASSERT_TRUE(Run(false));
  EXPECT_EQ(Requests(), (std::vector<Request>{Read(0x010B), Read(0x010C), Read(0x010D)}));
  EXPECT_EQ(Texts().last(), U("部分功能码上载失败,底色已修改为黄色,请查看！"));
  // The summary comes last, after what was reported for the failed row, and success must not be
  // announced at all.
  EXPECT_NE(Texts().first(), U("参数上载成功！"));
  // Rows read with success stay white; green marks only downloaded rows.
  EXPECT_EQ(Colours(3), (std::vector<uint32_t>{kCellWhite, kCellYellow, kCellWhite}));
  EXPECT_EQ(page_->Cell(1, 3), "old");
  EXPECT_EQ(page_->Cell(2, 3), "2.00");
  // Read again with success: the yellow goes.
  drive_.SetRegister(0x010C, 50);
  ASSERT_TRUE(Run(false));
  EXPECT_EQ(Texts(), QStringList{U("参数上载成功！")});
  EXPECT_EQ(Colours(3), (std::vector<uint32_t>{kCellWhite, kCellWhite, kCellWhite}));
  EXPECT_EQ(page_->Cell(1, 3), "0.50");
}

// Unlike a failed read, which only colours its row, an entry that gives no address stops the run.
// The third row repeats F111, so a run that went on would show a second read of 0x010B.
TEST_F(UserListPageTest, AnUnresolvableEntryEndsTheUpload) {
  drive_.SetRegister(0x010B, 100);
  // "2000" can be written by a download but not read here, and F999 looks like a code but has no
  // record in the table.
  for (const char* entry : {"2000", "", "F1000", "F999"}) {
    SCOPED_TRACE(entry);
    Fill({{"F111", ""}, {entry, ""}, {"F111", ""}});
    ASSERT_TRUE(Run(false));
    EXPECT_EQ(Requests(), std::vector<Request>{Read(0x010B)});
    EXPECT_EQ(Texts(), QStringList{U(entry) + U("为无效地址")});
    EXPECT_EQ(recorder_->last().caption, U("提示"));
  }
}

TEST_F(UserListPageTest, InterlocksComeInOrder) {
  Fill({{"F111", "1"}});
  using Flags = runtime::Interlocks;
  // Most cases set more than one condition, and the expected message shows which is tested first:
  // the status monitor, then the scope or I/O trace, then a drive fault, then the missing
  // connection.
  const std::pair<std::function<void(Flags&)>, const char*> cases[] = {
      {[](Flags& f) { f.statusMonitorRunning = true; f.scopeRunning = true; f.driveFault = true; },
       "请先停止系统状态监控扫描！"},
      {[](Flags& f) { f.ioTraceRunning = true; f.driveFault = true; f.driveConnected = false; }, "请先停止示波器！"},
      {[](Flags& f) { f.scopeRunning = true; }, "请先停止示波器！"},
      {[](Flags& f) { f.driveFault = true; f.driveConnected = false; }, "驱动器故障！"},
      {[](Flags& f) { f.driveConnected = false; }, "请连接驱动器！"},
  };
  for (const auto& [set, text] : cases) {
    SCOPED_TRACE(text);
    for (bool download : {true, false}) {
      recorder_->Clear();
      // The facts are built anew for each attempt, so the flags of one case do not carry over into
      // the next.
      params::list::ListFacts facts = Facts();
      set(facts.flags);
      EXPECT_FALSE(download ? page_->PrepareDownload(facts) : page_->PrepareUpload(facts));
      EXPECT_EQ(Texts(), QStringList{U(text)});
    }
  }
  EXPECT_TRUE(Requests().empty());
  // No row checked.
  page_->SetChecked(0, false);
  recorder_->Clear();
  // No interlock is set here, so the missing check is what refuses the transfer, with a different
  // message for each direction.
  EXPECT_FALSE(page_->PrepareDownload(Facts()));
  EXPECT_FALSE(page_->PrepareUpload(Facts()));
  EXPECT_EQ(Texts(), (QStringList{U("请选择需要编辑的参数!"), U("请选择需要读取的参数!")}));
}

TEST_F(UserListPageTest, BroadcastModeWritesEveryRowUnansweredAndRefusesUploads) {
  g_BroadcastMode = 1;
  std::vector<std::tuple<int, int, int, int>> sent;
  // Stands in for the serial line and keeps the four bytes of each broadcast; returning 0 reports
  // success.
  page_->SetBroadcastWriter([&sent](int a, int b, int c, int d) {
    sent.emplace_back(a, b, c, d);
    return 0;
  });
  Fill({{"F111", "50"}, {"2001", "3"}});
  ASSERT_TRUE(Run(true));
  EXPECT_TRUE(Requests().empty());
  // Address and value are split into high and low bytes. F111 at 0x010B with "50" gives 5000,
  // which is 0x1388, hence 0x01, 0x0B, 0x13, 0x88.
  EXPECT_EQ(sent, (std::vector<std::tuple<int, int, int, int>>{{0x01, 0x0B, 0x13, 0x88}, {0x20, 0x01, 0, 3}}));
  EXPECT_EQ(Texts(), QStringList{U("参数下载完成!")});
  // No drive answers a broadcast, so no row is confirmed and none turns green.
  EXPECT_EQ(Colours(2), (std::vector<uint32_t>{kCellWhite, kCellWhite}));
  EXPECT_FALSE(Run(false));
  EXPECT_EQ(Texts(), QStringList{U("请先停止广播模式")});
}

// A broadcast whose line would not open (it said so itself) ends the
// download: the rows after it are not sent, and no completion is said.
TEST_F(UserListPageTest, BroadcastWhoseLineWillNotOpenEndsTheDownload) {
  g_BroadcastMode = 1;
  int tries = 0;
  page_->SetBroadcastWriter([&tries](int, int, int, int) {
    ++tries;
    return rc::kOpenFailed;
  });
  Fill({{"F111", "50"}, {"2001", "3"}});
  // The preparation succeeds, so this is true even though the transfer itself fails at its first
  // row.
  ASSERT_TRUE(Run(true));
  EXPECT_EQ(tries, 1);
  // The writer in this test reports nothing itself, so an empty list proves that the page adds
  // neither an error nor a completion message.
  EXPECT_TRUE(Texts().isEmpty()) << Texts().join(u'|').toStdString();
}

TEST_F(UserListPageTest, WithoutATableOnlyRegistersResolve) {
  // Opening again with no records takes away what F111 is looked up in, while "1001" still works
  // as a plain address.
  page_->Open(std::vector<IPARA>{});
  drive_.SetRegister(0x1001, 4);
  Fill({{"1001", ""}, {"F111", ""}});
  ASSERT_TRUE(Run(false));
  EXPECT_EQ(Requests(), std::vector<Request>{Read(0x1001)});
  EXPECT_EQ(Texts(), QStringList{U("F111为无效地址")});
}

TEST_F(UserListPageTest, SheetsRoundTripInBothLanguages) {
  testsupport::TempDir dir;
  for (uint8_t language : {0, 1}) {
    SCOPED_TRACE(int(language));
    g_LanguageType = language;
    // The page is opened under the language being tested and then emptied, so the sheet holds
    // exactly the three rows added below.
    page_->Open(Table());
    while (page_->RowCount() > 0) page_->DeleteRow(0);
    page_->AddParameterRow(QStringLiteral("F111"), QStringLiteral("12.50"));
    page_->AddParameterRow(QStringLiteral("2000"), QStringLiteral("1"));
    // Both kinds of quotation mark have to come back from the file unchanged.
    page_->AddParameterRow(QStringLiteral("0a34"), QStringLiteral("it's \"2\""));
    page_->SetCell(0, 3, QStringLiteral("12.05"));
    const QString path = QString::fromStdString(dir.file("sub/list" + std::to_string(language) + ".xls"));
    recorder_->Clear();
    ASSERT_TRUE(page_->ExportSheet(path));
    EXPECT_TRUE(QFileInfo(path).isWritable());
    platform::SheetBook book;
    ASSERT_TRUE(platform::SheetBook::Load(path, book));
    platform::SheetTable table;
    // The table is called Parameters in both languages; only the headings are translated.
    ASSERT_TRUE(book.Table(QStringLiteral("Parameters"), table));
    EXPECT_EQ(table.rows[0], language == 1 ? (QStringList{"ID", "Parameters", "Download_Parameter", "Read_Parameter"})
                                           : (QStringList{U("序号"), U("功能码"), U("下载参数值"), U("读取参数值")}));
    EXPECT_EQ(table.DataRowCount(), 3);

    // Opening again discards the exported rows, so what is checked below can only come from the
    // file.
    page_->Open(Table());
    ASSERT_TRUE(page_->ImportSheet(path));
    EXPECT_EQ(Texts(), language == 1 ? (QStringList{"Export success!", "Import success!"})
                                     : (QStringList{U("导出成功！"), U("导入成功！")}));
    ASSERT_EQ(page_->RowCount(), 3);
    // Imported rows are numbered from 1, while the page's own commands number from 0.
    EXPECT_EQ(page_->Cell(0, 0), "1");
    EXPECT_EQ(page_->Cell(2, 0), "3");
    EXPECT_EQ(page_->Cell(0, 1), "F111");
    EXPECT_EQ(page_->Cell(0, 2), "12.50");
    EXPECT_EQ(page_->Cell(0, 3), "12.05");
    EXPECT_EQ(page_->Cell(2, 2), U("it's \"2\""));
    // The rows were checked when they were exported, since AddParameterRow checks them, but the
    // check does not come back with the import.
    EXPECT_FALSE(page_->Row(0).checked);
  }
}

TEST_F(UserListPageTest, SheetFailuresChangeNothing) {
  testsupport::TempDir dir;
  // Marks the page, so that the end of the test can show that no failed import replaced its rows.
  page_->SetCell(0, 1, QStringLiteral("F111"));
  // An empty list: only the empty-data message.
  UserListPage empty(&drive_);
  empty.Open(Table());
  while (empty.RowCount() > 0) empty.DeleteRow(0);
  const QString xls = QString::fromStdString(dir.file("a.xls"));
  EXPECT_FALSE(empty.ExportSheet(xls));
  EXPECT_EQ(Texts(), QStringList{U("导出数据为空!")});
  EXPECT_FALSE(QFile::exists(xls));
  // Another extension: nothing written or read.
  recorder_->Clear();
  const QString txt = QString::fromStdString(dir.file("a.txt"));
  EXPECT_FALSE(page_->ExportSheet(txt));
  EXPECT_FALSE(QFile::exists(txt));
  EXPECT_FALSE(page_->ImportSheet(txt));
  EXPECT_EQ(Texts().size(), 2);
  // Garbage, a missing file, a sheet of another layout.
  recorder_->Clear();
  const QString garbage = QString::fromStdString(dir.file("g.xls"));
  // The extension is accepted here and the contents are not; the message is the same as for a file
  // that does not exist.
  ASSERT_TRUE(testsupport::WriteFileBytes(garbage.toStdString(), "not a workbook at all"));
  EXPECT_FALSE(page_->ImportSheet(garbage));
  EXPECT_FALSE(page_->ImportSheet(QString::fromStdString(dir.file("missing.xls"))));
  EXPECT_EQ(Texts(), (QStringList{U("无法打开数据库!"), U("无法打开数据库!")}));
  recorder_->Clear();
  const QString other = QString::fromStdString(dir.file("o.xls"));
  // A readable workbook with the right table name but two of the four columns, so the import gets
  // past opening the file and fails on the layout.
  ASSERT_TRUE(platform::WriteXls(other, {platform::SheetContent::FromTexts(
                                            QStringLiteral("Parameters"), {U("序号"), U("功能码")}, {{"1", "F111"}})}));
  EXPECT_FALSE(page_->ImportSheet(other));
  ASSERT_EQ(Texts().size(), 1);
  EXPECT_TRUE(Texts()[0].startsWith(U("数据库错误!")));
  EXPECT_EQ(page_->RowCount(), 20);
  EXPECT_EQ(page_->Cell(0, 1), "F111");
}

// The proposal carries the first number whose .xls file is not yet in the folder, although the
// proposed name itself has no extension.
TEST_F(UserListPageTest, ProposedNamesCountPastExistingFiles) {
  testsupport::TempDir dir;
  const QString folder = QString::fromStdString(dir.path());
  g_LanguageType = 1;
  EXPECT_EQ(page_->ProposedExportName(folder), "QX71 UD Parameter List1");
  ASSERT_TRUE(testsupport::WriteFileBytes(dir.file("QX71 UD Parameter List1.xls"), "x"));
  EXPECT_EQ(page_->ProposedExportName(folder), "QX71 UD Parameter List2");
  g_LanguageType = 0;
  // The count starts at 1 again, because the file in the folder bears the English name.
  EXPECT_EQ(page_->ProposedExportName(folder), U("QX71自定义参数表1"));
  // The fixture's project is of model 100; with model code 300 the name loses its QX71 prefix.
  g_DeviceModelCode = 300;
  EXPECT_EQ(page_->ProposedExportName(folder), U("自定义参数表1"));
}

TEST_F(UserListPageTest, TheInverterListHandsOverItsCheckedRows) {
  std::vector<std::optional<uint16_t>> words(16, uint16_t{0});
  // Slots 2 and 4 are F111 and F113, both with two decimals, so the words are handed over as 50.00
  // and 12.34.
  words[2] = 5000;
  words[4] = 1234;
  SetImage(Table(), words);
  params::inverter::InverterListPage list(&drive_);
  list.Open(Table());
  EXPECT_TRUE(params::inverter::RowsForUserList(list).empty());
  EXPECT_EQ(Texts(), QStringList{U("请选中参数！")});
  // F113 is checked before F111, yet the result below follows the order of the list and not that
  // of the checks.
  list.list().SetChecked(list.list().RowOfCode(QStringLiteral("F113")), true);
  list.list().SetChecked(list.list().RowOfCode(QStringLiteral("F111")), true);
  const auto rows = params::inverter::RowsForUserList(list);
  EXPECT_EQ(rows, (std::vector<std::pair<QString, QString>>{{"F111", "50.00"}, {"F113", "12.34"}}));
  for (const auto& [code, value] : rows) page_->AddParameterRow(code, value);
  // The page opens with 20 rows, so the two new ones are rows 20 and 21.
  EXPECT_EQ(page_->Cell(21, 1), "F113");
  EXPECT_EQ(page_->Cell(21, 2), "12.34");
}

}  // namespace
