#pragma once
// Keeps a page's frame (its MDI window, else its top-level window) open
// while the page is busy with a job of its own: a close asked for meanwhile
// is held and carried out once the page says the job ended.

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace monitorui {

class BusyFrameGuard : public QObject {
 public:
  BusyFrameGuard(QWidget* page, std::function<bool()> busy);
  ~BusyFrameGuard() override;

  // Watches the page's frame (call when the page is shown).
  void Attach();
  // The job ended: a held close is carried out.
  void JobEnded();
  bool closeHeld() const { return held_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  QWidget* page_;
  std::function<bool()> busy_;
  QPointer<QWidget> frame_;
  bool held_ = false;
};

}  // namespace monitorui
