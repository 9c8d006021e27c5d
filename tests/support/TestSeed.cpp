/*
 * Reads the seed for a test's random faults from the environment and words the line that tells how
 * to replay them.
 */
#include "support/TestSeed.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <random>

namespace testsupport {

uint32_t TestSeed() {
  const char* text = std::getenv("VELMORA_TEST_SEED");
  if (!text || !*text) return 0;
  if (std::strcmp(text, "random") == 0) return std::random_device{}();
  char* end = nullptr;
  errno = 0;
  const unsigned long long value = std::strtoull(text, &end, 10);
  // strtoull accepts a minus sign and wraps the value round: "-18446744073709551615" would pass as
  // 1 without the check of the first character.
  if (*end != '\0' || errno != 0 || value > UINT32_MAX || text[0] == '-') {
    ADD_FAILURE() << "VELMORA_TEST_SEED is \"" << text << "\": a number below 2^32 or \"random\"";
    return 0;
  }
  return static_cast<uint32_t>(value);
}

std::string SeedTrace(uint32_t seed) {
  return "VELMORA_TEST_SEED=" + std::to_string(seed) + " replays these faults" +
         (seed == 0 ? " (the test's fixed seeds)" : "");
}

}  // namespace testsupport
