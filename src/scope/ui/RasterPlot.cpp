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

namespace {

// An opaque colour on a 32-bit image is written as it is, so the commonest
// segments of a trace are filled directly, with exactly the pixels the
// painter's aliased one-pixel pen gives them: along a column or a row every
// pixel from one end point to the other, both included, cut to the image;
// a step one column to the right (inside the image and less than
// kDirectStepRows rows high) the start's column from the start's row up to
// the row before the end's, and the end's pixel. Other segments go to the
// painter.
constexpr int kDirectStepRows = 128;

bool DirectTarget(const QImage& target, const QColor& colour) {
  const QImage::Format f = target.format();
  return colour.alpha() == 255 &&
         (f == QImage::Format_RGB32 || f == QImage::Format_ARGB32 || f == QImage::Format_ARGB32_Premultiplied);
}

// The pixels of a 32-bit image, reached without a call per pixel.
struct Pixels {
  QRgb* bits;
  qsizetype stride;  // in pixels
  int width, height;

  void Column(int x, int y0, int y1, QRgb pixel) const {
    if (x < 0 || x >= width) return;
    if (y0 > y1) std::swap(y0, y1);
    y0 = std::max(y0, 0);
    y1 = std::min(y1, height - 1);
    if (y0 > y1) return;
    QRgb* p = bits + y0 * stride + x;
    for (int y = y0; y <= y1; ++y, p += stride) *p = pixel;
  }
  void Row(int y, int x0, int x1, QRgb pixel) const {
    if (y < 0 || y >= height) return;
    if (x0 > x1) std::swap(x0, x1);
    x0 = std::max(x0, 0);
    x1 = std::min(x1, width - 1);
    if (x0 > x1) return;
    QRgb* row = bits + y * stride;
    std::fill(row + x0, row + x1 + 1, pixel);
  }
  bool Inside(const PlotPoint& p) const { return p.x >= 0 && p.x < width && p.y >= 0 && p.y < height; }
  // A segment from a to b = a + (1, dy), 0 < |dy| < kDirectStepRows, both inside.
  bool IsDirectStep(const PlotSegment& s) const {
    const int dy = s.b.y - s.a.y;
    return s.b.x == s.a.x + 1 && dy != 0 && dy > -kDirectStepRows && dy < kDirectStepRows && Inside(s.a) &&
           Inside(s.b);
  }
  void Step(const PlotSegment& s, QRgb pixel) const {
    Column(s.a.x, s.a.y, s.b.y > s.a.y ? s.b.y - 1 : s.b.y + 1, pixel);
    bits[s.b.y * stride + s.b.x] = pixel;
  }
};

}  // namespace

void RasterPlot::DrawSegments(QImage& target, std::span<const PlotSegment> segments, const QColor& colour) {
  if (segments.empty()) return;
  thread_local std::vector<QLine> lines;
  lines.clear();
  if (DirectTarget(target, colour)) {
    const QRgb pixel = colour.rgba();
    const Pixels px{reinterpret_cast<QRgb*>(target.bits()), target.bytesPerLine() / static_cast<qsizetype>(sizeof(QRgb)),
                    target.width(), target.height()};
    for (const PlotSegment& s : segments) {
      if (s.a.x == s.b.x)
        px.Column(s.a.x, s.a.y, s.b.y, pixel);
      else if (s.a.y == s.b.y)
        px.Row(s.a.y, s.a.x, s.b.x, pixel);
      else if (px.IsDirectStep(s))
        px.Step(s, pixel);
      else
        lines.emplace_back(s.a.x, s.a.y, s.b.x, s.b.y);
    }
  } else {
    lines.reserve(segments.size());
    for (const PlotSegment& s : segments) lines.emplace_back(s.a.x, s.a.y, s.b.x, s.b.y);
  }
  if (!lines.empty()) {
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
