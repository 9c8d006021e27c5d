/*
 * Loads a worksheet or a separated text file into rows during construction and copies them out
 * through FetchRow. The file name alone chooses the loader, and both loaders leave the same state:
 * rows with the column names first, the totals, and a cursor at row 1. Rows are stored only after
 * reading has succeeded, so a failed load leaves totals of 0 and a failure text.
 */
#include "platform/SpreadSheet.h"

#include "platform/FileIo.h"
#include "platform/TextCodec.h"

#include <algorithm>

namespace platform {

namespace {

bool IsWorkbookName(const QString& file) {
  return file.endsWith(QStringLiteral(".xls"), Qt::CaseInsensitive) ||
         file.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive);
}

}  // namespace

CSpreadSheet::CSpreadSheet(bool backup, const QString& file, const QString& sheetOrSeparator, const SheetLimits& limits)
    : m_bExcelMode(IsWorkbookName(file)), m_strFilePath(file) {
  if (m_bExcelMode) {
    m_strSheetName = sheetOrSeparator;
    // A workbook is only read; a backup of it would have to be written into
    // the user's file, so none is made.
    LoadSheet(limits);
    return;
  }
  m_strDelimiter = sheetOrSeparator;
  QStringList lines;
  // A file without any row gets no backup. If writing the backup fails, the loaded rows remain
  // usable although the failure text is set.
  if (LoadText(limits, lines) && backup && m_bHasData) m_bKeepBackup = SaveTextBackup(lines);
}

bool CSpreadSheet::LoadSheet(const SheetLimits& limits) {
  SheetBook book;
  SheetTable table;
  SheetStatus st = SheetBook::Load(m_strFilePath, book, limits);
  // The table is looked up under the sheet name with a dollar sign added, so "Data" becomes
  // "Data$".
  if (st) st = book.Table(m_strSheetName + u'$', table);
  if (!st) {
    m_strFailText = st.message + u'\n';
    return false;
  }
  m_nNextRow = 1;
  if (table.rows.empty()) return true;  // an empty sheet reads as no rows
  m_ColumnNames = table.ColumnNames();
  m_Rows.reserve(table.rows.size());
  // The names replace the sheet's first row, hence the loop starts at 1; three sheet rows still
  // give a total of 3.
  m_Rows.push_back(m_ColumnNames);
  for (size_t r = 1; r < table.rows.size(); ++r) m_Rows.push_back(std::move(table.rows[r]));
  m_nRowTotal = static_cast<int>(m_Rows.size());
  m_nColumnTotal = table.columnCount;
  m_bHasData = m_nColumnTotal > 0;
  return true;
}

bool CSpreadSheet::LoadText(const SheetLimits& limits, QStringList& lines) {
  QByteArray bytes;
  // A negative limit is raised to 0 first, as the unsigned conversion would turn it into a huge
  // one.
  if (ReadWholeFile(m_strFilePath, bytes, static_cast<std::size_t>(std::max<std::int64_t>(0, limits.maxFileBytes))) != FileReadStatus::Ok) {
    m_strFailText = QStringLiteral("Error in opening file\n");
    return false;
  }
  QString text = DecodeUtf16Le(bytes).text;
  if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
  QStringList read = text.split(u'\n');
  // "a\nb\n" splits into "a", "b" and an empty piece, which is no line. Blank lines in between
  // stay as rows with one empty cell.
  if (!read.isEmpty() && read.back().isEmpty()) read.removeLast();  // the end of the last line
  for (QString& line : read) {
    if (line.endsWith(u'\r')) line.chop(1);
  }
  std::vector<QStringList> rows;
  rows.reserve(static_cast<size_t>(read.size()));
  int columns = 0;
  for (const QString& line : read) {
    rows.push_back(SplitLine(line, m_strDelimiter));
    columns = std::max(columns, static_cast<int>(rows.back().size()));
  }
  m_Rows = std::move(rows);
  m_ColumnNames = m_Rows.empty() ? QStringList() : m_Rows.front();
  m_nRowTotal = static_cast<int>(m_Rows.size());
  m_nColumnTotal = columns;
  m_bHasData = columns > 0;
  m_nNextRow = 1;
  lines = std::move(read);
  return true;
}

bool CSpreadSheet::SaveTextBackup(const QStringList& lines) {
  QString text;
  for (const QString& line : lines) text += line + QStringLiteral("\r\n");
  if (!WriteFileAtomically(m_strFilePath + QStringLiteral(".bak"), EncodeUtf16Le(text))) {
    m_strFailText = QStringLiteral("Error writing file\n");
    return false;
  }
  return true;
}

QStringList CSpreadSheet::SplitLine(const QString& line, const QString& separator) {
  if (separator.isEmpty()) return {line};
  const QString quoted = u'"' + separator + u'"';
  // The quoted form is tested first because it contains the plain separator. With a comma, "a","b"
  // gives a and b, but "a",b has no quoted separator and is cut below with its quotes kept.
  if (line.contains(quoted)) {
    QStringList cells = line.split(quoted);
    if (cells.front().startsWith(u'"')) cells.front().remove(0, 1);
    if (cells.back().endsWith(u'"')) cells.back().chop(1);
    return cells;
  }
  if (line.contains(separator)) return line.split(separator);
  if (line.size() >= 2 && line.startsWith(u'"') && line.endsWith(u'"')) return {line.mid(1, line.size() - 2)};
  return {line};
}

bool CSpreadSheet::FetchRow(int row, QStringList& cells) {
  if (row > m_nRowTotal) {
    m_strFailText = QStringLiteral("Desired row is greater than total number of rows in spreadsheet\n");
    return false;
  }
  if (row < 0) {
    m_strFailText = QStringLiteral("Desired row is not a row of the spreadsheet\n");
    return false;
  }
  if (row == 0) {
    // No text is set here, so the reason of a failed load survives a fetch of row 0.
    if (m_nNextRow > m_nRowTotal) return false;
    row = m_nNextRow;
  }
  cells = m_Rows[static_cast<size_t>(row - 1)];
  // After the last row the cursor is one past the total, which the test above takes as the end.
  m_nNextRow = row + 1;
  return true;
}

}  // namespace platform
