// deps: drivesim
// Arbitrary frames to every simulated drive: the first byte picks the model
// and the framing, the rest is the frame (and, split at a 0xA5 byte, a
// second frame that sees the state the first left behind).
#include "drivesim/Drive.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static std::vector<std::unique_ptr<drivesim::Drive>> drives = [] {
    drivesim::UseBuiltInDefaults();
    std::vector<std::unique_ptr<drivesim::Drive>> d;
    for (int code : drivesim::AllModelCodes()) d.push_back(drivesim::MakeDrive(code, 1));
    return d;
  }();
  if (size < 1) return 0;
  drivesim::Drive& drive = *drives[data[0] % drives.size()];
  const auto framing = (data[0] & 0x80) ? drivesim::Framing::Ascii : drivesim::Framing::Rtu;
  const uint8_t* frame = data + 1;
  size_t len = size - 1;
  size_t first = len;
  for (size_t i = 0; i < len; ++i)
    if (frame[i] == 0xA5) {
      first = i;
      break;
    }
  drive.Respond(frame, first, framing);
  drive.AnswerPayload(std::vector<uint8_t>(frame, frame + first));
  if (first < len) drive.Respond(frame + first + 1, len - first - 1, framing);
  drive.Tick();
  return 0;
}
