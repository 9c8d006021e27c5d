/*
 * Checks the rules behind the base controls on plain values, without making a widget: recolouring
 * and placing a button's picture, choosing between its two pictures, the row heights and arrow
 * state of a combo, and the mnemonic lookup of a menu. Most tests run a table of inputs against
 * exact results, so a changed margin or rounding rule fails in the rows it touches. The tests
 * share no state and need no order.
 */
#include "controls/base/BCMenu.h"
#include "controls/base/ButtonImages.h"
#include "controls/base/ComboMetrics.h"

#include <gtest/gtest.h>

namespace {

using namespace buttonst;

TEST(ButtonImages, GreyAndDarkerPixels) {
  struct Case {
    QRgb in, grey, darker;
  } cases[] = {
      {qRgb(255, 0, 0), qRgb(76, 76, 76), qRgb(191, 0, 0)},
      {qRgb(0, 0, 255), qRgb(29, 29, 29), qRgb(0, 0, 191)},
      // 0.587 + 0.299 + 0.114 summed as doubles in extended precision is a
      // hair below 1, so white turns 254.
      {qRgb(255, 255, 255), qRgb(254, 254, 254), qRgb(191, 191, 191)},
      {qRgb(1, 1, 1), qRgb(0, 0, 0), qRgb(0, 0, 0)},
      {qRgb(10, 200, 30), qRgb(123, 123, 123), qRgb(7, 150, 22)},
      {qRgb(0, 255, 0), qRgb(0, 255, 0), qRgb(0, 255, 0)},  // the key colour stays
      {qRgb(0, 254, 0), qRgb(149, 149, 149), qRgb(0, 190, 0)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(GreyPixel(c.in), c.grey) << std::hex << c.in;
    EXPECT_EQ(DarkerPixel(c.in), c.darker) << std::hex << c.in;
  }
  // A factor above 1 leaves the colour as it is instead of brightening it.
  EXPECT_EQ(DarkenColour(qRgb(100, 100, 100), 1.5), qRgb(100, 100, 100));
}

TEST(ButtonImages, CopiesAndTransparency) {
  QImage img(2, 1, QImage::Format_RGB32);
  img.setPixel(0, 0, qRgb(0, 255, 0));
  img.setPixel(1, 0, qRgb(0, 254, 0));
  // The key matches exactly: a green one step lower keeps its alpha and its colour.
  const QImage t = ApplyTransparencyKey(img);
  EXPECT_EQ(qAlpha(t.pixel(0, 0)), 0);
  EXPECT_EQ(t.pixel(1, 0), qRgb(0, 254, 0));
  const QImage grey = MakeGreyBitmap(img);
  EXPECT_EQ(grey.pixel(0, 0), qRgb(0, 255, 0));  // still transparent once attached
  EXPECT_EQ(grey.pixel(1, 0), qRgb(149, 149, 149));
  // A null picture comes back null, so callers may pass on a picture they do not have.
  EXPECT_TRUE(MakeDarkerBitmap(QImage()).isNull());
  // Shadow and highlight lie one pixel apart, so the 2 x 1 source needs a 3 x 2 result.
  const QImage emb = EmbossImage(t, Qt::white, QColor(160, 160, 160));
  EXPECT_EQ(emb.size(), QSize(3, 2));
  EXPECT_EQ(emb.pixel(1, 0), QColor(160, 160, 160).rgba());  // shadow over the drawn pixel
  EXPECT_EQ(emb.pixel(2, 1), QColor(Qt::white).rgba());      // highlight one right and down
  EXPECT_EQ(qAlpha(emb.pixel(0, 0)), 0);                     // the transparent pixel stays away
}

// The picture keeps 3 pixels from the edge it is aligned to and is centred the other way: (40 -
// 16) / 2 = 12 down. Without a caption it is centred both ways, (80 - 16) / 2 = 32 across. Beside
// it the caption starts at 3 + 16 = 19, but below it at 16, without the margin. Pressing moves the
// picture by (1, 1) and leaves the caption's rectangle alone.
TEST(ButtonImages, PlacementOfImageAndCaption) {
  const QRect item(0, 0, 80, 40);
  const QSize img(16, 16);
  struct Case {
    const char* name;
    bool caption;
    int align;
    bool pressed;
    QPoint image;
    QRect captionRect;
  } cases[] = {
      {"left with caption", true, kImageLeft, false, QPoint(3, 12), QRect(QPoint(19, 0), QPoint(79, 39))},
      {"left without caption", false, kImageLeft, false, QPoint(32, 12), item},
      {"above with caption", true, kImageAbove, false, QPoint(32, 3), QRect(QPoint(0, 16), QPoint(79, 39))},
      {"above without caption", false, kImageAbove, false, QPoint(32, 12), item},
      {"pressed push button", true, kImageLeft, true, QPoint(4, 13), QRect(QPoint(19, 0), QPoint(79, 39))},
  };
  for (const auto& c : cases) {
    const auto p = PlaceImage(item, img, c.caption, c.align, c.pressed);
    EXPECT_EQ(p.image, c.image) << c.name;
    EXPECT_EQ(p.caption, c.captionRect) << c.name;
  }
  // Odd leftovers halve toward zero.
  EXPECT_EQ(PlaceImage(QRect(0, 0, 21, 21), QSize(16, 16), false, kImageLeft, false).image, QPoint(2, 2));
}

// The normal picture needs to exist and the button to be up; hovering replaces it on a push button
// but not on a check button.
TEST(ButtonImages, WhichImageIsShown) {
  struct Case {
    bool hasNormal, pressed, check, hovered, normal;
  } cases[] = {
      {true, false, false, false, true},  {true, false, false, true, false}, {true, true, false, false, false},
      {true, false, true, true, true},    {true, true, true, false, false},  {false, false, false, false, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ShowsNormalImage(c.hasNormal, c.pressed, c.check, c.hovered), c.normal)
        << c.hasNormal << c.pressed << c.check << c.hovered;
}

// A line is 16 pixels high in language 0 and 20 in language 1, with at least two lines and at most
// ten. A width of 1801 in a client of 200 is just over nine widths, so ten lines: 160.
TEST(ComboMetrics, ItemHeights) {
  struct Case {
    int textWidth, clientWidth, language, height;
  } cases[] = {
      {700, 200, 0, 64},  // 3.5 client widths in Chinese
      {0, 200, 0, 32},    // an empty string still gets two lines
      {0, 200, 1, 40},
      {380, 200, 0, 48},  // below two widths the width loses 15: 380 > 2 x 185
      {360, 200, 0, 32},
      {5000, 200, 1, 200},  // ten lines at most
      {1801, 200, 0, 160},
  };
  for (const auto& c : cases)
    EXPECT_EQ(wecombo::ItemHeight(c.textWidth, c.clientWidth, c.language), c.height) << c.textWidth;
  EXPECT_EQ(wecombo::FaceCharLimit(200, 0), 14);
  EXPECT_EQ(wecombo::FaceCharLimit(200, 1), 26);
  EXPECT_EQ(wecombo::FaceTextTop(24), 6);
  EXPECT_EQ(wecombo::FaceTextTop(22), 4);
}

// The argument of ForPaint tells whether the arrow is pressed, which wins over hovering; Leave
// clears the hover.
TEST(ComboMetrics, ArrowFollowsTheMouse) {
  wecombo::ArrowState a;
  EXPECT_EQ(a.ForPaint(false), wecombo::kArrowNormal);
  a.Hover(true);
  EXPECT_EQ(a.ForPaint(false), wecombo::kArrowHot);
  a.Hover(false);  // over the face: the paint turns it back to normal
  EXPECT_EQ(a.ForPaint(false), wecombo::kArrowNormal);
  a.Hover(true);
  EXPECT_EQ(a.ForPaint(true), wecombo::kArrowPressed);
  a.Leave();
  EXPECT_EQ(a.ForPaint(false), wecombo::kArrowNormal);
}

// The high word 2 is the Windows answer "execute this item" and the low word is its index, so a
// hit on item 0 still differs from 0, no match. Case is ignored and the first match wins: 'o'
// gives item 0, not item 3.
TEST(BCMenu, MenuCharacterFindsTheMnemonic) {
  const QStringList items = {"&Open", "Save &As", "E&xit", "&open again"};
  EXPECT_EQ(BCMenu::FindMenuChar(u'o', items), 0x20000);
  EXPECT_EQ(BCMenu::FindMenuChar(u'A', items), 0x20001);
  EXPECT_EQ(BCMenu::FindMenuChar(u'X', items), 0x20002);
  EXPECT_EQ(BCMenu::FindMenuChar(u'q', items), 0);
  EXPECT_EQ(BCMenu::FindMenuChar(u'&', {"a&"}), 0);  // a trailing ampersand marks nothing
}

}  // namespace
