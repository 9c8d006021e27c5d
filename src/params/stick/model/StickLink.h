#pragma once
// The copy stick's port as the page uses it: the serial link's mutex, which
// the page holds around its transfers so that nothing else talks on the
// port meanwhile, the port's opening, the probe that checks the stick
// answers for the project's drive type, and the disable command.
//
// The mutex is held by a worker of its own (LinkHold): it waits for the
// mutex, opens the port and probes while holding it, and keeps holding it
// until the page lets go, so the UI thread never blocks on it and the
// window keeps painting while another communication finishes.

#include "platform/TimedMutex.h"
#include "platform/WorkerRunner.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>

namespace comm {
class CDriveLink;
class IRegisterLink;
}  // namespace comm

namespace stick {

class IStickPort {
 public:
  virtual ~IStickPort() = default;
  virtual platform::RecursiveTimedMutex& Mutex() = 0;
  // Opens the port; 0, or the failure after the port's own message.
  virtual int OpenAndReport() = 0;
  // The type guard of the transfers (nothing is sent): 0 when the stick
  // answers for the project's drive type, else the result after its
  // messages.
  virtual int Probe() = 0;
  // One disable command (a block write of mode 5 to 0x000B, five zero
  // bytes): 0 when it went out.
  virtual int Disable() = 0;
};

// The program's serial link; the probe and the disable command go through
// `ops` (nullptr: the active register link).
class SerialStickPort : public IStickPort {
 public:
  explicit SerialStickPort(comm::CDriveLink& link, comm::IRegisterLink* ops = nullptr) : link_(link), ops_(ops) {}
  platform::RecursiveTimedMutex& Mutex() override;
  int OpenAndReport() override;
  int Probe() override;
  int Disable() override;

 private:
  comm::CDriveLink& link_;
  comm::IRegisterLink* ops_;
};

// Holds a mutex on a worker thread for as long as the owner wants it.
class LinkHold {
 public:
  enum class Outcome { Held, Busy, SetupFailed };

  LinkHold();
  ~LinkHold();  // lets go of a held mutex
  LinkHold(const LinkHold&) = delete;
  LinkHold& operator=(const LinkHold&) = delete;

  // Waits up to `wait` for the mutex on the worker, then runs `setup` there
  // while holding it; keeps holding it when setup returned 0, else lets go.
  // Returns once the outcome is known; the owner thread serves its events
  // meanwhile (platform::ServeUntil), so messages `setup` shows are
  // answered. Owner thread only; one hold at a time.
  Outcome Take(platform::RecursiveTimedMutex& mutex, std::chrono::milliseconds wait, std::function<int()> setup);
  // Lets go of the mutex and returns once the worker did.
  void Release();
  bool held() const { return held_; }

 private:
  platform::WorkerRunner worker_;
  std::mutex m_;
  std::condition_variable cv_;
  bool release_ = false;
  std::optional<Outcome> outcome_;
  bool held_ = false;
};

}  // namespace stick
