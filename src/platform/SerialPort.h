#pragma once
// A serial port on POSIX termios: any tty device path (/dev/ttyS*, ttyUSB*,
// ttyACM*, a pseudo-terminal slave), opened exclusively in raw mode, with
// bounded waits by poll() (a time-out below 0 counts as 0; nothing here waits
// without limit). One object is one open port; it is not locked inside, so
// one caller (the link that owns it) uses it at a time. The one exception is
// Interrupt, which any thread may call while the owner waits.

#include <QString>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace platform {

enum class Parity : uint8_t { None, Odd, Even, Mark, Space };

struct SerialSettings {
  uint32_t baud = 9600;  // any rate the driver accepts, standard or not
  uint8_t dataBits = 8;  // 5-8
  Parity parity = Parity::None;
  uint8_t stopBits = 1;  // 1 or 2
  bool operator==(const SerialSettings&) const = default;
};

// Name of the first line setting (data bits, parity, stop bits) that `got`
// does not carry as `wanted` asks, or nullopt when they agree. The baud rate
// is not compared: drivers round it to what their clock can make.
std::optional<std::string> UnappliedSetting(const SerialSettings& wanted, const SerialSettings& got);

// Interrupted: Interrupt() cut the wait (see there).
enum class WaitResult { Ready, TimedOut, Failed, Interrupted };

// How ReadUntil ended.
enum class ReadStatus {
  Complete,    // the predicate held
  TimedOut,    // no byte came within the first-byte time
  Incomplete,  // bytes came, then the line stayed silent for the gap
  Full,        // maxBytes arrived without the predicate holding
  Failed,      // the device failed or hung up (see LastError)
  Interrupted, // Interrupt() cut the read; what came before it is in `out`
};

class SerialPort {
 public:
  // Says whether the bytes received so far form a complete message.
  using CompletePredicate = std::function<bool(std::span<const uint8_t>)>;

  SerialPort();
  ~SerialPort();
  SerialPort(const SerialPort&) = delete;
  SerialPort& operator=(const SerialPort&) = delete;
  // A move takes the device over; each object keeps its own interrupt
  // (see Interrupt), and the target's is cleared.
  SerialPort(SerialPort&& other) noexcept;
  SerialPort& operator=(SerialPort&& other) noexcept;

  // What Read returns when Interrupt cut it.
  static constexpr std::ptrdiff_t kInterrupted = -2;

  // Opens `path` for reading and writing, without becoming its controlling
  // terminal, non-blocking, exclusive (no other open of the device succeeds
  // while this one holds it), in raw mode with the receiver on and no flow
  // control. Speed, data bits, parity and stop bits stay as the driver has
  // them. A port that is open is closed first; an interrupt still set is
  // cleared. False on failure (LastError); the port is then closed.
  bool Open(const std::string& path);
  // Open, then Configure; on a failing Configure the port is closed again.
  bool Open(const std::string& path, const SerialSettings& settings);
  void Close();
  bool IsOpen() const { return fd_ >= 0; }
  const std::string& Path() const { return path_; }
  // True for a pseudo-terminal slave. Pseudo-terminals carry bytes at no
  // line speed and ignore data bits and parity; Configure accepts that.
  bool IsPseudoTerminal() const { return pty_; }

  // Applies the line settings. Invalid values (data bits outside 5-8, stop
  // bits other than 1 or 2, baud 0) fail with EINVAL and change nothing. On a
  // real device, a setting the driver does not take fails and the previous
  // settings are restored; on a pseudo-terminal the settings it ignores are
  // not an error.
  bool Configure(const SerialSettings& settings);
  // Line settings as the driver holds them now.
  std::optional<SerialSettings> CurrentSettings();

  // Discards received bytes not yet read (rx) and bytes written but not yet
  // sent (tx).
  bool Purge(bool rx, bool tx);
  // Number of received bytes waiting to be read.
  std::optional<std::size_t> QueueLength();

  // Writes all `len` bytes within `timeoutMs`. False when the device fails
  // or the time runs out before every byte was accepted (LastError says how
  // many were).
  bool Write(const uint8_t* data, std::size_t len, int timeoutMs);
  bool Write(const std::vector<uint8_t>& bytes, int timeoutMs) { return Write(bytes.data(), bytes.size(), timeoutMs); }

  // Cuts the waits for received bytes (WaitReadable, Read, ReadUntil): the
  // one under way returns at once, and every later one returns before it
  // reads or waits, until ClearInterrupt or Open. A write is never cut: it
  // ends within its own bound. Any thread, at any time while the object
  // lives (also while the port is closed); it takes no lock and never
  // blocks.
  void Interrupt();
  // Lets the waits run again (the owner, between its waits).
  void ClearInterrupt();
  bool InterruptSet() const { return interrupted_.load(); }

  // Waits at most `timeoutMs` for received bytes.
  WaitResult WaitReadable(int timeoutMs);
  // Waits at most `timeoutMs` for bytes and reads those that have arrived,
  // up to `max`. Returns the count, 0 when nothing came in time (or `max` is
  // 0), -1 on failure, kInterrupted when Interrupt cut it (LastErrno
  // ECANCELED; nothing was read).
  std::ptrdiff_t Read(uint8_t* buffer, std::size_t max, int timeoutMs);
  // The same, waiting until `deadline` (to the microsecond).
  std::ptrdiff_t Read(uint8_t* buffer, std::size_t max, std::chrono::steady_clock::time_point deadline);

  // Reads one message into `out` (cleared first; its capacity is reused):
  // waits at most `firstByteTimeoutMs` for the first byte, then keeps reading
  // while bytes follow each other within `interByteGapMs`, and returns as
  // soon as `complete` holds for what has arrived (an empty predicate never
  // holds: the read then ends at the gap). Never reads more than `maxBytes`.
  // Each read takes what is queued, so bytes that came in one burst with the
  // end of the message are in `out` too: callers check the whole of it.
  ReadStatus ReadUntil(std::vector<uint8_t>& out, std::size_t maxBytes, int firstByteTimeoutMs, int interByteGapMs,
                       const CompletePredicate& complete);

  // The last failure: "<operation> <path>: <system error text>", with a
  // detail in parentheses where there is one; and its errno (ENOENT for a
  // missing device, EBUSY for one in use, EACCES without permission).
  const QString& LastError() const { return lastError_; }
  int LastErrno() const { return lastErrno_; }

 private:
  bool Fail(const char* operation, int err);
  bool Fail(const char* operation, int err, const std::string& reason);
  // Waits for `events`; a wait for received bytes (POLLIN) is also cut by
  // Interrupt, a wait to write is not.
  WaitResult WaitFor(short events, int timeoutMs);
  WaitResult WaitUntil(short events, std::chrono::steady_clock::time_point deadline);
  // Sets LastError for an interrupted read or wait.
  void NoteInterrupted(const char* operation);

  int fd_ = -1;
  bool pty_ = false;
  std::string path_;
  QString lastError_;
  int lastErrno_ = 0;
  // The interrupt: the flag says whether it is set, the eventfd wakes a
  // wait under way (-1 when none could be made: then only the next wait
  // sees the flag). The eventfd is the object's own for its whole life.
  int wake_ = -1;
  std::atomic<bool> interrupted_{false};
};

}  // namespace platform
