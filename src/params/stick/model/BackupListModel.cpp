/*
 * Keeps the rows of a backup list and runs the list, restore and delete requests for it, reporting
 * each outcome through message boxes. Every action first checks the login and its own input, then
 * hands a request and a message style to RunRequest, and says success only if the reply was
 * accepted. Init must run first to fill the texts and placeholder rows; after that only an
 * accepted Load replaces rows, and Restore and Delete take the file name from them by row index.
 */
#include "params/stick/model/BackupListModel.h"

#include "cloud/CloudReply.h"
#include "cloud/CloudRequests.h"
#include "cloud/CloudSession.h"
#include "cloud/DialogRequest.h"
#include "comm/CommSettings.h"
#include "core/LanguageTexts.h"
#include "core/RuntimeFlags.h"

namespace stick {

namespace {

constexpr int kEmptyRows = 20;

// The list request: the connection check and the request routine's own
// message, then the parse failure, then the refusal with the server's text.
cloud::RequestStyle ListStyle(bool quiet) {
  // The quiet style turns the failure messages off one by one and returns before the refusal texts
  // are set.
  cloud::RequestStyle s;
  if (quiet) {
    s.sayUnreachable = false;
    s.openFailure = cloud::OpenFailureMessage::None;
    s.sayUnreadable = false;
    return s;
  }
  s.refusedZh = QStringLiteral("备份文件信息读取失败！");
  s.refusedEn = QStringLiteral("Failed to read the backup file information!");
  return s;
}

}  // namespace

BackupListModel::BackupListModel(cloud::IRequestRunner& runner) : runner_(runner) {}

// The placeholders go in before the load, so a load that fails silently still leaves 20 rows to
// show.
void BackupListModel::Init() {
  texts_ = langtext::PageTexts(QStringLiteral("UDC2"), 6);
  rows = cloud::PlaceholderRows(kEmptyRows, 2);
  LoadQuietly();
}

// rows is cleared only after an accepted reply; a failed refresh keeps the list as it was. An
// accepted reply without names leaves it empty, with no placeholders.
bool BackupListModel::Load(bool quiet) {
  if (g_LoggedIn.load() == 0) {
    if (!quiet) cloud::Say(cloud::LoginFirstZh(), cloud::LoginFirstEn());
    return false;
  }
  if (g_UserName.isEmpty()) {
    if (!quiet)
      cloud::Say(commtext::kAccountAbnormal);
    return false;
  }
  const cloud::RequestResult r =
      cloud::RunRequest(runner_, cloud::ListBackupFilesRequest(g_UserName.get()), ListStyle(quiet));
  if (!r.accepted()) return false;
  const QStringList names = cloud::ReadFileNames(r.reply.root);
  rows.clear();
  for (qsizetype i = 0; i < names.size(); ++i) rows.push_back(QStringList{QString::number(i + 1), names[i]});
  if (!quiet)
    cloud::Say(QStringLiteral("备份文件信息读取成功！"), QStringLiteral("Backup file information read successfully!"));
  return true;
}

void BackupListModel::Refresh() { Load(false); }

void BackupListModel::LoadQuietly() { Load(true); }

void BackupListModel::Restore(int selectedRow) {
  if (g_LoggedIn.load() == 0) {
    cloud::Say(cloud::LoginFirstZh(), cloud::LoginFirstEn());
    return;
  }
  if (selectedRow < 0 || selectedRow >= static_cast<int>(rows.size())) {
    cloud::Say(commtext::kSelectDeviceFirst);
    return;
  }
  const QString name = rows[static_cast<std::size_t>(selectedRow)].value(1);
  // A placeholder row passes the range check but has no file name, so choosing one ends here.
  if (name.isEmpty()) {
    cloud::Say(QStringLiteral("文件名称异常！"), QStringLiteral("FileName is abnormal, please check!"));
    return;
  }
  // The restore goes out as the link's form request: its failure is the
  // parse message alone.
  cloud::RequestStyle style;
  style.openFailure = cloud::OpenFailureMessage::None;
  style.refusedZh = QStringLiteral("数据还原失败！");
  style.refusedEn = QStringLiteral("Data restore failure!");
  const cloud::RequestResult r = cloud::RunRequest(
      runner_, cloud::RestoreBackupRequest(g_UserName.get(), g_DtuId.get(), g_DtuPortId.get(), name), style);
  if (r.accepted()) cloud::Say(QStringLiteral("数据还原成功！"), QStringLiteral("Data restore successfully!"));
}

// rows is not changed here, even on success; the shorter list appears with the next accepted Load.
void BackupListModel::Delete(int selectedRow) {
  if (g_LoggedIn.load() == 0) {
    cloud::Say(cloud::LoginFirstZh(), cloud::LoginFirstEn());
    return;
  }
  if (selectedRow < 0 || selectedRow >= static_cast<int>(rows.size())) {
    cloud::Say(QStringLiteral("请先选中文件！"), QStringLiteral("Please select the file first!"));
    return;
  }
  const QString name = rows[static_cast<std::size_t>(selectedRow)].value(1);
  cloud::RequestStyle style;
  style.refusedZh = QStringLiteral("文件删除失败！");
  style.refusedEn = QStringLiteral("File deletion failure!");
  const cloud::RequestResult r =
      cloud::RunRequest(runner_, cloud::DeleteBackupFileRequest(g_UserName.get(), name), style);
  if (r.accepted()) cloud::Say(QStringLiteral("文件删除成功！"), QStringLiteral("File deletion successfully!"));
}

}  // namespace stick
