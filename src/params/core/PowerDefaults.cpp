/*
 * Answers which default text a parameter code has for a power key, from a tab-separated table
 * built into the program. The table is parsed on first use and indexed by key and by code, and
 * every query goes through that shared index.
 */
#include "params/core/PowerDefaults.h"

#include <QHash>

namespace params::inverter {

extern const char kPowerDefaultsTsv[];  // PowerDefaultsData.cpp, made by the build

namespace {

struct Index {
  PowerDefaultTable table;
  QHash<QString, int> keyRow;
  QHash<QString, int> codeColumn;
};

const Index& TheIndex() {
  static const Index index = [] {
    Index i;
    // If the text does not parse, the index stays empty: no key is known and each lookup gives
    // nullopt.
    if (!ParsePowerDefaults(QString::fromUtf8(kPowerDefaultsTsv), i.table)) return i;
    for (int k = 0; k < i.table.keys.size(); ++k) i.keyRow.insert(i.table.keys[k], k);
    for (int c = 0; c < i.table.codes.size(); ++c) i.codeColumn.insert(i.table.codes[c], c);
    return i;
  }();
  return index;
}

}  // namespace

// Builds the table aside and moves it to out only at the end, so a refused text leaves out
// unchanged.
bool ParsePowerDefaults(const QString& text, PowerDefaultTable& out) {
  PowerDefaultTable t;
  bool header = false;
  for (const QString& raw : text.split(u'\n')) {
    QString line = raw;
    if (line.endsWith(u'\r')) line.chop(1);
    if (line.isEmpty() || line.startsWith(u'#')) continue;
    const QStringList cells = line.split(u'\t');
    if (!header) {
      if (cells.size() < 2 || cells[0] != u"key") return false;
      t.codes = cells.mid(1);
      header = true;
      continue;
    }
    // Each row needs one cell per code, which lets LookupDefaultText index without a range check;
    // a repeated key refuses the whole table.
    if (cells.size() != t.codes.size() + 1 || cells[0].isEmpty() || t.keys.contains(cells[0])) return false;
    t.keys << cells[0];
    t.rows.push_back(cells.mid(1));
  }
  if (!header || t.keys.isEmpty()) return false;
  out = std::move(t);
  return true;
}

bool IsPowerKey(const QString& key) { return TheIndex().keyRow.contains(key); }

std::optional<QString> LookupDefaultText(const QString& key, const QString& code) {
  const Index& i = TheIndex();
  const auto k = i.keyRow.constFind(key);
  const auto c = i.codeColumn.constFind(code);
  if (k == i.keyRow.cend() || c == i.codeColumn.cend()) return std::nullopt;
  const QString& text = i.table.rows[static_cast<std::size_t>(*k)][*c];
  if (text.isEmpty()) return std::nullopt;
  return text;
}

QStringList PowerKeys() { return TheIndex().table.keys; }
QStringList PowerDefaultCodes() { return TheIndex().table.codes; }

}  // namespace params::inverter
