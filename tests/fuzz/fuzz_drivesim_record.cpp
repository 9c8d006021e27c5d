// deps: drivesim
// Arbitrary "record" command lines to a servo and to the inverters with
// fault-history copies: the line is split into words as the program's
// stdin reader splits it; a taken record and a raised alarm of its code
// must leave the drive answering.
#include "drivesim/AlarmRecords.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static std::vector<std::unique_ptr<drivesim::Drive>> drives = [] {
    drivesim::UseBuiltInDefaults();
    std::vector<std::unique_ptr<drivesim::Drive>> d;
    for (int code : {0, 2, 100, 106, 200}) d.push_back(drivesim::MakeDrive(code, 1));
    return d;
  }();
  if (size < 1) return 0;
  drivesim::Drive& drive = *drives[data[0] % drives.size()];
  std::istringstream in(std::string(reinterpret_cast<const char*>(data + 1), size - 1));
  std::vector<std::string> words{"record"};
  for (std::string w; in >> w;) words.push_back(w);
  drivesim::AlarmRecordCommand(drive, words);
  if (size > 2) drive.SetAlarm(static_cast<uint16_t>(data[1] << 8 | data[2]));
  drive.SetAlarm(0);
  return 0;
}
