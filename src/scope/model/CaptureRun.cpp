/*
 * Carries out a triggered capture on a drive as steps handed to RunWorker. Open writes the
 * configuration; PollOnce asks for the ready flag and, once it is set, reads the capture memory,
 * decodes it into the store and re-arms the drive. A single run ends after its first kept capture,
 * a continuous one goes on until a stop, a failure or a full store. Once polling has begun, a run
 * ends through End, which sends the closing steps to the drive before it reports. Registers are
 * reached through ops_, the capture memory through serial_, and both must outlive the run.
 */
#include "scope/model/CaptureRun.h"

#include "comm/core/ModbusFrame.h"
#include "comm/core/CommTexts.h"
#include "comm/SerialLink.h"
#include "comm/SerialTransactions.h"
#include "core/AppGlobals.h"
#include "core/RuntimeFlags.h"
#include "platform/EndAsked.h"
#include "project/ProjectNames.h"
#include "scope/core/ScopeTexts.h"

#include <algorithm>

namespace scope {

namespace {


// Reply bytes of one vendor block: station, 0x47, block (2 bytes), 200,
// then the 100 words.
constexpr std::size_t kVendorWordsAt = 5;
// The length check asks for the full block, 5 + 2 * 100 = 205 bytes, even when a step takes fewer
// words from it.
constexpr int kVendorWords = 100;

}  // namespace

// This call and the two below wrap the link in a temporary SerialTransactions, so no transaction
// object outlives its request.
comm::OpResult DriveLinkScopeSerial::WriteScopeCommand() {
  return comm::SerialTransactions(link_).SerialWriteScopeCommand();
}

comm::OpResult DriveLinkScopeSerial::RequestScopeBlock(int block) {
  return comm::SerialTransactions(link_).SerialRequestScopeBlock(block);
}

comm::OpResult DriveLinkScopeSerial::ReadScopeBlock(uint16_t address) {
  return comm::SerialTransactions(link_).SerialReadScopeBlock(HighByte(address), LowByte(address));
}

// Drawn has no text of its own and gets the one of Triggered, as would a value outside the
// enumerators.
msg::Bilingual CaptureStatusText(CaptureStatus s) {
  switch (s) {
    case CaptureStatus::Configuring: return ScopeText("下载参数...", "Download Parameter...");
    case CaptureStatus::Drawing: return ScopeText("绘制曲线中...", "Drawing a curve...");
    case CaptureStatus::Stopped: return ScopeText(commtext::kStopped.zh, commtext::kStopped.en);
    case CaptureStatus::Failed: return ScopeText("数据采集失败！", "Data acquisition failed!");
    case CaptureStatus::Triggered:
    case CaptureStatus::Drawn: break;
  }
  return ScopeText("已经触发,正在读取数据...", "Has triggered,reading the data...");
}

CaptureRun::CaptureRun(SampleStore& store, PollClock* clock) : RunWorker(clock), store_(store) {}

// The steps capture this and use the store and the buffers, so the thread has to be joined before
// the members go.
CaptureRun::~CaptureRun() {
  RequestStop(CaptureStop::PageClose);
  Join();
}

// Sets every field the steps use before Launch, since they read these from then on. Returns false
// and changes nothing while a run is active. The plan is copied, but ops and serial are kept as
// pointers. decode_ is a copy of its own because Configure puts the motor current read from the
// drive into it.
bool CaptureRun::Start(const CaptureRunPlan& plan, comm::IRegisterLink& ops, ScopeSerial& serial,
                       std::function<void(CaptureStatus)> status, std::function<void(CaptureRunEnd)> ended,
                       std::function<bool()> prepare) {
  if (Running()) return false;
  Join();  // the thread of the last run, leaving once its end was told
  ops_ = &ops;
  serial_ = &serial;
  status_ = std::move(status);
  plan_ = plan;
  prepare_ = std::move(prepare);
  decode_ = plan.decode;
  dropFirst_ = CaptureFamilyOfProductLine(plan.productLine) == CaptureFamily::Inverter;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Clears the reason left by the previous run; a PageClose kept from there would choose the
    // wrong closing steps.
    how_ = CaptureStop::Command;
  }
  captures_.store(0, std::memory_order_release);
  // Gives each channel buffer its full length here. ReadMemory only zeroes and indexes the
  // buffers, and never resizes them.
  for (auto& w : words_) w.assign(kCapturePoints, 0);
  Steps steps;
  steps.period = std::chrono::milliseconds(kReadyPollMs);
  // Each poll of the ready flag blocks on the line for its reply.
  steps.reader = true;
  steps.opening = [this] { return Open(); };
  steps.tick = [this] { return PollOnce(); };
  steps.stopping = [this] { return Stopped(); };
  return Launch(std::move(steps), std::move(ended));
}

void CaptureRun::RequestStop(CaptureStop how) {
  // The first reason stays, except that PageClose replaces any other: Command followed by
  // PageClose ends as PageClose, and so does PageClose followed by Command.
  Stop([&](bool asked) {
    if (!asked || how == CaptureStop::PageClose) how_ = how;
  });
}

void CaptureRun::Status(CaptureStatus s) {
  if (!status_) return;
  // The callback is copied into the posted call, so a later change of status_ does not affect a
  // notice already on its way.
  Post([f = status_, s] { f(s); });
}

// The closing steps go out before Finish, so the drive has been dealt with by the time the end is
// reported.
CaptureRun::Result CaptureRun::End(CaptureEnd how, CaptureRunEnd end, const std::optional<msg::Bilingual>& message) {
  EndWrites(plan_, how);
  return Finish(end, message);
}

CaptureRun::Result CaptureRun::Stopped() {
  CaptureStop how = CaptureStop::Command;
  {
    // The lock covers only the copy. End talks to the drive, and holding the mutex meanwhile would
    // make RequestStop wait for the line.
    std::lock_guard<std::mutex> lock(mutex_);
    how = how_;
  }
  // A program asked to end is closing the page.
  if (how == CaptureStop::PageClose || platform::EndAsked()) return End(CaptureEnd::PageClose, CaptureRunEnd::Stopped);
  return End(plan_.kind == CaptureKind::Continuous ? CaptureEnd::StopContinuous : CaptureEnd::StopSingle,
             CaptureRunEnd::Stopped);
}

// An empty result lets the run go on to polling. When prepare_ refuses, nothing has been written
// to the drive, so the run finishes without closing steps.
CaptureRun::Result CaptureRun::Open() {
  if (prepare_ && !prepare_()) return Finish(CaptureRunEnd::NotStarted);
  if (!Configure(plan_, decode_)) {
    // A start that failed leaves the drive as it is (the next start writes
    // the whole configuration again); a stop asked for meanwhile still ends
    // the capture on the drive.
    if (StopRequested()) return Stopped();
    return Finish(CaptureRunEnd::NotStarted);
  }
  return {};
}

// One tick handles at most one capture. An empty result means poll again, either because the flag
// is not set or because the drive has just been re-armed; any other result ends the run.
CaptureRun::Result CaptureRun::PollOnce() {
  const CaptureRunPlan& plan = plan_;
  comm::RegisterOps ops(*ops_);
  const ReadyPoll poll = CaptureReadyPoll(CaptureFamilyOfProductLine(plan.productLine));
  auto abandon = [&](CaptureEnd end) {
    // The end passed in tells CaptureEndSteps whether the failure came from a readout or from a
    // poll or re-arm; the message is the same.
    return End(end, CaptureRunEnd::Failed, ScopeText("数据采集失败！", "Data collect failed!"));
  };
  auto storeFull = [&] { return End(CaptureEnd::StopContinuous, CaptureRunEnd::StoreFull, StoreFullText()); };

  const comm::OpResult r = ops.ReadRegisterNoTypeCheck(HighByte(poll.address), LowByte(poll.address));
  if (!r.ok()) return abandon(CaptureEnd::Abandon);
  // Each poll's result is taken once: the drive keeps its flag until it
  // is re-armed, and only a fresh poll says it again.
  if (r.LowByte(0) != poll.readyValue) return {};
  // A stop that arrived during the poll is honoured here, before the readout starts and before the
  // triggered status is posted.
  if (StopRequested()) return Stopped();

  if (dropFirst_) {
    // The first capture of an inverter after a start is read and dropped.
    // Its readout and re-arm fail the run as any other's do: a drive left
    // unarmed would keep reporting that capture ready, and it would be
    // drawn as the next one.
    const Readout dropped = ReadMemory(plan);
    if (dropped == Readout::Failed) return abandon(CaptureEnd::AbandonAfterReadout);
    // StopRequested is asked again because a stop may arrive during the last readout step, after
    // which ReadMemory still returns Done.
    if (dropped == Readout::Stopped || StopRequested()) return Stopped();
    if (!Rearm(plan)) {
      // Rearm returns false both for a stop and for used-up tries, so this test tells a normal end
      // from a failure.
      if (StopRequested()) return Stopped();
      return abandon(CaptureEnd::Abandon);
    }
    // Cleared only once the re-arm has succeeded. The store, the capture counter and the status
    // have not been touched for the dropped capture.
    dropFirst_ = false;
    return {};
  }
  Status(CaptureStatus::Triggered);
  const Readout readout = ReadMemory(plan);
  if (readout == Readout::Failed) return abandon(CaptureEnd::AbandonAfterReadout);
  if (readout == Readout::Stopped || StopRequested()) return Stopped();
  // HandOver returns false only for lack of room, and then it has added nothing.
  if (!HandOver(plan, decode_)) return storeFull();
  // A single run ends without a re-arm; its closing steps come from StopSingle.
  if (plan.kind == CaptureKind::Single) return End(CaptureEnd::StopSingle, CaptureRunEnd::Finished);
  // Room for the next capture, else the run ends here with the store full.
  if (store_.Count() + kCapturePoints > store_.MaxCount()) return storeFull();
  if (StopRequested()) return Stopped();
  if (!Rearm(plan)) {
    if (StopRequested()) return Stopped();
    return abandon(CaptureEnd::Abandon);
  }
  return {};
}

bool CaptureRun::Configure(const CaptureRunPlan& plan, DecodeContext& decode) {
  const CaptureFamily family = CaptureFamilyOfProductLine(plan.productLine);
  // The plan is checked before the first request, so trigger settings out of range never reach the
  // drive.
  const CapturePlan start = CaptureStartPlan(family, plan.trigger);
  if (!start.ok()) {
    Say(ScopeText("触发设置超出范围，请重新设置！", "The trigger settings are out of range, please set them again!"));
    return false;
  }
  Status(CaptureStatus::Configuring);
  comm::RegisterOps ops(*ops_);
  const bool inverter = family == CaptureFamily::Inverter;
  for (const DriveStep& step : start.steps) {
    // A stop and a failed step both return false; Open asks StopRequested to tell them apart.
    if (StopRequested()) return false;
    bool ok = false;
    switch (step.kind) {
      case DriveStep::Kind::Read: {
        const comm::OpResult r = ops.ReadRegisters(HighByte(step.address), LowByte(step.address), 1);
        ok = r.ok();
        if (!ok) {
          Say(ScopeText(commtext::kCommErrorCheck));
        } else {
          // The register counts tenths, so a raw 105 becomes 10.5. The run's own decode context
          // gets the value at once, for the words it decodes later, while the global is set in a
          // posted call.
          const double current = r.Value(0) * 0.1;
          decode.motorRatedCurrent = current;
          Post([current] { g_MotorRatedCurrentF803 = current; });
        }
        break;
      }
      case DriveStep::Kind::Write:
        // The operation shows its own result message.
        ok = (inverter ? ops.WriteRegister(HighByte(step.address), LowByte(step.address), HighByte(step.value), LowByte(step.value))
                       : ops.WriteServoRegister(HighByte(step.address), LowByte(step.address), HighByte(step.value), LowByte(step.value)))
                 .ok();
        break;
      case DriveStep::Kind::WriteQuiet:
        // Stops at the first success. The quiet writes leave the message to this code, which shows
        // it once after the last try rather than after each.
        for (int i = 0; i < step.tries && !ok; ++i)
          ok = (inverter ? ops.WriteRegisterQuiet(HighByte(step.address), LowByte(step.address), HighByte(step.value), LowByte(step.value))
                         : ops.WriteServoRegisterQuiet(HighByte(step.address), LowByte(step.address), HighByte(step.value),
                                                       LowByte(step.value)))
                   .ok();
        if (!ok) Say(ScopeText(commtext::kCommError.zh, commtext::kCommError.en));
        break;
      case DriveStep::Kind::Block:
        // This operation reports success as 0, unlike the others, whose result is asked through
        // ok().
        ok = ops.WriteRegisterBlock(step.bytes, step.address, 10) == 0;
        if (!ok) Say(ScopeText(commtext::kCommError.zh, commtext::kCommError.en));
        break;
      case DriveStep::Kind::SerialRearm: ok = serial_->WriteScopeCommand().ok(); break;
    }
    if (!ok) return false;
  }
  // A stop that came during the last step must not lead into polling.
  return !StopRequested();
}

CaptureRun::Readout CaptureRun::ReadMemory(const CaptureRunPlan& plan) {
  const CaptureFamily family = CaptureFamilyOfProductLine(plan.productLine);
  // Points that no step fills, and channels that are not shown, would otherwise keep words of the
  // previous capture.
  for (auto& w : words_) std::fill(w.begin(), w.end(), uint16_t{0});
  bool first = true;
  for (const ReadoutStep& step : CaptureReadoutPlan(family, plan.protocol, plan.shown)) {
    // The first step skips the test because PollOnce has just made it. Later steps test before
    // each request, so a stop waits for one block at most.
    if (!first && StopRequested()) return Readout::Stopped;
    first = false;
    // Channels count from 1 in the plan and from 0 in the buffers.
    std::vector<uint16_t>& out = words_[static_cast<std::size_t>(step.channel - 1)];
    if (step.kind == ReadoutStep::Kind::VendorBlock) {
      const comm::OpResult r = serial_->RequestScopeBlock(step.block);
      const std::size_t need = kVendorWordsAt + 2 * kVendorWords;
      if (!r.ok() || r.payload().size() < need) return Readout::Failed;
      for (int i = 0; i < step.words; ++i) {
        const std::size_t at = kVendorWordsAt + 2 * static_cast<std::size_t>(i);
        // Words arrive high byte first: 0x01 followed by 0x2C gives 300.
        out[static_cast<std::size_t>(step.firstPoint + i)] = static_cast<uint16_t>(r.Byte(at) << 8 | r.Byte(at + 1));
      }
    } else {
      const comm::OpResult r = serial_->ReadScopeBlock(step.address);
      // The reply must hold the registers asked for: station, function,
      // byte count, the words.
      const std::size_t need = 3 + 2 * static_cast<std::size_t>(step.count);
      // For a count of 100 the reply needs 3 + 200 = 203 bytes and a byte count of 200. The length
      // is tested first, so that Byte(2) is read only from a reply long enough to hold it.
      if (!r.ok() || r.payload().size() < need || r.Byte(2) != 2 * step.count) return Readout::Failed;
      for (int i = 0; i < step.words; ++i)
        out[static_cast<std::size_t>(step.firstPoint + i)] = r.Value(static_cast<std::size_t>(i));
    }
  }
  return Readout::Done;
}

// True as soon as one try succeeds. The stop test comes before each try, so a stop is not held up
// by the remaining ones.
bool CaptureRun::Rearm(const CaptureRunPlan& plan) {
  const DriveStep step = CaptureRearm(CaptureFamilyOfProductLine(plan.productLine));
  comm::RegisterOps ops(*ops_);
  for (int i = 0; i < step.tries; ++i) {
    if (StopRequested()) return false;
    const bool ok = step.kind == DriveStep::Kind::SerialRearm
                        ? serial_->WriteScopeCommand().ok()
                        : ops.WriteRegisterQuiet(HighByte(step.address), LowByte(step.address), HighByte(step.value), LowByte(step.value)).ok();
    if (ok) return true;
  }
  return false;
}

bool CaptureRun::HandOver(const CaptureRunPlan& plan, const DecodeContext& decode) {
  const int base = store_.Count();
  // Both conditions are needed: a run that starts on a store already holding points appends to
  // them and leaves the start slot alone.
  const bool first = captures_.load(std::memory_order_relaxed) == 0 && base == 0;
  // One capture fills indexes base .. base + 999 of a sweep of its own; the
  // very first point of a run sits in the store's start slot.
  const int start = first ? 0 : base + 1;
  // For a later capture the left side equals base + kCapturePoints, the same bound PollOnce tests
  // before it re-arms. Checking before anything is appended keeps a capture from being stored in
  // part.
  if (start + kCapturePoints - 1 > store_.MaxCount()) return false;
  Status(CaptureStatus::Drawing);
  // Zeroed, so a channel that is not shown passes zeros along with a clear mask bit.
  std::array<std::array<float, kCapturePoints>, kChannels> values{};
  uint8_t mask = 0;
  for (int k = 0; k < kChannels; ++k) {
    const auto i = static_cast<std::size_t>(k);
    if (!plan.shown[i]) continue;
    // One bit per shown channel, the first in bit 0: the first and third together give 5.
    mask = static_cast<uint8_t>(mask | (1u << k));
    DecodeWords(plan.family, static_cast<int>(plan.trigger.objects[i]), decode, words_[i], values[i]);
  }
  std::array<float, kCaptureBatch> xs{};
  // The division drops a remainder, so kCapturePoints has to stay a multiple of kCaptureBatch or
  // the last points would be lost.
  for (int b = 0; b < kCapturePoints / kCaptureBatch; ++b) {
    int from = b * kCaptureBatch;
    if (first && b == 0) {
      std::array<float, kChannels> v{};
      for (int k = 0; k < kChannels; ++k)
        v[static_cast<std::size_t>(k)] = (mask >> k) & 1 ? values[static_cast<std::size_t>(k)][0] : 0.0f;
      // Point 0 goes through SetStart, so the first batch begins at point 1 and is one point
      // shorter than the others.
      store_.SetStart(v, plan.layout.XOf(0));
      from = 1;
    }
    const int to = (b + 1) * kCaptureBatch;
    const auto n = static_cast<std::size_t>(to - from);
    std::array<std::span<const float>, kChannels> batch;
    for (int k = 0; k < kChannels; ++k)
      batch[static_cast<std::size_t>(k)] =
          std::span<const float>(values[static_cast<std::size_t>(k)].data() + from, n);
    // x follows the index in the store, not the position in the capture. In the first capture the
    // batch after the start slot begins at 0 + 1 = 1; with a base of 999 the next capture begins
    // at 1000.
    for (std::size_t i = 0; i < n; ++i) xs[i] = plan.layout.XOf(start + from + static_cast<int>(i));
    store_.AppendBatch(batch, std::span<const float>(xs.data(), n), mask);
  }
  // Raised only after the last batch. The release order lets a reader that loads the counter with
  // acquire see the points behind it, and a count above 0 also keeps later captures out of the
  // start slot.
  captures_.fetch_add(1, std::memory_order_release);
  Status(CaptureStatus::Drawn);
  return true;
}

// Works through the closing steps as far as it can: a read's result is ignored, a write is tried
// up to step.tries times, and a step that fails neither shows a message nor holds back the next.
// StopRequested is not asked here, since a requested stop is one of the reasons to be here and
// would cut the steps short.
void CaptureRun::EndWrites(const CaptureRunPlan& plan, CaptureEnd end) {
  const CaptureFamily family = CaptureFamilyOfProductLine(plan.productLine);
  comm::RegisterOps ops(*ops_);
  for (const DriveStep& step : CaptureEndSteps(family, end, plan.model, g_DriveConnected.load() != 0)) {
    if (step.kind == DriveStep::Kind::Read) {
      ops.ReadRegisterNoTypeCheck(HighByte(step.address), LowByte(step.address));
      continue;
    }
    for (int i = 0; i < step.tries; ++i) {
      const bool ok =
          (family == CaptureFamily::Inverter
               ? ops.WriteRegisterQuiet(HighByte(step.address), LowByte(step.address), HighByte(step.value), LowByte(step.value))
               : ops.WriteServoRegisterQuiet(HighByte(step.address), LowByte(step.address), HighByte(step.value), LowByte(step.value)))
              .ok();
      if (ok) break;
    }
  }
}

}  // namespace scope
