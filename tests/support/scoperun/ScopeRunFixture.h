#pragma once
// The fixture the tests of the oscilloscope's runs share: messages
// recorded, no pauses in the register operations, Chinese texts, an RTU
// connection to a connected drive, no run going; Model() sets the
// connected drive's model and product line.

#include "comm/CommSettings.h"
#include "comm/RegisterOps.h"
#include "core/AppGlobals.h"
#include "core/RuntimeFlags.h"
#include "platform/MessageService.h"
#include "project/ProjectNames.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace scopetest {

class ScopeRunFixture : public ::testing::Test {
 protected:
  msg::MessageRecorder messages;

  void SetUp() override {
    comm::SetPauseFunction([](int) {});
    g_LanguageType = 0;
    g_ProtocolMode = 1;
    g_DriveConnected = 1;
    g_ScopeRunning = 0;
  }
  void TearDown() override { comm::SetPauseFunction(nullptr); }

  static void Model(uint16_t model) {
    g_DeviceModelCode = model;
    g_ConnectedModelCode = model;
    g_ProductLine = model >= 100 ? 1 : 0;
  }
};

}  // namespace scopetest
