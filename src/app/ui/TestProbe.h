#pragma once
// A test aid for whole-program tests, off unless the environment variable
// VELMORA_TEST_PROBE is "1". Such a test drives the program with real input
// events from outside; the probe only tells it where things are and what
// they show. It reads one query per line on standard input and writes one
// answer line on standard output, "probe<TAB>ok<TAB>fields..." or
// "probe<TAB>error<TAB>reason". Fields are separated by tabs; a tab, a line
// break or a backslash inside a field is written as \t, \n or \\. Names are
// objectNames (a control's id, a window's class name).
//
//   windows                 the active modal window or else the active
//                           window, then every shown top-level window
//   widget NAME             x y w h shown enabled window: screen pixels of
//                           the control and the native id of its window (0
//                           while hidden); a shown one in the active modal
//                           window first, then one on top, then any; a tool
//                           bar button is also named by its command's action,
//                           a button of the shown message box by "message:"
//                           and its name as `message` takes it ("message:"
//                           alone: its default button); every query that
//                           takes a control's name takes these
//   text NAME               what the control shows (edit, list's current
//                           entry, label, button, window title)
//   item NAME TEXT          x y w h of an entry showing TEXT in the list,
//                           tree, tab row, open drop-down list, menu or menu
//                           bar NAME, then x y w h of the area showing
//                           entries and 1 when every folder above the entry
//                           is open
//   cell NAME TEXT COLUMN   in the item view NAME, the row of the first cell
//                           showing TEXT: column COLUMN's text, background
//                           colour (#rrggbb, empty without one) and check
//                           state (1, 0, empty without a check box)
//   row NAME TEXT           the row of table NAME holding an entry TEXT: n
//                           (its cells), the n texts, the n background
//                           colours (#rrggbb, empty for none) and the first
//                           cell's check state (0, 2, empty: no check box);
//                           a report list gives its texts only
//   property NAME KEY       the control's property KEY as text (a number
//                           in decimal; error when it has no such
//                           property), e.g. a scroll bar's "value"
//   message [BUTTON]        0 without a shown message box; else 1, the
//                           box's number (counted from the first box the
//                           probe saw), its text and x y w h of its default
//                           button or of BUTTON (Ok, Cancel, Yes, No, Retry,
//                           Abort, Ignore)
//   fits NAME               1 when the text the control shows fits it
//                           whole (a list's entry on its face, a caption,
//                           an edit's text); else 0 and what it needs and has
//   grab PATH               saves a picture of every shown top-level window
//                           side by side in a PNG file (for failure reports)
//   under NAME              where the pointer is: 1 when the control NAME
//                           (as `widget` finds it) or a part of it is under
//                           it, else 0; 1 when a click there reaches it (no
//                           modal window other than its own, or a pop-up
//                           above it, takes the click), else 0; 1 when its
//                           window is the active one (or a pop-up), else 0;
//                           the pointer's x y; the X window of the window
//                           under it (0 for none); the names of the widget
//                           under it and of the widgets around that,
//                           innermost first
//   keys                    1 when a key pressed now reaches a window that
//                           takes it: no modal window is open, or the one
//                           with the keyboard focus (without one, the one
//                           under the pointer) is the modal one, above it or
//                           a pop-up; else 0; then the names of the modal
//                           window and of the window with the focus
//   input                   how many key presses, mouse button releases,
//                           mouse button presses and double clicks (the
//                           second press of one) from the window system
//                           the program has taken (counted as they reach a
//                           window, once the probe watches input: see
//                           WatchInput); then the names of the widget the
//                           last press went to and of the widgets around
//                           it, innermost first
//   fail-worker             a worker of the program lets an exception out
//                           (the program then leaves and ends failing)
//
// Nothing the probe does changes the program's state, but fail-worker.

#include <QByteArray>
#include <QObject>
#include <QString>

class QSocketNotifier;

namespace ui {

// The answer to one query line (without the "probe" field and line end).
QString AnswerProbeQuery(const QString& line);

// From now on the probe counts the key presses and the mouse button
// presses and releases the window system delivers (the `input` query), so
// that a test knows when the program has taken the input it sent. Once is
// enough.
void WatchInput();

class TestProbe : public QObject {
 public:
  // Reads queries from file descriptor `fd` and answers on standard output.
  explicit TestProbe(int fd, QObject* parent = nullptr);

  // Starts a probe on standard input when VELMORA_TEST_PROBE is "1". With
  // VELMORA_TEST_RACE "1" too, two threads then write one value without a
  // lock; with "event", a worker writes an event after posting it to the UI
  // thread (data races the thread checker must report).
  static void StartIfAsked(QObject* parent);

 private:
  void OnReadable();

  int fd_;
  QSocketNotifier* notifier_ = nullptr;
  QByteArray pending_;
};

}  // namespace ui
