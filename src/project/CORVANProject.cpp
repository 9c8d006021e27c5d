/*
 * Loads, saves and resets the open project by passing whole ProjectValues copies between the file
 * code and the live store. A load goes through Stage into a staging copy, and only a Loaded result
 * is committed, so a failed read leaves the live project alone. A save captures the live values,
 * lets an installed adjustment change that copy and writes it out. CZamrelDoc adds file access,
 * the path and the user's messages around these steps.
 */
#include "project/CORVANProject.h"

#include "comm/core/CommTexts.h"
#include "core/AppGlobals.h"
#include "core/RuntimeFlags.h"
#include "project/ProjectFile.h"
#include "project/ProjectValues.h"
#include "platform/FileIo.h"
#include "platform/MessageService.h"

#include <QByteArray>
#include <QDebug>

#include <mutex>

ProjectBlock g_ProjectBlock;
// The address is a constant, so the pointer is set before any constructor runs; the object behind
// it can be used only once g_ProjectBlock has been constructed.
CORVANProject* const g_pProject = &g_ProjectBlock.project;

namespace {

constexpr uint32_t kWarning = msg::kTaskModal | msg::kIconWarning;

void SayNotFound() {
  msg::Say(g_LanguageType.load(), commtext::kProjectFileMissing.Zh(), commtext::kProjectFileMissing.En());
}

void SayUnreadable() {
  msg::Say(g_LanguageType.load(), msg::Bilingual{QStringLiteral("工程文件无法读取！"),
                                                 QStringLiteral("The project file cannot be read!"), kWarning, kWarning});
}

void SayTooOld() {
  msg::Say(g_LanguageType.load(), QStringLiteral("该工程文件版本较低，和当前程序不匹配！"),
           QStringLiteral("The project file version is low, and the current program does not match!"));
}

void SayDamaged() {
  msg::Say(g_LanguageType.load(),
           msg::Bilingual{QStringLiteral("工程文件已损坏或不完整，无法打开！"),
                          QStringLiteral("The project file is damaged or incomplete and cannot be opened!"), kWarning,
                          kWarning});
}

void SaySaveFailed() {
  msg::Say(g_LanguageType.load(), msg::Bilingual{QStringLiteral("工程文件保存失败！"),
                                                 QStringLiteral("The project file could not be saved!"), kWarning,
                                                 kWarning});
}

// Reads a project file into `staging`, which starts from the defaults. The
// file and the defaults give every value (the reader gives the fields a file
// may lack their fresh values), so nothing of the open project is copied.
project::LoadResult Stage(platform::ArchiveReader& ar, project::ProjectValues& staging) {
  staging = project::ProjectValues{};
  project::ApplyProjectDefaults(staging);
  const project::ReadResult r = project::ReadProject(ar, staging);
  // A fresh result says Damaged, so a status that the switch below did not handle would count as a
  // failed load, not as a success.
  project::LoadResult result;
  result.version = r.version;
  result.reason = r.reason;
  switch (r.status) {
    case project::ReadStatus::Ok: result.status = project::LoadStatus::Loaded; break;
    case project::ReadStatus::TooOld: result.status = project::LoadStatus::TooOld; break;
    case project::ReadStatus::Damaged: result.status = project::LoadStatus::Damaged; break;
  }
  return result;
}

}  // namespace

namespace {

// Guards g_saveAdjust, which a save may call while a page installs or removes it.
std::mutex g_saveAdjustMutex;
std::function<void(project::ProjectValues&)> g_saveAdjust;

}  // namespace

void project::SetSaveAdjust(std::function<void(ProjectValues&)> adjust) {
  // Waits for an adjustment that is running in a save, so once this returns the earlier function
  // is no longer in use.
  std::lock_guard lock(g_saveAdjustMutex);
  g_saveAdjust = std::move(adjust);
}

void CORVANProject::Serialize(platform::ArchiveWriter& ar) const {
  project::ProjectValues v = project::CaptureProject();
  {
    std::lock_guard lock(g_saveAdjustMutex);
    // Runs with the mutex held, so the adjustment must not call SetSaveAdjust or start another
    // save: the mutex is not recursive.
    if (g_saveAdjust) g_saveAdjust(v);
  }
  project::WriteProject(v, ar);
}

project::LoadResult CORVANProject::Serialize(platform::ArchiveReader& ar) {
  project::ProjectValues staging;
  const project::LoadResult result = Stage(ar, staging);
  // Takes over the values and the version but not a path, which this method does not know;
  // CZamrelDoc::Commit is the one that records it.
  if (result.status == project::LoadStatus::Loaded) {
    project::CommitProject(staging);
    m_nVersion = result.version;
  }
  return result;
}

void CORVANProject::ResetSerialDefaults() {
  // These repeat the member initialisers in the class, so a changed default has to be changed in
  // both places.
  m_nBaudRate = 9600;
  m_nParity = 0;
  m_nDataBits = 8;
  m_nStopBits = 1;
}

project::LoadResult CZamrelDoc::ReadFile(const QString& path, project::ProjectValues& staging) {
  project::LoadResult result;
  QByteArray bytes;
  QString error;
  // The limit is 64 << 20, which is 67,108,864 bytes. Every failure other than a missing file is
  // reported as Unreadable.
  const platform::FileReadStatus rs = platform::ReadWholeFile(path, bytes, project::kMaxProjectFileBytes, &error);
  if (rs != platform::FileReadStatus::Ok) {
    result.status = rs == platform::FileReadStatus::NotFound ? project::LoadStatus::NotFound
                                                          : project::LoadStatus::Unreadable;
    result.reason = error;
  } else {
    // The reader is given a view into bytes, which therefore has to stay alive and unchanged until
    // Stage has returned.
    platform::ArchiveReader ar(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.constData()),
                                                        static_cast<std::size_t>(bytes.size())));
    result = Stage(ar, staging);
  }
  if (result.status != project::LoadStatus::Loaded) {
    qWarning().noquote() << "project file" << path << "not opened:" << result.reason;
  }
  return result;
}

void CZamrelDoc::Commit(const project::ProjectValues& staging, uint32_t version, const QString& path) {
  // Nothing is checked here: call it only after ReadFile returned Loaded, with the version from
  // that same result. After a failure staging may be untouched or only partly read.
  project::CommitProject(staging);
  g_pProject->m_nVersion = version;
  g_pProject->m_strPath = path;
}

void CZamrelDoc::ShowLoadFailure(const project::LoadResult& result) {
  switch (result.status) {
    case project::LoadStatus::Loaded: break;
    case project::LoadStatus::NotFound: SayNotFound(); break;
    case project::LoadStatus::Unreadable: SayUnreadable(); break;
    case project::LoadStatus::TooOld: SayTooOld(); break;
    case project::LoadStatus::Damaged: SayDamaged(); break;
  }
}

bool CZamrelDoc::OnOpenDocument(const QString& path) {
  project::ProjectValues staging;
  const project::LoadResult r = ReadFile(path, staging);
  if (r.status != project::LoadStatus::Loaded) {
    ShowLoadFailure(r);
    return false;
  }
  Commit(staging, r.version, path);
  return true;
}

bool CZamrelDoc::OnSaveDocument(const QString& path) {
  platform::ArchiveWriter ar;
  g_pProject->Serialize(ar);
  QString error;
  // An empty path fails before any write is tried, and the log line then carries no error text.
  // After a successful save m_strPath is still the old one, so a caller saving under a new name
  // must record it.
  if (path.isEmpty() || !ar.SaveToFile(path, &error)) {
    qWarning().noquote() << "project file" << path << "not saved:" << error;
    SaySaveFailed();
    return false;
  }
  return true;
}

void ResetProjectDefaults() {
  g_pProject->m_nVersion = project::kFormatVersion;
  // Starts from the live values, unlike Stage, which starts from fresh ones: whatever
  // ApplyProjectDefaults does not set passes through the commit unchanged. The path and the
  // project object's serial defaults are not touched either.
  project::ProjectValues v = project::CaptureProject();
  project::ApplyProjectDefaults(v);
  project::CommitProject(v);
  runtime::ResetRuntimeState();
}
