#pragma once
// Shared set-up of the page tests through the cloud tunnel: the cloud
// stand-in in-process (loopback port chosen at run time) with simulated
// drives behind the DTU's ports, the tunnel as the process-wide register
// link, and language rows for the page keys.

#include "pages/engine/model/SettingPage.h"
#include "support/CommDlgTestSupport.h"

#include <cstdint>
#include <memory>

namespace pagetest {

class CloudTunnelTest : public commdlgtest::CloudRegisterTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A new project of the model (servo below 100, else inverter) whose drive
  // sits behind DTU port `port`, connected over the cloud, RTU.
  void NewCloudProject(uint16_t model, int port);

  // The page of a form class over the process-wide link (the tunnel).
  std::unique_ptr<pages::SettingPage> Open(const char* formClass);
};

}  // namespace pagetest
