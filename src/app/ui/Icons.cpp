/*
 * Paints the shell's icons and the device pictures with QPainter instead of loading them from
 * files. The small helpers draw in units of a 24 x 24 square, and Square scales those units to the
 * pixel size asked for, so one drawing serves several sizes. Command icons are drawn when a
 * picture is first needed, while tree, tab and application icons are drawn on each call. The
 * helpers share the painter they are handed and leave their pen and brush set, so code that draws
 * after one must choose its own. DevicePicture stands apart: it works in real pixels, with
 * positions taken as fractions of the requested size.
 */
#include "app/ui/Icons.h"

#include "app/model/Commands.h"
#include "controls/base/ArtKit.h"
#include "controls/base/FormStyle.h"

#include <QFont>
#include <QIconEngine>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>

#include <cmath>

namespace ui {

namespace {

const QColor kBlue(0x2F, 0x6F, 0xC0);
const QColor kDarkBlue(0x1E, 0x3F, 0x73);
const QColor kGreen(0x2E, 0x9E, 0x4F);
const QColor kRed(0xC8, 0x3A, 0x32);
const QColor kOrange(0xE3, 0x8B, 0x1D);
const QColor kGrey(0x5A, 0x63, 0x70);
const QColor kPaper(0xFA, 0xFB, 0xFD);
const QColor kFolder(0xE8, 0xB8, 0x4A);

// A transparent square picture drawn in the units of a 24 x 24 one.
class Square : public art::Canvas {
 public:
  // The scale applies to pen widths as well as to coordinates: at 32 pixels the factor is 1.33, so
  // a 1.2 pen comes out 1.6 pixels wide.
  explicit Square(int size) : art::Canvas(QSize(size, size), QImage::Format_ARGB32_Premultiplied) {
    painter().scale(size / 24.0, size / 24.0);
  }
  // Comes last, once the painting is finished. The icon holds this one size, and QIcon scales it
  // down for smaller requests but does not enlarge it.
  QIcon Icon() { return QIcon(QPixmap::fromImage(Take())); }
};

// The outline cuts the upper right corner from (14.5, 2.5) to (19, 7); the two lines add the other
// sides of that triangle, which makes it look like a folded corner.
void Document(QPainter& p) {
  const QPainterPath doc = art::Outline({{5, 2.5}, {14.5, 2.5}, {19, 7}, {19, 21.5}, {5, 21.5}});
  p.setPen(QPen(kGrey, 1.2));
  p.setBrush(kPaper);
  p.drawPath(doc);
  p.drawLine(QPointF(14.5, 2.5), QPointF(14.5, 7));
  p.drawLine(QPointF(14.5, 7), QPointF(19, 7));
}

void Folder(QPainter& p, const QColor& c) {
  const QPainterPath f = art::Outline({{2.5, 6}, {9, 6}, {11, 8}, {21.5, 8}, {21.5, 19.5}, {2.5, 19.5}});
  p.setPen(QPen(c.darker(150), 1.2));
  p.setBrush(c);
  p.drawPath(f);
}

// A small badge in the lower right corner with two white strokes on it.
void Badge(QPainter& p, const QColor& c, QLineF first, QLineF second) {
  // The dot goes first so that the strokes lie on top. Callers give the strokes in picture units
  // around (17, 17), not relative to the badge: the plus runs from 14.6 to 19.4 both ways.
  art::Dot(p, c, QPointF(17, 17), 4.6);
  p.setPen(QPen(Qt::white, 1.8, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(first);
  p.drawLine(second);
}

// Joins 41 points into one and a half sine periods across the rectangle, swinging half its height
// either way from the centre line.
void Wave(QPainter& p, const QRectF& r, const QColor& c) {
  QPainterPath w;
  for (int i = 0; i <= 40; ++i) {
    const double x = r.left() + r.width() * i / 40.0;
    // The sine is subtracted because y grows downwards, so the curve rises first. For the
    // rectangle (4, 7, 16, 8), i = 20 gives x = 12 and a sine of -1, hence y = 11 + 4 = 15, the
    // lowest point.
    const double y = r.center().y() - std::sin(i / 40.0 * 2 * M_PI * 1.5) * r.height() / 2;
    if (i == 0) w.moveTo(x, y); else w.lineTo(x, y);
  }
  p.setPen(QPen(c, 1.6));
  // Without this the open curve would be filled with the brush the caller left, such as the dark
  // screen colour in Screen.
  p.setBrush(Qt::NoBrush);
  p.drawPath(w);
}

void Screen(QPainter& p) {
  p.setPen(QPen(kDarkBlue, 1.2));
  p.setBrush(QColor(0x14, 0x26, 0x3A));
  p.drawRoundedRect(QRectF(2.5, 4, 19, 14), 1.5, 1.5);
  p.setPen(QPen(QColor(0x3A, 0x55, 0x70), 0.6));
  // Three upright grid lines at x = 7.25, 12 and 16.75 cut the 19 unit wide screen into quarters.
  for (int i = 1; i < 4; ++i) p.drawLine(QPointF(2.5 + i * 19 / 4.0, 4.5), QPointF(2.5 + i * 19 / 4.0, 17.5));
  p.drawLine(QPointF(3, 11), QPointF(21, 11));
  Wave(p, QRectF(4, 7, 16, 8), QColor(0x5C, 0xF0, 0x8A));
  // Wave has left its green pen set, so the foot below the screen needs a pen of its own.
  p.setPen(QPen(kGrey, 1.4));
  p.drawLine(QPointF(8, 21), QPointF(16, 21));
}

void Lines(QPainter& p, double x, double top, int n, double w) {
  p.setPen(QPen(kBlue, 1.2));
  for (int i = 0; i < n; ++i) p.drawLine(QPointF(x, top + i * 3), QPointF(x + w, top + i * 3));
}

void User(QPainter& p) {
  p.setPen(Qt::NoPen);
  // The gradient runs in picture coordinates over the whole figure, so head and shoulders share
  // one shading instead of each starting afresh.
  QLinearGradient g(0, 3, 0, 22);
  g.setColorAt(0, kBlue.lighter(130));
  g.setColorAt(1, kBlue.darker(120));
  p.setBrush(g);
  p.drawEllipse(QPointF(12, 8), 4.5, 4.5);
  QPainterPath body;
  body.moveTo(3.5, 21.5);
  // The control points at y = 14 only pull the curve: its top reaches y = 15.875, which keeps the
  // shoulders clear of the head, whose lower edge is at 12.5.
  body.cubicTo(3.5, 14, 20.5, 14, 20.5, 21.5);
  body.closeSubpath();
  p.drawPath(body);
}

void Cloud(QPainter& p, const QColor& c) {
  QPainterPath cl;
  cl.addEllipse(QPointF(9, 13), 5, 4.5);
  cl.addEllipse(QPointF(14, 10.5), 5.5, 5.5);
  cl.addEllipse(QPointF(17.5, 14), 4, 3.5);
  cl.addRect(QRectF(7, 13, 12, 4.5));
  p.setPen(Qt::NoPen);
  p.setBrush(c);
  // The four shapes overlap, and a painter path fills by the odd-even rule by default, which would
  // leave holes where two of them meet. simplified() merges them into one outline first.
  p.drawPath(cl.simplified());
}

// Sixteen corners, 22.5 degrees apart, alternate between r and 0.78 r; for r = 5 that is 5 and
// 3.9. The hole is cut out of the path rather than painted over, so whatever lies beneath shows
// through it.
void Gear(QPainter& p, const QPointF& c, double r, const QColor& col) {
  QPainterPath g;
  const int teeth = 8;
  for (int i = 0; i < teeth * 2; ++i) {
    const double a = i * M_PI / teeth;
    const double rr = (i % 2 == 0) ? r : r * 0.78;
    const QPointF pt(c.x() + rr * std::cos(a), c.y() + rr * std::sin(a));
    if (i == 0) g.moveTo(pt); else g.lineTo(pt);
  }
  g.closeSubpath();
  QPainterPath hole;
  hole.addEllipse(c, r * 0.35, r * 0.35);
  p.setPen(Qt::NoPen);
  p.setBrush(col);
  p.drawPath(g.subtracted(hole));
}

// Draws one command's picture at the given pixel size. A command without a case here, such as
// kSaveProjectAs, gets the plain sheet of the default branch.
QPixmap DrawCommand(int command, int size) {
  Square canvas(size);
  QPainter& p = canvas.painter();
  using namespace shell::cmd;
  switch (command) {
    case kLogin:
      User(p);
      break;
    case kDtuList:
      Cloud(p, QColor(0x5B, 0x9B, 0xE0));
      Lines(p, 8, 12.5, 2, 8);
      break;
    case kDtuSettings:
      Cloud(p, QColor(0x5B, 0x9B, 0xE0));
      Gear(p, QPointF(17, 17), 5, kGrey);
      break;
    case kNewProject:
      Document(p);
      Badge(p, kGreen, QLineF(14.6, 17, 19.4, 17), QLineF(17, 14.6, 17, 19.4));
      break;
    case kOpenProject:
      Folder(p, kFolder);
      p.setPen(QPen(kGreen, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
      p.drawLine(QPointF(12, 17), QPointF(12, 10.5));
      p.drawLine(QPointF(9, 13.5), QPointF(12, 10.5));
      p.drawLine(QPointF(15, 13.5), QPointF(12, 10.5));
      break;
    case kSaveProject: {
      p.setPen(QPen(kDarkBlue, 1.2));
      p.setBrush(kBlue);
      p.drawRoundedRect(QRectF(3, 3, 18, 18), 2, 2);
      p.setBrush(kPaper);
      p.setPen(Qt::NoPen);
      p.drawRect(QRectF(6.5, 3.5, 11, 7));
      p.setBrush(kDarkBlue);
      p.drawRect(QRectF(14, 4.5, 2, 5));
      p.setBrush(QColor(kit::kPaleScreen));
      p.drawRect(QRectF(6, 14, 12, 6.5));
      break;
    }
    case kCloseProject:
      Document(p);
      Badge(p, kRed, QLineF(15.2, 15.2, 18.8, 18.8), QLineF(18.8, 15.2, 15.2, 18.8));
      break;
    case kCascade:
      p.setPen(QPen(kGrey, 1.1));
      // Each window is shifted by 3.5 units and covers part of the one before, so the last one
      // drawn is the front one and gets the pale fill.
      for (int i = 0; i < 3; ++i) {
        p.setBrush(i == 2 ? QColor(kit::kPaleScreen) : kPaper);
        p.drawRect(QRectF(3 + i * 3.5, 3 + i * 3.5, 11, 10));
        p.fillRect(QRectF(3.6 + i * 3.5, 3.6 + i * 3.5, 10, 2), kBlue);
      }
      break;
    case kTile:
      p.setPen(QPen(kGrey, 1.1));
      for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 2; ++c) {
          p.setBrush(kPaper);
          p.drawRect(QRectF(3 + c * 9.5, 3 + r * 9.5, 8.5, 8.5));
          p.fillRect(QRectF(3.6 + c * 9.5, 3.6 + r * 9.5, 7.5, 2), kBlue);
        }
      break;
    case kOscilloscope:
      Screen(p);
      break;
    case kParameterManagement:
      Document(p);
      Lines(p, 8, 9, 4, 8);
      break;
    case kBackupRestore:
      p.setPen(QPen(kBlue, 2.2, Qt::SolidLine, Qt::RoundCap));
      p.setBrush(Qt::NoBrush);
      // drawArc counts in sixteenths of a degree, anticlockwise from three o'clock: the arc starts
      // at 30 degrees and ends at 270. The triangle below sits at its starting end as the arrow
      // head.
      p.drawArc(QRectF(4, 4, 16, 16), 30 * 16, 240 * 16);
      p.setPen(Qt::NoPen);
      p.setBrush(kBlue);
      {
        QPolygonF a;
        a << QPointF(19.5, 2.5) << QPointF(20.5, 10) << QPointF(13.5, 8);
        p.drawPolygon(a);
      }
      p.setBrush(kOrange);
      p.drawRoundedRect(QRectF(9, 9, 6, 6), 1, 1);
      break;
    case kDeviceConnect: {
      p.setPen(QPen(kGrey, 2, Qt::SolidLine, Qt::RoundCap));
      p.drawLine(QPointF(3, 21), QPointF(8, 16));
      p.drawLine(QPointF(21, 3), QPointF(16, 8));
      p.setPen(Qt::NoPen);
      p.setBrush(kGreen);
      p.save();
      // Puts the origin at the centre and turns the x axis towards the upper right, along the two
      // cable ends. The plug halves can then be plain upright rectangles, with a gap from -0.8 to
      // 0.8 between them.
      p.translate(12, 12);
      p.rotate(-45);
      p.drawRoundedRect(QRectF(-6, -4, 5.2, 8), 1.2, 1.2);
      p.drawRoundedRect(QRectF(0.8, -4, 5.2, 8), 1.2, 1.2);
      p.restore();
      break;
    }
    case kRun: {
      art::Dot(p, kGreen, QPointF(12, 12), 9.5);
      QPolygonF t;
      t << QPointF(9.5, 7) << QPointF(17, 12) << QPointF(9.5, 17);
      p.setBrush(Qt::white);
      p.drawPolygon(t);
      break;
    }
    case kRunStop:
      art::Dot(p, kRed, QPointF(12, 12), 9.5);
      p.setBrush(Qt::white);
      p.drawRect(QRectF(8, 8, 8, 8));
      break;
    case kReset: {
      art::Dot(p, kOrange, QPointF(12, 12), 9.5);
      p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap));
      p.setBrush(Qt::NoBrush);
      p.drawArc(QRectF(7, 7, 10, 10), 60 * 16, 280 * 16);
      p.setPen(Qt::NoPen);
      p.setBrush(Qt::white);
      QPolygonF a;
      a << QPointF(14, 4.5) << QPointF(17.5, 8.5) << QPointF(12.5, 9.5);
      p.drawPolygon(a);
      break;
    }
    default:
      Document(p);
      break;
  }
  return QPixmap::fromImage(canvas.Take());
}

QColor ImageColour(int index) {
  static const QColor palette[] = {kBlue, kGreen, kOrange, QColor(0x8E, 0x5C, 0xC2), kRed,
                                   QColor(0x1F, 0x9C, 0xA8), QColor(0x6C, 0x7A, 0x89)};
  // The 7 is the number of palette entries and must change with them. Index 9 gives 2, orange. The
  // index must not be negative, since % keeps the sign.
  return palette[index % 7];
}

}  // namespace

namespace {

// A command's icon that draws its two pictures (24 and 48 pixels) when one
// is first asked for: the main window makes an action for every command,
// and at the start shows only the few pictures of its toolbars.
class CommandIconEngine : public QIconEngine {
 public:
  explicit CommandIconEngine(int command) : command_(command) {}
  void paint(QPainter* p, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
    Drawn().paint(p, rect, Qt::AlignCenter, mode, state);
  }
  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return Drawn().pixmap(size, mode, state);
  }
  QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override {
    return Drawn().pixmap(size, scale, mode, state);
  }
  QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return Drawn().actualSize(size, mode, state);
  }
  QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
    return Drawn().availableSizes(mode, state);
  }
  // A copy takes over only the command number and draws its own pictures when first asked.
  QIconEngine* clone() const override { return new CommandIconEngine(command_); }

 private:
  // Every request for a picture or a size comes through here. The icon is null only until the
  // first call adds both pictures, so each engine draws them once.
  const QIcon& Drawn() {
    if (drawn_.isNull()) {
      drawn_.addPixmap(DrawCommand(command_, 24));
      drawn_.addPixmap(DrawCommand(command_, 48));
    }
    return drawn_;
  }

  const int command_;
  QIcon drawn_;
};

}  // namespace

// The icon takes ownership of the engine and deletes it.
QIcon CommandIcon(int command) { return QIcon(new CommandIconEngine(command)); }

QIcon TreeImage(int index) {
  Square canvas(32);
  QPainter& p = canvas.painter();
  switch (index) {
    case 0: {  // the device
      p.setPen(QPen(kDarkBlue, 1.2));
      QLinearGradient g(0, 3, 0, 21);
      g.setColorAt(0, QColor(0x6E, 0x8F, 0xB8));
      g.setColorAt(1, QColor(0x34, 0x4E, 0x72));
      p.setBrush(g);
      p.drawRoundedRect(QRectF(5, 2.5, 14, 19), 1.5, 1.5);
      p.setBrush(QColor(kit::kLitGreen));
      p.drawRect(QRectF(7.5, 5, 9, 4));
      art::Dot(p, kOrange, QPointF(9, 15), 1.6);
      art::Dot(p, kGreen, QPointF(15, 15), 1.6);
      break;
    }
    case 1: case 5: case 8: case 14: case 16: case 25: case 39:
      Folder(p, kFolder);
      break;
    case 2:
      Screen(p);
      break;
    case 4: case 32: case 38: case 40:
      Document(p);
      Lines(p, 8, 9, 4, 8);
      break;
    // Other indices get a sheet with a coloured square. Colours repeat every seven indices, so 3
    // and 10 look the same.
    default:
      Document(p);
      p.setPen(Qt::NoPen);
      p.setBrush(ImageColour(index));
      p.drawRoundedRect(QRectF(7.5, 9, 9, 9), 1.5, 1.5);
      break;
  }
  return canvas.Icon();
}

QIcon TabIcon(int index) {
  Square canvas(32);
  QPainter& p = canvas.painter();
  const QColor c = ImageColour(index);
  p.setPen(QPen(c.darker(140), 1));
  p.setBrush(c);
  p.drawRoundedRect(QRectF(3, 3, 18, 18), 3, 3);
  // The gear's hole lets the coloured tile show through.
  Gear(p, QPointF(12, 12), 6.5, Qt::white);
  return canvas.Icon();
}

QIcon AppIcon() {
  Square canvas(64);
  QPainter& p = canvas.painter();
  // The gradient's end is 24 units, not 64 pixels, because the painter is already scaled.
  QLinearGradient g(0, 0, 0, 24);
  g.setColorAt(0, kBlue.lighter(120));
  g.setColorAt(1, kDarkBlue);
  p.setPen(Qt::NoPen);
  p.setBrush(g);
  p.drawRoundedRect(QRectF(1.5, 1.5, 21, 21), 4, 4);
  Wave(p, QRectF(4, 8, 16, 8), QColor(kit::kLitGreen));
  return canvas.Icon();
}

QPixmap DevicePicture(const QString& name, const QSize& size) {
  art::Canvas canvas(size, art::Ground::White);
  QPainter& p = canvas.painter();
  const QRectF r(0, 0, size.width(), size.height());
  const bool servo = name.startsWith(QLatin1String("VT")) || name.startsWith(QLatin1String("HG")) ||
                     name == QLatin1String("VN26");
  const bool plc = name.startsWith(QLatin1String("PK")) || name == QLatin1String("DVP");
  // A name counts as a group only if it has no digit and matched neither family above. "DVP" has
  // no digit either, but is a plc by then and so gets a cabinet.
  const bool group = !servo && !plc && !name.contains(QRegularExpression(QStringLiteral("[0-9]")));
  if (group) {
    QLinearGradient bg(r.topLeft(), r.bottomLeft());
    bg.setColorAt(0, QColor(0xEE, 0xF3, 0xFA));
    bg.setColorAt(1, QColor(0xD5, 0xE1, 0xF0));
    p.fillRect(r, bg);
    p.setPen(kDarkBlue);
    p.setFont(art::PictureFont(static_cast<int>(size.height() / 7), true));
    p.drawText(r, Qt::AlignCenter, QStringLiteral("Orvan Drives"));
    return QPixmap::fromImage(canvas.Take());
  }
  // A drive cabinet: body, display, keypad, vents and the model name.
  const double w = size.width(), h = size.height();
  // All further positions are fractions of this body. A 240 x 180 picture gives a body 96 wide and
  // 144 high, with its corner at (72, 14.4).
  const QRectF body(w * 0.3, h * 0.08, w * 0.4, h * 0.8);
  QLinearGradient g(body.topLeft(), body.topRight());
  const QColor base = plc ? QColor(0x4D, 0x5B, 0x6B) : servo ? QColor(0x2D, 0x34, 0x3D) : QColor(0x3B, 0x5C, 0x88);
  g.setColorAt(0, base.lighter(135));
  g.setColorAt(1, base.darker(120));
  p.setPen(QPen(base.darker(160), 1.5));
  p.setBrush(g);
  p.drawRoundedRect(body, 6, 6);
  const QRectF display(body.left() + body.width() * 0.15, body.top() + body.height() * 0.1, body.width() * 0.7,
                       body.height() * 0.14);
  p.setBrush(QColor(0x1E, 0x2A, 0x1E));
  p.drawRoundedRect(display, 2, 2);
  p.setPen(QColor(0x7C, 0xF5, 0x9A));
  // The floor of 8 keeps the text from shrinking to nothing in small pictures. With a body 144
  // high the display is 20.16 high, which gives 12.
  QFont f = art::PictureFont(std::max(8, static_cast<int>(display.height() * 0.6)));
  f.setFamily(QStringLiteral("DejaVu Sans Mono"));
  p.setFont(f);
  p.drawText(display, Qt::AlignCenter, plc ? QStringLiteral("RUN") : QStringLiteral("50.00"));
  p.setPen(Qt::NoPen);
  for (int i = 0; i < 3; ++i) {
    p.setBrush(i == 0 ? kGreen : i == 1 ? kRed : QColor(0xDD, 0xDD, 0xDD));
    p.drawEllipse(QPointF(body.left() + body.width() * (0.3 + 0.2 * i), body.top() + body.height() * 0.36),
                  body.width() * 0.06, body.width() * 0.06);
  }
  p.setPen(QPen(base.darker(170), 2));
  // The vents lie between 0.5 and 0.75 of the body's height, which leaves the strip from 0.86 to
  // 0.96 free for the name.
  for (int i = 0; i < 6; ++i) {
    const double y = body.top() + body.height() * (0.5 + 0.05 * i);
    p.drawLine(QPointF(body.left() + body.width() * 0.2, y), QPointF(body.right() - body.width() * 0.2, y));
  }
  p.setPen(QColor(0xF0, 0xF0, 0xF0));
  // Reuses the display's font object, so family, weight and size are all set again; the size now
  // follows the body's width, 15 pixels for a width of 96.
  f.setFamily(QStringLiteral("Liberation Sans"));
  f.setBold(true);
  f.setPixelSize(std::max(8, static_cast<int>(body.width() * 0.16)));
  p.setFont(f);
  p.drawText(QRectF(body.left(), body.bottom() - body.height() * 0.14, body.width(), body.height() * 0.1),
             Qt::AlignCenter, name);
  return QPixmap::fromImage(canvas.Take());
}

}  // namespace ui
