#pragma once
// What the real-time benchmarks share: a simulated drive on a
// pseudo-terminal whose replies come at the line's speed, the program's
// serial settings pointed at it, and the bare baseline loop that polls such
// a line every period of the steady clock.

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "PacedLineSettings.h"
#include "comm/CommSettings.h"
#include "core/AppGlobals.h"
#include "core/Interlocks.h"
#include "drivesim/Drive.h"
#include "drivesim/PtyServer.h"
#include "project/ProjectNames.h"
#include "project/ProjectStore.h"

namespace pacedline {

using Clock = std::chrono::steady_clock;

// The whole seconds the environment variable `name` gives (a positive
// number), else `fallback`.
inline int SecondsFromEnv(const char* name, int fallback = 10) {
  const char* s = std::getenv(name);
  const int v = s ? std::atoi(s) : 0;
  return v > 0 ? v : fallback;
}

// A pseudo-terminal server for `drive`, RTU at `baud`, writing its replies
// at the baud rate's speed; not opened yet.
inline std::unique_ptr<drivesim::PtyServer> PacedRtuServer(drivesim::Drive& drive, int baud) {
  drivesim::LineSettings s;
  s.framing = drivesim::Framing::Rtu;
  s.baud = baud;
  s.pace = true;
  return std::make_unique<drivesim::PtyServer>(drive, s);
}

// What a paced loop saw: its polls, those that gave a sample, and the
// time per sample between the first and the last of them (0 with fewer
// than two).
struct PacedPolls {
  long long polls = 0;
  long long good = 0;
  double msPerSample = 0;
};

// Calls `poll` every `periodMs` of the steady clock for `seconds` (a poll
// late past its tick starts the next period at once); `poll` says whether
// it gave a sample.
inline PacedPolls RunPacedPolls(int seconds, int periodMs, const std::function<bool()>& poll) {
  PacedPolls out;
  const auto t0 = Clock::now();
  const auto end = t0 + std::chrono::seconds(seconds);
  auto next = t0;
  Clock::time_point first{}, last{};
  while (Clock::now() < end) {
    std::this_thread::sleep_until(next);
    const auto now = Clock::now();
    next += std::chrono::milliseconds(periodMs);
    if (next < now) next = now;
    ++out.polls;
    if (!poll()) continue;
    if (out.good++ == 0) first = now;
    last = now;
  }
  if (out.good > 1)
    out.msPerSample =
        std::chrono::duration<double, std::milli>(last - first).count() / static_cast<double>(out.good - 1);
  return out;
}

}  // namespace pacedline
