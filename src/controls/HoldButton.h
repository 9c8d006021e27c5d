#pragma once
// The press-and-hold button (a jog button): the kit's picture button that
// says when it goes down and when, and why, it is let go. Every press
// (the left mouse button down, or a double-click, which counts as a press)
// gives one holdPressed and then exactly one holdReleased, whichever of
// these comes first:
//   ButtonUp   the left mouse button comes up;
//   GrabLost   the button lost the mouse: QEvent::UngrabMouse, or a mouse
//              move that shows the left button is no longer down (its
//              release went to someone else);
//   FocusLost  the window is deactivated, a popup takes the focus, or the
//              focus moves out of the button's page (the nearest sub-window
//              ancestor, else the window);
//   Hidden     the button or an ancestor is hidden (a tab switched away, the
//              page minimised);
//   Disabled   the button or an ancestor is disabled: a disabled button
//              gets no mouse events, so its release could never arrive;
//   Closed     the button is destroyed.
// Later letting-go events of the same press give nothing. A press while
// held gives nothing either. The button is drawn down while held. Space
// and Select do not press it: a hold is by mouse only.
//
// The button does not disable itself, and nothing should disable it while
// held: the page's engine keeps its hold buttons live while their own
// press and release run.
//
// LetGoAll lets go of every held button of the program at once, each as
// its own letting-go would (one release per press): what is about to wait
// for the drive's exchanges to end (the main window closing, the program
// asked to quit) calls it first, so that no stop waits for a mouse button
// the wait keeps from coming.

#include "controls/base/CButtonST.h"
#include "core/HoldRelease.h"

#include <QMetaObject>

class HoldButton : public CButtonST {
  Q_OBJECT
 public:
  explicit HoldButton(QWidget* parent = nullptr);
  explicit HoldButton(const QString& text, QWidget* parent = nullptr);
  // A held press ends with Closed.
  ~HoldButton() override;

  bool isHeld() const { return held_; }
  // Ends a held press with `why`; nothing when not held.
  void LetGo(hold::LetGo why);
  // Ends the held press of every hold button with `why` (UI thread); how
  // many were held.
  static int LetGoAll(hold::LetGo why);

 signals:
  void holdPressed();
  void holdReleased(hold::LetGo why);

 protected:
  bool event(QEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void keyReleaseEvent(QKeyEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;
  void hideEvent(QHideEvent* e) override;
  void changeEvent(QEvent* e) override;

 private:
  void Hold(QMouseEvent* e);
  void FocusMoved(QWidget* now);
  QWidget* Page();

  bool held_ = false;
  QMetaObject::Connection focusWatch_;
};
