#pragma once
// A drive that captures, for the tests of the triggered capture: the fake
// registers behind the register link, the capture memory behind the serial
// scope transactions, and a capture that completes `readyAfter` polls after
// each arm and fills the memory with a pattern of its own sequence number.
// Every transaction goes to one log ("write 005D 0", "block 0051 9 [..]",
// "read 005D 1", "serial read 2AF8 95", "serial block 11", "serial arm").
// Clocks for the paced waits: one that jumps, one held by the test.

#include "core/RuntimeFlags.h"
#include "scope/model/CaptureRun.h"
#include "support/FakeDriveLink.h"
#include "support/scoperun/JumpClock.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace scopetest {

using scope::PollClock;

// Each wait blocks until the test lets `n` more waits pass.
class GateClock : public PollClock {
 public:
  TimePoint Now() override { return {}; }
  void SleepUntil(TimePoint) override {
    std::unique_lock<std::mutex> lock(mutex_);
    ++waiting_;
    changed_.notify_all();
    changed_.wait(lock, [this] { return open_ > 0; });
    --open_;
    --waiting_;
  }
  void Let(int n = 1) {
    std::lock_guard<std::mutex> lock(mutex_);
    open_ += n;
    changed_.notify_all();
  }
  // Lets every wait pass from now on.
  void Open() { Let(1 << 30); }
  // True once a wait is blocked (within a minute).
  bool WaitBlocked() {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::minutes(1), [this] { return waiting_ > 0 && open_ == 0; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int waiting_ = 0;
  int open_ = 0;
};

// "what AAAA n" with the address in hex.
std::string Hex(const char* what, uint16_t a, int n);

// The drive (see the top of this file).
class CaptureDrive : public comm::IRegisterLink, public scope::ScopeSerial {
 public:
  comm::FakeDriveLink regs;
  std::vector<std::string> log;
  std::vector<int> scopeRunningSeen;  // g_ScopeRunning at each entry
  std::function<void(const std::string&)> before;  // sees each entry before the drive acts
  bool inverter = false;
  int readyAfter = 2;
  int failSerialArms = 0;        // the next serial re-arms that fail
  int failSerialReadAt = 0;      // the n-th serial read (from 1) fails; 0 none
  int shortSerialReplyAt = 0;    // the n-th serial read (from 1) answers half its words; 0 none
  int serialReads = 0;           // serial reads and block requests so far
  int sequence = 0;              // captures completed
  uint8_t protocol = 1;

  CaptureDrive() {
    regs.SetUnknownReadsAsZero(true);
    regs.SetRegister(0x0803, 125);
  }

  static uint16_t Word(int sequence, int channel, int point) {
    return static_cast<uint16_t>(1000 * sequence + 100 * channel + point % 97);
  }

  comm::LinkReply Exchange(const comm::LinkRequest& q) override {
    const std::string e = Hex(q.function == 6 ? "write" : "read", q.address, q.countOrValue);
    Note(e);
    if (q.function == 6 && q.address == ArmRegister() && q.countOrValue == ArmValue()) polls_ = 0;
    if (q.function == 3 && q.address == ArmRegister() && ++polls_ == readyAfter) Complete();
    return regs.Exchange(q);
  }
  comm::BlockReply WriteBlock(uint16_t start, const std::vector<uint16_t>& v) override {
    std::string e = Hex("block", start, static_cast<int>(v.size())) + " [";
    for (uint16_t x : v) e += std::to_string(x) + " ";
    Note(e + "]");
    return regs.WriteBlock(start, v);
  }

  comm::OpResult WriteScopeCommand() override {
    Note("serial arm");
    comm::OpResult r;
    if (failSerialArms > 0) {
      --failSerialArms;
      r.code = 1;
      return r;
    }
    regs.SetRegister(0x005D, 0);
    polls_ = 0;
    r.code = 0;
    return r;
  }
  comm::OpResult RequestScopeBlock(int block) override {
    Note("serial block " + std::to_string(block));
    comm::OpResult r;
    if (SerialFails()) return r;
    std::vector<uint8_t> p{1, 0x47, static_cast<uint8_t>(block >> 8), static_cast<uint8_t>(block), 200};
    const int channel = (block - 1) / 10;
    const auto first = static_cast<uint16_t>(11000 + 1000 * channel + 100 * ((block - 1) % 10));
    for (int i = 0; i < 100; ++i) Put(p, regs.Register(static_cast<uint16_t>(first + i)));
    return Reply(std::move(p));
  }
  comm::OpResult ReadScopeBlock(uint16_t address) override {
    const int n = protocol == 0 ? 40 : 95;
    Note(Hex("serial read", address, n));
    comm::OpResult r;
    if (SerialFails()) return r;
    std::vector<uint8_t> p{1, 3, static_cast<uint8_t>(2 * n)};
    for (int i = 0; i < n; ++i) Put(p, regs.Register(static_cast<uint16_t>(address + i)));
    return Reply(std::move(p));
  }

  std::vector<std::string> Serial() const {
    std::vector<std::string> s;
    for (const auto& e : log)
      if (e.rfind("serial", 0) == 0) s.push_back(e);
    return s;
  }

 private:
  uint16_t ArmRegister() const { return inverter ? 0x210A : 0x005D; }
  uint16_t ArmValue() const { return inverter ? 1 : 0; }
  void Note(const std::string& e) {
    if (before) before(e);
    log.push_back(e);
    scopeRunningSeen.push_back(g_ScopeRunning.load());
  }
  void Complete() {
    ++sequence;
    for (int ch = 0; ch < 4; ++ch)
      for (int i = 0; i < 1000; ++i)
        regs.SetRegister(static_cast<uint16_t>(11000 + 1000 * ch + i), Word(sequence, ch + 1, i));
    regs.SetRegister(ArmRegister(), inverter ? 0 : 1);
  }
  bool SerialFails() {
    ++serialReads;
    return serialReads == failSerialReadAt;
  }
  // A checked reply that holds fewer words than asked for.
  comm::OpResult Reply(std::vector<uint8_t> p) {
    if (serialReads == shortSerialReplyAt) p.resize(p.size() / 2);
    return Whole(std::move(p));
  }
  static void Put(std::vector<uint8_t>& p, uint16_t w) {
    p.push_back(static_cast<uint8_t>(w >> 8));
    p.push_back(static_cast<uint8_t>(w & 0xFF));
  }
  static comm::OpResult Whole(std::vector<uint8_t> p) {
    comm::OpResult r;
    r.code = 0;
    r.payloadLen = p.size();
    r.reply = std::move(p);
    return r;
  }
  int polls_ = 0;
};


}  // namespace scopetest
