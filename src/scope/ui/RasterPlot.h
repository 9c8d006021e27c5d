#pragma once
// A plot drawn with QPainter into images and shown by one copy: a subclass
// composes each frame into the composition surface, Present copies it to
// the back buffer and the widget paints the back buffer in one blit. The
// last frame can be saved as a .bmp or printed. Mouse and wheel input is
// passed on in the plot's own pixel coordinates. The oscilloscope and the
// IO trace draw on it.

#include "scope/core/TraceDecimation.h"

#include <QImage>
#include <QWidget>

#include <span>
#include <vector>

class QPagedPaintDevice;

namespace scope {

class RasterPlot : public QWidget {
  Q_OBJECT
 public:
  // A plot of a fixed size in pixels.
  explicit RasterPlot(QSize size, QWidget* parent = nullptr);

  // Composes a frame, copies it to the back buffer and shows it.
  void Present();
  // The last frame presented (the back buffer).
  const QImage& LastFrame() const { return back_; }
  // Saves the last frame as a Windows bitmap; false when it cannot be written.
  bool SaveBitmap(const QString& path) const;
  // Paints the last frame onto one page of `device` (a printer, a PDF),
  // scaled to the page's width; false when painting cannot begin.
  bool PrintLastFrame(QPagedPaintDevice& device) const;
  // Frames presented so far.
  long long presentCount() const { return presents_; }

  // Draws segments with a one-pixel pen, antialiasing off (every pixel of
  // both end points is covered): the way traces are drawn.
  static void DrawSegments(QImage& target, std::span<const PlotSegment> segments, const QColor& colour);

  QSize sizeHint() const override { return back_.size(); }

 signals:
  void pressed(QPoint at, Qt::MouseButton button);
  void moved(QPoint at, Qt::MouseButtons held);
  void released(QPoint at, Qt::MouseButton button);
  void wheeled(QPoint at, int delta);

 protected:
  // Draws the whole frame into `frame` (the composition surface, of the
  // plot's size).
  virtual void Compose(QImage& frame) = 0;

  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;

 private:
  QImage compose_;
  QImage back_;
  long long presents_ = 0;
};

}  // namespace scope
