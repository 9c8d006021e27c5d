#pragma once
// The calling thread's stack, for reports that say how a call came about.
//
// Taking a stack (its return addresses) is quick and may be done anywhere,
// the UI thread too. Naming its frames is slow: it reads the symbol tables
// and may start a line-table reader, which on a large program with line
// tables takes a good part of a second. Code on the UI thread takes the
// stack there and names it on another thread:
//
//   platform::RawStack stack = platform::CaptureStack();
//   QThreadPool::globalInstance()->start([stack] { Log(platform::NameStack(stack)); });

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

}  // namespace platform
