#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;

namespace pageview {

// Makes the frame holding a page (its MDI window, else its top-level window)
// ask the page before it closes: a close event the page refuses is ignored,
// so the frame stays open. Lives as a child of the page.
class FrameCloseGuard : public QObject {
 public:
  // `mayClose` answers whether the frame may close now.
  FrameCloseGuard(QWidget* page, std::function<bool()> mayClose);

  // Watches the frame the page stands in now (call it when the page is
  // shown: a page can be moved into another frame).
  void Follow();
  // The frame watched; null before the page was first shown.
  QObject* Frame() const { return frame_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  QWidget* page_;
  std::function<bool()> mayClose_;
  QPointer<QObject> frame_;
};

}  // namespace pageview
