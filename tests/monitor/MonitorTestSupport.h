#pragma once
// Shared set-up of the monitor tests: a project matching its drive, the
// fake drive behind the register operations, a message recorder, and a link
// that fails chosen exchanges.

#include "core/AppGlobals.h"
#include "core/RuntimeFlags.h"
#include "project/ProjectStore.h"
#include "comm/CommSettings.h"
#include "support/FakeDriveLink.h"
#include "comm/RegisterOps.h"
#include "monitor/core/RegisterReader.h"
#include "platform/MessageService.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <map>
#include <memory>
#include <vector>

namespace monitortest {

using Request = comm::FakeDriveLink::Request;

inline Request Read(uint16_t address, uint16_t count, uint8_t protocol = 1) {
  Request r;
  r.kind = Request::Kind::Read;
  r.address = address;
  r.countOrValue = count;
  r.protocol = protocol;
  return r;
}

// The fake drive, with chosen exchanges (counted from 1) failing with a
// link status before they reach it.
class FailingLink : public comm::IRegisterLink {
 public:
  explicit FailingLink(comm::FakeDriveLink& drive) : drive_(drive) {}
  void FailAt(int exchange, comm::LinkStatus status) { failures_[exchange] = status; }
  int exchanges() const { return count_; }

  comm::LinkReply Exchange(const comm::LinkRequest& request) override {
    const auto it = failures_.find(++count_);
    if (it == failures_.end()) return drive_.Exchange(request);
    comm::LinkReply r;
    r.status = it->second;
    return r;
  }
  comm::BlockReply WriteBlock(uint16_t start, const std::vector<uint16_t>& values) override {
    return drive_.WriteBlock(start, values);
  }

 private:
  comm::FakeDriveLink& drive_;
  std::map<int, comm::LinkStatus> failures_;
  int count_ = 0;
};

class MonitorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetCommSettings();
    Project(1, 100);
    g_LanguageType = 0;
    g_ProtocolMode = 1;
    g_DtuId.set(QStringLiteral("20240001"));
    g_ProjectModified = 0;
    g_DriveFault = 0;
    saved_ = g_SavedPageTexts;
    recorder_ = std::make_unique<msg::MessageRecorder>();
  }
  void TearDown() override {
    recorder_.reset();
    g_SavedPageTexts = saved_;
    g_ProjectModified = 0;
    ResetCommSettings();
  }

  void Project(uint8_t productLine, uint16_t model) {
    g_ProductLine = productLine;
    g_DeviceModelCode = model;
    g_ConnectedModelCode = model;
  }

  QStringList Texts() const { return recorder_->texts(); }
  std::vector<Request> Requests() const { return drive_.Requests(); }

  comm::FakeDriveLink drive_;
  FailingLink link_{drive_};
  comm::RegisterOps ops_{link_};
  monitor::OpsRegisterReader reader_{ops_};
  std::unique_ptr<msg::MessageRecorder> recorder_;
  std::array<QString, kSavedPageTextCount> saved_;
};

}  // namespace monitortest
