/*
 * Describes the drive traffic of an oscilloscope capture as lists of steps, without sending
 * anything: start, ready poll, re-arm, end and readout. The capture family selects the registers,
 * around 0x2100 for the inverter and 0x0051-0x005E for the servo, and the steps are meant to run
 * in list order. CaptureStartPlan checks the values of the settings, while CaptureStartRefusal
 * checks whether the state of the drive, link and page allows a start.
 */
#include "scope/core/CapturePlan.h"

#include "comm/core/CommTexts.h"
#include "core/LockTable.h"
#include "scope/core/ScopeFamily.h"
#include "scope/core/ScopeTexts.h"

namespace scope {

namespace {

// Channel k starts at 11000 + 1000 * (k - 1), so channel 4 begins at 14000.
constexpr uint16_t kCaptureMemory = 11000;
constexpr int kPoints = 1000;

// High byte first: 0x1234 is appended as 0x12, 0x34.
void PutWord(std::vector<uint8_t>& b, uint16_t w) {
  b.push_back(static_cast<uint8_t>(w >> 8));
  b.push_back(static_cast<uint8_t>(w & 0xFF));
}

DriveStep Write(DriveStep::Kind kind, uint16_t address, uint16_t value, int tries = 1) {
  DriveStep s;
  s.kind = kind;
  s.address = address;
  s.value = value;
  s.tries = tries;
  return s;
}

bool UsesObject(const TriggerSettings& s, bool (*test)(uint32_t)) {
  return test(s.objects[0]) || test(s.objects[1]) || test(s.objects[2]);
}

}  // namespace

// Product lines other than 1 use the servo registers, including those BranchOfProductLine assigns
// to the PLC part.
CaptureFamily CaptureFamilyOfProductLine(uint8_t productLine) {
  return productLine == 1 ? CaptureFamily::Inverter : CaptureFamily::Servo;
}

// The checks come before the first step is added, so a plan with an error has no steps.
CapturePlan CaptureStartPlan(CaptureFamily family, const TriggerSettings& s) {
  CapturePlan plan;
  const bool inverter = family == CaptureFamily::Inverter;
  // The inverter takes the sample time multiplied by ten, which lowers its limit: 6553 gives 65530
  // and passes, 6554 gives 65540 and is refused.
  const uint32_t time = inverter ? s.sampleTime * 10u : s.sampleTime;
  if (s.sampleTime == 0 || time > 0xFFFF) {
    plan.error = CapturePlanError::SampleTime;
    return plan;
  }
  if (s.triggerValue < -32768 || s.triggerValue > 32767) {
    plan.error = CapturePlanError::TriggerValue;
    return plan;
  }
  // Servo objects are sent one higher than they are stored, so the limits must hold after adding
  // 1: object 65535 or trigger object 255 is refused for the servo but accepted for the inverter.
  const uint32_t offset = inverter ? 0 : 1;
  for (uint32_t o : s.objects)
    if (o + offset > 0xFFFF) plan.error = CapturePlanError::Object;
  if (s.triggerObject + offset > 0xFF) plan.error = CapturePlanError::Object;
  if (!plan.ok()) return plan;

  DriveStep block;
  block.kind = DriveStep::Kind::Block;
  // The range check above makes this cast lossless; a negative value goes out as two's complement,
  // -1 as 0xFFFF.
  const auto value = static_cast<uint16_t>(static_cast<int16_t>(s.triggerValue));
  if (inverter) {
    if (UsesObject(s, [](uint32_t o) { return o > 15; }))
      plan.steps.push_back(Write(DriveStep::Kind::Read, 0x0803, 0));
    plan.steps.push_back(Write(DriveStep::Kind::Write, 0x2100, 2));
    block.address = 0x2102;
    PutWord(block.bytes, static_cast<uint16_t>(time));
    for (uint32_t o : s.objects) PutWord(block.bytes, static_cast<uint16_t>(o));
    PutWord(block.bytes, s.triggerObject);
    PutWord(block.bytes, value);
    PutWord(block.bytes, s.triggerMode);
    plan.steps.push_back(block);
    // Comes last, when the settings block has been written; CaptureRearm repeats this same write
    // to start another capture.
    plan.steps.push_back(Write(DriveStep::Kind::WriteQuiet, 0x210A, 1, 5));
  } else {
    plan.steps.push_back(Write(DriveStep::Kind::Write, 0x005E, 1));
    block.address = 0x0051;
    for (uint32_t o : s.objects) PutWord(block.bytes, static_cast<uint16_t>(o + 1));
    // A fixed zero word between the objects and the time. Without it the time and the trigger
    // words would each move up one place.
    PutWord(block.bytes, 0);
    PutWord(block.bytes, static_cast<uint16_t>(time));
    PutWord(block.bytes, static_cast<uint16_t>(s.triggerObject + 1));
    PutWord(block.bytes, value);
    PutWord(block.bytes, s.triggerMode);
    plan.steps.push_back(block);
    if (UsesObject(s, [](uint32_t o) { return o == 3 || o == 4; }))
      plan.steps.push_back(Write(DriveStep::Kind::Write, 0x005A, s.speedUnit));
    plan.steps.push_back(Write(DriveStep::Kind::Write, 0x005D, 0));
  }
  return plan;
}

// Names the register the start wrote last, with the opposite value: the inverter start writes 1
// and the poll has 0, the servo start writes 0 and the poll has 1.
ReadyPoll CaptureReadyPoll(CaptureFamily family) {
  return family == CaptureFamily::Inverter ? ReadyPoll{0x210A, 0} : ReadyPoll{0x005D, 1};
}

DriveStep CaptureRearm(CaptureFamily family) {
  if (family == CaptureFamily::Inverter) return Write(DriveStep::Kind::WriteQuiet, 0x210A, 1, 5);
  DriveStep s = Write(DriveStep::Kind::SerialRearm, 0x005D, 0, 5);
  return s;
}

// driveConnected matters for a page close alone; the other ends return their steps whatever its
// value.
std::vector<DriveStep> CaptureEndSteps(CaptureFamily family, CaptureEnd end, uint16_t model, bool driveConnected) {
  std::vector<DriveStep> steps;
  const bool inverter = family == CaptureFamily::Inverter;
  if (end == CaptureEnd::PageClose) {
    if (!driveConnected) return steps;
    if (const std::optional<PageCloseWrite> w = PageCloseWriteOf(FamilyOfModel(model)))
      steps.push_back(Write(DriveStep::Kind::WriteQuiet, w->address, 0, w->tries));
    return steps;
  }
  if (end == CaptureEnd::StopSingle) {
    // Inverters and models above 2 get an empty list here.
    if (!inverter && model <= 2) {
      steps.push_back(Write(DriveStep::Kind::WriteQuiet, 0x005D, 1, 2));
      steps.push_back(Write(DriveStep::Kind::WriteQuiet, 0x005E, 0, 2));
    }
    return steps;
  }
  if (inverter) {
    steps.push_back(Write(DriveStep::Kind::WriteQuiet, 0x2100, 0, 5));
    return steps;
  }
  if (end == CaptureEnd::AbandonAfterReadout) steps.push_back(Write(DriveStep::Kind::Read, 0x005D, 0));
  // Undoes the servo start in reverse order: 0x005D, written last there, goes back to 1 first,
  // then 0x005E to 0.
  steps.push_back(Write(DriveStep::Kind::WriteQuiet, 0x005D, 1, 2));
  steps.push_back(Write(DriveStep::Kind::WriteQuiet, 0x005E, 0, 3));
  return steps;
}

std::vector<ReadoutStep> CaptureReadoutPlan(CaptureFamily family, uint8_t protocol,
                                            const std::array<bool, 4>& shown) {
  std::vector<ReadoutStep> steps;
  if (protocol > 1) return steps;
  for (int k = 1; k <= 4; ++k) {
    // A hidden channel is skipped without shifting the others, since addresses and block numbers
    // depend on k.
    if (!shown[static_cast<std::size_t>(k - 1)]) continue;
    const int base = kCaptureMemory + kPoints * (k - 1);
    if (protocol == 0) {
      // 25 reads of 40 registers give the 1000 points. For channel 2, j = 3 reads from 12120 and
      // fills points 120-159.
      for (int j = 0; j < 25; ++j)
        steps.push_back({ReadoutStep::Kind::Registers, k, static_cast<uint16_t>(base + 40 * j), 40, 0, 40 * j, 40});
    } else if (family == CaptureFamily::Inverter) {
      // Blocks are numbered from 1 across the channels, ten to each: channel 3 uses 21-30, with
      // 100 points per block.
      for (int j = 0; j < 10; ++j)
        steps.push_back({ReadoutStep::Kind::VendorBlock, k, 0, 0, 10 * (k - 1) + j + 1, 100 * j, 100});
    } else {
      // Ten reads of 95 cover points 0-949. The eleventh also asks for 95 registers but keeps 50,
      // which ends the channel at exactly 1000 points.
      for (int j = 0; j < 11; ++j)
        steps.push_back(
            {ReadoutStep::Kind::Registers, k, static_cast<uint16_t>(base + 95 * j), 95, 0, 95 * j, j < 10 ? 95 : 50});
    }
  }
  return steps;
}

namespace {

using runtime::Lock;

// What the drive and the other modules are doing, checked before the
// settings; the connection is checked after them.
constexpr Lock kCaptureBusy[] = {Lock::Fault, Lock::OtherOperation, Lock::StatusScan, Lock::IoMonitor, Lock::IoForce};
// Kept apart from kCaptureBusy so that a missing connection is reported after the problems with
// the settings.
constexpr Lock kCaptureLink[] = {Lock::ServoConnected};

runtime::LockInput LockInputOf(const CaptureStartState& s) {
  runtime::LockInput in;
  in.flags.driveFault = s.driveFault;
  in.flags.jogOrTuneRunning = s.jogOrHoming;
  in.flags.statusMonitorRunning = s.statusMonitor;
  in.flags.ioMonitorRunning = s.ioMonitor;
  in.flags.ioForceMode = s.ioForce;
  in.flags.driveConnected = s.driveConnected;
  return in;
}

}  // namespace

// The first reason found is returned, and an empty result means the capture may start. Model 100
// needs at least 57600 baud and a protocol other than 0, so 38400 baud is refused; protocol 2 is
// refused for every model.
std::optional<msg::Bilingual> CaptureStartRefusal(const CaptureStartState& s) {
  const runtime::LockInput locks = LockInputOf(s);
  if (auto r = runtime::Refusal(kCaptureBusy, locks)) return r;
  // The readout runs on the local serial link, which a TCP link lacks.
  if ((s.model == 100 && (s.baud < 57600 || s.protocol == 0)) || s.protocol == 2)
    return ScopeText(commtext::kScopeLinkTooSlow.zh, commtext::kScopeLinkTooSlow.en);
  // With no channel shown, CaptureReadoutPlan would have nothing to read.
  if (!s.anyChannelShown)
    return ScopeText(commtext::kSetChannelObjects.zh, commtext::kSetChannelObjects.en);
  return runtime::Refusal(kCaptureLink, locks);
}

}  // namespace scope
