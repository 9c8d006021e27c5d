#pragma once
// The cloud stand-in in-process on a run-time port with its demo account and
// SMS code "1234", a copy of the built parameter database and a config.ini in
// a temporary folder, the cloud environment pointing at them, and a message
// recorder. Every test starts logged out with no DTU chosen.

#include "cloud/CloudSession.h"
#include "cloudsim/CloudServer.h"
#include "nobra/DbInterface.h"
#include "platform/MessageService.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace cloudtest {

// "GET /users/login name=...": the request log line of a request.
std::string Line(const std::string& method, const std::string& path, const std::string& query);

class CloudFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Starts (or restarts) the server with these options (demo and SMS code
  // set unless given) and points the environment at it.
  void StartServer(cloudsim::ServerOptions options);
  // Request lines since the start or the last ClearLines.
  std::vector<std::string> Lines() const;
  void ClearLines();
  // The environment's server URL made unreachable (a stopped server's port).
  void MakeUnreachable();
  // Requests get generous time-outs (a busy machine cannot make them fail);
  // this one makes the total time-out short, for the requests that are
  // meant to run into it.
  void ShortTotalTimeOut(long ms = 400);
  // Logged in as the demo user, as a successful login leaves it.
  void LogInDemo();
  // The user table as stored now.
  std::vector<USER> StoredUsers();
  // The database file and config.ini of the test.
  std::string dbPath() const { return dir_.file("Data.db"); }
  std::string configPath() const { return dir_.file("config.ini"); }
  QStringList Texts() const;  // messages shown so far

  testsupport::TempDir dir_;
  std::unique_ptr<cloudsim::CloudServer> server_;
  std::unique_ptr<CDbInterface> db_;
  std::unique_ptr<msg::MessageRecorder> rec_;
};

// The texts of the page key from the built database in the language.
QStringList PageTexts(CDbInterface& db, const char* key, int limit, uint8_t language);

}  // namespace cloudtest
