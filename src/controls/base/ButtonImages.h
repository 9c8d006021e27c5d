#pragma once
// Picture work of the bitmap button, free of widgets: grey and darker
// copies, transparency of the pure-green key colour, the disabled (embossed)
// rendering, and where image and caption go.

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>

namespace buttonst {

// The key colour of button pictures: pixels of exactly RGB(0, 255, 0) are
// transparent.
inline constexpr QRgb kTransparentKey = 0xFF00FF00;

// grey = trunc(0.587 G + 0.299 R + 0.114 B), summed in that order in
// extended precision. The key colour stays as it is.
QRgb GreyPixel(QRgb c);
// Each channel c becomes trunc(c - 0.25 c). The key colour stays.
QRgb DarkerPixel(QRgb c);
// Darkens one colour by the factor (0..1); a factor above 1 leaves it.
QRgb DarkenColour(QRgb c, double factor);

QImage MakeGreyBitmap(const QImage& src);
QImage MakeDarkerBitmap(const QImage& src);
// The picture with its key-colour pixels made fully transparent (the mask
// and the masked picture in one ARGB image).
QImage ApplyTransparencyKey(const QImage& src);
// The disabled rendering: every visible pixel that is not near white turns
// into the shadow colour, with a highlight copy one pixel right and down.
QImage EmbossImage(const QImage& transparentImage, QColor highlight, QColor shadow);

// Image alignment.
inline constexpr int kImageLeft = 0;   // bitmap left of the caption
inline constexpr int kImageAbove = 1;  // bitmap centred above the caption

inline constexpr int kImageMarginX = 3;
inline constexpr int kImageMarginY = 3;
inline constexpr int kPressedOffset = 1;

struct ImagePlacement {
  QPoint image;   // top-left corner of the image
  QRect caption;  // the rectangle the caption is centred in
};

// Where the image of size `image` goes in the item rectangle, and what is
// left for the caption. A pressed push button moves the image by (1, 1).
ImagePlacement PlaceImage(const QRect& item, QSize image, bool hasCaption, int alignment, bool pressedPushButton);

// Whether the normal image is shown (else the hot one): when one is
// attached and the button is not pressed and either is a check button or is
// not hovered.
bool ShowsNormalImage(bool hasNormal, bool pressed, bool checkButton, bool hovered);

}  // namespace buttonst
