#include "support/PictureCheck.h"

#include "controls/base/ButtonImages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QSet>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <set>
#include <sstream>

namespace picturecheck {

namespace {

// Levels a channel (premultiplied) may be off: what two machines' drawing
// of the same picture was measured to differ by (one level, at the edges of
// words and shapes), with a level to spare. Nothing else is forgiven, not
// even a pixel whose value lies between the colours beside it: a colour
// shifted by a few levels, a pixel-wide gap in a line or a point drawn as a
// comma changes pixels by far more.
constexpr int kNear = 2;

// A pixel as premultiplied A, R, G, B: the colour of a pixel counts as much
// as it covers (a nearly transparent pixel's colour is mostly rounding).
using Pixel = std::array<int, 4>;

Pixel PixelAt(const QImage& premultiplied, int x, int y) {
  const QRgb c = reinterpret_cast<const QRgb*>(premultiplied.constScanLine(y))[x];
  return {qAlpha(c), qRed(c), qGreen(c), qBlue(c)};
}

int Distance(const Pixel& a, const Pixel& b) {
  int d = 0;
  for (int i = 0; i < 4; ++i) d = std::max(d, std::abs(a[i] - b[i]));
  return d;
}

// Whether two pictures of one size and format hold the same pixels, row by
// row (QImage's == tells pictures of other colour spaces apart first, and
// a decoded file has one).
bool SameBits(const QImage& a, const QImage& b) {
  const auto bytes = static_cast<size_t>(a.width()) * static_cast<size_t>(a.depth() / 8);
  for (int y = 0; y < a.height(); ++y)
    if (std::memcmp(a.constScanLine(y), b.constScanLine(y), bytes) != 0) return false;
  return true;
}

enum class Mark { Same, Rounding, Failed };

struct Comparison {
  std::string why;          // empty when alike
  std::vector<Mark> marks;  // per pixel, row by row, when asked for
};

Comparison Compare(const QImage& drawnImage, const QImage& referenceImage, bool marks) {
  Comparison out;
  if (drawnImage.isNull() || referenceImage.isNull()) {
    if (drawnImage.isNull() != referenceImage.isNull())
      out.why = drawnImage.isNull() ? "the drawn picture is null" : "the reference is null";
    return out;
  }
  if (drawnImage.size() != referenceImage.size()) {
    std::ostringstream s;
    s << "size " << drawnImage.width() << "x" << drawnImage.height() << ", the reference is " << referenceImage.width()
      << "x" << referenceImage.height();
    out.why = s.str();
    return out;
  }
  // Most pictures are their references to the bit (compared row by row).
  if (!marks && drawnImage.format() == referenceImage.format() && drawnImage.depth() == 32 &&
      SameBits(drawnImage, referenceImage))
    return out;
  const QImage drawn = drawnImage.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  const QImage reference = referenceImage.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  const int w = drawn.width(), h = drawn.height();
  if (marks) out.marks.assign(static_cast<size_t>(w) * h, Mark::Same);
  if (!marks && SameBits(drawn, reference)) return out;
  int failed = 0, worst = 0, firstX = -1, firstY = -1;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int d = Distance(PixelAt(drawn, x, y), PixelAt(reference, x, y));
      if (d == 0) continue;
      const Mark m = d <= kNear ? Mark::Rounding : Mark::Failed;
      if (marks) out.marks[static_cast<size_t>(y) * w + x] = m;
      if (m == Mark::Rounding) continue;
      if (failed++ == 0) firstX = x, firstY = y;
      worst = std::max(worst, d);
    }
  if (failed > 0) {
    std::ostringstream s;
    s << failed << (failed == 1 ? " pixel" : " pixels") << " off by more than " << kNear
      << " levels (up to " << worst << ", the first at " << firstX << "," << firstY << ")";
    out.why = s.str();
  }
  return out;
}

// Where the pictures of a failed comparison go: <build>/test-output/pictures.
QString OutputFolder(const std::string& set) {
  const char* bin = std::getenv("VELMORA_BIN_DIR");
  const QString root = bin && *bin ? QString::fromLocal8Bit(bin) + QStringLiteral("/..") : QDir::tempPath();
  return QDir::cleanPath(root + QStringLiteral("/test-output/pictures/") + QString::fromStdString(set));
}

}  // namespace

void Add(Pictures& pictures, const std::string& name, const QImage& image) { pictures.push_back({name, image}); }

void AddKeyed(Pictures& pictures, const std::string& name, const QImage& image) {
  pictures.push_back({name, buttonst::ApplyTransparencyKey(image)});
}

void Add(Pictures& pictures, const std::string& name, const QIcon& icon) {
  QList<QSize> sizes = icon.availableSizes();
  std::sort(sizes.begin(), sizes.end(), [](QSize a, QSize b) { return a.width() < b.width(); });
  if (sizes.size() <= 1) {
    pictures.push_back({name, sizes.isEmpty() ? QImage() : icon.pixmap(sizes.front()).toImage()});
    return;
  }
  for (int i = 0; i < sizes.size(); ++i)
    pictures.push_back({name + "." + std::to_string(i), icon.pixmap(sizes[i]).toImage()});
}

std::string FileName(const std::string& name) {
  std::string out;
  bool gap = false;
  for (const char c : name) {
    const bool kept = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.';
    if (kept) {
      out += c;
      gap = false;
    } else if (!gap) {
      out += '_';
      gap = true;
    }
  }
  return out + ".png";
}

std::string Difference(const QImage& drawn, const QImage& reference) { return Compare(drawn, reference, false).why; }

QImage DifferencePicture(const QImage& drawn, const QImage& reference) {
  const Comparison c = Compare(drawn, reference, true);
  if (c.marks.empty()) return {};
  const QImage ref = reference.convertToFormat(QImage::Format_ARGB32);
  QImage out(ref.size(), QImage::Format_RGB32);
  for (int y = 0; y < ref.height(); ++y)
    for (int x = 0; x < ref.width(); ++x) {
      const Mark m = c.marks[static_cast<size_t>(y) * ref.width() + x];
      if (m == Mark::Failed) {
        out.setPixel(x, y, qRgb(255, 0, 0));
      } else if (m == Mark::Rounding) {
        out.setPixel(x, y, qRgb(255, 220, 0));
      } else {
        // The reference over white, faded: light enough for the marks to stand out.
        const QRgb p = ref.pixel(x, y);
        const int a = qAlpha(p);
        const int grey = (qGray(p) * a + 255 * (255 - a)) / 255;
        const int faded = 255 - (255 - grey) / 3;
        out.setPixel(x, y, qRgb(faded, faded, faded));
      }
    }
  return out;
}

bool Updating() {
  const char* update = std::getenv("VELMORA_UPDATE_PICTURES");
  return update && std::string(update) == "1";
}

bool SavePacked(const QImage& image, const QString& path) {
  const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
  bool opaque = true;
  QSet<QRgb> colours;
  for (int y = 0; y < argb.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
    for (int x = 0; x < argb.width(); ++x) {
      opaque = opaque && qAlpha(line[x]) == 255;
      if (colours.size() <= 256) colours.insert(line[x]);
    }
  }
  QImage packed = opaque ? argb.convertToFormat(QImage::Format_RGB32) : argb;
  if (colours.size() <= 256) {
    QList<QRgb> table(colours.begin(), colours.end());
    std::sort(table.begin(), table.end());
    packed = argb.convertToFormat(QImage::Format_Indexed8, table, Qt::ThresholdDither | Qt::AvoidDither);
  }
  auto write = [&path](const QImage& i) {
    QImageWriter writer(path, "png");
    writer.setQuality(0);  // the strongest compression
    return writer.write(i);
  };
  if (!write(packed)) return false;
  // Every pixel as it was, or the picture as it is.
  const QImage back = QImage(path).convertToFormat(QImage::Format_ARGB32);
  if (back.size() == argb.size() && SameBits(back, argb)) return true;
  return write(argb);
}

std::string ReferenceFolder(const std::string& set) {
  const char* source = std::getenv("VELMORA_SOURCE_DIR");
  return std::string(source ? source : ".") + "/tests/pictures/" + set;
}

SetCheck::SetCheck(std::string set)
    : set_(std::move(set)),
      folder_(QString::fromStdString(ReferenceFolder(set_))),
      output_(OutputFolder(set_)),
      updating_(Updating()) {}

void SetCheck::Expect(const std::string& name, const QImage& image) {
  const std::string file = FileName(name);
  if (!files_.insert(file).second) {
    ADD_FAILURE() << "two pictures held under " << file << " (" << name << ")";
    return;
  }
  const QString path = folder_ + QLatin1Char('/') + QString::fromStdString(file);
  // Read into the last reference's pixels where it has their size and format.
  QImageReader reader(path);
  if (!reader.read(&reference_)) reference_ = QImage();
  const QImage& reference = reference_;
  std::string why;
  if (image.isNull())
    why = "the drawn picture is null";
  else if (reference.isNull())
    why = "no reference picture";
  else
    why = Difference(image, reference);
  if (why.empty()) return;
  if (updating_ && !image.isNull()) {
    QDir().mkpath(folder_);
    if (SavePacked(image, path))
      std::cout << "picture written: " << path.toStdString() << " (" << why << ")" << std::endl;
    else
      ADD_FAILURE() << set_ << " " << name << ": " << path.toStdString() << " could not be written";
    return;
  }
  QDir().mkpath(output_);
  const QString drawnPath = output_ + QLatin1Char('/') + QString::fromStdString(file);
  std::string written;
  if (!image.isNull() && image.save(drawnPath)) written = "\n  drawn: " + drawnPath.toStdString();
  const QImage diff = DifferencePicture(image, reference);
  QString diffPath = drawnPath;
  diffPath.replace(diffPath.size() - 4, 4, QStringLiteral(".diff.png"));
  if (!diff.isNull() && diff.save(diffPath))
    written += "\n  difference (red: fails, yellow: off by rounding): " + diffPath.toStdString();
  ADD_FAILURE() << set_ << " " << name << ": " << why << "\n  reference: " << path.toStdString() << written;
}

namespace {

// Removes a file or folder of references no test holds, when updating;
// whether it is gone.
bool RemoveStray(const QString& path) {
  const QFileInfo info(path);
  const bool gone = info.isDir() && !info.isSymLink() ? QDir(path).removeRecursively() : QFile::remove(path);
  if (gone) std::cout << "picture removed: " << path.toStdString() << " (no picture drawn now)" << std::endl;
  return gone;
}

}  // namespace

void SetCheck::ExpectEveryReferenceDrawn() {
  // Every entry of the folder: a picture no test draws, and a file or
  // folder of another kind, which no test reads.
  const QStringList held =
      QDir(folder_).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
  for (const QString& f : held) {
    if (files_.count(f.toStdString())) continue;
    if (updating_ && RemoveStray(folder_ + QLatin1Char('/') + f)) continue;
    ADD_FAILURE() << set_ << ": the reference " << f.toStdString() << " is no picture drawn now";
  }
}

void ExpectOnlySets(const std::string& parent, const std::set<std::string>& sets) {
  const QString folder = QString::fromStdString(ReferenceFolder(parent));
  const QStringList held =
      QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
  for (const QString& f : held) {
    if (sets.count(f.toStdString()) && QFileInfo(folder + QLatin1Char('/') + f).isDir()) continue;
    if (Updating() && RemoveStray(folder + QLatin1Char('/') + f)) continue;
    ADD_FAILURE() << parent << ": " << f.toStdString() << " is no set of pictures a test draws";
  }
}

void ExpectPictures(const std::string& set, const Pictures& pictures) {
  SetCheck check(set);
  for (const Picture& p : pictures) check.Expect(p.name, p.image);
  check.ExpectEveryReferenceDrawn();
}

}  // namespace picturecheck
