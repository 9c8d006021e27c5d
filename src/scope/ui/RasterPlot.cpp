#include "scope/ui/RasterPlot.h"

#include "scope/core/IoTraceView.h"

#include "scope/core/VectorState.h"

#include <QDateTime>
#include <QFontMetrics>
#include <QLine>
#include <QMouseEvent>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPen>
#include <QWheelEvent>

#include <algorithm>

namespace scope {

RasterPlot::RasterPlot(QSize size, QWidget* parent)
    : QWidget(parent), compose_(size, QImage::Format_RGB32), back_(size, QImage::Format_RGB32) {
  compose_.fill(Qt::black);
  back_.fill(Qt::black);
  setFixedSize(size);
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMouseTracking(false);
  setFocusPolicy(Qt::ClickFocus);
}

void RasterPlot::Present() {
  Compose(compose_);
  // The composition surface becomes the back buffer; the two swap roles.
  std::swap(compose_, back_);
  ++presents_;
  update();
}

bool RasterPlot::SaveBitmap(const QString& path) const { return back_.save(path, "BMP"); }

bool RasterPlot::PrintLastFrame(QPagedPaintDevice& device) const {
  QPainter p;
  if (!p.begin(&device)) return false;
  const QRect page = p.viewport();
  const QSize fitted = back_.size().scaled(page.size(), Qt::KeepAspectRatio);
  p.drawImage(QRect(page.topLeft(), fitted), back_);
  return p.end();
}

void RasterPlot::PaintTitledFrame(QPainter& p, int dpiX, int dpiY, const PrintTitle& texts) const {
  constexpr int kScreenDpi = 96;
  const IoPrintLayout l = IoPrintLayoutOf(back_.width(), back_.height(), dpiX, dpiY, kScreenDpi, kScreenDpi);
  // Texts hang from their y as a device context's text output does.
  auto text = [&p](int x, int y, const QString& s) { p.drawText(x, y + p.fontMetrics().ascent(), s); };
  p.setPen(Qt::black);
  text(l.titleX, l.titleY, texts.title);
  text(l.dateX, l.dateY, texts.dateLabel + texts.dateText);
  p.drawLine(l.lineX1, l.lineY, l.lineX2, l.lineY);
  p.drawImage(QRect(QPoint(l.image.left, l.image.top), QPoint(l.image.right - 1, l.image.bottom - 1)), back_);
  int y = l.signatureY[0];
  for (const QString& label : texts.footer) {
    text(l.signatureX, y, label);
    y += l.signatureY[1] - l.signatureY[0];
  }
}

bool RasterPlot::PrintTitledFrame(QPagedPaintDevice& device, const PrintTitle& texts) const {
  QPainter p;
  if (!p.begin(&device)) return false;
  const int dpiX = device.logicalDpiX(), dpiY = device.logicalDpiY();
  // The layout grows with the resolution (a 1090-pixel frame at 1200 dpi is
  // wider than any page): where it does not fit, the whole page is drawn
  // smaller, so that the date, the frame and the footer stay on it.
  constexpr int kScreenDpi = 96;
  const IoPrintLayout l = IoPrintLayoutOf(back_.width(), back_.height(), dpiX, dpiY, kScreenDpi, kScreenDpi);
  const QFontMetrics fm = p.fontMetrics();
  int right = std::max({l.lineX2, l.image.right, l.dateX + fm.horizontalAdvance(texts.dateLabel + texts.dateText)});
  for (const QString& label : texts.footer) right = std::max(right, l.signatureX + fm.horizontalAdvance(label));
  const int bottom = l.signatureY[2] + fm.height();
  const double fit = std::min({1.0, static_cast<double>(device.width()) / right,
                               static_cast<double>(device.height()) / bottom});
  if (fit < 1.0) p.scale(fit, fit);
  PaintTitledFrame(p, dpiX, dpiY, texts);
  return p.end();
}

QString RasterPlot::PrintDateText(const QDateTime& when, int language) {
  const QDate d = when.date();
  const QTime t = when.time();
  return IoPrintStamp(static_cast<uint8_t>(language == 0 ? 0 : 1), d.year(), d.month(), d.day(), t.hour(), t.minute(),
                      t.second());
}

void RasterPlot::DrawSegments(QImage& target, std::span<const PlotSegment> segments, const QColor& colour) {
  if (segments.empty()) return;
  thread_local std::vector<QLine> lines;
  lines.clear();
  lines.reserve(segments.size());
  for (const PlotSegment& s : segments) lines.emplace_back(s.a.x, s.a.y, s.b.x, s.b.y);
  {
    QPainter p(&target);
    p.setRenderHint(QPainter::Antialiasing, false);
    QPen pen(colour, 1);
    pen.setCosmetic(true);
    p.setPen(pen);
    p.drawLines(lines.data(), static_cast<int>(lines.size()));
  }
  ClearUpperVectorHalves();
}

void RasterPlot::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.drawImage(0, 0, back_);
}

void RasterPlot::mousePressEvent(QMouseEvent* e) { emit pressed(e->position().toPoint(), e->button()); }

void RasterPlot::mouseMoveEvent(QMouseEvent* e) { emit moved(e->position().toPoint(), e->buttons()); }

void RasterPlot::mouseReleaseEvent(QMouseEvent* e) { emit released(e->position().toPoint(), e->button()); }

void RasterPlot::wheelEvent(QWheelEvent* e) {
  emit wheeled(e->position().toPoint(), e->angleDelta().y());
  e->accept();
}

}  // namespace scope
