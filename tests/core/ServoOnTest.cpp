// Servo ON ownership: one module at a time holds the drive, a claim tests
// the other holders and takes the caller's flag in one step, only the claim
// clears its flag, and the project reset clears every flag without letting
// an old claim clear a newer one.
#include "core/ServoOn.h"

#include "core/Interlocks.h"
#include "core/RuntimeFlags.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <barrier>
#include <optional>
#include <thread>
#include <vector>

namespace {

using runtime::ClaimServoOn;
using runtime::Lock;
using runtime::ServoOnClaim;
using runtime::ServoOnHolder;

constexpr std::array<ServoOnHolder, 4> kHolders = {ServoOnHolder::Jog, ServoOnHolder::MultiStep,
                                                   ServoOnHolder::MotorTune, ServoOnHolder::Homing};

// The four flags as the interlocks see them, in holder order.
std::array<bool, 4> HolderFacts() {
  const runtime::Interlocks f = runtime::TakeInterlocks();
  return {f.jogServoOn, f.multiStepServoOn, f.motorTuneServoOn, f.homingServoOn};
}

std::array<bool, 4> Only(std::optional<ServoOnHolder> holder) {
  std::array<bool, 4> facts{};
  if (holder) facts[static_cast<std::size_t>(*holder)] = true;
  return facts;
}

class ServoOnTest : public ::testing::Test {
 protected:
  void SetUp() override { runtime::ResetRuntimeState(); }
  void TearDown() override { runtime::ResetRuntimeState(); }
};

TEST_F(ServoOnTest, AClaimIsRefusedByAnotherHolderAndByARunningHomingWhereItsFamilySays) {
  // What stands before the claim: a module holding Servo ON, or a homing
  // run alone (as the homing module's flag reads while it is being cleared).
  enum Before { JogHolds, MultiStepHolds, TuneHolds, HomingHolds, HomingRuns, Nothing };
  struct Row {
    ServoOnHolder claimer;
    // The refusal for each of the `Before` columns; nullopt: granted.
    std::array<std::optional<Lock>, 6> refusal;
  } rows[] = {
      {ServoOnHolder::Jog,
       {std::nullopt, Lock::MultiStepServoOn, Lock::MotorTuneServoOn, Lock::HomingServoOn, Lock::HomingRun,
        std::nullopt}},
      {ServoOnHolder::MultiStep,
       {Lock::JogServoOn, std::nullopt, Lock::MotorTuneServoOn, Lock::HomingServoOn, std::nullopt, std::nullopt}},
      {ServoOnHolder::MotorTune,
       {Lock::JogServoOn, Lock::MultiStepServoOn, std::nullopt, Lock::HomingServoOn, Lock::HomingRun, std::nullopt}},
      {ServoOnHolder::Homing,
       {Lock::JogServoOn, Lock::MultiStepServoOn, Lock::MotorTuneServoOn, std::nullopt, std::nullopt, std::nullopt}},
  };
  for (const Row& r : rows) {
    for (int before = JogHolds; before <= Nothing; ++before) {
      SCOPED_TRACE(testing::Message() << "claimer " << static_cast<int>(r.claimer) << ", before " << before);
      runtime::ResetRuntimeState();
      ServoOnClaim earlier;
      std::optional<ServoOnHolder> holderBefore;
      if (before <= HomingHolds) {
        holderBefore = kHolders[static_cast<std::size_t>(before)];
        runtime::ServoOnRequest first = ClaimServoOn(*holderBefore);
        ASSERT_TRUE(first.Granted());
        earlier = std::move(first.claim);
      } else if (before == HomingRuns) {
        g_HomingRunning = 1;
      }

      runtime::ServoOnRequest req = ClaimServoOn(r.claimer);
      const std::optional<Lock> expected = r.refusal[static_cast<std::size_t>(before)];
      EXPECT_EQ(req.refusedBy, expected);
      EXPECT_EQ(req.Granted(), !expected);
      EXPECT_EQ(req.claim.Held(), !expected);
      if (expected) {
        // A refused claim leaves every flag as it was.
        EXPECT_EQ(HolderFacts(), Only(holderBefore));
        EXPECT_EQ(req.claim.Holder(), std::nullopt);
      } else {
        // Granted: the claimer's flag is set; a module claiming again holds
        // through its new claim only.
        EXPECT_EQ(HolderFacts()[static_cast<std::size_t>(r.claimer)], true);
        EXPECT_EQ(req.claim.Holder(), r.claimer);
        if (holderBefore == r.claimer) {
          EXPECT_FALSE(earlier.Held());
        }
      }
    }
  }
}

TEST_F(ServoOnTest, OnlyTheClaimClearsItsFlag) {
  runtime::ServoOnRequest jog = ClaimServoOn(ServoOnHolder::Jog);
  ASSERT_TRUE(jog.Granted());
  EXPECT_EQ(g_JogServoOn.load(), 1);

  // Refused claims, empty claims and claims moved from clear nothing.
  for (ServoOnHolder other : {ServoOnHolder::MultiStep, ServoOnHolder::MotorTune, ServoOnHolder::Homing}) {
    runtime::ServoOnRequest refused = ClaimServoOn(other);
    EXPECT_EQ(refused.refusedBy, Lock::JogServoOn);
    refused.claim.Release();
  }
  ServoOnClaim empty;
  empty.Release();
  ServoOnClaim moved = std::move(jog.claim);
  jog.claim.Release();  // NOLINT(bugprone-use-after-move): the moved-from claim is empty
  EXPECT_FALSE(jog.claim.Held());
  EXPECT_EQ(g_JogServoOn.load(), 1);
  EXPECT_TRUE(moved.Held());

  // Assigning over a held claim gives its flag back; so does destruction.
  moved = ServoOnClaim{};
  EXPECT_EQ(g_JogServoOn.load(), 0);
  {
    runtime::ServoOnRequest tune = ClaimServoOn(ServoOnHolder::MotorTune);
    ASSERT_TRUE(tune.Granted());
    EXPECT_EQ(g_MotorTuneServoOn.load(), 1);
  }
  EXPECT_EQ(g_MotorTuneServoOn.load(), 0);
  EXPECT_TRUE(ClaimServoOn(ServoOnHolder::Homing).Granted());
}

TEST_F(ServoOnTest, TheProjectResetClearsEveryFlagAndOldClaimsStayClear) {
  runtime::ServoOnRequest homing = ClaimServoOn(ServoOnHolder::Homing);
  ASSERT_TRUE(homing.Granted());
  ASSERT_TRUE(runtime::SetHomingRunning(homing.claim, true));
  EXPECT_TRUE(runtime::TakeInterlocks().homingRunning);

  runtime::ResetRuntimeState();
  EXPECT_EQ(HolderFacts(), Only(std::nullopt));
  EXPECT_EQ(g_HomingRunning.load(), 0);
  EXPECT_FALSE(homing.claim.Held());
  // The old claim can no longer start a homing run.
  EXPECT_FALSE(runtime::SetHomingRunning(homing.claim, true));
  EXPECT_EQ(g_HomingRunning.load(), 0);

  // The module takes the servo again after the reset; its old claim going
  // away later leaves the new one standing.
  runtime::ServoOnRequest again = ClaimServoOn(ServoOnHolder::Homing);
  ASSERT_TRUE(again.Granted());
  ASSERT_TRUE(runtime::SetHomingRunning(again.claim, true));
  homing.claim.Release();
  EXPECT_TRUE(again.claim.Held());
  EXPECT_EQ(g_HomingServoOn.load(), 1);
  EXPECT_EQ(g_HomingRunning.load(), 1);
  EXPECT_EQ(ClaimServoOn(ServoOnHolder::Jog).refusedBy, Lock::HomingServoOn);
}

TEST_F(ServoOnTest, OnlyTheHeldHomingClaimRunsHomingAndItsReleaseEndsTheRun) {
  runtime::ServoOnRequest jog = ClaimServoOn(ServoOnHolder::Jog);
  ASSERT_TRUE(jog.Granted());
  EXPECT_FALSE(runtime::SetHomingRunning(jog.claim, true));
  EXPECT_FALSE(runtime::SetHomingRunning(ServoOnClaim{}, true));
  EXPECT_EQ(g_HomingRunning.load(), 0);
  jog.claim.Release();

  runtime::ServoOnRequest homing = ClaimServoOn(ServoOnHolder::Homing);
  ASSERT_TRUE(homing.Granted());
  ASSERT_TRUE(runtime::SetHomingRunning(homing.claim, true));
  // A completed run keeps the flag until the module lets go of the servo.
  EXPECT_EQ(ClaimServoOn(ServoOnHolder::MotorTune).refusedBy, Lock::HomingServoOn);
  homing.claim.Release();
  EXPECT_EQ(g_HomingRunning.load(), 0);
  EXPECT_EQ(g_HomingServoOn.load(), 0);
  EXPECT_FALSE(runtime::SetHomingRunning(homing.claim, true));
  EXPECT_TRUE(ClaimServoOn(ServoOnHolder::Jog).Granted());
}

// A write that failed but may have reached the drive (no reply) may have
// switched the servo on: the module keeps it, to switch it off at its end.
TEST_F(ServoOnTest, SwitchingOnHoldsTheServoDuringTheWriteAndGivesItBackWhenTheWriteFails) {
  struct Row {
    const char* name;
    std::optional<ServoOnHolder> heldBefore;
    int writeResult;
    bool inDoubt;  // the write's failure may have reached the drive
    bool writes;   // the write runs
    std::optional<Lock> refusedBy;
    bool holdsAfter;
  } rows[] = {
      {"written", std::nullopt, 0, false, true, std::nullopt, true},
      {"write failed", std::nullopt, 5, false, true, std::nullopt, false},
      {"write in doubt", std::nullopt, 1, true, true, std::nullopt, true},
      {"another module holds", ServoOnHolder::Homing, 0, false, false, Lock::HomingServoOn, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    runtime::ResetRuntimeState();
    ServoOnClaim before;
    if (r.heldBefore) before = std::move(ClaimServoOn(*r.heldBefore).claim);

    int writes = 0;
    std::vector<std::optional<Lock>> refusalsDuringWrite;
    runtime::ServoOnRequest req = runtime::SwitchServoOn(ServoOnHolder::Jog, [&] {
      ++writes;
      // While the write is on its way the jog module already holds the
      // servo: no other module gets it.
      EXPECT_EQ(g_JogServoOn.load(), 1);
      for (ServoOnHolder other : {ServoOnHolder::MultiStep, ServoOnHolder::MotorTune, ServoOnHolder::Homing}) {
        refusalsDuringWrite.push_back(ClaimServoOn(other).refusedBy);
      }
      return runtime::ServoOnWrite{r.writeResult, r.inDoubt};
    });
    EXPECT_EQ(writes, r.writes ? 1 : 0);
    if (r.writes) {
      EXPECT_EQ(refusalsDuringWrite, std::vector<std::optional<Lock>>(3, Lock::JogServoOn));
    }
    EXPECT_EQ(req.refusedBy, r.refusedBy);
    EXPECT_EQ(req.writeResult, r.writes ? r.writeResult : 0);
    EXPECT_EQ(req.Granted(), r.writes && r.writeResult == 0);
    EXPECT_EQ(req.inDoubt, r.inDoubt);
    EXPECT_EQ(req.MayBeOn(), r.holdsAfter);
    EXPECT_EQ(req.claim.Held(), r.holdsAfter);
    EXPECT_EQ(g_JogServoOn.load(), r.holdsAfter ? 1 : 0);
    // After a failed write another module may take the servo.
    if (!r.holdsAfter && !r.heldBefore) {
      EXPECT_TRUE(ClaimServoOn(ServoOnHolder::MotorTune).Granted());
    }
  }
}

TEST_F(ServoOnTest, ModulesRacingForServoOnLeaveExactlyOneHolder) {
  // The four modules claim at the same moment, round after round. A test
  // and a set that another claim can slip between lets two modules win.
  constexpr int kRounds = 1000;
  constexpr std::size_t kN = kHolders.size();
  std::barrier sync(static_cast<std::ptrdiff_t>(kN));
  std::array<std::array<std::optional<Lock>, kN>, kRounds> refusals{};
  std::array<std::array<bool, kN>, kRounds> granted{};
  std::array<std::array<bool, 4>, kRounds> factsAfter{};

  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < kN; ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < kRounds; ++round) {
        sync.arrive_and_wait();  // start together
        runtime::ServoOnRequest req = ClaimServoOn(kHolders[t]);
        granted[round][t] = req.Granted();
        refusals[round][t] = req.refusedBy;
        sync.arrive_and_wait();  // every claim is in
        if (t == 0) factsAfter[round] = HolderFacts();
        sync.arrive_and_wait();  // the flags were read; the winner lets go
        req.claim.Release();
        sync.arrive_and_wait();
      }
    });
  }
  for (std::thread& th : threads) th.join();

  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE(round);
    std::optional<std::size_t> winner;
    for (std::size_t t = 0; t < kN; ++t) {
      if (!granted[round][t]) continue;
      EXPECT_FALSE(winner) << "two winners";
      winner = t;
    }
    ASSERT_TRUE(winner);
    // Each loser names the winner; only the winner's flag was set.
    for (std::size_t t = 0; t < kN; ++t) {
      if (t != *winner) {
        EXPECT_EQ(refusals[round][t], runtime::LockOfHolder(kHolders[*winner]));
      }
    }
    EXPECT_EQ(factsAfter[round], Only(kHolders[*winner]));
  }
  EXPECT_EQ(HolderFacts(), Only(std::nullopt));
}

}  // namespace
