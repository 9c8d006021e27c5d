#pragma once
// In-process cloud stand-in on a run-time port, a fake drive whose register
// map and requests the tests control and see, and plain HTTP helpers.

#include "cloudsim/CloudServer.h"
#include "cloudsim/Service.h"
#include "cloudsim/Store.h"
#include "drivesim/Drive.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <json/json.h>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace cloudsimtest {

// A drive answering functions 1-6 and 15 from a register map: an address
// missing from the map answers exception 2, a write to a refused address
// exception 4. Remembers every request payload.
class FakeDrive : public drivesim::Drive {
 public:
  FakeDrive(int model, uint8_t station) : model_(model), station_(station) {}
  int modelCode() const override { return model_; }
  uint8_t station() const override { return station_; }
  std::vector<uint8_t> Answer(const uint8_t* frame, std::size_t len, drivesim::Framing framing) override;
  std::vector<uint8_t> AnswerPayload(const std::vector<uint8_t>& request) override;
  uint16_t Register(uint16_t address) const override;
  void SetRegister(uint16_t address, uint16_t value) override;

  bool Has(uint16_t address) const;
  void RefuseWrites(uint16_t address);
  void SetSilent(bool silent) { silent_ = silent; }
  std::vector<std::vector<uint8_t>> Requests() const;
  std::size_t WriteCount() const;  // function-6 requests so far

 private:
  mutable std::mutex mutex_;
  int model_;
  uint8_t station_;
  std::map<uint16_t, uint16_t> regs_;
  std::vector<uint16_t> refused_;
  std::vector<std::vector<uint8_t>> requests_;
  std::atomic<bool> silent_{false};
};

struct JsonAnswer {
  int status = 0;         // HTTP status; 0 when no answer arrived
  bool parsed = false;    // body is a JSON object
  Json::Value json;
  std::string body;
};

// Percent-encodes everything but letters, digits and "-._~".
std::string Enc(const std::string& text);

class CloudSimTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Starts a server with these options (the fixture's drive factory is
  // filled in when left empty). SetUp starts one with the demo seeded and
  // the fixed SMS code "1234".
  void StartServer(cloudsim::ServerOptions options);

  JsonAnswer Get(const std::string& pathAndQuery);
  JsonAnswer Post(const std::string& path, const std::string& body);

  // The fake drive behind a demo port (1 QX71, 2 VT31, 3 PK23), made on demand.
  FakeDrive& DriveAt(int port);

  // The fake drive of any (DTU, port, model).
  FakeDrive& DriveOf(const std::string& dtuId, int port, int model);

  std::unique_ptr<cloudsim::CloudServer> server_;
  std::vector<std::shared_ptr<drivesim::Drive>> held_;  // keeps drives handed out alive
};

// Presets of the fixture's drives: the model register and a few parameters.
inline constexpr uint16_t kInverterType = 2500;  // model 100 at 0x0627
inline constexpr uint16_t kServoType = 11000;    // model 0 at 0x0296

// The frame after "Recv>" and one more character, as the client reads it.
std::vector<uint8_t> FrameAfterRecv(const std::string& msg);

}  // namespace cloudsimtest
