#include "params/stick/ui/StickArt.h"

#include <QPainter>
#include <QPainterPath>

namespace stickui {

namespace {

enum class Glyph { Plug, Unplug, Up, Down, FolderIn, FolderOut, Cloud, Power, TrayUp, TrayDown };

struct Picture {
  int bitmap;
  Glyph glyph;
  QRgb colour;
  int size;
};

constexpr Picture kPictures[] = {
    {828, Glyph::Plug, qRgb(0x1E, 0x8E, 0x3E), 32},     {826, Glyph::Unplug, qRgb(0xC0, 0x39, 0x2B), 32},
    {829, Glyph::Up, qRgb(0x1F, 0x5F, 0xB0), 32},       {827, Glyph::Down, qRgb(0x1F, 0x5F, 0xB0), 32},
    {821, Glyph::FolderIn, qRgb(0xC2, 0x7C, 0x0E), 32}, {822, Glyph::FolderOut, qRgb(0xC2, 0x7C, 0x0E), 32},
    {897, Glyph::Cloud, qRgb(0x14, 0x85, 0x8A), 20},    {461, Glyph::Power, qRgb(0xC0, 0x39, 0x2B), 20},
    {448, Glyph::TrayUp, qRgb(0x1F, 0x5F, 0xB0), 20},   {447, Glyph::TrayDown, qRgb(0x1E, 0x8E, 0x3E), 20},
    {445, Glyph::FolderIn, qRgb(0xC2, 0x7C, 0x0E), 20}, {446, Glyph::FolderOut, qRgb(0xC2, 0x7C, 0x0E), 20},
};

// Pixels less than half covered become the key colour, so no fringe of it
// shows around the drawing.
QImage Keyed(const QImage& drawn) {
  QImage out(drawn.size(), QImage::Format_RGB32);
  for (int y = 0; y < drawn.height(); ++y)
    for (int x = 0; x < drawn.width(); ++x) {
      const QColor c = QColor::fromRgba(drawn.pixel(x, y));
      out.setPixel(x, y, c.alpha() < 128 ? qRgb(0, 255, 0) : qRgb(c.red(), c.green(), c.blue()));
    }
  return out;
}

void Arrow(QPainter& p, qreal u, bool up, qreal x, qreal top, qreal bottom) {
  const qreal tip = up ? top : bottom, tail = up ? bottom : top, d = up ? 6 : -6;
  p.drawLine(QPointF(x * u, tail * u), QPointF(x * u, tip * u));
  p.drawPolyline(
      QPolygonF{QPointF((x - 6) * u, (tip + d) * u), QPointF(x * u, tip * u), QPointF((x + 6) * u, (tip + d) * u)});
}

void DrawGlyph(QPainter& p, Glyph g, const QColor& c, int s) {
  const qreal u = s / 32.0;
  p.setPen(QPen(c, 3 * u, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Qt::NoBrush);
  switch (g) {
    case Glyph::Plug:
    case Glyph::Unplug: {
      // A stick with its plug; crossed out when it is let go.
      p.drawRoundedRect(QRectF(9 * u, 12 * u, 14 * u, 17 * u), 2 * u, 2 * u);
      p.drawRect(QRectF(12 * u, 4 * u, 8 * u, 8 * u));
      if (g == Glyph::Unplug) p.drawLine(QPointF(4 * u, 28 * u), QPointF(28 * u, 4 * u));
      break;
    }
    case Glyph::Up:
    case Glyph::Down:
      p.drawRoundedRect(QRectF(4 * u, 22 * u, 24 * u, 7 * u), 2 * u, 2 * u);
      Arrow(p, u, g == Glyph::Up, 16, 3, 18);
      break;
    case Glyph::FolderIn:
    case Glyph::FolderOut: {
      QPainterPath folder;
      folder.moveTo(3 * u, 12 * u);
      folder.lineTo(11 * u, 12 * u);
      folder.lineTo(13 * u, 15 * u);
      folder.lineTo(29 * u, 15 * u);
      folder.lineTo(29 * u, 29 * u);
      folder.lineTo(3 * u, 29 * u);
      folder.closeSubpath();
      p.drawPath(folder);
      Arrow(p, u, g == Glyph::FolderOut, 16, 2, 12);
      break;
    }
    case Glyph::Cloud: {
      QPainterPath cloud;
      cloud.addEllipse(QRectF(5 * u, 13 * u, 12 * u, 12 * u));
      cloud.addEllipse(QRectF(11 * u, 7 * u, 14 * u, 14 * u));
      cloud.addEllipse(QRectF(18 * u, 13 * u, 10 * u, 12 * u));
      p.drawPath(cloud.simplified());
      break;
    }
    case Glyph::Power:
      p.drawArc(QRectF(6 * u, 7 * u, 20 * u, 20 * u), 120 * 16, 300 * 16);
      p.drawLine(QPointF(16 * u, 4 * u), QPointF(16 * u, 16 * u));
      break;
    case Glyph::TrayUp:
    case Glyph::TrayDown:
      p.drawPolyline(
          QPolygonF{QPointF(4 * u, 20 * u), QPointF(4 * u, 28 * u), QPointF(28 * u, 28 * u), QPointF(28 * u, 20 * u)});
      Arrow(p, u, g == Glyph::TrayUp, 16, 4, 22);
      break;
  }
}

}  // namespace

QImage StickPicture(int bitmap) {
  for (const Picture& pic : kPictures) {
    if (pic.bitmap != bitmap) continue;
    QImage img(pic.size, pic.size, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    DrawGlyph(p, pic.glyph, QColor(pic.colour), pic.size);
    p.end();
    return Keyed(img);
  }
  return {};
}

}  // namespace stickui
