// The favour a thread asks of the scheduler takes only what the resource
// limits grant an ordinary user, also in a process that could take more
// (one running as root): no real-time priority and no lower nice value
// without a limit that grants them, the grant's bound when one does.
#include "platform/ThreadPriority.h"

#include <gtest/gtest.h>

#include <sched.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <thread>

namespace {

struct ThreadSeen {
  platform::ThreadFavour favour;
  int policy = -1;
  int priority = -1;
  int nice = 0;
};

// Runs FavourCallingThread on a thread of its own (its priority is the
// thread's, not the process's) and reads what the thread got.
ThreadSeen FavourOnAThreadOfItsOwn() {
  ThreadSeen seen;
  std::thread t([&seen] {
    seen.favour = platform::FavourCallingThread();
    seen.policy = sched_getscheduler(0);
    sched_param p{};
    sched_getparam(0, &p);
    seen.priority = p.sched_priority;
    seen.nice = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
  });
  t.join();
  return seen;
}

// Sets the soft limits for the life of the object.
class SchedSoftLimits {
 public:
  SchedSoftLimits() {
    getrlimit(RLIMIT_RTPRIO, &rt_);
    getrlimit(RLIMIT_NICE, &nice_);
  }
  ~SchedSoftLimits() {
    setrlimit(RLIMIT_RTPRIO, &rt_);
    setrlimit(RLIMIT_NICE, &nice_);
  }
  // False when the process may not set them.
  bool Set(rlim_t rt, rlim_t nice) {
    rlimit a = rt_, b = nice_;
    a.rlim_cur = rt;
    b.rlim_cur = nice;
    return setrlimit(RLIMIT_RTPRIO, &a) == 0 && setrlimit(RLIMIT_NICE, &b) == 0;
  }

 private:
  rlimit rt_{}, nice_{};
};

TEST(ThreadPriority, TakesOnlyWhatTheLimitsGrant) {
  const int processNice = getpriority(PRIO_PROCESS, 0);
  struct Case {
    const char* what;
    rlim_t rtLimit, niceLimit;
    int policy;      // the thread's afterwards
    int rtPriority;  // taken
    int nice;        // the thread's afterwards; 99: the process's
  } cases[] = {
      {"nothing granted", 0, 0, SCHED_OTHER, 0, 99},
      {"nice down to -5 granted", 0, 25, SCHED_OTHER, 0, -5},
      {"nice down to 2 granted", 0, 18, SCHED_OTHER, 0, 2},
      {"a real-time priority of 5 granted", 5, 0, SCHED_FIFO, 5, 99},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SchedSoftLimits limits;
    // Raising a soft limit past the hard one needs a privilege.
    if (!limits.Set(c.rtLimit, c.niceLimit)) continue;
    const int expectedNice = c.nice == 99 ? processNice : std::min(c.nice, processNice);
    const ThreadSeen seen = FavourOnAThreadOfItsOwn();
    if (c.policy == SCHED_FIFO && seen.policy == SCHED_OTHER) {
      // The platform may refuse real-time threads whatever the limit (a
      // container without real-time time): the thread then stays fair.
      EXPECT_EQ(seen.favour.realTimePriority, 0);
      continue;
    }
    EXPECT_EQ(seen.policy, c.policy);
    EXPECT_EQ(seen.favour.realTimePriority, c.rtPriority);
    EXPECT_EQ(seen.priority, c.rtPriority);
    if (c.policy == SCHED_OTHER) {
      EXPECT_EQ(seen.nice, expectedNice);
      EXPECT_EQ(seen.favour.nice, expectedNice);
    }
  }
}

// A fine timer slack lasts as long as its guard: a thread with a coarser
// slack gets a microsecond under it and its own slack back after it (not
// the default slack), and a thread that already has one as fine or finer
// keeps it throughout.
TEST(ThreadPriority, FineTimerSlackLastsAsLongAsItsGuard) {
  struct Case {
    unsigned long before;  // the thread's own slack, ns
    unsigned long under;   // under the guard
  } cases[] = {{123457, 1000}, {50000, 1000}, {1001, 1000}, {1000, 1000}, {400, 400}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.before);
    long under = -1, after = -1;
    std::thread t([&] {
      ASSERT_EQ(prctl(PR_SET_TIMERSLACK, c.before, 0, 0, 0), 0);
      {
        platform::FineTimerSlack fine;
        under = prctl(PR_GET_TIMERSLACK, 0, 0, 0, 0);
      }
      after = prctl(PR_GET_TIMERSLACK, 0, 0, 0, 0);
    });
    t.join();
    EXPECT_EQ(under, static_cast<long>(c.under));
    EXPECT_EQ(after, static_cast<long>(c.before));
  }
}

}  // namespace
