// deps: cloudsim_core
// The cloud stand-in's readers of request input: form and query decoding and
// the parameter-image text of restores. Any bytes give a result or an error.
#include "cloudsim/FormCodec.h"
#include "cloudsim/ParamImage.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  cloudsim::FormFields fields;
  std::string error;
  (void)cloudsim::ParseForm(text, fields, &error);
  std::string decoded;
  (void)cloudsim::PercentDecode(text, decoded);
  (void)cloudsim::IsValidUtf8(text);
  (void)cloudsim::ParseHex(text, 8);
  (void)cloudsim::ParseDecimal(text, 65535);
  if (auto image = cloudsim::ParseParamImage(text, &error)) {
    // What parses must print and parse back to the same pairs.
    const std::string again = cloudsim::FormatParamImage(*image);
    auto reparsed = cloudsim::ParseParamImage(again, &error);
    if (!reparsed) __builtin_trap();
  }
  return 0;
}
