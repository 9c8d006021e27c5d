/*
 * Draws the pictures as vector outlines instead of loading bitmaps. StickPicture looks a number up
 * in a fixed table, which gives glyph, colour and size, and has DrawGlyph paint it on a keyed
 * image of that size. The glyphs are laid out on a 32 by 32 grid and scaled, so one shape serves
 * both button sizes.
 */
#include "params/stick/ui/StickArt.h"

#include "controls/base/ArtKit.h"
#include "controls/base/FormStyle.h"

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

// One glyph may stand under two numbers: 821 and 445 are both FolderIn, at 32 and 20 pixels.
constexpr Picture kPictures[] = {
    {828, Glyph::Plug, kit::kGlyphGreen, 32},     {826, Glyph::Unplug, kit::kGlyphRed, 32},
    {829, Glyph::Up, kit::kGlyphBlue, 32},       {827, Glyph::Down, kit::kGlyphBlue, 32},
    {821, Glyph::FolderIn, kit::kGlyphAmber, 32}, {822, Glyph::FolderOut, kit::kGlyphAmber, 32},
    {897, Glyph::Cloud, kit::kGlyphTeal, 20},    {461, Glyph::Power, kit::kGlyphRed, 20},
    {448, Glyph::TrayUp, kit::kGlyphBlue, 20},   {447, Glyph::TrayDown, kit::kGlyphGreen, 20},
    {445, Glyph::FolderIn, kit::kGlyphAmber, 20}, {446, Glyph::FolderOut, kit::kGlyphAmber, 20},
};

// Coordinates are grid units and y grows downwards, so the barbs of an upward arrow lie at tip +
// 6. For up with x 16, top 3 and bottom 18 the shaft runs from 18 to 3 and the barbs end at (10,
// 9) and (22, 9).
void Arrow(QPainter& p, qreal u, bool up, qreal x, qreal top, qreal bottom) {
  const qreal tip = up ? top : bottom, tail = up ? bottom : top, d = up ? 6 : -6;
  p.drawLine(QPointF(x * u, tail * u), QPointF(x * u, tip * u));
  p.drawPolyline(
      QPolygonF{QPointF((x - 6) * u, (tip + d) * u), QPointF(x * u, tip * u), QPointF((x + 6) * u, (tip + d) * u)});
}

void DrawGlyph(QPainter& p, Glyph g, const QColor& c, int s) {
  // Pixels per grid unit: 1 at size 32, 0.625 at size 20, where the pen becomes 1.875 wide.
  const qreal u = s / 32.0;
  p.setPen(art::GlyphPen(c, 3 * u));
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
      p.drawPath(art::Outline({{3 * u, 12 * u}, {11 * u, 12 * u}, {13 * u, 15 * u}, {29 * u, 15 * u},
                               {29 * u, 29 * u}, {3 * u, 29 * u}}));
      // Import points down into the folder, export up out of it.
      Arrow(p, u, g == Glyph::FolderOut, 16, 2, 12);
      break;
    }
    case Glyph::Cloud: {
      QPainterPath cloud;
      cloud.addEllipse(QRectF(5 * u, 13 * u, 12 * u, 12 * u));
      cloud.addEllipse(QRectF(11 * u, 7 * u, 14 * u, 14 * u));
      cloud.addEllipse(QRectF(18 * u, 13 * u, 10 * u, 12 * u));
      // Joins the three overlapping ellipses into one outline; without it their inner arcs would
      // show.
      p.drawPath(cloud.simplified());
      break;
    }
    case Glyph::Power:
      // Qt counts arcs in sixteenths of a degree, anticlockwise from three o'clock: from 120 over
      // 300 degrees ends at 60, which leaves the gap at the top for the stroke.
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
    return art::KeyedDrawing(QSize(pic.size, pic.size),
                             [&pic](QPainter& p) { DrawGlyph(p, pic.glyph, QColor(pic.colour), pic.size); });
  }
  return {};
}

}  // namespace stickui
