#include "platform/QtLanguage.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <memory>

namespace platform {

namespace {

// UI thread only.
struct State {
  std::unique_ptr<QTranslator> chinese;  // loaded once, kept for QtText
  bool tried = false;
  bool installed = false;
};

State& TheState() {
  static State s;
  return s;
}

// Qt's Chinese translation: from Qt's translations folder, else from
// "translations" beside the program.
QTranslator* Chinese() {
  State& s = TheState();
  if (!s.tried) {
    s.tried = true;
    auto t = std::make_unique<QTranslator>();
    QStringList folders{QLibraryInfo::path(QLibraryInfo::TranslationsPath)};
    if (QCoreApplication::instance())
      folders << QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("translations"));
    for (const QString& folder : folders) {
      if (t->load(QStringLiteral("qtbase_zh_CN"), folder)) {
        s.chinese = std::move(t);
        break;
      }
    }
  }
  return s.chinese.get();
}

}  // namespace

bool FollowQtLanguage(uint8_t language) {
  if (language > 1) return false;
  // Dates, sizes and file types Qt shows (the file dialogs) in the language
  // too, not in the system's locale.
  QLocale::setDefault(language == 0 ? QLocale(QLocale::Chinese, QLocale::China)
                                    : QLocale(QLocale::English, QLocale::UnitedStates));
  if (!QCoreApplication::instance()) return false;
  State& s = TheState();
  QTranslator* zh = Chinese();
  if (language == 1) {
    if (s.installed && zh) QCoreApplication::removeTranslator(zh);
    s.installed = false;
    return true;
  }
  if (!zh) return false;
  if (!s.installed) s.installed = QCoreApplication::installTranslator(zh);
  return s.installed;
}

uint8_t QtLanguage() { return TheState().installed ? 0 : 1; }

QString QtText(uint8_t language, const char* context, const char* source) {
  if (language == 0) {
    if (QTranslator* zh = Chinese()) {
      const QString t = zh->translate(context, source);
      if (!t.isEmpty()) return t;
    }
  }
  return QString::fromUtf8(source);
}

}  // namespace platform
