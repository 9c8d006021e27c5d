#pragma once
// Cloud backup and restore of the drive's parameters: the server reads the
// parameters of the drive behind the chosen DTU port into a backup text
// ("orvan/backupConf"), or writes such a text back to the drive
// ("orvan/restore1"). The backup returns the server's text; the restore is
// given the text to send.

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

  struct BackupResult {
    int code = 2;  // 0, 2 or 80
    QString text;  // the server's backup text; empty unless code is 0
  };
  // Type guard, DTU guard, reachability, one form POST.
  BackupResult Backup();
  // The same, sending `text` (a backup text); 0, 2 or 80.
  int Restore(const QString& text);

 private:
  BackupResult Run(bool backup, const QString& text);
  CloudTunnel& tunnel_;
};

}  // namespace comm

// The requests on the process-wide tunnel.
comm::CloudBackup::BackupResult CloudBackupParameters();
int CloudRestoreParameters(const QString& text);
