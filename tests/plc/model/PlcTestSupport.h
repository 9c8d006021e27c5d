#pragma once
// Shared set-up of the built-in PLC page and dialog tests: a servo project
// of model 0 in Chinese, a message recorder, file choosers answered from a
// queue, a profile and a folder of its own, the in-memory drive (stopped),
// and the long transfer run on it as the transfer dialog runs it.

#include "comm/CommSettings.h"
#include "comm/CloudTunnel.h"
#include "comm/transfer/LongTransfer.h"
#include "core/AppGlobals.h"
#include "core/Interlocks.h"
#include "core/LanguageTexts.h"
#include "core/RuntimeFlags.h"
#include "platform/MessageService.h"
#include "platform/Profile.h"
#include "plc/model/PlcFiles.h"
#include "project/CORVANProject.h"
#include "project/ProjectStore.h"
#include "support/FakeDriveLink.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <deque>
#include <memory>
#include <string>
#include <vector>
#include "support/Utf8.h"

namespace plctest {

using Request = comm::FakeDriveLink::Request;
using comm::requests::Block;
using comm::requests::Describe;
using comm::requests::Read;
using comm::requests::Write;

// File choosers answered in order ("" = Cancel; none queued = Cancel).
class QueuedChooser : public plc::IFileChooser {
 public:
  QString Choose(const plc::FileChoice& c) override {
    asked.push_back(c);
    if (answers.empty()) return QString();
    QString a = answers.front();
    answers.pop_front();
    return a;
  }
  std::deque<QString> answers;
  std::vector<plc::FileChoice> asked;
};

// Records what a transfer shows; nothing to look at here.
class QuietView : public comm::ITransferView {
 public:
  void SetProgress(int) override {}
  void SetPaused() override {}
  void SetAnimationTexts(const QString&, const QString&, const QString&) override {}
  void SetAnimationRunning(bool) override {}
};

// The long transfer of `type` as the transfer dialog fills it from the
// project and the factory values, run on `drive`; its result.
int RunTransfer(int type, comm::IRegisterLink& drive);

class PlcTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetCommSettings();
    runtime::ResetRuntimeState();
    g_LanguageType = 0;
    g_ProductLine = 0;
    g_DeviceModelCode = 0;
    g_ConnectedModelCode = 0;
    g_ProtocolMode = 1;
    g_DriveConnected = 1;
    g_ProjectModified = 0;
    ClearPlcPaths();
    for (int i = 18; i <= 20; ++i) g_SavedPageTexts[i].clear();
    profile_->WriteProfileString(QStringLiteral("Vek_DefaultPath"), QStringLiteral("SPLC_ProjectPath"), Folder());
    recorder_ = std::make_unique<msg::MessageRecorder>();
    drive_.SetUnknownReadsAsZero(true);
    drive_.SetRegister(0x0064, 0);
  }
  void TearDown() override {
    recorder_.reset();
    ClearPlcPaths();
    for (int i = 18; i <= 20; ++i) g_SavedPageTexts[i].clear();
    g_pProject->m_strPath.clear();
    runtime::ResetRuntimeState();
    ResetCommSettings();
    g_LanguageType = 0;
    g_ProjectModified = 0;
  }
  static void ClearPlcPaths() {
    g_pProject->m_strPlcProgramPath.clear();
    g_pProject->m_strPlcImagePath.clear();
    g_pProject->m_strFactoryValueImagePath.clear();
  }

  QString Folder() const { return QString::fromStdString(dir_.path()) + u'/'; }
  QString Path(const std::string& name) const { return QString::fromStdString(dir_.file(name)); }
  bool Write(const std::string& name, const std::string& bytes) {
    return testsupport::WriteFileBytes(dir_.file(name), bytes);
  }
  std::string Bytes(const std::string& name) const { return testsupport::ReadFileBytes(dir_.file(name)); }

  QStringList Texts() const { return recorder_->texts(); }

  int RunTransfer(int type) { return plctest::RunTransfer(type, drive_); }

  static runtime::Interlocks Quiet() {
    runtime::Interlocks f;
    f.driveConnected = true;
    return f;
  }

  testsupport::TempDir dir_;
  // Made with the fixture, so members made from it may keep it.
  std::unique_ptr<platform::Profile> profile_ =
      std::make_unique<platform::Profile>(QStringLiteral("Velmora"), Path("profile.ini"));
  std::unique_ptr<msg::MessageRecorder> recorder_;
  QueuedChooser chooser_;
  comm::FakeDriveLink drive_;
};

}  // namespace plctest
