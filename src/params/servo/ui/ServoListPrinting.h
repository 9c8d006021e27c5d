#pragma once
// Prints the servo list: the layout of params/servo/model/ServoPrint.h, made in
// units of a 600 dpi page with the print font sized for them, drawn scaled
// to the printer's own resolution, one page after the other.

#include "params/servo/model/ServoPrint.h"

#include <QFont>

class QPrinter;
class QTableView;

namespace paramsui {

inline constexpr int kPrintResolution = 600;

// The printed font, and the page's measures on `printer` in layout units
// (a 600 dpi page, whatever the printer's resolution).
QFont PrintFont();
params::servo::PrintMetrics MeasurePrinter(QPrinter& printer, const QFont& font);

// The list's headings, display order and cells (as shown) as a layout's
// input; the date, device type and footer from the project.
params::servo::PrintInput PrintInputOf(const QTableView& list);

// The list laid out for `printer` in `font`.
params::servo::PrintLayout LayOutList(QPrinter& printer, params::servo::PrintInput input, const QFont& font);
// Lays the list out for `printer` and prints it. A refused layout shows its
// message and prints nothing; false also when the printer cannot start.
bool PrintList(QPrinter& printer, params::servo::PrintInput input);

}  // namespace paramsui
