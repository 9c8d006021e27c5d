/*
 * Prints the rows of a table view in three steps. PrintInputOf collects texts, column order and
 * project data, PrintList adds the printer's measures and has LayOutPrint turn it all into pages
 * of lines and texts, then paints these one by one. Layout and painting share one font and the
 * printer's own units, so the positions can be used unchanged.
 */
#include "params/ui/ServoListPrinting.h"

#include "core/AppGlobals.h"
#include "core/SharedTables.h"
#include "platform/MessageService.h"
#include "project/CORVANProject.h"
#include "project/ProjectStore.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QDateTime>
#include <QFontMetrics>
#include <QHeaderView>
#include <QPainter>
#include <QPrinter>
#include <QTableView>

namespace paramsui {

QFont PrintFont() { return QApplication::font(); }

params::servo::PrintMetrics MeasurePrinter(QPrinter& printer, const QFont& font) {
  // Measuring against the printer gives sizes in its resolution, not the screen's.
  const QFontMetrics fm(font, &printer);
  params::servo::PrintMetrics m;
  m.width = printer.width();
  m.height = printer.height();
  m.textHeight = fm.height();
  m.averageWidth = fm.averageCharWidth();
  return m;
}

params::servo::PrintInput PrintInputOf(const QTableView& list) {
  params::servo::PrintInput in;
  const QAbstractItemModel* model = list.model();
  if (!model) return in;
  const QHeaderView* header = list.horizontalHeader();
  const int n = model->columnCount();
  for (int c = 0; c < n; ++c) {
    in.headers << model->headerData(c, Qt::Horizontal).toString();
    // Headers and cells stay in model order; this holds the model column shown at each visual
    // position. With the last of three columns dragged to the front, order is 2, 0, 1.
    in.order.push_back(header->logicalIndex(c));
  }
  for (int r = 0; r < model->rowCount(); ++r) {
    QStringList cells;
    // Takes the display text of each cell; check marks and colours are left out.
    for (int c = 0; c < n; ++c) cells << model->index(r, c).data().toString();
    in.rows.push_back(cells);
  }
  in.date = params::servo::PrintDateText(QDateTime::currentDateTime());
  in.deviceType = g_DeviceTypeName;
  in.name = g_ProjectBlock.m_strPrintTexts[0];
  in.company = g_ProjectBlock.m_strPrintTexts[1];
  in.department = g_ProjectBlock.m_strPrintTexts[2];
  return in;
}

// The input is taken by value, so the metrics are filled in on a copy. Returns false when the
// layout is refused, after telling the user, or when painting cannot begin or end properly.
bool PrintList(QPrinter& printer, params::servo::PrintInput input) {
  const QFont font = PrintFont();
  input.metrics = MeasurePrinter(printer, font);
  const params::servo::PrintLayout layout = params::servo::LayOutPrint(input);
  if (layout.status != params::servo::PrintStatus::Ok) {
    msg::Bilingual b;
    b.zh = params::servo::PrintRefusalText(0);
    b.en = params::servo::PrintRefusalText(1);
    b.zhCaption = b.enCaption = g_ProductName;
    b.zhFlags = b.enFlags = msg::kTaskModal;
    msg::Say(g_LanguageType.load(), b);
    return false;
  }
  printer.setDocName(params::servo::PrintTitle());
  QPainter p;
  if (!p.begin(&printer)) return false;
  p.setFont(font);
  p.setPen(QPen(Qt::black, 1));
  // The layout's y is the top of a text, while drawText wants the baseline: with y 100 and ascent
  // 12 the text is drawn at 112.
  const int ascent = QFontMetrics(font, &printer).ascent();
  bool first = true;
  for (const auto& page : layout.pages) {
    // Painting begins on a first page already, so a new one is asked for only between pages.
    if (!first) printer.newPage();
    first = false;
    for (const params::servo::PrintOp& op : page) {
      if (op.kind == params::servo::PrintOp::Kind::Line) {
        p.drawLine(op.x, op.y, op.x2, op.y2);
      } else {
        p.drawText(op.x, op.y + ascent, op.text);
      }
    }
  }
  return p.end();
}

}  // namespace paramsui
