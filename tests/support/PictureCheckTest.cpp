// The comparison that holds drawn pictures to their references: pictures
// our code drew on another machine (its drawing rounds a few edge pixels
// otherwise) pass against the references; each kind of real change made to
// a real picture fails; a failure writes the drawn picture and a difference
// picture and names them.
#include "controls/base/ArtKit.h"
#include "controls/base/ButtonImages.h"
#include "support/PictureCheck.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>

namespace {

using picturecheck::Difference;

QImage Reference(const std::string& set, const std::string& file) {
  const QImage image(QString::fromStdString(picturecheck::ReferenceFolder(set) + "/" + file));
  EXPECT_FALSE(image.isNull()) << set << "/" << file;
  return image.convertToFormat(QImage::Format_ARGB32);
}

TEST(PictureCheck, PicturesDrawnOnAnotherMachinePass) {
  // The pictures a freshly set-up machine drew otherwise than this one's
  // references (a level off in some edge pixels), as drawn there, by set:
  // button pictures on the key colour, held as their buttons show them.
  const QDir elsewhere(QString::fromStdString(picturecheck::ReferenceFolder("elsewhere")));
  int compared = 0, pixelsOff = 0;
  for (const QString& set : elsewhere.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    for (const QString& file : QDir(elsewhere.filePath(set)).entryList({QStringLiteral("*.png")}, QDir::Files)) {
      const QImage drawn = buttonst::ApplyTransparencyKey(QImage(elsewhere.filePath(set + QLatin1Char('/') + file)));
      const QImage reference = Reference(set.toStdString(), file.toStdString());
      const std::string name = set.toStdString() + "/" + file.toStdString();
      ASSERT_EQ(drawn.size(), reference.size()) << name;
      int off = 0;
      for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x) off += drawn.pixel(x, y) != reference.pixel(x, y);
      EXPECT_GT(off, 0) << name << " is its reference pixel for pixel";
      pixelsOff += off;
      EXPECT_EQ(Difference(drawn, reference), "") << name;
      ++compared;
    }
  }
  EXPECT_EQ(compared, 12);
  EXPECT_EQ(pixelsOff, 158);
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

// Every channel of every pixel up to `levels` off, as blending rounded
// otherwise would leave it.
QImage Jitter(QImage image, int levels) {
  unsigned seed = 12345;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      seed = seed * 1103515245u + 12345u;
      const int d = static_cast<int>((seed >> 16) % (2 * levels + 1)) - levels;
      const QRgb p = image.pixel(x, y);
      auto c = [d](int v) { return std::clamp(v + d, 0, 255); };
      image.setPixel(x, y, qRgba(c(qRed(p)), c(qGreen(p)), c(qBlue(p)), qAlpha(p)));
    }
  return image;
}

// A few edge pixels, far apart, tipped to the colour of a neighbour that
// differs from them: a coverage rounded across the key threshold.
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

// The colour most pixels have besides the ground (the top left pixel's):
// the fill of a shape, the face of a button, the ink of a glyph.
QRgb MainColour(const QImage& image) {
  std::map<QRgb, int> counts;
  const QRgb ground = image.pixel(0, 0);
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixel(x, y) != ground) ++counts[image.pixel(x, y)];
  QRgb main = ground;
  int most = 0;
  for (const auto& [colour, n] : counts)
    if (n > most) main = colour, most = n;
  return main;
}

// Every pixel of exactly the colour `from` in `to` instead: a shape filled,
// a face painted or a glyph drawn in another colour (its antialiased rim,
// a blend of the two colours, left as it was).
QImage Recolour(QImage image, QRgb from, QRgb to) {
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixel(x, y) == from) image.setPixel(x, y, to), ++n;
  EXPECT_GE(n, 10) << "few pixels of the colour " << std::hex << from;
  return image;
}

QRgb Shifted(QRgb c, int red, int green, int blue) {
  auto at = [](int v, int d) { return std::clamp(v + d, 0, 255); };
  return qRgba(at(qRed(c), red), at(qGreen(c), green), at(qBlue(c), blue), qAlpha(c));
}

// The main colour of `image` (as above) moved by `levels` on every channel,
// towards the middle.
QImage MainColourOff(const QImage& image, int levels) {
  const QRgb c = MainColour(image);
  auto d = [levels](int v) { return v < 128 ? levels : -levels; };
  return Recolour(image, c, Shifted(c, d(qRed(c)), d(qGreen(c)), d(qBlue(c))));
}

// The pixels `pixels` painted in the ground colour `ground`, each of which
// must be ink (differ from the ground) before: a gap in a line, or its end
// cut.
QImage Uncover(QImage image, std::initializer_list<QPoint> pixels, QRgb ground) {
  for (const QPoint& at : pixels) {
    EXPECT_NE(image.pixel(at), ground) << at.x() << "," << at.y() << " is no ink";
    image.setPixel(at, ground);
  }
  return image;
}

// The figures of the device picture's display (240x180, a drive's), as its
// drawing puts them: monospaced, 12 pixels high, light green on the dark
// display, centred in it.
QImage DisplayFigures(const QString& figures) {
  const double w = 240, h = 180;
  const QRectF body(w * 0.3, h * 0.08, w * 0.4, h * 0.8);
  const QRectF display(body.left() + body.width() * 0.15, body.top() + body.height() * 0.1, body.width() * 0.7,
                       body.height() * 0.14);
  QImage image(QSize(240, 180), QImage::Format_RGB32);
  image.fill(QColor(0x1E, 0x2A, 0x1E));
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  QFont f = art::PictureFont(std::max(8, static_cast<int>(display.height() * 0.6)));
  EXPECT_EQ(f.pixelSize(), 12);
  f.setFamily(QStringLiteral("DejaVu Sans Mono"));
  p.setFont(f);
  p.setPen(QColor(0x7C, 0xF5, 0x9A));
  p.drawText(display, Qt::AlignCenter, figures);
  return image;
}

// The device picture with its display's "50.00" drawn as `figures`: every
// pixel where the two drawings of the figures differ takes the new one.
QImage DisplayShows(QImage device, const QString& figures) {
  const QImage before = DisplayFigures(QStringLiteral("50.00")), after = DisplayFigures(figures);
  for (int y = 0; y < device.height(); ++y)
    for (int x = 0; x < device.width(); ++x)
      if (before.pixel(x, y) != after.pixel(x, y)) device.setPixel(x, y, after.pixel(x, y));
  return device;
}

TEST(PictureCheck, RealChangesFailAndRoundingPasses) {
  const QRgb white = qRgb(255, 255, 255);
  // A worded button on the key colour, normal and hot; the speed-loop figure
  // (blocks joined by 1.5-pixel lines on white; the line from the second
  // block to the third runs along y = 50 between x = 240 and 280); a glyph
  // button; the lit lamp of the lists (a filled circle); a selector button
  // in its selected look; the transfer button (unsmoothed 1-pixel lines: the
  // PC's foot along y = 19 from x = 4 to 12 on the key colour, transparent
  // as the button shows it); a drive's device picture, its display showing
  // "50.00" in 12-pixel figures.
  const QImage button = Reference("MonitorArtPictures", "button_Update_normal_en.png");
  const QImage hotButton = Reference("MonitorArtPictures", "button_Update_hot_en.png");
  const QImage figure = Reference("PageArtPictures", "page_drawn.png");
  const QImage glyph = Reference("ParamArtPictures", "Save_22.png");
  const QImage lamp = Reference("ParamArtPictures", "lamp_on.png");
  const QImage selected = Reference("PageArtPictures", "selector_short_Selected.png");
  const QImage transfer = Reference("PageArtPictures", "transfer_Up.png");
  const QImage device = Reference("IconPictures", "device_QX71.png");
  const QRgb ground = transfer.pixel(0, 0);
  // The hot face is the normal face lighter(125).
  const QColor face = QColor::fromRgb(MainColour(button));
  ASSERT_EQ(MainColour(hotButton), face.lighter(125).rgb()) << std::hex << face.rgb();
  // The display's figures drawn here as the device picture draws them: every
  // pixel they cover is the reference's.
  const QImage figures = DisplayFigures(QStringLiteral("50.00"));
  int covered = 0;
  for (int y = 0; y < figures.height(); ++y)
    for (int x = 0; x < figures.width(); ++x)
      if (figures.pixel(x, y) != figures.pixel(0, 0)) {
        ++covered;
        ASSERT_EQ(figures.pixel(x, y), device.pixel(x, y)) << x << "," << y;
      }
  ASSERT_GT(covered, 50);
  ASSERT_EQ(MainColour(selected), qRgb(0xDC, 0xE6, 0xF8));
  struct Case {
    const char* change;
    QImage reference;
    std::function<QImage(const QImage&)> apply;
    bool fails;
  };
  const Case cases[] = {
      {"none", figure, [](const QImage& i) { return i; }, false},
      // What two machines' drawing differs by: a level, at most two.
      {"every level a level off", button, [](const QImage& i) { return Jitter(i, 1); }, false},
      {"every level up to two levels off", figure, [](const QImage& i) { return Jitter(i, 2); }, false},
      {"every level up to two levels off", device, [](const QImage& i) { return Jitter(i, 2); }, false},
      {"every level up to three levels off", button, [](const QImage& i) { return Jitter(i, 3); }, true},
      {"lone edge pixels tipped", glyph, [](const QImage& i) { return TipEdgePixels(i, 3); }, true},
      {"lone edge pixels tipped", figure, [](const QImage& i) { return TipEdgePixels(i, 8); }, true},
      {"a line moved by a pixel", figure, [&](const QImage& i) { return MoveRows(i, {244, 276}, {47, 54}, 1, white); },
       true},
      {"a line missing", figure, [&](const QImage& i) { return Erase(i, QRect(244, 47, 32, 7), white); }, true},
      {"a wrong colour", glyph, SwapRedBlue, true},
      {"a wrong colour", figure, SwapRedBlue, true},
      {"the caption missing", button, [](const QImage& i) { return CoverCaption(i, 0); }, true},
      {"the caption cut", button, [](const QImage& i) { return CoverCaption(i, 0.75); }, true},
      {"another size", glyph, [](const QImage& i) { return i.copy(0, 0, i.width(), i.height() - 1); }, true},
      {"another size", button, [](const QImage& i) { return i.copy(0, 0, i.width() + 1, i.height()); }, true},
      {"a filled circle's colour 10 levels off", lamp, [](const QImage& i) { return MainColourOff(i, 10); }, true},
      {"a filled circle's colour 20 levels off", lamp, [](const QImage& i) { return MainColourOff(i, 20); }, true},
      {"filled blocks' colour 10 levels off", figure, [](const QImage& i) { return MainColourOff(i, 10); }, true},
      {"filled blocks' colour 20 levels off", figure, [](const QImage& i) { return MainColourOff(i, 20); }, true},
      {"the selected face 20 levels bluer (its blue is nearly full: less red and green)", selected,
       [](const QImage& i) { return Recolour(i, MainColour(i), Shifted(MainColour(i), -20, -20, 0)); }, true},
      {"the hot face lighter(120) instead of lighter(125)", hotButton,
       [&](const QImage& i) { return Recolour(i, face.lighter(125).rgb(), face.lighter(120).rgb()); }, true},
      {"a glyph's ink 20 levels off", glyph, [](const QImage& i) { return MainColourOff(i, 20); }, true},
      {"a 1-pixel gap in a 1-pixel line", transfer, [&](const QImage& i) { return Uncover(i, {{6, 19}}, ground); },
       true},
      {"a 1-pixel line a pixel shorter", transfer, [&](const QImage& i) { return Uncover(i, {{12, 19}}, ground); },
       true},
      {"a 1-pixel gap in a 1.5-pixel line", figure,
       [&](const QImage& i) { return Erase(i, QRect(260, 47, 1, 7), white); }, true},
      {"a decimal point drawn as a comma in 12-pixel figures", device,
       [](const QImage& i) { return DisplayShows(i, QStringLiteral("50,00")); }, true},
  };
  for (const Case& c : cases) {
    const QImage changed = c.apply(c.reference);
    if (std::string(c.change) != "none") {
      EXPECT_NE(changed, c.reference) << c.change << " changed nothing";
    }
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
  for (const char* label : {"\n  drawn: ", "\n  difference (red: fails, yellow: off by rounding): "}) {
    const size_t at = lampFailure.find(label);
    ASSERT_NE(at, std::string::npos) << label << " in " << lampFailure;
    const size_t from = at + std::string(label).size();
    const std::string path = lampFailure.substr(from, lampFailure.find('\n', from) - from);
    const QImage written(QString::fromStdString(path));
    EXPECT_EQ(written.size(), drawn.front().image.size()) << path;
  }
}

// A button picture is held as its button shows it, its pixels of exactly
// the key colour transparent: drawn on a ground a level off the key colour,
// the button shows an opaque green square, and the picture fails; compared
// as drawn, key colour and all, that ground is within rounding and passes.
TEST(PictureCheck, AGroundALevelOffTheKeyColourFails) {
  const QImage reference = Reference("MonitorArtPictures", "command_Add_normal.png");
  // The picture as its drawing gives it: the transparent pixels on `ground`.
  auto drawnOn = [&reference](QRgb ground) {
    QImage i = reference;
    for (int y = 0; y < i.height(); ++y)
      for (int x = 0; x < i.width(); ++x)
        if (qAlpha(i.pixel(x, y)) == 0) i.setPixel(x, y, ground);
    return i.convertToFormat(QImage::Format_RGB32);
  };
  const QImage onKey = drawnOn(buttonst::kTransparentKey);
  ASSERT_NE(onKey, reference.convertToFormat(QImage::Format_RGB32)) << "no transparent ground";
  struct Case {
    const char* ground;
    QRgb colour;
    bool fails;
  };
  for (const Case& c : {Case{"the key colour", buttonst::kTransparentKey, false},
                        Case{"a level less green", qRgb(0, 254, 0), true},
                        Case{"a level of red", qRgb(1, 255, 0), true}}) {
    picturecheck::Pictures drawn;
    picturecheck::AddKeyed(drawn, "command Add normal", drawnOn(c.colour));
    EXPECT_EQ(Difference(drawn.front().image, reference) != "", c.fails) << c.ground;
    EXPECT_EQ(Difference(drawnOn(c.colour), onKey), "") << c.ground << ", compared as drawn";
  }
}

// VELMORA_UPDATE_PICTURES=1 takes the drawn pictures as the references: a
// picture that fails or has no reference is written, every pixel as drawn;
// a reference no picture is drawn for is removed; a reference that passes
// (a level off) is left as it is. Then the same pictures pass.
TEST(PictureCheck, UpdatingTakesTheDrawnPicturesAsTheReferences) {
  const QImage lamp = Reference("ParamArtPictures", "lamp_on.png");  // a few colours, transparent ground
  QImage page(300, 200, QImage::Format_RGB32);  // opaque, more colours than a palette holds
  for (int y = 0; y < page.height(); ++y)
    for (int x = 0; x < page.width(); ++x) page.setPixel(x, y, qRgb(x % 256, y, (x * y) % 251));
  const QByteArray source = qgetenv("VELMORA_SOURCE_DIR");
  QTemporaryDir other;
  ASSERT_TRUE(other.isValid());
  qputenv("VELMORA_SOURCE_DIR", other.path().toLocal8Bit());
  const std::string set = "Updated/Case";
  const QString folder = QString::fromStdString(picturecheck::ReferenceFolder(set));
  ASSERT_TRUE(QDir().mkpath(folder));
  QImage inverted = lamp;
  inverted.invertPixels();
  ASSERT_TRUE(inverted.save(folder + QStringLiteral("/changed.png")));
  ASSERT_TRUE(lamp.save(folder + QStringLiteral("/kept.png")));
  ASSERT_TRUE(lamp.save(folder + QStringLiteral("/gone.png")));
  QFile keptFile(folder + QStringLiteral("/kept.png"));
  ASSERT_TRUE(keptFile.open(QIODevice::ReadOnly));
  const QByteArray keptBytes = keptFile.readAll();
  keptFile.close();

  picturecheck::Pictures drawn;
  picturecheck::Add(drawn, "kept", Jitter(lamp, 1));
  picturecheck::Add(drawn, "changed", lamp);
  picturecheck::Add(drawn, "new", page);
  ::testing::TestPartResultArray failures;
  {
    ::testing::ScopedFakeTestPartResultReporter reporter(
        ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
    qputenv("VELMORA_UPDATE_PICTURES", "1");
    picturecheck::ExpectPictures(set, drawn);
    qunsetenv("VELMORA_UPDATE_PICTURES");
    picturecheck::ExpectPictures(set, drawn);
  }
  qputenv("VELMORA_SOURCE_DIR", source);
  for (int i = 0; i < failures.size(); ++i) ADD_FAILURE() << failures.GetTestPartResult(i).message();
  EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/gone.png")));
  ASSERT_TRUE(keptFile.open(QIODevice::ReadOnly));
  EXPECT_EQ(keptFile.readAll(), keptBytes) << "a reference that passes is rewritten";
  const QImage changed(folder + QStringLiteral("/changed.png"));
  EXPECT_EQ(changed.format(), QImage::Format_Indexed8) << "a few colours, held in a palette";
  EXPECT_EQ(changed.convertToFormat(QImage::Format_ARGB32), lamp.convertToFormat(QImage::Format_ARGB32));
  const QImage written(folder + QStringLiteral("/new.png"));
  EXPECT_EQ(written.format(), QImage::Format_RGB32) << "opaque, held without an alpha channel";
  EXPECT_EQ(written, page);
}

// A folder of sets holds the sets a test draws and nothing else, and a
// set's folder its pictures and nothing else: a stray set (a case no test
// has), a stray file beside them, and a file or folder inside a set all
// fail, each named; updating removes them, and then all pass.
TEST(PictureCheck, AFolderOrFileNoTestDrawsFails) {
  const QImage lamp = Reference("ParamArtPictures", "lamp_on.png");
  const QByteArray source = qgetenv("VELMORA_SOURCE_DIR");
  QTemporaryDir other;
  ASSERT_TRUE(other.isValid());
  qputenv("VELMORA_SOURCE_DIR", other.path().toLocal8Bit());
  const QString root = QString::fromStdString(picturecheck::ReferenceFolder("Cases"));
  for (const char* folder : {"/Case", "/Case/old", "/Stray"}) ASSERT_TRUE(QDir().mkpath(root + QLatin1String(folder)));
  for (const char* file : {"/Case/lamp.png", "/Case/old/lamp.png", "/Stray/lamp.png"})
    ASSERT_TRUE(lamp.save(root + QLatin1String(file)));
  for (const char* file : {"/notes.txt", "/Case/notes.txt"}) {
    QFile f(root + QLatin1String(file));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
  }
  picturecheck::Pictures drawn;
  picturecheck::Add(drawn, "lamp", lamp);
  auto run = [&drawn] {
    ::testing::TestPartResultArray failures;
    {
      ::testing::ScopedFakeTestPartResultReporter reporter(
          ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
      picturecheck::ExpectOnlySets("Cases", {"Case"});
      picturecheck::ExpectPictures("Cases/Case", drawn);
    }
    std::set<std::string> named;
    // "Cases/Case: the reference <name> is ...", "Cases: <name> is ...".
    for (int i = 0; i < failures.size(); ++i) {
      const std::string m = failures.GetTestPartResult(i).message();
      const std::string inSet = "Cases/Case: the reference ", beside = "Cases: ";
      size_t from = m.find(inSet);
      std::string prefix = "Case/";
      if (from != std::string::npos) {
        from += inSet.size();
      } else if ((from = m.find(beside)) != std::string::npos) {
        from += beside.size();
        prefix.clear();
      } else {
        ADD_FAILURE() << "unexpected: " << m;
        continue;
      }
      named.insert(prefix + m.substr(from, m.find(' ', from) - from));
    }
    return named;
  };
  EXPECT_EQ(run(), (std::set<std::string>{"Stray", "notes.txt", "Case/notes.txt", "Case/old"}));
  qputenv("VELMORA_UPDATE_PICTURES", "1");
  const std::set<std::string> whileUpdating = run();
  qunsetenv("VELMORA_UPDATE_PICTURES");
  const std::set<std::string> after = run();
  qputenv("VELMORA_SOURCE_DIR", source);
  EXPECT_EQ(whileUpdating, std::set<std::string>{});
  EXPECT_EQ(after, std::set<std::string>{});
  EXPECT_FALSE(QFileInfo::exists(root + QStringLiteral("/Stray")));
  EXPECT_TRUE(QFileInfo::exists(root + QStringLiteral("/Case/lamp.png")));
}

}  // namespace
