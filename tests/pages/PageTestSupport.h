#pragma once
// Shared set-up of the page tests: a fresh inverter project of a model whose
// drive is the in-memory fake behind a link that can fail chosen
// operations, language rows for the page keys, and a message recorder.

#include "comm/CommSettings.h"
#include "comm/RegisterOps.h"
#include "core/AppGlobals.h"
#include "core/DeviceModels.h"
#include "core/LanguageTexts.h"
#include "core/RuntimeFlags.h"
#include "pages/engine/model/SettingPage.h"
#include "pages/catalogue/model/Catalogue.h"
#include "pages/inverter/model/InverterPages.h"
#include "pages/servo/model/ServoPages.h"
#include "platform/MessageService.h"
#include "project/ProjectValues.h"
#include "support/FakeDriveLink.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <map>
#include <memory>
#include <mutex>
#include <vector>
#include "support/Utf8.h"

namespace pagetest {

using Request = comm::FakeDriveLink::Request;
using comm::requests::Block;
using comm::requests::Describe;
using comm::requests::Read;
using comm::requests::Write;

// Each box as it came up, with the writes the drive had taken by then.
class BoxesWithWrites : public msg::IMessagePresenter {
 public:
  explicit BoxesWithWrites(const comm::FakeDriveLink& drive) : drive_(drive), previous_(msg::Presenter()) {
    msg::SetPresenter(this);
  }
  ~BoxesWithWrites() override { msg::SetPresenter(previous_); }
  int Present(const msg::Message& m) override {
    std::vector<Request> writes;
    for (const Request& r : drive_.Requests()) {
      if (r.kind == Request::Kind::Write) writes.push_back(r);
    }
    boxes.push_back({m.text, std::move(writes)});
    return msg::FirstButton(m.flags);
  }
  struct Box {
    QString text;
    std::vector<Request> writesBefore;
  };
  std::vector<Box> boxes;

 private:
  const comm::FakeDriveLink& drive_;
  msg::IMessagePresenter* previous_;
};

// The fake drive; the operation number `n` (reads, writes and block writes
// counted together from 1) fails with a link status before it reaches it.
// One operation at a time, as on a real line: a stop let through while
// another thread's read is held before the line waits here for it.
class FailingLink : public comm::IRegisterLink {
 public:
  explicit FailingLink(comm::FakeDriveLink& drive) : drive_(drive) {}
  void FailAt(int n, comm::LinkStatus status) {
    std::lock_guard lock(line_);
    failures_[n] = status;
  }
  // The n-th operation from now fails.
  void FailNextAt(int n, comm::LinkStatus status) {
    std::lock_guard lock(line_);
    failures_[count_ + n] = status;
  }
  void Reset() {
    std::lock_guard lock(line_);
    failures_.clear();
  }

  comm::LinkReply Exchange(const comm::LinkRequest& request) override {
    std::lock_guard lock(line_);
    const auto it = failures_.find(++count_);
    if (it == failures_.end()) return drive_.Exchange(request);
    comm::LinkReply r;
    r.status = it->second;
    return r;
  }
  comm::BlockReply WriteBlock(uint16_t start, const std::vector<uint16_t>& values) override {
    std::lock_guard lock(line_);
    const auto it = failures_.find(++count_);
    if (it == failures_.end()) return drive_.WriteBlock(start, values);
    comm::BlockReply r;
    r.status = it->second;
    return r;
  }

 private:
  comm::FakeDriveLink& drive_;
  std::mutex line_;
  std::map<int, comm::LinkStatus> failures_;
  int count_ = 0;
};

// The model codes of the inverter and servo product lines.
inline const std::vector<uint16_t> kInverterModels = {100, 101, 102, 103, 104, 105, 106, 107, 200};
inline const std::vector<uint16_t> kServoModels = {0, 1, 2};

// Language rows "<key>:<row>" for every row of every page key.
std::vector<LCINFO> LanguageRows();

// The facts of a connected drive with nothing running.
pages::LockFacts Facts();

class PageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetCommSettings();
    runtime::ResetRuntimeState();
    comm::SetPauseFunction([](int) {});
    g_LanguageType = 0;
    langtext::AppLanguageList().Set(LanguageRows());
    NewProject(100);
    g_DriveConnected = 1;
    g_DtuId.set(QStringLiteral("20240001"));
    recorder_ = std::make_unique<msg::MessageRecorder>();
  }
  void TearDown() override {
    recorder_.reset();
    comm::SetPauseFunction(nullptr);
    langtext::AppLanguageList().Clear();
    ResetCommSettings();
    runtime::ResetRuntimeState();
    g_ProjectModified = 0;
  }

  // A new project of the model (servo below 100, else inverter), as New
  // project makes it.
  void NewProject(uint16_t model) {
    const uint8_t line = model < 100 ? 0 : 1;
    project::ProjectValues v = project::CaptureProject();
    project::ApplyProjectDefaults(v);
    v.productLine = line;
    v.modelCode = model;
    project::ApplyModelPreset(v, devmodel::PresetForModel(model, false));
    project::CommitProject(v);
    g_ProductLine = line;
    g_DeviceModelCode = model;
    g_ConnectedModelCode = model;
    g_ProtocolMode = 1;
    g_ProjectModified = 0;
  }

  // A new servo project of the model over a drive that reads the registers
  // it does not hold as zero.
  void NewServoProject(uint16_t model) {
    NewProject(model);
    drive_.SetUnknownReadsAsZero(true);
  }

  // Forgets the requests the drive took and the messages shown.
  void Clear() {
    drive_.ClearRequests();
    recorder_->Clear();
  }

  // `text` typed into the edit `id` of the page and the edit left: the edit
  // then shows `shown`, and `message` is the one message that came up
  // (nullptr: none came up).
  void ExpectEntry(pages::SettingPage& page, int id, const char* text, const char* shown, const char* message) {
    Clear();
    page.SetText(id, U(text));
    page.FocusLost();
    EXPECT_EQ(page.Text(id), U(shown));
    EXPECT_EQ(Texts(), message ? QStringList{U(message)} : QStringList{});
  }

  // The page of a form class, opened over the failing link.
  std::unique_ptr<pages::SettingPage> Open(const char* formClass) {
    const pages::PageDescriptor* spec = pages::FindPage(formClass);
    EXPECT_NE(spec, nullptr) << formClass;
    if (spec == nullptr) return nullptr;
    auto page = std::make_unique<pages::SettingPage>(*spec, g_DeviceModelCode.load(), &link_);
    page->Open();
    return page;
  }

  QStringList Texts() const { return recorder_->texts(); }
  std::vector<Request> Requests() const { return drive_.Requests(); }

  comm::FakeDriveLink drive_;
  FailingLink link_{drive_};
  std::unique_ptr<msg::MessageRecorder> recorder_;
};

}  // namespace pagetest
