#pragma once
// A register link over another for tests of what waits for the drive. It
// holds requests in one of two ways:
//
//  - Armed (as made, and after Arm): every exchange made off the UI thread
//    waits at the gate until Open, as a request to a drive that does not
//    answer waits, whatever else happens meanwhile.
//  - Picked (Hold): only the next request that a pick chooses waits, as one
//    the drive is slow to answer; every other request passes. Open lets it
//    go (the inner link answers it), TimeOut answers it as a drive that
//    never answered (no reply, nothing reaching the inner link), Late as one
//    whose reply was lost (the inner link takes it). And as the
//    real links do, a held read is cut when a stop needs the line (or the
//    program leaves, or a wait in place abandons its work): the link's hook
//    wakes it, and when the read is to be abandoned it tells the gate
//    (DriveSequence::ReadAbandoned, on the requesting thread) and ends
//    unanswered, marked interrupted. A write is never cut.
//
// An exchange made on the UI thread is never held: it is noted and passes
// straight on (holding it would hang the test). A block write is never
// picked.
//
//   testsupport::HeldLink held(drive);
//   held.Open();                                   // nothing held from here
//   held.Hold(testsupport::HeldLink::ReadOf(0x039D));
//   ASSERT_TRUE(ServeUntil([&] { return held.holding(); }));
//   ... a stop pressed: the held read is cut, held.cut() ...
#include "comm/RegisterLink.h"
#include "comm/RegisterOps.h"
#include "core/DriveSequence.h"
#include "support/ServeUntil.h"

#include <QCoreApplication>
#include <QThread>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace testsupport {

class HeldLink : public comm::IRegisterLink {
 public:
  // Chooses a request to hold; runs on the requesting thread.
  using Pick = std::function<bool(const comm::LinkRequest&)>;

  explicit HeldLink(comm::IRegisterLink& inner) : inner_(inner) {
    hook_ = drive::DriveSequence::Instance().OnLeave([this] {
      std::lock_guard lock(mutex_);
      changed_.notify_all();
    });
  }
  ~HeldLink() override { drive::DriveSequence::Instance().RemoveLeaveHook(hook_); }
  HeldLink(const HeldLink&) = delete;
  HeldLink& operator=(const HeldLink&) = delete;

  // A read of `address` (the first register of the read).
  static Pick ReadOf(uint16_t address) {
    return [address](const comm::LinkRequest& r) { return IsRead(r) && r.address == address; };
  }
  // A write of `word` to `address`.
  static Pick WriteOf(uint16_t address, uint16_t word) {
    return [address, word](const comm::LinkRequest& r) {
      return r.function == kFnWriteSingle && r.address == address && r.countOrValue == word;
    };
  }

  comm::LinkReply Exchange(const comm::LinkRequest& request) override {
    // Whose read this is, asked on this thread before it waits.
    const drive::ReadOwner reader = drive::DriveSequence::CurrentReader();
    std::unique_lock lock(mutex_);
    if (OnUiThread()) {
      onUi_ = true;
      lock.unlock();
      return inner_.Exchange(request);
    }
    Arrived();
    if (pick_ && pick_(request)) {
      pick_ = nullptr;
      held_ = true;
      const auto mine = std::make_shared<Ending>(Ending::Wait);
      holding_ = mine;
      changed_.notify_all();
      const bool read = IsRead(request);
      drive::DriveSequence& gate = drive::DriveSequence::Instance();
      changed_.wait(lock, [&] { return *mine != Ending::Wait || (read && gate.Abandoned(reader)); });
      if (holding_ == mine) holding_ = nullptr;
      changed_.notify_all();
      if (*mine == Ending::Wait) {
        // Cut on the line, as a real link cuts it.
        cut_ = true;
        lock.unlock();
        drive::DriveSequence::ReadAbandoned();
        comm::LinkReply reply;
        reply.status = comm::LinkStatus::Unreadable;
        reply.interrupted = true;
        return reply;
      }
      if (*mine == Ending::TimeOut || *mine == Ending::Late) {
        const bool reaches = *mine == Ending::Late;
        lock.unlock();
        if (reaches) inner_.Exchange(request);
        comm::LinkReply reply;
        reply.status = comm::LinkStatus::NoReply;
        return reply;
      }
      lock.unlock();
      return inner_.Exchange(request);
    }
    changed_.wait(lock, [this] { return !armed_; });
    lock.unlock();
    return inner_.Exchange(request);
  }
  comm::BlockReply WriteBlock(uint16_t start, const std::vector<uint16_t>& values) override {
    {
      std::unique_lock lock(mutex_);
      if (OnUiThread()) {
        onUi_ = true;
      } else {
        Arrived();
        changed_.wait(lock, [this] { return !armed_; });
      }
    }
    return inner_.WriteBlock(start, values);
  }

  // --- Armed: every exchange ---

  // Whether an exchange was made on the UI thread.
  bool madeOnUiThread() const {
    std::lock_guard lock(mutex_);
    return onUi_;
  }
  // How many exchanges came to the gate so far (made off the UI thread,
  // armed or not).
  int arrived() const {
    std::lock_guard lock(mutex_);
    return arrived_;
  }
  // Waits until `count` exchanges came to the gate; false after a minute.
  bool WaitArrived(int count = 1) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(60), [&] { return arrived_ >= count; });
  }
  // Lets every held exchange go (a picked one too, answered by the inner
  // link) and holds nothing more until Arm or Hold.
  void Open() {
    std::lock_guard lock(mutex_);
    armed_ = false;
    pick_ = nullptr;
    EndHeld(Ending::Go);
  }
  void Arm() {
    std::lock_guard lock(mutex_);
    armed_ = true;
  }
  // Lets exchanges through until the `count`-th came to the gate (counting
  // from the first made over the link): that one and every later one wait,
  // as after Arm, until Open.
  void ArmAt(int count) {
    std::lock_guard lock(mutex_);
    armAt_ = count;
  }
  // Serves the UI thread until `count` requests wait for the line behind
  // the one held on it (a stop sent meanwhile waits there, next); false
  // after a minute.
  static bool WaitersForTheLine(int count = 1) {
    return ServeUntil([count] { return drive::DriveSequence::Instance().WaitingForLine() >= count; });
  }

  // --- Picked: one request ---

  // Holds the next request `pick` chooses (see the top of the file); the
  // pick is asked of each request until one is chosen (one that chooses
  // none may note what passes).
  void Hold(Pick pick) {
    std::lock_guard lock(mutex_);
    pick_ = std::move(pick);
    held_ = false;
    cut_ = false;
  }
  // Whether the picked request came since Hold (it may have ended since).
  bool held() const {
    std::lock_guard lock(mutex_);
    return held_;
  }
  // Whether the picked request waits now.
  bool holding() const {
    std::lock_guard lock(mutex_);
    return holding_ != nullptr;
  }
  // Whether the picked request was a read cut on the line.
  bool cut() const {
    std::lock_guard lock(mutex_);
    return cut_;
  }
  // Answers the waiting picked request as one that got no reply in time;
  // nothing of it reaches the inner link.
  void TimeOut() {
    std::lock_guard lock(mutex_);
    EndHeld(Ending::TimeOut);
  }
  // Lets the waiting picked request go (the inner link answers it); a pick
  // made since (Hold) stays, and holds the next request it chooses.
  void LetGo() {
    std::lock_guard lock(mutex_);
    EndHeld(Ending::Go);
  }
  // Lets the waiting picked request reach the inner link, whose reply is
  // lost: the requester hears nothing in time (a reply that came late).
  void Late() {
    std::lock_guard lock(mutex_);
    EndHeld(Ending::Late);
  }

 private:
  // How a picked request ends: still waiting (cut when it is a read that
  // is to be abandoned), let go to the inner link, answered as a time-out,
  // or let go with its reply lost.
  enum class Ending { Wait, Go, TimeOut, Late };
  // Under mutex_: the waiting picked request ends so; it is no longer held
  // from now on.
  void EndHeld(Ending ending) {
    if (holding_) *holding_ = ending;
    holding_ = nullptr;
    changed_.notify_all();
  }

  // Under mutex_: an exchange came to the gate (ArmAt may arm it).
  void Arrived() {
    ++arrived_;
    if (armAt_ > 0 && arrived_ >= armAt_) {
      armed_ = true;
      armAt_ = 0;
    }
    changed_.notify_all();
  }

  static bool IsRead(const comm::LinkRequest& r) { return r.function == kFnReadHolding || r.function == kFnScope; }
  static bool OnUiThread() {
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
  }

  comm::IRegisterLink& inner_;
  int hook_ = 0;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  bool armed_ = true;
  bool onUi_ = false;
  int arrived_ = 0;
  Pick pick_;
  bool held_ = false;
  // How the picked request that waits now is to end (null: none waits).
  std::shared_ptr<Ending> holding_;
  bool cut_ = false;
  int armAt_ = 0;  // the arrival that arms the gate (0: none)
};

// A read of `address` over `link` made on a thread of its own, as another
// owner's worker (a monitor) makes it; the link picks and holds it as it
// picks any request. The destructor lets every held request go and joins.
class ReadOnAThread {
 public:
  ReadOnAThread(HeldLink& link, uint16_t address)
      : link_(link), thread_([&link, address] {
          comm::RegisterOps(link).ReadRegistersQuiet(address >> 8, address & 0xFF, 1);
        }) {}
  ~ReadOnAThread() {
    link_.Open();
    thread_.join();
  }
  ReadOnAThread(const ReadOnAThread&) = delete;
  ReadOnAThread& operator=(const ReadOnAThread&) = delete;

 private:
  HeldLink& link_;
  std::thread thread_;
};

}  // namespace testsupport
