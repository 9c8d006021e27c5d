#pragma once
// CSpreadSheet: a whole worksheet of a workbook, or a whole separated text
// file, loaded into memory and handed out row by row as arrays of cell
// texts.
//
// Workbook mode (the file name ends in ".xls" or ".xlsx", in any case): the
// second argument names the worksheet. Row 1 holds the column names as a
// query sees them (an empty name becomes "F" and the column number), the
// following rows the cells of the sheet's used range; every row has as many
// cells as the sheet has columns. Cells are kept as they are read, so a
// text holding quotes or separators stays one cell. The workbook is only
// read: no backup sheet or anything else is ever written into it.
//
// Text mode (any other name): the file is UTF-16LE text (a leading byte
// order mark is skipped); each line is a row, cut into cells at the
// separator given as the second argument. A line holding the separator
// between double quotes ("a","b") is cut at every quoted separator and
// loses its outer quotes; otherwise a line is cut at every separator; a
// line without separator is one cell, without its enclosing quotes. With
// the backup flag, the lines read are written to "<file>.bak" as UTF-16LE
// lines ended by CR LF.
//
// Construction reports nothing: when loading fails the object holds no
// rows (FetchRow fails at once) and GetLastError() tells why.

#include "platform/Sheet.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace platform {

class CSpreadSheet {
 public:
  CSpreadSheet(bool backup, const QString& file, const QString& sheetOrSeparator, const SheetLimits& limits = {});

  // Row 0 is the next row; any other value is the 1-based row, which becomes
  // current. On success `cells` holds that row's cells and the next row is
  // the one after it. Fails (leaving `cells` as it was) for a row past the
  // last one, a negative row, or row 0 when every row has been fetched.
  bool FetchRow(int row, QStringList& cells);

  // Stored rows, the row of column names included.
  int GetTotalRows() const { return m_nRowTotal; }
  // Columns of the sheet; in text mode the most cells of any row.
  int GetTotalColumns() const { return m_nColumnTotal; }
  // The 1-based row that FetchRow(0, ...) hands out next.
  int GetCurrentRow() const { return m_nNextRow; }
  // The cells of row 1.
  const QStringList& GetColumnNames() const { return m_ColumnNames; }
  // Text of the last failure, empty when there was none.
  const QString& GetLastError() const { return m_strFailText; }
  bool IsExcelMode() const { return m_bExcelMode; }
  // True when the sheet or file delivered at least one column.
  bool HasData() const { return m_bHasData; }
  // True when a backup was asked for and written (text mode only).
  bool KeptBackup() const { return m_bKeepBackup; }

  // Cuts one line of a text file into cells (see the top of this file).
  static QStringList SplitLine(const QString& line, const QString& separator);

 private:
  bool LoadSheet(const SheetLimits& limits);
  bool LoadText(const SheetLimits& limits, QStringList& lines);
  bool SaveTextBackup(const QStringList& lines);

  bool m_bExcelMode = false;
  bool m_bKeepBackup = false;
  bool m_bHasData = false;
  int m_nNextRow = 1;
  int m_nRowTotal = 0;
  int m_nColumnTotal = 0;
  QString m_strFilePath;
  QString m_strSheetName;
  QString m_strDelimiter;
  QString m_strFailText;
  QStringList m_ColumnNames;
  std::vector<QStringList> m_Rows;  // every row's cells, row 1 first
};

}  // namespace platform
