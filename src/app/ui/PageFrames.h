#pragma once
// Page frames and containers. A page is a frame (an MDI child window named
// after its frame class, "CChildFrameIPara"), a container inside it (named
// after the view class, "CIParaView") and the container's form or tab
// control ("100") with one form per tab. Forms come from the form registry
// (app/pageview/ui/FormRegistry.h); a form nobody registered opens empty.

#include "app/model/PageKinds.h"
#include "app/pageview/ui/FormRegistry.h"

#include <QMdiSubWindow>

#include <functional>

class QTabWidget;

namespace ui {

class CChildFrame : public QMdiSubWindow {
 public:
  // Builds the container and its forms for the current product line and
  // model. The tab captions are the container key's language rows; a
  // missing row gives an empty caption.
  // `args` go to every form.
  CChildFrame(const shell::PageTemplate& tmpl, int kind, bool runMode, const pageview::FormOpenArgs& args = {},
              QWidget* parent = nullptr);
  // Clears the page-open flag of its kind (and, with the oscilloscope, the
  // IO trace's), then runs the destroy callback.
  ~CChildFrame() override;

  const QString& stem() const { return stem_; }
  int kind() const { return kind_; }
  QWidget* container() const { return container_; }
  QTabWidget* tabs() const { return tabs_; }  // nullptr for a single form
  // The form of the single-form container, or of the selected tab.
  QWidget* activeForm() const;
  // Every form of the container.
  QList<QWidget*> forms() const;

  // Run when the frame goes away (the tree clears its node's marks).
  void SetOnDestroyed(std::function<void()> f) { onDestroyed_ = std::move(f); }
  // Its deletion has begun (its forms may be waiting for their work).
  bool going() const { return going_; }
  // The leaving of its forms' work (pageview::LeavePage), once: their work
  // cut, their close-time writes and take-backs sent as stops, nothing
  // waited for. Its close runs it; so does an ending that leaves every
  // page's work before any page goes.
  void LeaveWork();

 protected:
  // A closed page gives up its flag at once, before its deferred deletion.
  void closeEvent(QCloseEvent* event) override;

 private:
  void Release();
  bool released_ = false;
  bool going_ = false;
  bool left_ = false;
  QString stem_;
  int kind_;
  QWidget* container_ = nullptr;
  QTabWidget* tabs_ = nullptr;
  QWidget* single_ = nullptr;
  std::function<void()> onDestroyed_;
};

}  // namespace ui
