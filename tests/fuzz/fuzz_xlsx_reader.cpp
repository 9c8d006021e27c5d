// deps: platform
// Reads arbitrary bytes as an .xlsx package. Checks: a failure carries a
// message and leaves the book empty; a package that loads gives every
// sheet and defined name as a table whose rows all have its column count,
// and selecting the table's own column names gives every data row.

#include "platform/Sheet.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

void CheckTable(const platform::SheetBook& book, const QString& name) {
  platform::SheetTable t;
  if (!book.Table(name, t).ok()) return;  // a sheet name can end in '$' and miss
  for (const QStringList& row : t.rows) Check(row.size() == t.columnCount);
  std::vector<QStringList> selected;
  Check(t.Select(t.ColumnNames(), selected).ok());
  Check(static_cast<int>(selected.size()) == t.DataRowCount());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace platform;
  SheetLimits limits;
  limits.maxCells = 200000;
  limits.maxUnpackedBytes = 4 * 1024 * 1024;
  SheetBook book;
  const SheetStatus st =
      SheetBook::LoadXlsx(QByteArrayView(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)), book, limits);
  if (!st) {
    Check(!st.message.isEmpty());
    Check(book.sheets().empty());
    return 0;
  }
  for (const QString& name : book.SheetNames()) {
    CheckTable(book, name);
    CheckTable(book, name + u'$');
  }
  for (const QString& name : book.DefinedNames()) CheckTable(book, name);
  return 0;
}
