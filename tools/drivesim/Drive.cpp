// Placeholder until the simulated drives are written: a drive that never answers.
#include "drivesim/Drive.h"

namespace drivesim {

namespace {
class SilentDrive : public Drive {
 public:
  SilentDrive(int model, uint8_t station) : model_(model), station_(station) {}
  int modelCode() const override { return model_; }
  uint8_t station() const override { return station_; }
  std::vector<uint8_t> Answer(const uint8_t*, std::size_t, Framing) override { return {}; }
  std::vector<uint8_t> AnswerPayload(const std::vector<uint8_t>&) override { return {}; }
  uint16_t Register(uint16_t) const override { return 0; }
  void SetRegister(uint16_t, uint16_t) override {}

 private:
  int model_;
  uint8_t station_;
};
}  // namespace

const std::vector<int>& AllModelCodes() {
  static const std::vector<int> codes = {0, 1, 2, 100, 101, 102, 103, 104, 105, 106, 107, 200, 300, 301, 302, 303, 500};
  return codes;
}

std::unique_ptr<Drive> MakeDrive(int modelCode, uint8_t station) {
  for (int c : AllModelCodes())
    if (c == modelCode) return std::make_unique<SilentDrive>(modelCode, station);
  return nullptr;
}

}  // namespace drivesim
