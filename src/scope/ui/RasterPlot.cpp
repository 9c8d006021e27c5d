#include "scope/ui/RasterPlot.h"

#include "scope/core/VectorState.h"

#include <QLine>
#include <QMouseEvent>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPen>
#include <QWheelEvent>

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
