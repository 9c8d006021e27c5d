#pragma once
// The IO trace display (CIOSCOPE, control 1176): eleven step traces in
// stacked rows over a dotted grid, live (the newest 100 intervals of the
// samples appended since the display was last emptied) or the stored trace
// at the page the scroll bar chose. It draws on the raster plot (one copy
// per present) and prints its last frame with the trace's title block.

#include "scope/core/IoTrace.h"
#include "scope/ui/RasterPlot.h"

#include <QColor>

#include <array>

class QPagedPaintDevice;

namespace scope {

class IoTracePage;

class CIOSCOPE : public RasterPlot {
  Q_OBJECT
 public:
  // A plot of 1015 x 308 px: 100 sample steps of 10 px and eleven rows of
  // exactly 28 px, so the top row is as tall as the others.
  static constexpr QSize kSize{1090, 348};

  CIOSCOPE(const IoTracePage& page, QWidget* parent = nullptr);

  // Empties the live view: samples stored from now on are its own.
  void Reset();
  // The colour of a channel's trace (taken at each Start).
  void SetColour(int channel, const QColor& c) { colours_[static_cast<std::size_t>(channel)] = c; }
  const QColor& colour(int channel) const { return colours_[static_cast<std::size_t>(channel)]; }
  // Where the live view starts in the store.
  std::size_t liveFrom() const { return liveFrom_; }

  // The printed page (the raster plot's titled printout): the trace's title,
  // the date `when`, the signature lines. False when painting cannot begin.
  bool PrintTo(QPagedPaintDevice& device, const QDateTime& when) const;

 protected:
  void Compose(QImage& frame) override;

 private:
  const IoTracePage& page_;
  std::size_t liveFrom_ = 0;
  std::array<QColor, kIoChannels> colours_;
};

}  // namespace scope
