// deps: platform
// Reads arbitrary bytes as an .xls file. Checks: a failure carries a
// message; a workbook that loads gives every sheet as a table whose rows
// all have its column count and no cell longer than the reader takes; and
// its sheets, written again as texts by the service's own writer (when
// their texts are short enough for it), read back to the same cells.

#include "platform/Sheet.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

const QString& WorkDir() {
  static std::unique_ptr<QTemporaryDir> dir = [] {
    auto d = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/fuzz-xls-XXXXXX"));
    Check(d->isValid());
    return d;
  }();
  static const QString path = dir->path();
  return path;
}

bool WriteFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace platform;
  const QString input = WorkDir() + QStringLiteral("/input.xls");
  Check(WriteFile(input, QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size))));

  SheetLimits limits;
  limits.maxCells = 200000;
  SheetBook book;
  const SheetStatus st = SheetBook::Load(input, book, limits);
  if (!st) {
    Check(!st.message.isEmpty());
    Check(book.sheets().empty());
    return 0;
  }

  std::vector<SheetContent> again;
  for (const SheetBook::Grid& g : book.sheets()) {
    SheetTable t;
    Check(book.Table(g.name + u'$', t).ok());
    for (const QStringList& row : t.rows) {
      Check(row.size() == t.columnCount);
      for (const QString& cell : row) Check(cell.size() <= kXlsMaxReadTextLength);
    }
    again.push_back(SheetContent::FromTexts(g.name, t.rows.empty() ? QStringList() : t.rows[0],
                                            t.rows.empty() ? std::vector<QStringList>() : std::vector<QStringList>(t.rows.begin() + 1, t.rows.end())));
  }
  QByteArray written;
  if (again.empty() || !BuildXls(again, written).ok()) return 0;
  const QString copy = WorkDir() + QStringLiteral("/again.xls");
  Check(WriteFile(copy, written));
  SheetBook reread;
  const SheetStatus st2 = SheetBook::Load(copy, reread, limits);
  Check(st2.ok());
  Check(reread.SheetNames() == book.SheetNames());
  for (size_t i = 0; i < book.sheets().size(); ++i) Check(reread.sheets()[i].rows == book.sheets()[i].rows);
  return 0;
}
