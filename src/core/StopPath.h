#pragma once
// The one stop path: every action that stops the drive goes through Send.
// A stop button (DEC STOP, FREE STOP, Servo OFF, a run's Stop, the forced
// IO's Exit), the toolbar's Stop, a hold's release and a page's close-time
// write (a servo switched off, forcing released, a forced STOP taken back)
// are each one Send, never a job of the page's own worker.
//
// - Send takes a stop's sequence at once (core/DriveSequence.h), on the
//   caller's thread: from then on the gate holds back every other request
//   and the stop's requests take the line right after the request on it.
//   A stop button's order cuts the running sequence short (its next
//   request is abandoned); a release or a close-time write cuts only the
//   work of the owner's own it names, and a hold's release lets its press
//   end first (StopOrder::after).
// - The stop's exchanges run on the program's one stop line, a thread of
//   its own that runs the stops one after another in the order they were
//   sent: a stop never waits behind a page's poll, a held press, a tick, a
//   message box a worker waits on, or a worker that takes no more work.
//   Nothing refuses or drops a stop: not a hold under way, a stop already
//   out, a wait in place, a modal dialog, the program leaving.
// - What the exchanges hand back runs on the owner's (UI) thread, in the
//   order the owner's stops were sent; the stop's sequence ends after it,
//   so the stop keeps the drive sequence until its writes are out. The
//   notices an exchange says (its result, its failure) show there too,
//   before its hand-back: no box holds the stop line, and so the stops and
//   take-backs after it, back.
// - The owner's polls run under its Poll: a stop of the owner cuts the poll
//   under way short, and so is one that starts before the stop's exchanges
//   ended; a stop of any owner that cuts the poll's read on the line does
//   too. A cut poll ends at its next exchange (DriveSequence::
//   EndPollIfCut), says and sends nothing more, and its result is dropped:
//   the poll goes on at its next tick.
// - An order's exchange owns what it uses (the link, shared state, taken
//   by value): the stop line keeps the order until it ran, whatever became
//   of the owner meanwhile, so where the path stands among the owner's
//   members decides nothing. What it hands back reaches the owner only
//   while the owner's path lives.
// - The destructor returns once every stop the owner sent has run (its
//   writes are out or failed), serving the UI thread's events meanwhile;
//   what they hand back afterwards is dropped. So an owner's close-time
//   writes reach the drive before the owner goes.
// - Queue sends from any thread (a worker's own stop: a watch that aborts,
//   a start that takes back what it set): the order runs on the stop line
//   too, after every stop sent before it, never inside the worker's job.
//   TakeBack is Queue for work that belongs to no owner.
//
// Without a Qt application (or, for Send, off the thread that made the
// path) the exchanges and what they hand back run in place, before Send
// returns.
//
//   drive::StopPath stops_;
//   stops_.Send({"servo off", [link] {
//     const int code = SwitchOff(link);               // the stop line's thread
//     return [this, code] { ShowServoOff(code); };    // the owner's thread
//   }});

#include "core/DriveSequence.h"
#include "platform/WorkMark.h"

#include <functional>
#include <memory>
#include <utility>

namespace drive {

// What a stop's exchanges hand back, run on the owner's thread (may be empty).
using StopDelivery = std::function<void()>;

struct StopOrder {
  const char* what = "stop";
  // The stop's exchanges, on the stop line's thread.
  std::function<StopDelivery()> exchange;
  // A stop button or the toolbar's Stop cuts the sequence running in the
  // program short; a hold's release and a close-time write do not.
  bool cutsRunning = true;
  // Work of the owner's own the stop cuts short besides.
  SequenceTag cuts{};
  // Work of the owner's own the stop comes after (a hold's press, which
  // ends before its release): the stop does not hold its requests back.
  // The exchange itself waits for that work's end.
  SequenceTag after{};
};

class StopPath {
 public:
  StopPath();
  ~StopPath();
  StopPath(const StopPath&) = delete;
  StopPath& operator=(const StopPath&) = delete;

  // Sends a stop (see the top of the file). Never refused.
  void Send(StopOrder order);
  // Any thread: sends a stop whose exchange runs on the stop line, after
  // every stop sent before this call (see the top of the file).
  void Queue(StopOrder order);
  // Stops sent whose hand-back has not run yet. Owner's thread.
  bool Pending() const;
  // Returns once every stop sent was handed back, serving the owner's
  // events meanwhile (tests, an owner that reads what its stops did).
  void Flush();
  // The owner goes: what its stops hand back is dropped from now on, and
  // this returns once every stop it sent has run (serving the UI thread's
  // events), as the destructor does. For an owner whose exchanges reach
  // its members: its destructor calls it first, before any member goes.
  void Close();

  // Worker thread: runs `poll` as work that a stop cuts short (see the top
  // of the file); its result is dropped (a default one returned) when it
  // was cut.
  template <class F>
  auto Poll(F&& poll) -> decltype(poll()) {
    const SequenceTag tag = BeginPoll();
    decltype(poll()) result{};
    try {
      tag.Run([&] { result = poll(); });
    } catch (const platform::WorkCut&) {
      EndPoll(tag);
      return {};
    }
    if (EndPoll(tag)) return {};
    return result;
  }

  struct Shared;

 private:
  SequenceTag BeginPoll();
  bool EndPoll(const SequenceTag& tag);  // true: it was cut short
  void Dispatch(StopOrder order, bool anyThread);

  std::shared_ptr<Shared> shared_;
};

// Any thread: a stop-kind write of work that has no path of its own (a
// start cut short that takes back what it set), on the stop line after
// every stop sent before this call. It cuts nothing unless the order says
// so; what it hands back runs on the UI thread.
void TakeBack(StopOrder order);

// TakeBack, and returns once its exchange ran (what it hands back runs on
// the UI thread later): for work that takes back what it set before it
// says anything. On the stop line (a stop's own exchange takes something
// back) the exchange runs at once, in place, which is its place on the
// line already; on the UI thread the wait serves its events.
void TakeBackNow(StopOrder order);

// Returns once every stop sent so far has ended (its exchanges ran, its
// hand-back too, its sequence given back), serving the UI thread's events
// (the leaving sequence's last step; tests). Once the window system is gone
// (platform::WindowSystemGone), once their exchanges ran.
void WaitForStops();
// Whether a stop was sent that has not ended.
bool StopsUnderWay();

}  // namespace drive
