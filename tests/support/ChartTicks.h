#pragma once
// What the chart control's two Qt Charts value axes lay out as ticks: the
// count Qt takes for an axis as it stands (its fixed count, or the multiples
// of its step from its anchor that fall within its range), and a watch that
// takes that count at every change of an axis Qt answers (range, step,
// anchor, tick type, tick count), so that a range shown with a step left
// from another range is seen even when the end state is right. Qt lays the
// ticks out at once when a range changes.

#include <QObject>

class CTChart0;
class QValueAxis;

namespace charttest {

// The ticks `axis` lays out now; counts beyond any a chart could show (a
// step of 0, a step lost beside the range) come as a large number.
double TicksNow(const QValueAxis& axis);

// The texts Qt shows in the chart's scene: the axes' tick labels and titles.
int ShownTexts(const CTChart0& chart);

// The two value axes of a chart control (horizontal first).
QValueAxis* HorizontalAxis(const CTChart0& chart);
QValueAxis* VerticalAxis(const CTChart0& chart);

class TickWatch : public QObject {
 public:
  explicit TickWatch(const CTChart0& chart);
  // The most ticks either axis held at any change since made or Reset.
  double most() const { return most_; }
  // Changes seen since made or Reset.
  int changes() const { return changes_; }
  void Reset() {
    most_ = 0;
    changes_ = 0;
  }

 private:
  void Take(const QValueAxis& axis);

  double most_ = 0;
  int changes_ = 0;
};

}  // namespace charttest
