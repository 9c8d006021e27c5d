#pragma once
// A page's watch over a drive operation that goes on after a plan wrote its
// start (an identification): widget-free, it polls the drive on a worker of
// its own and tells its owner once how the operation ended. The view shows
// it as a modal step between two plans (Plan::watch): a waiting dialog whose
// only way out is the operation's end or a Cancel, and whose acceptance
// (Completed) runs the plan of Plan::then. The page keeps the watch until
// it goes (Close): a stop of the watch's own that did not reach the drive
// stopped nothing, and the operation is still owed its stop.

#include <functional>

namespace pages {

class PageWatch {
 public:
  enum class End {
    Completed,       // the drive finished: the next plan runs
    Aborted,         // the watch stopped the drive (a failed poll, a state it should not be in)
    ConnectionLost,  // no drive any more: nothing was sent
    Cancelled,       // the user cancelled: the drive was told to stop (which it may have refused)
    Stopped,         // a stop press of the program reached the drive: the watch took back what the
                     // operation set, and wrote no stop of its own over it
  };
  virtual ~PageWatch() = default;
  // Owner thread: starts watching; `ended` runs once, on the owner thread.
  virtual void Start(std::function<void(End)> ended) = 0;
  // Owner thread: the user's Cancel (the stop command, then End::Cancelled);
  // nothing once the watch ended. (An operation whose watch never started
  // is stopped by its plan's Plan::stopOperation.)
  virtual void Cancel() = 0;
  // Owner thread: the page goes. The watching ends; an operation the drive
  // may still run after the watch ended (its own stop did not reach the
  // drive, and no stop press did since) is stopped as an ending stops it
  // (OperationStop::Ending), after the stops sent before. A watch whose
  // operation cannot outlive it does nothing.
  virtual void Close() {}
};

}  // namespace pages
