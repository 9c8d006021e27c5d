#include "comm/CloudBackup.h"

#include "comm/CommMessages.h"
#include "comm/CommSettings.h"
#include "comm/RegisterOps.h"
#include "comm/ResultCodes.h"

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

int CloudBackup::Run(bool backup) {
  if (!ProjectMatchesDrive()) {
    commtext::Say(commtext::TypeMismatch());
    return rc::kFailed;
  }
  const QString dtuId = g_DtuId.get();
  if (dtuId.isEmpty()) {
    commtext::Say(commtext::NoDtu());
    return rc::kFailed;
  }
  if (!tunnel_.Reachable()) {
    commtext::Say(commtext::Unreachable());
    return rc::kUnreachable;
  }
  platform::HttpFields fields = {
      {"name", CloudUserName().toUtf8().toStdString()},
      {"dtuId", dtuId.toUtf8().toStdString()},
      {"portId", g_DtuPortId.get().toUtf8().toStdString()},
  };
  if (backup) fields.push_back({"filename", std::string()});
  else fields.push_back({"csv", g_CurParamCode.get().toUtf8().toStdString()});
  const CloudAnswer a = tunnel_.PostForm(backup ? "orvan/backupConf" : "orvan/restore1", fields, true);
  if (a.status == CloudAnswer::Status::Unreachable) {
    commtext::Say(commtext::Unreachable());
    return rc::kUnreachable;
  }
  if (a.status != CloudAnswer::Status::Ok) {
    commtext::Say(commtext::Unreadable());
    return rc::kFailed;
  }
  if (!a.result) {
    commtext::Say(commtext::CommFailed(), a.msg);
    return rc::kFailed;
  }
  g_CurParamCode.set(backup ? a.msg : QString());
  return rc::kOk;
}

int CloudBackup::Backup() { return Run(true); }
int CloudBackup::Restore() { return Run(false); }

}  // namespace comm

int CloudBackupParameters() { return comm::CloudBackup(comm::TheCloudTunnel()).Backup(); }
int CloudRestoreParameters() { return comm::CloudBackup(comm::TheCloudTunnel()).Restore(); }
