/*
 * Computes where an IO trace appears on screen and on paper, without drawing anything.
 * IoTraceGeometry derives the plot and its steps from a client rectangle; the window functions
 * choose a run of samples and use that geometry to place their time labels. A sample's position in
 * the window, not its store index, is what SampleX expects. The print functions scale the picture
 * and build its texts, with language 1 as English and any other value as Chinese.
 */
#include "scope/core/IoTraceView.h"

#include <algorithm>
#include <cstdio>

namespace scope {

namespace {

constexpr int kViewSteps = 100;

void AddLabels(IoViewWindow& w, const IoTraceGeometry& g) {
  // Counts back from the newest sample: a window of 101 gets 11 labels, an empty one none.
  for (std::size_t k = 0; 10 * k < w.count; ++k)
    w.labels.push_back({w.first + w.count - 1 - 10 * k, g.plot().right - static_cast<int>(10 * k) * g.stepX()});
}

}  // namespace

// plot_ must stay the first member, since the others are computed from it. A client of 675 x 370
// at the origin gives plot 45, 10, 645, 340, row height -30, sample step 6 and grid step 12.
IoTraceGeometry::IoTraceGeometry(const IoRect& c)
    : plot_{c.left + 45, c.top + 10, c.right - 30, c.bottom - 30},
      rowHeight_((plot_.top - plot_.bottom) / kIoChannels),
      stepX_((plot_.right - plot_.left) / kViewSteps),
      gridStepX_((plot_.right - plot_.left) / 50) {}

IoRect IoTraceGeometry::LabelRect(int channel) const {
  const int c = std::clamp(channel, 0, kIoChannels - 1);
  // Rows grow upwards, so line c + 1 is the top edge.
  return {plot_.left - 30, RowLineY(c + 1), plot_.left - 5, RowLineY(c)};
}

int IoTraceGeometry::SampleX(int64_t i, int64_t n) const {
  // Anchored at the newest sample: with 50 samples the first lies 51 steps from the left edge.
  return plot_.left + static_cast<int>(kViewSteps - (n - 1 - i)) * stepX_;
}

int IoTraceGeometry::ChannelY(int channel, bool state) const {
  return plot_.bottom + channel * rowHeight_ + (state ? rowHeight_ + 5 : 0);
}

IoRect IoTraceGeometry::TimeLabelRect(int x) const { return {x - 25, plot_.bottom + 5, x + 25, plot_.bottom + 50}; }

IoViewWindow IoLiveWindow(std::size_t n, const IoTraceGeometry& g) {
  IoViewWindow w;
  if (n < 2) return w;
  w.count = std::min<std::size_t>(n, kViewSteps + 1);
  w.first = n - w.count;
  AddLabels(w, g);
  return w;
}

IoViewWindow IoStoredWindow(std::size_t n, int page, const IoTraceGeometry& g) {
  IoViewWindow w;
  // The remainder goes to position 0, so later pages are full. 250 samples split into 0..49,
  // 50..149 and 150..249; 200 start with 0..99.
  std::size_t r = n % kIoSamplesPerPage;
  if (n >= 2 * kIoSamplesPerPage && r == 0) r = kIoSamplesPerPage;
  if (page <= 0) {
    w.count = r;
  } else {
    w.first = r + static_cast<std::size_t>(page - 1) * kIoSamplesPerPage;
    w.count = w.first < n ? std::min<std::size_t>(kIoSamplesPerPage, n - w.first) : 0;
    if (w.count == 0) w.first = 0;
  }
  AddLabels(w, g);
  return w;
}

IoPrintLayout IoPrintLayoutOf(int w, int h, int printerDpiX, int printerDpiY, int screenDpiX, int screenDpiY) {
  IoPrintLayout p;
  // A device that reports no resolution is taken as a 96 dpi screen.
  const int screenX = screenDpiX > 0 ? screenDpiX : 96;
  const int screenY = screenDpiY > 0 ? screenDpiY : 96;
  // A 600 dpi printer and a 96 dpi screen give 500 / 96 = 5 across and 600 / 96 = 6 down. The
  // lower limit of 1 keeps the picture from vanishing at low resolutions.
  p.sx = std::max(1, (printerDpiX - 100) / screenX);
  p.sy = std::max(1, printerDpiY / screenY);
  const int width = p.sx * w;
  const int height = p.sy * h;
  p.dateX = width - 1400;
  p.lineX2 = width + 100;
  p.image = {100, 300, 100 + width, 300 + height};
  p.signatureX = width - 1500;
  p.signatureY = {height + 500, height + 650, height + 800};
  return p;
}

QString IoPrintStamp(uint8_t language, int year, int month, int day, int hour, int minute, int second) {
  const bool zh = language != 1;
  char buf[96];
  // The Chinese day sign brings its own space, hence two spaces before the time.
  std::snprintf(buf, sizeof buf, "%4d%s%02d%s%02d%s %02d:%02d:%02d", year, zh ? "年" : ".", month, zh ? "月" : ".",
                day, zh ? "日 " : "", hour, minute, second);
  return QString::fromUtf8(buf);
}

QString IoPrintDateLabel(uint8_t language) {
  return language == 1 ? QStringLiteral("Data:") : QStringLiteral("打印日期：");
}

QString IoPrintDateText(uint8_t language, int year, int month, int day, int hour, int minute, int second) {
  return IoPrintDateLabel(language) + IoPrintStamp(language, year, month, day, hour, minute, second);
}

QStringList IoPrintFooter(uint8_t language) {
  if (language == 1) return {QStringLiteral("Name:"), QStringLiteral("Company:"), QStringLiteral("Department:")};
  return {QStringLiteral("姓名："), QStringLiteral("公司："), QStringLiteral("部门：")};
}

QString IoPrintTitle(uint8_t language) {
  return language == 1 ? QStringLiteral("Real Time Trace") : QStringLiteral("IO示波器");
}

}  // namespace scope
