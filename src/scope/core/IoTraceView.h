#pragma once
// Geometry of the IO trace display, free of drawing: the plot rectangle,
// rows and grid, where a sample of a channel lies, which samples the live
// and the stored view show with their time labels, and the printed page.
// Integer divisions truncate toward zero, as the display measures them.

#include "scope/core/IoTrace.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace scope {

struct IoRect {
  int left = 0, top = 0, right = 0, bottom = 0;
  bool operator==(const IoRect&) const = default;
};

class IoTraceGeometry {
 public:
  // The plot inside a client rectangle: 45 px left, 10 top, 30 right and
  // bottom kept free.
  explicit IoTraceGeometry(const IoRect& client);

  const IoRect& plot() const { return plot_; }
  int rowHeight() const { return rowHeight_; }  // (top - bottom) / 11, negative
  int stepX() const { return stepX_; }          // width / 100, one sample
  int gridStepX() const { return gridStepX_; }  // width / 50

  // Horizontal grid lines i = 1..10 and vertical lines n = 1..50 (every
  // fifth a major line).
  int RowLineY(int i) const { return plot_.bottom + i * rowHeight_; }
  int GridLineX(int n) const { return plot_.left + n * gridStepX_; }
  static bool IsMajorGridLine(int n) { return n % 5 == 0; }
  // The rectangle of a channel's label: left of the plot, as high as the
  // channel's row, the text centred in it vertically; OP1 is left-aligned,
  // the others centred.
  IoRect LabelRect(int channel) const;

  // Sample i of a view of n samples; the newest at left + 100 steps.
  int SampleX(int64_t i, int64_t n) const;
  // A channel in state 0 lies on its row's lower line, in state 1 five
  // pixels below the upper one.
  int ChannelY(int channel, bool state) const;
  // The rectangle of a time label centred at x.
  IoRect TimeLabelRect(int x) const;

 private:
  IoRect plot_;
  int rowHeight_ = 0, stepX_ = 0, gridStepX_ = 0;
};

// The samples a view shows: `count` samples from `first` (store indexes),
// placed as a view of `count` samples, and the time labels: every tenth
// sample from the newest, at right - 10 k steps.
struct IoViewWindow {
  std::size_t first = 0;
  std::size_t count = 0;
  struct Label {
    std::size_t sample;  // store index
    int x;
  };
  std::vector<Label> labels;
};

// Live: the newest 101 samples; nothing below two samples.
IoViewWindow IoLiveWindow(std::size_t storeCount, const IoTraceGeometry& g);
// Stored, at scroll position `page` (0 .. count / 100): position 0 shows the
// first r samples, r = count mod 100 (100 when count >= 200 and divisible by
// 100); position p > 0 the 100 samples from r + 100 (p - 1). Time labels of
// every tenth sample from the window's newest.
IoViewWindow IoStoredWindow(std::size_t storeCount, int page, const IoTraceGeometry& g);

// The printed page, in printer units: the control's image (w x h screen
// pixels) scaled by sx = (printer dpi x - 100) / screen dpi x and
// sy = printer dpi y / screen dpi y.
struct IoPrintLayout {
  int sx = 1, sy = 1;
  int titleX = 100, titleY = 60;
  int dateX = 0, dateY = 60;
  int lineY = 160, lineX1 = 100, lineX2 = 0;
  IoRect image;
  int signatureX = 0;
  std::array<int, 3> signatureY{};  // name, company, department
};
IoPrintLayout IoPrintLayoutOf(int imageWidth, int imageHeight, int printerDpiX, int printerDpiY, int screenDpiX,
                              int screenDpiY);
// "打印日期：2024年05月06日  07:08:09" / "Data:2024.05.06 07:08:09": the
// label and the stamp.
QString IoPrintDateText(uint8_t language, int year, int month, int day, int hour, int minute, int second);
QString IoPrintDateLabel(uint8_t language);  // "打印日期：" / "Data:"
QString IoPrintStamp(uint8_t language, int year, int month, int day, int hour, int minute, int second);
// The labels under a printed picture: name, company, department.
QStringList IoPrintFooter(uint8_t language);
QString IoPrintTitle(uint8_t language);  // "IO示波器" / "Real Time Trace"

}  // namespace scope
