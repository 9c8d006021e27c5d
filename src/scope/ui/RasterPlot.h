#pragma once
// A plot drawn with QPainter into images and shown by one copy: a subclass
// composes each frame into the composition surface, Present copies it to
// the back buffer and the widget paints the back buffer in one blit. The
// last frame can be saved as a .bmp or printed. Mouse and wheel input is
// passed on in the plot's own pixel coordinates. The oscilloscope and the
// IO trace draw on it.

#include "scope/core/TraceDecimation.h"

#include <QImage>
#include <QStringList>
#include <QWidget>

#include <span>
#include <vector>

class QDateTime;
class QPagedPaintDevice;
class QPainter;

namespace scope {

// The texts of a titled printout of a plot.
struct PrintTitle {
  QString title;      // top left
  QString dateLabel;  // top right, followed by the date text
  QString dateText;
  QStringList footer; // labels under the frame, one a line, nothing after them
};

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
  // The titled printout on one page of `device` at its resolution: the
  // title at (100, 60) and the date at (sx·W − 1400, 60) in device dots, a
  // rule from (100, 160) to (sx·W + 100, 160), the last frame (W × H)
  // stretched to sx·W × sy·H at (100, 300), and the footer labels at
  // x = sx·W − 1500 from y = sy·H + 500, 150 dots apart. sx is (dpi − 100)
  // / 96 and sy dpi / 96 (whole numbers), each at least 1 so that a
  // low-resolution device still gets the picture. A layout larger than the
  // page is drawn smaller as a whole, to fit the page.
  bool PrintTitledFrame(QPagedPaintDevice& device, const PrintTitle& texts) const;
  // The same drawing with a painter on a device of that resolution.
  void PaintTitledFrame(QPainter& p, int dpiX, int dpiY, const PrintTitle& texts) const;
  // "2026年12月12日  14:05:09" (language 0) or "2026.12.12 14:05:09".
  static QString PrintDateText(const QDateTime& when, int language);
  // Frames presented so far.
  long long presentCount() const { return presents_; }

  // Draws segments with the pixels of a one-pixel pen, antialiasing off
  // (every pixel of both end points is covered): the way traces are drawn.
  // On a 32-bit image with an opaque colour, segments along a row or a
  // column and short steps to the next column are filled directly, the
  // rest painted.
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
