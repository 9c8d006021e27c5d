#pragma once
// The register part of a plan: the steps that talk to the drive, run over
// the register operations from a snapshot the page model took on the UI
// thread (PlanInput), with what they read staged in the result. The runner
// touches no page state, no project field and no saved page text, so it may
// run on a worker while the UI thread saves the project; the page model
// commits the result on the UI thread (SettingPage::Finish).
//
// A plan is its page steps (the checks and commits of the entries:
// Op::DashCheck, EmptyCheck, Validate, CheckRanges, StoreLists), run by
// the page model on the UI thread, followed by its register steps (Read,
// Write, RunState, ReadVariable, Hook, Done, IfConnected), run here; lock
// and connection steps may stand in either part (they test a snapshot of
// the facts), and so may Op::MarkModified (in the register part it is
// noted, and the commit marks the project). Messages go through the
// message service, which shows a worker's message on the UI thread.
//
// A plan that fails after it changed something puts it back: the take-back
// of each write marked TakenBackBy that went out (the last first), and the
// steps marked EvenAfterFailure that follow the failure. Put-backs are
// stops: they go through the stop path (core/StopPath.h), never refused at
// the gate (the plan's own requests are, once a stop or a close cut it),
// cutting the read on the line, on the stop line after the stops sent
// before (a stop that cut the plan among them), whatever becomes of the
// page meanwhile. A take-back that stops the drive (StoppedBy) is left out
// when a stop press that cut the plan reached the drive.

#include "pages/engine/model/Locks.h"
#include "pages/engine/model/PageDescriptor.h"
#include "pages/engine/model/ValueCodec.h"

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace comm {
class IRegisterLink;
}

namespace pages {

enum class Outcome {
  Done,          // every step succeeded (uploads: values committed)
  DriveEnabled,  // written; the drive runs, so "stop to change" values wait
  Locked,        // an interlock refused; nothing read or written
  Refused,       // an entry was refused ("-", empty, out of range)
  NotConnected,  // no drive connected
  Failed,        // a read or write failed (an upload commits nothing)
};

// Whether the step works on the page's entries (UI thread only).
bool IsPageStep(Op op);
// The outcome of an ending (a rule's refusal is a lock's).
Outcome OutcomeOf(Ending ending);
// Whether every page step of `steps` comes before its first register step,
// so the plan splits into a page part and a register part.
bool SplitsAtRegisters(std::span<const Step> steps);

// What the register part works from, taken on the UI thread.
struct PlanInput {
  std::vector<Step> steps;           // the steps to take, for the model and the page's values
  std::vector<HeldValue> written;    // the values the writes compose their words of
  LockFacts facts;
  std::span<const LockText> lockTexts;      // the page's
  std::span<const LockText> planLockTexts;  // the plan's
  PageEnv env;                       // the model and the page variables so far
  Text2 done{};                      // the text of Op::Done (empty: none)
  bool broadcastMode = false;        // the project's broadcast mode (Io::Broadcast)
  comm::IRegisterLink* link = nullptr;
  // The broadcast write (address, word) -> 0 when sent; nullptr: the serial
  // link's SerialBroadcastWrite.
  std::function<int(uint16_t address, uint16_t word)> broadcast;
};

// Words one read step brought, with the page variables as they stood then
// (register decimals may follow a drive version read before).
struct ReadBlock {
  uint16_t address = 0;
  std::vector<uint16_t> words;
  PageEnv env;
};

struct PlanResult {
  Outcome outcome = Outcome::Done;
  bool commit = false;  // the plan ran to its end: what it read goes into the values
  bool markModified = false;  // an Op::MarkModified was reached
  Ending ending = Ending::Written;
  PageEnv env;          // with the variables the plan read
  std::vector<ReadBlock> reads;
};

// Runs the steps of `in` in order; any thread.
PlanResult RunRegisterSteps(const PlanInput& in);

}  // namespace pages
