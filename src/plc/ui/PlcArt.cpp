/*
 * Paints the button pictures with plain QPainter calls in the coordinates of a 24 by 24 canvas.
 * ButtonPicture chooses the shapes by glyph, and later shapes cover earlier ones, so the order of
 * calls within a case is the stacking order. Arrow and Sheet share the caller's painter and leave
 * their own pen and brush set on it, so a case that draws on after them must set both again.
 */
#include "plc/ui/PlcArt.h"

#include "controls/base/ArtKit.h"
#include "controls/base/FormStyle.h"

#include <QPainterPath>

namespace plcui {

namespace {

const QColor kGreen(0x3C, 0xA0, 0x5A);

// A thick arrow with a filled head.
void Arrow(QPainter& p, QPointF from, QPointF to, const QColor& c) {
  p.setPen(QPen(c, 2.4, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(from, to);
  // The head is filled without an outline, as the 2.4 wide pen of the shaft would make it thicker.
  p.setPen(Qt::NoPen);
  p.setBrush(c);
  art::ArrowHead(p, from, to, 2.5, 4.5, 1.0);
}

// A sheet of paper with lines of text.
void Sheet(QPainter& p, const QRectF& r) {
  p.setPen(QPen(kit::NoteColour(), 1.2));
  p.setBrush(Qt::white);
  p.drawRect(r);
  p.setPen(QPen(kit::LabelColour(), 1.2));
  // Text lines start 4 below the top edge and stop short of the last 2 units. For the Compile
  // sheet, top 2 and bottom 17, they fall at y 6, 9.5 and 13.
  for (double y = r.top() + 4; y < r.bottom() - 2; y += 3.5) p.drawLine(QPointF(r.left() + 3, y), QPointF(r.right() - 3, y));
}

}  // namespace

QImage ButtonPicture(Glyph glyph) {
  art::Canvas canvas(QSize(24, 24), QImage::Format_ARGB32_Premultiplied);
  QPainter& p = canvas.painter();
  const QColor blue = kit::LabelColour(), dark = kit::NoteColour();
  switch (glyph) {
    case Glyph::Save:
      p.setPen(QPen(dark, 1.4));
      p.setBrush(blue);
      p.drawRoundedRect(QRectF(3, 3, 18, 18), 2, 2);
      p.setBrush(Qt::white);
      p.drawRect(QRectF(7, 3.5, 10, 6));
      p.setBrush(QColor(kit::kPaleSheet));
      p.drawRect(QRectF(6, 13, 12, 7.5));
      break;
    case Glyph::Import:
      p.setPen(QPen(dark, 1.2));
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
      p.setPen(QPen(dark, 1.2));
      p.setBrush(QColor(kit::kPaleSheet));
      p.drawRect(QRectF(11, 11, 11, 11));
      p.setFont(art::PictureFont(7, true));
      p.setPen(blue);
      p.drawText(QRectF(11, 11, 11, 11), Qt::AlignCenter, QStringLiteral("01"));
      break;
    }
    case Glyph::Decompile:
      Sheet(p, QRectF(10, 3, 12, 18));
      Arrow(p, QPointF(13, 12), QPointF(2, 12), QColor(0xC8, 0x50, 0x3C));
      break;
    case Glyph::Download:
      p.setPen(QPen(dark, 1.2));
      p.setBrush(QColor(0xD8, 0xDE, 0xE8));
      p.drawRect(QRectF(4, 14, 16, 8));
      p.setBrush(kGreen);
      p.drawEllipse(QPointF(8, 18), 1.6, 1.6);
      Arrow(p, QPointF(12, 1), QPointF(12, 12), blue);
      break;
    case Glyph::Factory: {
      // From the bottom left the points climb over two sawtooth slopes to a chimney between x 14
      // and 18, then drop to the bottom right; y grows downwards.
      const QPainterPath roof =
          art::Outline({{2, 22}, {2, 11}, {8, 14}, {8, 11}, {14, 14}, {14, 4}, {18, 4}, {18, 22}});
      p.setPen(QPen(dark, 1.2));
      p.setBrush(blue);
      p.drawPath(roof);
      p.setBrush(Qt::white);
      p.drawRect(QRectF(5, 17, 3, 3));
      p.drawRect(QRectF(11, 17, 3, 3));
      p.setBrush(QColor(0x9A, 0xA5, 0xB5));
      p.drawRect(QRectF(18, 14, 4, 8));
      break;
    }
  }
  return canvas.Take();
}

}  // namespace plcui
