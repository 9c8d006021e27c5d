#pragma once
// Cloud backup and restore of the drive's parameters: the server reads the
// parameters of the drive behind the chosen DTU port into a backup text
// ("orvan/backupConf"), or writes such a text back to the drive
// ("orvan/restore1"). The text travels in g_CurParamCode between these
// requests and the long-transfer dialog.

#include "comm/CloudTunnel.h"

#include <QString>

#include <functional>

namespace comm {

// The logged-in cloud user's name, sent with both requests (empty before a
// login). The login dialog owns the name; the program installs a source
// that reads it. Without a source the name is empty.
void SetCloudUserNameSource(std::function<QString()> source);
QString CloudUserName();

class CloudBackup {
 public:
  explicit CloudBackup(CloudTunnel& tunnel) : tunnel_(tunnel) {}

  // Type guard, DTU guard, reachability, one form POST. On success
  // g_CurParamCode holds the server's backup text; 0, 2 or 80.
  int Backup();
  // The same with the text in g_CurParamCode; a successful restore empties
  // it, a refused one keeps it for another try. 0, 2 or 80.
  int Restore();

 private:
  int Run(bool backup);
  CloudTunnel& tunnel_;
};

}  // namespace comm

// The requests on the process-wide tunnel.
int CloudBackupParameters();
int CloudRestoreParameters();
