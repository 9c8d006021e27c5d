/*
 * Turns the calls a procedure makes on its dialog into text lines such as "timer 1 500", kept in
 * call order in one list. One mutex guards that list for writers and readers, so the procedure may
 * run on another thread while a test reads. SetStatus stores its line and releases the mutex
 * before it runs onStatus, so the hook can call lastStatus() without a deadlock.
 */
#pragma once
// Records what a settings, connection or detection procedure does to its
// dialog; `onStatus` runs after each status text (a test stops a detection
// from there).
#include "comm/model/ComSetView.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <mutex>

class RecordingComSetView : public comm::IComSetView {
 public:
  std::function<void()> onStatus;
  void SetStatus(const QString& text) override {
    Add(QStringLiteral("status ") + text);
    if (onStatus) onStatus();
  }
  void EnableControls(bool enable) override { Add(enable ? QStringLiteral("enable") : QStringLiteral("busy")); }
  void FillSettingLists() override { Add(QStringLiteral("fill")); }
  void StartTimer(int id, int ms) override { Add(QStringLiteral("timer %1 %2").arg(id).arg(ms)); }
  void KillTimer(int id) override { Add(QStringLiteral("kill %1").arg(id)); }
  void CloseDialog() override { Add(QStringLiteral("close")); }
  QStringList calls() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return calls_;
  }
  QString lastStatus() const {
    std::lock_guard<std::mutex> lock(mutex_);
    // Searched from the newest entry back; mid(7) drops the seven characters of "status ".
    for (auto it = calls_.rbegin(); it != calls_.rend(); ++it)
      if (it->startsWith(QStringLiteral("status "))) return it->mid(7);
    return {};
  }

 private:
  void Add(const QString& c) {
    std::lock_guard<std::mutex> lock(mutex_);
    calls_ << c;
  }
  mutable std::mutex mutex_;
  QStringList calls_;
};
