/*
 * Renders multi-channel sample traces over a fixed grid and composes the finished frame with
 * texts, cursors and markers. Traces accumulate in wave_, a copy of grid_: Redraw rebuilds it from
 * the store for the page shown, while DrawNew adds only what the store gained since the last call.
 * Both end in Present, and Compose then merges the two images and paints the overlays from
 * display_, so an overlay change needs no new traces. liveSweep_ and liveDrawn_ carry the live
 * progress between calls, and Redraw drops it, so the next DrawNew starts the running sweep
 * afresh. DrawTexts also computes the readouts that the accessors report later.
 */
#include "scope/ui/ScopePlot.h"

#include "controls/base/FontMap.h"
#include "scope/core/ScopeView.h"

#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace scope {

namespace {

constexpr int kGridLeft = 63, kGridRight = 814, kGridTop = 34, kGridBottom = 433;
// Rows 32 to 432. The grid's bottom line at row 433 lies just outside, so Compose takes it from
// the grid and no trace can cover it.
constexpr int kBandTop = 32, kBandRows = 401;  // the wave layer's part of a frame

const QColor kGrey(128, 128, 128);
const QColor kNoChannelCursor(255, 0, 3);

void DottedVertical(QImage& img, int x, int y0, int y1, QRgb c) {
  for (int y = y0; y <= y1; y += 2) img.setPixel(x, y, c);
}
void DottedHorizontal(QImage& img, int y, int x0, int x1, QRgb c) {
  for (int x = x0; x <= x1; x += 2) img.setPixel(x, y, c);
}

// The grid: black, a grey frame, dotted lines every 50 pixels across and
// every 25 down, and the panel at the right with the "CH" box.
QImage MakeGrid() {
  QImage g(kPlotWidth, kPlotHeight, QImage::Format_RGB32);
  g.fill(Qt::black);
  const QRgb grey = kGrey.rgb();
  // The columns run 113, 163 and so on up to 813, so the last dotted line stands right beside the
  // frame line at 814.
  for (int x = kGridLeft + 50; x < kGridRight; x += 50) DottedVertical(g, x, kGridTop + 1, kGridBottom - 1, grey);
  for (int y = kGridTop + 25; y < kGridBottom; y += 25) DottedHorizontal(g, y, kGridLeft + 1, kGridRight - 1, grey);
  QPainter p(&g);
  p.setPen(QPen(kGrey, 1));
  p.drawLine(kGridLeft, kGridTop, kGridRight, kGridTop);
  p.drawLine(kGridLeft, kGridBottom, kGridRight, kGridBottom);
  p.drawLine(kGridLeft, kGridTop, kGridLeft, kGridBottom);
  p.drawLine(kGridRight, kGridTop, kGridRight, kGridBottom);
  for (int y : {110, 272, 433}) p.drawLine(kGridRight + 1, y, kPlotWidth - 1, y);
  QFont f(MapFontFamily(QStringLiteral("Arial")));
  f.setPixelSize(13);
  f.setWeight(QFont::Bold);
  p.setFont(f);
  p.setPen(Qt::white);
  p.drawText(QRect(826, 40, 42, 18), Qt::AlignCenter, QStringLiteral("CH"));
  p.fillRect(QRect(826, 62, 42, 25), Qt::white);
  return g;
}

// Copies rows first .. first + rows - 1 of `from` into `to` (two images of
// one size and format) without allocating: the layers are reused, frame
// after frame.
void CopyRows(const QImage& from, QImage& to, int first, int rows) {
  // Reallocates only on a mismatch. The new image is uninitialised, so a caller that doesn't copy
  // every row must not count on the rest.
  if (to.size() != from.size() || to.format() != from.format()) to = QImage(from.size(), from.format());
  const qsizetype line = from.bytesPerLine();
  // One memcpy spans all the rows because QImage keeps its scan lines contiguous, bytesPerLine
  // apart. The caller must keep first + rows within the image height.
  std::memcpy(to.scanLine(first), from.constScanLine(first), static_cast<std::size_t>(line * rows));
}

QFont TextFont(const QString& family, int pixels, QFont::Weight weight) {
  QFont f(MapFontFamily(family));
  f.setPixelSize(pixels);
  f.setWeight(weight);
  return f;
}

}  // namespace

ScopePlot::ScopePlot(QWidget* parent) : RasterPlot(QSize(kPlotWidth, kPlotHeight), parent), grid_(MakeGrid()) {
  setObjectName(QStringLiteral("2221"));
  // A deep copy, so that painting traces never alters the grid they are cleared back to.
  wave_ = grid_.copy();
  textFont_ = TextFont(QStringLiteral("Arial"), 13, QFont::Medium);
  nameFontZh_ = TextFont(QString::fromUtf8("宋体"), 13, QFont::Bold);
  nameFontEn_ = TextFont(QStringLiteral("Arial"), 13, QFont::Bold);
  markerFont_ = TextFont(QStringLiteral("Arial"), 9, QFont::Bold);
}

QColor ScopePlot::ChannelColour(int channel) {
  switch (channel) {
    case 1: return QColor(255, 0, 0);
    case 2: return QColor(255, 255, 0);
    case 3: return QColor(0, 0, 255);
    case 4: return QColor(255, 0, 255);
    // Also reached when no channel is selected; DrawCursorLines relies on it for its pen.
    default: return kNoChannelCursor;
  }
}

void ScopePlot::DrawSweepPart(int first, int last, bool withShift) {
  // An empty range, or one of a single index, draws nothing.
  if (!store_ || last <= first) return;
  for (int k : DrawingOrder(display_.selected)) {
    const ChannelDisplay& c = display_.channels[static_cast<std::size_t>(k - 1)];
    if (!c.everDrawn) continue;
    // Only the selected channel is moved by the time shift; the others keep a shift of 0.
    const int shift = withShift && k == display_.selected ? display_.shift.back : 0;
    // The vector is a member so that its capacity is reused from channel to channel and frame to
    // frame.
    segments_.clear();
    SweepTrace(store_->Xs(k - 1), store_->Values(k - 1), first, last, shift,
               MappingFor(k, c.zeroY, c.scaleIndex, display_.zoom), segments_);
    DrawSegments(wave_, segments_, ChannelColour(k));
  }
}

void ScopePlot::ClearWave() { CopyRows(grid_, wave_, 0, kPlotHeight); }

void ScopePlot::Redraw() {
  ClearWave();
  // Marks the wave layer as not live. A following DrawNew sees the -1, calls BeginLive and paints
  // the running sweep again from its start instead of adding to a page drawn here.
  liveSweep_ = -1;
  shownFirst_ = 0;
  // Last below first means nothing is shown; this stays so without a store or when the page has no
  // range.
  shownLast_ = -1;
  if (store_) {
    int first = 0, last = 0;
    if (display_.layout.Range(display_.page, store_->Count(), first, last)) {
      DrawSweepPart(first, last, display_.shiftShown);
      shownFirst_ = first;
      shownLast_ = last;
    }
  }
  Present();
}

// Doesn't present: the screen keeps its old frame until the next Present.
void ScopePlot::BeginLive() {
  ClearWave();
  liveSweep_ = 0;
  liveDrawn_ = 0;
  shownFirst_ = 0;
  shownLast_ = -1;
}

void ScopePlot::DrawNew() {
  if (store_) {
    const SweepLayout& layout = display_.layout;
    const int n = store_->Count();
    if (liveSweep_ < 0) BeginLive();
    if (n < liveDrawn_) liveDrawn_ = 0;  // a new recording
    // A sweep passed meanwhile: only the newest sweep is drawn, from its start.
    const int sweep = layout.SweepOf(n);
    if (sweep != liveSweep_) {
      ClearWave();
      liveSweep_ = sweep;
      // Skips what belongs to sweeps already passed. If 990 indexes were drawn and the new sweep
      // starts at 1000, drawing goes on from 1000 and the ten between are never painted.
      liveDrawn_ = std::max(liveDrawn_, layout.FirstIndex(sweep));
    }
    if (n > liveDrawn_) {
      DrawSweepPart(liveDrawn_, n, false);
      liveDrawn_ = n;
    }
    shownFirst_ = layout.FirstIndex(liveSweep_);
    shownLast_ = std::max(liveDrawn_, shownFirst_);
  }
  // Presents even without new samples, so changed texts, cursors or markers still reach the
  // screen.
  Present();
}

bool ScopePlot::ShownSamples(int& first, int& last) const {
  if (shownLast_ < shownFirst_) return false;
  first = shownFirst_;
  last = shownLast_;
  return true;
}

QString ScopePlot::ShownSamplesText() const {
  int first = 0, last = 0;
  return ShownSamples(first, last) ? QStringLiteral("%1 %2").arg(first).arg(last) : QString();
}

// The numbers date from the last Compose, but the cursor switch is read from the current display_.
// A readout group that is turned off reads as zeros, since DrawTexts resets them each frame.
QString ScopePlot::CursorReadoutsText() const {
  if (!display_.cursors.on) return {};
  const Readouts& r = readouts_;
  return QString::asprintf("%.3f %.3f %.3f %.2f %.2f %.2f", r.time1, r.time2, r.timeDelta,
                           static_cast<double>(r.value1), static_cast<double>(r.value2),
                           static_cast<double>(r.valueDelta));
}

void ScopePlot::Compose(QImage& frame) {
  // The grid above and below the band, the wave layer inside it.
  CopyRows(grid_, frame, 0, kBandTop);
  CopyRows(wave_, frame, kBandTop, kBandRows);
  // Starts at row 433 and copies the rest. The three copies together must cover the full height,
  // because the frame's old content would remain in any gap.
  CopyRows(grid_, frame, kBandTop + kBandRows, kPlotHeight - kBandTop - kBandRows);
  QPainter p(&frame);
  // The order sets what lies on top: markers cover cursor lines, and both cover texts and traces.
  DrawTexts(p);
  DrawCursorLines(p);
  DrawMarkers(p);
}

void ScopePlot::DrawTexts(QPainter& p) {
  const ScopeDisplay& d = display_;
  const int L = static_cast<int>(kPlotLeft), B = static_cast<int>(kPlotBottom);
  auto text = [&p](int x, int y, const QString& s) { p.drawText(QRect(x, y, 400, 20), Qt::AlignLeft | Qt::AlignTop, s); };
  // Cleared first so that texts skipped below leave empty or zero readouts instead of those of an
  // earlier frame.
  readouts_ = Readouts{};
  p.setPen(Qt::white);
  for (int k = 1; k <= kChannels; ++k) {
    const ChannelDisplay& c = d.channels[static_cast<std::size_t>(k - 1)];
    // Wider than the test in DrawSweepPart: a channel with drawn set but not everDrawn gets its
    // texts and marker, yet no trace.
    if (!c.drawn && !c.everDrawn) continue;
    const QString scale = ScaleText(k, DisplayedScale(k, c.scaleIndex, d.zoom), c.unit);
    readouts_.scaleTexts[static_cast<std::size_t>(k - 1)] = scale;
    p.setFont(textFont_);
    text(L + 130 * (k - 1), B + 5, scale);
    // Any other language value keeps textFont_ for the name. The font is set again in each round
    // because the name may have replaced it.
    if (d.language == 0) p.setFont(nameFontZh_);
    else if (d.language == 1) p.setFont(nameFontEn_);
    text(L + 188 * (k - 1), 10, QStringLiteral("CH%1: ").arg(k) + c.name);
  }
  p.setFont(textFont_);
  double msPerDivision = 0;
  if (d.msPerSample > 0) {
    msPerDivision = MsPerDivision(d.layout.samplesPerSweep, d.msPerSample);
    readouts_.timeBase = TimeBaseText(msPerDivision);
    text(L + 520, B + 5, readouts_.timeBase);
  }
  if (!d.stamp.isEmpty()) text(L + 650, B + 13, d.stamp);
  // The range check also guards the channel lookup by index; with no valid selection the white box
  // stays blank.
  if (d.selected >= 1 && d.selected <= kChannels) {
    p.setPen(Qt::black);
    p.drawText(QRect(826, 62, 42, 25), Qt::AlignCenter, QStringLiteral("CH%1").arg(d.selected));
    p.setPen(Qt::white);
  }
  if (!d.cursors.on) return;
  if (!d.timeReadoutOff) {
    readouts_.time1 = TimeReadoutSeconds(d.cursors.time1X, msPerDivision);
    readouts_.time2 = TimeReadoutSeconds(d.cursors.time2X, msPerDivision);
    readouts_.timeDelta = std::fabs(readouts_.time2 - readouts_.time1);
    text(820, 290, QStringLiteral("Time1:"));
    text(820, 305, QString::asprintf("%.3fs", readouts_.time1));
    text(820, 335, QStringLiteral("Time2:"));
    text(820, 350, QString::asprintf("%.3fs", readouts_.time2));
    text(820, 380, QStringLiteral("|T2-T1|:"));
    text(820, 395, QString::asprintf("%.3fs", readouts_.timeDelta));
  }
  if (!d.valueReadoutOff && d.selected >= 1 && d.selected <= kChannels) {
    const int k = d.selected;
    const ChannelDisplay& c = d.channels[static_cast<std::size_t>(k - 1)];
    const float scale = DisplayedScale(k, c.scaleIndex, d.zoom);
    // The zoom offset applies only to the channel that was zoomed; selecting another one reads its
    // values with an offset of 0.
    const double offset = d.zoom.zoomed && d.zoom.channel == k ? d.zoom.offset : 0.0;
    readouts_.value1 = ValueReadout(c.zeroY, d.cursors.value1Y, scale, offset, c.drawn);
    readouts_.value2 = ValueReadout(c.zeroY, d.cursors.value2Y, scale, offset, c.drawn);
    // Taken from the unrounded values, so the text may differ in the last digit from the two
    // shown: 1.004 and 2.006 show as 1.00 and 2.01, their difference as 1.00.
    readouts_.valueDelta = std::fabs(readouts_.value1 - readouts_.value2);
    text(820, 115, QStringLiteral("Cursor1:"));
    text(820, 130, QString::asprintf("%.2f", static_cast<double>(readouts_.value1)));
    text(820, 145, c.unit);
    text(820, 170, QStringLiteral("Cursor2:"));
    text(820, 185, QString::asprintf("%.2f", static_cast<double>(readouts_.value2)));
    text(820, 200, c.unit);
    text(819, 225, QStringLiteral("|C2-C1|:"));
    text(819, 240, QString::asprintf("%.2f", static_cast<double>(readouts_.valueDelta)));
    text(819, 255, c.unit);
  }
}

void ScopePlot::DrawCursorLines(QPainter& p) {
  const ScopeDisplay& d = display_;
  if (!d.cursors.on) return;
  QPen pen(ChannelColour(d.selected), 1, Qt::DotLine);
  p.setPen(pen);
  const auto top = static_cast<int>(kPlotTop), bottom = static_cast<int>(kPlotBottom);
  const auto left = static_cast<int>(kPlotLeft), right = static_cast<int>(kPlotRight);
  // The casts drop the fraction, so a cursor at 200.7 is drawn in column 200.
  for (float x : {d.cursors.time1X, d.cursors.time2X})
    p.drawLine(static_cast<int>(x), top, static_cast<int>(x), bottom);
  for (float y : {d.cursors.value1Y, d.cursors.value2Y})
    p.drawLine(left, static_cast<int>(y), right, static_cast<int>(y));
}

void ScopePlot::DrawMarkers(QPainter& p) {
  const ScopeDisplay& d = display_;
  p.setFont(markerFont_);
  for (int k : DrawingOrder(d.selected)) {
    const ChannelDisplay& c = d.channels[static_cast<std::size_t>(k - 1)];
    if (!c.drawn && !c.everDrawn) continue;
    // The box ends just left of the plot area. A marker row of 200.6 is cut to 200 and gives rows
    // 195 to 203.
    const QRect r(static_cast<int>(kPlotLeft) - 18, static_cast<int>(MarkerRow(c.zeroY)) - 5, 18, 9);
    p.fillRect(r, ChannelColour(k));
    // Channel 3 is blue, where a black digit would be hard to read.
    p.setPen(k == 3 ? Qt::white : Qt::black);
    p.drawText(r, Qt::AlignCenter, QString::number(k));
    if (k == d.active) {
      // The highlighted marker: a dotted black and yellow frame.
      const QRect f = r.adjusted(0, 0, -1, -1);
      // drawRect with a one-pixel pen covers one pixel more than the rectangle's size, hence the
      // shrunken f. The solid yellow goes first so that it shows through the gaps of the black
      // dots.
      p.setPen(QPen(Qt::yellow, 1));
      p.drawRect(f);
      p.setPen(QPen(Qt::black, 1, Qt::DotLine));
      p.drawRect(f);
    }
  }
}

}  // namespace scope
