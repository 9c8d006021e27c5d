// The timed mutexes: a bounded lock gives up while another thread holds it
// and gets it once that thread lets go; the recursive one lets its holder
// take it again and goes free after as many unlocks.
#include "platform/TimedMutex.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <future>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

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

// Whether another thread gets the lock without waiting.
template <typename M>
bool OtherThreadTakes(M& m) {
  return std::async(std::launch::async, [&] {
           const bool ok = m.try_lock();
           if (ok) m.unlock();
           return ok;
         }).get();
}

TEST(TimedMutex, RecursiveHolderTakesItAgainAndLetsGoAfterAsManyUnlocks) {
  // How the holder takes it again: each way must count.
  const std::vector<std::pair<const char*, std::function<bool(platform::RecursiveTimedMutex&)>>> again = {
      {"lock", [](platform::RecursiveTimedMutex& m) { m.lock(); return true; }},
      {"try_lock", [](platform::RecursiveTimedMutex& m) { return m.try_lock(); }},
      // A bound that could never pass in a test: the holder must not wait.
      {"try_lock_for", [](platform::RecursiveTimedMutex& m) { return m.try_lock_for(1h); }},
  };
  for (const auto& [name, take] : again) {
    SCOPED_TRACE(name);
    platform::RecursiveTimedMutex m;
    m.lock();
    ASSERT_TRUE(take(m));
    EXPECT_FALSE(OtherThreadTakes(m));
    m.unlock();
    EXPECT_FALSE(OtherThreadTakes(m)) << "free after one unlock of two locks";
    m.unlock();
    EXPECT_TRUE(OtherThreadTakes(m));
  }
  // The plain one is not taken again by its holder.
  platform::TimedMutex plain;
  std::lock_guard held(plain);
  EXPECT_FALSE(plain.try_lock());
}

TEST(TimedMutex, RecursiveOneExcludesOtherHolders) {
  platform::RecursiveTimedMutex m;
  int counter = 0;
  auto add = [&] {
    for (int i = 0; i < 2000; ++i) {
      std::lock_guard outer(m);
      std::unique_lock inner(m, 60s);
      ASSERT_TRUE(inner.owns_lock());
      ++counter;
    }
  };
  std::thread a(add), b(add);
  a.join();
  b.join();
  EXPECT_EQ(counter, 4000);
}

}  // namespace
