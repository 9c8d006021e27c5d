#pragma once
// A clock for the paced waits of the oscilloscope's runs whose waits return
// at once: the time jumps to the moment asked for.

#include "scope/model/RunWorker.h"

namespace scopetest {

class JumpClock : public scope::PollClock {
 public:
  TimePoint Now() override { return now_; }
  void SleepUntil(TimePoint t) override {
    if (t > now_) now_ = t;
  }

 private:
  TimePoint now_{};
};

}  // namespace scopetest
