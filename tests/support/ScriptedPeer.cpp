#include "support/ScriptedPeer.h"

#include <termios.h>

#include <utility>

namespace testsupport {

std::vector<uint8_t> Framed(const std::vector<uint8_t>& payload, uint8_t protocol) {
  if (protocol == kProtocolAscii) {
    const auto chars = EncodeAsciiFrame(payload.data(), payload.size());
    return std::vector<uint8_t>(chars.begin(), chars.end());
  }
  return AppendRtuCrc(payload.data(), payload.size());
}

uint32_t ScriptedPeer::LineBaud() const {
  termios tio{};
  if (tcgetattr(pty_.slaveFd(), &tio) != 0) return 0;
  static constexpr std::pair<speed_t, uint32_t> kRates[] = {{B1200, 1200},   {B2400, 2400},   {B4800, 4800},
                                                            {B9600, 9600},   {B19200, 19200}, {B38400, 38400},
                                                            {B57600, 57600}, {B115200, 115200}};
  const speed_t speed = cfgetospeed(&tio);
  for (const auto& [code, baud] : kRates)
    if (code == speed) return baud;
  return 0;
}

}  // namespace testsupport
