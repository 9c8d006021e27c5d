#pragma once
// Shared set-up of the monitor tests (the model tests here, the view tests
// in ui/): a project matching its drive, the fake drive behind the register
// operations, a message recorder, a link that fails chosen exchanges, a link
// that holds an exchange until the test lets it go, and a recorder that
// notes the page's state whenever a message shows.

#include "core/AppGlobals.h"
#include "core/RuntimeFlags.h"
#include "project/ProjectStore.h"
#include "comm/CommSettings.h"
#include "support/FakeDriveLink.h"
#include "comm/RegisterOps.h"
#include "monitor/model/RegisterReader.h"
#include "platform/MessageService.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace monitortest {

using Request = comm::FakeDriveLink::Request;
using comm::requests::Read;

// The fake drive, with chosen exchanges (counted from 1) failing with a
// link status before they reach it.
class FailingLink : public comm::IRegisterLink {
 public:
  explicit FailingLink(comm::FakeDriveLink& drive) : drive_(drive) {}
  void FailAt(int exchange, comm::LinkStatus status) {
    std::lock_guard lock(mutex_);
    failures_[exchange] = status;
  }
  int exchanges() {
    std::lock_guard lock(mutex_);
    return count_;
  }

  // The n-th exchange from now fails.
  void FailNextAt(int n, comm::LinkStatus status);
  // Chosen failures are forgotten.
  void ClearFailures();

  comm::LinkReply Exchange(const comm::LinkRequest& request) override;
  comm::BlockReply WriteBlock(uint16_t start, const std::vector<uint16_t>& values) override {
    return drive_.WriteBlock(start, values);
  }

 private:
  comm::FakeDriveLink& drive_;
  std::mutex mutex_;  // exchanges come from workers
  std::map<int, comm::LinkStatus> failures_;
  int count_ = 0;
};

// A link that holds its next exchange at a gate until the test opens it:
// a read in flight, for as long as the test needs.
class HoldingLink : public comm::IRegisterLink {
 public:
  explicit HoldingLink(comm::IRegisterLink& inner) : inner_(inner) {}
  // The next exchange waits at the gate.
  void HoldNext();
  // True once an exchange waits at the gate (long upper bound).
  bool AwaitHeld(std::chrono::milliseconds bound = std::chrono::seconds(60));
  // Lets the held exchange go on.
  void Release();

  comm::LinkReply Exchange(const comm::LinkRequest& request) override;
  comm::BlockReply WriteBlock(uint16_t start, const std::vector<uint16_t>& values) override {
    return inner_.WriteBlock(start, values);
  }

 private:
  comm::IRegisterLink& inner_;
  std::mutex mutex_;
  std::condition_variable cv_;
  bool holdNext_ = false;
  bool held_ = false;
  bool released_ = false;
};

// The message recorder, which also asks `probe` what the page looks like
// at the moment each message shows (in the thread that shows it).
class ProbingRecorder : public msg::MessageRecorder {
 public:
  explicit ProbingRecorder(std::function<QString()> probe) : probe_(std::move(probe)) {}
  int Present(const msg::Message& m) override;
  // The probe's answers, one per message.
  QStringList probes() const;

 private:
  std::function<QString()> probe_;
  mutable std::mutex mutex_;
  QStringList probes_;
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
    g_DriveConnected = 1;
    runtime::ClearMonitors();
    saved_ = g_SavedPageTexts;
    recorder_ = std::make_unique<msg::MessageRecorder>();
  }
  void TearDown() override {
    recorder_.reset();
    g_SavedPageTexts = saved_;
    g_ProjectModified = 0;
    g_DriveFault = 0;
    g_DriveConnected = 0;
    runtime::ClearMonitors();
    ResetCommSettings();
  }

  // The messages from now on are recorded with the probe's answer.
  ProbingRecorder& ProbeMessages(std::function<QString()> probe) {
    recorder_.reset();
    auto probing = std::make_unique<ProbingRecorder>(std::move(probe));
    ProbingRecorder& r = *probing;
    recorder_ = std::move(probing);
    return r;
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
  HoldingLink holding_{link_};
  comm::RegisterOps holdingOps_{holding_};
  monitor::OpsRegisterReader holdingReader_{holdingOps_};
  comm::RegisterOps ops_{link_};
  monitor::OpsRegisterReader reader_{ops_};
  std::unique_ptr<msg::MessageRecorder> recorder_;
  std::array<QString, kSavedPageTextCount> saved_;
};

}  // namespace monitortest
