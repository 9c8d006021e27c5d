// The drawing kit: the grounds a picture starts from, the key-coloured copy
// of a drawing (the threshold of half coverage, the colour kept without its
// premultiplication), and the arrow head's corners.
#include "controls/base/ArtKit.h"
#include "controls/base/ButtonImages.h"

#include <gtest/gtest.h>

namespace {

TEST(ArtKit, GroundsStartUniform) {
  struct Case {
    art::Ground ground;
    QImage::Format format;
    QRgb pixel;
  } cases[] = {
      {art::Ground::Transparent, QImage::Format_ARGB32, 0u},
      {art::Ground::Key, QImage::Format_RGB32, buttonst::kTransparentKey},
      {art::Ground::White, QImage::Format_RGB32, 0xFFFFFFFFu},
  };
  for (const Case& c : cases) {
    art::Canvas canvas(QSize(5, 3), c.ground);
    const QImage img = canvas.Take();
    ASSERT_EQ(img.size(), QSize(5, 3));
    EXPECT_EQ(img.format(), c.format);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 5; ++x) EXPECT_EQ(img.pixel(x, y), c.pixel) << x << "," << y;
  }
  EXPECT_EQ(art::Canvas(QSize(2, 2), QImage::Format_ARGB32_Premultiplied).Take().format(),
            QImage::Format_ARGB32_Premultiplied);
}

TEST(ArtKit, KeyedTurnsLessThanHalfCoveredToTheKey) {
  struct Case {
    QRgb drawn;  // unpremultiplied ARGB
    QRgb keyed;
  } cases[] = {
      {qRgba(200, 10, 10, 0), buttonst::kTransparentKey},
      {qRgba(200, 10, 10, 127), buttonst::kTransparentKey},
      {qRgba(200, 10, 10, 128), qRgb(200, 10, 10)},
      {qRgba(0, 0, 0, 255), qRgb(0, 0, 0)},
      {qRgba(0, 255, 0, 255), buttonst::kTransparentKey},  // drawn in the key colour itself
  };
  QImage drawn(static_cast<int>(std::size(cases)), 1, QImage::Format_ARGB32);
  for (int x = 0; x < drawn.width(); ++x) drawn.setPixel(x, 0, cases[x].drawn);
  // Premultiplied drawings give their colour back unpremultiplied.
  for (const QImage& in : {drawn, drawn.convertToFormat(QImage::Format_ARGB32_Premultiplied)}) {
    const QImage out = art::Keyed(in);
    EXPECT_EQ(out.format(), QImage::Format_RGB32);
    ASSERT_EQ(out.size(), in.size());
    for (int x = 0; x < out.width(); ++x) {
      const QRgb want = cases[x].keyed;
      // 8-bit premultiplication loses a little of a half-covered colour.
      EXPECT_NEAR(qRed(out.pixel(x, 0)), qRed(want), 1) << x;
      EXPECT_NEAR(qGreen(out.pixel(x, 0)), qGreen(want), 1) << x;
      EXPECT_NEAR(qBlue(out.pixel(x, 0)), qBlue(want), 1) << x;
    }
  }
}

TEST(ArtKit, ArrowHeadCornersFollowTheLine) {
  // A head on a line to the right ending at (20, 10): tip 2 ahead, back 8
  // behind, wings 8 * 0.5 to each side; and the same turned to point up.
  // Without antialiasing a pixel is filled when its centre is inside.
  struct Case {
    QPointF from, to;
    QPoint inside[3];
    QPoint outside[3];
  } cases[] = {
      {{0, 10}, {20, 10}, {{19, 10}, {14, 12}, {14, 7}}, {{23, 10}, {10, 10}, {14, 14}}},
      {{10, 25}, {10, 5}, {{10, 5}, {12, 11}, {7, 11}}, {{10, 1}, {10, 14}, {13, 6}}},
  };
  for (const Case& c : cases) {
    art::Canvas canvas(QSize(30, 30), art::Ground::White, false);
    canvas.painter().setPen(Qt::NoPen);
    canvas.painter().setBrush(Qt::black);
    art::ArrowHead(canvas.painter(), c.from, c.to, 2, 8, 0.5);
    const QImage img = canvas.Take();
    for (const QPoint& p : c.inside) EXPECT_EQ(img.pixel(p), qRgb(0, 0, 0)) << p.x() << "," << p.y();
    for (const QPoint& p : c.outside) EXPECT_EQ(img.pixel(p), qRgb(255, 255, 255)) << p.x() << "," << p.y();
  }
}

}  // namespace
