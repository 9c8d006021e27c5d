// The configuration-file list and the PLC data points of a cloud project
// against the cloud stand-in: the form requests, their preconditions and
// messages, the configuration text, and the add of a data point with its
// limit and lock.

#include "CloudTestSupport.h"

#include "core/AppGlobals.h"
#include "core/PlcItems.h"
#include "core/RuntimeFlags.h"
#include "project/CORVANProject.h"
#include "cloud/ConfigModels.h"
#include "cloud/PlcConfigText.h"
#include "cloudsim/Store.h"

#include <atomic>
#include <mutex>
#include <thread>

namespace {

using namespace cloud;
using cloudtest::Line;

class Config : public cloudtest::CloudFixture {
 protected:
  // Puts the file straight into the server's store, so no request appears in Lines(). A failed
  // ASSERT leaves only this helper, not the calling test.
  void AddConfig(const std::string& name, const std::string& text) {
    ASSERT_TRUE(server_->store().AddConfig("13800138000", name, text));
  }
};

TEST_F(Config, OpenedLoggedOutKeepsThePlaceholdersSilently) {
  ConfigInfoModel m;
  m.Init();
  // The 25 rows are placeholders that Init leaves in place when it may not ask the server.
  EXPECT_EQ(m.rows.size(), 25u);
  EXPECT_TRUE(Lines().empty());
  EXPECT_TRUE(Texts().isEmpty());
  m.Delete(0);
  EXPECT_EQ(Texts(), QStringList{QStringLiteral("请先登录！")});
  // A running scan: silent at opening, refused by the buttons.
  LogInDemo();
  runtime::SetMonitorRunning(runtime::MonitorOwner::PlcMonitor, true);
  ConfigInfoModel s;
  s.Init();
  EXPECT_TRUE(Lines().empty());
  s.Refresh();
  s.Delete(0);
  // One message from the logged-out Delete above, one from Refresh and one from this Delete; the
  // second Init added none.
  EXPECT_EQ(rec_->messages().size(), 3u);
  EXPECT_EQ(rec_->last().text, QStringLiteral("请先停止监控扫描！"));
  runtime::SetMonitorRunning(runtime::MonitorOwner::PlcMonitor, false);
  // The monitor flag is off again by now, so this refusal can only come from the download mode.
  g_ParamDownloadMode = 1;
  s.Refresh();
  EXPECT_EQ(rec_->last().text, QStringLiteral("正在设置参数！"));
}

TEST_F(Config, ListDeleteAndRefresh) {
  AddConfig("线体1.csv", "0,");
  AddConfig("b.csv", "0,");
  LogInDemo();
  ConfigInfoModel m;
  m.Init();
  EXPECT_EQ(Lines(), (std::vector<std::string>{Line("POST", "users/listConfigFile", "name=13800138000")}));
  ASSERT_EQ(m.rows.size(), 2u);
  EXPECT_EQ(m.rows[0], (QStringList{"1", QStringLiteral("线体1.csv")}));
  EXPECT_TRUE(Texts().isEmpty());
  ClearLines();
  m.Delete(0);
  // A successful delete is followed by a new list request, which is why one row is left. The file
  // name travels as percent-encoded UTF-8: 线 becomes %E7%BA%BF, while the plain "1.csv" stays
  // readable.
  EXPECT_EQ(Lines(), (std::vector<std::string>{
                         Line("POST", "users/delConfigFile", "name=13800138000&filename=%E7%BA%BF%E4%BD%931.csv"),
                         Line("POST", "users/listConfigFile", "name=13800138000")}));
  EXPECT_EQ(Texts(), QStringList{QStringLiteral("删除成功！")});
  ASSERT_EQ(m.rows.size(), 1u);
  // With one row left, index 1 lies just past the end and counts as nothing selected.
  m.Delete(1);
  EXPECT_EQ(rec_->last().text, QStringLiteral("请先选中设备！"));
  // A row that exists but has an empty file name gets a message of its own.
  m.rows.push_back(QStringList{"2", ""});
  m.Delete(1);
  EXPECT_EQ(rec_->last().text, QStringLiteral("选中数据异常！"));
  // The name changes in the model alone, so the server finds no such file and its reason is
  // appended to the message. The Refresh below brings back the stored name.
  m.rows[0][1] = "gone.csv";
  m.Delete(0);
  EXPECT_EQ(rec_->last().text, QStringLiteral("配置删除失败！文件不存在 (no such file)"));
  m.Refresh();
  EXPECT_EQ(rec_->last().text, QStringLiteral("配置信息读取成功！"));
  ASSERT_EQ(m.rows.size(), 1u);
  EXPECT_EQ(m.rows[0][1], "b.csv");
}

TEST_F(Config, FailedListKeepsTheRows) {
  LogInDemo();
  ConfigInfoModel m;
  m.rows = {QStringList{"1", "a.csv"}};
  cloudsim::Fault f;
  f.kind = cloudsim::FaultKind::NonJson;
  // The fault spoils one answer. The second failure comes from an account name the server does not
  // accept, not from the fault.
  f.count = 1;
  server_->AddFault(f);
  m.Refresh();
  EXPECT_EQ(rec_->last().text, QStringLiteral("服务器数据解析错误！"));
  EXPECT_EQ(m.rows.size(), 1u);
  g_UserName.set("nobody");
  m.Refresh();
  // Compares the fixed opening of nine characters and leaves the server's reason after it open.
  EXPECT_EQ(rec_->last().text.left(9), QStringLiteral("读取配置信息失败！"));
  // An empty list clears every row.
  LogInDemo();
  m.Refresh();
  EXPECT_TRUE(m.rows.empty());
}

TEST_F(Config, ConfigTextAndFileName) {
  // Either kind of slash ends the folder part, blanks around the name are cut and only the last
  // extension is replaced, so " line.v2.vpj " gives "line.v2.csv".
  EXPECT_EQ(ConfigFileName("/home/u/Line 3.vpj"), "Line 3.csv");
  EXPECT_EQ(ConfigFileName("D:\\work\\ line.v2.vpj "), "line.v2.csv");
  EXPECT_EQ(ConfigFileName("noext"), "noext.csv");
  // The upload's text: the points' fields, then address, area code and
  // width code of their read requests.
  EXPECT_EQ(cloud::BuildPlcConfigText({}, 500).text, "0,");
  // The text opens with the number of points, and each line starts with its index from 0. Two
  // points thus begin "2,0," and the second line "1,". Eleven fields follow, empty ones included,
  // and then the three request values: "2,3,1" for the first point, whose address field is "2".
  _Struct_PLCARRAY a;
  for (int i = 0; i < 11; ++i) a[i] = QString::number(i);
  _Struct_PLCARRAY b;
  b[0] = QStringLiteral("温度");
  EXPECT_EQ(cloud::BuildPlcConfigText({a, b}, 500).text,
            QStringLiteral("2,0,0,1,2,3,4,5,6,7,8,9,10,2,3,1\n1,温度,,,,,,,,,,,0,3,1\n"));
}

TEST_F(Config, UploadStoresThePointsUnderTheProjectName) {
  g_ProjectBlock.m_bProjectOpen = 1;
  g_ProductLine = 1;
  ConfigInfoModel m;
  m.Upload("/p/Line&1.vpj");
  EXPECT_EQ(Texts(), QStringList{QStringLiteral("请打开或新建PLC工程！")});  // before the login check
  g_ProductLine = 2;
  g_DeviceModelCode = 500;
  m.Upload("/p/Line&1.vpj");
  EXPECT_EQ(rec_->last().text, QStringLiteral("请先登录！"));
  LogInDemo();
  {
    std::lock_guard lock(PlcItemsMutex());
    // The name holds '=' and '&' on purpose: sent unescaped, they would split the form body into
    // wrong fields.
    g_PlcItems.push_back(CloudConfigRecord(DatumResult{1, 6, 2, 0, 0, "10", "a=b&c", "", "0", "1", ""}, 500, 0));
  }
  rec_->Clear();
  ClearLines();
  m.Upload("/p/Line&1.vpj");
  EXPECT_EQ(Texts(), QStringList{QStringLiteral("参数配置上传成功！")});
  ASSERT_EQ(Lines().size(), 2u);
  // The address of M10 is written in hexadecimal: 80A is 0x800 plus 10. The comparison with the
  // stored text below shows that the server gets back the same characters after decoding.
  EXPECT_EQ(Lines()[0], Line("POST", "users/SetConfigInfo",
                             "UserName=13800138000&ConfigName=Line%261.csv&ConfigInfo=1%2C0%2Ca%3Db%26c%2CBOOL%2C10%2CM%2C"
                             "%E8%AF%BB%E5%86%99%2C%2C0%2C1%2C0%2C%2C%2C80A%2C2%2C1%0A"));
  const auto stored = server_->store().Config("13800138000", "Line&1.csv");
  ASSERT_TRUE(stored.has_value());
  EXPECT_EQ(QString::fromStdString(*stored), QStringLiteral("1,0,a=b&c,BOOL,10,M,读写,,0,1,0,,,80A,2,1\n"));
  EXPECT_EQ(Lines().back(), Line("POST", "users/listConfigFile", "name=13800138000"));
  ASSERT_EQ(m.rows.size(), 1u);
  // A second upload meets the stored file.
  m.Upload("/p/Line&1.vpj");
  EXPECT_EQ(rec_->last().text, QStringLiteral("参数配置上传失败！已存在同名的文件 (a file with the same name exists)"));
  // A point without an address in the project's model: refused, nothing sent.
  {
    std::lock_guard lock(PlcItemsMutex());
    g_PlcItems.back()[_Struct_PLCARRAY::kAddress] = "30000";
  }
  ClearLines();
  // Uses a new file name, so the refusal cannot be the one for a name already stored.
  m.Upload("/p/Line&2.vpj");
  EXPECT_EQ(rec_->last().text, QStringLiteral("第1行数据的地址超出范围！"));
  EXPECT_TRUE(Lines().empty());
  // SetUp does not reset the open-project flag, so it has to be cleared here or later tests would
  // start with an open project.
  g_ProjectBlock.m_bProjectOpen = 0;
  g_ProductLine = 0;
  g_DeviceModelCode = 0;
}

TEST_F(Config, CheckMarks) {
  CloudConfigModel m;
  m.Init();
  ASSERT_EQ(m.rows.size(), 25u);
  EXPECT_EQ(m.rows[0].size(), 8);
  // One mark among unmarked rows makes CheckAll mark all 25; when all are marked already, the same
  // call clears them.
  m.checks[3] = true;
  m.CheckAll();
  EXPECT_EQ(std::count(m.checks.begin(), m.checks.end(), true), 25);
  m.CheckAll();
  EXPECT_EQ(std::count(m.checks.begin(), m.checks.end(), true), 0);
  m.checks[0] = true;
  m.InvertChecks();
  EXPECT_FALSE(m.checks[0]);
  EXPECT_TRUE(m.checks[1]);
  // The widths follow the given total: half of 1304 turns the 250 of column 1 into 125.
  EXPECT_EQ(CloudConfigModel::ColumnWidths(1304), (std::vector<int>{60, 250, 160, 100, 100, 100, 120, 120}));
  EXPECT_EQ(CloudConfigModel::ColumnWidths(652)[1], 125);
}

TEST_F(Config, AddedPointsShowTheWholeList) {
  {
    std::lock_guard lock(PlcItemsMutex());
    g_PlcItems.push_back(MonitorRecord(DatumResult{5, 0, 1, 1, 0, "200", "old", "", "0", "1", ""}, 500, 0));
  }
  CloudConfigModel m;
  m.Init();
  EXPECT_EQ(m.rows[0], (QStringList{"1", "", "", "", "", "", "", ""}));  // existing points not shown yet
  ASSERT_TRUE(m.AddPoint(DatumResult{1, 6, 1, 0, 0, "10", "lamp", "", "0", "1", "note"}, 500, 0));
  EXPECT_EQ(g_ProjectModified.load(), 1);
  // The first added point replaces the 25 placeholders with the real list, the point that was
  // there before included.
  ASSERT_EQ(m.rows.size(), 2u);
  // Both points were given an empty unit, yet the one built by MonitorRecord shows "N/A" while the
  // added one stays empty.
  EXPECT_EQ(m.rows[0], (QStringList{"1", "old", QStringLiteral("32位有符号整数"), "D200", QStringLiteral("只读"), "N/A",
                                    "0", "1"}));
  EXPECT_EQ(m.rows[1], (QStringList{"2", "lamp", "BOOL", "M10", QStringLiteral("只读"), "", "0", "1"}));
  std::lock_guard lock(PlcItemsMutex());
  EXPECT_EQ(g_PlcItems.back()[_Struct_PLCARRAY::kRemark], "note");
  EXPECT_TRUE(g_PlcItems.back()[_Struct_PLCARRAY::kCurrentValue].isEmpty());
}

TEST_F(Config, AddIsRefusedWhenTheListIsFull) {
  {
    std::lock_guard lock(PlcItemsMutex());
    // Starts one entry above the limit; the refused add must change neither the list nor the
    // modified flag.
    g_PlcItems.resize(kMaxPlcItems + 1);
  }
  CloudConfigModel m;
  m.Init();
  EXPECT_FALSE(m.AddPoint(DatumResult{2, 0, 1, 1, 0, "1", "x", "", "0", "1", ""}, 500, 0));
  EXPECT_EQ(Texts(), QStringList{QStringLiteral("行数超限！")});
  EXPECT_EQ(g_ProjectModified.load(), 0);
  std::lock_guard lock(PlcItemsMutex());
  EXPECT_EQ(g_PlcItems.size(), kMaxPlcItems + 1);
}

TEST_F(Config, AddsWhileAScanReadsTheList) {
  // A scan thread reading every point under the list's lock while points are
  // added (the sanitizer build catches a race).
  std::atomic<bool> stop{false};
  std::thread scan([&] {
    while (!stop) {
      std::lock_guard lock(PlcItemsMutex());
      // The scan also writes into the points, so it conflicts with a reader of the list as well as
      // with an add.
      for (_Struct_PLCARRAY& p : g_PlcItems) p[_Struct_PLCARRAY::kCurrentValue] = p[_Struct_PLCARRAY::kName];
    }
  });
  CloudConfigModel m;
  m.Init();
  for (int i = 0; i < 200; ++i)
    ASSERT_TRUE(m.AddPoint(DatumResult{2, 0, 1, 1, 0, QString::number(i), QString::number(i), "", "0", "1", ""}, 500, 0));
  // The flag has to be set before join, since the scan loop ends on nothing else.
  stop = true;
  scan.join();
  EXPECT_EQ(m.rows.size(), 200u);
}

}  // namespace
