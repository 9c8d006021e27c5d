#include "plc/ui/PlcArt.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <algorithm>
#include <cmath>

namespace plcui {

namespace {

const QColor kBlue(0x44, 0x72, 0xD2);
const QColor kDark(0x3B, 0x4D, 0x67);
const QColor kGreen(0x3C, 0xA0, 0x5A);

void Arrow(QPainter& p, QPointF from, QPointF to, const QColor& c) {
  p.setPen(QPen(c, 2.4, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(from, to);
  const QPointF d = to - from;
  const double len = std::max(1.0, std::hypot(d.x(), d.y()));
  const QPointF u(d.x() / len, d.y() / len), n(-u.y(), u.x());
  p.setPen(Qt::NoPen);
  p.setBrush(c);
  p.drawPolygon(QPolygonF{to + u * 2.5, to - u * 4.5 + n * 4.5, to - u * 4.5 - n * 4.5});
}

// A sheet of paper with lines of text.
void Sheet(QPainter& p, const QRectF& r) {
  p.setPen(QPen(kDark, 1.2));
  p.setBrush(Qt::white);
  p.drawRect(r);
  p.setPen(QPen(kBlue, 1.2));
  for (double y = r.top() + 4; y < r.bottom() - 2; y += 3.5) p.drawLine(QPointF(r.left() + 3, y), QPointF(r.right() - 3, y));
}

}  // namespace

QImage ButtonPicture(Glyph glyph) {
  QImage img(24, 24, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  switch (glyph) {
    case Glyph::Save:
      p.setPen(QPen(kDark, 1.4));
      p.setBrush(kBlue);
      p.drawRoundedRect(QRectF(3, 3, 18, 18), 2, 2);
      p.setBrush(Qt::white);
      p.drawRect(QRectF(7, 3.5, 10, 6));
      p.setBrush(QColor(0xE8, 0xEE, 0xF8));
      p.drawRect(QRectF(6, 13, 12, 7.5));
      break;
    case Glyph::Import:
      p.setPen(QPen(kDark, 1.2));
      p.setBrush(QColor(0xF2, 0xC1, 0x4E));
      p.drawRect(QRectF(2, 9, 20, 12));
      Arrow(p, QPointF(12, 1), QPointF(12, 13), kGreen);
      break;
    case Glyph::Export:
      Sheet(p, QRectF(3, 2, 12, 18));
      Arrow(p, QPointF(11, 14), QPointF(21, 14), kGreen);
      break;
    case Glyph::Compile: {
      Sheet(p, QRectF(2, 2, 11, 15));
      p.setPen(QPen(kDark, 1.2));
      p.setBrush(QColor(0xE8, 0xEE, 0xF8));
      p.drawRect(QRectF(11, 11, 11, 11));
      QFont f = p.font();
      f.setPixelSize(7);
      f.setBold(true);
      p.setFont(f);
      p.setPen(kBlue);
      p.drawText(QRectF(11, 11, 11, 11), Qt::AlignCenter, QStringLiteral("01"));
      break;
    }
    case Glyph::Decompile:
      Sheet(p, QRectF(10, 3, 12, 18));
      Arrow(p, QPointF(13, 12), QPointF(2, 12), QColor(0xC8, 0x50, 0x3C));
      break;
    case Glyph::Download:
      p.setPen(QPen(kDark, 1.2));
      p.setBrush(QColor(0xD8, 0xDE, 0xE8));
      p.drawRect(QRectF(4, 14, 16, 8));
      p.setBrush(kGreen);
      p.drawEllipse(QPointF(8, 18), 1.6, 1.6);
      Arrow(p, QPointF(12, 1), QPointF(12, 12), kBlue);
      break;
    case Glyph::Factory: {
      QPainterPath roof;
      roof.moveTo(2, 22);
      roof.lineTo(2, 11);
      roof.lineTo(8, 14);
      roof.lineTo(8, 11);
      roof.lineTo(14, 14);
      roof.lineTo(14, 4);
      roof.lineTo(18, 4);
      roof.lineTo(18, 22);
      roof.closeSubpath();
      p.setPen(QPen(kDark, 1.2));
      p.setBrush(kBlue);
      p.drawPath(roof);
      p.setBrush(Qt::white);
      p.drawRect(QRectF(5, 17, 3, 3));
      p.drawRect(QRectF(11, 17, 3, 3));
      p.setBrush(QColor(0x9A, 0xA5, 0xB5));
      p.drawRect(QRectF(18, 14, 4, 8));
      break;
    }
  }
  return img;
}

}  // namespace plcui
