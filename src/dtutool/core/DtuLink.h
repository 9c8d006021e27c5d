#pragma once
// The serial link to one DTU: the port (always 9600 baud, 8 data bits, no
// parity, 1 stop bit on the PC side) and the transactions of the DTU's frame
// protocol, each up to three attempts of send, wait and read, with wait
// times chosen by the DTU's own baud rate.
//
// One link is used by one thread at a time: every operation takes the link's
// own lock, so a transaction on one thread never interleaves its frames with
// another's. Replies are returned by value.

#include "dtutool/core/DtuProtocol.h"
#include "platform/SerialPort.h"
#include "platform/TimedMutex.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <span>
#include <string>
#include <vector>

namespace dtu {

// Outcome of a transaction: the result code and the bytes of the last reply
// read (also of one that failed its check).
struct Reply {
  int code = kSendFailed;
  std::vector<uint8_t> bytes;
};

}  // namespace dtu

class CDtuLink {
 public:
  static constexpr int kAttempts = 3;
  static constexpr int kWriteTimeoutMs = 1500;
  // Time the rest of a reply may take after its first byte beyond the settle
  // time before the read gives up.
  static constexpr int kReadAllowanceMs = 1500;

  CDtuLink() = default;
  CDtuLink(const CDtuLink&) = delete;
  CDtuLink& operator=(const CDtuLink&) = delete;

  // Device path of a port name: a name with a '/' is a path, any other name
  // a device in /dev ("ttyUSB0" -> "/dev/ttyUSB0").
  static std::string DevicePath(const QString& portName);

  // Opens the port (closing a held one first) and applies the port settings.
  bool Open(const QString& portName);
  // Opens the port without touching its line settings.
  bool OpenRaw(const QString& portName);
  // Applies 9600 8N1 without flow control to the open port.
  bool ApplyPortSettings();
  // Open; on failure shows why (missing port, port in use, anything else),
  // clears g_DtuConnected and returns kOpenFailed; 0 on success.
  int OpenAndReport(const QString& portName);
  void Close();
  bool IsOpen() const;
  // errno of the last failed open (ENOENT, EBUSY, ...), 0 after a success.
  int LastOpenErrno() const;
  // Whether an open's errno says the device does not exist (no such path,
  // or no device behind it).
  static bool IsMissingDevice(int openErrno);

  // One request and how its reply is judged.
  struct Exchange {
    std::vector<uint8_t> request;
    dtu::Timing timing{200, 200};
    // Whether the bytes so far are a complete, checked reply: reading stops
    // as soon as it holds.
    std::function<bool(std::span<const uint8_t>)> complete;
    // Result code for the bytes read when reading ended.
    std::function<int(std::span<const uint8_t>)> check;
    // When set, every failure after bytes arrived (read error, overflow,
    // check) reports this code instead.
    int replyFailureCode = 0;
  };
  // Up to kAttempts attempts; returns at the first success, else with the
  // result of the last attempt. `stop`, when given and set, ends the
  // transaction before its next attempt (the result is that of the last
  // attempt made, kSendFailed when none was).
  dtu::Reply Transact(const Exchange& exchange, const std::atomic<bool>* stop = nullptr);

  // Result of each attempt of the last transaction, in order.
  std::vector<int> LastAttemptCodes() const;

  // Changes the waits each attempt (0, 1, 2) takes from the table: tests
  // give a reply that must come a long wait, so that a busy machine cannot
  // turn it into a time-out. nullptr restores the table's waits.
  using TimingAdjust = std::function<dtu::Timing(dtu::Timing, int attempt)>;
  void SetTimingAdjust(TimingAdjust adjust);

  // Kept by the main dialog's two read paths (at most 1000 ms wait); the
  // link's own operations do not take it.
  platform::TimedMutex m_Lock;

 private:
  int Attempt(const Exchange& exchange, std::vector<uint8_t>& reply);
  bool OpenLocked(const QString& portName, bool applySettings);
  bool ApplyLocked();

  mutable std::mutex io_;
  platform::SerialPort port_;
  int lastOpenErrno_ = 0;
  std::vector<int> attemptCodes_;
  TimingAdjust adjust_;
};

// The tool's one link.
extern CDtuLink g_DtuLink;

// Handshake: AA 55. 0, 1 (the last attempt got no byte) or 5 (writing failed
// or no valid reply). On 0 the reply's byte 2 is the model code (a leading
// echo of the request is not part of the reply; dtu::HandshakeModel).
dtu::Reply DtuHandshake(CDtuLink& link, const std::atomic<bool>* stop = nullptr);
// Shows the handshake's own message: the time-out message for result 1,
// nothing otherwise. UI thread.
void ReportHandshakeResult(int code);

// Read parameters: 55 BB g_DtuModel; on 0 the reply is whole and checked.
dtu::Reply DtuReadParameters(CDtuLink& link);

// Commands: kCmdSetPassword (len 6), kCmdWriteParameters (len = payload
// length, sent with g_DtuModel) or kCmdReboot (len and data not used). A
// selector or length the request cannot carry sends nothing and gives 5.
dtu::Reply DtuSendCommand(CDtuLink& link, int selector, int len, const uint8_t* data);
