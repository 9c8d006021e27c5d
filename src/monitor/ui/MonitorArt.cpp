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
