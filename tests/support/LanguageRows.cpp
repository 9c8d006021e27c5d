/*
 * Fills the application's language list from tab-separated text files instead of the database.
 * Rows of the wanted list are collected from the files, sorted, numbered and set as one new list.
 * The project variant only finds the list's letter, then hands over to the general loader.
 */
#include "support/LanguageRows.h"

#include "core/LanguageTexts.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTextStream>

#include <algorithm>
#include <tuple>
#include <vector>

namespace testsupport {

void LoadLanguageRows(char list, uint8_t language, std::initializer_list<const char*> files) {
  struct Row {
    QString key;
    int row;
    QString text;
  };
  const QDir dir(qEnvironmentVariable("VELMORA_SOURCE_DIR") + QStringLiteral("/data/src/lcinfo"));
  QStringList names;
  for (const char* f : files) names << QString::fromLatin1(f);
  if (names.isEmpty()) names = dir.entryList({QStringLiteral("*.tsv")}, QDir::Files, QDir::Name);
  std::vector<Row> rows;
  for (const QString& name : names) {
    QFile f(dir.filePath(name));
    if (!f.open(QIODevice::ReadOnly)) continue;
    QTextStream in(&f);
    while (!in.atEnd()) {
      const QStringList cols = in.readLine().split(QLatin1Char('\t'));
      // Columns used: list letter, key, row number, text for language 0, text for other languages.
      if (cols.size() < 5 || cols[0] != QString(QLatin1Char(list))) continue;
      bool ok = false;
      const int row = cols[2].toInt(&ok);
      if (ok) rows.push_back({cols[1], row, language == 0 ? cols[3] : cols[4]});
    }
  }
  // Rows compare as numbers, so 2 comes before 10; equal key and row keep their reading order.
  std::stable_sort(rows.begin(), rows.end(),
                   [](const Row& a, const Row& b) { return std::tie(a.key, a.row) < std::tie(b.key, b.row); });
  std::vector<LCINFO> lc;
  // The first field is the position after sorting, counted from 0, not the file's row number.
  for (const Row& r : rows) lc.push_back({static_cast<int>(lc.size()), r.key, r.text});
  langtext::AppLanguageList().Set(std::move(lc));
}

void LoadProjectLanguageRows(uint8_t productLine, uint8_t language, std::initializer_list<const char*> files) {
  // "GetILCInfo_CH", "GetSLCInfo_EG", ...: the list's letter follows "Get".
  const QString getter = langtext::LanguageListGetter(productLine, language);
  if (getter.isEmpty()) {
    langtext::AppLanguageList().Set({});
    return;
  }
  LoadLanguageRows(getter.at(3).toLatin1(), language, files);
}

}  // namespace testsupport
