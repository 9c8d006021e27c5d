/*
 * Composes the picture of the IO traces from the page's sample store and prints the last picture
 * shown. RasterPlot::Present calls Compose, which picks a window of sample indices, either the
 * scrolled page of the stored trace or the samples from liveFrom_ on, and draws it as steps over
 * the grid. Positions come from one IoTraceGeometry built for the frame, so grid, traces and time
 * labels line up. The page is held by reference and must outlive the widget.
 */
#include "scope/ui/IoScope.h"

#include "controls/base/FontMap.h"
#include "core/AppGlobals.h"
#include "scope/core/IoTraceView.h"
#include "scope/model/IoTracePage.h"

#include <QDateTime>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPainterPath>

namespace scope {

namespace {

// IoRect's right and bottom lie one past the last pixel, while QRect's two-point constructor
// includes both corners, hence the -1. {0, 0, 10, 5} becomes 10 pixels wide and 5 high.
QRect ToQRect(const IoRect& r) { return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1)); }

// A rectangle given by two edges in either order.
QRect Span(int left, int y1, int right, int y2) {
  // Sorting works on the vertical edges alone, so left must be the smaller x. Edges 50 and 30 give
  // the rows 30 to 49.
  return QRect(QPoint(left, std::min(y1, y2)), QPoint(right - 1, std::max(y1, y2) - 1));
}

void DrawGrid(QPainter& p, const IoTraceGeometry& g) {
  const IoRect& r = g.plot();
  p.fillRect(ToQRect({r.left, r.top, r.right, r.bottom}), Qt::white);
  QPen grid(QColor(192, 192, 192), 1, Qt::DotLine);
  QPen major(QColor(150, 150, 150), 1);
  QPen tick(Qt::white, 1);

  p.setFont(PointFont(90, QStringLiteral("Arial")));
  p.setBackgroundMode(Qt::TransparentMode);
  p.setPen(Qt::black);
  for (int c = 0; c < kIoChannels; ++c) {
    const IoRect l = g.LabelRect(c);
    const Qt::Alignment a = (c == 0 ? Qt::AlignLeft : Qt::AlignHCenter) | Qt::AlignVCenter;
    p.drawText(Span(l.left, l.top, l.right, l.bottom), static_cast<int>(a), QString::fromLatin1(kIoChannelNames[static_cast<std::size_t>(c)]));
  }
  // Ten lines separate the eleven channel rows; the short strokes beyond the plot's edges are
  // their ticks.
  for (int i = 1; i <= 10; ++i) {
    const int y = g.RowLineY(i);
    p.setPen(grid);
    p.drawLine(r.right - 2, y, r.left + 1, y);
    p.drawLine(r.left, y, r.left - 3, y);
    p.drawLine(r.right, y, r.right + 3, y);
  }
  for (int n = 1; n <= 50; ++n) {
    const int x = g.GridLineX(n);
    p.setPen(IoTraceGeometry::IsMajorGridLine(n) ? major : grid);
    p.drawLine(x, r.bottom - 2, x, r.top + 1);
    p.setPen(tick);
    p.drawLine(x, r.top, x, r.top - 3);
    p.drawLine(x, r.bottom, x, r.bottom + 4);
  }
}

}  // namespace

CIOSCOPE::CIOSCOPE(const IoTracePage& page, QWidget* parent) : RasterPlot(kSize, parent), page_(page) {
  setObjectName(QStringLiteral("1176"));
  for (int c = 0; c < kIoChannels; ++c) {
    const auto& rgb = kIoDefaultColours[static_cast<std::size_t>(c)];
    colours_[static_cast<std::size_t>(c)] = QColor(rgb[0], rgb[1], rgb[2]);
  }
  // Samples already in the store count as old, so a display built over a filled store starts with
  // an empty live view.
  liveFrom_ = page_.store().Count();
}

// Moves the start of the live view without touching the store or repainting; the caller presents
// afterwards.
void CIOSCOPE::Reset() { liveFrom_ = page_.store().Count(); }

void CIOSCOPE::Compose(QImage& frame) {
  // A store emptied under the display (a new run, an import, the reset)
  // starts the live view again.
  const IoTraceStore& store = page_.store();
  // Without this the unsigned subtraction below would wrap: with liveFrom_ at 500 and 20 samples
  // in the store, the live view restarts at 0 and shows from those 20.
  if (liveFrom_ > store.Count()) liveFrom_ = 0;

  QPainter p(&frame);
  p.setRenderHint(QPainter::Antialiasing, false);
  p.fillRect(frame.rect(), QColor(192, 192, 192));
  const IoTraceGeometry g({0, 0, frame.width(), frame.height()});
  const IoRect& r = g.plot();
  p.setPen(Qt::black);
  p.setBrush(Qt::white);
  p.drawRect(QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1)));
  p.setBrush(Qt::NoBrush);
  DrawGrid(p, g);

  const bool stored = page_.staticView();
  IoViewWindow w;
  if (stored) {
    w = IoStoredWindow(store.Count(), page_.scrollPage(), g);
  } else {
    // IoLiveWindow counts from the first live sample, so its indices are moved back to store
    // positions. With liveFrom_ at 200, a window starting at 50 is read from store index 250.
    w = IoLiveWindow(store.Count() - liveFrom_, g);
    w.first += liveFrom_;
    for (auto& l : w.labels) l.sample += liveFrom_;
  }
  const auto n = static_cast<int64_t>(w.count);
  // Each pass joins a sample to its successor, so a window of n samples gives n - 1 steps, and one
  // with no sample or a single one draws no trace.
  for (std::size_t i = w.first; i + 1 < w.first + w.count; ++i) {
    const int x0 = g.SampleX(static_cast<int64_t>(i - w.first), n);
    const int x1 = g.SampleX(static_cast<int64_t>(i + 1 - w.first), n);
    for (int c = 0; c < kIoChannels; ++c) {
      if (store.channelOn[static_cast<std::size_t>(c)] == 0) continue;
      const int y0 = g.ChannelY(c, IoBit(store.Bits(i), c));
      const int y1 = g.ChannelY(c, IoBit(store.Bits(i + 1), c));
      p.setPen(QPen(colours_[static_cast<std::size_t>(c)], 2));
      // The old level is held up to the next sample's x and the change is drawn there as a
      // vertical edge. With equal levels that edge has no length.
      const QPoint path[] = {{x0, y0}, {x1, y0}, {x1, y1}};
      p.drawPolyline(path, 3);
    }
  }
  // The stored view keeps the font that DrawGrid left in the painter; the live view sets its own.
  if (stored) {
    p.setBackgroundMode(Qt::TransparentMode);
  } else {
    p.setFont(PointFont(100, QStringLiteral("Arial")));
    p.setBackgroundMode(Qt::OpaqueMode);
    p.setBackground(QColor(190, 190, 190));
  }
  p.setPen(Qt::black);
  for (const IoViewWindow::Label& l : w.labels) {
    const IoRect t = g.TimeLabelRect(l.x);
    const QString text = IoTimeText(store.Time(l.sample));
    const QRect box = Span(t.left, t.top, t.right, t.bottom);
    if (stored) {
      p.drawText(box, Qt::AlignHCenter | Qt::AlignTop, text);
    } else {
      // The opaque background covers the text's own box, as a label does.
      const QRect used = p.fontMetrics().boundingRect(box, Qt::AlignHCenter | Qt::AlignTop, text);
      p.fillRect(used, QColor(190, 190, 190));
      p.drawText(box, Qt::AlignHCenter | Qt::AlignTop, text);
    }
  }
}

bool CIOSCOPE::PrintTo(QPagedPaintDevice& device, const QDateTime& when) const {
  // Language 1 stays 1 and other values count as 0, so the print texts are asked for with 0 or 1
  // alone.
  const uint8_t language = g_LanguageType.load() == 1 ? 1 : 0;
  const QDate d = when.date();
  const QTime t = when.time();
  const PrintTitle texts{IoPrintTitle(language), IoPrintDateLabel(language),
                         IoPrintStamp(language, d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second()),
                         IoPrintFooter(language)};
  return PrintTitledFrame(device, texts);
}

}  // namespace scope
