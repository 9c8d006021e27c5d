#include "monitor/ui/MonitorArt.h"

#include <QPainter>
#include <QPainterPath>

namespace monitorui {

namespace {

QImage Circle(const QColor& face, const QColor& rim) {
  QImage img(24, 24, QImage::Format_ARGB32);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing, true);
  QRadialGradient shine(QPointF(9, 8), 14);
  shine.setColorAt(0, face.lighter(160));
  shine.setColorAt(1, face);
  p.setPen(QPen(rim, 1.2));
  p.setBrush(shine);
  p.drawEllipse(QRectF(1.5, 1.5, 21, 21));
  return img;
}

QImage Bar(const QColor& face) {
  QImage img(12, 28, QImage::Format_ARGB32);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setPen(QColor(0x50, 0x50, 0x50));
  p.setBrush(face);
  p.drawRect(1, 1, 9, 25);
  return img;
}

struct Look {
  QSize size;
  QColor face;
};

Look LookOf(ButtonArt art) {
  switch (art) {
    case ButtonArt::Scan: return {QSize(72, 26), QColor(68, 114, 210)};
    case ButtonArt::Stop: return {QSize(72, 26), QColor(0xC8, 0x32, 0x32)};
    case ButtonArt::Update:
    case ButtonArt::Apply: return {QSize(56, 22), QColor(68, 114, 210)};
  }
  return {QSize(56, 22), QColor(68, 114, 210)};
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

QImage ButtonPicture(ButtonArt art, bool hot, uint8_t language) {
  const Look look = LookOf(art);
  QImage img(look.size, QImage::Format_RGB32);
  img.fill(QColor(0, 255, 0));  // the transparent key
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing, true);
  const QColor face = hot ? look.face.lighter(125) : look.face;
  p.setPen(QPen(face.darker(140), 1));
  p.setBrush(face);
  p.drawRoundedRect(QRectF(0.5, 0.5, look.size.width() - 1, look.size.height() - 1), 5, 5);
  QFont font = p.font();
  font.setPixelSize(look.size.height() > 24 ? 14 : 12);
  font.setBold(hot);
  p.setFont(font);
  p.setPen(Qt::white);
  p.drawText(QRect(QPoint(0, 0), look.size), Qt::AlignCenter | Qt::TextSingleLine, ButtonWord(art, language));
  return img;
}

namespace {

// A cloud outline with an arrow through it, up or down.
void CloudArrow(QPainter& p, bool up, const QColor& ink) {
  QPainterPath cloud;
  cloud.moveTo(5, 13);
  cloud.arcTo(QRectF(1, 7, 8, 7), 270, -180);
  cloud.arcTo(QRectF(4, 2, 11, 10), 180, -180);
  cloud.arcTo(QRectF(11, 6, 8, 8), 90, -180);
  cloud.closeSubpath();
  p.setPen(QPen(ink, 1.4));
  p.setBrush(QColor(0xEE, 0xF3, 0xFB));
  p.drawPath(cloud);
  p.setPen(QPen(QColor(0xC8, 0x6E, 0x00), 2));
  p.drawLine(QPointF(10, 9), QPointF(10, 18));
  const double tip = up ? 9 : 18, back = up ? 12.5 : 14.5;
  p.drawLine(QPointF(10, tip), QPointF(7, back));
  p.drawLine(QPointF(10, tip), QPointF(13, back));
}

// A sheet of paper with an arrow leaving it (out) or entering it.
void SheetArrow(QPainter& p, bool out, const QColor& ink) {
  p.setPen(QPen(ink, 1.2));
  p.setBrush(Qt::white);
  p.drawRect(QRectF(2.5, 2.5, 10, 14));
  p.drawLine(QPointF(5, 6.5), QPointF(10, 6.5));
  p.drawLine(QPointF(5, 9.5), QPointF(10, 9.5));
  p.setPen(QPen(QColor(0x22, 0x8B, 0x3C), 2));
  const double from = out ? 9 : 19, to = out ? 18 : 10;
  p.drawLine(QPointF(from, 13), QPointF(to, 13));
  const double dir = out ? -3 : 3;
  p.drawLine(QPointF(to, 13), QPointF(to + dir, 10));
  p.drawLine(QPointF(to, 13), QPointF(to + dir, 16));
}

// A vertical arrow into (down) or out of (up) a small chip.
void ChipArrow(QPainter& p, bool down, const QColor& ink) {
  p.setPen(QPen(ink, 1.2));
  p.setBrush(QColor(59, 77, 103));
  p.drawRect(QRectF(4.5, 12.5, 11, 5));
  for (double x : {6.5, 10.0, 13.5}) p.drawLine(QPointF(x, 17.5), QPointF(x, 19));
  p.setPen(QPen(QColor(0x22, 0x8B, 0x3C), 2));
  const double tip = down ? 10 : 2, back = down ? 6.5 : 5.5;
  p.drawLine(QPointF(10, 2), QPointF(10, 10));
  p.drawLine(QPointF(10, tip), QPointF(7, back));
  p.drawLine(QPointF(10, tip), QPointF(13, back));
}

}  // namespace

QImage CommandIconPicture(CommandIcon icon, bool hot) {
  QImage img(20, 20, QImage::Format_RGB32);
  img.fill(QColor(0, 255, 0));  // the transparent key
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing, true);
  const QColor ink = hot ? QColor(68, 114, 210) : QColor(0x40, 0x40, 0x40);
  const QColor red(0xC8, 0x32, 0x32), green(0x22, 0x8B, 0x3C);
  switch (icon) {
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
        QPainterPath half;
        half.moveTo(3, 17);
        half.lineTo(17, 3);
        half.lineTo(17, 17);
        half.closeSubpath();
        p.drawPath(half);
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
      QPainterPath pencil;
      pencil.moveTo(3, 17);
      pencil.lineTo(4.5, 12.5);
      pencil.lineTo(13.5, 3.5);
      pencil.lineTo(16.5, 6.5);
      pencil.lineTo(7.5, 15.5);
      pencil.closeSubpath();
      p.setPen(QPen(ink, 1.2));
      p.setBrush(QColor(0xF5, 0xC2, 0x1B));
      p.drawPath(pencil);
      p.drawLine(QPointF(4.5, 12.5), QPointF(7.5, 15.5));
      break;
    }
    case CommandIcon::Read: ChipArrow(p, false, ink); break;
    case CommandIcon::Write: ChipArrow(p, true, ink); break;
    case CommandIcon::Import: SheetArrow(p, false, ink); break;
    case CommandIcon::Export: SheetArrow(p, true, ink); break;
    case CommandIcon::Upload: CloudArrow(p, true, ink); break;
    case CommandIcon::Download: CloudArrow(p, false, ink); break;
    case CommandIcon::Start: {
      QPainterPath play;
      play.moveTo(5, 3);
      play.lineTo(17, 10);
      play.lineTo(5, 17);
      play.closeSubpath();
      p.setPen(QPen(green.darker(130), 1));
      p.setBrush(hot ? green.lighter(130) : green);
      p.drawPath(play);
      break;
    }
    case CommandIcon::Stop:
      p.setPen(QPen(red.darker(130), 1));
      p.setBrush(hot ? red.lighter(125) : red);
      p.drawRoundedRect(QRectF(4, 4, 12, 12), 2, 2);
      break;
  }
  return img;
}

QImage PageIconPicture(PageIcon icon) {
  QImage img(32, 32, QImage::Format_ARGB32);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing, true);
  if (icon == PageIcon::Status) {
    // A dial with its needle.
    p.setPen(QPen(QColor(68, 114, 210), 2));
    p.setBrush(QColor(0xEE, 0xF3, 0xFB));
    p.drawEllipse(QRectF(3, 3, 26, 26));
    p.setPen(QPen(QColor(0xC8, 0x32, 0x32), 2.5));
    p.drawLine(QPointF(16, 16), QPointF(23, 9));
    p.setBrush(QColor(59, 77, 103));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(16, 16), 2.5, 2.5);
  } else {
    // A warning triangle.
    QPainterPath tri;
    tri.moveTo(16, 3);
    tri.lineTo(30, 28);
    tri.lineTo(2, 28);
    tri.closeSubpath();
    p.setPen(QPen(QColor(0x90, 0x60, 0x00), 1.5));
    p.setBrush(QColor(0xF5, 0xC2, 0x1B));
    p.drawPath(tri);
    p.setPen(QPen(QColor(0x30, 0x30, 0x30), 3));
    p.drawLine(QPointF(16, 11), QPointF(16, 20));
    p.drawPoint(QPointF(16, 24.5));
  }
  return img;
}

}  // namespace monitorui
