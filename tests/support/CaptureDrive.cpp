/*
 * Formats log entries: "write", 0x005D and 0 give "write 005D 0"; snprintf cuts text beyond 47
 * characters.
 */
#include "support/CaptureDrive.h"

#include <cstdio>

namespace scopetest {

std::string Hex(const char* what, uint16_t a, int n) {
  char b[48];
  std::snprintf(b, sizeof b, "%s %04X %d", what, a, n);
  return b;
}

}  // namespace scopetest
