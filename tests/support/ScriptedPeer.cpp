/*
 * Builds a drive's reply from a request and reads the rate set on the peer's terminal.
 * AnswerPayload gives the reply without its check bytes, which Framed then adds for the chosen
 * protocol. NamingValue and NamingBlockWord can serve as its two callbacks.
 */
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

// The factor is odd, so two addresses share a value only when a multiple of 0x8000 apart; address
// 1 gives 0x123B. The mask keeps bit 15 clear.
uint16_t NamingValue(uint32_t address) { return static_cast<uint16_t>((address * 7u + 0x1234u) & 0x7FFF); }

uint16_t NamingBlockWord(uint16_t block, int i) {
  return NamingValue(0x30000u + 100u * block + static_cast<uint32_t>(i));
}

std::vector<uint8_t> AnswerPayload(const RequestPayload& q, const std::function<uint16_t(uint16_t)>& registerWord,
                                   const std::function<uint16_t(uint16_t, int)>& blockWord) {
  const uint16_t address = FrameWord(&q[2]);
  // A read carries its register count here, a vendor block request its block number.
  const uint16_t word = FrameWord(&q[4]);
  std::vector<uint8_t> p{q[0], q[1]};
  auto put = [&p](uint16_t v) {
    p.push_back(static_cast<uint8_t>(v >> 8));
    p.push_back(static_cast<uint8_t>(v & 0xFF));
  };
  if (q[1] == kFnReadHolding) {
    // The byte count has one byte, which holds up to 127 registers; 10 registers give 20.
    p.push_back(static_cast<uint8_t>(2 * word));
    for (uint16_t i = 0; i < word; ++i) put(registerWord(static_cast<uint16_t>(address + i)));
  } else if (q[1] == kFnScope) {
    put(word);
    p.push_back(200);
    for (int i = 0; i < 100; ++i) put(blockWord(word, i));
  } else {
    p.insert(p.end(), q.begin() + 2, q.end());  // a write's echo
  }
  return p;
}

uint32_t ScriptedPeer::LineBaud() const {
  termios tio{};
  // Both ends of the line's slave side share one set of terminal settings, so the rate the link
  // set shows on the pair's own descriptor.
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
