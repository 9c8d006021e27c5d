#pragma once
// The project object: what belongs to the open project file itself (its
// path, display name and the format version read from it), the project
// block around it, and the document that opens and saves project files.
// The project's settings and page values live in the store
// (ProjectStore.h); the file format is ProjectFile.h.

#include "project/ProjectValues.h"
#include "platform/Archive.h"

#include <QHash>
#include <QString>

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>

struct CProjTreeNode;  // a node of the project tree

namespace project {

// Project files larger than this are refused unread.
inline constexpr std::size_t kMaxProjectFileBytes = std::size_t{64} << 20;

enum class LoadStatus {
  Loaded,      // the file was read whole and is now the open project
  NotFound,    // no file at the path
  Unreadable,  // the file exists but cannot be read (or is too large)
  TooOld,      // a format older than 161025
  Damaged,     // truncated, or holds values no project can have
};

// A page that holds values of its own in the store while it is open (the
// copy stick puts its port settings into the project's serial settings)
// installs an adjustment that gives a save the project's own values back;
// an empty function removes it. Applied to the copy of the values that
// storing writes; the live values stay as they are.
void SetSaveAdjust(std::function<void(ProjectValues&)> adjust);

struct LoadResult {
  LoadStatus status = LoadStatus::Damaged;
  uint32_t version = 0;  // the file's version, when it was read
  QString reason;        // for the log; the messages are the document's
};

}  // namespace project

class CORVANProject {
 public:
  QString m_strPortName = QStringLiteral("COM1");  // not used: the link uses g_ComPortName
  QString m_strPath;                                // full path of the project file
  QString m_strDisplayName;                         // "Velmora -- " + file name without extension
  uint32_t m_nVersion = 0;                          // format version of the file last read
  QHash<QString, CProjTreeNode*> m_PageMap;         // opened parameter-list group pages by title
  // Serial defaults of the project object; neither saved nor read.
  int m_nBaudRate = 9600;
  int m_nParity = 0;
  int m_nDataBits = 8;
  int m_nStopBits = 1;
  // The built-in PLC's files; none is stored in the project file. The
  // factory configuration's own source paths are g_SavedPageTexts[18] to [20].
  QString m_strPlcProgramPath;         // program text of the built-in PLC page; emptied when the page closes
  QString m_strPlcImagePath;           // PLC image to download ("ServoPLC.hex" or "ServoPLC1.hex")
  QString m_strFactoryValueImagePath;  // factory value image to download ("ServoPLC2.hex")

  // Storing: writes the live project in the current format. Changes no
  // value; m_nVersion keeps the version of the file last read.
  void Serialize(platform::ArchiveWriter& ar) const;

  // Loading: reads the whole file into a copy of the project that starts
  // from the defaults (ResetProjectDefaults' saved values, and fresh
  // values for the rest), and makes it the open project only when every
  // field of the file's format was read; m_nVersion then holds the file's
  // version. A file that is too old or damaged changes nothing at all.
  project::LoadResult Serialize(platform::ArchiveReader& ar);

  // Gives the serial defaults of the project object back their values.
  void ResetSerialDefaults();
};

// The block made once at start-up: the project object, the project-open
// flag and three print texts that nothing assigns.
struct ProjectBlock {
  CORVANProject project;
  std::atomic<int> m_bProjectOpen{0};  // 1 while a project is open
  std::array<QString, 3> m_strPrintTexts;
};

extern ProjectBlock g_ProjectBlock;
extern CORVANProject* const g_pProject;

// The project document: opens and saves project files with the messages
// the user sees.
class CZamrelDoc {
 public:
  // Opens the project file at `path` (all or nothing). On success records
  // the path in m_strPath and returns true. Otherwise shows the message of
  // the failure (missing file, unreadable, too old, damaged) and changes
  // nothing.
  bool OnOpenDocument(const QString& path);

  // The two halves of OnOpenDocument, for callers that must ask something
  // between reading and replacing the open project. ReadFile reads the whole
  // file into `staging` (starting from the defaults) and changes nothing
  // live; Commit makes a read project the open one.
  static project::LoadResult ReadFile(const QString& path, project::ProjectValues& staging);
  static void Commit(const project::ProjectValues& staging, uint32_t version, const QString& path);
  // The message of a failed read: "该工程文件不存在！", the unreadable and
  // damaged file messages, or the low-version message.
  static void ShowLoadFailure(const project::LoadResult& result);

  // Writes the project to `path` atomically (a temporary file renamed over
  // the target). On failure the previous file stays as it was, the message
  // "failed to save" is shown and false is returned.
  bool OnSaveDocument(const QString& path);
};

// The process-wide values a project starts with: m_nVersion := 190528, the
// run-time state (RuntimeFlags.h), no PLC items, the page-open flags, every
// saved page value to its default, the value image and its companions
// cleared. Leaves the device, model, product line, serial settings,
// firmware versions, F113 and the other model presets as they are.
void ResetProjectDefaults();
