#include "CommTestSupport.h"

#include "support/DirectExchanges.h"

#include "core/DriveSequence.h"

#include <atomic>
#include <chrono>
#include <cstdio>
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
  } else if (c.owner == Owner::Poll) {
    tag = owner.PollTag("poll");
  }
  std::atomic<bool> readEnded{false};
  std::atomic<bool> goOn{false};
  std::thread reader([&] {
    tag.Run([&] {
      out.readCode = s.read().code;
      readEnded = true;
      while (!goOn.load()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
      out.again = s.read().code;
    });
  });
  out.readArrived = WaitFor(s.readArrived, waitMs);
  std::thread stopper;
  if (out.readArrived) {
    stopper = std::thread([&] {
      drive::Sequence stop = owner.Stop("stop", c.cutsRunning);
      stop.Bind(s.stop)();
    });
    out.stopArrived = WaitFor(s.stopArrived, waitMs);
  }
  release();
  if (stopper.joinable()) stopper.join();
  WaitFor([&] { return readEnded.load(); }, 4 * waitMs);
  out.cut = tag.Cut();
  goOn = true;
  reader.join();
  sequence.Release();
  owner.ResetForTests();
  g_LanguageType = 0;
  return out;
}

void ExpectTheStopWentFirst(const StopBehindReadCase& c, const StopBehindReadOutcome& o) {
  ASSERT_TRUE(o.readArrived);
  EXPECT_TRUE(o.stopArrived) << "the stop waited for the read on the line";
  EXPECT_NE(o.readCode, 0);
  const bool ended = c.owner == StopBehindReadCase::Owner::Sequence && c.cutsRunning;
  EXPECT_EQ(o.cut, ended);
  if (ended) EXPECT_NE(o.again, 0) << "the cut sequence reads no more";
  else EXPECT_EQ(o.again, 0) << "the owner's next read goes after the stop";
}

}  // namespace commtest
