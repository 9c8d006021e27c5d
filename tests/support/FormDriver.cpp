/*
 * Looks controls up below a root widget by object name, acts on them as a program or a user would,
 * and inspects the layout of whole forms. The actions go through Find, so a missing control
 * records a test failure and the call then does nothing or gives an empty text. The three layout
 * checks record no failure: they walk the widgets, measure or read each shown one and return a
 * list, empty when nothing was found, which the test asserts on and, for cut or hidden controls,
 * prints with Describe.
 */
#include "support/FormDriver.h"

#include "support/WidgetTestUtil.h"

#include "controls/base/ButtonImages.h"
#include "controls/base/CButtonST.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleOption>
#include <QTabBar>
#include <QTest>
#include <QTextEdit>

#include <algorithm>

namespace form {

// Searches all descendants but not `root` itself. The failure is recorded here, so callers that
// get null stay silent and a missing control is reported once.
QWidget* Find(const QWidget& root, const Id& id) {
  QWidget* w = root.findChild<QWidget*>(id.name);
  if (!w) ADD_FAILURE() << "no control " << id.name.toStdString();
  return w;
}

QString Text(const QWidget& root, const Id& id) {
  QWidget* w = Find(root, id);
  if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text();
  if (auto* c = qobject_cast<QComboBox*>(w)) return c->currentText();
  if (auto* b = qobject_cast<QAbstractButton*>(w)) return b->text();
  if (auto* l = qobject_cast<QLabel*>(w)) return l->text();
  if (auto* g = qobject_cast<QGroupBox*>(w)) return g->title();
  if (auto* p = qobject_cast<QPlainTextEdit*>(w)) return p->toPlainText();
  if (auto* t = qobject_cast<QTextEdit*>(w)) return t->toPlainText();
  if (w) ADD_FAILURE() << "control " << id.name.toStdString() << " shows no text";
  return {};
}

void SetText(const QWidget& root, const Id& id, const QString& text) {
  QWidget* w = Find(root, id);
  if (auto* e = qobject_cast<QLineEdit*>(w)) return e->setText(text);
  // A list that is not editable falls through to the failure at the end, since its text can only
  // change by choosing an item.
  if (auto* c = qobject_cast<QComboBox*>(w); c && c->isEditable()) return c->setEditText(text);
  if (auto* p = qobject_cast<QPlainTextEdit*>(w)) return p->setPlainText(text);
  if (w) ADD_FAILURE() << "control " << id.name.toStdString() << " takes no text";
}

void Type(const QWidget& root, const Id& id, const QString& text) {
  QWidget* w = Find(root, id);
  if (!w) return;
  w->setFocus(Qt::OtherFocusReason);
  wtest::Type(w, text);
}

// QAbstractButton::click does nothing on a disabled button, so pressing one changes nothing and
// records no failure.
void Click(const QWidget& root, const Id& id) {
  if (auto* b = Find<QAbstractButton>(root, id)) b->click();
}

void Choose(const QWidget& root, const Id& id, int index) {
  auto* c = Find<QComboBox>(root, id);
  if (!c) return;
  if (index < 0 || index >= c->count()) ADD_FAILURE() << "list " << id.name.toStdString() << " has no item " << index;
  c->setCurrentIndex(index);
  // Qt emits activated only for a user's choice, not for setCurrentIndex, so it is sent by hand.
  // It also goes out when `index` was already current, as when a user picks the same item again.
  emit c->activated(index);
}

bool SaveScreenshot(QWidget& w, const QString& fileName) {
  w.show();
  QCoreApplication::processEvents();
  const QImage img = w.grab().toImage();
  if (img.isNull()) return false;
  const QByteArray bin = qgetenv("VELMORA_BIN_DIR");
  if (bin.isEmpty()) return true;
  // The folder sits beside the one the variable names: /b/bin gives /b/bin/../screenshots, which
  // is /b/screenshots.
  const QDir dir(QString::fromLocal8Bit(bin) + QStringLiteral("/../screenshots"));
  QDir().mkpath(dir.path());
  return img.save(dir.filePath(fileName));
}

// --- captions -----------------------------------------------------------------

namespace {

QString NameOf(const QWidget* w) {
  return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
}

// The text in `font` laid out in `room` with `flags`: cut when it needs more
// width or more height than the room has.
void CheckBox(std::vector<CutCaption>& out, const QWidget* w, const QString& text, const QFont& font, QRect room,
              int flags) {
  if (text.isEmpty()) return;
  const QFontMetrics fm(font);
  // The height of 100000 leaves the width as the only limit on wrapping, so `need` is the full
  // size of the text. A wrapped caption of three 15 px lines needs 45 and is cut in a room 30
  // high; a single word wider than the room cannot wrap and is caught by the width test.
  const QRect need = fm.boundingRect(QRect(0, 0, room.width(), 100000), flags, text);
  if (need.width() > room.width()) out.push_back({NameOf(w), text, need.width(), room.width()});
  else if (need.height() > room.height()) out.push_back({NameOf(w), text, need.height(), room.height()});
}

void CheckLabel(std::vector<CutCaption>& out, const QLabel* l) {
  // QFontMetrics measures plain text and would count the tags of rich text as characters, so such
  // labels are not checked.
  if (l->textFormat() == Qt::RichText || Qt::mightBeRichText(l->text())) return;
  const int flags = Qt::TextExpandTabs | (l->wordWrap() ? Qt::TextWordWrap : 0);
  const int m = l->margin();
  QRect room = l->contentsRect().adjusted(m, m, -m, -m);
  // A negative indent, Qt's default, leaves the choice to the label and takes nothing off here.
  // With a contents width of 100, margin 2 and indent 5, the room is 100 - 4 - 5 = 91.
  if (l->indent() > 0) room.setLeft(room.left() + l->indent());
  CheckBox(out, l, l->text(), l->font(), room, flags);
}

void CheckButton(std::vector<CutCaption>& out, const QAbstractButton* b) {
  if (const auto* st = qobject_cast<const CButtonST*>(b)) {
    // The caption area the button leaves beside or below its picture.
    const QRect caption = buttonst::PlaceImage(st->rect(), st->hotImage().size(), !st->text().isEmpty(),
                                               st->imageAlignment(), false)
                              .caption;
    // These captions may wrap, unlike those of the other buttons below, which are measured as one
    // line. With TextShowMnemonic the & of a shortcut takes no width.
    CheckBox(out, b, b->text(), b->font(), caption, Qt::AlignHCenter | Qt::TextWordWrap | Qt::TextShowMnemonic);
    return;
  }
  QStyleOptionButton opt;
  opt.initFrom(b);
  opt.text = b->text();
  opt.icon = b->icon();
  opt.iconSize = b->iconSize();
  // Check boxes and radio buttons lose the width of their indicator, so each asks the style for
  // its own contents rectangle.
  QStyle::SubElement contents = QStyle::SE_PushButtonContents;
  if (qobject_cast<const QCheckBox*>(b)) contents = QStyle::SE_CheckBoxContents;
  if (qobject_cast<const QRadioButton*>(b)) contents = QStyle::SE_RadioButtonContents;
  QRect room = b->style()->subElementRect(contents, &opt, b);
  // The icon shares the contents rectangle with the text: a 16 px icon and the 4 px gap take 20
  // off the room.
  if (!b->icon().isNull()) room.setLeft(room.left() + b->iconSize().width() + 4);
  CheckBox(out, b, b->text(), b->font(), room, Qt::TextSingleLine | Qt::TextShowMnemonic);
}

void CheckGroup(std::vector<CutCaption>& out, const QGroupBox* g) {
  QStyleOptionGroupBox opt;
  opt.initFrom(g);
  opt.text = g->title();
  opt.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
  const QRect label = g->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, g);
  // The label rectangle grows with the title; the box must hold it.
  QRect room = g->rect();
  room.setLeft(label.left());
  room.setTop(label.top());
  CheckBox(out, g, g->title(), g->font(), room, Qt::TextSingleLine | Qt::TextShowMnemonic);
}

void CheckHeader(std::vector<CutCaption>& out, const QHeaderView* h) {
  if (h->orientation() != Qt::Horizontal || !h->model()) return;
  const int margin = h->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, h);
  const QFontMetrics fm(h->font());
  for (int i = 0; i < h->count(); ++i) {
    if (h->isSectionHidden(i)) continue;
    const QString text = h->model()->headerData(i, Qt::Horizontal, Qt::DisplayRole).toString();
    if (text.isEmpty()) continue;
    // The margin applies on both sides: a text of 50 px with margin 4 needs 58 and is cut in a
    // section of 56.
    const int need = fm.horizontalAdvance(text) + 2 * margin;
    if (need > h->sectionSize(i))
      out.push_back({NameOf(h) + QStringLiteral(" column ") + QString::number(i), text, need, h->sectionSize(i)});
  }
}

}  // namespace

std::vector<CutCaption> CutCaptions(const QWidget& root) {
  std::vector<CutCaption> out;
  for (const QWidget* w : root.findChildren<QWidget*>()) {
    // Visibility is asked relative to `root`, so a form that is not itself on screen can be
    // checked, while controls hidden inside it are skipped.
    if (!w->isVisibleTo(&root)) continue;
    if (const auto* l = qobject_cast<const QLabel*>(w)) CheckLabel(out, l);
    else if (const auto* b = qobject_cast<const QAbstractButton*>(w)) CheckButton(out, b);
    else if (const auto* g = qobject_cast<const QGroupBox*>(w)) CheckGroup(out, g);
    else if (const auto* h = qobject_cast<const QHeaderView*>(w)) CheckHeader(out, h);
  }
  return out;
}

namespace {

bool IsControl(const QWidget* w) {
  if (qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QComboBox*>(w) ||
      qobject_cast<const QLineEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
      qobject_cast<const QAbstractSlider*>(w) || qobject_cast<const QAbstractItemView*>(w) ||
      qobject_cast<const QGroupBox*>(w) || qobject_cast<const QPlainTextEdit*>(w) ||
      qobject_cast<const QTextEdit*>(w) || qobject_cast<const QTabBar*>(w))
    return true;
  // A label with neither text nor picture shows nothing that could be lost, so it does not count.
  if (const auto* l = qobject_cast<const QLabel*>(w)) return !l->text().isEmpty() || !l->pixmap().isNull();
  bool number = false;
  // A widget of any other class counts when its name is a whole number, as control ids are; an
  // empty name fails the conversion.
  w->objectName().toInt(&number);
  return number;
}

// A part of a compound control below `root`: its owner stands for it.
bool IsPart(const QWidget* w, const QWidget* root) {
  // The climb stops before `root`, so passing a compound control as the root does not turn its
  // children into parts.
  for (const QWidget* p = w->parentWidget(); p && p != root; p = p->parentWidget()) {
    if (qobject_cast<const QComboBox*>(p) || qobject_cast<const QAbstractSpinBox*>(p) ||
        qobject_cast<const QTabBar*>(p) || qobject_cast<const QAbstractItemView*>(p) ||
        qobject_cast<const QPlainTextEdit*>(p) || qobject_cast<const QTextEdit*>(p))
      return true;
  }
  // A scroll area's own bars (shown when its content needs them).
  const QWidget* parent = w->parentWidget();
  // A scroll area keeps each bar in a container of its own, so the area is the bar's grandparent.
  // A scroll bar placed directly on a form is still a control.
  return qobject_cast<const QScrollBar*>(w) && parent && parent->parentWidget() &&
         qobject_cast<const QAbstractScrollArea*>(parent->parentWidget());
}

bool MayScroll(Qt::ScrollBarPolicy p) { return p != Qt::ScrollBarAlwaysOff; }

}  // namespace

std::vector<HiddenControl> HiddenControls(const QWidget& root, QSize screen) {
  std::vector<HiddenControl> out;
  const QWidget* window = root.window();
  // Only sizes are compared, not the window's position. The window gets an entry of its own, and
  // the controls are checked all the same.
  if (window->width() > screen.width() || window->height() > screen.height())
    out.push_back({NameOf(window), QStringLiteral("screen"), window->rect(),
                   window->rect().intersected(QRect(QPoint(0, 0), screen))});
  // findChildren leaves out `root`, which may itself be a control that a parent cuts.
  QList<const QWidget*> all{&root};
  for (const QWidget* w : root.findChildren<QWidget*>()) all << w;
  for (const QWidget* w : all) {
    if (!w->isVisibleTo(window) || !IsControl(w) || IsPart(w, &root)) continue;
    QRect r = w->rect();
    // Carries the rectangle up one parent at a time, in that parent's coordinates. A control 80
    // wide at x 50 in a parent 100 wide covers 50 to 130 and is cut, with 50 px seen. Every widget
    // that is not a window has a parent here, so `p` is not null.
    for (const QWidget* c = w; !c->isWindow(); c = c->parentWidget()) {
      const QWidget* p = c->parentWidget();
      QRect in = r.translated(c->pos());
      const auto* area = qobject_cast<const QScrollArea*>(p->parentWidget());
      if (area && area->viewport() == p && area->widget() == c) {
        // Scrolled to: along each axis that scrolls, the control brought to
        // the viewport's edge; one larger than the viewport is seen part
        // by part, each part as the area scrolls over it.
        if (MayScroll(area->horizontalScrollBarPolicy())) {
          // The position in the content no longer matters once it can be scrolled to: a control 80
          // wide at x 500 under a viewport 200 wide becomes 0 to 80 and fits. An axis whose bar is
          // always off keeps its true position and may be cut.
          in.moveLeft(0);
          in.setWidth(std::min(in.width(), p->width()));
        }
        if (MayScroll(area->verticalScrollBarPolicy())) {
          in.moveTop(0);
          in.setHeight(std::min(in.height(), p->height()));
        }
      }
      // The innermost parent that cuts the control is reported and the climb ends, so a control is
      // listed once at most.
      if (!p->rect().contains(in)) {
        out.push_back({NameOf(w), NameOf(p), in, in.intersected(p->rect())});
        break;
      }
      // The next parent is tested with the rectangle as adjusted for scrolling, so an outer parent
      // that cuts the viewport is still found.
      r = in;
    }
  }
  return out;
}

std::string Describe(const std::vector<HiddenControl>& hidden) {
  std::string s;
  auto box = [](QRect r) {
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString();
  };
  for (const HiddenControl& h : hidden)
    s += h.control.toStdString() + " at " + box(h.whole) + " in " + h.cutBy.toStdString() + ", seen " +
         box(h.seen) + "\n";
  return s;
}

std::vector<std::string> ChineseCaptions(const QWidget& root) {
  // Matches Han characters only; full-width punctuation on its own does not count.
  const QRegularExpression han(QStringLiteral("\\p{Han}"));
  std::vector<std::string> out;
  auto check = [&](const QWidget* w, const QString& text) {
    if (text.contains(han)) out.push_back((w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className())
                                                                     : w->objectName())
                                              .toStdString() +
                                          ": " + text.toStdString());
  };
  for (const QWidget* w : root.findChildren<QWidget*>()) {
    if (!w->isVisibleTo(&root)) continue;
    // Headers are read in both orientations, so row headings are checked too, unlike in
    // CutCaptions. Hidden sections are skipped.
    if (const auto* l = qobject_cast<const QLabel*>(w)) check(w, l->text());
    else if (const auto* b = qobject_cast<const QAbstractButton*>(w)) check(w, b->text());
    else if (const auto* g = qobject_cast<const QGroupBox*>(w)) check(w, g->title());
    else if (const auto* h = qobject_cast<const QHeaderView*>(w); h && h->model())
      for (int i = 0; i < h->count(); ++i)
        if (!h->isSectionHidden(i)) check(w, h->model()->headerData(i, h->orientation()).toString());
  }
  return out;
}

// Gives one line per cut, such as 1887 "Start" needs 62 px, has 50; an empty list gives an empty
// string.
std::string Describe(const std::vector<CutCaption>& cuts) {
  std::string s;
  for (const CutCaption& c : cuts)
    s += c.control.toStdString() + " \"" + c.text.toStdString() + "\" needs " + std::to_string(c.need) + " px, has " +
         std::to_string(c.room) + "\n";
  return s;
}

}  // namespace form
