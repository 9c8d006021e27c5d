/*
 * Prepares the pictures of a button and works out where they go, without touching a widget. The
 * pixel functions change one colour, MapPixels runs one of them over a copy of a whole image, and
 * the keying and embossing functions build ARGB pictures. Grey or darker copies have to be made
 * before keying, because they come out opaque. No state is kept between calls.
 */
#include "controls/base/ButtonImages.h"

#include <cmath>

namespace buttonst {

QRgb GreyPixel(QRgb c) {
  // Alpha is forced to 255 for the comparison, so pure green counts as the key whatever its alpha.
  if ((c | 0xFF000000) == kTransparentKey) return c;
  // R 200, G 100, B 50 sums to 58.7 + 59.8 + 5.7 = 124.2, which gives grey 124.
  const long double sum = static_cast<long double>(0.587) * qGreen(c) + static_cast<long double>(0.299) * qRed(c) +
                          static_cast<long double>(0.114) * qBlue(c);
  const int g = static_cast<int>(sum);  // toward zero
  return qRgba(g, g, g, qAlpha(c));
}

QRgb DarkenColour(QRgb c, double factor) {
  if (factor > 1.0) return c;
  auto ch = [factor](int v) { return static_cast<int>(v - factor * v); };
  return qRgba(ch(qRed(c)), ch(qGreen(c)), ch(qBlue(c)), qAlpha(c));
}

QRgb DarkerPixel(QRgb c) {
  if ((c | 0xFF000000) == kTransparentKey) return c;
  // A green of 255 becomes 191.25 and then 191, so no darkened pixel can turn into the key colour.
  return DarkenColour(c, 0.25);
}

namespace {
template <typename F>
QImage MapPixels(const QImage& src, F f) {
  if (src.isNull()) return {};
  // RGB32 holds one QRgb per pixel, which the cast below relies on, and drops any transparency of
  // the source.
  QImage out = src.convertToFormat(QImage::Format_RGB32);
  for (int y = 0; y < out.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
    for (int x = 0; x < out.width(); ++x) line[x] = f(line[x]);
  }
  return out;
}
}  // namespace

QImage MakeGreyBitmap(const QImage& src) { return MapPixels(src, GreyPixel); }
QImage MakeDarkerBitmap(const QImage& src) { return MapPixels(src, DarkerPixel); }

QImage ApplyTransparencyKey(const QImage& src) {
  if (src.isNull()) return {};
  QImage out = src.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < out.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
    for (int x = 0; x < out.width(); ++x)
      if ((line[x] | 0xFF000000) == kTransparentKey) line[x] = 0;
  }
  return out;
}

QImage EmbossImage(const QImage& img, QColor highlight, QColor shadow) {
  if (img.isNull()) return {};
  const QImage src = img.convertToFormat(QImage::Format_ARGB32);
  // One pixel larger each way, so the shifted highlight of the last row and column still fits.
  QImage out(src.width() + 1, src.height() + 1, QImage::Format_ARGB32);
  out.fill(Qt::transparent);
  // A pixel counts as drawn when it is visible and darker than near white,
  // as the system's disabled rendering treats a picture on a white ground.
  auto ink = [&](int x, int y) {
    const QRgb p = src.pixel(x, y);
    return qAlpha(p) >= 128 && qGray(p) < 192;
  };
  for (int y = 0; y < src.height(); ++y)
    for (int x = 0; x < src.width(); ++x)
      if (ink(x, y)) out.setPixel(x + 1, y + 1, highlight.rgba());
  // The shadow goes second so that it wins where the two overlap; in the other order the highlight
  // would cover it.
  for (int y = 0; y < src.height(); ++y)
    for (int x = 0; x < src.width(); ++x)
      if (ink(x, y)) out.setPixel(x, y, shadow.rgba());
  return out;
}

ImagePlacement PlaceImage(const QRect& item, QSize image, bool hasCaption, int alignment, bool pressedPushButton) {
  ImagePlacement p;
  p.caption = item;
  const int W = image.width(), H = image.height();
  if (alignment == kImageAbove) {
    p.image.setX(item.left() + (item.width() - W) / 2);
    if (hasCaption) {
      p.image.setY(kImageMarginY);
      p.caption.setTop(p.caption.top() + H);
    } else {
      p.image.setY(item.top() + (item.height() - H) / 2);
    }
  } else if (hasCaption) {
    p.image.setX(item.left() + kImageMarginX);
    // Item 100 x 30 at (0, 0) with a 16 x 16 image: the image goes to (3, 7) and the caption keeps
    // x from 19 on.
    p.caption.setLeft(p.caption.left() + W + kImageMarginX);
    p.image.setY(item.top() + (item.height() - H) / 2);
  } else {
    p.image.setX(item.left() + (item.width() - W) / 2);
    p.image.setY(item.top() + (item.height() - H) / 2);
  }
  if (pressedPushButton) p.image += QPoint(kPressedOffset, kPressedOffset);
  return p;
}

bool ShowsNormalImage(bool hasNormal, bool pressed, bool checkButton, bool hovered) {
  return hasNormal && !pressed && (checkButton || !hovered);
}

}  // namespace buttonst
