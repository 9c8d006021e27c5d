#include "dtutool/ui/DtuPictures.h"

#include "controls/base/ArtKit.h"
#include "controls/base/CButtonST.h"

namespace dtu::ui {

namespace {

constexpr int kSize = 32;

void DrawGlyph(QPainter& p, Picture picture, const QColor& c) {
  p.setPen(art::GlyphPen(c, 3));
  p.setBrush(Qt::NoBrush);
  switch (picture) {
    case Picture::Read: {  // an arrow down into a tray
      p.drawLine(16, 5, 16, 19);
      p.drawLine(10, 13, 16, 19);
      p.drawLine(22, 13, 16, 19);
      p.drawPolyline(QPolygon({QPoint(6, 19), QPoint(6, 26), QPoint(26, 26), QPoint(26, 19)}));
      break;
    }
    case Picture::Write: {  // an arrow up out of a tray
      p.drawLine(16, 19, 16, 5);
      p.drawLine(10, 11, 16, 5);
      p.drawLine(22, 11, 16, 5);
      p.drawPolyline(QPolygon({QPoint(6, 19), QPoint(6, 26), QPoint(26, 26), QPoint(26, 19)}));
      break;
    }
    case Picture::Reboot: {  // a circle open at the top with an arrow head
      p.drawArc(QRect(7, 7, 18, 18), 120 * 16, 300 * 16);
      p.setBrush(c);
      p.setPen(Qt::NoPen);
      p.drawPolygon(QPolygon({QPoint(11, 3), QPoint(17, 8), QPoint(10, 11)}));
      break;
    }
    case Picture::Connect: {  // two plugs meeting
      p.drawLine(4, 16, 11, 16);
      p.drawRect(11, 10, 5, 12);
      p.drawLine(28, 16, 21, 16);
      p.drawRect(17, 12, 4, 8);
      break;
    }
    case Picture::Ok: {
      p.drawPolyline(QPolygon({QPoint(7, 17), QPoint(13, 23), QPoint(25, 9)}));
      break;
    }
    case Picture::Cancel: {
      p.drawLine(9, 9, 23, 23);
      p.drawLine(23, 9, 9, 23);
      break;
    }
  }
}

}  // namespace

QImage ButtonPicture(Picture picture, bool hot) {
  // No antialiasing: blended edges would mix the key colour into the glyph.
  art::Canvas canvas(QSize(kSize, kSize), art::Ground::Key, false);
  DrawGlyph(canvas.painter(), picture, hot ? QColor(0x1E, 0x5B, 0xC6) : kit::LabelColour().darker(115));
  return canvas.Take();
}

CButtonST* PictureButton(QWidget* parent, int id, const QString& caption, Picture picture) {
  return kit::MakeButton(parent, id, caption, ButtonPicture(picture, true), ButtonPicture(picture, false));
}

}  // namespace dtu::ui
