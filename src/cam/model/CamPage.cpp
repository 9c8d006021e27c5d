/*
 * Carries out the commands of the cam page on one shared point table and its charts. Points go
 * from the table to the curve generator and on to the charts, into the value array of a download,
 * or to and from a file. The file path, the titles and the changed mark move together: they are
 * set only after a read or write has succeeded, so a cancelled or failed step leaves them
 * describing the table still held. The same changed mark decides whether importing or closing asks
 * about saving first.
 */
#include "cam/model/CamPage.h"

#include "cam/core/CamCurve.h"
#include "cam/core/CamFile.h"
#include "comm/core/CommTexts.h"
#include "core/AppGlobals.h"
#include "core/Interlocks.h"
#include "core/LanguageTexts.h"
#include "core/LockTable.h"
#include "core/SharedTables.h"
#include "platform/MessageService.h"
#include "platform/Profile.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace cam {

namespace {

struct IdPair {
  int first, second;
};
// The first id of each pair is the one handlers see, the second an alias. The second ids are not
// one unbroken run: 32868 and 32871 belong to no command.
constexpr IdPair kIds[] = {
    {kCmdEdit, 32858},          {kCmdAddRow, 32859},      {kCmdAddRows, 32860},       {kCmdDeleteChecked, 32861},
    {kCmdCheckAll, 32862},      {kCmdUncheckAll, 32863},  {kCmdImport, 32864},        {kCmdExport, 32865},
    {kCmdCurve, 32866},         {kCmdCurveNoLabel, 32867}, {kCmdDownload, 32869},     {kCmdZoomIn, 32870},
    {kCmdZoomOut, 32872},       {kCmdShiftLeft, 32873},   {kCmdShiftRight, 32874},    {kCmdShiftUp, 32875},
    {kCmdShiftDown, 32876},     {kCmdRestore, 32877},     {kCmdClear, 32878},
};

constexpr CamMenuItem kListMenu[] = {
    {kCmdEdit, "编辑", "Edit", true},
    {kCmdAddRow, "添加单行", "Add single row", false},
    {kCmdAddRows, "添加多行", "Add multi-row", false},
    {kCmdDeleteChecked, "删除序号选中行", "Delete number-selected row", false},
    {kCmdCheckAll, "全部序号选中", "All numbers selected", false},
    {kCmdUncheckAll, "清空序号选中", "Clear numbers selected", true},
    {kCmdImport, "导入", "Import", false},
    {kCmdExport, "导出", "Export", true},
    {kCmdCurve, "生成曲线", "Curve creation", false},
    {kCmdCurveNoLabel, "生成曲线(无标注)", "Curve creation(no label)", true},
    {kCmdDownload, "下载", "Download", false},
};

constexpr CamMenuItem kChartMenu[] = {
    {kCmdZoomIn, "放大\tPgUp", "Zoom in\tPgUp", false},
    {kCmdZoomOut, "缩小\tPgDn", "Zoom out\tPgDn", true},
    {kCmdShiftLeft, "左移\t←", "Shift left\t←", false},
    {kCmdShiftRight, "右移\t→", "Shift right\t→", false},
    {kCmdShiftUp, "上移\t↑", "Shift up\t↑", false},
    {kCmdShiftDown, "下移\t↓", "Shift down\t↓", true},
    {kCmdRestore, "恢复", "Restore", false},
    {kCmdClear, "清空", "Clear", false},
};

// The checks before a download, in the order they are tested.
constexpr runtime::Lock kDownloadLocks[] = {runtime::Lock::Fault, runtime::Lock::Scope, runtime::Lock::Monitoring,
                                            runtime::Lock::IoForce};

// Read anew for each message, so a language switch shows from the next message on.
uint8_t Language() { return g_LanguageType.load(); }

QString Filter() { return langtext::Pick(QStringLiteral("数据文件(*.ecam)"), QStringLiteral("DataFile(*.ecam)")); }

// The two questions differ only in the Chinese text; both offer Yes, No and Cancel, which Import
// and QueryClose tell apart.
msg::Bilingual SaveQuestion(bool importing) {
  msg::Bilingual b;
  b.zh = importing ? QStringLiteral("是否保存当前数据?") : QStringLiteral("是否保存当前数据");
  b.en = QStringLiteral("Save current data or not?");
  b.zhFlags = b.enFlags = msg::kTaskModal | msg::kIconInformation | msg::kYesNoCancel;  // 0x2043
  return b;
}

}  // namespace

// Both 32821 and 32859 give 32821, so callers need to handle only the first ids.
int CommandOf(int id) {
  for (const IdPair& p : kIds) {
    if (id == p.first || id == p.second) return p.first;
  }
  return 0;
}

// The span points at a constant array of static storage, so it stays valid for the whole run.
std::span<const CamMenuItem> ListMenu() { return kListMenu; }
std::span<const CamMenuItem> ChartMenu() { return kChartMenu; }
QString ListMenuTitle() { return QStringLiteral("表右键操作"); }
QString ChartMenuTitle() { return QStringLiteral("图右键操作"); }

QString CamWindowTitle(const QString& fileTitle) { return QStringLiteral("OrvanECAM-") + fileTitle; }

// The chooser is held by reference and the profile by plain pointer, so both must outlive the
// page. The table is shared because list rules bound to it may hold it too.
CamPage::CamPage(ICamFileChooser& chooser, platform::Profile* profile)
    : chooser_(chooser), profile_(profile), table_(std::make_shared<CamTable>()) {
  table_->Reset();
}

void CamPage::CreateCurve(bool labelled) {
  const CamCurves curves = GenerateCamCurves(table_->Points(), labelled);
  if (curves.status != CamCurveStatus::Ok) {
    msg::Say(Language(), CamCurveRefusal(curves.status));
    return;
  }
  charts_.Draw(curves);
}

bool CamPage::Download(const runtime::Interlocks& facts, std::array<int32_t, 900>& values, int& byteCount) const {
  // On a refusal the outputs are left untouched, so the caller may read them only after true.
  if (const auto refusal = runtime::Refusal(kDownloadLocks, {facts})) {
    msg::Say(Language(), *refusal);
    return false;
  }
  // Clears what an earlier download left in the array, since a shorter table would otherwise be
  // followed by old points.
  values.fill(0);
  const std::vector<CamPoint>& pts = table_->Points();
  // The table never holds more points than the transfer takes.
  const std::size_t n = std::min(pts.size(), values.size() / 2);
  // Master and slave alternate: the point at index 3 goes to values[6] and values[7], and 450
  // points fill all 900 values. The third value is not sent.
  for (std::size_t i = 0; i < n; ++i) {
    values[2 * i] = pts[i].master;
    values[2 * i + 1] = pts[i].slave;
  }
  // Two 32-bit values a point: 450 points make 3600 bytes.
  byteCount = static_cast<int>(8 * n);
  return true;
}

// A table without a file counts only from its second row on, so a new page with just its origin
// point closes without a question. With a file, one row is enough; the changed mark is needed in
// both cases.
bool CamPage::HasWorkToKeep() const { return (!path_.isEmpty() || rowCount() > 1) && changed(); }

QString CamPage::Folder() const {
  QString folder;
  if (profile_) folder = profile_->GetProfileString(g_ProfilePathSection, g_ProfileEcamPath);
  // Reached without a profile as well as with an empty entry. The default folder is created here
  // so that the dialog has an existing place to open.
  if (folder.isEmpty()) {
    folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + QStringLiteral("/Velmora");
    QDir().mkpath(folder);
  }
  return folder;
}

void CamPage::RememberFolder(const QString& chosenPath) {
  if (!profile_ || chosenPath.isEmpty()) return;
  QString folder = QFileInfo(chosenPath).absolutePath();
  // A root folder already ends in a slash and must not get a second one.
  if (!folder.endsWith(u'/')) folder += u'/';
  profile_->WriteProfileString(g_ProfilePathSection, g_ProfileEcamPath, folder);
}

// Call only once table and file hold the same points, because it clears the changed mark.
void CamPage::Named(const QString& path) {
  path_ = path;
  title_ = CamFileTitle(path);
  windowTitle_ = CamWindowTitle(title_);
  table_->SetChanged(false);
}

// Only writes and reports a failure; the path and the changed mark are left to the callers.
bool CamPage::Store(const QString& path) {
  if (!WriteCamFile(path, table_->Points())) {
    msg::Say(Language(), CamSaveFailedMessage());
    return false;
  }
  return true;
}

bool CamPage::Save() {
  if (path_.isEmpty()) return SaveAs();
  if (!Store(path_)) return false;
  // Cleared after the write, so a table that failed to save is still asked about at closing.
  table_->SetChanged(false);
  return true;
}

bool CamPage::SaveAs() {
  CamFileChoice c;
  c.save = true;
  c.title = langtext::Pick(QStringLiteral("另存为"), QStringLiteral("Save As"));
  c.filter = Filter();
  c.folder = Folder();
  const QString path = chooser_.Choose(c);
  if (path.isEmpty()) return false;
  // Remembered before the write, so the next dialog opens in this folder even if storing fails.
  RememberFolder(path);
  // The chosen file names the page's table only once the table is in it.
  if (!Store(path)) return false;
  Named(path);
  return true;
}

// Answering No goes on to the file dialog. A save made on Yes stands even if that dialog is then
// cancelled. The charts are not redrawn; they show the earlier curve until a command changes them.
bool CamPage::Import() {
  if (HasWorkToKeep()) {
    const int answer = msg::Say(Language(), SaveQuestion(true));
    if (answer == msg::kIdCancel) return false;
    // A table the user asked to keep is not dropped when keeping it failed.
    if (answer == msg::kIdYes && !Save()) return false;
  }
  CamFileChoice c;
  c.title = langtext::Pick(QStringLiteral("打开数据"), QStringLiteral("Open Data"));
  c.filter = Filter();
  c.folder = Folder();
  const QString path = chooser_.Choose(c);
  if (path.isEmpty()) return false;
  // Read into a separate result, so a refused file cannot leave the table half replaced.
  const CamImport read = ReadCamFile(path);
  if (!read.ok()) {
    // The page's file, title and folder stay those of its table.
    msg::Say(Language(), CamImportMessage(read));
    return false;
  }
  RememberFolder(path);
  table_->Load(read.points);
  Named(path);
  msg::Say(Language(), commtext::kImportDone.Zh(), commtext::kImportDone.En());
  return true;
}

// True lets the page close. On Yes the result is that of Save, so cancelling the file dialog of a
// table without a file also keeps the page open.
bool CamPage::QueryClose() {
  if (!HasWorkToKeep()) return true;
  const int answer = msg::Say(Language(), SaveQuestion(false));
  if (answer == msg::kIdCancel) return false;
  if (answer == msg::kIdYes) return Save();
  return true;
}

}  // namespace cam
