// deps: platform
// Parses arbitrary bytes as an ini file, queries every section and key,
// changes one key and rewrites the file. Checks: the written key reads back,
// no other entry changes, removing it restores the old lookup, and the
// rewritten bytes parse to a document that writes the same bytes again.

#include "platform/IniFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

using Entries = std::vector<std::pair<std::pair<QString, QString>, std::optional<QString>>>;

Entries Snapshot(const platform::IniDocument& doc) {
  Entries out;
  for (const QString& section : doc.SectionNames()) {
    for (const QString& key : doc.KeyNames(section)) {
      out.push_back({{section, key}, doc.Find(section, key)});
      Check(out.back().second.has_value());
      (void)doc.GetInt(section, key, -1);
    }
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using platform::IniDocument;
  IniDocument doc = IniDocument::Parse(QByteArrayView(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
  const Entries before = Snapshot(doc);

  const QString section = QStringLiteral("Fuzz");
  const QString key = QStringLiteral("Key");
  const std::optional<QString> old = doc.Find(section, key);
  Check(doc.SetString(section, key, QStringLiteral("值 1")));
  Check(doc.GetString(section, key) == QStringLiteral("值 1"));
  Check(doc.GetInt(section, key, 7) == 0);
  for (const auto& [name, value] : before) {
    const bool same = name.first.compare(section, Qt::CaseInsensitive) == 0 &&
                      name.second.compare(key, Qt::CaseInsensitive) == 0;
    if (!same) Check(doc.Find(name.first, name.second) == value);
  }

  const QByteArray bytes = doc.ToBytes();
  const IniDocument again = IniDocument::Parse(bytes);
  Check(again.ToBytes() == bytes);
  Check(again.GetString(section, key) == QStringLiteral("值 1"));

  if (!old) {
    Check(doc.RemoveKey(section, key));
    Check(!doc.Find(section, key).has_value());
  }
  doc.RemoveSection(section);
  Check(!doc.Find(section, key).has_value());
  return 0;
}
