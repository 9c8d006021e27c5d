#include "app/ui/PageFrames.h"

#include "core/AppGlobals.h"
#include "core/LanguageTexts.h"
#include "core/RuntimeFlags.h"
#include "app/pageview/ui/FormRegistry.h"
#include "app/ui/Icons.h"

#include <QCloseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QVBoxLayout>


namespace ui {

namespace {

// A page's form scrolls in a window smaller than its minimum (its layout's,
// or the size a form that places its controls itself declares), so that it
// never shrinks under its controls and cuts them. A form that scrolls its
// own body (the setting pages') or fits its controls to any size (the
// lists) is as small as that and never scrolls here.
QWidget* Hosted(QWidget* form, QWidget* parent) {
  if (form == nullptr) return form;
  auto* area = new QScrollArea(parent);
  area->setObjectName(QStringLiteral("formScroll"));
  area->setFrameShape(QFrame::NoFrame);
  area->setWidgetResizable(true);
  area->setWidget(form);
  area->horizontalScrollBar()->setObjectName(QStringLiteral("formScrollAcross"));
  area->verticalScrollBar()->setObjectName(QStringLiteral("formScrollDown"));
  return area;
}

}  // namespace

CChildFrame::CChildFrame(const shell::PageTemplate& tmpl, int kind, bool runMode, const pageview::FormOpenArgs& args,
                         QWidget* parent)
    : QMdiSubWindow(parent), stem_(tmpl.stem), kind_(kind) {
  setObjectName(tmpl.frameClass);
  setAttribute(Qt::WA_DeleteOnClose);
  Qt::WindowFlags flags = Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
  if (!(runMode && shell::FrameIsFixedInRunMode(stem_))) {
    flags |= Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint;
  }
  setWindowFlags(flags);
  setWindowIcon(TreeImage(4));

  container_ = new QWidget;
  container_->setObjectName(tmpl.viewClass);
  auto* layout = new QVBoxLayout(container_);
  layout->setContentsMargins(0, 0, 0, 0);
  const shell::ContainerLayout l = shell::LayoutFor(stem_, g_ProductLine.load(), g_DeviceModelCode.load());
  if (!l.tabbed()) {
    single_ = pageview::CreateForm(l.singleForm, container_, args);
    layout->addWidget(Hosted(single_, container_));
  } else {
    tabs_ = new QTabWidget(container_);
    tabs_->setObjectName(QStringLiteral("100"));
    tabs_->setIconSize(QSize(32, 32));
    tabs_->setDocumentMode(true);
    const QStringList captions = langtext::PageTexts(l.key, l.rowLimit);
    const uint16_t model = g_DeviceModelCode.load();
    for (const shell::TabSpec& t : l.tabs) {
      if (!pageview::FormShownFor(t.formClass, model)) continue;
      QWidget* form = pageview::CreateForm(t.formClass, nullptr, args);
      tabs_->addTab(form, TabIcon(t.icon), captions.value(t.captionRow));
    }
    layout->addWidget(tabs_);
  }
  setWidget(container_);
}

CChildFrame::~CChildFrame() {
  going_ = true;
  LeaveWork();
  Release();
  // The forms go while the frame is still whole: their close work (a
  // running transfer waited for, a jog stopped) serves events meanwhile,
  // and none may reach a frame half torn down (nor the scroll area that
  // hosts a single form: the form goes first).
  delete single_;
  delete container_;
  container_ = nullptr;
  tabs_ = nullptr;
  single_ = nullptr;
}

void CChildFrame::Release() {
  if (released_) return;
  released_ = true;
  // Only this page's own flag: closing the oscilloscope leaves an open IO
  // trace page open.
  if (std::atomic<int>* flag = runtime::PageOpenFlag(kind_)) flag->store(0);
  std::function<void()> f = std::move(onDestroyed_);
  onDestroyed_ = nullptr;
  if (f) f();
}

void CChildFrame::closeEvent(QCloseEvent* event) {
  QMdiSubWindow::closeEvent(event);
  if (!event->isAccepted()) return;
  // The forms' work is left now, as the page leaves the screen: their
  // deletion comes later (deferred), and a box's event loop would hold it.
  LeaveWork();
  Release();
}

void CChildFrame::LeaveWork() {
  if (left_) return;
  left_ = true;
  for (QWidget* form : forms()) pageview::LeavePage(form);
}

QList<QWidget*> CChildFrame::forms() const {
  if (!tabs_) return single_ ? QList<QWidget*>{single_} : QList<QWidget*>{};
  QList<QWidget*> all;
  for (int i = 0; i < tabs_->count(); ++i) all.append(tabs_->widget(i));
  return all;
}

QWidget* CChildFrame::activeForm() const {
  if (tabs_) return tabs_->currentWidget();
  return single_;
}

}  // namespace ui
