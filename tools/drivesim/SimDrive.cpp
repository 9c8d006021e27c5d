#include "drivesim/SimDrive.h"

#include "comm/core/ModbusFrame.h"
#include "drivesim/AlarmRecords.h"
#include "drivesim/Capture.h"
#include "drivesim/Defaults.h"
#include "drivesim/ProgramMemory.h"
#include "drivesim/RegisterNames.h"
#include "drivesim/RegisterSpace.h"
#include "drivesim/Scope.h"
#include "drivesim/Waves.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>

namespace drivesim::detail {

namespace {

// Function codes the drives understand.
constexpr uint8_t kFnReadCoils = 0x01;
constexpr uint8_t kFnReadDiscrete = 0x02;
constexpr uint8_t kFnReadInput = 0x04;
constexpr uint8_t kFnWriteCoil = 0x05;
constexpr uint8_t kFnWriteCoils = 0x0F;
constexpr uint8_t kFnWriteMultiple = 0x10;

constexpr uint8_t kExIllegalFunction = 1;
constexpr uint8_t kExIllegalAddress = 2;
constexpr uint8_t kExIllegalValue = 3;

constexpr uint16_t kForceEsp = 0x1000;   // DI function 12
constexpr uint16_t kForceStop = 0x0200;  // DI function 9

constexpr uint16_t kPlcVFirst = 100;  // V area of the maker's PLCs

// Demo memory of a PLC with live values: a word counting up by one per read,
// a single-precision float in two registers (low word first) swinging per
// read, and a bit toggling per read. Maker's PLCs (300-303): V200, V210-V211,
// M10 (bit 0x148); model 500: D200, D210-D211, M200.
struct PlcDemoAddresses {
  uint16_t counter, floatLow, bit;
};
constexpr PlcDemoAddresses kPlcDemoMaker = {kPlcVFirst + 200, kPlcVFirst + 210, 0x0148};
constexpr PlcDemoAddresses kPlcDemo500 = {0x1000 + 200, 0x1000 + 210, 0x0800 + 200};


// Model 200 changes its inertia and speed-loop gains (F809-F814) while it
// runs, whatever stop ranges or table rows say; its speed-loop page writes
// them to a running drive and then reports the enabled state.
bool TakesWhileRunning(int model, uint16_t address) { return model == 200 && address >= 0x0809 && address <= 0x080E; }

class SimDrive final : public Drive {
 public:
  SimDrive(const ModelSpec& spec, uint8_t station, const DefaultsTable* defaults)
      : spec_(spec), family_(FamilyOf(spec.family)), station_(station), regs_(spec, defaults), scope_(regs_, waveClock_) {
    if (IsServo()) {
      memory_.emplace(family_.codes.readOnly, family_.codes.outOfRange);
      regs_.Put32(kSrvBusVoltage, 310);
      UpdateServoState();
    } else if (IsInverter()) {
      UpdateInverterMonitors();
    }
  }

  int modelCode() const override { return spec_.code; }
  uint8_t station() const override { return station_; }

  std::vector<uint8_t> Answer(const uint8_t* frame, std::size_t len, Framing framing) override {
    Reply r = Respond(frame, len, framing);
    if (r.delayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(r.delayMs));
    return std::move(r.bytes);
  }

  Reply Respond(const uint8_t* frame, std::size_t len, Framing framing) override {
    Reply reply;
    if (!frame) return reply;
    std::vector<uint8_t> payload;
    if (framing == Framing::Rtu) {
      if (len > kFrameBufferSize || !RtuFrameChecks(frame, len)) return reply;
      payload.assign(frame, frame + len - 2);
    } else {
      if (len > kFrameBufferSize) return reply;
      // The drive reads hex digits of either case in a request.
      std::string text(reinterpret_cast<const char*>(frame), len);
      for (char& c : text)
        if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 'a' + 'A');
      if (DecodeAsciiFrame(text.data(), text.size(), payload) != AsciiDecode::Ok) return reply;
    }
    std::lock_guard lock(mu_);
    ++requests_;
    auto processed = Process(payload.data(), payload.size());
    if (!processed) return reply;
    if (framing == Framing::Rtu) {
      reply.bytes = AppendRtuCrc(processed->payload.data(), processed->payload.size());
    } else {
      auto text = EncodeAsciiFrame(processed->payload.data(), processed->payload.size());
      reply.bytes.assign(text.begin(), text.end());
    }
    reply.delayMs = processed->delayMs;
    switch (processed->lineFault) {
      case FaultMode::BadCheck:
        if (framing == Framing::Rtu) {
          reply.bytes.back() ^= 0xFF;
        } else {
          // The two LRC digits, before CR LF, become the LRC plus one.
          const std::size_t at = reply.bytes.size() - 4;
          const uint8_t lrc = static_cast<uint8_t>(*HexDigit(static_cast<char>(reply.bytes[at])) << 4 |
                                                   *HexDigit(static_cast<char>(reply.bytes[at + 1])));
          char digits[2];
          PutHexByte(digits, static_cast<uint8_t>(lrc + 1));
          reply.bytes[at] = static_cast<uint8_t>(digits[0]);
          reply.bytes[at + 1] = static_cast<uint8_t>(digits[1]);
        }
        break;
      case FaultMode::Truncated:
        reply.bytes.resize(std::max<std::size_t>(1, reply.bytes.size() / 2));
        break;
      case FaultMode::Garbage: {
        static constexpr uint8_t kNoise[] = {0x00, 0xFF, 0x5A};
        reply.bytes.insert(reply.bytes.begin(), std::begin(kNoise), std::end(kNoise));
        break;
      }
      case FaultMode::SplitDelivery:
        reply.splitAt = reply.bytes.size() / 2;
        reply.splitGapMs = processed->splitGapMs;
        break;
      default:
        break;
    }
    return reply;
  }

  std::vector<uint8_t> AnswerPayload(const std::vector<uint8_t>& request) override {
    std::optional<Processed> processed;
    {
      std::lock_guard lock(mu_);
      ++requests_;
      processed = Process(request.data(), request.size());
    }
    if (!processed) return {};
    if (processed->delayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(processed->delayMs));
    return std::move(processed->payload);
  }

  uint16_t Register(uint16_t address) const override {
    std::lock_guard lock(mu_);
    return ReadHolding(address);
  }
  void SetRegister(uint16_t address, uint16_t value) override {
    std::lock_guard lock(mu_);
    regs_[address] = value;
  }

  void SetFault(const Fault& f) override {
    std::lock_guard lock(mu_);
    fault_ = f;
    if (fault_.count == 0) fault_ = Fault{};
  }
  Fault CurrentFault() const override {
    std::lock_guard lock(mu_);
    return fault_;
  }

  void SetRegisterException(uint16_t first, uint16_t last, uint8_t code, RequestKind on) override {
    std::lock_guard lock(mu_);
    if (last < first) std::swap(first, last);
    std::erase_if(rules_, [&](const Rule& r) { return r.first == first && r.last == last && r.on == on; });
    if (code != 0) rules_.push_back({first, last, code, on});
  }
  void ClearRegisterExceptions() override {
    std::lock_guard lock(mu_);
    rules_.clear();
  }

  void SetAlarm(uint16_t code) override {
    std::lock_guard lock(mu_);
    SetAlarmLocked(code);
  }

  void Tick(unsigned steps) override {
    std::lock_guard lock(mu_);
    for (unsigned i = 0; i < steps; ++i) {
      AdvanceHoming();
      AdvanceAngleIdent();
      AdvanceParamIdent();
      if (live_) LiveStep();
    }
    scope_.Update();
  }

  void SetCaptureSpeed(unsigned factor) override {
    std::lock_guard lock(mu_);
    scope_.SetSpeed(factor);
  }
  CaptureStatus Capture() override {
    std::lock_guard lock(mu_);
    return scope_.Status();
  }
  void SetCaptureFault(CaptureRequest on, const Fault& fault) override {
    std::lock_guard lock(mu_);
    Fault& f = captureFaults_[static_cast<std::size_t>(on)];
    f = fault;
    if (f.count <= 0 || f.mode == FaultMode::None) f = Fault{};
  }

  void SetLiveValues(bool on) override {
    std::lock_guard lock(mu_);
    live_ = on;
  }
  bool LiveValues() const override {
    std::lock_guard lock(mu_);
    return live_;
  }

  bool Bit(uint16_t address) const override {
    std::lock_guard lock(mu_);
    return regs_.Bit(address);
  }
  void SetBit(uint16_t address, bool value) override {
    std::lock_guard lock(mu_);
    regs_.SetBit(address, value);
  }
  uint16_t InputRegister(uint16_t address) const override {
    std::lock_guard lock(mu_);
    return regs_.Input(address);
  }
  void SetInputRegister(uint16_t address, uint16_t value) override {
    std::lock_guard lock(mu_);
    regs_.SetInput(address, value);
  }

  uint64_t RequestCount() const override {
    std::lock_guard lock(mu_);
    return requests_;
  }

  void SetStreamWave(unsigned channel, std::optional<WaveSpec> wave) override {
    std::lock_guard lock(mu_);
    scope_.SetStreamWave(channel, wave);
  }
  void SetWaveClock(std::function<double()> nowMs) override {
    std::lock_guard lock(mu_);
    waveClock_.SetSource(std::move(nowMs));
  }
  void SetTerminalPattern(std::optional<TerminalSpec> spec) override {
    std::lock_guard lock(mu_);
    if (IsInverter()) terminals_ = spec;
  }

  std::vector<uint16_t> ParameterList() const override {
    std::lock_guard lock(mu_);
    return regs_.ParameterList();
  }

  std::vector<uint16_t> StoredPlcProgram() const override {
    std::lock_guard lock(mu_);
    return memory_ ? memory_->program() : std::vector<uint16_t>();
  }
  std::vector<uint16_t> StoredFactoryValues() const override {
    std::lock_guard lock(mu_);
    return memory_ ? memory_->factoryValues() : std::vector<uint16_t>();
  }
  void SetFactoryGuardWords(uint16_t unlock, uint16_t marker) override {
    std::lock_guard lock(mu_);
    if (memory_) memory_->SetGuardWords(unlock, marker);
  }

 private:
  struct Rule {
    uint16_t first, last;
    uint8_t code;
    RequestKind on;
  };
  struct Processed {
    std::vector<uint8_t> payload;
    FaultMode lineFault = FaultMode::None;
    int delayMs = 0;
    int splitGapMs = 0;
  };
  // Reply payload, or the exception code that refuses the request.
  struct Outcome {
    std::vector<uint8_t> payload;
    uint8_t exception = 0;
  };

  bool IsServo() const { return spec_.family == Family::Servo; }
  bool IsInverter() const { return spec_.family == Family::Inverter || spec_.family == Family::Inverter200; }
  bool Is200() const { return spec_.family == Family::Inverter200; }
  bool IsPlc() const { return spec_.family == Family::PlcOrvan || spec_.family == Family::PlcDelta; }
  bool HasInverterScope() const { return (spec_.features & kInverterScope) != 0; }

  // --- faults ---

  static void ConsumeFault(Fault& f) {
    if (f.count > 0 && --f.count == 0) f = Fault{};
  }

  // The fault a request gets: one aimed at its kind of capture request, or
  // the drive-wide one.
  Fault& FaultFor(const uint8_t* p, std::size_t n) {
    if (auto kind = scope_.RequestOf(p, n)) {
      Fault& f = captureFaults_[static_cast<std::size_t>(*kind)];
      if (f.count > 0 && f.mode != FaultMode::None) return f;
    }
    return fault_;
  }

  std::vector<uint8_t> ExceptionPayload(uint8_t function, uint8_t code) const {
    std::vector<uint8_t> p{station_, static_cast<uint8_t>(function | kExceptionFlag), code};
    // This model puts the code in byte 3 as well; byte 2 repeats it.
    if (Is200()) p.push_back(code);
    return p;
  }

  // Executes a request payload; nullopt when the drive stays silent.
  std::optional<Processed> Process(const uint8_t* p, std::size_t n) {
    if (n < 2) return std::nullopt;
    const uint8_t st = p[0];
    const bool broadcast = st == 0;
    if (!broadcast && st != station_) return std::nullopt;
    scope_.Update();
    Fault& fault = broadcast ? fault_ : FaultFor(p, n);
    const FaultMode mode = fault.mode;
    if (!broadcast && mode == FaultMode::NoAnswer) {
      ConsumeFault(fault);
      return std::nullopt;
    }
    if (!broadcast && mode == FaultMode::Exception) {
      Processed out;
      out.payload = ExceptionPayload(p[1], fault.exceptionCode);
      ConsumeFault(fault);
      return out;
    }
    Outcome o = Execute(p, n, broadcast);
    if (broadcast) return std::nullopt;
    Processed out;
    out.payload = o.exception ? ExceptionPayload(p[1], o.exception) : std::move(o.payload);
    switch (mode) {
      case FaultMode::None:
        return out;
      case FaultMode::Delay:
        out.delayMs = std::max(0, fault.delayMs);
        break;
      case FaultMode::ShortFrame:
        out.payload.pop_back();
        break;
      case FaultMode::WrongFunction:
        out.payload[1] = static_cast<uint8_t>((out.payload[1] & 0x7F) % 0x7F + 1);
        break;
      case FaultMode::SplitDelivery:
        out.splitGapMs = fault.delayMs > 0 ? fault.delayMs : 30;
        out.lineFault = mode;
        break;
      default:
        out.lineFault = mode;
        break;
    }
    ConsumeFault(fault);
    return out;
  }

  // --- request execution ---

  bool Supports(uint8_t fn) const {
    switch (spec_.family) {
      case Family::Servo:
        return fn == kFnReadHolding || fn == kFnWriteSingle || fn == kFnWriteMultiple;
      case Family::Inverter:
      case Family::Inverter200:
        return fn == kFnReadHolding || fn == kFnWriteSingle || fn == kFnWriteMultiple ||
               (fn == kFnScope && HasInverterScope());
      case Family::PlcOrvan:
      case Family::PlcDelta:
        return fn == kFnReadCoils || fn == kFnReadDiscrete || fn == kFnReadHolding || fn == kFnReadInput ||
               fn == kFnWriteCoil || fn == kFnWriteSingle || fn == kFnWriteCoils || fn == kFnWriteMultiple;
    }
    return false;
  }

  uint8_t RuleFor(uint32_t first, uint32_t count, RequestKind kind) const {
    for (const auto& r : rules_)
      if ((r.on == RequestKind::Any || r.on == kind) && r.first < first + count && r.last >= first) return r.code;
    return 0;
  }

  static uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }
  static void Put16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v & 0xFF));
  }

  Outcome Execute(const uint8_t* p, std::size_t n, bool broadcast) {
    const uint8_t fn = p[1];
    const bool isWrite = fn == kFnWriteCoil || fn == kFnWriteSingle || fn == kFnWriteCoils || fn == kFnWriteMultiple;
    if (broadcast && !isWrite) return {};
    if (!Supports(fn)) return {{}, kExIllegalFunction};
    switch (fn) {
      case kFnReadHolding:
      case kFnReadInput:
        return ReadWords(p, n, fn);
      case kFnReadCoils:
      case kFnReadDiscrete:
        return ReadBits(p, n, fn);
      case kFnWriteSingle:
        return WriteSingle(p, n);
      case kFnWriteMultiple:
        return WriteMultiple(p, n);
      case kFnWriteCoil:
        return WriteCoil(p, n);
      case kFnWriteCoils:
        return WriteCoils(p, n);
      case kFnScope:
        return ScopeBlock(p, n);
      default:
        return {{}, kExIllegalFunction};
    }
  }

  Outcome ReadWords(const uint8_t* p, std::size_t n, uint8_t fn) {
    if (n != 6) return {{}, kExIllegalValue};
    const uint16_t first = Get16(p + 2);
    const uint16_t count = Get16(p + 4);
    if (count < 1 || count > 125) return {{}, kExIllegalValue};
    const std::vector<uint8_t>& kinds = fn == kFnReadInput ? regs_.InputKinds() : regs_.HoldingKinds();
    if (kinds.empty() || first + static_cast<uint32_t>(count) > kSpace) return {{}, kExIllegalAddress};
    for (uint32_t a = first; a < first + static_cast<uint32_t>(count); ++a)
      if (kinds[a] == static_cast<uint8_t>(Kind::None)) return {{}, kExIllegalAddress};
    if (uint8_t code = RuleFor(first, count, RequestKind::Read)) return {{}, code};
    if (fn == kFnReadHolding) {
      OnRead(first, count);
      scope_.OnRead(first, count);
    }
    if (fn == kFnReadInput && live_ && IsPlc()) PlcDemoRead(first, count, false);
    Outcome o;
    o.payload = {station_, fn, static_cast<uint8_t>(2 * count)};
    for (uint32_t a = first; a < first + static_cast<uint32_t>(count); ++a)
      Put16(o.payload, fn == kFnReadInput ? regs_.Input(static_cast<uint16_t>(a)) : ReadHolding(static_cast<uint16_t>(a)));
    return o;
  }

  Outcome ReadBits(const uint8_t* p, std::size_t n, uint8_t fn) {
    if (n != 6) return {{}, kExIllegalValue};
    const uint16_t first = Get16(p + 2);
    const uint16_t count = Get16(p + 4);
    if (count < 1 || count > 2000) return {{}, kExIllegalValue};
    if (first + static_cast<uint32_t>(count) > kSpace) return {{}, kExIllegalAddress};
    for (uint32_t a = first; a < first + static_cast<uint32_t>(count); ++a)
      if (regs_.BitKinds()[a] == static_cast<uint8_t>(Kind::None)) return {{}, kExIllegalAddress};
    if (uint8_t code = RuleFor(first, count, RequestKind::Read)) return {{}, code};
    if (live_) PlcDemoRead(first, count, true);
    Outcome o;
    const std::size_t bytes = (count + 7u) / 8u;
    o.payload = {station_, fn, static_cast<uint8_t>(bytes)};
    o.payload.resize(3 + bytes, 0);
    for (uint32_t i = 0; i < count; ++i)
      if (regs_.Bit(static_cast<uint16_t>(first + i))) o.payload[3 + i / 8] |= static_cast<uint8_t>(1u << (i % 8));
    return o;
  }

  Outcome WriteSingle(const uint8_t* p, std::size_t n) {
    if (n != 6) return {{}, kExIllegalValue};
    const uint16_t address = Get16(p + 2);
    const uint16_t value = Get16(p + 4);
    if (uint8_t code = CheckWrite(address, value)) return {{}, code};
    if (uint8_t code = memory_ ? memory_->Take(address, p + 4, 1) : uint8_t{0}) return {{}, code};
    ApplyWrite(address, value);
    return {std::vector<uint8_t>(p, p + 6), 0};
  }

  Outcome WriteMultiple(const uint8_t* p, std::size_t n) {
    if (n < 7) return {{}, kExIllegalValue};
    const uint16_t first = Get16(p + 2);
    const uint16_t count = Get16(p + 4);
    const uint8_t byteCount = p[6];
    if (count < 1 || count > 123 || byteCount != 2 * count || n != 7u + byteCount) return {{}, kExIllegalValue};
    if (first + static_cast<uint32_t>(count) > kSpace) return {{}, kExIllegalAddress};
    // Every value is checked before any is written.
    for (uint32_t i = 0; i < count; ++i)
      if (uint8_t code = CheckWrite(static_cast<uint16_t>(first + i), Get16(p + 7 + 2 * i))) return {{}, code};
    if (uint8_t code = memory_ ? memory_->Take(first, p + 7, count) : uint8_t{0}) return {{}, code};
    for (uint32_t i = 0; i < count; ++i) ApplyWrite(static_cast<uint16_t>(first + i), Get16(p + 7 + 2 * i));
    return {std::vector<uint8_t>(p, p + 6), 0};
  }

  uint8_t CheckBitWrite(uint32_t first, uint32_t count) const {
    if (first + count > kSpace) return kExIllegalAddress;
    for (uint32_t a = first; a < first + count; ++a)
      if (regs_.BitKinds()[a] != static_cast<uint8_t>(Kind::Param)) return kExIllegalAddress;
    return RuleFor(first, count, RequestKind::Write);
  }

  Outcome WriteCoil(const uint8_t* p, std::size_t n) {
    if (n != 6) return {{}, kExIllegalValue};
    const uint16_t address = Get16(p + 2);
    const uint16_t value = Get16(p + 4);
    if (value != 0xFF00 && value != 0x0000) return {{}, kExIllegalValue};
    if (uint8_t code = CheckBitWrite(address, 1)) return {{}, code};
    SetBitLocked(address, value == 0xFF00);
    return {std::vector<uint8_t>(p, p + 6), 0};
  }

  Outcome WriteCoils(const uint8_t* p, std::size_t n) {
    if (n < 7) return {{}, kExIllegalValue};
    const uint16_t first = Get16(p + 2);
    const uint16_t count = Get16(p + 4);
    const uint8_t byteCount = p[6];
    if (count < 1 || count > 1968 || byteCount != (count + 7) / 8 || n != 7u + byteCount) return {{}, kExIllegalValue};
    if (uint8_t code = CheckBitWrite(first, count)) return {{}, code};
    for (uint32_t i = 0; i < count; ++i)
      SetBitLocked(static_cast<uint16_t>(first + i), (p[7 + i / 8] >> (i % 8)) & 1);
    return {std::vector<uint8_t>(p, p + 6), 0};
  }

  // A bit of the maker's PLC V area is read as the word at the same address
  // (bit 0 of its high byte), so a bit written there lands in the word too.
  void SetBitLocked(uint16_t address, bool value) {
    regs_.SetBit(address, value);
    if (spec_.family == Family::PlcOrvan && address >= kPlcVFirst && regs_.KindOf(address) == Kind::Param)
      regs_[address] = value ? 0xFF00 : 0x0000;
  }

  // The maker's oscilloscope block request: station, 0x47, 0x25, 0x10,
  // block n (1-40). Reply: station, 0x47, n high, n low, 200, then the 100
  // points of the block, high byte first.
  Outcome ScopeBlock(const uint8_t* p, std::size_t n) {
    if (n != 6 || p[2] != 0x25 || p[3] != 0x10) return {{}, kExIllegalValue};
    const uint16_t block = Get16(p + 4);
    if (block < 1 || block > 40) return {{}, kExIllegalAddress};
    const unsigned channel = (block - 1u) / 10u;
    const unsigned first = kCaptureMemory + 1000u * channel + 100u * ((block - 1u) % 10u);
    if (uint8_t code = RuleFor(first, 100, RequestKind::Read)) return {{}, code};
    Outcome o;
    o.payload = {station_, kFnScope, p[4], p[5], 200};
    for (unsigned i = 0; i < 100; ++i) Put16(o.payload, regs_[first + i]);
    return o;
  }

  // --- writes ---

  bool InverterRunning() const {
    const uint16_t st = regs_[kInvRunState] & 0xFF;
    return st == 1 || st == 2;
  }
  bool InverterFault() const { return (regs_[kInvRunState] & 0xFF) > 2; }
  bool ServoFault() const { return (regs_[kSrvStatus] & kStatusFault) != 0; }
  bool ServoEnabled() const { return (regs_[kSrvEnable] & 0xFF) == 1 || servoOn_; }

  uint8_t CheckWrite(uint16_t address, uint16_t value) const {
    const Kind k = regs_.KindOf(address);
    if (k == Kind::None || k == Kind::Monitor || k == Kind::Memory) return kExIllegalAddress;
    if (uint8_t code = RuleFor(address, 1, RequestKind::Write)) return code;
    const ExceptionCodes& codes = family_.codes;
    if (k == Kind::ReadOnly || (regs_.Flags(address) & kDefaultReadOnly)) return codes.readOnly;
    if (IsServo()) {
      if (address == kSrvCommand) {
        static constexpr uint16_t kCommands[] = {0, 1, 2, 6, 7, 9, 10, 11};
        if (std::find(std::begin(kCommands), std::end(kCommands), value) == std::end(kCommands)) return codes.outOfRange;
        if (value == 9 && ServoFault()) return codes.fault;
      }
      if ((regs_.Flags(address) & kDefaultStop) && ServoEnabled()) return codes.running;
    } else if (IsInverter()) {
      if (Is200() && InverterFault() && !(address == kInvControl && value == 9)) return codes.fault;
      if (address == kInvControl && (value == 0 || value == 7 || value > 11)) return codes.outOfRange;
      if (address == kInvControl + 1 && value > 2) return codes.outOfRange;
      if (address >= kInvControl + 5 && address <= kInvControl + 7 && value > 1) return codes.outOfRange;
      if ((regs_.Flags(address) & kDefaultStop) && InverterRunning() && !TakesWhileRunning(spec_.code, address)) {
        return codes.running;
      }
    }
    return regs_.CheckRange(address, value);
  }

  void ApplyWrite(uint16_t address, uint16_t value) {
    regs_[address] = value;
    if (IsServo()) ServoWrite(address, value);
    else if (IsInverter()) InverterWrite(address, value);
    scope_.OnWrite(address, value);
  }

  // --- servo behaviour ---

  void StopMotion() { motion_ = 0; }

  void ServoDisable() {
    regs_[kSrvEnable] = static_cast<uint16_t>(regs_[kSrvEnable] & 0xFF00);
    servoOn_ = false;
    regs_[kSrvTestMode] = 0;
    angleLeft_ = 0;
    homingLeft_ = 0;
    StopMotion();
  }

  void ServoWrite(uint16_t address, uint16_t value) {
    switch (address) {
      case kSrvCommand:
        ServoCommand(value);
        break;
      case kSrvEnable:
        if ((value & 0xFF) == 1) {
          if (ServoFault()) regs_[kSrvEnable] = 0;  // a drive in fault does not enable
        } else {
          ServoDisable();
        }
        break;
      case kSrvHomingStart:
        if (value == 3 && (regs_[kSrvEnable] & 0xFF) == 1 && !ServoFault()) {
          regs_[kSrvStatus] = static_cast<uint16_t>(regs_[kSrvStatus] & ~kStatusHomed);
          homingLeft_ = kPollsToComplete;
        }
        break;
      case kSrvDiForce:
        if (value & kForceEsp) ServoDisable();
        if (value & kForceStop) StopMotion();
        break;
      case kSrvOrigin:
        if (value == 1)
          for (uint16_t a = kSrvRelPosition; a < kSrvRelPosition + 4; ++a) regs_[a] = 0;
        break;
      default:
        break;
    }
    UpdateServoState();
  }

  void ServoCommand(uint16_t v) {
    switch (v) {
      case 0:
        StopMotion();
        break;
      case 1:  // reset
        SetAlarmLocked(0);
        break;
      case 2:  // servo off
        servoOn_ = false;
        regs_[kSrvTestMode] = 0;
        angleLeft_ = 0;
        StopMotion();
        break;
      case 6:
      case 7:
        if ((regs_[kSrvTestMode] & 0xFF) == 1 && !ServoFault()) {
          motion_ = v == 6 ? 1 : -1;
          if (inertiaRun_) {
            // The inertia identification converges on the load's ratio.
            constexpr int kLoadRatio = 300;
            const int now = regs_[kSrvInertiaRatio];
            const int step = std::clamp(kLoadRatio - now, -25, 25);
            regs_[kSrvInertiaRatio] = static_cast<uint16_t>(now + step);
          }
        }
        break;
      case 9:  // servo on, in the jog / tuning mode
        servoOn_ = true;
        regs_[kSrvTestMode] = 1;
        inertiaRun_ = (regs_[kSrvInertiaType] & 0xFF) != 0;
        angleLeft_ = (regs_[kSrvAngleIdent] & 0xFF) != 0 && !inertiaRun_ ? kPollsToComplete : 0;
        break;
      case 10:  // restart
        SetAlarmLocked(0);
        ServoDisable();
        break;
      default:  // 11: apply rigidity
        break;
    }
  }

  void UpdateServoState() {
    UpdateServoStatusBits();
    regs_.Put32(kSrvMotorSpeed, motion_ * static_cast<int32_t>(regs_[kSrvJogSpeed]));
    regs_[kSrvDoLevels] = static_cast<uint16_t>((regs_[kSrvDoLevels] & 0xFF00) | (regs_[kSrvDoForce] & 0x1F));
  }

  void UpdateServoStatusBits() {
    uint16_t w = static_cast<uint16_t>(regs_[kSrvStatus] & (kStatusFault | kStatusHomed));
    const bool fault = (w & kStatusFault) != 0;
    if (!fault) w |= kStatusReady;
    if (ServoEnabled()) w |= kStatusEnabled;
    if (motion_ != 0) w |= kStatusRotating | kStatusSpeedReached;
    else if (ServoEnabled()) w |= kStatusInPosition;
    regs_[kSrvStatus] = w;
  }

  // --- inverter behaviour ---

  void InverterWrite(uint16_t address, uint16_t value) {
    if (address == kInvControl) {
      InverterControl(value);
    }
  }

  void SetRunState(uint16_t state) {
    regs_[kInvRunState] = static_cast<uint16_t>((regs_[kInvRunState] & 0xFF00) | state);
  }

  void InverterControl(uint16_t v) {
    const bool fault = InverterFault();
    const uint16_t state = regs_[kInvRunState] & 0xFF;
    switch (v) {
      case 1:
        if (fault) break;
        if (state == 0 && ((regs_[kInvIdentMethod] & 0xFF) == 1 || (regs_[kInvIdentMethod] & 0xFF) == 2))
          identLeft_ = kPollsToComplete;
        SetRunState(1);
        break;
      case 2:
        if (!fault) SetRunState(2);
        break;
      case 8:
        if (!fault) SetRunState((regs_[kInvDirection] & 0xFF) == 1 ? 2 : 1);
        break;
      case 3:
      case 4:
        if (!fault) SetRunState(0);
        identLeft_ = 0;
        jog_ = 0;
        break;
      case 5:
      case 10:
        if (!fault) {
          jog_ = v == 5 ? 1 : 2;
          SetRunState(jog_);
        }
        break;
      case 6:
      case 11:
        if (jog_ == (v == 6 ? 1 : 2)) {
          jog_ = 0;
          SetRunState(0);
        }
        break;
      case 9:
        if (fault) SetRunState(0);
        break;
      default:
        break;
    }
    UpdateInverterMonitors();
  }

  // With live values the output frequency keeps its value here and ramps
  // toward the target on the next reads (LiveStep).
  void UpdateInverterMonitors() {
    const bool running = InverterRunning();
    const uint16_t f = live_ ? regs_[0x1000] : running ? regs_[kInvTargetFreq] : 0;
    SetInverterOutput(f, running);
  }

  void SetInverterOutput(uint16_t f, bool running) {
    regs_[0x1000] = f;                                          // output frequency, 0.01 Hz
    regs_[0x1001] = static_cast<uint16_t>(running ? 380u * f / 5000u : 0);  // output voltage
    regs_[0x1002] = running ? 5 : 0;                            // output current, A
    regs_[0x1013] = running ? 500 : 0;                          // AO1
    regs_[0x1014] = running ? 500 : 0;                          // AO2
    regs_[0x1015] = static_cast<uint16_t>(running ? f * 3u / 10u : 0);  // motor speed, rpm
    regs_[0x1016] = regs_[0x1014];
    regs_[0x1017] = regs_[0x1015];                              // output speed, rpm
    regs_[0x1018] = 0;                                          // output current, 0.01 A, high word
    regs_[0x1019] = running ? 500 : 0;
    if (Is200()) {
      regs_[0x101A] = 0;
      regs_[0x101B] = running ? 500 : 0;
    }
  }

  // --- live values ---

  // One step of the live values (a read of the status words, or a Tick).
  void LiveStep() {
    ++liveStep_;
    const uint32_t k = liveStep_;
    if (IsInverter() && !Is200()) {
      const bool running = InverterRunning();
      const int target = running ? regs_[kInvTargetFreq] : 0;
      int f = regs_[0x1000];
      // A third of the way, at least 2.50 Hz a step.
      const int step = std::max(250, std::abs(target - f) / 3);
      f = f < target ? std::min(target, f + step) : std::max(target, f - step);
      SetInverterOutput(static_cast<uint16_t>(f), running);
      if (running) {
        regs_[0x1002] = static_cast<uint16_t>(4 + k % 3);                  // A
        regs_[0x1019] = static_cast<uint16_t>(450 + 10 * (k % 11));        // 0.01 A
      }
      regs_[0x1004] = static_cast<uint16_t>(535 + k % 11);                // bus voltage, V
      regs_[0x1007] = static_cast<uint16_t>(35 + (k / 2) % 6);            // module temperature
      regs_[0x100D] = static_cast<uint16_t>(200 + (37 * k) % 600);        // AI1
      regs_[0x100E] = static_cast<uint16_t>(100 + (53 * k) % 400);        // AI2
      regs_[0x100F] = static_cast<uint16_t>((29 * k) % 1000);             // AI3 / pulse input
      regs_[0x1310] = static_cast<uint16_t>(30 + (k / 3) % 5);            // motor temperature
    } else if (IsServo()) {
      const bool turning = ServoEnabled() && !ServoFault();
      int32_t speed = motion_ * static_cast<int32_t>(regs_[kSrvJogSpeed]);  // 0.1 r/min
      if (turning && motion_ == 0) speed = 10000 + 25 * static_cast<int32_t>(k % 9);
      regs_.Put32(kSrvMotorSpeed, speed);
      regs_.Put32(0x0384, turning ? 20 + static_cast<int32_t>(k % 7) : 0);     // current, 0.1 A
      regs_.Put32(kSrvBusVoltage, 308 + static_cast<int32_t>(k % 5));
      // Position counters: pulses at 10000 a turn, the step taken as 0.1 s.
      const int32_t pulses = speed * 10000 / 600 / 10;
      for (uint16_t a : {kSrvRelPosition, uint16_t(0x038C), uint16_t(0x038E), uint16_t(0x0390)})
        regs_.Put32(a, regs_.Get32(a) + pulses);
      // DI1 (servo on) stays, one of DI2-DI5 lit in turn; DO1 (ready) while
      // turning, beside the forced outputs.
      regs_[0x039B] = static_cast<uint16_t>((regs_[0x039B] & 0xFF00) | 0x01 | (1u << (1 + k % 4)));
      regs_[kSrvDoLevels] = static_cast<uint16_t>((regs_[kSrvDoLevels] & 0xFF00) | (regs_[kSrvDoForce] & 0x1F) |
                                                  (turning ? 0x01 : 0x00));
      UpdateServoStatusBits();
    }
  }

  const PlcDemoAddresses& PlcDemo() const { return spec_.code == 500 ? kPlcDemo500 : kPlcDemoMaker; }

  // A read of the PLC demo memory: the counter counts, the float swings
  // (a sine of amplitude 100, 0.01 resolution), the bit toggles.
  void PlcDemoRead(uint32_t first, uint32_t count, bool bits) {
    const PlcDemoAddresses& d = PlcDemo();
    const auto covers = [&](uint32_t a) { return a >= first && a < first + count; };
    if (bits) {
      if (covers(d.bit)) regs_.SetBit(d.bit, !regs_.Bit(d.bit));
      return;
    }
    if (covers(d.counter)) ++regs_[d.counter];
    if (covers(d.floatLow) || covers(d.floatLow + 1u)) {
      ++plcFloatStep_;
      const float v = static_cast<float>(std::round(10000.0 * std::sin(plcFloatStep_ * 0.7)) / 100.0);
      uint32_t u = 0;
      std::memcpy(&u, &v, sizeof u);
      regs_[d.floatLow] = static_cast<uint16_t>(u & 0xFFFF);
      regs_[d.floatLow + 1u] = static_cast<uint16_t>(u >> 16);
    }
  }

  // --- alarms ---

  // The fault is recorded whole (drivesim/AlarmRecords.h) with the values
  // the drive had before the fault stopped it.
  void RecordAlarmLocked(uint16_t code) {
    const auto word = [this](uint16_t a) { return regs_[a]; };
    for (const auto& [address, value] : AlarmRecordWrites(spec_.code, LiveAlarmRecord(spec_.code, code, word), word))
      regs_[address] = value;
  }

  void SetAlarmLocked(uint16_t code) {
    if (code != 0) RecordAlarmLocked(code);
    if (IsServo()) {
      if (code != 0) {
        regs_[kSrvStatus] |= kStatusFault;
        ServoDisable();
        scope_.Stop();
      } else {
        regs_[kSrvStatus] = static_cast<uint16_t>(regs_[kSrvStatus] & ~kStatusFault);
      }
      UpdateServoState();
    } else if (IsInverter()) {
      if (code != 0) {
        SetRunState(kRunFault);
        identLeft_ = 0;
        jog_ = 0;
      } else if (InverterFault()) {
        SetRunState(0);
      }
      UpdateInverterMonitors();
    }
  }

  // --- live processes ---

  void AdvanceHoming() {
    if (homingLeft_ > 0 && --homingLeft_ == 0) regs_[kSrvStatus] |= kStatusHomed;
  }

  void AdvanceAngleIdent() {
    if (angleLeft_ > 0 && --angleLeft_ == 0) {
      // Identified: the drive leaves the mode and clears So-25.
      regs_[kSrvTestMode] = 0;
      regs_[kSrvAngleIdent] = 0;
      servoOn_ = false;
      StopMotion();
      UpdateServoState();
    }
  }

  void AdvanceParamIdent() {
    if (identLeft_ > 0 && --identLeft_ == 0) {
      // Identified motor data: F815-F817, F907-F910.
      static constexpr RegValue kResults[] = {{0x080F, 125}, {0x0810, 30}, {0x0811, 45},
                                              {0x0907, 150}, {0x0908, 220}, {0x0909, 35}, {0x090A, 1200}};
      for (const auto& r : kResults) regs_[r.address] = r.value;
      regs_[kInvIdentMethod] = 0;
      SetRunState(0);
      UpdateInverterMonitors();
    }
  }

  // Side effects of a read: polls advance the processes they watch, stream
  // reads take the next sample.
  void OnRead(uint16_t first, uint16_t count) {
    auto covers = [&](uint16_t r) { return r >= first && r < first + static_cast<uint32_t>(count); };
    if (live_ && !IsPlc() && (covers(IsServo() ? 0x0384 : 0x1000))) LiveStep();
    if (live_ && IsPlc()) PlcDemoRead(first, count, false);
    if (IsServo()) {
      if (covers(kSrvStatus)) AdvanceHoming();
      if (covers(kSrvTestMode)) AdvanceAngleIdent();
    } else if (IsInverter()) {
      if (covers(kInvIdentMethod)) AdvanceParamIdent();
    }
  }

  uint16_t ReadHolding(uint16_t address) const {
    if (terminals_ && (address == kInputTerminals || address == kOutputTerminals)) {
      const TerminalWords w = TerminalWordsAt(*terminals_, waveClock_.NowMs());
      return address == kInputTerminals ? w.inputs : w.outputs;
    }
    if (auto streamed = scope_.StreamRegister(address)) return *streamed;
    return regs_[address];
  }

  const ModelSpec& spec_;
  const FamilySpec& family_;
  const uint8_t station_;
  RegisterSpace regs_;
  WaveClock waveClock_;
  DriveScope scope_;
  mutable std::mutex mu_;


  std::vector<Rule> rules_;
  Fault fault_;
  std::optional<ProgramMemory> memory_;  // servo drives
  uint64_t requests_ = 0;

  // Servo state beyond the registers.
  bool servoOn_ = false;     // on through the command register (jog / tuning mode)
  bool inertiaRun_ = false;  // that mode is an inertia identification
  int motion_ = 0;           // -1 reverse, 0 still, 1 forward
  // Inverter state beyond the registers.
  uint16_t jog_ = 0;         // 1 forward jog, 2 reverse jog
  // Polls left until a running process completes (0: not running).
  unsigned homingLeft_ = 0, angleLeft_ = 0, identLeft_ = 0;
  std::array<Fault, 3> captureFaults_;        // by CaptureRequest
  std::optional<TerminalSpec> terminals_;  // SetTerminalPattern
  bool live_ = false;         // SetLiveValues
  uint32_t liveStep_ = 0;     // live steps taken
  uint32_t plcFloatStep_ = 0; // reads of the PLC demo float
};

}  // namespace

std::unique_ptr<Drive> MakeSimDrive(const ModelSpec& spec, uint8_t station, const DefaultsTable* defaults) {
  return std::make_unique<SimDrive>(spec, station, defaults);
}

}  // namespace drivesim::detail
