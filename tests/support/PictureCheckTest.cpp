// The comparison that holds drawn pictures to their references: pictures
// our code drew on another machine (its rasteriser rounds differently) pass
// against the references; each kind of real change made to a real picture
// fails; a failure writes the drawn picture and a difference picture and
// names them.
#include "support/PictureCheck.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <functional>

namespace {

using picturecheck::Difference;

QImage Reference(const std::string& set, const std::string& file) {
  const QImage image(QString::fromStdString(picturecheck::ReferenceFolder(set) + "/" + file));
  EXPECT_FALSE(image.isNull()) << set << "/" << file;
  return image.convertToFormat(QImage::Format_ARGB32);
}

TEST(PictureCheck, PicturesDrawnOnAnotherMachinePass) {
  // The pictures of every set whose digests came out differently on a
  // freshly set-up machine, as drawn there.
  const QDir elsewhere(QString::fromStdString(picturecheck::ReferenceFolder("elsewhere")));
  int compared = 0;
  for (const QString& set : elsewhere.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    for (const QString& file : QDir(elsewhere.filePath(set)).entryList({QStringLiteral("*.png")}, QDir::Files)) {
      const QImage drawn(elsewhere.filePath(set + QLatin1Char('/') + file));
      const QImage reference = Reference(set.toStdString(), file.toStdString());
      EXPECT_EQ(Difference(drawn, reference), "") << set.toStdString() << "/" << file.toStdString();
      ++compared;
    }
  }
  EXPECT_EQ(compared, 46);
}

// The bounding box of the pixels inside `box` that differ clearly from `face`.
QRect InkBox(const QImage& image, const QRect& box, QRgb face) {
  QRect ink;
  for (int y = box.top(); y <= box.bottom(); ++y)
    for (int x = box.left(); x <= box.right(); ++x) {
      const QRgb p = image.pixel(x, y);
      if (std::abs(qRed(p) - qRed(face)) + std::abs(qGreen(p) - qGreen(face)) + std::abs(qBlue(p) - qBlue(face)) > 120)
        ink |= QRect(x, y, 1, 1);
    }
  return ink;
}

// Paints over the caption of a button picture from `fromShare` of its width
// on with the button's face.
QImage CoverCaption(QImage image, double fromShare) {
  const QRgb face = image.pixel(4, image.height() / 2);
  const QRect ink = InkBox(image, image.rect().adjusted(3, 3, -3, -3), face);
  EXPECT_GT(ink.width(), 10);
  QPainter p(&image);
  p.fillRect(ink.adjusted(static_cast<int>(ink.width() * fromShare), 0, 1, 1), QColor::fromRgba(face));
  return image;
}

// The rows `rows` of the columns `columns` moved down by `by` pixels; what
// they leave is the ground colour `ground`.
QImage MoveRows(QImage image, QPair<int, int> columns, QPair<int, int> rows, int by, QRgb ground) {
  const QImage band = image.copy(columns.first, rows.first, columns.second - columns.first, rows.second - rows.first);
  QPainter p(&image);
  p.fillRect(QRect(columns.first, rows.first, band.width(), band.height()), QColor::fromRgba(ground));
  p.drawImage(columns.first, rows.first + by, band);
  return image;
}

QImage Erase(QImage image, const QRect& area, QRgb ground) {
  QPainter p(&image);
  p.fillRect(area, QColor::fromRgba(ground));
  return image;
}

// Every colour with its red and blue swapped.
QImage SwapRedBlue(QImage image) { return image.rgbSwapped(); }

// Every channel of every pixel a level or three off, as blending rounded
// otherwise would leave it.
QImage Jitter(QImage image) {
  unsigned seed = 12345;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      seed = seed * 1103515245u + 12345u;
      const int d = static_cast<int>((seed >> 16) % 7) - 3;
      const QRgb p = image.pixel(x, y);
      auto c = [d](int v) { return std::clamp(v + d, 0, 255); };
      image.setPixel(x, y, qRgba(c(qRed(p)), c(qGreen(p)), c(qBlue(p)), qAlpha(p)));
    }
  return image;
}

// A few edge pixels, far apart, tipped to the colour of a neighbour that
// differs from them: what a coverage rounded across the key threshold does.
QImage TipEdgePixels(QImage image, int count) {
  const QImage original = image;
  int tipped = 0;
  for (int y = 1; y + 1 < image.height() && tipped < count; y += 5)
    for (int x = 1; x + 1 < image.width() && tipped < count; ++x) {
      const QRgb here = original.pixel(x, y), right = original.pixel(x + 1, y);
      if (std::abs(qRed(here) - qRed(right)) + std::abs(qGreen(here) - qGreen(right)) +
              std::abs(qBlue(here) - qBlue(right)) <
          200)
        continue;
      image.setPixel(x, y, right);
      ++tipped;
      x += 5;
    }
  EXPECT_EQ(tipped, count);
  return image;
}

TEST(PictureCheck, RealChangesFailAndRoundingPasses) {
  const QRgb white = qRgb(255, 255, 255);
  // A worded button on the key colour, the speed-loop figure (blocks joined
  // by 1.5-pixel lines on white; the line from the second block to the
  // third runs along y = 50 between x = 240 and 280) and a glyph button.
  const QImage button = Reference("MonitorArtPictures", "button_Update_normal_en.png");
  const QImage figure = Reference("PageArtPictures", "page_drawn.png");
  const QImage glyph = Reference("ParamArtPictures", "Save_28.png");
  struct Case {
    const char* change;
    QImage reference;
    std::function<QImage(const QImage&)> apply;
    bool fails;
  };
  const Case cases[] = {
      {"none", figure, [](const QImage& i) { return i; }, false},
      {"every level a little off", button, Jitter, false},
      {"every level a little off", figure, Jitter, false},
      {"lone edge pixels tipped", glyph, [](const QImage& i) { return TipEdgePixels(i, 3); }, false},
      {"lone edge pixels tipped", figure, [](const QImage& i) { return TipEdgePixels(i, 8); }, false},
      {"a line moved by a pixel", figure,
       [&](const QImage& i) {
         return MoveRows(i, {244, 276}, {47, 54}, 1, white);
       },
       true},
      {"a line missing", figure, [&](const QImage& i) { return Erase(i, QRect(244, 47, 32, 7), white); }, true},
      {"a wrong colour", glyph, SwapRedBlue, true},
      {"a wrong colour", figure, SwapRedBlue, true},
      {"the caption missing", button, [](const QImage& i) { return CoverCaption(i, 0); }, true},
      {"the caption cut", button, [](const QImage& i) { return CoverCaption(i, 0.75); }, true},
      {"another size", glyph, [](const QImage& i) { return i.copy(0, 0, i.width(), i.height() - 1); }, true},
      {"another size", button, [](const QImage& i) { return i.copy(0, 0, i.width() + 1, i.height()); }, true},
  };
  for (const Case& c : cases) {
    const QImage changed = c.apply(c.reference);
    if (std::string(c.change) != "none") EXPECT_NE(changed, c.reference) << c.change << " changed nothing";
    const std::string why = Difference(changed, c.reference);
    if (c.fails)
      EXPECT_NE(why, "") << c.change << " passed";
    else
      EXPECT_EQ(why, "") << c.change;
  }
}

TEST(PictureCheck, AFailureWritesTheDrawnAndTheDifferencePicture) {
  // The lamp pictures of the parameter lists, the lit one drawn in the
  // wrong colours.
  QImage wrong = Reference("ParamArtPictures", "lamp_on.png");
  wrong.invertPixels();
  picturecheck::Pictures drawn;
  picturecheck::Add(drawn, "lamp on", wrong);
  picturecheck::Add(drawn, "lamp off", Reference("ParamArtPictures", "lamp_off.png"));
  ::testing::TestPartResultArray failures;
  {
    ::testing::ScopedFakeTestPartResultReporter reporter(
        ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
    picturecheck::ExpectPictures("ParamArtPictures", drawn);
  }
  std::string lampFailure;
  int others = 0;
  for (int i = 0; i < failures.size(); ++i) {
    const std::string message = failures.GetTestPartResult(i).message();
    if (message.find("lamp on") != std::string::npos)
      lampFailure = message;
    else if (message.find("is no picture drawn now") != std::string::npos)
      ++others;
    else
      ADD_FAILURE() << "unexpected: " << message;
  }
  EXPECT_EQ(others, 24);  // the list buttons, not drawn here
  ASSERT_NE(lampFailure, "");
  for (const char* label : {"\n  drawn: ", "\n  difference (red: fails, yellow: forgiven): "}) {
    const size_t at = lampFailure.find(label);
    ASSERT_NE(at, std::string::npos) << label << " in " << lampFailure;
    const size_t from = at + std::string(label).size();
    const std::string path = lampFailure.substr(from, lampFailure.find('\n', from) - from);
    const QImage written(QString::fromStdString(path));
    EXPECT_EQ(written.size(), drawn.front().image.size()) << path;
  }
}

}  // namespace
