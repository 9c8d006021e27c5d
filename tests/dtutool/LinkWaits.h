#pragma once
// Waits of the DTU link in the tests. A reply that must come gets a long
// wait for its first byte, so that a busy machine cannot turn it into a
// time-out; the table's waits stay where a time-out is the subject.

#include "dtutool/core/DtuLink.h"

namespace dtutest {

inline constexpr int kLongWaitMs = 30000;

// Every attempt waits long for the first byte.
inline dtu::Timing Patient(dtu::Timing t, int /*attempt*/) {
  t.waitMs = kLongWaitMs;
  return t;
}

// The table's waits for the first `n` attempts (they run into their
// time-outs), a long wait for the first byte after them.
inline CDtuLink::TimingAdjust PatientFrom(int n) {
  return [n](dtu::Timing t, int attempt) { return attempt < n ? t : Patient(t, attempt); };
}

}  // namespace dtutest
