#pragma once
// The calling thread's stack, for reports that say how a call came about.
//
// Taking a stack (its return addresses) is quick and may be done anywhere,
// the UI thread too. Naming its frames is slow: it reads the symbol tables
// and may start a line-table reader, which on a large program with line
// tables takes a good part of a second. Code on the UI thread takes the
// stack there and has it named on another thread:
//
//   platform::NameStackAside(platform::CaptureStack(), [](const std::string& names) { Log(names); });

#include <functional>
#include <string>
#include <vector>

namespace platform {

// Return addresses, innermost first, as backtrace() gives them.
using RawStack = std::vector<void*>;

// The calling thread's return addresses, innermost first: the caller's
// own frame first, or the frame `skip` frames further out.
RawStack CaptureStack(int skip = 0);

// The frames of `stack`, innermost first, one a line (indented by four
// spaces) with its function and, where the build has line tables, its file
// and line (a sanitizer's symbolizer where the build has one, else
// platform/FrameNames.h); a frame where functions were inlined gives a
// line for each. Any thread; slow (see above).
std::string NameStack(const RawStack& stack);

// Both in one: the calling thread's stack named, as CaptureStack(skip)
// takes it. Only where the caller waits for the names anyway.
std::string CallingStack(int skip = 0);

// Names `stack` on a thread of Qt's pool and gives the names to `named`
// there; returns at once. `stack` and `named` reach that thread through a
// queue under a std::mutex, a hand-over the thread checker sees (Qt's pool
// hands its work on by a lock of its own, which the checker does not see
// when Qt is not built with it). An exception `named` lets out is caught
// there (platform/WorkerFailure.h).
void NameStackAside(RawStack stack, std::function<void(const std::string& names)> named);

}  // namespace platform
