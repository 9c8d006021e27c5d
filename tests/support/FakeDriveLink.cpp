/*
 * Plays a drive in memory: a register map answers reads and takes writes, and tests script
 * deviations from that beforehand. An exchange first uses up a queued link failure, then Answer
 * picks a queued raw reply, a queued exception or the register map, and the payload is framed and
 * checked like one from a real line. Block writes share the failure queue and the standing write
 * refusals but bypass Answer. One mutex guards registers, scripts and the request log, so tests
 * may inspect them while another thread exchanges.
 */
#include "support/FakeDriveLink.h"

#include "comm/core/ModbusFrame.h"
#include "platform/UiExchangeCheck.h"

#include <cstdio>

namespace comm {

void FakeDriveLink::SetRegister(uint16_t address, uint16_t value) {
  std::lock_guard<std::mutex> lock(mutex_);
  regs_[address] = value;
}

void FakeDriveLink::SetRegisters(uint16_t first, const std::vector<uint16_t>& values) {
  std::lock_guard<std::mutex> lock(mutex_);
  // The cast wraps the address at 16 bits, so a second value set from 0xFFFF lands at 0x0000.
  for (std::size_t k = 0; k < values.size(); ++k) regs_[static_cast<uint16_t>(first + k)] = values[k];
}

uint16_t FakeDriveLink::Register(uint16_t address) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = regs_.find(address);
  return it == regs_.end() ? 0 : it->second;
}

bool FakeDriveLink::HasRegister(uint16_t address) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return regs_.count(address) != 0;
}

void FakeDriveLink::SetUnknownReadsAsZero(bool zero) {
  std::lock_guard<std::mutex> lock(mutex_);
  unknownAsZero_ = zero;
  // Clears a value left by SetUnknownReadsAs, which shares the same flag.
  unknownValue_ = 0;
}

void FakeDriveLink::SetUnknownReadsAs(uint16_t value) {
  std::lock_guard<std::mutex> lock(mutex_);
  unknownAsZero_ = true;
  unknownValue_ = value;
}

// The refusal stands until it is lifted with code 0, and it applies to block writes too, which
// RefuseNextWrite does not.
void FakeDriveLink::RefuseWrites(uint16_t address, uint8_t code) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (code)
    refused_[address] = code;
  else
    refused_.erase(address);
}

void FakeDriveLink::RefuseNextWrite(uint16_t address, uint8_t code) {
  std::lock_guard<std::mutex> lock(mutex_);
  refusedOnce_[address] = code;
}

void FakeDriveLink::RefuseReads(uint16_t address, uint8_t code) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (code)
    refusedReads_[address] = code;
  else
    refusedReads_.erase(address);
}

void FakeDriveLink::SetLongExceptions(bool on) {
  std::lock_guard<std::mutex> lock(mutex_);
  longExceptions_ = on;
}

// Queues one failure per future exchange or block write, in order; each of them uses up one entry,
// whatever its address.
void FakeDriveLink::FailNext(LinkStatus status, const QString& serverMsg, int times) {
  std::lock_guard<std::mutex> lock(mutex_);
  for (int i = 0; i < times; ++i) failures_.push_back({status, serverMsg});
}

void FakeDriveLink::ExceptionNext(uint8_t code, int times) {
  std::lock_guard<std::mutex> lock(mutex_);
  for (int i = 0; i < times; ++i) exceptions_.push_back(code);
}

// The payload is given without a checksum, since Exchange adds the framing. A write answered this
// way does not change the register.
void FakeDriveLink::ReplyNext(const std::vector<uint8_t>& payload) {
  std::lock_guard<std::mutex> lock(mutex_);
  replies_.push_back(payload);
}

void FakeDriveLink::SetServerMsg(const QString& msg) {
  std::lock_guard<std::mutex> lock(mutex_);
  serverMsg_ = msg;
}

std::vector<FakeDriveLink::Request> FakeDriveLink::Requests() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return requests_;
}

std::size_t FakeDriveLink::RequestCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return requests_.size();
}

void FakeDriveLink::ClearRequests() {
  std::lock_guard<std::mutex> lock(mutex_);
  requests_.clear();
}

// For station 1, function 3 and code 2 the payload is 01 83 02; with long exceptions the code is
// repeated, giving 01 83 02 02.
std::vector<uint8_t> FakeDriveLink::Exception(uint8_t function, uint8_t code) const {
  std::vector<uint8_t> p{station_, static_cast<uint8_t>(function | kExceptionFlag), code};
  if (longExceptions_) p.push_back(code);
  return p;
}

// Runs with mutex_ already held by Exchange, so it must not call the public accessors, which lock
// the same non-recursive mutex. The order of the checks is the precedence: queued replies, then
// queued exceptions, then the registers.
std::vector<uint8_t> FakeDriveLink::Answer(const LinkRequest& q) {
  const uint8_t station = q.station.value_or(station_);
  if (!replies_.empty()) {
    std::vector<uint8_t> p = std::move(replies_.front());
    replies_.pop_front();
    return p;
  }
  if (!exceptions_.empty()) {
    const uint8_t code = exceptions_.front();
    exceptions_.pop_front();
    return Exception(q.function, code);
  }
  if (q.function == kFnReadHolding) {
    // Only the start address is looked up, so a read that begins lower and runs across a refused
    // register is still answered.
    if (auto it = refusedReads_.find(q.address); it != refusedReads_.end()) return Exception(q.function, it->second);
    // Modbus allows 1 to 125 registers per read; 125 words make 250 bytes, which still fits the
    // one-byte length. Code 3 is its illegal data value.
    if (q.countOrValue == 0 || q.countOrValue > 125) return Exception(q.function, 3);
    std::vector<uint8_t> p{station, kFnReadHolding, static_cast<uint8_t>(2 * q.countOrValue)};
    for (uint16_t k = 0; k < q.countOrValue; ++k) {
      const uint16_t a = static_cast<uint16_t>(q.address + k);
      auto it = regs_.find(a);
      // One unknown register refuses the whole read with code 2, illegal data address, and the
      // words gathered so far are dropped.
      if (it == regs_.end() && !unknownAsZero_) return Exception(q.function, 2);
      const uint16_t v = it == regs_.end() ? unknownValue_ : it->second;
      // High byte first, as Modbus sends words: a single register holding 125 gives 01 03 02 00 7D
      // from station 1.
      p.push_back(static_cast<uint8_t>(v >> 8));
      p.push_back(static_cast<uint8_t>(v & 0xFF));
    }
    return p;
  }
  if (q.function == kFnWriteSingle) {
    // A standing refusal is looked at first, so a one-time refusal for the same address stays
    // pending until the standing one is lifted. Neither lets the value reach the register.
    if (auto it = refused_.find(q.address); it != refused_.end()) return Exception(q.function, it->second);
    if (auto it = refusedOnce_.find(q.address); it != refusedOnce_.end()) {
      const uint8_t code = it->second;
      refusedOnce_.erase(it);
      return Exception(q.function, code);
    }
    regs_[q.address] = q.countOrValue;
    // A successful single write is answered with an echo of the request.
    const auto payload = MakeRequestPayload(station, kFnWriteSingle, q.address, q.countOrValue);
    return std::vector<uint8_t>(payload.begin(), payload.end());
  }
  // Any other function gets code 1, illegal function; Exchange has logged it as a read by then.
  return Exception(q.function, 1);
}

LinkReply FakeDriveLink::Exchange(const LinkRequest& q) {
  platform::CheckExchangeThread("fake drive exchange");
  std::lock_guard<std::mutex> lock(mutex_);
  Request rec;
  rec.kind = q.function == kFnWriteSingle ? Request::Kind::Write : Request::Kind::Read;
  rec.address = q.address;
  rec.countOrValue = q.countOrValue;
  rec.protocol = q.protocol;
  rec.station = q.station;
  LinkReply out;
  // Failures come before everything else, so a failed write never reaches the registers and
  // scripted replies stay queued for the next exchange.
  if (!failures_.empty()) {
    const Failure f = failures_.front();
    failures_.pop_front();
    out.status = f.status;
    out.serverMsg = f.msg;
    // Failures before the request reaches the drive are not recorded.
    if (f.status != LinkStatus::NoTarget && f.status != LinkStatus::Unreachable) requests_.push_back(rec);
    return out;
  }
  requests_.push_back(rec);
  const std::vector<uint8_t> payload = Answer(q);
  out.serverMsg = serverMsg_;
  out.status = LinkStatus::Ok;
  // Leaves before any serial framing or check is done; the request has already been logged and its
  // write applied.
  if (q.rawTcp && q.protocol == kProtocolTcp) return out;
  std::vector<uint8_t> raw;
  if (q.protocol == kProtocolAscii) {
    const std::vector<char> text = EncodeAsciiFrame(payload.data(), payload.size());
    raw.assign(text.begin(), text.end());
  } else {
    raw = AppendRtuCrc(payload.data(), payload.size());
  }
  // The reply goes through the product's own frame check, so scripted payloads are judged by the
  // same rules as received ones.
  out.frame = CheckFrame(raw, q.protocol);
  out.decoded = out.frame.ok();
  if (!out.decoded) out.status = LinkStatus::CheckFailed;
  return out;
}

BlockReply FakeDriveLink::WriteBlock(uint16_t start, const std::vector<uint16_t>& values) {
  platform::CheckExchangeThread("fake drive block write");
  std::lock_guard<std::mutex> lock(mutex_);
  Request rec;
  rec.kind = Request::Kind::Block;
  rec.address = start;
  rec.values = values;
  BlockReply out;
  if (!failures_.empty()) {
    const Failure f = failures_.front();
    failures_.pop_front();
    out.status = f.status;
    out.serverMsg = f.msg;
    if (f.status != LinkStatus::NoTarget && f.status != LinkStatus::Unreachable) requests_.push_back(rec);
    return out;
  }
  requests_.push_back(rec);
  // Words are stored one at a time up to the first refused address. With 0x0011 refused, a block
  // of three from 0x0010 stores the first word and leaves 0x0011 and 0x0012 as they were.
  for (std::size_t k = 0; k < values.size(); ++k) {
    const uint16_t a = static_cast<uint16_t>(start + k);
    if (refused_.count(a)) {
      out.status = LinkStatus::Refused;
      out.serverMsg = serverMsg_;
      return out;
    }
    regs_[a] = values[k];
  }
  out.status = LinkStatus::Ok;
  out.serverMsg = serverMsg_;
  return out;
}

namespace requests {

Request Read(uint16_t address, uint16_t count, uint8_t protocol) {
  Request r;
  r.kind = Request::Kind::Read;
  r.address = address;
  r.countOrValue = count;
  r.protocol = protocol;
  return r;
}

Request Write(uint16_t address, uint16_t value) {
  Request r;
  r.kind = Request::Kind::Write;
  r.address = address;
  r.countOrValue = value;
  return r;
}

Request Block(uint16_t address, std::vector<uint16_t> values) {
  Request r;
  r.kind = Request::Kind::Block;
  r.address = address;
  r.values = std::move(values);
  return r;
}

// Joins the requests into one line for comparing or printing, such as "write 005D 0" or "block
// 0051 [1 2 ]". Protocol and station are not shown, so requests that differ only there look alike.
std::string Describe(const std::vector<Request>& rs) {
  std::string s;
  for (const Request& r : rs) {
    char b[64];
    if (r.kind == Request::Kind::Block) {
      std::snprintf(b, sizeof b, "block %04X [", r.address);
      s += b;
      for (uint16_t v : r.values) s += std::to_string(v) + " ";
      s += "] ";
    } else {
      std::snprintf(b, sizeof b, "%s %04X %u  ", r.kind == Request::Kind::Read ? "read" : "write", r.address,
                    static_cast<unsigned>(r.countOrValue));
      s += b;
    }
  }
  return s;
}

}  // namespace requests

}  // namespace comm
