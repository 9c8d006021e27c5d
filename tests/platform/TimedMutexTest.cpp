// The timed mutex: a bounded lock gives up while another thread holds it
// and gets it once that thread lets go.
#include "platform/TimedMutex.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <mutex>
#include <thread>

namespace {

using namespace std::chrono_literals;

TEST(TimedMutex, BoundedLockWaitsForTheHolder) {
  platform::TimedMutex m;
  std::unique_lock held(m);
  EXPECT_FALSE(m.try_lock());
  // The time-out is what this checks: a short one.
  EXPECT_FALSE(std::async(std::launch::async, [&] { return m.try_lock_for(20ms); }).get());
  EXPECT_FALSE(std::async(std::launch::async, [&] {
                 return m.try_lock_until(std::chrono::steady_clock::now() + 5ms);
               }).get());

  // A waiter with a long bound gets the lock as soon as it is let go.
  std::atomic<bool> waiting{false};
  auto got = std::async(std::launch::async, [&] {
    waiting = true;
    const bool ok = m.try_lock_for(60s);
    if (ok) m.unlock();
    return ok;
  });
  while (!waiting) std::this_thread::yield();
  held.unlock();
  EXPECT_TRUE(got.get());

  // unique_lock with a duration, as the DTU link's users take it.
  std::unique_lock timed(m, 60s);
  EXPECT_TRUE(timed.owns_lock());
}

TEST(TimedMutex, ExcludesOtherHolders) {
  platform::TimedMutex m;
  int counter = 0;
  auto add = [&] {
    for (int i = 0; i < 2000; ++i) {
      std::lock_guard l(m);
      ++counter;
    }
  };
  std::thread a(add), b(add);
  a.join();
  b.join();
  EXPECT_EQ(counter, 4000);
}

}  // namespace
