/*
 * Builds the surroundings of a cloud test and takes them down again. SetUp copies the built
 * database, opens it, resets the session and the global flags, and then starts a server.
 * StartServer stores the server's address and a raw pointer to the test's database in the
 * process-wide cloud environment, which the code under test reads. TearDown therefore puts a
 * default environment back. The log functions read that same server, so they need a started one.
 */
#include "CloudTestSupport.h"

#include "core/AppGlobals.h"
#include "core/LanguageTexts.h"
#include "core/PlcItems.h"
#include "core/RuntimeFlags.h"
#include "cloud/CloudTransport.h"
#include "cloudsim/Service.h"

#include <QFile>

#include <cstdlib>
#include <mutex>

namespace cloudtest {

std::string Line(const std::string& method, const std::string& path, const std::string& query) {
  return method + " /" + path + " " + query;
}

void CloudFixture::SetUp() {
  const char* bin = std::getenv("VELMORA_BIN_DIR");
  ASSERT_NE(bin, nullptr);
  const QString built = QString::fromUtf8(bin) + QStringLiteral("/Data/Data.db");
  ASSERT_TRUE(QFile::copy(built, QString::fromStdString(dbPath()))) << built.toStdString();
  QFile::setPermissions(QString::fromStdString(dbPath()), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  db_ = std::make_unique<CDbInterface>(QString::fromStdString(dbPath()), QStringLiteral("kvtm7214"));
  ASSERT_NE(db_->InitDB(), 0) << db_->LastError().toStdString();
  rec_ = std::make_unique<msg::MessageRecorder>();
  cloud::ResetCloudSession();
  g_KeepPassword = 1;
  g_LanguageType = 0;
  g_ProductLine = 0;
  g_DeviceModelCode = 0;
  g_ProtocolMode = 1;
  runtime::ClearMonitors();
  g_ParamDownloadMode = 0;
  g_ProjectModified = 0;
  {
    std::lock_guard lock(PlcItemsMutex());
    g_PlcItems.clear();
  }
  cloudsim::ServerOptions options;
  StartServer(options);
}

// Googletest calls this even when an ASSERT ended SetUp early, hence the check for a server.
void CloudFixture::TearDown() {
  cloud::ResetSharedTransport();
  if (server_) server_->Stop();
  server_.reset();
  rec_.reset();
  db_.reset();
  cloud::SetEnvironment(cloud::CloudEnvironment{});
  g_CloudServerUrl.set(QString::fromLatin1(kDefaultCloudServerUrl));
}

// Also serves as a restart within a test: the shared transport goes first, then the old server.
// Demo is forced on, but an SMS code given by the caller stays.
void CloudFixture::StartServer(cloudsim::ServerOptions options) {
  cloud::ResetSharedTransport();
  if (server_) server_->Stop();
  options.demo = true;
  if (options.smsCode.empty()) options.smsCode = "1234";
  server_ = std::make_unique<cloudsim::CloudServer>(options);
  std::string error;
  // Port 0 lets the system pick a free port, so url() is read after Start.
  ASSERT_TRUE(server_->Start(0, &error)) << error;
  cloud::CloudEnvironment env;
  env.db = db_.get();
  env.configPath = QString::fromStdString(configPath());
  g_CloudServerUrl.set(QString::fromStdString(server_->url()));
  env.connectTimeoutMs = 30000;
  env.totalTimeoutMs = 60000;
  cloud::SetEnvironment(env);
}

// Changes a copy of the current environment; a later StartServer sets 60000 again.
void CloudFixture::ShortTotalTimeOut(long ms) {
  cloud::CloudEnvironment env = cloud::Environment();
  env.totalTimeoutMs = ms;
  cloud::SetEnvironment(env);
}

std::vector<std::string> CloudFixture::Lines() const { return server_->RequestLines(); }

void CloudFixture::ClearLines() { server_->ClearRequestLines(); }

// Takes the address while the server still runs. The server object stays, so its log can still be
// asked for.
void CloudFixture::MakeUnreachable() {
  const std::string url = server_->url();
  cloud::ResetSharedTransport();
  server_->Stop();
  g_CloudServerUrl.set(QString::fromStdString(url));
}

void CloudFixture::LogInDemo() {
  g_LoggedIn = 1;
  g_UserName.set(QString::fromLatin1(cloudsim::kDemoUser));
  g_UserPassword.set(QString::fromLatin1(cloudsim::kDemoPassword));
  g_UserRole = 2;
}

// Opens the file through a second connection, so the result shows what was stored, not what db_
// holds. A failed InitDB gives an empty list.
std::vector<USER> CloudFixture::StoredUsers() {
  CDbInterface fresh(QString::fromStdString(dbPath()), QStringLiteral("kvtm7214"));
  std::vector<USER> users;
  if (fresh.InitDB()) fresh.GetFullUser(users);
  return users;
}

QStringList CloudFixture::Texts() const { return rec_->texts(); }

QStringList PageTexts(CDbInterface& db, const char* key, int limit, uint8_t language) {
  langtext::LanguageList list;
  list.Load(db, 0, language);
  QStringList out;
  langtext::FillPageTexts(list.rows(), QString::fromLatin1(key), limit, out);
  return out;
}

}  // namespace cloudtest
