/*
 * Carries out one live sampling run on the periodic worker. Start copies the plan and hands
 * RunWorker three steps. Open configures the drive and builds the poll request, PollOnce then
 * fetches, decodes and stores one sample a tick, and End sends the stop writes before Finish
 * reports to the owner. The run's counters belong to the worker while it runs; other threads see
 * only the atomics, and how_ is shared under mutex_.
 */
#include "scope/model/StreamRun.h"


#include "comm/core/ModbusFrame.h"
#include "comm/CommMessages.h"
#include "comm/RegisterOps.h"
#include "comm/SerialLink.h"
#include "core/AppGlobals.h"
#include "core/DriveSequence.h"
#include "core/RuntimeFlags.h"
#include "platform/EndAsked.h"
#include "project/ProjectNames.h"
#include "scope/core/ScopeTexts.h"

#include <algorithm>
#include <chrono>


namespace scope {

namespace {


// Sends one register write, splitting address and value into high and low bytes, so 0x0135 goes
// out as 0x01, 0x35. Block and read steps are not handled here and count as failed.
bool WriteOnce(comm::RegisterOps& ops, StreamStep::Op op, uint16_t address, uint16_t value) {
  switch (op) {
    case StreamStep::Op::ServoWriteQuiet:
      return ops.WriteServoRegisterQuiet(HighByte(address), LowByte(address), HighByte(value), LowByte(value)).ok();
    case StreamStep::Op::WriteQuiet: return ops.WriteRegisterQuiet(HighByte(address), LowByte(address), HighByte(value), LowByte(value)).ok();
    case StreamStep::Op::Write: return ops.WriteRegister(HighByte(address), LowByte(address), HighByte(value), LowByte(value)).ok();
    default: return false;
  }
}

// A quiet write repeated up to `tries` times until one succeeds.
bool WriteQuietTries(comm::RegisterOps& ops, StreamStep::Op op, uint16_t address, uint16_t value, int tries) {
  // With tries at 0 nothing is sent and the result is false, so a Write step without quiet tries
  // goes straight to its plain write.
  for (int i = 0; i < tries; ++i)
    if (WriteOnce(ops, op, address, value)) return true;
  return false;
}

}  // namespace

StreamRun::StreamRun(SampleStore& store, PollClock* clock) : RunWorker(clock), store_(store) {}

// The join has to happen here and not in a base class: the worker's steps call into this object
// and use its members, which are gone once this destructor has finished.
StreamRun::~StreamRun() {
  RequestStop(StreamStop::PageClose);
  Join();
}

bool StreamRun::Start(const RunPlan& plan, comm::IRegisterLink& ops, comm::IRegisterLink& stream,
                      std::function<void(RunEnd)> ended, std::function<bool()> prepare) {
  if (Running()) return false;
  Join();  // the thread of the last run, leaving once its end was told
  ops_ = &ops;
  stream_ = &stream;
  plan_ = plan;
  prepare_ = std::move(prepare);
  // Clears the channel mask as well as the counters; Open only sets bits in it, so channels of the
  // last run would otherwise stay in.
  run_ = Polls{};
  {
    std::lock_guard<std::mutex> lock(mutex_);
    how_ = StreamStop::Button;
  }
  streaming_.store(false, std::memory_order_release);
  measuredMs_.store(0.0, std::memory_order_relaxed);
  failed_.store(0, std::memory_order_relaxed);
  polls_.store(0, std::memory_order_relaxed);
  Steps steps;
  // A model that does not stream ends in the opening.
  steps.period = std::chrono::milliseconds(plan.timing.tickMs);
  steps.reader = true;
  steps.opening = [this] { return Open(); };
  steps.tick = [this] { return PollOnce(); };
  steps.stopping = [this] { return End(RunEnd::Stopped); };
  return Launch(std::move(steps), std::move(ended));
}

void StreamRun::RequestStop(StreamStop how) {
  // The lambda runs under the run's lock, so the reason and the stop flag change together. Button
  // followed by PageClose leaves PageClose; PageClose followed by Button keeps PageClose.
  Stop([&](bool asked) {
    if (!asked || how == StreamStop::PageClose) how_ = how;
  });
}

// The stop writes go out while g_ScopeRunning is still 1; Finish clears it, so it must come last.
// The writes use ops_, not the link of the polls.
RunWorker<RunEnd>::Result StreamRun::End(RunEnd end, const std::optional<msg::Bilingual>& message) {
  streaming_.store(false, std::memory_order_release);
  StopDrive();
  return Finish(end, message);
}

RunWorker<RunEnd>::Result StreamRun::Open() {
  // A refusal here ends the run without stop writes, because no configuration step has gone out
  // yet.
  if (prepare_ && !prepare_()) return Finish(RunEnd::NotStarted);
  // The decode context is passed by reference: a rated current read during the configuration
  // replaces the plan's value and is what PollOnce decodes with.
  if (!Configure(StreamStartSteps(plan_.settings), plan_.decode)) {
    // A start that failed leaves the drive as it is; a stop asked for
    // meanwhile still tells the drive to stop.
    if (StopAsked()) return End(RunEnd::Stopped);
    return Finish(RunEnd::NotStarted);
  }
  if (plan_.timing.tickMs <= 0) return Finish(RunEnd::NotStarted);  // a model that does not stream

  comm::LinkRequest& q = run_.request;
  q.function = 3;
  q.address = plan_.timing.poll.address;
  q.countOrValue = plan_.timing.poll.count;
  q.protocol = plan_.protocol;
  q.longException = plan_.settings.family == Family::Drive200;
  // Bit k of the mask stands for channel k + 1, so channels 1 and 3 shown give 1 + 4 = 5. The
  // objects of hidden channels are still handed to the decoder.
  for (int k = 0; k < kChannels; ++k) {
    run_.objects[static_cast<std::size_t>(k)] = static_cast<int>(plan_.settings.objects[static_cast<std::size_t>(k)]);
    if (plan_.settings.shown[static_cast<std::size_t>(k)]) run_.mask = static_cast<uint8_t>(run_.mask | (1u << k));
  }
  run_.maxFailed = MaxFailedPolls(plan_.protocol);
  streaming_.store(true, std::memory_order_release);
  return {};
}

// Looks for a stop before each step and once more after the last, so a stop is delayed by one step
// at most, including that step's repeats.
bool StreamRun::Configure(const std::vector<StreamStep>& steps, DecodeContext& decode) {
  comm::RegisterOps ops(*ops_);
  for (const StreamStep& step : steps) {
    if (StopAsked()) return false;
    bool ok = false;
    switch (step.op) {
      case StreamStep::Op::ServoWriteQuiet:
      case StreamStep::Op::WriteQuiet: ok = WriteQuietTries(ops, step.op, step.address, step.value, step.tries); break;
      case StreamStep::Op::Write:
        // The plain write is sent only when the quiet ones have all failed: quietTries of 2 means
        // at most three writes.
        ok = WriteQuietTries(ops, StreamStep::Op::WriteQuiet, step.address, step.value, step.quietTries) ||
             WriteOnce(ops, StreamStep::Op::Write, step.address, step.value);
        break;
      case StreamStep::Op::Block: {
        std::vector<uint8_t> bytes;
        bytes.reserve(2 * step.values.size());
        // Registers go high byte first: 0x1234 becomes 0x12, 0x34.
        for (uint16_t v : step.values) {
          bytes.push_back(static_cast<uint8_t>(v >> 8));
          bytes.push_back(static_cast<uint8_t>(v & 0xFF));
        }
        ok = ops.WriteRegisterBlock(bytes, step.address, 10) == 0;
        break;
      }
      case StreamStep::Op::ReadRatedCurrent: {
        const comm::OpResult r = ops.ReadRegisters(HighByte(step.address), LowByte(step.address), 1);
        ok = r.ok();
        if (ok) {
          // The register counts tenths, so 53 reads as 5.3. The worker uses its own copy at once,
          // while the global is set on the owner's thread.
          const double current = r.Value(0) * 0.1;
          decode.motorRatedCurrent = current;
          Post([current] { g_MotorRatedCurrentF803 = current; });
        }
        break;
      }
    }
    if (!ok) {
      if (!step.failure.zh.isEmpty()) Say(step.failure);
      return false;
    }
  }
  return !StopAsked();
}

void StreamRun::StopDrive() {
  StreamStop how;
  {
    // Only the copy is made under the lock; holding it during the writes would block a thread
    // calling RequestStop for as long as the line takes.
    std::lock_guard<std::mutex> lock(mutex_);
    how = how_;
  }
  // A program asked to end is closing the page.
  if (platform::EndAsked()) how = StreamStop::PageClose;
  comm::RegisterOps ops(*ops_);
  // Results are ignored on purpose of ending: a stop write that fails does not keep the remaining
  // ones from being sent.
  for (const StreamStep& step : StreamStopSteps(plan_.settings.family, plan_.settings.productLine, how,
                                                g_DriveConnected.load() != 0))
    WriteQuietTries(ops, step.op, step.address, step.value, step.tries);
}

RunWorker<RunEnd>::Result StreamRun::PollOnce() {
  const PollClock::TimePoint now = Now();
  // The reply is awaited a whole period from the poll, however late a
  // busy machine woke the worker for its tick: the line, not the timer,
  // says whether it came.
  comm::LinkReply r;
  {
    // Each poll takes its turn on the line: a stop goes before the next one.
    const drive::Turn turn = drive::DriveSequence::Instance().Enter(drive::Access::Read);
    // The turn covers the exchange alone and is given back before decoding and storing. Without a
    // turn nothing is sent and the status becomes NoReply.
    if (turn) r = stream_->StreamPoll(run_.request, plan_.timing.tickMs);
    else r.status = comm::LinkStatus::NoReply;
  }
  // A poll a stop cut is skipped, not counted as one that failed.
  drive::DriveSequence::EndPollIfCut();
  polls_.fetch_add(1, std::memory_order_relaxed);
  // A serial link whose port was closed (released by the user) says only
  // that it could not send.
  const auto* serial = dynamic_cast<const comm::CDriveLink*>(stream_);
  // For a link that is not serial the cast gives null, and only the PortClosed status ends the
  // run. A good reply is still used even if the port has closed since.
  if (r.status == comm::LinkStatus::PortClosed || (r.status != comm::LinkStatus::Ok && serial && !serial->IsOpen())) {
    // Cleared before End, because StopDrive passes this flag on when it asks for the stop steps.
    g_DriveConnected.store(0);
    return End(RunEnd::PortClosed, commtext::SerialClosed());
  }
  std::array<float, kChannels> values{};
  bool good = r.status == comm::LinkStatus::Ok && r.decoded;
  if (good) {
    // The length is capped at the buffer's size, so the span cannot reach past the bytes received.
    // Without a station in the plan the reply's own first byte is taken as the expected one, or 0
    // for an empty payload.
    const std::span<const uint8_t> payload(r.frame.bytes.data(), std::min(r.frame.payloadLen, r.frame.bytes.size()));
    const uint8_t station = plan_.station.value_or(payload.empty() ? 0 : payload[0]);
    good = DecodeStreamFrame(plan_.settings.family, plan_.timing.shortFrame, station, payload, run_.objects,
                             plan_.decode, values) == FrameStatus::Ok;
  }
  if (!good) {
    // The limit itself is still allowed: with maxFailed at 200 the 201st failure in a row ends the
    // run. A failed poll stores no sample.
    failed_.store(++run_.failed, std::memory_order_relaxed);
    if (run_.failed > run_.maxFailed) return End(RunEnd::Timeout, commtext::StreamTimeout());
    return {};
  }
  run_.failed = 0;
  failed_.store(0, std::memory_order_relaxed);

  // The count before the append gives the new sample's place, n + 1. In an empty store the first
  // values also become the starting point at the left edge.
  const int n = store_.Count();
  if (run_.samples == 0 && n == 0) store_.SetStart(values, plan_.layout.left);
  const AppendResult a = store_.Append(values, plan_.layout.XOf(n + 1), run_.mask);
  if (run_.samples++ == 0) {
    run_.first = now;
  } else {
    // Averages over the intervals, one fewer than the samples: a fifth sample 40 ms after the
    // first gives 40 / 4 = 10 ms. Periods lost to failed polls are included.
    const double ms = std::chrono::duration<double, std::milli>(now - run_.first).count();
    measuredMs_.store(ms / static_cast<double>(run_.samples - 1), std::memory_order_relaxed);
  }
  if (a != AppendResult::Stored) return End(RunEnd::StoreFull, StoreFullText());
  return {};
}

}  // namespace scope
