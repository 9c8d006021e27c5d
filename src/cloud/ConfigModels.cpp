/*
 * Holds the behaviour of two configuration windows without widgets: one lists, deletes and uploads
 * the user's files on the server, the other edits the project's point list. Server work goes
 * through RunRequest, which has already shown its message when a request is not accepted, so
 * callers simply stop. The point list is shared between threads: it is touched here under
 * PlcItemsMutex, copied, and the copy is used after the unlock.
 */
#include "cloud/ConfigModels.h"

#include "comm/core/CommTexts.h"
#include "core/AppGlobals.h"
#include "core/RuntimeFlags.h"
#include "project/CORVANProject.h"
#include "cloud/CloudSession.h"
#include "cloud/DialogRequest.h"
#include "cloud/PlcConfigText.h"
#include "platform/MessageService.h"

#include <algorithm>
#include <mutex>

namespace cloud {

QString ConfigFileName(const QString& projectPath) {
  // lastIndexOf gives -1 when there is no separator, so mid starts at 0 and takes the whole text.
  // "C:\work\line.v2.prj" gives "line.v2.csv", and an empty path gives ".csv".
  const qsizetype slash = std::max(projectPath.lastIndexOf(u'/'), projectPath.lastIndexOf(u'\\'));
  QString name = projectPath.mid(slash + 1).trimmed();
  const qsizetype dot = name.lastIndexOf(u'.');
  if (dot >= 0) name.truncate(dot);
  return name + QStringLiteral(".csv");
}

int CloudDeleteConfigFile(const QString& fileName, IRequestRunner& runner) {
  const RequestResult r =
      RunRequest(runner, DeleteConfigFileRequest(g_UserName.get(), fileName),
                 FormStyle(QStringLiteral("配置删除失败！"), QStringLiteral("Configuration delete failed!")));
  return r.accepted() ? 0 : 2;
}

int CloudUploadConfig(const QString& projectPath, IRequestRunner& runner) {
  if (g_LoggedIn.load() == 0) {
    Say(LoginFirstZh(), LoginFirstEn());
    return 2;
  }
  std::vector<_Struct_PLCARRAY> points;
  {
    // Copying the points keeps the lock short: it is not held while the text is built, a message
    // is open or the server is awaited.
    std::lock_guard lock(PlcItemsMutex());
    points = g_PlcItems;
  }
  const cloud::PlcConfigBuild text = cloud::BuildPlcConfigText(points, g_DeviceModelCode.load());
  if (!text.ok) {
    msg::Say(g_LanguageType.load(), text.Message());
    return 2;
  }
  const RequestResult r = RunRequest(
      runner, SetConfigInfoRequest(g_UserName.get(), ConfigFileName(projectPath), text.text),
      FormStyle(commtext::kConfigUploadFailed.Zh(), commtext::kConfigUploadFailed.En()));
  return r.accepted() ? 0 : 2;
}

// ---------------------------------------------------------------------------
// CConfigInfoDlg
// ---------------------------------------------------------------------------

ConfigInfoModel::ConfigInfoModel(IRequestRunner& runner) : runner_(runner) {}

// The placeholders stay in the table when a guard returns or the list request is not accepted.
void ConfigInfoModel::Init() {
  rows = PlaceholderRows(kPlaceholderRows, 2);
  if (g_LoggedIn.load() == 0 || g_StatusMonitorRunning.load() != 0) return;
  if (g_ParamDownloadMode.load() != 0) return;
  LoadList();
}

bool ConfigInfoModel::LoadList() {
  const RequestResult r =
      RunRequest(runner_, ListConfigFilesRequest(g_UserName.get()),
                 FormStyle(QStringLiteral("读取配置信息失败！"), QStringLiteral("Failed to read configuration information!")));
  // Returning before the rows are cleared keeps the list shown so far when the request fails.
  if (!r.accepted()) return false;
  const QStringList names = ReadFileNames(r.reply.root);
  rows.clear();
  for (qsizetype i = 0; i < names.size(); ++i) rows.push_back(QStringList{QString::number(i + 1), names[i]});
  return true;
}

// Stops at the first condition that fails, so one attempt shows one message: login, then
// monitoring, then parameter download.
bool ConfigInfoModel::Preconditions() {
  if (g_LoggedIn.load() == 0) {
    Say(LoginFirstZh(), LoginFirstEn());
    return false;
  }
  if (g_StatusMonitorRunning.load() != 0) {
    Say(commtext::kStopMonitoringShort.Zh(), commtext::kStopMonitoringShort.En());
    return false;
  }
  if (g_ParamDownloadMode.load() != 0) {
    Say(commtext::kSettingParameters);
    return false;
  }
  return true;
}

void ConfigInfoModel::Refresh() {
  if (!Preconditions()) return;
  if (LoadList())
    Say(QStringLiteral("配置信息读取成功！"), QStringLiteral("Configuration information read successfully!"));
}

void ConfigInfoModel::Delete(int selectedRow) {
  if (!Preconditions()) return;
  if (selectedRow < 0 || selectedRow >= static_cast<int>(rows.size())) {
    Say(commtext::kSelectDeviceFirst);
    return;
  }
  // value(1) is empty both for a placeholder row and for a missing column, so neither leads to a
  // delete request.
  const QString name = rows[static_cast<std::size_t>(selectedRow)].value(1);
  if (name.isEmpty()) {
    Say(QStringLiteral("选中数据异常！"), QStringLiteral("Select data exception!"));
    return;
  }
  if (CloudDeleteConfigFile(name, runner_) != 0) return;
  Say(QStringLiteral("删除成功！"), QStringLiteral("Delete successful!"));
  // Reads the list again instead of erasing the row, so the rows show what the server now holds,
  // numbered afresh. If this read fails, the old rows stay.
  LoadList();
}

void ConfigInfoModel::Upload(const QString& projectPath) {
  // Tests the project first and the user name between login and monitoring, where Preconditions
  // has no such step; the order decides which message appears.
  if (g_ProjectBlock.m_bProjectOpen.load() == 0 || g_ProductLine.load() != 2) {
    Say(commtext::kOpenPlcProject);
    return;
  }
  if (g_LoggedIn.load() == 0) {
    Say(LoginFirstZh(), LoginFirstEn());
    return;
  }
  if (g_UserName.isEmpty()) {
    Say(commtext::kAccountAbnormal);
    return;
  }
  if (g_StatusMonitorRunning.load() != 0) {
    Say(commtext::kStopMonitoringShort.Zh(), commtext::kStopMonitoringShort.En());
    return;
  }
  if (g_ParamDownloadMode.load() != 0) {
    Say(commtext::kSettingParameters);
    return;
  }
  if (CloudUploadConfig(projectPath, runner_) != 0) return;
  Say(commtext::kConfigUploaded);
  LoadList();
}

// ---------------------------------------------------------------------------
// CCloudConfigDlg
// ---------------------------------------------------------------------------

void CloudConfigModel::Init() {
  rows = PlaceholderRows(kPlaceholderRows, 8);
  // Row i and checks[i] belong together, so the marks are sized anew whenever the rows are
  // replaced.
  checks.assign(rows.size(), false);
}

// Works as a toggle: marks {true, false} become all true, and {true, true} become all false.
void CloudConfigModel::CheckAll() {
  bool all = true;
  for (bool c : checks) all = all && c;
  checks.assign(rows.size(), !all);
}

void CloudConfigModel::InvertChecks() {
  // Rows that have no mark yet are added as unchecked first and so come out checked.
  checks.resize(rows.size(), false);
  for (std::size_t i = 0; i < checks.size(); ++i) checks[i] = !checks[i];
}

bool CloudConfigModel::AddPoint(const DatumResult& datum, uint16_t model, uint8_t language) {
  std::vector<_Struct_PLCARRAY> snapshot;
  bool full = false;
  {
    // The size test, the append and the copy share one lock, so no other holder of the mutex can
    // change the list between them. The message and the rows wait until it is released.
    std::lock_guard lock(PlcItemsMutex());
    if (g_PlcItems.size() > kMaxPlcItems) {
      full = true;
    } else {
      g_PlcItems.push_back(CloudConfigRecord(datum, model, language));
      snapshot = g_PlcItems;
    }
  }
  if (full) {
    msg::Say(language, commtext::kTooManyRows.Zh(), commtext::kTooManyRows.En());
    return false;
  }
  // Reached only after an append, so a refused point does not mark the project as modified.
  g_ProjectModified = 1;
  rows.clear();
  for (std::size_t i = 0; i < snapshot.size(); ++i) {
    const _Struct_PLCARRAY& p = snapshot[i];
    // Area and address are joined into one column, which makes the eight columns that Init and
    // ColumnWidths also use.
    rows.push_back(QStringList{QString::number(i + 1), p[_Struct_PLCARRAY::kName], p[_Struct_PLCARRAY::kDataType],
                               p[_Struct_PLCARRAY::kArea] + p[_Struct_PLCARRAY::kAddress],
                               p[_Struct_PLCARRAY::kAccess], p[_Struct_PLCARRAY::kUnit],
                               p[_Struct_PLCARRAY::kMinimum], p[_Struct_PLCARRAY::kMaximum]});
  }
  checks.assign(rows.size(), false);
  return true;
}

// Scales widths given for a client width of 1304: at 652 the 250 column becomes 125. Multiplying
// before dividing keeps the fraction in integer arithmetic, and the result is rounded down.
std::vector<int> CloudConfigModel::ColumnWidths(int w) {
  static const int k[] = {60, 250, 160, 100, 100, 100, 120, 120};
  std::vector<int> out;
  for (int f : k) out.push_back(w * f / 1304);
  return out;
}

}  // namespace cloud
