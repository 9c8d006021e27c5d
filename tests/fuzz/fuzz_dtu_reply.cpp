// deps: dtutool_core
// Feeds arbitrary bytes to the DTU reply rules and the read-reply decoder,
// as a whole and byte by byte (the way the link sees a reply arrive), and
// uses every field a decoded reply carries.
#include "dtutool/core/DtuProtocol.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> reply(data, size);
  const auto handshake = dtu::HandshakeFrame();

  // The completion rules never claim more than the bytes hold (every prefix
  // of a short input; a long one only whole).
  for (size_t n = size <= 600 ? 0 : size; n <= size; ++n) {
    const auto part = reply.first(n);
    if (dtu::IsReadReplyComplete(part) && !dtu::DecodeReadReply(part)) std::abort();
    const auto len = dtu::ReadReplyContentLength(part);
    if (len && dtu::CheckReadReply(part) == dtu::kOk && *len + 2 > n) std::abort();
    (void)dtu::IsHandshakeComplete(part, handshake);
    (void)dtu::IsCommandReplyComplete(part);
  }

  if (const auto r = dtu::DecodeReadReply(reply)) {
    volatile unsigned sum = r->model + r->versionWhole + r->versionHundredths + r->workMode + r->ipMode +
                            r->baudIndex + r->stopBits + r->parity + r->transferMode + r->dataBits;
    for (uint8_t b : r->wifiAccount) sum = sum + b;
    for (uint8_t b : r->wifiPassword) sum = sum + b;
    if (r->hasWifi && r->wifiAccount.size() + r->wifiPassword.size() + 42 > size) std::abort();
  }
  if (dtu::CheckHandshakeReply(reply, handshake) == dtu::kOk) {
    volatile uint8_t model = dtu::HandshakeModel(reply, handshake);
    (void)model;
  }
  (void)dtu::CheckCommandReply(reply, dtu::RebootEcho());
  (void)dtu::CheckCommandReply(reply, dtu::WriteParametersEcho(size ? data[0] : 1));
  return 0;
}
