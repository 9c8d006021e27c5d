/*
 * Keeps the state behind the factory configuration dialog and decides when its files may be
 * compiled and downloaded. The ticks and paths live in program-wide globals, while compiled_
 * belongs to this object and links the steps: Open clears it, Browse clears it when a text file
 * changes, Compile sets it after all ticked texts succeed, and Download insists on it when a text
 * is ticked. Image paths go into the current project, so g_pProject must be set before Compile
 * gets past its first check.
 */
#include "plc/model/FactoryConfigModel.h"

#include "core/AppGlobals.h"
#include "core/LanguageTexts.h"
#include "core/RuntimeFlags.h"
#include "plc/core/PlcCompiler.h"
#include "project/CORVANProject.h"
#include "project/ProjectStore.h"

#include <atomic>

namespace plc {

namespace {

std::atomic<int>& Flag(FactoryFile f) {
  switch (f) {
    case FactoryFile::Program: return g_FactoryIncludePlcFile;
    case FactoryFile::Values: return g_FactoryIncludeValueFile;
    case FactoryFile::Cam: break;
  }
  return g_FactoryIncludeCamData;
}

}  // namespace

QStringList FactoryConfig::Texts() { return langtext::PageTexts(QStringLiteral("FAC1"), 9); }

// The chooser is held by reference and the profile by plain pointer, neither owned, so both must
// outlive this object.
FactoryConfig::FactoryConfig(IFileChooser& chooser, platform::Profile* profile)
    : chooser_(chooser), profile_(profile) {}

void FactoryConfig::Open() {
  // Only the ticks and the compiled state are reset; the chosen paths stay as they were.
  for (FactoryFile f : {FactoryFile::Program, FactoryFile::Values, FactoryFile::Cam}) Flag(f).store(1);
  compiled_ = false;
}

bool FactoryConfig::Included(FactoryFile f) const { return Flag(f).load() != 0; }

void FactoryConfig::Toggle(FactoryFile f) { Flag(f).store(Included(f) ? 0 : 1); }

QString FactoryConfig::Path(FactoryFile f) const { return g_SavedPageTexts.at(SavedTextIndex(f)); }

bool FactoryConfig::Browse(FactoryFile f) {
  FileChoice c;
  if (f == FactoryFile::Cam) {
    c.title = langtext::Pick(QStringLiteral("打开数据"), QStringLiteral("Open Data"));
    c.filter = langtext::Pick(QStringLiteral("数据文件(*.ecam)"), QStringLiteral("DataFile(*.ecam)"));
  } else {
    c.title = langtext::Pick(QStringLiteral("打开程序"), QStringLiteral("Open program"));
    c.filter = langtext::Pick(QStringLiteral("文件类型(*.txt)"), QStringLiteral("File Type(*.txt)"));
  }
  c.folder = PlcFolder(profile_);
  const QString path = chooser_.Choose(c);
  // An empty path means nothing was chosen, and the folder, the stored path and the compiled state
  // all stay unchanged.
  if (path.isEmpty()) return false;
  RememberPlcFolder(profile_, path);
  QString& stored = g_SavedPageTexts.at(SavedTextIndex(f));
  // Choosing the same file again neither marks the project as modified nor asks for a new compile,
  // yet still returns true.
  if (stored != path) {
    stored = path;
    g_ProjectModified.store(1);
    // The image of the file chosen before is not the one of this file.
    if (f != FactoryFile::Cam) compiled_ = false;
  }
  return true;
}

bool FactoryConfig::Compile() {
  const bool program = Included(FactoryFile::Program);
  const bool values = Included(FactoryFile::Values);
  // The cam file has nothing to compile, so ticking it alone is not enough here, although it is
  // for Download.
  if (!program && !values) {
    Tell(QStringLiteral("请选中待编译文件！"), QStringLiteral("Please select the files to be compiled!"));
    return false;
  }
  // A compile that fails part-way leaves nothing to download.
  compiled_ = false;
  struct Part {
    bool included;
    FactoryFile file;
    CompileVariant variant;
    QString* imagePath;
  };
  // The program comes first. If the value file then fails, the new program image and its path in
  // the project remain, but compiled_ stays false and Download refuses while either text is
  // ticked.
  const Part parts[] = {
      {program, FactoryFile::Program, CompileVariant::FactoryPlcFile, &g_pProject->m_strPlcImagePath},
      {values, FactoryFile::Values, CompileVariant::FactoryValueFile, &g_pProject->m_strFactoryValueImagePath},
  };
  for (const Part& p : parts) {
    if (!p.included) continue;
    const QString source = Path(p.file);
    // Tested here so that an empty path gets its own message instead of the unreadable-file
    // message CompileFile would return.
    if (source.isEmpty()) {
      Tell(QStringLiteral("文件路径不能为空！"), QStringLiteral("File path cannot be null!"));
      return false;
    }
    const CompileResult r = CompileFile(source, p.variant);
    if (!r.ok()) {
      ReportCompileFailure(g_LanguageType.load(), r);
      return false;
    }
    *p.imagePath = r.imagePath;
  }
  compiled_ = true;
  Tell(QStringLiteral("编译成功！"), QStringLiteral("Compile successfully!"));
  return true;
}

bool FactoryConfig::Download(const runtime::Interlocks& facts) {
  const bool program = Included(FactoryFile::Program);
  const bool values = Included(FactoryFile::Values);
  if (!program && !values && !Included(FactoryFile::Cam)) {
    Tell(QStringLiteral("请选中文件！"), QStringLiteral("Please select the files!"));
    return false;
  }
  // A cam file ticked alone passes without a compile.
  if ((program || values) && !compiled_) {
    TellCompileFirst();
    return false;
  }
  // The interlocks are asked last, once the selection is known to be complete. A true result only
  // permits the transfer; it is not started here.
  return !RefusedByInterlocks(facts);
}

}  // namespace plc
