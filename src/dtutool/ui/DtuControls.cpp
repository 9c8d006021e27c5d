/*
 * Builds the DTU dialogs' widgets and draws their button pictures in code. MakeButton asks
 * ButtonPicture for a hot and a normal image, and ButtonPicture has DrawGlyph paint the symbol
 * over a key-colour background. The widgets from the Make functions belong to the parent passed
 * in, which deletes them under Qt's parent-child rule.
 */
#include "dtutool/ui/DtuControls.h"

#include <QPainter>
#include <QPainterPath>
#include <QRegularExpressionValidator>

namespace dtu::ui {

namespace {

// The glyph coordinates below are fixed pixels on this 32 x 32 grid, so changing the size alone
// would not scale the drawings.
constexpr int kSize = 32;

void DrawGlyph(QPainter& p, Picture picture, const QColor& c) {
  QPen pen(c, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  p.setPen(pen);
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
      // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock. Starting
      // at 120 and sweeping 300 degrees ends at 60, which leaves the gap from 60 to 120 at the
      // top.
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
  QImage img(kSize, kSize, QImage::Format_RGB32);
  img.fill(QColor(0, 255, 0));  // the key colour: transparent on the button
  QPainter p(&img);
  // No antialiasing: blended edges would mix the key colour into the glyph.
  p.setRenderHint(QPainter::Antialiasing, false);
  DrawGlyph(p, picture, hot ? QColor(0x1E, 0x5B, 0xC6) : QColor(0x44, 0x72, 0xD2).darker(115));
  return img;
}

DtuButton* MakeButton(QWidget* parent, const char* id, const QString& caption, Picture picture) {
  auto* b = new DtuButton(caption, parent);
  b->setObjectName(QString::fromLatin1(id));
  b->AttachStateBitmaps(ButtonPicture(picture, true), ButtonPicture(picture, false));
  b->AlignImageAboveText();
  // Qt makes push buttons in a dialog auto-default, so without this Enter could press one of them.
  b->setAutoDefault(false);
  b->setDefault(false);
  return b;
}

DtuCombo* MakeCombo(QWidget* parent, const char* id) {
  auto* c = new DtuCombo(parent);
  c->setObjectName(QString::fromLatin1(id));
  c->setMinimumHeight(24);
  return c;
}

QLabel* MakeLabel(QWidget* parent, const QString& text, const char* id, QRgb colour) {
  auto* l = new QLabel(text, parent);
  // A null id leaves the object name unset.
  if (id) l->setObjectName(QString::fromLatin1(id));
  QPalette pal = l->palette();
  pal.setColor(QPalette::WindowText, QColor::fromRgb(colour));
  l->setPalette(pal);
  return l;
}

void PaintWhite(QWidget* dialog) {
  QPalette pal = dialog->palette();
  pal.setColor(QPalette::Window, Qt::white);
  dialog->setPalette(pal);
  dialog->setAutoFillBackground(true);
}

CIpAddressCtrl::CIpAddressCtrl(QWidget* parent) : QLineEdit(parent) {
  // Up to four fields of up to three digits, each 0-255; a text still being
  // typed ("192.168.") is allowed.
  static const QRegularExpression re(
      QStringLiteral("^((25[0-5]|2[0-4]\\d|1\\d\\d|[1-9]?\\d)?\\.){0,3}(25[0-5]|2[0-4]\\d|1\\d\\d|[1-9]?\\d)?$"));
  // Each field may be missing, so an empty text also passes and acceptable input does not mean a
  // complete address. "256" and a leading zero as in "01" are refused.
  setValidator(new QRegularExpressionValidator(re, this));
  // Four fields of three digits and three dots: 12 + 3 = 15.
  setMaxLength(15);
  setFrame(false);
  setStyleSheet(QStringLiteral("QLineEdit { border: 1px solid #4472D2; padding: 1px 2px; }"));
  setMinimumHeight(22);
}

}  // namespace dtu::ui
