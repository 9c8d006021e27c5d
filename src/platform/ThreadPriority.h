#pragma once
// Favours the calling thread with the scheduler as far as an unprivileged
// process may, for work whose timing counts more than its CPU time (a
// stream polled every few milliseconds on a busy machine). Nothing here
// needs a capability: where the process has one (it runs as root), only
// what the resource limits grant an ordinary user is taken, so the thread
// behaves as it would on a user's machine.
//
// In this order, each as far as the platform offers it:
//  - the timer slack of the thread is cut to a microsecond, so its timed
//    waits end when asked for, not up to 50 us later;
//  - a real-time priority when RLIMIT_RTPRIO grants one (the thread must
//    block between its bursts of work, as a reader on a line does);
//  - else a lower nice value when RLIMIT_NICE grants one, and a short
//    scheduler slice (Linux 6.12 on): a waking thread with a short slice
//    preempts the busy threads of the same core at once instead of at the
//    end of their slice.
// A failure of any step leaves the thread as it was; the result says what
// was taken.

#include <chrono>

namespace platform {

struct ThreadFavour {
  bool timerSlack = false;  // the slack was cut
  int realTimePriority = 0; // SCHED_FIFO priority taken, 0: none
  int nice = 0;             // the thread's nice value afterwards
  bool shortSlice = false;  // the slice was set
};

// `slice`: the scheduler slice asked for (0.1 to 100 ms).
ThreadFavour FavourCallingThread(std::chrono::microseconds slice = std::chrono::microseconds(500));

// The calling thread's timer slack cut to a microsecond for the life of the
// object, and the slack it had given back at its end: a timed wait under it
// ends when asked for, not up to 50 us (the default slack) later, which is
// much of a wait of a millisecond or two. A thread whose slack is that fine
// already is left as it is. One object belongs to the thread that made it.
class FineTimerSlack {
 public:
  FineTimerSlack();
  ~FineTimerSlack();
  FineTimerSlack(const FineTimerSlack&) = delete;
  FineTimerSlack& operator=(const FineTimerSlack&) = delete;

 private:
  unsigned long previous_ = 0;  // the slack to give back; 0: none was taken
};

}  // namespace platform
