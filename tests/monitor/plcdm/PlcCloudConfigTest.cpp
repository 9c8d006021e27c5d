// The PLC data monitor's cloud upload and download against the cloud
// stand-in: the exact requests and their order, the same-name question, the
// download's question, and lists that stay as they were when a download is
// declined, empty or malformed.
#include "cloud/CloudTestSupport.h"

#include "cloud/CloudSession.h"
#include "comm/CommSettings.h"
#include "core/AppGlobals.h"
#include "core/RuntimeFlags.h"
#include "cloud/PlcConfigText.h"
#include "monitor/plcdm/model/PlcMonitorPage.h"
#include "cloudsim/Store.h"

namespace {

using cloudtest::Line;
using F = _Struct_PLCARRAY;

// Checks that the point list survives the trip to the cloud and back as text, stored under the
// project file's base name with .csv. The fixture seeds g_PlcItems with two points, one with a
// comma in its name so that quoting matters. Answers to the page's questions are queued in rec_
// before the command that asks them. The tests then compare the request lines, the stored text and
// the global list, and kUser is the account those requests and stored files must name.
const char* kUser = "13800138000";

// Leaves the limits, decimals, remark and value unset. They appear as the run of empty columns
// after N/A in the expected text.
F Point(const QString& name, const QString& type, const QString& area, const QString& address) {
  F p;
  p[F::kName] = name;
  p[F::kDataType] = type;
  p[F::kArea] = area;
  p[F::kAddress] = address;
  p[F::kAccess] = QStringLiteral("读写");
  p[F::kUnit] = QStringLiteral("N/A");
  return p;
}

class PlcCloudConfig : public cloudtest::CloudFixture {
 protected:
  void SetUp() override {
    CloudFixture::SetUp();
    g_ProjectModified = 0;
    std::lock_guard lock(PlcItemsMutex());
    g_PlcItems = {Point(QStringLiteral("q"), QStringLiteral("BOOL"), QStringLiteral("Q"), QStringLiteral("17")),
                  Point(QStringLiteral("a,b"), QStringLiteral("32位有符号整数"), QStringLiteral("V"),
                        QStringLiteral("4"))};
  }
  void TearDown() override {
    {
      std::lock_guard lock(PlcItemsMutex());
      g_PlcItems.clear();
    }
    CloudFixture::TearDown();
  }
  // Returns a copy, so a test can compare whole lists after the lock has been given back.
  static std::vector<F> Items() {
    std::lock_guard lock(PlcItemsMutex());
    return g_PlcItems;
  }
  static bool LoggedIn() { return g_LoggedIn.load() != 0; }
  // The ampersand in the name forces escaping: requests must carry it as %26, while the store's
  // key has it plain.
  const QString path_ = QStringLiteral("/p/Line&1.vpj");
};

TEST_F(PlcCloudConfig, UploadAsksBeforeItReplacesAFileOfTheSameName) {
  monitor::PlcMonitorPage page(300);
  // Three refusals follow, each with its own single cause: no login, no saved project path, and a
  // parameter download in progress.
  EXPECT_FALSE(page.UploadConfig(false, path_));
  EXPECT_EQ(rec_->last().text, QStringLiteral("请先登录！"));
  LogInDemo();
  EXPECT_FALSE(page.UploadConfig(LoggedIn(), QString()));
  EXPECT_EQ(rec_->last().text, QStringLiteral("请先保存工程！"));
  g_ParamDownloadMode = 1;
  EXPECT_FALSE(page.UploadConfig(LoggedIn(), path_));
  EXPECT_EQ(rec_->last().text, QStringLiteral("正在设置参数！"));
  g_ParamDownloadMode = 0;
  // Drops what the login and the refused attempts left behind, so the counts below belong to the
  // upload alone.
  ClearLines();
  rec_->Clear();

  const QString text = cloud::BuildPlcConfigText(Items(), 300).text;
  // The text opens with the number of points, and each row then starts with its index from 0: "2,"
  // for two points, "0,q" for the first and "1,"a,b"" for the second.
  ASSERT_TRUE(text.startsWith(QStringLiteral("2,0,q,BOOL,17,Q,读写,N/A,,,,,,F,1,1\n1,\"a,b\",")));
  ASSERT_TRUE(page.UploadConfig(LoggedIn(), path_));
  EXPECT_EQ(Texts(), QStringList{QStringLiteral("参数配置上传成功！")});
  ASSERT_EQ(Lines().size(), 1u);
  // Quoted: the name with a comma.
  EXPECT_EQ(Lines()[0],
            Line("POST", "users/SetConfigInfo",
                 "UserName=13800138000&ConfigName=Line%261.csv&ConfigInfo=2%2C0%2Cq%2CBOOL%2C17%2CQ%2C%E8%AF%BB%E5%86%99"
                 "%2CN%2FA%2C%2C%2C%2C%2C%2CF%2C1%2C1%0A1%2C%22a%2Cb%22%2C32%E4%BD%8D%E6%9C%89%E7%AC%A6%E5%8F%B7%E6%95"
                 "%B4%E6%95%B0%2C4%2CV%2C%E8%AF%BB%E5%86%99%2CN%2FA%2C%2C%2C%2C%2C%2C68%2C3%2C2%0A"));
  EXPECT_EQ(QString::fromStdString(*server_->store().Config(kUser, "Line&1.csv")), text);

  // The same name again: No ends the command after the first request.
  ClearLines();
  rec_->Answer(msg::kIdNo);
  EXPECT_FALSE(page.UploadConfig(LoggedIn(), path_));
  EXPECT_EQ(rec_->last().text, QStringLiteral("云端服务器已存在同名文件，是否覆盖?"));
  EXPECT_EQ(rec_->last().flags, 0x2034u);
  // The question comes only after the server has answered the first request, so declining still
  // leaves one line.
  EXPECT_EQ(Lines().size(), 1u);

  // Yes deletes the stored file and sends the list again.
  {
    // Shortening the list makes the new text differ from the stored one. Otherwise the last check
    // could not tell a replaced file from the old one.
    std::lock_guard lock(PlcItemsMutex());
    g_PlcItems.pop_back();
  }
  ClearLines();
  rec_->Answer(msg::kIdYes);
  ASSERT_TRUE(page.UploadConfig(LoggedIn(), path_));
  const std::vector<std::string> lines = Lines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], Line("POST", "users/SetConfigInfo",
                           "UserName=13800138000&ConfigName=Line%261.csv&ConfigInfo=1%2C0%2Cq%2CBOOL%2C17%2CQ%2C"
                           "%E8%AF%BB%E5%86%99%2CN%2FA%2C%2C%2C%2C%2C%2CF%2C1%2C1%0A"));
  EXPECT_EQ(lines[1], Line("POST", "users/delConfigFile", "name=13800138000&filename=Line%261.csv"));
  // The repeated upload must equal the refused one byte for byte, now that the delete between them
  // has made room for the name.
  EXPECT_EQ(lines[2], lines[0]);
  EXPECT_EQ(rec_->last().text, QStringLiteral("参数配置上传成功！"));
  EXPECT_EQ(QString::fromStdString(*server_->store().Config(kUser, "Line&1.csv")),
            QStringLiteral("1,0,q,BOOL,17,Q,读写,N/A,,,,,,F,1,1\n"));
}

TEST_F(PlcCloudConfig, DownloadReplacesTheListOnlyWhenAskedAndWhole) {
  LogInDemo();
  const std::vector<F> before = Items();
  // The second row carries a quoted comma in its name, the minimum -5 and the value 3, which the
  // checks at the end look for in the list.
  ASSERT_TRUE(server_->store().AddConfig(kUser, "Line&1.csv",
                                         "2,0,x,BOOL,5,M,读写,N/A,,,,,1,145,2,1\n1,\"y,z\",16位有符号整数,7,V,只读,,"
                                         "-5,5,,r,3,6B,3,1\n"));
  ASSERT_TRUE(server_->store().AddConfig(kUser, "empty.csv", "0,"));
  // Announces three points but holds one row, so taking it over would leave a partial list.
  ASSERT_TRUE(server_->store().AddConfig(kUser, "short.csv", "3,0,x,BOOL,5,M,读写,N/A,,,,,1,145,2,1\n"));
  monitor::PlcMonitorPage page(300);
  ClearLines();
  rec_->Answer(msg::kIdNo);
  // The data is fetched before the question is asked, so a No still shows one request but must
  // leave the list alone.
  EXPECT_FALSE(page.DownloadConfig(LoggedIn(), path_));
  EXPECT_EQ(Lines(), std::vector<std::string>{
                         Line("POST", "users/GetConfigInfo", "UserName=13800138000&ConfigName=Line%261.csv")});
  EXPECT_EQ(rec_->last().text, QStringLiteral("配置下载成功，是否覆盖当前配置?"));
  EXPECT_EQ(Items(), before);

  // The three names stand for a count of zero, a count larger than the rows, and a file the store
  // does not hold. The last must stay last, since the message checked after the loop is the one it
  // leaves.
  for (const char* name : {"/p/empty.vpj", "/p/short.vpj", "/p/missing.vpj"}) {
    rec_->Clear();
    // With Yes as the default answer, the list cannot be kept merely because a question was
    // declined.
    rec_->SetDefaultAnswer(msg::kIdYes);
    EXPECT_FALSE(page.DownloadConfig(LoggedIn(), QString::fromUtf8(name))) << name;
    EXPECT_EQ(Items(), before) << name;
    EXPECT_EQ(page.RowCount(), 2);
  }
  EXPECT_TRUE(rec_->last().text.startsWith(QStringLiteral("下载配置信息失败！"))) << rec_->last().text.toStdString();
  // No declined or failed download so far may mark the project as modified.
  EXPECT_EQ(g_ProjectModified.load(), 0);

  rec_->Answer(msg::kIdYes);
  ASSERT_TRUE(page.DownloadConfig(LoggedIn(), path_));
  const std::vector<F> after = Items();
  ASSERT_EQ(after.size(), 2u);
  EXPECT_EQ(after[1][F::kName], QStringLiteral("y,z"));
  EXPECT_EQ(after[1][F::kMinimum], QStringLiteral("-5"));
  EXPECT_EQ(after[1][F::kCurrentValue], QStringLiteral("3"));
  // The page joins area and address in one column, so area V and address 7 show as V7. This also
  // proves that the page's rows follow the new list.
  EXPECT_EQ(page.RowTexts(1).at(4), QStringLiteral("V7"));
  EXPECT_EQ(g_ProjectModified.load(), 1);
}

TEST_F(PlcCloudConfig, EmptyDownloadSaysSo) {
  LogInDemo();
  ASSERT_TRUE(server_->store().AddConfig(kUser, "empty.csv", "0,"));
  monitor::PlcMonitorPage page(300);
  rec_->Answer(msg::kIdYes);
  EXPECT_FALSE(page.DownloadConfig(LoggedIn(), QStringLiteral("/p/empty.vpj")));
  EXPECT_EQ(rec_->last().text, QStringLiteral("下载数据为空！"));
  EXPECT_EQ(Items().size(), 2u);
}

}  // namespace
