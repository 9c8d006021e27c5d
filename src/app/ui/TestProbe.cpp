#include "app/ui/TestProbe.h"

#include "controls/ListViewBase.h"
#include "controls/base/CWEComboBox.h"
#include "controls/base/FormKit.h"
#include "platform/HeldBackInput.h"
#include "platform/UiWait.h"
#include "platform/WorkerRunner.h"
#include "platform/ui/DialogRunner.h"

#include <QAbstractButton>
#include <QBrush>
#include <QAction>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QMessageBox>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSocketNotifier>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeView>
#include <QVariant>
#include <QWindow>

#include <cerrno>
#include <functional>
#include <cstdio>
#include <cstdlib>
#include <semaphore>
#include <stdexcept>
#include <thread>
#include <fcntl.h>
#include <unistd.h>

namespace ui {

namespace {

QString Escape(const QString& s) {
  QString out;
  out.reserve(s.size());
  for (QChar c : s) {
    if (c == u'\\')
      out += QStringLiteral("\\\\");
    else if (c == u'\t')
      out += QStringLiteral("\\t");
    else if (c == u'\n')
      out += QStringLiteral("\\n");
    else if (c == u'\r')
      out += QStringLiteral("\\r");
    else
      out += c;
  }
  return out;
}

QString Unescape(const QString& s) {
  QString out;
  out.reserve(s.size());
  for (qsizetype i = 0; i < s.size(); ++i) {
    if (s[i] != u'\\' || i + 1 == s.size()) {
      out += s[i];
      continue;
    }
    const QChar n = s[++i];
    out += n == u't' ? QChar(u'\t') : n == u'n' ? QChar(u'\n') : n == u'r' ? QChar(u'\r') : n;
  }
  return out;
}

QString Ok(const QStringList& fields) {
  QStringList parts{QStringLiteral("ok")};
  for (const QString& f : fields) parts << Escape(f);
  return parts.join(u'\t');
}

QString Error(const QString& reason) { return QStringLiteral("error\t") + Escape(reason); }

// Screen pixels of a rectangle given in the widget's coordinates.
QStringList ScreenRect(const QWidget* w, const QRect& r) {
  const qreal ratio = w->devicePixelRatioF();
  const QPoint topLeft = w->mapToGlobal(r.topLeft());
  return {QString::number(qRound(topLeft.x() * ratio)), QString::number(qRound(topLeft.y() * ratio)),
          QString::number(qRound(r.width() * ratio)), QString::number(qRound(r.height() * ratio))};
}

QWidget* ModalOrActive() {
  if (QWidget* m = dlg::ActiveDialog()) return m;
  return QApplication::activeWindow();
}

QString WindowName(const QWidget* w) {
  if (!w) return {};
  return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
}

// Whether the widget (or a child of it) is what a click at its centre hits.
bool OnTop(const QWidget* w) {
  const QWidget* hit = QApplication::widgetAt(w->mapToGlobal(w->rect().center()));
  return hit && (hit == w || w->isAncestorOf(hit));
}

// A control's name, or for a tool bar button the name of its command.
bool Named(const QWidget* w, const QString& name) {
  if (w->objectName() == name) return true;
  auto* tool = qobject_cast<const QToolButton*>(w);
  return tool && tool->defaultAction() && tool->defaultAction()->objectName() == name;
}

// The message box shown now: the active modal one, else the last shown.
QMessageBox* ShownMessageBox() {
  QMessageBox* box = qobject_cast<QMessageBox*>(dlg::ActiveDialog());
  if (!box) {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (auto* b = qobject_cast<QMessageBox*>(w); b && b->isVisible()) box = b;
    }
  }
  return box && box->isVisible() ? box : nullptr;
}

// A button of a message box by its name (Ok, Cancel, Yes, No, Retry,
// Abort, Ignore); empty: the default button, or the first for a box
// without one.
QAbstractButton* MessageBoxButton(QMessageBox* box, const QString& buttonName) {
  if (buttonName.isEmpty()) {
    QAbstractButton* button = box->defaultButton();
    return button ? button : box->buttons().value(0);
  }
  static const std::pair<const char*, QMessageBox::StandardButton> kNames[] = {
      {"Ok", QMessageBox::Ok},        {"Cancel", QMessageBox::Cancel}, {"Yes", QMessageBox::Yes},
      {"No", QMessageBox::No},        {"Retry", QMessageBox::Retry},   {"Abort", QMessageBox::Abort},
      {"Ignore", QMessageBox::Ignore}};
  for (const auto& [n, b] : kNames) {
    if (buttonName == QLatin1String(n)) return box->button(b);
  }
  return nullptr;
}

// The name of a shown message box's button: "message:" and the button's
// name as the `message` query takes it ("message:" alone for the default).
const QString kMessageButtonPrefix = QStringLiteral("message:");

// The widget named `name` a user would mean: shown, in the modal window
// when one is open, on top at its centre; else any of that name.
QWidget* FindNamed(const QString& name) {
  if (name.startsWith(kMessageButtonPrefix)) {
    QMessageBox* box = ShownMessageBox();
    return box ? MessageBoxButton(box, name.mid(kMessageButtonPrefix.size())) : nullptr;
  }
  QWidget* modal = dlg::ActiveDialog();
  QWidget* best = nullptr;
  int bestRank = 99;
  for (QWidget* w : QApplication::allWidgets()) {
    if (!Named(w, name)) continue;
    int rank = 4;
    if (w->isVisible()) {
      rank = 3;
      const bool top = OnTop(w);
      if (modal && w->window() == modal)
        rank = top ? 0 : 1;
      else if (top)
        rank = 2;
    }
    if (rank < bestRank) {
      best = w;
      bestRank = rank;
    }
  }
  return best;
}

QString Shown(const QWidget* w) {
  if (!w->isWindow() && !w->isVisible()) return {};
  if (auto* e = qobject_cast<const QLineEdit*>(w)) return e->text();
  if (auto* c = qobject_cast<const QComboBox*>(w)) return c->currentText();
  if (auto* l = qobject_cast<const QLabel*>(w)) return l->text();
  if (auto* b = qobject_cast<const QAbstractButton*>(w)) return b->text();
  if (auto* g = qobject_cast<const QGroupBox*>(w)) return g->title();
  if (auto* p = qobject_cast<const QPlainTextEdit*>(w)) return p->toPlainText();
  if (auto* t = qobject_cast<const QTabWidget*>(w)) return t->tabText(t->currentIndex());
  if (auto* v = qobject_cast<const QAbstractItemView*>(w)) return v->currentIndex().data().toString();
  return w->windowTitle();
}

QModelIndex FindIndex(const QAbstractItemModel* model, const QModelIndex& parent, const QString& text) {
  for (int r = 0; r < model->rowCount(parent); ++r) {
    for (int c = 0; c < model->columnCount(parent); ++c) {
      const QModelIndex i = model->index(r, c, parent);
      if (i.data().toString() == text) return i;
    }
    const QModelIndex first = model->index(r, 0, parent);
    if (model->hasChildren(first)) {
      const QModelIndex found = FindIndex(model, first, text);
      if (found.isValid()) return found;
    }
  }
  return {};
}

// An action of a menu or menu bar by its text (without "&").
QString AnswerMenuEntry(QWidget* w, const QList<QAction*>& actions, const QRect& area,
                        const std::function<QRect(QAction*)>& place, const QString& text) {
  for (QAction* a : actions) {
    if (a->isSeparator() || !a->isVisible() || a->text().remove(u'&') != text) continue;
    return Ok(ScreenRect(w, place(a)) + ScreenRect(w, area) << QStringLiteral("1"));
  }
  return Error(QStringLiteral("no entry ") + text);
}

QString AnswerItem(QWidget* w, const QString& text) {
  if (auto* menu = qobject_cast<QMenu*>(w)) {
    return AnswerMenuEntry(menu, menu->actions(), menu->rect(), [menu](QAction* a) { return menu->actionGeometry(a); },
                           text);
  }
  if (auto* bar = qobject_cast<QMenuBar*>(w)) {
    return AnswerMenuEntry(bar, bar->actions(), bar->rect(), [bar](QAction* a) { return bar->actionGeometry(a); },
                           text);
  }
  if (auto* tabs = qobject_cast<QTabWidget*>(w)) w = tabs->tabBar();
  if (auto* bar = qobject_cast<QTabBar*>(w)) {
    for (int i = 0; i < bar->count(); ++i) {
      if (bar->tabText(i).remove(u'&') != text) continue;
      return Ok(ScreenRect(bar, bar->tabRect(i)) + ScreenRect(bar, bar->rect()) << QStringLiteral("1"));
    }
    return Error(QStringLiteral("no tab ") + text);
  }
  if (auto* list = qobject_cast<ListViewBase*>(w)) {
    for (int r = 0; r < list->GetItemCount(); ++r) {
      for (int c = 0; c < list->GetHeaderCount(); ++c) {
        if (list->GetItemText(r, c) != text) continue;
        QWidget* port = list->viewport();
        return Ok(ScreenRect(port, list->CellRect(r, c)) + ScreenRect(port, port->rect()) << QStringLiteral("1"));
      }
    }
    return Error(QStringLiteral("no entry ") + text);
  }
  QAbstractItemView* view = qobject_cast<QAbstractItemView*>(w);
  if (auto* combo = qobject_cast<QComboBox*>(w)) {
    view = combo->view();
    if (!view->isVisible()) return Error(QStringLiteral("the list is closed"));
  }
  if (!view || !view->model()) return Error(QStringLiteral("not a list: ") + w->objectName());
  const QModelIndex index = FindIndex(view->model(), QModelIndex(), text);
  if (!index.isValid()) return Error(QStringLiteral("no entry ") + text);
  bool open = true;
  if (auto* tree = qobject_cast<QTreeView*>(view)) {
    // Folders above the view's root (a file chooser's folder) are not shown.
    for (QModelIndex p = index.parent(); p.isValid() && p != tree->rootIndex(); p = p.parent())
      open = open && tree->isExpanded(p);
  }
  QWidget* port = view->viewport();
  return Ok(ScreenRect(port, view->visualRect(index)) + ScreenRect(port, port->rect())
            << QString::number(open ? 1 : 0));
}

// The row of a list or table whose first cell showing `text` is found
// (searched row by row), column `column` of it: its text, its background
// colour ("#rrggbb", empty without one of its own) and its check state
// ("1", "0", empty without a check box).
QString AnswerCell(QWidget* w, const QString& text, const QString& columnText) {
  bool numeric = false;
  const int column = columnText.toInt(&numeric);
  if (!numeric || column < 0) return Error(QStringLiteral("bad column ") + columnText);
  auto* view = qobject_cast<QAbstractItemView*>(w);
  if (!view || !view->model()) return Error(QStringLiteral("not a list: ") + w->objectName());
  const QModelIndex found = FindIndex(view->model(), QModelIndex(), text);
  if (!found.isValid()) return Error(QStringLiteral("no entry ") + text);
  if (column >= view->model()->columnCount(found.parent())) return Error(QStringLiteral("no column ") + columnText);
  const QModelIndex cell = found.siblingAtColumn(column);
  const QVariant bg = cell.data(Qt::BackgroundRole);
  QString colour;
  if (bg.canConvert<QBrush>() && bg.value<QBrush>().style() != Qt::NoBrush)
    colour = bg.value<QBrush>().color().name();
  else if (bg.canConvert<QColor>())
    colour = bg.value<QColor>().name();
  const QVariant check = cell.data(Qt::CheckStateRole);
  const QString checked =
      check.isValid() ? QString::number(check.toInt() == Qt::Checked ? 1 : 0) : QString();
  return Ok({cell.data(Qt::DisplayRole).toString(), colour, checked});
}

// The row of a table view holding an entry: the column count n, the n
// texts, the n background colours ("#rrggbb", empty for none) and the check
// state of its first cell (0 unchecked, 2 checked, empty when not checkable).
QString AnswerRow(QWidget* w, const QString& text) {
  if (auto* list = qobject_cast<ListViewBase*>(w)) {
    const int n = list->GetHeaderCount();
    for (int r = 0; r < list->GetItemCount(); ++r) {
      QStringList texts;
      for (int c = 0; c < n; ++c) texts << list->GetItemText(r, c);
      if (!texts.contains(text)) continue;
      return Ok(QStringList{QString::number(n)} + texts + QStringList(n, QString()) << QString());
    }
    return Error(QStringLiteral("no entry ") + text);
  }
  auto* view = qobject_cast<QAbstractItemView*>(w);
  if (!view || !view->model()) return Error(QStringLiteral("not a list: ") + w->objectName());
  const QAbstractItemModel* model = view->model();
  const QModelIndex index = FindIndex(model, QModelIndex(), text);
  if (!index.isValid()) return Error(QStringLiteral("no entry ") + text);
  const int n = model->columnCount(index.parent());
  QStringList texts, colours;
  for (int c = 0; c < n; ++c) {
    const QModelIndex i = model->index(index.row(), c, index.parent());
    texts << i.data().toString();
    const QVariant bg = i.data(Qt::BackgroundRole);
    colours << (bg.isValid() ? bg.value<QBrush>().color().name() : QString());
  }
  const QVariant check = model->index(index.row(), 0, index.parent()).data(Qt::CheckStateRole);
  return Ok(QStringList{QString::number(n)} + texts + colours
            << (check.isValid() ? QString::number(check.toInt()) : QString()));
}

QString AnswerMessage(const QString& buttonName) {
  QMessageBox* box = ShownMessageBox();
  if (!box) return Ok({QStringLiteral("0")});
  // Each box shown gets the next number, so that a test tells the box it
  // answered from the one shown after it.
  static QPointer<QMessageBox> last;
  static int serial = 0;
  if (last != box) {
    last = box;
    ++serial;
  }
  QAbstractButton* button = MessageBoxButton(box, buttonName);
  if (!button) return Error(QStringLiteral("the message box has no button ") + buttonName);
  return Ok(QStringList{QStringLiteral("1"), QString::number(serial), box->text()} +
            ScreenRect(button, button->rect()));
}

QString AnswerGrab(const QString& path) {
  QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return Error(QStringLiteral("no screen"));
  if (!screen->grabWindow(0).save(path, "PNG")) return Error(QStringLiteral("cannot save ") + path);
  return Ok({});
}

// The close button of a tab bar's tab by its text: its screen rectangle.
QString AnswerTabClose(QWidget* w, const QString& text) {
  if (auto* tabs = qobject_cast<QTabWidget*>(w)) w = tabs->tabBar();
  auto* bar = qobject_cast<QTabBar*>(w);
  if (!bar) return Error(QStringLiteral("not a tab bar: ") + w->objectName());
  for (int i = 0; i < bar->count(); ++i) {
    if (bar->tabText(i).remove(u'&') != text) continue;
    QWidget* button = bar->tabButton(i, QTabBar::RightSide);
    if (!button || !button->isVisible()) return Error(QStringLiteral("no close button on ") + text);
    return Ok(ScreenRect(button, button->rect()));
  }
  return Error(QStringLiteral("no tab ") + text);
}

// Whether the text a control shows fits it whole: a label's or button's
// caption, an edit's text, a list's entry on its face. "1", or "0", the
// width the text needs and the width it has.
QString AnswerFits(const QWidget* w) {
  int need = 0, has = w->width();
  if (auto* box = qobject_cast<const CWEComboBox*>(w)) {
    if (box->FaceText() != box->currentText()) return Ok({QStringLiteral("0"), box->currentText(), box->FaceText()});
    need = box->WholeEntryWidth();
  } else if (auto* e = qobject_cast<const QLineEdit*>(w)) {
    need = e->fontMetrics().horizontalAdvance(e->text()) + 6;
  } else if (auto* l = qobject_cast<const QLabel*>(w); l && !l->pixmap().isNull()) {
    need = 0;
  } else {
    need = kit::CaptionWidth(w);
  }
  if (need <= has) return Ok({QStringLiteral("1")});
  return Ok({QStringLiteral("0"), QString::number(need), QString::number(has)});
}

// The names of a widget and of the widgets around it up to its window,
// innermost first (a class name for one without a name).
QStringList NamesOut(const QWidget* w) {
  QStringList names;
  for (const QWidget* p = w; p; p = p->parentWidget()) {
    names << (p->objectName().isEmpty() ? QString::fromLatin1(p->metaObject()->className()) : p->objectName());
    if (p->isWindow()) break;
  }
  return names;
}

// Counts the input the window system delivers, as it reaches a window
// (before any widget sees it): a key press the program takes, a mouse
// button pressed and let go, a second press taken as a double click. Input
// a modal window blocks reaches no window. Keeps which widget the last press
// went to.
class InputCounter : public QObject {
 public:
  using QObject::QObject;
  static inline int keys = 0;
  static inline int releases = 0;
  static inline int presses = 0;
  static inline int doubleClicks = 0;
  // The widget the last press went to, and the widgets around it.
  static inline QStringList pressedNames;

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (!e->spontaneous()) return false;
    if (watched->isWindowType()) {
      if (e->type() == QEvent::KeyPress) {
        ++keys;
      } else if (e->type() == QEvent::MouseButtonRelease) {
        ++releases;
      } else if (e->type() == QEvent::MouseButtonPress) {
        ++presses;
        pressedNames.clear();
        pressTaken_ = false;
      } else if (e->type() == QEvent::MouseButtonDblClick) {
        ++doubleClicks;
      }
    } else if ((e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonDblClick) && !pressTaken_ &&
               watched->isWidgetType()) {
      // The first widget offered the press (it goes on to the widgets
      // around it when this one does not take it); the second press of a
      // double click reaches the widgets as the double click.
      pressTaken_ = true;
      pressedNames = NamesOut(static_cast<QWidget*>(watched));
    }
    return false;
  }

 private:
  static inline bool pressTaken_ = true;
};

// Whether a click on `w` reaches it: no modal window is open, or `w` is in
// the modal window (or in a window above it, or in a pop-up), or it stops
// the drive, which a modal window never keeps from its click.
bool ReachedThrough(const QWidget* w) {
  const QWidget* modal = dlg::ActiveDialog();
  if (!modal || w->window()->windowType() == Qt::Popup) return true;
  for (const QWidget* p = w->window(); p; p = p->parentWidget()) {
    if (p == modal) return true;
  }
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(), QPointF(), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  return !platform::HoldsBackInput(const_cast<QWidget*>(w), &press);
}

// Whether a key pressed now reaches a window that takes it (a modal window
// blocks the others): the window with the keyboard focus, or without one
// (the focus left with a closed window) the one under the pointer.
QString AnswerKeys() {
  const QWidget* modal = dlg::ActiveDialog();
  const QWindow* focus = QGuiApplication::focusWindow();
  const QWidget* target = nullptr;
  if (focus) {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (w->windowHandle() == focus) target = w;
    }
  } else {
    target = QApplication::topLevelAt(QCursor::pos());
  }
  const bool reaches = !modal || (target && ReachedThrough(target));
  return Ok({QString::number(reaches ? 1 : 0), WindowName(modal), WindowName(target)});
}

// What is under the pointer, and whether it is (a part of) `target`.
QString AnswerUnder(const QWidget* target) {
  const QPoint at = QCursor::pos();
  QWidget* hit = QApplication::widgetAt(at);
  // A part of it: also one in a window of its own (a drop-down list's).
  bool on = false;
  for (const QWidget* p = hit; p && !on; p = p->parentWidget()) on = p == target;
  const QStringList names = NamesOut(hit);
  // The window takes the click as it is, without being made the active
  // window first (the focus moving in would move it to a control of its
  // own choosing, and with it a page to the front).
  // A stop under a modal window takes its click as it is too: the modal
  // window keeps the keyboard and comes back to the front.
  const QWidget* modal = dlg::ActiveDialog();
  const bool stopUnderModal = hit && modal && hit->window() != modal && ReachedThrough(hit);
  const bool active = hit && (hit->window() == QApplication::activeWindow() ||
                              hit->window()->windowType() == Qt::Popup || stopUnderModal);
  // The X window of the window hit (0 for none): the window system's view
  // of what is under the pointer must be the same.
  const QString window = hit && hit->window()->isVisible() ? QString::number(hit->window()->winId()) : QStringLiteral("0");
  return Ok(QStringList{QString::number(on ? 1 : 0), QString::number(hit && ReachedThrough(hit) ? 1 : 0),
                        QString::number(active ? 1 : 0), QString::number(at.x()), QString::number(at.y()), window} +
            names);
}

}  // namespace

void WatchInput() {
  static InputCounter* counter = nullptr;
  if (counter || !qApp) return;
  counter = new InputCounter(qApp);
  qApp->installEventFilter(counter);
}

QString AnswerProbeQuery(const QString& line) {
  QStringList f = line.split(u'\t');
  for (QString& s : f) s = Unescape(s);
  const QString what = f.value(0);
  if (what == u"windows") {
    QStringList out{WindowName(ModalOrActive())};
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (w->isVisible()) out << WindowName(w);
    }
    return Ok(out);
  }
  if (what == u"message") return AnswerMessage(f.value(1));
  if (what == u"grab") return AnswerGrab(f.value(1));
  if (what == u"keys") return AnswerKeys();
  // A worker of the program lets an exception out (the program's end on a
  // worker's failure is tested so).
  if (what == u"fail-worker") {
    static auto* worker = new platform::WorkerRunner;
    if (!worker->Start([] { throw std::runtime_error("thrown on purpose by the test probe"); }))
      return Error(QStringLiteral("the worker is busy"));
    return Ok({});
  }
  // Whether the program waits in place for another thread, dropping clicks.
  if (what == u"serving") return Ok({QString::number(platform::Serving() ? 1 : 0)});
  if (what == u"input")
    return Ok(QStringList{QString::number(InputCounter::keys), QString::number(InputCounter::releases),
                          QString::number(InputCounter::presses), QString::number(InputCounter::doubleClicks)} +
              InputCounter::pressedNames);
  if (what != u"widget" && what != u"text" && what != u"item" && what != u"cell" && what != u"row" &&
      what != u"property" && what != u"tabclose" && what != u"fits" && what != u"under")
    return Error(QStringLiteral("unknown query ") + what);
  if (f.size() < (what == u"item" || what == u"row" || what == u"property" || what == u"tabclose" ? 3
                  : what == u"cell"                                                             ? 4
                                                                                                : 2))
    return Error(QStringLiteral("missing name"));
  QWidget* w = FindNamed(f.value(1));
  if (!w) return Error(QStringLiteral("no control ") + f.value(1));
  if (what == u"text") return Ok({Shown(w)});
  if (what == u"item") return AnswerItem(w, f.value(2));
  if (what == u"cell") return AnswerCell(w, f.value(2), f.value(3));
  if (what == u"row") return AnswerRow(w, f.value(2));
  if (what == u"property") {
    const QVariant v = w->property(f.value(2).toUtf8().constData());
    if (!v.isValid()) return Error(QStringLiteral("no property ") + f.value(2));
    return Ok({v.toString()});
  }
  if (what == u"tabclose") return AnswerTabClose(w, f.value(2));
  if (what == u"fits") return AnswerFits(w);
  if (what == u"under") return AnswerUnder(w);
  // The X window of a shown window (a hidden one gets none made for it).
  const QString window = w->window()->isVisible() ? QString::number(w->window()->winId()) : QStringLiteral("0");
  return Ok(ScreenRect(w, w->rect()) << QString::number(w->isVisible() ? 1 : 0)
                                     << QString::number(w->isEnabled() ? 1 : 0) << window);
}

TestProbe::TestProbe(int fd, QObject* parent) : QObject(parent), fd_(fd) {
  fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL) | O_NONBLOCK);
  notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, [this] { OnReadable(); });
}

namespace {

int g_racedOn = 0;

// Two threads write one value without a lock: a data race made on purpose,
// for the check that the thread checker still fails a whole-program run on
// a race in the program (scripts/test-tsan --e2e).
void RaceOnPurpose() {
  std::thread other([] { ++g_racedOn; });
  ++g_racedOn;
  other.join();
  std::fprintf(stderr, "raced on purpose: %d\n", g_racedOn);
}

// An event a worker posts to the UI thread and then writes again: the
// writes after the hand-over race with the reads of the application's event
// filters and of the receiver. The worker stays until the event was read (a
// race with a thread long ended can go unreported: the checker may no
// longer know where its access was made).
std::binary_semaphore g_racedEventWritten{0};
std::binary_semaphore g_racedEventRead{0};

class RacedEvent : public QEvent {
 public:
  RacedEvent() : QEvent(Type()) {}
  // Qt deletes the event once delivered; the worker lets go of it first.
  ~RacedEvent() override { g_racedEventWritten.acquire(); }
  RacedEvent(const RacedEvent&) = delete;
  RacedEvent& operator=(const RacedEvent&) = delete;

  static QEvent::Type Type() {
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
  }

  // Writes the type every event filter reads first.
  void Retype(QEvent::Type type) { t = type; }

  int value = 0;
};

class RacedEventReceiver : public QObject {
 public:
  using QObject::QObject;

 protected:
  void customEvent(QEvent* e) override {
    if (e->type() != RacedEvent::Type()) return;
    std::fprintf(stderr, "raced on a posted event: %d\n", static_cast<RacedEvent*>(e)->value);
    g_racedEventRead.release();
  }
};

// A data race made on purpose on an event posted from a worker, for the
// check that the thread checker watches such events (their hand-over is
// told to it, nothing about them is left alone): the worker writes the
// event after posting it.
void RaceOnPurposeOnAPostedEvent(QObject* parent) {
  auto* receiver = new RacedEventReceiver(parent);
  const QEvent::Type type = RacedEvent::Type();  // registered here, not raced on
  std::thread([receiver, type] {
    auto* e = new RacedEvent;
    platform::PostEvent(receiver, e);
    e->Retype(type);
    e->value = static_cast<int>(type);
    g_racedEventWritten.release();
    g_racedEventRead.acquire();
  }).detach();
}

}  // namespace

void TestProbe::StartIfAsked(QObject* parent) {
  const char* on = std::getenv("VELMORA_TEST_PROBE");
  if (!on || QByteArray(on) != "1") return;
  WatchInput();
  new TestProbe(STDIN_FILENO, parent);
  const char* race = std::getenv("VELMORA_TEST_RACE");
  if (race && QByteArray(race) == "1") RaceOnPurpose();
  if (race && QByteArray(race) == "event") RaceOnPurposeOnAPostedEvent(parent);
}

void TestProbe::OnReadable() {
  char buf[4096];
  for (;;) {
    const ssize_t n = read(fd_, buf, sizeof buf);
    if (n > 0) {
      pending_.append(buf, n);
      continue;
    }
    if (n == 0) notifier_->setEnabled(false);  // the test closed its end
    if (n == 0 || errno != EINTR) break;
  }
  qsizetype end;
  while ((end = pending_.indexOf('\n')) >= 0) {
    const QString query = QString::fromUtf8(pending_.left(end)).remove(u'\r');
    pending_.remove(0, end + 1);
    const QByteArray answer = QByteArrayLiteral("probe\t") + AnswerProbeQuery(query).toUtf8() + '\n';
    std::fwrite(answer.constData(), 1, static_cast<std::size_t>(answer.size()), stdout);
    std::fflush(stdout);
  }
}

}  // namespace ui
