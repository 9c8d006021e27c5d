#include "params/servo/ui/ServoListPrinting.h"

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

#include <algorithm>
#include <cmath>

namespace paramsui {

QFont PrintFont() { return QApplication::font(); }

namespace {

// The printout is laid out in units of a 600 dpi page and drawn scaled to
// the printer's resolution, so every resolution prints the same page.
constexpr double kLayoutDpi = 600.0;

// The print font sized in layout units: its point size at 600 dpi.
QFont LayoutFont(const QFont& font) {
  QFont f = font;
  const double points = font.pointSizeF() > 0 ? font.pointSizeF() : font.pixelSize() * 72.0 / 96.0;
  f.setPixelSize(std::max(1, static_cast<int>(std::lround(points * kLayoutDpi / 72.0))));
  return f;
}

double ScaleX(const QPrinter& printer) { return printer.logicalDpiX() / kLayoutDpi; }
double ScaleY(const QPrinter& printer) { return printer.logicalDpiY() / kLayoutDpi; }

}  // namespace

params::servo::PrintMetrics MeasurePrinter(QPrinter& printer, const QFont& font) {
  const QFontMetrics fm(LayoutFont(font));
  params::servo::PrintMetrics m;
  m.width = static_cast<int>(printer.width() / ScaleX(printer));
  m.height = static_cast<int>(printer.height() / ScaleY(printer));
  m.textHeight = fm.height();
  // The layout's unit of width is a half-width character cell, half the
  // font's em, as in the CJK typefaces the printout was laid out for. The
  // font's own average (its OS/2 table's) counts every glyph it holds: a CJK
  // font, which a Chinese desktop gives the whole program, reports an
  // ideograph's width, twice the cell, and the list's columns overran one
  // another. Half the em lays the page out alike in every font.
  m.averageWidth = std::max(1, LayoutFont(font).pixelSize() / 2);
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
    in.order.push_back(header->logicalIndex(c));
  }
  for (int r = 0; r < model->rowCount(); ++r) {
    QStringList cells;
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

params::servo::PrintLayout LayOutList(QPrinter& printer, params::servo::PrintInput input, const QFont& font) {
  input.metrics = MeasurePrinter(printer, font);
  const QFontMetrics layoutMetrics(LayoutFont(font));
  input.textWidth = [layoutMetrics](const QString& t) { return layoutMetrics.horizontalAdvance(t); };
  return params::servo::LayOutPrint(input);
}

bool PrintList(QPrinter& printer, params::servo::PrintInput input) {
  const QFont font = PrintFont();
  const QFont layoutFont = LayoutFont(font);
  const QFontMetrics layoutMetrics(layoutFont);
  const params::servo::PrintLayout layout = LayOutList(printer, std::move(input), font);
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
  p.scale(ScaleX(printer), ScaleY(printer));
  p.setFont(layoutFont);
  p.setPen(QPen(Qt::black, 1));
  const int ascent = layoutMetrics.ascent();
  bool first = true;
  for (const auto& page : layout.pages) {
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
