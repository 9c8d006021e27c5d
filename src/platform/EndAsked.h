#pragma once
// The program was asked to end from outside (a quit signal: SIGTERM, SIGHUP,
// SIGINT). The signal's handler notes it itself, before the event loop gets
// to read the signal, so that work running on threads of its own (the
// oscilloscope's capture and stream runs) ends at once with the writes its
// page's close would make, rather than going on with its polls and re-arms
// until the UI thread, perhaps busy drawing, reaches that close. Noting it
// is async-signal-safe.

namespace platform {

void NoteEndAsked();
bool EndAsked();
// Tests: the program goes on.
void ForgetEndAsked();

}  // namespace platform
