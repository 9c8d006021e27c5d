#pragma once
// What a user reaches on a window beyond the window itself, drawn as the
// user sees it: the tooltips where the pointer rests, and the drop-down
// lists, dropped down and scrolled through, with the face each entry shows
// once picked. Each comes as one picture (its parts stacked), for the
// picture tests to hold. And the states one choice of the user brings a
// window to, told apart by what it shows.

#include <QImage>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

class QAbstractButton;
class QComboBox;
class QTreeWidgetItem;

namespace reach {

// The pictures one under the other, each at the left edge, on black.
QImage Stack(const std::vector<QImage>& pictures);

// The tooltip shown now, drawn, then closed; null when none shows.
QImage TakeShownTip();
// The tooltip that the pointer resting at `pos` of `w` shows; null when
// none shows.
QImage TipAt(QWidget& w, QPoint pos);

// A place where the pointer rests and the tip it shows there.
struct TipPlace {
  QWidget* widget = nullptr;
  QPoint pos;
  QString text;
  QTreeWidgetItem* item = nullptr;  // a tree's item: scrolled into view, the pointer on it
};
// Every tip a user reaches on `root` and the windows inside it, in the
// order of the widget tree: each shown control (enabled or not) with a tip
// of its own, each shown item of a tree with one, each tab of a tab bar
// with one.
std::vector<TipPlace> TipPlaces(QWidget& root);
// The texts of those tips, one a line: what tells one state's tips from
// another's without drawing them.
QString TipTexts(const std::vector<TipPlace>& places);
// Those tips drawn where the pointer rests, stacked; null when none shows.
QImage Tips(const std::vector<TipPlace>& places);

// The faces of `box` with each entry picked in turn, stacked (the picked
// entry put back after).
QImage PickedFaces(QComboBox& box);
// The list of `box` dropped down as the user opens it (the entry picked now
// marked), then scrolled a page at a time from its start to its end, each
// view of it stacked (but the one it opened at); the list closed after.
QImage DroppedList(QComboBox& box);
// What tells one list from another to the eye but for the entry picked:
// its kind, its size and its entries. Twin lists of a page (the same
// entries, each with its own picked) are told apart by their faces.
QString ListKey(const QComboBox& box);

// What `root` shows the user, but for the control `chosen` (and what is
// inside it), as a hash: each shown control's kind, name, place, whether
// it is live, its text, tip and picture. Two states of a window that show
// alike give the same.
size_t ShownState(const QWidget& root, const QWidget* chosen);
// What `root` is made of, shown or not, as a hash: each control's kind,
// name, place, whether it is shown and live, its text, tip and picture,
// and a list's every entry. Two views of one make (at two models, say)
// that give the same are brought to the same states by the same choices.
size_t Make(const QWidget& root);
// The name of control `w` in a state's name: its id, or where it has none
// its parent's with its place among its parent's children.
std::string ControlName(const QWidget& w);
// Every list (not typed into, of two entries or more), radio button and
// check box of `root` that the user can change: shown and live.
std::vector<QPointer<QWidget>> Choosers(QWidget& root);
// Each state the user brings `root` to by one choice of a chooser: every
// other entry of a list (chosen as the user chooses: reported activated,
// one after the other), a radio button, check box or other button
// clicked; each undone after (the list's first entry chosen again after
// its last, the radio button checked before clicked, the check box clicked
// again, `undoButton` clicked after another button). `hold` is told each state that shows otherwise (ShownState)
// than `root` as it was and than every state before it, by its name
// (" <control> <entry>", " <control>"), while it shows; `settle` lets the
// window follow a choice.
void ExploreStates(QWidget& root, const std::vector<QPointer<QWidget>>& choosers, const std::function<void()>& settle,
                   const std::function<void(const std::string& state)>& hold, QAbstractButton* undoButton = nullptr);

}  // namespace reach
