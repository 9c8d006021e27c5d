#pragma once
// An in-memory drive behind a register link, for the tests of pages and
// dialogs: registers to set and read back, replies built as the real drive
// frames them (RTU with CRC, or decoded ASCII bytes), failures and
// exception replies to inject, and a record of every request.
//
//   comm::FakeDriveLink drive;
//   comm::ScopedRegisterLink use(drive);        // the operations now talk to it
//   drive.SetRegister(0x0105, 10);
//   drive.FailNext(comm::LinkStatus::Unreachable);
//   drive.ExceptionNext(4);                      // the next request gets exception 4
//   ... run the page ...
//   drive.Requests()                             // what the page sent

#include "comm/RegisterLink.h"

#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace comm {

class FakeDriveLink : public IRegisterLink {
 public:
  struct Request {
    enum class Kind { Read, Write, Block } kind = Kind::Read;
    uint16_t address = 0;
    uint16_t countOrValue = 0;     // count of a read, value of a write
    std::vector<uint16_t> values;  // block writes
    uint8_t protocol = 1;
    std::optional<uint8_t> station;
    bool operator==(const Request&) const = default;
  };

  // The station the drive answers as (byte 0 of its replies).
  explicit FakeDriveLink(uint8_t station = 1) : station_(station) {}

  // Registers. An address never set answers exception 2 unless
  // SetUnknownReadsAsZero(true).
  void SetRegister(uint16_t address, uint16_t value);
  void SetRegisters(uint16_t first, const std::vector<uint16_t>& values);
  uint16_t Register(uint16_t address) const;
  bool HasRegister(uint16_t address) const;
  void SetUnknownReadsAsZero(bool zero);
  // An address never set reads as `value` (a drive that shows values on
  // every page).
  void SetUnknownReadsAs(uint16_t value);
  // Writes to this address are refused with exception `code` (0: accepted again).
  void RefuseWrites(uint16_t address, uint8_t code);
  // The next write to this address is refused with exception `code`.
  void RefuseNextWrite(uint16_t address, uint8_t code);
  // Reads from this address on are refused with exception `code` (0:
  // answered again).
  void RefuseReads(uint16_t address, uint8_t code);
  // Model 200 puts the exception code in byte 3 of a 4-byte exception reply.
  void SetLongExceptions(bool on);

  // The next `times` exchanges fail with `status` (and "msg" text where the
  // status carries one), before anything reaches the registers.
  void FailNext(LinkStatus status, const QString& serverMsg = {}, int times = 1);
  // The next `times` requests get exception `code`.
  void ExceptionNext(uint8_t code, int times = 1);
  // The next reply is exactly these payload bytes (station, function, data),
  // framed for the request's protocol.
  void ReplyNext(const std::vector<uint8_t>& payload);
  // "msg" of the successful answers.
  void SetServerMsg(const QString& msg);

  std::vector<Request> Requests() const;
  std::size_t RequestCount() const;
  void ClearRequests();

  LinkReply Exchange(const LinkRequest& request) override;
  BlockReply WriteBlock(uint16_t start, const std::vector<uint16_t>& values) override;

 private:
  struct Failure {
    LinkStatus status;
    QString msg;
  };
  std::vector<uint8_t> Answer(const LinkRequest& request);  // payload, under the lock
  std::vector<uint8_t> Exception(uint8_t function, uint8_t code) const;

  mutable std::mutex mutex_;
  uint8_t station_;
  std::map<uint16_t, uint16_t> regs_;
  std::map<uint16_t, uint8_t> refused_;
  std::map<uint16_t, uint8_t> refusedReads_;
  std::map<uint16_t, uint8_t> refusedOnce_;
  bool unknownAsZero_ = false;
  uint16_t unknownValue_ = 0;
  bool longExceptions_ = false;
  std::deque<Failure> failures_;
  std::deque<uint8_t> exceptions_;
  std::deque<std::vector<uint8_t>> replies_;
  QString serverMsg_;
  std::vector<Request> requests_;
};

// The requests a test expects the fake drive to have seen, and a text of a
// list of them for failure messages ("read 0064 2  write 0100 7  block
// 0500 [1 2 ] ").
namespace requests {

using Request = FakeDriveLink::Request;

Request Read(uint16_t address, uint16_t count = 1, uint8_t protocol = 1);
Request Write(uint16_t address, uint16_t value);
Request Block(uint16_t address, std::vector<uint16_t> values);
std::string Describe(const std::vector<Request>& rs);

}  // namespace requests

}  // namespace comm
