#pragma once
// The seed of a test's random faults. With VELMORA_TEST_SEED unset every
// test keeps its fixed seeds (seed 0), so that each run replays the same
// faults; a number is the run's seed, and "random" draws a fresh one each
// time a test asks for it, so that repeated runs (--gtest_repeat, ctest
// --repeat) explore. A test puts SeedTrace(seed) in scope (SCOPED_TRACE):
// every failure then says how to replay the run.

#include <cstdint>
#include <string>

namespace testsupport {

// The seed for the running test: 0 with VELMORA_TEST_SEED unset. A value
// that is neither a number nor "random" fails the test (and gives 0).
uint32_t TestSeed();

// "VELMORA_TEST_SEED=<seed> replays these faults" for a failure's message.
std::string SeedTrace(uint32_t seed);

}  // namespace testsupport
