#include "CommTestSupport.h"

#include "support/DirectExchanges.h"

#include <cstdio>

// The tests of the links, the register operations and the drive commands
// call them on their main thread themselves.
VELMORA_TESTS_EXCHANGE_DIRECTLY();

namespace commtest {

std::string Hex(const std::vector<uint8_t>& bytes) {
  std::string s;
  char b[4];
  for (uint8_t v : bytes) {
    std::snprintf(b, sizeof b, "%02X ", v);
    s += b;
  }
  return s;
}

}  // namespace commtest
