#include "core/StopPath.h"

#include "platform/MessageService.h"
#include "platform/UiWait.h"
#include "platform/WorkerFailure.h"
#include "platform/WorkerRunner.h"

#include <QCoreApplication>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace drive {

// What one owner's stops and polls share with the stop line.
struct StopPath::Shared {
  std::atomic<bool> alive{true};
  std::atomic<int> sent{0};
  std::atomic<int> ran{0};      // exchanges that ended on the line
  std::atomic<int> handed{0};   // hand-backs that ran (or were dropped)
  std::mutex pollMutex;
  SequenceTag poll;             // the poll under way
  int stopsAhead = 0;           // stops sent whose exchanges have not begun
};

namespace {

bool InPlace() {
  const QCoreApplication* app = QCoreApplication::instance();
  return app == nullptr || QThread::currentThread() != app->thread();
}

// The program's one stop line: a thread that runs the stops one after
// another in the order they were sent. It ends when no stop is left and
// starts again at the next one.
class StopLine {
 public:
  struct Item {
    std::shared_ptr<StopPath::Shared> owner;
    std::shared_ptr<Sequence> stop;
    std::function<StopDelivery()> exchange;
  };

  ~StopLine() {
    std::thread ended;
    {
      std::lock_guard lock(mutex_);
      ended = std::move(thread_);
    }
    if (ended.joinable()) ended.join();
  }

  void Push(Item item) {
    std::thread ended;
    {
      std::lock_guard lock(mutex_);
      queue_.push_back(std::move(item));
      ++pushed_;
      if (!running_) {
        // The last thread left its loop: it has nothing more to do.
        ended = std::move(thread_);
        running_ = true;
        thread_ = std::thread([this] { Loop(); });
      }
    }
    if (ended.joinable()) ended.join();
  }

  // A stop was sent whose sequence has not ended (its hand-back not run).
  bool UnderWay() const {
    std::lock_guard lock(mutex_);
    return ended_ < pushed_;
  }
  void Ended() {
    std::lock_guard lock(mutex_);
    ++ended_;
  }
  // A stop was sent whose exchanges have not run yet.
  bool ExchangesUnderWay() const {
    std::lock_guard lock(mutex_);
    return ran_ < pushed_;
  }

 private:
  void Loop() {
    for (;;) {
      Item item;
      {
        std::lock_guard lock(mutex_);
        if (queue_.empty()) {
          running_ = false;
          return;
        }
        item = std::move(queue_.front());
        queue_.pop_front();
      }
      Run(std::move(item));
    }
  }

  void Run(Item item) {
    StopDelivery delivery;
    std::vector<msg::Message> said;
    if (item.exchange) {
      platform::RunCatching("a stop's exchange", [&] {
        // What the exchange says shows on the UI thread once it ran: no
        // box holds the stop line, and so the stops after it, back.
        msg::HeldNotices notices;
        item.stop->Tag().Run([&] { delivery = item.exchange(); });
        said = notices.Take();
      });
    }
    {
      std::lock_guard lock(item.owner->pollMutex);
      if (item.owner->stopsAhead > 0) --item.owner->stopsAhead;
    }
    item.owner->ran.fetch_add(1);
    {
      std::lock_guard lock(mutex_);
      ++ran_;
    }
    // Handed back in order on the owner's thread; the stop ends there (a
    // gone owner's hand-back is dropped, its stop still ends). The post
    // also wakes an owner that waits for its stops.
    platform::PostToUiThread([this, owner = item.owner, stop = item.stop, delivery = std::move(delivery),
                              said = std::move(said)] {
      owner->handed.fetch_add(1);  // the last one's hand-back sees none pending
      for (const msg::Message& m : said) msg::Show(m);
      if (owner->alive.load() && delivery) delivery();
      stop->Release();
      Ended();
    });
  }

  mutable std::mutex mutex_;
  std::deque<Item> queue_;
  std::thread thread_;
  bool running_ = false;
  uint64_t pushed_ = 0;
  uint64_t ran_ = 0;
  uint64_t ended_ = 0;
};

StopLine& Line() {
  static StopLine line;
  return line;
}

// Held from a stop's cut to its place on the line: a worker that sees the
// cut and sends a stop of its own (a take-back) finds the cutting stop on
// the line before it.
std::mutex& SendOrder() {
  static std::mutex order;
  return order;
}

}  // namespace

StopPath::StopPath() : shared_(std::make_shared<Shared>()) {}

StopPath::~StopPath() { Close(); }

void StopPath::Close() {
  shared_->alive = false;
  // The owner's stops reach the drive before the owner goes: what their
  // exchanges use lives until then. Waiting for them serves the events
  // (their messages, the hand-backs that wake this wait).
  const std::shared_ptr<Shared> shared = shared_;
  platform::ServeUntil([shared] { return shared->ran.load() >= shared->sent.load(); });
}

void StopPath::Send(StopOrder order) { Dispatch(std::move(order), false); }

void StopPath::Queue(StopOrder order) { Dispatch(std::move(order), true); }

void StopPath::Dispatch(StopOrder order, bool anyThread) {
  DriveSequence& owner = DriveSequence::Instance();
  const bool inPlace = anyThread ? QCoreApplication::instance() == nullptr : InPlace();
  std::unique_lock ordered(SendOrder(), std::defer_lock);
  if (!inPlace) ordered.lock();
  auto stop = std::make_shared<Sequence>(owner.Stop(order.what, order.cutsRunning, order.after));
  owner.Cut(order.cuts, stop.get());
  shared_->sent.fetch_add(1);
  {
    std::lock_guard lock(shared_->pollMutex);
    ++shared_->stopsAhead;
    owner.Cut(shared_->poll, stop.get());
  }
  StopLine::Item item{shared_, std::move(stop), std::move(order.exchange)};
  if (!inPlace) {
    Line().Push(std::move(item));
    return;
  }
  // No event loop to hand back to: in place, in order.
  StopDelivery delivery;
  if (item.exchange) item.stop->Tag().Run([&] { delivery = item.exchange(); });
  {
    std::lock_guard lock(shared_->pollMutex);
    if (shared_->stopsAhead > 0) --shared_->stopsAhead;
  }
  shared_->ran.fetch_add(1);
  shared_->handed.fetch_add(1);
  if (shared_->alive.load() && delivery) delivery();
  item.stop->Release();
}

bool StopPath::Pending() const { return shared_->handed.load() < shared_->sent.load(); }

void StopPath::Flush() {
  const std::shared_ptr<Shared> shared = shared_;
  platform::ServeUntil([shared] { return shared->handed.load() >= shared->sent.load(); });
}

SequenceTag StopPath::BeginPoll() {
  DriveSequence& owner = DriveSequence::Instance();
  const SequenceTag tag = owner.PollTag("poll");
  std::lock_guard lock(shared_->pollMutex);
  shared_->poll = tag;
  // Started while a stop of the owner is on its way: what it would read is
  // not shown, and its requests would wait behind the stop.
  if (shared_->stopsAhead > 0) owner.Cut(tag);
  return tag;
}

bool StopPath::EndPoll(const SequenceTag& tag) {
  {
    std::lock_guard lock(shared_->pollMutex);
    shared_->poll = {};
  }
  return tag.Cut();
}

void TakeBack(StopOrder order) {
  // The program's own path: it never goes, so nothing waits for it.
  static StopPath* const program = new StopPath;
  program->Queue(std::move(order));
}

void TakeBackNow(StopOrder order) {
  if (!order.exchange) return;
  if (DriveSequence::CurrentStop()) {
    // Inside a stop's exchange: what the stop line would run next is this.
    if (StopDelivery delivery = order.exchange()) platform::PostToUiThread(std::move(delivery));
    return;
  }
  struct Ran {
    std::mutex mutex;
    std::condition_variable cv;
    bool ran = false;
  };
  auto ran = std::make_shared<Ran>();
  order.exchange = [exchange = std::move(order.exchange), ran]() -> StopDelivery {
    struct Signal {
      Ran& r;
      ~Signal() {
        std::lock_guard lock(r.mutex);
        r.ran = true;
        r.cv.notify_all();
      }
    } signal{*ran};
    return exchange();
  };
  TakeBack(std::move(order));
  const auto done = [ran] {
    std::lock_guard lock(ran->mutex);
    return ran->ran;
  };
  if (!InPlace()) {
    platform::ServeUntil(done);
    return;
  }
  std::unique_lock lock(ran->mutex);
  ran->cv.wait(lock, [&] { return ran->ran; });
}

void WaitForStops() {
  // Once the window system is gone, a hand-back that shows a box on the UI
  // thread's stack below never ends: the stops' writes are what is waited for.
  platform::ServeUntil(
      [] { return platform::WindowSystemGone() ? !Line().ExchangesUnderWay() : !Line().UnderWay(); });
}

bool StopsUnderWay() { return Line().UnderWay(); }

}  // namespace drive
