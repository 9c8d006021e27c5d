#include "cam/core/CamCurve.h"

#include <algorithm>
#include <cmath>

namespace cam {

namespace {

constexpr int64_t kPerUnitLimit = 10000;

int MarkerResolution(std::size_t n) {
  if (n <= 50) return 40;
  if (n <= 100) return 30;
  if (n <= 150) return 20;
  return 10;
}

// One of the six terms of a segment: y * (x - p)(x - q)(x - r) / den, or its
// first or second derivative.
struct Term {
  double y, p, q, r, den;
  double At(double x, int derivative) const {
    const double a = x - p, b = x - q, c = x - r;
    switch (derivative) {
      case 0: return y * (a * b * c) / den;
      case 1: return y * (b * c + a * c + a * b) / den;
      default: return y * (2.0 * (a + b + c)) / den;
    }
  }
};

// The segment from b to c, blended from the parabola through a, b, c and
// the one through b, c, d.
struct Segment {
  std::array<Term, 6> terms;
  Segment(double xa, double ya, double xb, double yb, double xc, double yc, double xd, double yd)
      : terms{{
            {yb, xa, xc, xc, (xb - xa) * (xb - xc) * (xb - xc)},
            {ya, xb, xc, xc, (xa - xb) * (xb - xc) * (xa - xc)},
            {yc, xa, xb, xc, (xc - xa) * (xb - xc) * (xc - xb)},
            {yb, xb, xc, xd, (xb - xc) * (xc - xb) * (xb - xd)},
            {yc, xb, xb, xd, (xc - xb) * (xc - xb) * (xc - xd)},
            {yd, xb, xb, xc, (xd - xb) * (xc - xb) * (xd - xc)},
        }} {}
  double At(double x, int derivative) const {
    double sum = 0;
    for (const Term& t : terms) sum += t.At(x, derivative);
    return sum;
  }
};

double Round(double v, int kind) {
  if (kind != kCamPosition) return std::floor(v * 100000.0 + 0.5) * 0.00001;
  if (v < 2147483.0) return std::floor(v * 1000.0 + 0.5) * 0.001;
  if (v < 21474830.0) return std::floor(v * 100.0 + 0.5) * 0.01;
  return std::floor(v + 0.5);
}

// The rounded curve value `kDerivative` of one segment at each of `count`
// samples: the segment and the kind fixed over the loop, so that it runs
// without a branch per sample (the arithmetic is that of Segment::At).
template <int kDerivative>
void EvaluateRunOf(const Segment& segment, const double* x, double* v, std::size_t count) {
  for (std::size_t j = 0; j < count; ++j) v[j] = Round(segment.At(x[j], kDerivative), kDerivative);
}

void EvaluateRun(const Segment& segment, int kind, const double* x, double* v, std::size_t count) {
  switch (kind) {
    case kCamPosition: return EvaluateRunOf<kCamPosition>(segment, x, v, count);
    case kCamSpeed: return EvaluateRunOf<kCamSpeed>(segment, x, v, count);
    default: return EvaluateRunOf<kCamAcceleration>(segment, x, v, count);
  }
}

int LabelRoom(double range) {
  if (range >= 1e9) return 65;
  if (range >= 1e8) return 60;
  if (range >= 1e7) return 55;
  if (range >= 1e6) return 50;
  if (range >= 1e5) return 45;
  if (range >= 1e4) return 40;
  if (range >= 1e3) return 35;
  return 30;
}

constexpr std::array<uint32_t, 3> kColours{0x0000FFu, 0xFF00FFu, 0x0061FFu};

}  // namespace

int64_t CamSegmentSamples(int64_t d, bool first) {
  if (d <= 0) return 0;
  if (d > 1000000) return first ? 1000 : 100;
  if (d > 500000) return first ? d / 1000 : 100;
  if (d > 100000) return first ? d / 500 : 100;
  if (d > 20000) return first ? d / 500 : 80;
  if (d > 10000) return first ? d / 250 : 80;
  if (first) return d;
  if (d > 1000) return 50;
  if (d > 800) return 40;
  if (d > 600) return 30;
  if (d > 400) return 20;
  if (d > 200) return 10;
  if (d > 50) return 5;
  if (d > 30) return 4;
  return d;
}

QString CamPointText(double x, double y) { return QString::asprintf("X:%.5f \nY:%.5f", x, y); }

msg::Bilingual CamCurveRefusal(CamCurveStatus status) {
  switch (status) {
    case CamCurveStatus::DuplicateMaster:
      return msg::MakeBilingual(
          QStringLiteral("曲线生成失败！主轴存在坐标重合现象，请修改后重试！"),
          QStringLiteral("Curve creation failed! Coordinates coincide for principal axis, try again after modification!"));
    case CamCurveStatus::TooFewPoints:
      return msg::MakeBilingual(QStringLiteral("绘制曲线最少需要5个凸轮点！"),
                                QStringLiteral("At least 5 cam points are need fro curve plotting!"));
    case CamCurveStatus::Ok: break;
  }
  return msg::MakeBilingual(QString(), QString());
}

CamCurves GenerateCamCurves(const std::vector<CamPoint>& input, bool labelled) {
  CamCurves out;
  const std::size_t n = input.size();
  out.markerResolution = MarkerResolution(n);

  // The table keeps its points sorted; a copy that is not is sorted here so
  // that no segment runs backwards.
  std::vector<CamPoint> pts = input;
  if (CamOutOfOrder(pts)) SortCamPointsByMaster(pts, static_cast<int>(n));
  for (std::size_t i = 0; i + 1 < n; ++i) {
    if (pts[i].master == pts[i + 1].master) {
      out.status = CamCurveStatus::DuplicateMaster;
      return out;
    }
  }
  if (n < 5) {
    out.status = CamCurveStatus::TooFewPoints;
    return out;
  }

  std::vector<int64_t> m(n), s(n);
  for (std::size_t i = 0; i < n; ++i) {
    m[i] = pts[i].master;
    s[i] = pts[i].slave;
  }
  const int64_t last = m[n - 1];
  const double L = static_cast<double>(last);
  out.perUnit = last <= kPerUnitLimit;

  // Sample positions, the same for the three curves.
  std::vector<double> xs;
  std::vector<int64_t> segmentOf;   // segment of each sample (-1: never written)
  std::vector<std::size_t> start(n, 0);  // decimated: first sample of the segment at each point
  if (out.perUnit) {
    const std::size_t count = last >= 0 ? static_cast<std::size_t>(last) + 1 : 0;
    xs.assign(count, 0.0);
    segmentOf.assign(count, -1);
    for (std::size_t i = 0; i + 1 < n; ++i) {
      const int64_t from = std::max<int64_t>(m[i], 0);
      const int64_t to = std::min<int64_t>(m[i + 1], last);
      for (int64_t x = from; x <= to; ++x) {
        xs[static_cast<std::size_t>(x)] = static_cast<double>(x);
        segmentOf[static_cast<std::size_t>(x)] = static_cast<int64_t>(i);
      }
    }
  } else {
    for (std::size_t i = 0; i + 1 < n; ++i) {
      start[i] = xs.size();
      const int64_t d = m[i + 1] - m[i];
      const int64_t k = CamSegmentSamples(d, i == 0);
      if (k <= 0) continue;
      const int64_t step = d / k;
      for (int64_t j = 0; j <= k; ++j) {
        xs.push_back(static_cast<double>(m[i] + j * step));
        segmentOf.push_back(static_cast<int64_t>(i));
      }
    }
    start[n - 1] = xs.empty() ? 0 : xs.size() - 1;
  }

  // The four points of each segment; beyond the ends the table continues by
  // one cycle (64-bit sums: masters near the top of the range do not wrap).
  std::vector<Segment> segments;
  segments.reserve(n - 1);
  for (std::size_t i = 0; i + 1 < n; ++i) {
    int64_t xa, ya, xd, yd;
    if (i == 0) {
      xa = m[n - 2] - m[n - 1] + m[0];
      ya = s[n - 2] - s[n - 1] + s[0];
    } else {
      xa = m[i - 1];
      ya = s[i - 1];
    }
    if (i == n - 2) {
      xd = m[n - 1] - m[0] + m[1];
      yd = s[n - 1] - s[0] + s[1];
    } else {
      xd = m[i + 2];
      yd = s[i + 2];
    }
    auto d = [](int64_t v) { return static_cast<double>(v); };
    segments.emplace_back(d(xa), d(ya), d(m[i]), d(s[i]), d(m[i + 1]), d(s[i + 1]), d(xd), d(yd));
  }

  out.xMin = labelled ? -0.005 * L : 0.0;
  out.xMax = labelled ? 1.005 * L : L;

  const int N = out.markerResolution;
  const double r = 0.01 * L, h = 0.005 * L, dx = r / N;
  for (int kind = kCamPosition; kind <= kCamAcceleration; ++kind) {
    CamCurveTrace& t = out.traces[static_cast<std::size_t>(kind)];
    t.colour = kColours[static_cast<std::size_t>(kind)];
    t.x = xs;
    t.v.assign(xs.size(), 0.0);
    // Run by run of samples of one segment (the samples go by segment).
    for (std::size_t j = 0; j < xs.size();) {
      const int64_t seg = segmentOf[j];
      std::size_t end = j + 1;
      while (end < xs.size() && segmentOf[end] == seg) ++end;
      if (seg >= 0) EvaluateRun(segments[static_cast<std::size_t>(seg)], kind, xs.data() + j, t.v.data() + j, end - j);
      j = end;
    }
    if (!t.v.empty()) {
      const auto [lo, hi] = std::minmax_element(t.v.begin(), t.v.end());
      t.min = *lo;
      t.max = *hi;
    }
    const double range = t.max - t.min;
    t.axisMin = t.min - 0.1 * range;
    t.axisMax = t.max + 0.1 * range;
    if (t.axisMin == t.axisMax) {
      t.axisMin = t.min - 0.0005 * L;
      t.axisMax = t.max + 0.0005 * L;
    }
    if (kind == kCamPosition) out.labelRoom = LabelRoom(range);
    if (!labelled || t.x.empty()) continue;

    double scale = 0.00441837;
    if (t.max != t.min) scale = kind == kCamPosition ? 4.463 * range / (L + r) : 4.463 * range / L;
    t.markers.reserve(n);
    for (std::size_t p = 0; p < n; ++p) {
      std::size_t c = out.perUnit ? static_cast<std::size_t>(std::clamp<int64_t>(m[p], 0, last)) : start[p];
      c = std::min(c, t.x.size() - 1);
      CamMarker mk;
      mk.centreX = t.x[c];
      mk.centreY = t.v[c];
      mk.points.reserve(static_cast<std::size_t>(2 * (N - 1)));
      for (int side : {1, -1}) {
        for (int j = 1; j <= N - 1; ++j) {
          const double off = j * dx - h;
          const double arc = std::sqrt(std::max(0.0, h * h - off * off));
          mk.points.push_back({mk.centreX - h + j * dx, mk.centreY + side * scale * arc});
        }
      }
      t.markers.push_back(std::move(mk));
    }
  }
  return out;
}

}  // namespace cam
