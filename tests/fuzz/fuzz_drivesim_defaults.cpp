// deps: drivesim
// Arbitrary text as the drive defaults table; a table that loads is applied
// to a drive of each product line.
#include "drivesim/Drive.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  if (drivesim::LoadDefaultsText(text)) {
    for (int code : {0, 100, 200, 301, 500}) drivesim::MakeDrive(code, 1);
  }
  return 0;
}
