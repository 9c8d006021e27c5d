#include "scope/ui/RasterPlot.h"

#include "scope/core/VectorState.h"

#include <QDateTime>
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
  const int sx = std::max(1, (dpiX - 100) / kScreenDpi);
  const int sy = std::max(1, dpiY / kScreenDpi);
  const int w = sx * back_.width(), h = sy * back_.height();
  // Texts hang from their y as a device context's text output does.
  auto text = [&p](int x, int y, const QString& s) { p.drawText(x, y + p.fontMetrics().ascent(), s); };
  p.setPen(Qt::black);
  text(100, 60, texts.title);
  text(w - 1400, 60, texts.dateLabel + texts.dateText);
  p.drawLine(100, 160, w + 100, 160);
  p.drawImage(QRect(100, 300, w, h), back_);
  int y = h + 500;
  for (const QString& label : texts.footer) {
    text(w - 1500, y, label);
    y += 150;
  }
}

bool RasterPlot::PrintTitledFrame(QPagedPaintDevice& device, const PrintTitle& texts) const {
  QPainter p;
  if (!p.begin(&device)) return false;
  PaintTitledFrame(p, device.logicalDpiX(), device.logicalDpiY(), texts);
  return p.end();
}

QString RasterPlot::PrintDateText(const QDateTime& when, int language) {
  const QDate d = when.date();
  const QTime t = when.time();
  const bool zh = language == 0;
  return QString::asprintf("%4d%s%02d%s%02d%s %02d:%02d:%02d", d.year(), zh ? "年" : ".", d.month(),
                           zh ? "月" : ".", d.day(), zh ? "日 " : "", t.hour(), t.minute(), t.second());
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
