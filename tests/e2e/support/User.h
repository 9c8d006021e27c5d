#pragma once
// What a user does at the screen of a running Velmora: real pointer and key
// events through xdotool (XTEST), aimed at controls the program's test probe
// locates by name (a control's id, a window's class, a tool bar command's
// number); and what the user reads: control texts, windows, message boxes.
// Every step waits for its effect (a control shown and enabled, a text, a
// window, a message box) with a long bound; a step whose effect never
// comes is a Failure naming the windows and the message box then shown.
// A click is made once the program has the control under the pointer, and
// keys are pressed once they reach a window that takes them.

#include "e2e/support/Child.h"

#include <QByteArray>
#include <QDateTime>
#include <QProcessEnvironment>
#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace e2e {

class Program;
struct ProbeAnswer;

// What `get` gives once it gives `want`, or after the long bound what it
// gives then (the caller compares, so a wrong value is a plain test
// failure), e.g. a list cell the page updates after its dialogs close.
QString Eventually(const std::function<QString()>& get, const QString& want);

// The bytes of the file at `path` (empty when it cannot be read).
QByteArray FileBytes(const QString& path);
// The file's bytes once they are `want`, or after the long bound what they
// are then (the caller compares), for a file the program writes after a
// click.
QByteArray EventuallyFileBytes(const QString& path, const QByteArray& want);
// Waits up to the long bound until the file at `path` has been written
// again after it held `before` (its modification time moved); false if not.
bool WrittenAgain(const QString& path, const QDateTime& before);
// The file's modification time now (invalid when there is none).
QDateTime ModifiedAt(const QString& path);

// A row of a table as the user sees it.
struct RowShown {
  QStringList texts;
  QStringList colours;  // "#rrggbb" per cell, empty for none
  QString check;        // first cell: "0", "2" (checked), empty without check box
};

// A message box as the user sees it.
struct Message {
  int serial = 0;  // the probe's number of the box
  QString text;
  QRect button;  // the button asked for (the default button)
};

class User {
 public:
  // `workDir` keeps xdotool's error output (for failure texts).
  User(Program& program, const QString& display, const QString& workDir);

  // --- looking ---
  // Screen rectangle of a control once it is shown and enabled.
  QRect Control(const QString& name);
  bool Shown(const QString& name);
  // Whether a list, tree, tab row, menu or table holds an entry `text` now
  // (also one inside a closed folder); no wait.
  bool HasEntry(const QString& view, const QString& text) { return FindEntry(view, text).has_value(); }
  // What a control shows once it is shown.
  QString Text(const QString& name);
  // Where a control is (screen pixels) and whether it is shown, without
  // waiting; nullopt for no such control.
  std::optional<QRect> Where(const QString& name);
  // Whether the text a control shows fits it whole; else why not.
  std::optional<QString> Cut(const QString& name);
  // A cell of an item view: in the row of the first cell showing `rowText`,
  // column `column`'s text, background colour ("#rrggbb", empty without
  // one) and check state ("1", "0", empty without a check box).
  struct Cell {
    QString text, colour, checked;
  };
  Cell CellOf(const QString& view, const QString& rowText, int column);
  // A property of a control once it is shown (the probe's "property"), as
  // text: a scroll bar's "value", a plot's published state.
  QString Property(const QString& name, const QString& key);
  // Waits until the control shows `text`; returns what it shows then (the
  // caller compares, so a wrong text is a plain test failure).
  QString WaitText(const QString& name, const QString& text);
  // Waits until `done` holds (a Failure naming `what` when it never does).
  void Wait(const QString& what, const std::function<bool()>& done) { WaitUntil(what, done); }
  // The row of table `view` that holds an entry showing `entry`.
  RowShown Row(const QString& view, const QString& entry);
  // The active modal window, else the active window, then every shown one.
  QStringList Windows();
  void WaitWindow(const QString& name);
  // Waits until a list, tree or tab row shows an entry with `text`; its
  // screen rectangle.
  QRect EntryRect(const QString& view, const QString& text);
  void WaitWindowGone(const QString& name);
  // Waits while the program waits in place for another thread (a stop
  // joining the worker whose read is under way) and drops clicks, as a user
  // waits for its busy cursor to go.
  void WaitWhileTheProgramWaits();

  // --- acting ---
  // Moves and sizes a shown window (there is no window manager to do it),
  // e.g. the main window to the whole screen; waits until it has that place.
  void PlaceWindow(const QString& name, const QRect& place);
  void Click(const QString& name);
  // A click as a hand makes it: the button held down on the control until
  // the program has taken the press (and served what the press brought on,
  // such as the window it hit becoming the active one), then let go there.
  void ClickHeld(const QString& name);
  // The left button pressed on the control and held; let go at `at`
  // (screen coordinates), wherever that is.
  void PressDown(const QString& name);
  void ReleaseAt(const QPoint& at);
  // The pointer brought to a point of a control, `at` from its top left
  // corner, and left there without a click (a tip shows where it rests).
  void RestAt(const QString& name, const QPoint& at);
  // The pointer brought to the middle of a control and left there, the
  // wheel turned `notches` notches there: towards the user (down) when
  // positive, away when negative. Nothing is clicked.
  void TurnWheel(const QString& name, int notches);
  // A click at a point of a control, `at` from its top left corner (a
  // scroll bar's arrow).
  void ClickAt(const QString& name, const QPoint& at);
  void DoubleClick(const QString& name);
  // The right button on a control's centre (a context menu).
  void RightClick(const QString& name);
  // An entry of a list, tree, tab row or open drop-down list, by its text.
  void ClickEntry(const QString& view, const QString& text);
  void DoubleClickEntry(const QString& view, const QString& text);
  // The same as ClickEntry for a click that ends the program (Exit): it is
  // not waited on to take the click.
  void ClickEntryThatEnds(const QString& view, const QString& text);
  // Closes a shown top-level window as a window manager does when its
  // close button is pressed: the WM_DELETE_WINDOW message of the
  // WM_PROTOCOLS the window takes (there is no window manager to send it).
  void CloseWindow(const QString& name);
  // The close button of a tab of a tab row, by the tab's text.
  void CloseTab(const QString& tabs, const QString& text);
  // The right button on an entry (a context menu); an open pop-up menu's
  // entries are clicked with ClickEntry by the menu's name.
  void RightClickEntry(const QString& view, const QString& text);
  // Replaces an edit's text by typing: click into it, select all, type.
  // Waits until the edit shows the text.
  void Type(const QString& name, const QString& text);
  // Types text into the control that has the focus, as it is.
  void TypeHere(const QString& text);
  // Types `text` into the edit `name` of a dialog and presses Return until
  // the dialog has taken it: closed, or asking with a message box. A file
  // chooser's or print dialog's path completer may open its list late
  // (once it has read the folder); a Return that comes while the list is
  // open only closes the list.
  void TypeAndReturn(const QString& name, const QString& text);
  // Answers the file chooser that shows with `path`.
  void ChooseFile(const QString& path) { TypeAndReturn(QStringLiteral("fileNameEdit"), path); }
  // Keys by their X names, e.g. "Tab", "Return", "ctrl+a".
  void Press(const QString& keys);
  // Keys to a shown window (by its name), as after a click on its caption:
  // the window takes the keyboard focus first. There is no window manager
  // to hand the focus back to a dialog when a dialog above it closes.
  void PressIn(const QString& window, const QString& keys);
  // Opens a drop-down list and clicks its entry; waits until it shows it.
  void Choose(const QString& list, const QString& entry);
  // Waits until every folder above a tree's entry is open (or, with
  // `open` false, until one of them is closed).
  void WaitFolders(const QString& view, const QString& entry, bool open);
  // Clicks `command`, then `start` in the dialog `window` it opens (a
  // transfer dialog); the message the run ends with, once the dialog has
  // closed itself.
  QString RunInDialog(const QString& command, const QString& window, const QString& start);
  // Opens a page from the project tree: each folder of `path` is opened
  // where it is closed, the tree scrolled to the page's node, and the node
  // double-clicked.
  void OpenTreePage(const QStringList& path);

  // --- message boxes ---
  // Waits for a message box other than the last one answered; its text.
  Message WaitMessage(const QString& button = {});
  // Clicks the button (default: the box's default button) and waits until
  // the box is gone; returns its text.
  QString Answer(const QString& button = {});
  // A message box shown now, if any.
  std::optional<Message> MessageShown(const QString& button = {});

  // Saves a picture of the screen (failure reports).
  bool SaveScreen(const QString& path);
  // What is on the screen, for failure texts.
  QString Describe();

 private:
  struct Entry {
    QRect rect, area;
    bool open = false;
  };
  std::optional<Entry> FindEntry(const QString& view, const QString& text);
  Entry WaitEntry(const QString& view, const QString& text);
  // The entry, scrolled into its view with the wheel as a user would.
  Entry EntryInView(const QString& view, const QString& text);
  // The X window of a top-level window (by its name) once it is shown.
  QString ShownWindow(const QString& name);
  void Pointer(const QPoint& at, int clicks, int button = 1);
  // Moves the pointer to `point` of the control `name` and waits until the
  // program has the control there, under the pointer, and a click would
  // reach it (no modal window above it); the place. A control that moves
  // (a page still laying itself out), a window shown above it or a modal
  // window opened meanwhile would take the click instead. `still` (if
  // given) must hold too once the pointer is there.
  QPoint Aim(const QString& name, const std::function<QPoint(const QRect&)>& point,
             const std::function<bool(const QPoint&)>& still = {});
  // The same for an entry of a list, tree, tab row, menu or open
  // drop-down list, scrolled into view.
  QPoint AimEntry(const QString& view, const QString& text);
  // A double click where `aim` puts the pointer.
  void DoubleClickAimed(const std::function<void()>& aim);
  // Clicks where the pointer is, once the program has taken the click.
  void ClickHere(int clicks, int button = 1);
  // The probe's count of the input the program has taken: key presses,
  // button releases, button presses, double clicks, then where the last
  // press went.
  ProbeAnswer Input();
  // How many key presses the program has taken.
  int KeysTaken();
  // Waits until a key pressed now reaches a window that takes it: with a
  // modal window open, until the X server has given it (or a window above
  // it) the keyboard focus, which it does a moment after the window shows.
  void WaitKeysReach();
  void Xdo(const QStringList& args);
  // The same, and the lines xdotool said (none for a command run on its own).
  QStringList XdoSaying(const QStringList& args);
  // The X window under the pointer, as the X server sees it (a number as
  // the probe gives a window's).
  QString WindowAtPointer();
  [[noreturn]] void Fail(const QString& what);
  void WaitUntil(const QString& what, const std::function<bool()>& done);

  void Did(const QString& step);

  Program& program_;
  QProcessEnvironment env_;
  QString xdoErrors_;           // xdotool's error output
  std::unique_ptr<Child> xdo_;  // the xdotool that takes the actions, started at the first
  QStringList steps_;  // the last steps, for failure texts
  int answered_ = 0;   // serial of the last box answered
};

}  // namespace e2e
