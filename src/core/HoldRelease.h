#pragma once
// Why a press-and-hold ended. The hold button of the control kit says which
// way the user let go; the hold sequence of the page engine takes it with
// the release and tells it back with the release's outcome.

namespace hold {

// What the drive sequence of a press says it is (drive::DriveSequence's
// Running()): from the press until its stop was sent.
inline constexpr const char* kSequenceName = "hold";

enum class LetGo {
  ButtonUp,   // the mouse button came up (on the button or anywhere else)
  GrabLost,   // the button lost the mouse: the release went elsewhere
  FocusLost,  // the focus left the button or its page, or the window was deactivated
  Hidden,     // the button (or its page) was hidden
  Disabled,   // the button was disabled while held: its release could not arrive
  Closed,     // the button or its page went away
};

inline const char* LetGoName(LetGo why) {
  switch (why) {
    case LetGo::ButtonUp: return "button up";
    case LetGo::GrabLost: return "grab lost";
    case LetGo::FocusLost: return "focus lost";
    case LetGo::Hidden: return "hidden";
    case LetGo::Disabled: return "disabled";
    case LetGo::Closed: return "closed";
  }
  return "?";
}

}  // namespace hold
