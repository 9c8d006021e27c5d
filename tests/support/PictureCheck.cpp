#include "support/PictureCheck.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <set>
#include <sstream>

namespace picturecheck {

namespace {

// Levels a channel may be off anywhere: the rounding of blends and of the
// coverage of an antialiased edge.
constexpr int kNear = 24;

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

// Whether `p` lies, channel by channel, within the range the 3x3
// neighbourhood of (x, y) in `image` spans (widened by kNear): an edge pixel
// whose coverage rounded the other way takes a value between the colours
// beside it.
bool WithinNeighbourhood(const Pixel& p, const QImage& image, int x, int y) {
  Pixel lo{255, 255, 255, 255}, hi{0, 0, 0, 0};
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx) {
      const int nx = x + dx, ny = y + dy;
      if (nx < 0 || ny < 0 || nx >= image.width() || ny >= image.height()) continue;
      const Pixel n = PixelAt(image, nx, ny);
      for (int i = 0; i < 4; ++i) {
        lo[i] = std::min(lo[i], n[i]);
        hi[i] = std::max(hi[i], n[i]);
      }
    }
  for (int i = 0; i < 4; ++i)
    if (p[i] < lo[i] - kNear || p[i] > hi[i] + kNear) return false;
  return true;
}

enum class Mark { Same, Forgiven, Failed };

struct Comparison {
  std::string why;          // empty when alike
  std::vector<Mark> marks;  // per pixel, row by row
};

Comparison Compare(const QImage& drawnImage, const QImage& referenceImage) {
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
  const QImage drawn = drawnImage.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  const QImage reference = referenceImage.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  const int w = drawn.width(), h = drawn.height();
  out.marks.assign(static_cast<size_t>(w) * h, Mark::Same);
  auto mark = [&](int x, int y) -> Mark& { return out.marks[static_cast<size_t>(y) * w + x]; };
  // Every pixel off by more than kNear is a candidate; it is forgiven when
  // each picture's value lies among the colours around the same place in
  // the other.
  int off = 0, unexplained = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const Pixel a = PixelAt(drawn, x, y), b = PixelAt(reference, x, y);
      if (Distance(a, b) <= kNear) continue;
      ++off;
      const bool edge = WithinNeighbourhood(a, reference, x, y) && WithinNeighbourhood(b, drawn, x, y);
      mark(x, y) = edge ? Mark::Forgiven : Mark::Failed;
      if (!edge) ++unexplained;
    }
  // Rounding tips single pixels, or two side by side where an edge runs
  // slanted through them; a line or a word drawn elsewhere changes runs of
  // them. A forgiven pixel with two or more other changed pixels beside it
  // is part of such a run.
  auto changedBeside = [&](int x, int y) {
    int n = 0;
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) {
        const int nx = x + dx, ny = y + dy;
        if ((dx || dy) && nx >= 0 && ny >= 0 && nx < w && ny < h && mark(nx, ny) != Mark::Same) ++n;
      }
    return n;
  };
  std::vector<std::pair<int, int>> inRuns;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (mark(x, y) == Mark::Forgiven && changedBeside(x, y) >= 2) inRuns.emplace_back(x, y);
  for (const auto& [x, y] : inRuns) mark(x, y) = Mark::Failed;
  const int runs = static_cast<int>(inRuns.size());
  // Lone tipped pixels are few: at most one in a hundred, and two more.
  const int allowed = 2 + w * h / 100;
  const int forgiven = off - unexplained - runs;
  std::ostringstream s;
  if (unexplained > 0) s << unexplained << " pixels of a colour not found around them in the other picture";
  if (runs > 0) s << (s.tellp() > 0 ? "; " : "") << runs << " edge pixels changed in runs";
  if (forgiven > allowed)
    s << (s.tellp() > 0 ? "; " : "") << forgiven << " lone edge pixels changed, more than the " << allowed
      << " rounding explains";
  out.why = s.str();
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

std::string Difference(const QImage& drawn, const QImage& reference) { return Compare(drawn, reference).why; }

QImage DifferencePicture(const QImage& drawn, const QImage& reference) {
  const Comparison c = Compare(drawn, reference);
  if (c.marks.empty()) return {};
  const QImage ref = reference.convertToFormat(QImage::Format_ARGB32);
  QImage out(ref.size(), QImage::Format_RGB32);
  for (int y = 0; y < ref.height(); ++y)
    for (int x = 0; x < ref.width(); ++x) {
      const Mark m = c.marks[static_cast<size_t>(y) * ref.width() + x];
      if (m == Mark::Failed) {
        out.setPixel(x, y, qRgb(255, 0, 0));
      } else if (m == Mark::Forgiven) {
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

std::string ReferenceFolder(const std::string& set) {
  const char* source = std::getenv("VELMORA_SOURCE_DIR");
  return std::string(source ? source : ".") + "/tests/pictures/" + set;
}

void ExpectPictures(const std::string& set, const Pictures& pictures) {
  const QString folder = QString::fromStdString(ReferenceFolder(set));
  const QString output = OutputFolder(set);
  std::set<std::string> files;
  for (const Picture& p : pictures) {
    const std::string file = FileName(p.name);
    if (!files.insert(file).second) {
      ADD_FAILURE() << "two pictures held under " << file << " (" << p.name << ")";
      continue;
    }
    const QString path = folder + QLatin1Char('/') + QString::fromStdString(file);
    const QImage reference(path);
    std::string why;
    if (p.image.isNull())
      why = "the drawn picture is null";
    else if (reference.isNull())
      why = "no reference picture";
    else
      why = Difference(p.image, reference);
    if (why.empty()) continue;
    QDir().mkpath(output);
    const QString drawnPath = output + QLatin1Char('/') + QString::fromStdString(file);
    std::string written;
    if (!p.image.isNull() && p.image.save(drawnPath)) written = "\n  drawn: " + drawnPath.toStdString();
    const QImage diff = DifferencePicture(p.image, reference);
    QString diffPath = drawnPath;
    diffPath.replace(diffPath.size() - 4, 4, QStringLiteral(".diff.png"));
    if (!diff.isNull() && diff.save(diffPath))
      written += "\n  difference (red: fails, yellow: forgiven): " + diffPath.toStdString();
    ADD_FAILURE() << set << " " << p.name << ": " << why << "\n  reference: " << path.toStdString() << written;
  }
  const QStringList held = QDir(folder).entryList({QStringLiteral("*.png")}, QDir::Files);
  for (const QString& f : held)
    if (!files.count(f.toStdString()))
      ADD_FAILURE() << set << ": the reference " << f.toStdString() << " is no picture drawn now";
}

}  // namespace picturecheck
