#include "scope/model/StreamRun.h"

#include "comm/core/ModbusFrame.h"
#include "comm/CommMessages.h"
#include "comm/RegisterOps.h"
#include "comm/SerialLink.h"
#include "core/AppGlobals.h"
#include "core/RuntimeFlags.h"
#include "platform/ThreadPriority.h"
#include "project/ProjectNames.h"
#include "scope/core/ScopeTexts.h"

#include <algorithm>
#include <chrono>


namespace scope {

namespace {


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
  for (int i = 0; i < tries; ++i)
    if (WriteOnce(ops, op, address, value)) return true;
  return false;
}

}  // namespace

StreamRun::StreamRun(SampleStore& store, PollClock* clock) : RunWorker(clock), store_(store) {}

StreamRun::~StreamRun() {
  RequestStop(StreamStop::PageClose);
  Join();
}

bool StreamRun::Start(const RunPlan& plan, comm::IRegisterLink& ops, comm::IRegisterLink& stream,
                      std::function<void(RunEnd)> ended, std::function<bool()> prepare) {
  if (Running()) return false;
  ops_ = &ops;
  stream_ = &stream;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    how_ = StreamStop::Button;
  }
  streaming_.store(false, std::memory_order_release);
  measuredMs_.store(0.0, std::memory_order_relaxed);
  failed_.store(0, std::memory_order_relaxed);
  polls_.store(0, std::memory_order_relaxed);
  return Launch([this, plan, prepare = std::move(prepare)] { return Body(plan, prepare); }, std::move(ended));
}

void StreamRun::RequestStop(StreamStop how) {
  Stop([&](bool asked) {
    if (!asked || how == StreamStop::PageClose) how_ = how;
  });
}

StreamRun::Outcome StreamRun::Body(RunPlan plan, const std::function<bool()>& prepare) {
  Outcome out;
  if (prepare && !prepare()) {
    out.end = RunEnd::NotStarted;
    return out;
  }
  if (!Configure(StreamStartSteps(plan.settings), plan.decode)) {
    // A start that failed leaves the drive as it is; a stop asked for
    // meanwhile still tells the drive to stop.
    if (!StopAsked()) {
      out.end = RunEnd::NotStarted;
      return out;
    }
    StopDrive(plan);
    out.end = RunEnd::Stopped;
    return out;
  }
  if (plan.timing.tickMs <= 0) {  // a model that does not stream
    out.end = RunEnd::NotStarted;
    return out;
  }
  streaming_.store(true, std::memory_order_release);
  out.end = Poll(plan, out.message);
  streaming_.store(false, std::memory_order_release);
  StopDrive(plan);
  return out;
}

bool StreamRun::Configure(const std::vector<StreamStep>& steps, DecodeContext& decode) {
  comm::RegisterOps ops(*ops_);
  for (const StreamStep& step : steps) {
    if (StopAsked()) return false;
    bool ok = false;
    switch (step.op) {
      case StreamStep::Op::ServoWriteQuiet:
      case StreamStep::Op::WriteQuiet: ok = WriteQuietTries(ops, step.op, step.address, step.value, step.tries); break;
      case StreamStep::Op::Write:
        ok = WriteQuietTries(ops, StreamStep::Op::WriteQuiet, step.address, step.value, step.quietTries) ||
             WriteOnce(ops, StreamStep::Op::Write, step.address, step.value);
        break;
      case StreamStep::Op::Block: {
        std::vector<uint8_t> bytes;
        bytes.reserve(2 * step.values.size());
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

void StreamRun::StopDrive(const RunPlan& plan) {
  StreamStop how;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    how = how_;
  }
  comm::RegisterOps ops(*ops_);
  for (const StreamStep& step : StreamStopSteps(plan.settings.family, plan.settings.productLine, how,
                                                g_DriveConnected.load() != 0))
    WriteQuietTries(ops, step.op, step.address, step.value, step.tries);
}

RunEnd StreamRun::Poll(const RunPlan& plan, std::optional<msg::Bilingual>& message) {
  comm::LinkRequest q;
  q.function = 3;
  q.address = plan.timing.poll.address;
  q.countOrValue = plan.timing.poll.count;
  q.protocol = plan.protocol;
  q.longException = plan.settings.family == Family::Drive200;

  std::array<int, kChannels> objects{};
  uint8_t mask = 0;
  for (int k = 0; k < kChannels; ++k) {
    objects[static_cast<std::size_t>(k)] = static_cast<int>(plan.settings.objects[static_cast<std::size_t>(k)]);
    if (plan.settings.shown[static_cast<std::size_t>(k)]) mask = static_cast<uint8_t>(mask | (1u << k));
  }
  const auto tick = std::chrono::milliseconds(plan.timing.tickMs);
  platform::FavourCallingThread();
  PollClock::TimePoint next = Now();
  PollClock::TimePoint first{};
  long long samples = 0;
  int failed = 0;
  const int maxFailed = MaxFailedPolls(plan.protocol);
  for (;;) {
    if (!WaitUntil(next)) return RunEnd::Stopped;
    const PollClock::TimePoint now = Now();
    // The ticks keep to their grid: one woken late, or after a poll whose
    // reply took longer than the rest of its period, is followed by the
    // next at once. Only more than two periods behind does the grid start
    // again from now: no burst of polls.
    next += tick;
    if (next + tick <= now) next = now + tick;

    // The reply is awaited a whole period from the poll, however late a
    // busy machine woke this thread for its tick: the line, not the timer,
    // says whether it came. A reply that took longer than the time left to
    // the next tick delays that tick, which then runs at once.
    const comm::LinkReply r = stream_->StreamPoll(q, plan.timing.tickMs);
    polls_.fetch_add(1, std::memory_order_relaxed);
    // A serial link whose port was closed (released by the user) says only
    // that it could not send.
    const auto* serial = dynamic_cast<const comm::CDriveLink*>(stream_);
    if (r.status == comm::LinkStatus::PortClosed || (r.status != comm::LinkStatus::Ok && serial && !serial->IsOpen())) {
      g_DriveConnected.store(0);
      message = commtext::SerialClosed();
      return RunEnd::PortClosed;
    }
    std::array<float, kChannels> values{};
    bool good = r.status == comm::LinkStatus::Ok && r.decoded;
    if (good) {
      const std::span<const uint8_t> payload(r.frame.bytes.data(),
                                             std::min(r.frame.payloadLen, r.frame.bytes.size()));
      const uint8_t station = plan.station.value_or(payload.empty() ? 0 : payload[0]);
      good = DecodeStreamFrame(plan.settings.family, plan.timing.shortFrame, station, payload, objects, plan.decode,
                               values) == FrameStatus::Ok;
    }
    if (!good) {
      failed_.store(++failed, std::memory_order_relaxed);
      if (failed > maxFailed) {
        message = commtext::StreamTimeout();
        return RunEnd::Timeout;
      }
      continue;
    }
    failed = 0;
    failed_.store(0, std::memory_order_relaxed);

    const int n = store_.Count();
    if (samples == 0 && n == 0) store_.SetStart(values, plan.layout.left);
    const AppendResult a = store_.Append(values, plan.layout.XOf(n + 1), mask);
    if (samples++ == 0) {
      first = now;
    } else {
      const double ms = std::chrono::duration<double, std::milli>(now - first).count();
      measuredMs_.store(ms / static_cast<double>(samples - 1), std::memory_order_relaxed);
    }
    if (a != AppendResult::Stored) {
      message = StoreFullText();
      return RunEnd::StoreFull;
    }
  }
}

}  // namespace scope
