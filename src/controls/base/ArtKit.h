#pragma once
// The drawing kit of the button and page pictures both programs draw: the
// grounds a picture is drawn on (transparent, the button key colour, white),
// the key-coloured copy of a drawing, closed outlines, the glyph pen, arrow
// heads, dots, rounded button faces and centred words. A feature's pictures
// are composed of these in its own art file; the colours they share are
// named in FormStyle.h.

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPointF>
#include <QRect>
#include <QSize>
#include <QString>

#include <functional>
#include <initializer_list>

namespace art {

// What a picture is drawn on.
enum class Ground {
  Transparent,  // ARGB32 (or the format asked for), fully transparent
  Key,          // RGB32 in the key colour: transparent on the bitmap button
  White,        // RGB32 white
};

// A picture and the painter drawing on it:
//   art::Canvas c(QSize(24, 24), art::Ground::Key);
//   c.painter().drawLine(...);
//   return c.Take();
class Canvas {
 public:
  Canvas(QSize size, Ground ground, bool antialias = true);
  // A transparent picture of another ARGB format.
  Canvas(QSize size, QImage::Format transparentFormat, bool antialias = true);
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  QPainter& painter() { return painter_; }
  // Ends the drawing and gives the picture.
  QImage Take();

 private:
  QImage image_;
  QPainter painter_;
};

// A drawing on a transparent ground as a picture on the key colour: pixels
// less than half covered become the key colour, the rest opaque, so no
// key-coloured fringe shows around the drawing.
QImage Keyed(const QImage& drawn);

// The closed outline through the points, in their order.
QPainterPath Outline(std::initializer_list<QPointF> points);

// A drawing made on a transparent ground of `size` (antialiased), keyed as
// above.
QImage KeyedDrawing(QSize size, const std::function<void(QPainter&)>& draw);

// The pen of the line glyphs: round caps and joins.
QPen GlyphPen(const QColor& colour, double width);

// A triangular arrow head at the end `to` of the line from `from`, drawn with
// the painter's pen and brush: its tip `ahead` beyond `to` along the line,
// its back `back` behind `to`, each wing reaching back * spread to the side.
void ArrowHead(QPainter& p, QPointF from, QPointF to, double ahead, double back, double spread);

// A filled circle without outline.
void Dot(QPainter& p, const QColor& face, QPointF centre, double radius);
// A filled circle with a one-pixel rim.
void Dot(QPainter& p, const QColor& face, const QColor& rim, QPointF centre, double radius);

// A button face filling a picture of `size`: `face` within a one-pixel
// `edge` on the pixel centres, with rounded corners.
void ButtonFace(QPainter& p, QSize size, const QColor& face, const QColor& edge, double radius);

// The face of the words in pictures at `pixelSize`: DejaVu Sans, and Noto
// Sans CJK SC for the characters it lacks. Named, not the application's
// default face, which follows the locale and the fonts installed (a Chinese
// locale makes it Noto Sans CJK SC throughout).
QFont PictureFont(int pixelSize, bool bold = false);

// A word centred on one line in `box`.
void Word(QPainter& p, const QRect& box, const QFont& font, const QColor& colour, const QString& word);

}  // namespace art
