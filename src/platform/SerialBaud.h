#pragma once
// Baud rates beyond the fixed B-constants of <termios.h>, through the
// kernel's termios2 interface. The kernel's own termios headers clash with
// the C library's, so this lives in a translation unit of its own and speaks
// only in plain integers.

#include <cstdint>

namespace platform::serial_detail {

// Sets `baud` for both directions (BOTHER). Returns 0 or the errno.
int SetArbitraryBaud(int fd, uint32_t baud);

// The output baud rate the driver holds. Returns 0 or the errno.
int GetBaud(int fd, uint32_t& baud);

}  // namespace platform::serial_detail
