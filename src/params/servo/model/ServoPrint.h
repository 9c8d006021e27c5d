#pragma once
// The servo list's printout and print preview as drawing operations, free
// of any device: the view measures the printer (or the list) and draws what
// these give.
//
// Printout (device units of the printer, a text drawn with its top-left
// corner at (x, y)): a heading on the first page ("所有参数", the print date,
// the device type, a rule, the column headings), then one text line per row
// with the first five columns in display order, continued on further pages
// without heading, and a closing rule with the name, company and department
// footer one line under the last printed row (on a new page when it does
// not fit below). The layout is in units of a 600 dpi page, whatever the
// printer's resolution: the view measures its font and page in those units
// and scales the drawing to the device. No text runs past the page's right
// edge, and a cell's text stops one average character before the next
// column to its right: longer texts are cut.
//
//   params::servo::PrintInput in;  ... in.metrics = {W, H, th, aw}; in.rows = ...
//   params::servo::PrintLayout out = params::servo::LayOutPrint(in);
//   if (out.status == params::servo::PrintStatus::Ok) for (auto& page : out.pages) ...draw...
//
// Preview: the list's header and rows as a ruled table in the list's own
// coordinates (header cells, one rectangle per row, a vertical rule at each
// column's right edge, neighbours sharing their borders).

#include <QDateTime>
#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace params::servo {

// ---- printout ---------------------------------------------------------------------

struct PrintMetrics {
  int width = 0;         // W: horizontal resolution of the page
  int height = 0;        // H: vertical resolution
  int textHeight = 0;    // th: the font's character height
  int averageWidth = 0;  // aw: its average character width
};

struct PrintInput {
  PrintMetrics metrics;
  QStringList headers;             // the list's column headings, by column
  std::vector<int> order;          // the columns in display order (empty: 0, 1, ...)
  std::vector<QStringList> rows;   // the list's cells, by column
  QString date;                    // PrintDateText
  QString deviceType;              // the project's device type
  QString name, company, department;  // the footer texts
  // The width of a text in the font (empty: characters times aw).
  std::function<int(const QString&)> textWidth;
};

struct PrintOp {
  enum class Kind { Text, Line };
  Kind kind = Kind::Text;
  int x = 0, y = 0;    // text: top-left; line: start
  int x2 = 0, y2 = 0;  // line: end
  QString text;
  bool operator==(const PrintOp&) const = default;
};

enum class PrintStatus {
  Ok,
  TooManyFields,  // the headings of the printed columns are wider than the page
  PageTooShort,   // fewer than three lines fit on a page
};

struct PrintLayout {
  PrintStatus status = PrintStatus::Ok;
  std::vector<std::vector<PrintOp>> pages;  // empty unless Ok
};

// The document name and title.
QString PrintTitle();
// "YYYY年MM月DD日  hh:mm:ss" of a local time.
QString PrintDateText(const QDateTime& time);
// The message of a refused layout in the language (0, 1; empty otherwise).
QString PrintRefusalText(uint8_t language);

PrintLayout LayOutPrint(const PrintInput& in);

// ---- preview ----------------------------------------------------------------------

struct PreviewInput {
  std::vector<QRect> headerRects;  // by column: the header cell of each column
  QStringList headings;            // by column
  std::vector<QRect> rowRects;     // by row: the row's bounds (all columns)
  std::vector<QStringList> cells;  // by row, by column
};

struct PreviewOp {
  enum class Kind { Rect, Line, Text };
  Kind kind = Kind::Rect;
  // Rect: left, top, right, bottom (right and bottom outside the cell, as a
  // window rectangle); Line: from (left, top) to (left, bottom); Text: at
  // (left, top).
  int left = 0, top = 0, right = 0, bottom = 0;
  QString text;
  bool operator==(const PreviewOp&) const = default;
};

std::vector<PreviewOp> LayOutPreview(const PreviewInput& in);
// The lowest y any operation reaches (0 for none): the preview's height.
int PreviewExtent(const std::vector<PreviewOp>& ops);

}  // namespace params::servo
