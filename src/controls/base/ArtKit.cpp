/*
 * Draws small pictures into QImages with QPainter. A Canvas fills its ground and opens a painter
 * on it, the caller draws through that painter, and Take closes it and hands the image out.
 * KeyedDrawing runs that path on a transparent ground and passes the result through Keyed, which
 * replaces soft alpha with a hard choice between key colour and opaque. Dot, ButtonFace and Word
 * leave the pen, brush or font they set on the painter, so a caller sets its own again before
 * drawing on.
 */
#include "controls/base/ArtKit.h"

#include "controls/base/ButtonImages.h"

#include <QPolygonF>

#include <algorithm>
#include <cmath>

namespace art {

namespace {

QImage Blank(QSize size, art::Ground ground) {
  QImage img(size, ground == art::Ground::Transparent ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  switch (ground) {
    case art::Ground::Transparent: img.fill(Qt::transparent); break;
    case art::Ground::Key: img.fill(QColor::fromRgb(buttonst::kTransparentKey)); break;
    case art::Ground::White: img.fill(Qt::white); break;
  }
  return img;
}

QImage Transparent(QSize size, QImage::Format format) {
  QImage img(size, format);
  img.fill(Qt::transparent);
  return img;
}

}  // namespace

// image_ is declared before painter_, so the image exists when the painter opens on it and
// outlives the painter at destruction. Keep that member order.
Canvas::Canvas(QSize size, art::Ground ground, bool antialias) : image_(Blank(size, ground)), painter_(&image_) {
  painter_.setRenderHint(QPainter::Antialiasing, antialias);
}

Canvas::Canvas(QSize size, QImage::Format transparentFormat, bool antialias)
    : image_(Transparent(size, transparentFormat)), painter_(&image_) {
  painter_.setRenderHint(QPainter::Antialiasing, antialias);
}

// The painter ends before the image is copied out, so painter() can't draw after this. A second
// call returns the same picture.
QImage Canvas::Take() {
  if (painter_.isActive()) painter_.end();
  return image_;
}

QImage Keyed(const QImage& drawing) {
  // pixel() of a premultiplied picture gives premultiplied colours.
  const QImage drawn = drawing.convertToFormat(QImage::Format_ARGB32);
  QImage out(drawn.size(), QImage::Format_RGB32);
  for (int y = 0; y < drawn.height(); ++y)
    for (int x = 0; x < drawn.width(); ++x) {
      // Alpha 127 gives the key colour; alpha 128 gives the pixel's full colour, opaque and not
      // blended.
      const QColor c = QColor::fromRgba(drawn.pixel(x, y));
      out.setPixel(x, y, c.alpha() < 128 ? buttonst::kTransparentKey : qRgb(c.red(), c.green(), c.blue()));
    }
  return out;
}

QPainterPath Outline(std::initializer_list<QPointF> points) {
  QPainterPath path;
  for (const QPointF& pt : points) {
    if (path.elementCount() == 0)
      path.moveTo(pt);
    else
      path.lineTo(pt);
  }
  path.closeSubpath();
  return path;
}

QImage KeyedDrawing(QSize size, const std::function<void(QPainter&)>& draw) {
  Canvas canvas(size, art::Ground::Transparent);
  draw(canvas.painter());
  return Keyed(canvas.Take());
}

QPen GlyphPen(const QColor& colour, double width) {
  return QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

void ArrowHead(QPainter& p, QPointF from, QPointF to, double ahead, double back, double spread) {
  const QPointF d = to - from;
  // The floor of 1 avoids dividing by zero when both points coincide; the head then shrinks to a
  // point. From (0,0) to (10,0) with ahead 2, back 4 and spread 0.5, the tip is (12,0) and the
  // wings are (6,2) and (6,-2).
  const double len = std::max(1.0, std::hypot(d.x(), d.y()));
  const QPointF u = d / len, n(-u.y(), u.x());
  p.drawPolygon(QPolygonF{to + u * ahead, to - u * back + n * back * spread, to - u * back - n * back * spread});
}

void Dot(QPainter& p, const QColor& face, QPointF centre, double radius) {
  p.setPen(Qt::NoPen);
  p.setBrush(face);
  p.drawEllipse(centre, radius, radius);
}

void Dot(QPainter& p, const QColor& face, const QColor& rim, QPointF centre, double radius) {
  p.setPen(rim);
  p.setBrush(face);
  p.drawEllipse(centre, radius, radius);
}

void ButtonFace(QPainter& p, QSize size, const QColor& face, const QColor& edge, double radius) {
  p.setPen(QPen(edge, 1));
  p.setBrush(face);
  // For a 24 pixel width the outline runs from 0.5 to 23.5, so the one-pixel pen stays inside the
  // picture.
  p.drawRoundedRect(QRectF(0.5, 0.5, size.width() - 1, size.height() - 1), radius, radius);
}

QFont PictureFont(int pixelSize, bool bold) {
  QFont f;
  f.setFamilies({QStringLiteral("DejaVu Sans"), QStringLiteral("Noto Sans CJK SC")});
  f.setPixelSize(pixelSize);
  f.setBold(bold);
  return f;
}

void Word(QPainter& p, const QRect& box, const QFont& font, const QColor& colour, const QString& word) {
  p.setFont(font);
  p.setPen(colour);
  p.drawText(box, Qt::AlignCenter | Qt::TextSingleLine, word);
}

}  // namespace art
