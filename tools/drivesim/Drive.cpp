// Factory and small helpers of the simulated drives.
#include "drivesim/Drive.h"

#include "drivesim/Defaults.h"
#include "drivesim/Models.h"
#include "drivesim/SimDrive.h"

namespace drivesim {

namespace {

// One row ties a fault mode to the text that stands for it in both directions of the conversion.
struct FaultName {
  FaultMode mode;
  const char* name;
};

// ParseFaultMode and FaultModeName both search this table. A new mode needs a row here: without
// one its name cannot be parsed, and FaultModeName reports it as "none".
constexpr FaultName kFaultNames[] = {
    {FaultMode::None, "none"},
    {FaultMode::NoAnswer, "noanswer"},
    {FaultMode::Delay, "delay"},
    {FaultMode::BadCheck, "badcheck"},
    {FaultMode::ShortFrame, "short"},
    {FaultMode::Truncated, "truncated"},
    {FaultMode::WrongFunction, "wrongfunction"},
    {FaultMode::SplitDelivery, "split"},
    {FaultMode::Garbage, "garbage"},
    {FaultMode::Exception, "exception"},
};

}  // namespace

// The match is exact, case included: "none" gives FaultMode::None, while "None" gives nullopt, so
// a caller can tell a request for no fault from a misspelt one.
std::optional<FaultMode> ParseFaultMode(std::string_view name) {
  for (const auto& f : kFaultNames)
    if (name == f.name) return f.mode;
  return std::nullopt;
}

const char* FaultModeName(FaultMode mode) {
  for (const auto& f : kFaultNames)
    if (f.mode == mode) return f.name;
  return "none";
}

const char* CaptureStateName(CaptureState state) {
  switch (state) {
    case CaptureState::Idle: return "idle";
    case CaptureState::Waiting: return "waiting";
    case CaptureState::Triggered: return "triggered";
    case CaptureState::Ready: return "ready";
  }
  // Reached only by a value outside the four enumerators, which then reads as not armed.
  return "idle";
}

std::optional<CaptureRequest> ParseCaptureRequest(std::string_view name) {
  if (name == "block") return CaptureRequest::Block;
  if (name == "poll") return CaptureRequest::Poll;
  if (name == "arm") return CaptureRequest::Arm;
  return std::nullopt;
}

const std::vector<int>& AllModelCodes() {
  // Built once on the first call, in the order of AllModels(); the returned reference stays valid
  // for later calls.
  static const std::vector<int> codes = [] {
    std::vector<int> c;
    for (const auto& m : detail::AllModels()) c.push_back(m.code);
    return c;
  }();
  return codes;
}

const char* ModelName(int modelCode) {
  const detail::ModelSpec* m = detail::FindModel(modelCode);
  return m ? m->name : "";
}

int ProductLineOf(int modelCode) {
  const detail::ModelSpec* m = detail::FindModel(modelCode);
  if (!m) return -1;
  switch (m->family) {
    case detail::Family::Servo: return 0;
    case detail::Family::Inverter:
    case detail::Family::Inverter200: return 1;
    case detail::Family::PlcOrvan:
    case detail::Family::PlcDelta: return 2;
  }
  return -1;
}

std::unique_ptr<Drive> MakeDrive(int modelCode, uint8_t station) {
  const detail::ModelSpec* m = detail::FindModel(modelCode);
  if (!m) return nullptr;
  // The local shared pointer keeps the table alive while MakeSimDrive reads it through the raw
  // pointer, which is null when only built-in values apply.
  auto defaults = detail::CurrentDefaults();
  return detail::MakeSimDrive(*m, station, defaults.get());
}

}  // namespace drivesim
