#pragma once
// What happens when work on a thread of the program's own lets an exception
// out: the program does not end on the spot (std::terminate), it leaves as
// it does when asked to end, so that the close-time writes still reach the
// drive, and then ends with a failure status.
//
// Every thread the program starts runs its work through RunCatching (the
// worker runner's jobs, and so every periodic worker; the stop line). An
// exception that comes out is written on the error output at once, with
// where it came from, and the handler set with OnWorkerFailure runs on the
// UI thread (the main window's leaving). The program's end then reports
// the failure (WorkerFailed: its status is not 0).
//
//   platform::OnWorkerFailure([frame] { frame->QuitAsked(); });
//   ...
//   return platform::WorkerFailed() ? EXIT_FAILURE : rc;

#include <functional>

namespace platform {

// Runs `work`; an exception it lets out is reported as above (`where`
// names the thread's work in the report). Any thread.
void RunCatching(const char* where, const std::function<void()>& work);

// The UI thread's part of a worker's failure (nullptr: none); returns the
// one set before. Without one the program ends at once with a failure
// status once the report was written.
std::function<void()> OnWorkerFailure(std::function<void()> handler);

// Whether a worker's exception was reported since the program started.
bool WorkerFailed();

}  // namespace platform
