// Only the kernel's termios definitions may be seen here: <termios.h> and the
// headers that pull it in (pty.h, sys/ioctl.h's termio helpers) must stay out.
#include <asm/termbits.h>
#include <sys/ioctl.h>

#include <cerrno>

#include "platform/SerialBaud.h"

namespace platform::serial_detail {

int SetArbitraryBaud(int fd, uint32_t baud) {
  struct termios2 tio {};
  if (ioctl(fd, TCGETS2, &tio) != 0) return errno;
  tio.c_cflag &= ~(CBAUD | (CBAUD << IBSHIFT));
  tio.c_cflag |= BOTHER | (BOTHER << IBSHIFT);
  tio.c_ispeed = baud;
  tio.c_ospeed = baud;
  if (ioctl(fd, TCSETS2, &tio) != 0) return errno;
  return 0;
}

int GetBaud(int fd, uint32_t& baud) {
  struct termios2 tio {};
  if (ioctl(fd, TCGETS2, &tio) != 0) return errno;
  baud = tio.c_ospeed;
  return 0;
}

}  // namespace platform::serial_detail
