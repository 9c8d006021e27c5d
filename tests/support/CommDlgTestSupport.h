#pragma once
// Shared set-up of the communication dialog tests: process-wide values of a
// matching project with the demo DTU chosen, a message recorder, the cloud
// stand-in in-process on a loopback port chosen at run time with simulated
// drives behind the demo DTU's ports, and a recording transfer view.

#include "core/AppGlobals.h"
#include "cloudsim/CloudServer.h"
#include "cloudsim/Service.h"
#include "cloudsim/Store.h"
#include "comm/CloudTunnel.h"
#include "comm/CommSettings.h"
#include "comm/RegisterLink.h"
#include "comm/RegisterOps.h"
#include "comm/transfer/LongTransfer.h"
#include "drivesim/Drive.h"
#include "platform/MessageService.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace commdlgtest {

inline const QString kDtu = QStringLiteral("20240001");

// Values of a project of `model` whose drive is connected, the demo DTU and
// port `port` chosen, RTU, Chinese.
void UseProject(uint16_t model, int port = 1);

class CommDlgTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  QStringList Texts() const { return recorder_->texts(); }
  std::size_t Shown() const { return recorder_->count(); }
  void ClearMessages() { recorder_->Clear(); }

  std::unique_ptr<msg::MessageRecorder> recorder_;
};

// With the cloud stand-in: the demo account, DTU 20240001 with ports 1
// (QX71, model 100), 2 (VT31, model 0), 3 (PK23, model 301); more ports by
// AddPort.
class CloudDlgTest : public CommDlgTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  drivesim::Drive& DriveAt(int port, int model);
  void AddPort(int number, const char* modelName);
  std::vector<std::string> Lines() const { return server_->RequestLines(); }
  void ClearLines() { server_->ClearRequestLines(); }
  std::string LastLine() const;

  std::unique_ptr<cloudsim::CloudServer> server_;
  std::unique_ptr<comm::CloudTunnel> tunnel_;
  std::vector<std::shared_ptr<drivesim::Drive>> held_;
};

// The cloud stand-in for tests of register operations through the tunnel:
// the run-time state reset before and after, no pause between operations;
// UseTunnelAsLink() makes the tunnel the process-wide register link until
// the test ends.
class CloudRegisterTest : public CloudDlgTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  void UseTunnelAsLink();

  std::unique_ptr<comm::ScopedRegisterLink> use_;
};

// A loopback port nobody listens on.
int ClosedPort();

// Records what a transfer shows.
class RecordingView : public comm::ITransferView {
 public:
  void SetProgress(int percent) override;
  void SetPaused() override;
  void SetAnimationTexts(const QString& t1, const QString& t2, const QString& t3) override;
  void SetAnimationRunning(bool running) override;

  std::vector<int> progress() const;
  int paused() const;
  QStringList animationTexts() const;
  std::vector<bool> animation() const;

 private:
  mutable std::mutex mutex_;
  std::vector<int> progress_;
  int paused_ = 0;
  QStringList texts_;
  std::vector<bool> animation_;
};

}  // namespace commdlgtest
