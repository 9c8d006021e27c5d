/*
 * Routes a message to the installed presenter, or answers it unseen. Say picks the language and
 * calls Show, which first tests the leaving flag, then the quiet check, then the calling thread's
 * holders, and only then presents. The presenter, flag and check are atomics shared by the whole
 * process, while the holders form a per-thread stack linked through outer_. MessageRecorder swaps
 * itself in as presenter and guards its script and log with its own mutex.
 */
#include "platform/MessageService.h"

#include <QStringList>

#include <atomic>
#include <utility>

namespace msg {

namespace {

class DefaultPresenter : public IMessagePresenter {
 public:
  int Present(const Message& m) override { return FirstButton(m.flags); }
};

DefaultPresenter g_default;
std::atomic<IMessagePresenter*> g_presenter{nullptr};

}  // namespace

int FirstButton(uint32_t flags) {
  switch (flags & kButtonMask) {
    case kOkCancel: return kIdOk;
    case kAbortRetryIgnore: return kIdAbort;
    case kYesNoCancel:
    case kYesNo: return kIdYes;
    case kRetryCancel: return kIdRetry;
    default: return kIdOk;
  }
}

void SetPresenter(IMessagePresenter* presenter) { g_presenter.store(presenter); }

IMessagePresenter* Presenter() {
  // Loaded once, so the null test and the returned pointer agree even if another thread changes
  // the presenter meanwhile.
  IMessagePresenter* p = g_presenter.load();
  return p ? p : &g_default;
}

namespace {
std::atomic<bool> g_leaving{false};
std::atomic<bool (*)()> g_quiet{nullptr};
}  // namespace

void SetQuietCheck(bool (*check)()) { g_quiet.store(check); }

void SetLeaving(bool leaving) { g_leaving.store(leaving); }

bool Leaving() { return g_leaving.load(); }

// Only the low four bits choose: 0x0024 & 0x000F is 4, kYesNo, so the answer is kIdNo (7).
int WayOut(uint32_t flags) {
  switch (flags & kButtonMask) {
    case kOkCancel:
    case kYesNoCancel:
    case kRetryCancel: return kIdCancel;
    case kAbortRetryIgnore: return kIdAbort;
    case kYesNo: return kIdNo;
    default: return kIdOk;
  }
}

namespace {
// The calling thread's innermost holder of notices (HeldNotices).
thread_local HeldNotices* t_held = nullptr;
}  // namespace

// Pushes this holder on the thread's stack; holders must end in reverse order on the thread that
// made them, or t_held is left pointing at the wrong one.
HeldNotices::HeldNotices() : outer_(std::exchange(t_held, this)) {}

HeldNotices::~HeldNotices() {
  Release();
  t_held = outer_;
}

std::vector<Message> HeldNotices::Take() { return std::exchange(held_, {}); }

void HeldNotices::Release() {
  // Emptied before presenting: a presenter that leads to another Show on this thread appends to
  // held_, which must not be the vector being walked.
  std::vector<Message> held = std::move(held_);
  held_.clear();
  for (const Message& m : held) {
    if (outer_ != nullptr) {
      outer_->held_.push_back(m);
    } else if (!g_leaving.load()) {
      Presenter()->Present(m);
    }
  }
}

int Show(const Message& m) {
  if (g_leaving.load()) return WayOut(m.flags);
  // The pointer is copied first, so a concurrent SetQuietCheck(nullptr) cannot come between the
  // test and the call.
  if (bool (*quiet)() = g_quiet.load(); quiet != nullptr && quiet()) return WayOut(m.flags);
  if (HeldNotices* held = t_held) {
    if ((m.flags & kButtonMask) == kOk) {
      held->held_.push_back(m);
      return kIdOk;
    }
    // A question: what was said before it shows before it.
    for (HeldNotices* h = held; h != nullptr; h = h->outer_) {
      std::vector<Message> earlier = std::move(h->held_);
      h->held_.clear();
      if (h->outer_ != nullptr) {
        h->outer_->held_.insert(h->outer_->held_.end(), earlier.begin(), earlier.end());
      } else {
        for (const Message& e : earlier) Presenter()->Present(e);
      }
    }
  }
  return Presenter()->Present(m);
}

int Say(uint8_t language, const Bilingual& b) {
  if (language == 0) return Show(Message{b.zh, b.zhCaption, b.zhFlags, 0});
  if (language == 1) return Show(Message{b.en, b.enCaption, b.enFlags, kLangEnglishUs});
  return kNone;
}

int Say(uint8_t language, const QString& zh, const QString& en) {
  Bilingual b;
  b.zh = zh;
  b.en = en;
  return Say(language, b);
}

// Keeps the raw pointer, null included, so the destructor can bring back the default; nested
// recorders must therefore end in reverse order.
MessageRecorder::MessageRecorder() : previous_(g_presenter.load()) { SetPresenter(this); }

MessageRecorder::~MessageRecorder() { SetPresenter(previous_); }

int MessageRecorder::Present(const Message& m) {
  std::lock_guard lock(mutex_);
  messages_.push_back(m);
  if (!answers_.empty()) {
    int a = answers_.front();
    answers_.pop_front();
    return a;
  }
  return defaultAnswer_ ? defaultAnswer_ : FirstButton(m.flags);
}

void MessageRecorder::Answer(int answer) {
  std::lock_guard lock(mutex_);
  answers_.push_back(answer);
}

void MessageRecorder::SetDefaultAnswer(int answer) {
  std::lock_guard lock(mutex_);
  defaultAnswer_ = answer;
}

std::vector<Message> MessageRecorder::messages() const {
  std::lock_guard lock(mutex_);
  return messages_;
}

std::size_t MessageRecorder::count() const {
  std::lock_guard lock(mutex_);
  return messages_.size();
}

Message MessageRecorder::last() const {
  std::lock_guard lock(mutex_);
  return messages_.empty() ? Message{} : messages_.back();
}

QStringList MessageRecorder::texts() const {
  std::lock_guard lock(mutex_);
  QStringList out;
  for (const auto& m : messages_) out << m.text;
  return out;
}

// The default answer is kept; only the log and the queued answers go.
void MessageRecorder::Clear() {
  std::lock_guard lock(mutex_);
  messages_.clear();
  answers_.clear();
}

}  // namespace msg
