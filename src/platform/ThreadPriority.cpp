#include "platform/ThreadPriority.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>

#include <sched.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace platform {

namespace {

// The first version of the kernel's scheduling attributes (48 bytes).
struct SchedAttr {
  uint32_t size = sizeof(SchedAttr);
  uint32_t policy = SCHED_OTHER;
  uint64_t flags = 0;
  int32_t nice = 0;
  uint32_t priority = 0;
  uint64_t runtimeNs = 0;  // the slice of a fair-scheduled thread
  uint64_t deadlineNs = 0;
  uint64_t periodNs = 0;
};
static_assert(sizeof(SchedAttr) == 48);

// The soft limit of `resource`, RLIM_INFINITY as given.
rlim_t SoftLimit(int resource) {
  rlimit r{};
  if (getrlimit(resource, &r) != 0) return 0;
  return r.rlim_cur;
}

// The highest SCHED_FIFO priority the limits grant (0: none). A stream
// reader needs no more than a low one over the fair threads.
int GrantedRealTime() {
  const rlim_t limit = SoftLimit(RLIMIT_RTPRIO);
  if (limit == 0) return 0;
  const int wanted = std::min(10, sched_get_priority_max(SCHED_FIFO));
  return limit == RLIM_INFINITY ? wanted : std::min<int>(wanted, static_cast<int>(limit));
}

// The lowest nice value the limits grant (20 - RLIMIT_NICE), and no lower
// than -5: enough to be woken ahead of ordinary work.
int GrantedNice() {
  const rlim_t limit = SoftLimit(RLIMIT_NICE);
  const int floor = limit == RLIM_INFINITY ? -20 : 20 - static_cast<int>(std::min<rlim_t>(limit, 40));
  return std::max(floor, -5);
}

constexpr unsigned long kFineSlackNs = 1000;

}  // namespace

FineTimerSlack::FineTimerSlack() {
  const int current = prctl(PR_GET_TIMERSLACK, 0, 0, 0, 0);
  if (current < 0 || static_cast<unsigned long>(current) <= kFineSlackNs) return;
  if (prctl(PR_SET_TIMERSLACK, kFineSlackNs, 0, 0, 0) == 0) previous_ = static_cast<unsigned long>(current);
}

FineTimerSlack::~FineTimerSlack() {
  // Never 0 here: that would set the thread's default, not its own.
  if (previous_ != 0) prctl(PR_SET_TIMERSLACK, previous_, 0, 0, 0);
}

ThreadFavour FavourCallingThread(std::chrono::microseconds slice) {
  ThreadFavour out;
  const pid_t tid = gettid();
  out.timerSlack = prctl(PR_SET_TIMERSLACK, kFineSlackNs, 0, 0, 0) == 0;

  if (const int rt = GrantedRealTime(); rt > 0) {
    sched_param p{};
    p.sched_priority = rt;
    if (sched_setscheduler(tid, SCHED_FIFO, &p) == 0) {
      out.realTimePriority = rt;
      return out;
    }
  }

  errno = 0;
  int nice = getpriority(PRIO_PROCESS, static_cast<id_t>(tid));
  if (errno != 0) nice = 0;
  if (const int granted = GrantedNice(); granted < nice && setpriority(PRIO_PROCESS, static_cast<id_t>(tid), granted) == 0)
    nice = granted;
  out.nice = nice;

  SchedAttr a;
  a.policy = SCHED_OTHER;
  a.nice = nice;
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(slice).count();
  a.runtimeNs = static_cast<uint64_t>(std::clamp<long long>(ns, 100'000, 100'000'000));
  out.shortSlice = syscall(SYS_sched_setattr, tid, &a, 0U) == 0;
  return out;
}

}  // namespace platform
