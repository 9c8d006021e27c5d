/*
 * Paints the button pictures and lamps with QPainter on a transparent canvas and returns them as
 * images. ListButtonBitmap lays down a coloured rounded face first and then a white glyph over it,
 * with the coordinates taken as fractions of the requested size so that one drawing serves
 * different button sizes. Glyphs with arrows share the Arrow helper, which relies on the pen
 * already being set to the ink.
 */
#include "params/list/ui/ParamArt.h"

#include "controls/base/ArtKit.h"

#include <QPainterPath>

namespace paramsui {

namespace {

// A line in the painter's pen ending in a filled head of its colour.
void Arrow(QPainter& p, QPointF from, QPointF to, double head) {
  p.drawLine(from, to);
  p.setBrush(p.pen().color());
  art::ArrowHead(p, from, to, 0, head, 0.6);
  // The brush is cleared again because the callers draw outlines; left set, a shape drawn after an
  // arrow would come out filled.
  p.setBrush(Qt::NoBrush);
}

}  // namespace

QImage ListButtonBitmap(ListGlyph glyph, int size) {
  art::Canvas canvas(QSize(size, size), art::Ground::Transparent);
  QPainter& p = canvas.painter();
  const double s = size;
  const QRectF face(s * 0.06, s * 0.06, s * 0.88, s * 0.88);
  QColor base(0x2F, 0x6F, 0xC8);
  if (glyph == ListGlyph::Upload) base = QColor(0x2E, 0x9E, 0x5B);
  if (glyph == ListGlyph::Download) base = QColor(0xD0, 0x7A, 0x1E);
  // The lower bound keeps the rim visible on small pictures: at size 22 the quotient is about 0.79
  // and 1.0 is used, at 66 it is about 2.36.
  p.setPen(QPen(base.darker(130), std::max(1.0, s / 28)));
  p.setBrush(base);
  p.drawRoundedRect(face, s * 0.15, s * 0.15);
  QPen ink(Qt::white, std::max(1.5, s / 12), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  p.setPen(ink);
  p.setBrush(Qt::NoBrush);
  // c is the centre and a the half extent of the glyph. At size 28 they are 14 and 6.72, so a
  // glyph reaches from about 7.3 to 20.7, well inside the face, which spans 1.68 to 26.32.
  const double c = s / 2, a = s * 0.24;
  switch (glyph) {
    case ListGlyph::CheckAll: {
      QPainterPath tick;
      tick.moveTo(c - a, c);
      tick.lineTo(c - a * 0.25, c + a * 0.7);
      tick.lineTo(c + a, c - a * 0.7);
      p.drawPath(tick);
      break;
    }
    case ListGlyph::Invert:
      Arrow(p, {c - a * 0.5, c + a}, {c - a * 0.5, c - a}, s * 0.14);
      Arrow(p, {c + a * 0.5, c - a}, {c + a * 0.5, c + a}, s * 0.14);
      break;
    case ListGlyph::Save:
      p.drawRect(QRectF(c - a, c - a, 2 * a, 2 * a));
      p.drawLine(QPointF(c - a * 0.5, c - a), QPointF(c - a * 0.5, c - a * 0.2));
      break;
    case ListGlyph::Import:
      p.drawRect(QRectF(c - a * 0.2, c - a, a * 1.2, 2 * a));
      Arrow(p, {c - a * 1.1, c}, {c + a * 0.5, c}, s * 0.14);
      break;
    case ListGlyph::Export:
      p.drawRect(QRectF(c - a, c - a, a * 1.2, 2 * a));
      Arrow(p, {c - a * 0.4, c}, {c + a * 1.1, c}, s * 0.14);
      break;
    case ListGlyph::Compare:
      p.drawLine(QPointF(c - a, c - a * 0.4), QPointF(c + a, c - a * 0.4));
      p.drawLine(QPointF(c - a, c + a * 0.4), QPointF(c + a, c + a * 0.4));
      break;
    case ListGlyph::NonDefault:
      p.drawLine(QPointF(c - a, c - a * 0.4), QPointF(c + a, c - a * 0.4));
      p.drawLine(QPointF(c - a, c + a * 0.4), QPointF(c + a, c + a * 0.4));
      p.drawLine(QPointF(c + a * 0.5, c - a), QPointF(c - a * 0.5, c + a));
      break;
    case ListGlyph::Upload: Arrow(p, {c, c + a}, {c, c - a}, s * 0.18); break;
    case ListGlyph::Download: Arrow(p, {c, c - a}, {c, c + a}, s * 0.18); break;
    case ListGlyph::Refresh:
      // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock. The
      // arc runs from 60 to 330 degrees and leaves a quarter open on the right; the arrow head
      // below sits near its upper end.
      p.drawArc(QRectF(c - a, c - a, 2 * a, 2 * a), 60 * 16, 270 * 16);
      Arrow(p, {c + a * 0.2, c - a}, {c + a * 0.6, c - a * 0.8}, s * 0.12);
      break;
    case ListGlyph::Print:
      p.drawRect(QRectF(c - a, c - a * 0.2, 2 * a, a));
      p.drawRect(QRectF(c - a * 0.6, c - a, a * 1.2, a * 0.8));
      p.drawLine(QPointF(c - a * 0.5, c + a), QPointF(c + a * 0.5, c + a));
      break;
    case ListGlyph::Preview:
      p.drawEllipse(QRectF(c - a, c - a, a * 1.3, a * 1.3));
      p.drawLine(QPointF(c + a * 0.2, c + a * 0.2), QPointF(c + a, c + a));
      break;
  }
  return canvas.Take();
}

QImage LampBitmap(bool on) {
  art::Canvas canvas(QSize(8, 16), art::Ground::Transparent);
  const QColor c = on ? QColor(0x22, 0xC5, 0x3A) : QColor(0x9A, 0x9A, 0x9A);
  art::Dot(canvas.painter(), c, c.darker(140), QPointF(4, 8), 3.5);
  return canvas.Take();
}

}  // namespace paramsui
