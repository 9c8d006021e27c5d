#pragma once
// Shared set-up of the communication tests: the process-wide values reset to
// a matching inverter project with a chosen DTU, a message recorder, and a
// recorder of the pauses the quiet operations take.

#include "core/AppGlobals.h"
#include "comm/CommSettings.h"
#include "comm/RegisterOps.h"
#include "platform/MessageService.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include <memory>
#include <mutex>
#include <vector>

namespace commtest {

inline const QString kDtu = QStringLiteral("20240001");

class CommTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetCommSettings();
    g_LanguageType = 0;
    g_ProductLine = 1;
    g_DeviceModelCode = 100;
    g_ConnectedModelCode = 100;
    g_DtuId.set(kDtu);
    g_DtuPortId.set(QStringLiteral("1"));
    g_ProtocolMode = 1;
    recorder_ = std::make_unique<msg::MessageRecorder>();
    comm::SetPauseFunction([this](int ms) {
      std::lock_guard<std::mutex> lock(pauseMutex_);
      pauses_.push_back(ms);
    });
  }
  void TearDown() override {
    comm::SetPauseFunction(nullptr);
    recorder_.reset();
    ResetCommSettings();
  }

  // Texts of the boxes shown so far.
  QStringList Texts() const { return recorder_->texts(); }
  msg::Message Last() const { return recorder_->last(); }
  std::size_t Shown() const { return recorder_->count(); }
  void ClearMessages() { recorder_->Clear(); }
  std::vector<int> Pauses() {
    std::lock_guard<std::mutex> lock(pauseMutex_);
    return pauses_;
  }
  void ClearPauses() {
    std::lock_guard<std::mutex> lock(pauseMutex_);
    pauses_.clear();
  }

  std::unique_ptr<msg::MessageRecorder> recorder_;
  std::mutex pauseMutex_;
  std::vector<int> pauses_;
};

// "1 2 3" style dump of bytes for failure output.
std::string Hex(const std::vector<uint8_t>& bytes);

}  // namespace commtest
