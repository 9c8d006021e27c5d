/*
 * Draws the cloud dialogs' pictures in code instead of loading bitmaps. PictureOf looks a bitmap
 * number up in two tables, small tools first and captioned pictures second, and passes the entry's
 * glyph and colour through Draw to DrawGlyph. Captioned entries cover four consecutive numbers
 * each, which select language and hot state. BackgroundPicture is independent of the tables and
 * paints the gradient behind a dialog.
 */
#include "cloud/ui/CloudPictures.h"

#include "controls/base/ArtKit.h"
#include "controls/base/FormStyle.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace cloudui {

namespace {

enum class Glyph { Cross, Check, List, Envelope, Login, Key, Logout, Down, Power, Register, Up, KeyEdit, Pencil, Plus,
                   Minus, Refresh, CheckAll, Invert };

void DrawGlyph(QPainter& p, Glyph g, const QColor& c, int s) {
  // Glyphs are designed on a 32 by 32 grid and `u` scales grid units to pixels, pen widths
  // included. At size 24, u is 0.75: the cross runs from 6 to 18 with a pen 3.75 wide.
  const qreal u = s / 32.0;
  auto pen = [&](qreal w) { return art::GlyphPen(c, w * u); };
  // Shapes are outlines unless a case sets a brush itself, as Invert does.
  p.setBrush(Qt::NoBrush);
  switch (g) {
    case Glyph::Cross:
      p.setPen(pen(5));
      p.drawLine(QPointF(8 * u, 8 * u), QPointF(24 * u, 24 * u));
      p.drawLine(QPointF(24 * u, 8 * u), QPointF(8 * u, 24 * u));
      break;
    case Glyph::Check:
      p.setPen(pen(5));
      p.drawPolyline(QPolygonF{QPointF(6 * u, 17 * u), QPointF(13 * u, 24 * u), QPointF(26 * u, 8 * u)});
      break;
    case Glyph::List:
      p.setPen(pen(3));
      // Three rows of bullet and line at the grid heights 9, 16 and 23.
      for (int i = 0; i < 3; ++i) {
        p.drawEllipse(QPointF(7 * u, (9 + 7 * i) * u), 1.5 * u, 1.5 * u);
        p.drawLine(QPointF(12 * u, (9 + 7 * i) * u), QPointF(27 * u, (9 + 7 * i) * u));
      }
      break;
    case Glyph::Envelope:
      p.setPen(pen(2.5));
      p.drawRoundedRect(QRectF(4 * u, 8 * u, 24 * u, 17 * u), 2 * u, 2 * u);
      p.drawPolyline(QPolygonF{QPointF(5 * u, 9 * u), QPointF(16 * u, 18 * u), QPointF(27 * u, 9 * u)});
      break;
    case Glyph::Login:
    case Glyph::Logout: {
      p.setPen(pen(3));
      // The frame is open to the left. The login arrow points right into it, the logout arrow
      // points left out of it.
      p.drawPolyline(QPolygonF{QPointF(16 * u, 5 * u), QPointF(26 * u, 5 * u), QPointF(26 * u, 27 * u),
                               QPointF(16 * u, 27 * u)});
      const bool in = g == Glyph::Login;
      const qreal from = in ? 4 : 22, to = in ? 19 : 5;
      p.drawLine(QPointF(from * u, 16 * u), QPointF(to * u, 16 * u));
      // The head's two strokes start 6 units behind the tip: login has its tip at 19 and back at
      // 13, logout 5 and 11.
      const qreal tip = to, back = in ? to - 6 : to + 6;
      p.drawPolyline(QPolygonF{QPointF(back * u, 10 * u), QPointF(tip * u, 16 * u), QPointF(back * u, 22 * u)});
      break;
    }
    case Glyph::Key:
    case Glyph::KeyEdit:
      p.setPen(pen(3));
      p.drawEllipse(QPointF(10 * u, 12 * u), 5.5 * u, 5.5 * u);
      p.drawLine(QPointF(14 * u, 16 * u), QPointF(26 * u, 28 * u));
      p.drawLine(QPointF(21 * u, 23 * u), QPointF(24 * u, 20 * u));
      if (g == Glyph::KeyEdit) {
        p.setPen(pen(2.5));
        p.drawLine(QPointF(20 * u, 12 * u), QPointF(28 * u, 4 * u));
      }
      break;
    case Glyph::Down:
    case Glyph::Up: {
      p.setPen(pen(3.5));
      // Shaft and base line are the same for both directions; the head alone moves, to the shaft's
      // lower end at 21 or its upper end at 4.
      const bool down = g == Glyph::Down;
      p.drawLine(QPointF(16 * u, 4 * u), QPointF(16 * u, 21 * u));
      if (down)
        p.drawPolyline(QPolygonF{QPointF(9 * u, 14 * u), QPointF(16 * u, 21 * u), QPointF(23 * u, 14 * u)});
      else
        p.drawPolyline(QPolygonF{QPointF(9 * u, 11 * u), QPointF(16 * u, 4 * u), QPointF(23 * u, 11 * u)});
      p.drawLine(QPointF(6 * u, 27 * u), QPointF(26 * u, 27 * u));
      break;
    }
    case Glyph::Power:
      p.setPen(pen(3.5));
      // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock. From
      // 120 degrees over 300 the arc ends at 60, leaving a gap at the top for the vertical stroke.
      p.drawArc(QRectF(6 * u, 7 * u, 20 * u, 20 * u), 120 * 16, 300 * 16);
      p.drawLine(QPointF(16 * u, 4 * u), QPointF(16 * u, 15 * u));
      break;
    case Glyph::Register:
      p.setPen(pen(3));
      p.drawEllipse(QPointF(12 * u, 10 * u), 5 * u, 5 * u);
      // The upper half of an ellipse forms the shoulders. Its box reaches down to 33, beyond the
      // grid, but the drawn half ends at 25.
      p.drawArc(QRectF(3 * u, 17 * u, 18 * u, 16 * u), 0, 180 * 16);
      p.drawLine(QPointF(25 * u, 8 * u), QPointF(25 * u, 18 * u));
      p.drawLine(QPointF(20 * u, 13 * u), QPointF(30 * u, 13 * u));
      break;
    case Glyph::Pencil:
      p.setPen(pen(3));
      p.drawPolygon(QPolygonF{QPointF(22 * u, 5 * u), QPointF(27 * u, 10 * u), QPointF(11 * u, 26 * u),
                              QPointF(5 * u, 27 * u), QPointF(6 * u, 21 * u)});
      break;
    case Glyph::Plus:
      p.setPen(pen(5));
      p.drawLine(QPointF(16 * u, 6 * u), QPointF(16 * u, 26 * u));
      p.drawLine(QPointF(6 * u, 16 * u), QPointF(26 * u, 16 * u));
      break;
    case Glyph::Minus:
      p.setPen(pen(5));
      p.drawLine(QPointF(6 * u, 16 * u), QPointF(26 * u, 16 * u));
      break;
    case Glyph::Refresh:
      p.setPen(pen(3.5));
      // The arc starts at 30 degrees, about (24.7, 11) on the grid, close to the arrow tip at (25,
      // 9), and leaves 80 degrees open.
      p.drawArc(QRectF(6 * u, 6 * u, 20 * u, 20 * u), 30 * 16, 280 * 16);
      p.drawPolyline(QPolygonF{QPointF(19 * u, 4 * u), QPointF(25 * u, 9 * u), QPointF(18 * u, 12 * u)});
      break;
    case Glyph::CheckAll:
    case Glyph::Invert:
      p.setPen(pen(2.5));
      p.drawRect(QRectF(5 * u, 5 * u, 22 * u, 22 * u));
      if (g == Glyph::CheckAll) {
        p.setPen(pen(3.5));
        p.drawPolyline(QPolygonF{QPointF(9 * u, 16 * u), QPointF(14 * u, 21 * u), QPointF(23 * u, 10 * u)});
      } else {
        // Without a pen the filled triangle keeps to its half of the square and does not thicken
        // the outline drawn before.
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawPolygon(QPolygonF{QPointF(6 * u, 26 * u), QPointF(26 * u, 6 * u), QPointF(26 * u, 26 * u)});
      }
      break;
  }
}

QImage Draw(Glyph g, QColor colour, int size) {
  return art::KeyedDrawing(QSize(size, size), [&](QPainter& p) { DrawGlyph(p, g, colour, size); });
}

// One glyph with its caption in two languages, standing for the four bitmap numbers from `base` to
// `base + 3`.
struct Captioned {
  int base;  // Chinese normal picture; hot = base + 1; English base + 2, hot + 3
  Glyph glyph;
  QRgb colour;
  const char16_t* zh;
  const char* en;
};

// Bases must lie at least 4 apart, and no number in kTools may fall into one of these ranges,
// because PictureOf returns the first match and tests kTools first. The tool 896 fits just between
// the ranges 892 to 895 and 898 to 901.
const Captioned kCaptioned[] = {
    {585, Glyph::Cross, kit::kGlyphRed, u"取消", "Cancel"},
    {589, Glyph::Check, kit::kGlyphGreen, u"确定", "OK"},
    {860, Glyph::List, kit::kGlyphBlue, u"DTU列表", "DTU list"},
    {864, Glyph::Envelope, kit::kGlyphTeal, u"获取验证码", "Get code"},
    {868, Glyph::Login, kit::kGlyphBlue, u"登录", "Log in"},
    {872, Glyph::Key, kit::kGlyphAmber, u"忘记密码", "Forgot password"},
    {876, Glyph::Logout, qRgb(0x5D, 0x6D, 0x7E), u"注销", "Log out"},
    {880, Glyph::Down, kit::kGlyphBlue, u"读取", "Read"},
    {884, Glyph::Power, kit::kGlyphRed, u"重启", "Restart"},
    {888, Glyph::Register, kit::kGlyphGreen, u"注册", "Register"},
    {892, Glyph::Up, kit::kGlyphGreen, u"写入", "Write"},
    {898, Glyph::KeyEdit, qRgb(0x7D, 0x3C, 0x98), u"修改密码", "Change password"},
};

// A picture with a single number: no caption, no language and no separate hot variant.
struct Tool {
  int bitmap;
  Glyph glyph;
  QRgb colour;
};

const Tool kTools[] = {
    {541, Glyph::Pencil, kit::kGlyphAmber}, {804, Glyph::Plus, kit::kGlyphGreen},
    {805, Glyph::Minus, kit::kGlyphRed},  {896, Glyph::Refresh, kit::kGlyphBlue},
    {853, Glyph::Power, kit::kGlyphRed},  {467, Glyph::CheckAll, kit::kGlyphBlue},
    {469, Glyph::Invert, kit::kGlyphBlue},
};

QColor Hot(QRgb c) { return QColor(c).lighter(135); }

}  // namespace

QPixmap BackgroundPicture(QSize size) {
  // At least one pixel each way, since a painter cannot work on a null pixmap.
  QPixmap pm(size.expandedTo(QSize(1, 1)));
  QPainter p(&pm);
  QLinearGradient g(0, 0, 0, pm.height());
  g.setColorAt(0.0, QColor(0xDD, 0xEA, 0xF8));
  // The blue fades within the top 12 percent, 36 pixels of a dialog 300 high; the rest moves
  // slowly to white.
  g.setColorAt(0.12, QColor(0xF4, 0xF8, 0xFD));
  g.setColorAt(1.0, QColor(0xFF, 0xFF, 0xFF));
  p.fillRect(pm.rect(), g);
  p.setPen(QColor(0xB8, 0xCC, 0xE4));
  p.drawLine(0, 0, pm.width(), 0);
  return pm;
}

ButtonPicture PictureOf(int bitmap) {
  for (const Tool& t : kTools)
    if (t.bitmap == bitmap) return {Draw(t.glyph, QColor(t.colour), 24), QString()};
  for (const Captioned& c : kCaptioned) {
    // The offset into the group of four: 592 gives 7 for base 585 and is skipped, then 3 for base
    // 589, which is the hot English OK picture.
    const int k = bitmap - c.base;
    if (k < 0 || k > 3) continue;
    // Odd offsets are hot, offsets from 2 up are English. The range test above has already
    // excluded negative offsets, for which the remainder would be unusable.
    const bool hot = (k % 2) == 1;
    const bool english = k >= 2;
    return {Draw(c.glyph, hot ? Hot(c.colour) : QColor(c.colour), 32),
            english ? QString::fromLatin1(c.en) : QString::fromUtf16(c.zh)};
  }
  // An unknown number, 0 included, gives a null image and an empty caption rather than an error.
  return {};
}

}  // namespace cloudui
