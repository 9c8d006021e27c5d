#include "CommTestSupport.h"

#include "support/DirectExchanges.h"

#include "core/DriveSequence.h"
#include "core/StopPath.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <optional>
#include <thread>

// The tests of the links, the register operations and the drive commands
// call them on their main thread themselves.
VELMORA_TESTS_EXCHANGE_DIRECTLY();

namespace commtest {

std::string Hex(const std::vector<uint8_t>& bytes) {
  std::string s;
  char b[4];
  for (uint8_t v : bytes) {
    std::snprintf(b, sizeof b, "%02X ", v);
    s += b;
  }
  return s;
}

bool WaitFor(const std::function<bool()>& done, int ms) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!done()) {
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

std::vector<StopBehindReadCase> StopBehindReadCases() {
  using Owner = StopBehindReadCase::Owner;
  std::vector<StopBehindReadCase> cases;
  for (const uint8_t language : {0, 1}) {
    for (const bool cuts : {true, false}) {
      cases.push_back({"a sequence's read", Owner::Sequence, cuts, language});
      cases.push_back({"a poll's read", Owner::Poll, cuts, language});
      cases.push_back({"a read of no sequence", Owner::Bare, cuts, language});
    }
  }
  return cases;
}

StopBehindReadOutcome RunStopBehindRead(const StopBehindReadCase& c, const StopBehindRead& s, int waitMs,
                                        const std::function<void()>& release) {
  using Owner = StopBehindReadCase::Owner;
  drive::DriveSequence& owner = drive::DriveSequence::Instance();
  owner.ResetForTests();
  g_LanguageType = c.language;
  StopBehindReadOutcome out;
  drive::Sequence sequence;
  drive::SequenceTag tag;
  if (c.owner == Owner::Sequence) {
    sequence = owner.TryAcquire("upload");
    tag = sequence.Tag();
  }
  // A poll reads as a page's poll does, one read a tick, each under the
  // owner's stop path: a tick whose read was cut is skipped, no code.
  drive::StopPath polls;
  const auto read = [&]() -> int {
    if (c.owner != Owner::Poll) return s.read().code;
    return polls.Poll([&] { return std::optional<int>(s.read().code); }).value_or(StopBehindReadOutcome::kSkipped);
  };
  std::atomic<bool> readEnded{false};
  std::atomic<bool> goOn{false};
  std::thread reader([&] {
    tag.Run([&] {
      out.readCode = read();
      readEnded = true;
      while (!goOn.load()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
      out.again = read();
    });
  });
  out.readArrived = WaitFor(s.readArrived, waitMs);
  std::thread stopper;
  if (out.readArrived) {
    stopper = std::thread([&] {
      drive::Sequence stop = owner.Stop("stop", c.stopPress);
      stop.Bind(s.stop)();
    });
    out.stopArrived = WaitFor(s.stopArrived, waitMs);
  }
  release();
  if (stopper.joinable()) stopper.join();
  WaitFor([&] { return readEnded.load(); }, 4 * waitMs);
  out.cut = c.owner == Owner::Poll ? out.readCode == StopBehindReadOutcome::kSkipped : tag.Cut();
  goOn = true;
  reader.join();
  sequence.Release();
  owner.ResetForTests();
  g_LanguageType = 0;
  return out;
}

void ExpectTheStopWentFirst(const StopBehindReadCase& c, const StopBehindReadOutcome& o) {
  using Owner = StopBehindReadCase::Owner;
  ASSERT_TRUE(o.readArrived);
  EXPECT_TRUE(o.stopArrived) << "the stop waited for the read on the line";
  EXPECT_NE(o.readCode, 0);
  // Whatever the stop: a sequence whose read it cut ends; a poll skips the
  // cut read (no failure to act on) and its next tick reads; a read of no
  // work is a failed read, and the thread's next read goes.
  EXPECT_EQ(o.cut, c.owner != Owner::Bare);
  if (c.owner == Owner::Poll) EXPECT_EQ(o.readCode, StopBehindReadOutcome::kSkipped) << "the cut poll reports no failed read";
  if (c.owner == Owner::Sequence) EXPECT_NE(o.again, 0) << "the cut sequence reads no more";
  else EXPECT_EQ(o.again, 0) << "the owner's next read goes after the stop";
}

}  // namespace commtest
