/*
 * Paints the lamps, button faces and icons of the monitor pages in code. Each public function
 * opens a canvas of fixed size, draws on its painter and returns the finished image by value;
 * nothing is cached, so a caller that refreshes often should compare states first. Button and
 * command pictures use the key ground, lamps and page icons the transparent one. The small arrow
 * helpers share Chevron for their heads and differ by a direction flag.
 */
#include "monitor/ui/MonitorArt.h"

#include "controls/base/ArtKit.h"
#include "controls/base/FormStyle.h"

#include <QPainterPath>

namespace monitorui {

namespace {

// The highlight sits at (9, 8), up and left of the centre (12, 12), which makes the lamp look
// domed. The 1.5 margin keeps the 1.2 wide rim inside the 24 x 24 picture.
QImage Circle(const QColor& face, const QColor& rim) {
  art::Canvas canvas(QSize(24, 24), art::Ground::Transparent);
  QPainter& p = canvas.painter();
  QRadialGradient shine(QPointF(9, 8), 14);
  shine.setColorAt(0, face.lighter(160));
  shine.setColorAt(1, face);
  p.setPen(QPen(rim, 1.2));
  p.setBrush(shine);
  p.drawEllipse(QRectF(1.5, 1.5, 21, 21));
  return canvas.Take();
}

// The outline of a 9 x 25 rectangle at (1, 1) reaches pixel 10 across and 26 down, which leaves
// one free pixel on each side of the 12 x 28 picture.
QImage Bar(const QColor& face) {
  art::Canvas canvas(QSize(12, 28), art::Ground::Transparent, false);
  QPainter& p = canvas.painter();
  p.setPen(QColor(0x50, 0x50, 0x50));
  p.setBrush(face);
  p.drawRect(1, 1, 9, 25);
  return canvas.Take();
}

struct Look {
  QSize size;
  QColor face;
};

// Scan and Stop share one size because they are swapped on the same button. Update and Apply leave
// the switch for the smaller blue look below it.
Look LookOf(ButtonArt art) {
  switch (art) {
    case ButtonArt::Scan: return {QSize(72, 26), kit::LabelColour()};
    case ButtonArt::Stop: return {QSize(72, 26), QColor(kit::kStopRed)};
    case ButtonArt::Update:
    case ButtonArt::Apply: break;
  }
  return {QSize(56, 22), kit::LabelColour()};
}

}  // namespace

QImage LampPicture(monitor::Lamp lamp) {
  using monitor::Lamp;
  switch (lamp) {
    case Lamp::On: return Circle(QColor(0x22, 0xB1, 0x4C), QColor(0x10, 0x60, 0x28));
    case Lamp::Off: return Circle(QColor(0xD4, 0xD4, 0xD4), QColor(0x90, 0x90, 0x90));
    case Lamp::Stopped: return Circle(QColor(0x6E, 0x6E, 0x6E), QColor(0x40, 0x40, 0x40));
    case Lamp::Alarm: return Circle(QColor(0xE0, 0x28, 0x28), QColor(0x80, 0x10, 0x10));
    case Lamp::BarOn: return Bar(QColor(0x22, 0xB1, 0x4C));
    case Lamp::BarOff: return Bar(QColor(0xC8, 0xC8, 0xC8));
  }
  // Reached only by a value outside the enumerators handled above; it still gives a circle, not an
  // empty image.
  return Circle(Qt::lightGray, Qt::gray);
}

QString ButtonWord(ButtonArt art, uint8_t language) {
  const bool zh = language == 0;
  switch (art) {
    case ButtonArt::Scan: return zh ? QStringLiteral("扫描") : QStringLiteral("Scan");
    case ButtonArt::Stop: return zh ? QStringLiteral("停止") : QStringLiteral("Stop");
    case ButtonArt::Update: return zh ? QStringLiteral("更新") : QStringLiteral("Update");
    case ButtonArt::Apply: return zh ? QStringLiteral("应用") : QStringLiteral("Apply");
  }
  return {};
}

// The hot picture has a lighter face, and the border is derived from the face, so both change
// together. A new face colour must not be pure green, which is the transparent key.
QImage ButtonPicture(ButtonArt art, bool hot, uint8_t language) {
  const Look look = LookOf(art);
  art::Canvas canvas(look.size, art::Ground::Key);
  QPainter& p = canvas.painter();
  const QColor face = hot ? look.face.lighter(125) : look.face;
  art::ButtonFace(p, look.size, face, face.darker(140), 5);
  // The picture height picks the font size: 26 for Scan and Stop gives 14, 22 for Update and Apply
  // gives 12.
  const QFont font = art::PictureFont(look.size.height() > 24 ? 14 : 12, hot);
  art::Word(p, QRect(QPoint(0, 0), look.size), font, Qt::white, ButtonWord(art, language));
  return canvas.Take();
}

namespace {

// An open arrow head: a stroke from the tip to each wing.
void Chevron(QPainter& p, QPointF tip, QPointF wing, QPointF otherWing) {
  p.drawLine(tip, wing);
  p.drawLine(tip, otherWing);
}

// A cloud outline with an arrow through it, up or down.
void CloudArrow(QPainter& p, bool up, const QColor& ink) {
  // Three half ellipses, each swept clockwise: the left one from bottom to top, the middle one
  // over the top from left to right, the right one from top to bottom. arcTo joins them with short
  // lines, and closeSubpath draws the flat base.
  QPainterPath cloud;
  cloud.moveTo(5, 13);
  cloud.arcTo(QRectF(1, 7, 8, 7), 270, -180);
  cloud.arcTo(QRectF(4, 2, 11, 10), 180, -180);
  cloud.arcTo(QRectF(11, 6, 8, 8), 90, -180);
  cloud.closeSubpath();
  p.setPen(QPen(ink, 1.4));
  p.setBrush(QColor(kit::kPaleFace));
  p.drawPath(cloud);
  p.setPen(QPen(QColor(0xC8, 0x6E, 0x00), 2));
  p.drawLine(QPointF(10, 9), QPointF(10, 18));
  // The shaft is the same both ways; only the head moves. Up puts the tip at y 9 with wings at
  // 12.5, down puts it at 18 with wings at 14.5, so the wings trail the tip by 3.5.
  const double tip = up ? 9 : 18, back = up ? 12.5 : 14.5;
  Chevron(p, QPointF(10, tip), QPointF(7, back), QPointF(13, back));
}

// A sheet of paper with an arrow leaving it (out) or entering it.
void SheetArrow(QPainter& p, bool out, const QColor& ink) {
  p.setPen(QPen(ink, 1.2));
  p.setBrush(Qt::white);
  p.drawRect(QRectF(2.5, 2.5, 10, 14));
  p.drawLine(QPointF(5, 6.5), QPointF(10, 6.5));
  p.drawLine(QPointF(5, 9.5), QPointF(10, 9.5));
  p.setPen(QPen(QColor(kit::kGoGreen), 2));
  // The sheet ends at x 12.5. Going out, the arrow runs from 9 inside it to 18 outside; going in,
  // from 19 to 10.
  const double from = out ? 9 : 19, to = out ? 18 : 10;
  p.drawLine(QPointF(from, 13), QPointF(to, 13));
  // The wings lie behind the tip, against the direction of travel: at x 15 for an arrow going out,
  // at 13 for one coming in.
  const double dir = out ? -3 : 3;
  Chevron(p, QPointF(to, 13), QPointF(to + dir, 10), QPointF(to + dir, 16));
}

// A vertical arrow into (down) or out of (up) a small chip.
void ChipArrow(QPainter& p, bool down, const QColor& ink) {
  p.setPen(QPen(ink, 1.2));
  p.setBrush(kit::NoteColour());
  p.drawRect(QRectF(4.5, 12.5, 11, 5));
  for (double x : {6.5, 10.0, 13.5}) p.drawLine(QPointF(x, 17.5), QPointF(x, 19));
  p.setPen(QPen(QColor(kit::kGoGreen), 2));
  // The shaft runs from y 2 to 10 above the chip, whose top is at 12.5. Down has its tip at 10,
  // next to the chip, and up has it at 2.
  const double tip = down ? 10 : 2, back = down ? 6.5 : 5.5;
  p.drawLine(QPointF(10, 2), QPointF(10, 10));
  Chevron(p, QPointF(10, tip), QPointF(7, back), QPointF(13, back));
}

}  // namespace

QImage CommandIconPicture(CommandIcon icon, bool hot) {
  art::Canvas canvas(QSize(20, 20), art::Ground::Key);
  QPainter& p = canvas.painter();
  // Hot changes the ink, and for Start and Stop the fill; Add and Delete use neither and look the
  // same in both states.
  const QColor ink = hot ? kit::LabelColour() : QColor(0x40, 0x40, 0x40);
  const QColor red(kit::kStopRed), green(kit::kGoGreen);
  switch (icon) {
    // Both start from the same white box. CheckAll adds a green tick, while Invert drops the pen
    // and fills the half below the diagonal with ink.
    case CommandIcon::CheckAll:
    case CommandIcon::Invert:
      p.setPen(QPen(ink, 1.4));
      p.setBrush(Qt::white);
      p.drawRect(QRectF(3, 3, 14, 14));
      p.setPen(QPen(green, 2.2));
      if (icon == CommandIcon::CheckAll) {
        p.drawLine(QPointF(6, 10), QPointF(9, 13.5));
        p.drawLine(QPointF(9, 13.5), QPointF(15, 6));
      } else {
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        p.drawPath(art::Outline({{3, 17}, {17, 3}, {17, 17}}));
      }
      break;
    case CommandIcon::Add:
      p.setPen(QPen(green, 3.2, Qt::SolidLine, Qt::RoundCap));
      p.drawLine(QPointF(10, 3.5), QPointF(10, 16.5));
      p.drawLine(QPointF(3.5, 10), QPointF(16.5, 10));
      break;
    case CommandIcon::Delete:
      p.setPen(QPen(red, 3.2, Qt::SolidLine, Qt::RoundCap));
      p.drawLine(QPointF(4.5, 4.5), QPointF(15.5, 15.5));
      p.drawLine(QPointF(15.5, 4.5), QPointF(4.5, 15.5));
      break;
    case CommandIcon::Edit: {
      // A pencil lying from the lower left to the upper right.
      p.setPen(QPen(ink, 1.2));
      p.setBrush(QColor(kit::kWarnYellow));
      p.drawPath(art::Outline({{3, 17}, {4.5, 12.5}, {13.5, 3.5}, {16.5, 6.5}, {7.5, 15.5}}));
      p.drawLine(QPointF(4.5, 12.5), QPointF(7.5, 15.5));
      break;
    }
    // Read points the arrow up out of the chip, Write down into it.
    case CommandIcon::Read: ChipArrow(p, false, ink); break;
    case CommandIcon::Write: ChipArrow(p, true, ink); break;
    case CommandIcon::Import: SheetArrow(p, false, ink); break;
    case CommandIcon::Export: SheetArrow(p, true, ink); break;
    case CommandIcon::Upload: CloudArrow(p, true, ink); break;
    case CommandIcon::Download: CloudArrow(p, false, ink); break;
    case CommandIcon::Start: {
      p.setPen(QPen(green.darker(130), 1));
      p.setBrush(hot ? green.lighter(130) : green);
      p.drawPath(art::Outline({{5, 3}, {17, 10}, {5, 17}}));
      break;
    }
    case CommandIcon::Stop:
      p.setPen(QPen(red.darker(130), 1));
      p.setBrush(hot ? red.lighter(125) : red);
      p.drawRoundedRect(QRectF(4, 4, 12, 12), 2, 2);
      break;
  }
  return canvas.Take();
}

QImage PageIconPicture(PageIcon icon) {
  art::Canvas canvas(QSize(32, 32), art::Ground::Transparent);
  QPainter& p = canvas.painter();
  if (icon == PageIcon::Status) {
    // A dial with its needle.
    p.setPen(QPen(kit::LabelColour(), 2));
    p.setBrush(QColor(kit::kPaleFace));
    p.drawEllipse(QRectF(3, 3, 26, 26));
    p.setPen(QPen(QColor(kit::kStopRed), 2.5));
    p.drawLine(QPointF(16, 16), QPointF(23, 9));
    art::Dot(p, kit::NoteColour(), QPointF(16, 16), 2.5);
  } else {
    // A warning triangle.
    p.setPen(QPen(QColor(0x90, 0x60, 0x00), 1.5));
    p.setBrush(QColor(kit::kWarnYellow));
    p.drawPath(art::Outline({{16, 3}, {30, 28}, {2, 28}}));
    p.setPen(QPen(QColor(kit::kInk), 3));
    p.drawLine(QPointF(16, 11), QPointF(16, 20));
    p.drawPoint(QPointF(16, 24.5));
  }
  return canvas.Take();
}

}  // namespace monitorui
