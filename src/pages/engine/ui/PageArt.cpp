/*
 * Produces the pictures of the setting pages as QImages, painted on an art::Canvas whose Take
 * hands over the result. TransferBitmap and SelectorBitmap paint button faces from fixed
 * coordinates and the look asked for. PagePicture goes from the specific to the general: a bitmap
 * on disk, then a drawing listed in kOwnPictures, then a plain control-loop figure. The functions
 * keep no state between calls.
 */
#include "pages/engine/ui/PageArt.h"

#include "controls/base/ArtKit.h"
#include "controls/base/FormStyle.h"
#include "pages/engine/ui/WiringArt.h"

#include <QCoreApplication>
#include <QFile>
#include <QFontMetrics>
#include <QPolygon>

#include <algorithm>

namespace pagesui {

// The arrow lies between x = 16 and x = 26, clear of the PC, which ends at x = 14, and of the
// drive, which starts at x = 28.
QImage TransferBitmap(Arrow arrow) {
  art::Canvas canvas(QSize(41, 26), art::Ground::Key, false);
  QPainter& p = canvas.painter();
  // The PC on the left, the drive on the right.
  p.setPen(QColor(kit::kInk));
  p.setBrush(QColor(kit::kPaleScreen));
  p.drawRect(2, 5, 12, 9);
  p.drawLine(8, 15, 8, 18);
  p.drawLine(4, 19, 12, 19);
  p.setBrush(kit::LabelColour());
  p.drawRect(28, 3, 10, 19);
  p.setBrush(QColor(0xF0, 0xF0, 0xF0));
  p.drawRect(30, 6, 6, 4);
  // The arrow between them.
  p.setPen(Qt::NoPen);
  p.setBrush(arrow == Arrow::Up ? QColor(0x1E, 0x9E, 0x3C) : QColor(0xD2, 0x6A, 0x1E));
  // Both outlines run along the shaft, around the head and back. They mirror each other about x =
  // 21, so the tip is at x = 16 for Up and x = 26 for Down.
  QPolygon shape;
  if (arrow == Arrow::Up) {
    shape << QPoint(26, 11) << QPoint(22, 11) << QPoint(22, 7) << QPoint(16, 12) << QPoint(22, 17) << QPoint(22, 13)
          << QPoint(26, 13);
  } else {
    shape << QPoint(16, 11) << QPoint(20, 11) << QPoint(20, 7) << QPoint(26, 12) << QPoint(20, 17) << QPoint(20, 13)
          << QPoint(16, 13);
  }
  p.drawPolygon(shape);
  return canvas.Take();
}

QImage SelectorBitmap(const QString& caption, SelectorLook look) {
  // As wide as the caption needs in its bold (hover) face, at least 116.
  QFont font = art::PictureFont(12, true);
  // Measured while the font is still bold, so a caption gets the same width in each look and the
  // button does not jump on hover. An 80 pixel caption needs 96 and gets 116; a 130 pixel one gets
  // 146.
  const int width = std::max(116, QFontMetrics(font).horizontalAdvance(caption) + 16);
  font.setBold(look == SelectorLook::Hover);
  const QSize size(width, 32);
  art::Canvas canvas(size, art::Ground::White);
  QPainter& p = canvas.painter();
  const bool selected = look == SelectorLook::Selected;
  // Selected swaps the roles: the label colour moves from the face to the edge.
  const QColor face = selected ? QColor(0xDC, 0xE6, 0xF8) : kit::LabelColour();
  const QColor edge = selected ? kit::LabelColour() : QColor(0x2E, 0x55, 0xA8);
  art::ButtonFace(p, size, face, edge, 4);
  art::Word(p, QRect(4, 0, width - 8, 32), font, selected ? kit::NoteColour() : QColor(Qt::white), caption);
  return canvas.Take();
}

namespace {

// The page pictures drawn here in full, by folder and name.
struct OwnPicture {
  const char* folder;
  const char* name;
  // A plain function pointer is enough, as the lambdas below capture nothing.
  QImage (*draw)(bool english);
};
// Searched by folder and name together; a picture added here is still overridden by a readable
// file in the Skin folder.
const OwnPicture kOwnPictures[] = {
    {"Inverter", "ICS0", [](bool english) { return WiringPicture(0, english); }},
    {"Inverter", "ICS1", [](bool english) { return WiringPicture(1, english); }},
    {"Inverter", "ICS2", [](bool english) { return WiringPicture(2, english); }},
    {"Inverter", "ICS3", [](bool english) { return WiringPicture(3, english); }},
    {"Inverter", "ICS4", [](bool english) { return WiringPicture(4, english); }},
    {"Inverter", "ICS5", [](bool english) { return WiringPicture(5, english); }},
    {"Inverter", "ICS6", [](bool english) { return WiringKey(english); }},
};

}  // namespace

// Null names count as empty ones. For "Inverter", "ICS2", per language and English, the file tried
// is Skin/Inverter/ICS2_EG.bmp under the program folder.
QImage PagePicture(const char* folder, const char* name, bool perLanguage, bool english) {
  const QString base = QString::fromLatin1(name ? name : "");
  const QString file = perLanguage ? base + (english ? QStringLiteral("_EG.bmp") : QStringLiteral("_CH.bmp"))
                                   : base + QStringLiteral(".bmp");
  const QString path = QCoreApplication::applicationDirPath() + QStringLiteral("/Skin/") +
                       QString::fromLatin1(folder ? folder : "") + QStringLiteral("/") + file;
  if (QFile::exists(path)) {
    QImage loaded(path);
    // A file that exists but cannot be decoded falls through to the drawings.
    if (!loaded.isNull()) return loaded;
  }
  for (const OwnPicture& own : kOwnPictures) {
    if (QLatin1String(own.folder) == QLatin1String(folder ? folder : "") &&
        QLatin1String(own.name) == QLatin1String(name ? name : "")) {
      return own.draw(english);
    }
  }
  // Any other: a loop of blocks, as the speed-loop figures show it.
  art::Canvas canvas(QSize(360, 120), art::Ground::White);
  QPainter& p = canvas.painter();
  p.setPen(QPen(kit::LabelColour(), 1.5));
  // The signal line runs at this height; the blocks are 36 high and start 18 above it, so it meets
  // them at mid-height.
  const int y = 50;
  const QRect blocks[] = {QRect(60, y - 18, 70, 36), QRect(170, y - 18, 70, 36), QRect(280, y - 18, 60, 36)};
  p.drawEllipse(QPoint(30, y), 10, 10);
  p.drawLine(5, y, 20, y);
  p.drawLine(40, y, 60, y);
  p.drawLine(130, y, 170, y);
  p.drawLine(240, y, 280, y);
  p.drawLine(340, y, 355, y);
  // The feedback path: it leaves the output at x = 350, drops to y = 100, runs back to x = 30 and
  // rises to the lower edge of the circle.
  p.drawLine(350, y, 350, 100);
  p.drawLine(350, 100, 30, 100);
  p.drawLine(30, 100, 30, y + 10);
  p.setBrush(QColor(kit::kPaleFace));
  for (const QRect& r : blocks) p.drawRect(r);
  // The pen changes after the blocks are drawn, so their frames keep the line colour and the words
  // get the ink colour.
  p.setPen(QColor(kit::kInk));
  p.setFont(art::PictureFont(12));
  p.drawText(blocks[0], Qt::AlignCenter, QStringLiteral("Kp"));
  p.drawText(blocks[1], Qt::AlignCenter, QStringLiteral("1/Ti"));
  p.drawText(blocks[2], Qt::AlignCenter, QStringLiteral("M"));
  return canvas.Take();
}

}  // namespace pagesui
