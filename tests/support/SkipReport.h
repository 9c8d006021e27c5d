#pragma once
// What a test run leaves out for a tool that is not installed: each test
// skipped as a whole (GTEST_SKIP) and each part of a test left out, one line
// "Suite.Test: why" apiece. GoogleTest prints a skipped test's line only in
// the output of its program, which ctest shows only for a failure; so the
// lines are also appended to the file that VELMORA_SKIPPED_TESTS names
// (every test program of a run adds to the one file), and scripts/test
// prints that file at its end.

#include <string>

namespace testsupport {

// Notes that a part of the running test was left out, and why: printed at
// once and added to the run's list.
void NoteLeftOut(const std::string& why);

// Adds a line to the run's list for each skipped test of this program (the
// test mains call it after GoogleTest's initialisation).
void ReportSkippedTests();

}  // namespace testsupport
