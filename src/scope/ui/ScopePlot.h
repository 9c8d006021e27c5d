#pragma once
// The oscilloscope's plot (control "2221"), 879 x 468 pixels, drawn in
// layers: the grid (drawn once), the wave layer (the grid with the traces
// of the shown sweep), the composition surface and the back buffer of
// RasterPlot. A redraw draws the shown sweep of every channel that drew
// since its run began from the store, decimated to the pixel columns
// (the same pixels as every segment); a live run draws only the samples
// that arrived since the last call. Each present composes the wave layer's
// band inside the frame, the scale, name, time base and stamp texts, the
// cursors with their readouts and the channel markers.

#include "scope/core/SampleStore.h"
#include "scope/core/ScopeDisplay.h"
#include "scope/ui/RasterPlot.h"

#include <QFont>

#include <vector>

namespace scope {

class ScopePlot : public RasterPlot {
  Q_OBJECT
  // What the plot shows, for tools that watch the program from outside:
  // the store indexes of the shown sweep drawn so far ("first last", empty
  // when none), and the cursor readouts as the last frame wrote them
  // ("Time1 Time2 |T2-T1| Cursor1 Cursor2 |C2-C1|", empty with the cursors
  // off).
  Q_PROPERTY(QString shownSamples READ ShownSamplesText)
  Q_PROPERTY(QString cursorReadouts READ CursorReadoutsText)

 public:
  explicit ScopePlot(QWidget* parent = nullptr);

  // The store drawn from (not owned; nullptr: nothing to draw).
  void SetStore(const SampleStore* store) { store_ = store; }
  void SetDisplay(const ScopeDisplay& d) { display_ = d; }
  const ScopeDisplay& display() const { return display_; }

  // Draws the shown sweep again from the store (the time shift of the
  // selected channel only while it is shown), then presents.
  void Redraw();
  // A live run begins: an empty wave layer, nothing drawn yet.
  void BeginLive();
  // Draws the samples stored since the last call onto the running sweep,
  // starting a clean sweep where the samples reach the next one, then
  // presents.
  void DrawNew();

  // The channels in the colours of their traces (1..4).
  static QColor ChannelColour(int channel);

  const QImage& Grid() const { return grid_; }
  const QImage& WaveLayer() const { return wave_; }

  // What the readouts showed at the last present.
  struct Readouts {
    double time1 = 0, time2 = 0, timeDelta = 0;  // seconds
    float value1 = 0, value2 = 0, valueDelta = 0;
    QString timeBase;                            // "M: 0.200s/div"; empty when none
    std::array<QString, kChannels> scaleTexts;   // "CH1: 20.00A/div"; empty for a channel not drawn
  };
  const Readouts& readouts() const { return readouts_; }
  // The indexes drawn on the wave layer: first .. last; false when none.
  bool ShownSamples(int& first, int& last) const;
  QString ShownSamplesText() const;
  QString CursorReadoutsText() const;

 protected:
  void Compose(QImage& frame) override;

 private:
  // The wave layer becomes the bare grid again.
  void ClearWave();
  void DrawSweepPart(int first, int last, bool withShift);
  void DrawTexts(QPainter& p);
  void DrawCursorLines(QPainter& p);
  void DrawMarkers(QPainter& p);

  const SampleStore* store_ = nullptr;
  ScopeDisplay display_;
  QImage grid_;
  QImage wave_;
  int liveSweep_ = -1;  // the sweep the wave layer holds while live
  int liveDrawn_ = 0;   // the last index drawn while live
  int shownFirst_ = 0, shownLast_ = -1;  // the indexes on the wave layer
  std::vector<PlotSegment> segments_;
  Readouts readouts_;
  QFont textFont_, nameFontZh_, nameFontEn_, markerFont_;
};

}  // namespace scope
