#pragma once
// Shared set-up of the communication tests: the process-wide values reset to
// a matching inverter project with a chosen DTU, a message recorder, and a
// recorder of the pauses the quiet operations take.

#include "core/AppGlobals.h"
#include "comm/CommSettings.h"
#include "comm/RegisterOps.h"
#include "platform/MessageService.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace commtest {

inline const QString kDtu = QStringLiteral("20240001");

class CommTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetCommSettings();
    g_LanguageType = 0;
    g_ProductLine = 1;
    g_DeviceModelCode = 100;
    g_ConnectedModelCode = 100;
    g_DtuId.set(kDtu);
    g_DtuPortId.set(QStringLiteral("1"));
    g_ProtocolMode = 1;
    recorder_ = std::make_unique<msg::MessageRecorder>();
    comm::SetPauseFunction([this](int ms) {
      std::lock_guard<std::mutex> lock(pauseMutex_);
      pauses_.push_back(ms);
    });
  }
  void TearDown() override {
    comm::SetPauseFunction(nullptr);
    recorder_.reset();
    ResetCommSettings();
  }

  // Texts of the boxes shown so far.
  QStringList Texts() const { return recorder_->texts(); }
  msg::Message Last() const { return recorder_->last(); }
  std::size_t Shown() const { return recorder_->count(); }
  void ClearMessages() { recorder_->Clear(); }
  std::vector<int> Pauses() {
    std::lock_guard<std::mutex> lock(pauseMutex_);
    return pauses_;
  }
  void ClearPauses() {
    std::lock_guard<std::mutex> lock(pauseMutex_);
    pauses_.clear();
  }

  std::unique_ptr<msg::MessageRecorder> recorder_;
  std::mutex pauseMutex_;
  std::vector<int> pauses_;
};

// "1 2 3" style dump of bytes for failure output.
std::string Hex(const std::vector<uint8_t>& bytes);

// Waits until `done` holds (true) or `ms` passed (false), looking every
// few milliseconds.
bool WaitFor(const std::function<bool()>& done, int ms);

// A stop behind a read that the stand-in (cloud server or drive) holds far
// longer than the test waits: who the read is of, what kind of stop comes,
// in which language.
struct StopBehindReadCase {
  enum class Owner { Sequence, Poll, Bare };
  const char* name;
  Owner owner;
  bool stopPress;  // a stop button's; false: a close-time write
  uint8_t language;
};
// Every owner with both kinds of stop, in both languages.
std::vector<StopBehindReadCase> StopBehindReadCases();

// How a case meets its stand-in.
struct StopBehindRead {
  std::function<comm::OpResult()> read;  // a loud read: it would tell of a failure
  std::function<bool()> readArrived;     // the stand-in holds the read
  std::function<void()> stop;            // the stop's exchange (a write)
  std::function<bool()> stopArrived;     // the stand-in has the stop's write
};
struct StopBehindReadOutcome {
  // A poll's read that was skipped (cut): no code reached the poll.
  static constexpr int kSkipped = -100;
  bool readArrived = false;
  bool stopArrived = false;  // within the wait, while the read is still held
  int readCode = -1;
  bool cut = false;          // the sequence (or poll) was cut short
  int again = -1;            // the owner's next read after the stop: its code
};
// Runs the case's read as its owner on a thread of its own; once the
// stand-in holds it, a stop of the case's kind sends its exchange from
// another thread; waits up to `waitMs` for the stop's write at the stand-in,
// then `release` lets the stand-in go and the owner reads once more.
StopBehindReadOutcome RunStopBehindRead(const StopBehindReadCase& c, const StopBehindRead& s, int waitMs,
                                        const std::function<void()>& release);
// What every case must show: the stop's write went while the read was
// held, the read failed, and only a sequence's stop button cut the owner
// short (its next read refused); any other owner reads on after the stop.
void ExpectTheStopWentFirst(const StopBehindReadCase& c, const StopBehindReadOutcome& o);

}  // namespace commtest
