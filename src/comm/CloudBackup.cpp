#include "comm/CloudBackup.h"

#include "comm/CommMessages.h"
#include "comm/CommSettings.h"
#include "comm/RegisterOps.h"
#include "comm/ResultCodes.h"
#include "core/DriveSequence.h"

#include <mutex>

namespace comm {

namespace {
std::mutex g_userMutex;
std::function<QString()> g_userSource;
}  // namespace

void SetCloudUserNameSource(std::function<QString()> source) {
  std::lock_guard<std::mutex> lock(g_userMutex);
  g_userSource = std::move(source);
}

QString CloudUserName() {
  std::function<QString()> f;
  {
    std::lock_guard<std::mutex> lock(g_userMutex);
    f = g_userSource;
  }
  return f ? f() : QString();
}

CloudBackup::BackupResult CloudBackup::Run(bool backup, const QString& text) {
  if (!ProjectMatchesDrive()) {
    commtext::Say(commtext::TypeMismatch());
    return {rc::kFailed, {}};
  }
  const QString dtuId = g_DtuId.get();
  if (dtuId.isEmpty()) {
    commtext::Say(commtext::NoDtu());
    return {rc::kFailed, {}};
  }
  platform::HttpFields fields = {
      {"name", CloudUserName().toUtf8().toStdString()},
      {"dtuId", dtuId.toUtf8().toStdString()},
      {"portId", g_DtuPortId.get().toUtf8().toStdString()},
  };
  if (backup) fields.push_back({"filename", std::string()});
  else fields.push_back({"csv", text.toUtf8().toStdString()});
  CloudAnswer a;
  {
    // The server reads the drive (a backup) or writes it (a restore): the
    // request takes its turn on the line as every request to the drive
    // does, and a backup is cut on the wire as any read is.
    const drive::Turn turn = drive::DriveSequence::Instance().Enter(backup ? drive::Access::Read : drive::Access::Write);
    if (!turn) return {rc::kFailed, {}};  // abandoned unsent: the cut's failure, unsaid
    a = tunnel_.PostForm(backup ? "orvan/backupConf" : "orvan/restore1", fields, true, backup);
  }
  if (a.abandoned) return {rc::kFailed, {}};
  if (a.status == CloudAnswer::Status::Unreachable) {
    commtext::Say(commtext::Unreachable());
    return {rc::kUnreachable, {}};
  }
  if (a.status != CloudAnswer::Status::Ok) {
    commtext::Say(commtext::Unreadable());
    return {rc::kFailed, {}};
  }
  if (!a.result) {
    commtext::Say(commtext::CommFailed(), a.msg);
    return {rc::kFailed, {}};
  }
  return {rc::kOk, backup ? a.msg : QString()};
}

CloudBackup::BackupResult CloudBackup::Backup() { return Run(true, {}); }
int CloudBackup::Restore(const QString& text) { return Run(false, text).code; }

}  // namespace comm

comm::CloudBackup::BackupResult CloudBackupParameters() { return comm::CloudBackup(comm::TheCloudTunnel()).Backup(); }
int CloudRestoreParameters(const QString& text) { return comm::CloudBackup(comm::TheCloudTunnel()).Restore(text); }
