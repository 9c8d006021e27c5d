// .xls reading through freexl: every worksheet's non-empty cells as texts.

#include "platform/SheetInternal.h"

#include <QFile>

#include <freexl.h>

namespace platform::sheet {

namespace {

// Turns an .xls workbook into sheets of zero-based row, column and text triples. ReadXlsFile opens
// it, rejects protected or oversized input, then visits the sheets in order and asks freexl for
// each position of a sheet's rectangle. CellText turns a value into text, and an empty text drops
// the cell. freexl return codes become a status through FreexlFailure. The handle wrapper closes
// the workbook on every return path.
class FreexlHandle {
 public:
  FreexlHandle() = default;
  ~FreexlHandle() {
    if (handle_) freexl_close(handle_);
  }
  // A copy would hold the same freexl handle, and the second destructor would close it again.
  FreexlHandle(const FreexlHandle&) = delete;
  FreexlHandle& operator=(const FreexlHandle&) = delete;
  const void** out() { return &handle_; }
  const void* get() const { return handle_; }

 private:
  const void* handle_ = nullptr;
};

// `path` is the service's own plain copy of the workbook; messages do not
// name it.
SheetStatus FreexlFailure(int rc) {
  switch (rc) {
    case FREEXL_FILE_NOT_FOUND:
      return SheetStatus::Fail(SheetError::CannotRead, QStringLiteral("the workbook cannot be opened"));
    case FREEXL_INSUFFICIENT_MEMORY:
      return SheetStatus::Fail(SheetError::TooLarge, QStringLiteral("the workbook is too large to be read"));
    default:
      return SheetStatus::Fail(SheetError::Corrupt, QStringLiteral("the workbook cannot be decoded (freexl error %1)").arg(rc));
  }
}

// Dates and times arrive from freexl as ready text, so they share the string branch. Null cells
// and other types give an empty string, which ReadXlsFile skips.
QString CellText(const FreeXL_CellValue& v) {
  switch (v.type) {
    case FREEXL_CELL_INT:
      return QString::number(v.value.int_value);
    case FREEXL_CELL_DOUBLE:
      return SheetNumberText(v.value.double_value);
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_DATETIME:
    case FREEXL_CELL_TIME:
      return v.value.text_value ? QString::fromUtf8(v.value.text_value) : QString();
    default:
      return QString();
  }
}

}  // namespace

SheetStatus ReadXlsFile(const QString& path, RawBook& out, const SheetLimits& limits) {
  FreexlHandle xls;
  const QByteArray name = QFile::encodeName(path);
  if (const int rc = freexl_open(name.constData(), xls.out()); rc != FREEXL_OK) return FreexlFailure(rc);

  unsigned int info = 0;
  if (freexl_get_info(xls.get(), FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK && info == FREEXL_BIFF_OBFUSCATED) {
    return SheetStatus::Fail(SheetError::Protected, QStringLiteral("the workbook is protected by a password"));
  }
  unsigned int sheetCount = 0;
  if (const int rc = freexl_get_info(xls.get(), FREEXL_BIFF_SHEET_COUNT, &sheetCount); rc != FREEXL_OK) {
    return FreexlFailure(rc);
  }
  // Sheet indexes are passed on as unsigned short; with this bound the cast in the loop cannot
  // wrap.
  if (sheetCount > 0xFFFF) return SheetStatus::Fail(SheetError::Corrupt, QStringLiteral("the workbook lists too many sheets"));

  RawBook book;
  CellBudget budget(limits);
  for (unsigned int s = 0; s < sheetCount; ++s) {
    const auto index = static_cast<unsigned short>(s);
    const char* sheetName = nullptr;
    if (const int rc = freexl_get_worksheet_name(xls.get(), index, &sheetName); rc != FREEXL_OK) {
      return FreexlFailure(rc);
    }
    // The dimensions and cell calls below take no sheet index: they work on the active worksheet,
    // so it must be selected first.
    if (const int rc = freexl_select_active_worksheet(xls.get(), index); rc != FREEXL_OK) {
      return FreexlFailure(rc);
    }
    unsigned int rows = 0;
    unsigned short columns = 0;
    if (const int rc = freexl_worksheet_dimensions(xls.get(), &rows, &columns); rc != FREEXL_OK) {
      return FreexlFailure(rc);
    }
    if (rows > static_cast<unsigned int>(kXlsMaxRows) || columns > kXlsMaxColumns) {
      return SheetStatus::Fail(SheetError::Corrupt, QStringLiteral("a sheet claims %1 rows and %2 columns").arg(rows).arg(columns));
    }
    // The loops visit the whole rectangle while the budget counts only filled cells. A sheet of
    // 200 rows and 10 columns costs 2000 lookups even with one value in it. The product is taken
    // in 64 bits so it cannot overflow.
    if (static_cast<std::int64_t>(rows) * columns > limits.maxCells) {
      return SheetStatus::Fail(SheetError::TooLarge, QStringLiteral("a sheet has more than %1 cells").arg(limits.maxCells));
    }
    RawSheet sheet;
    sheet.name = sheetName ? QString::fromUtf8(sheetName) : QString();
    for (unsigned int r = 0; r < rows; ++r) {
      for (unsigned short c = 0; c < columns; ++c) {
        FreeXL_CellValue v{};
        if (const int rc = freexl_get_cell_value(xls.get(), r, c, &v); rc != FREEXL_OK) return FreexlFailure(rc);
        QString text = CellText(v);
        if (text.isEmpty()) continue;
        // The budget lives outside the sheet loop, so it spans the whole workbook.
        if (!budget.Take(text)) {
          return SheetStatus::Fail(SheetError::TooLarge, QStringLiteral("the workbook holds more cells or text than can be read"));
        }
        sheet.cells.push_back({static_cast<int>(r), static_cast<int>(c), std::move(text)});
      }
    }
    book.sheets.push_back(std::move(sheet));
  }
  // Assigned only after every sheet was read; on failure the caller's book is unchanged.
  out = std::move(book);
  return SheetStatus::Ok();
}

}  // namespace platform::sheet
