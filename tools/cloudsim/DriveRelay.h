#pragma once
// The drives behind the DTU ports: one simulated drive per (DTU, port),
// created on first use for the port's model, and the exchanges the cloud
// endpoints relay to them. Exchanges on one DTU are serialised, as on the
// DTU's one serial bus.

#include "cloudsim/Models.h"
#include "cloudsim/ParamImage.h"
#include "drivesim/Drive.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace cloudsim {

using DriveFactory = std::function<std::unique_ptr<drivesim::Drive>(int modelCode, uint8_t station)>;

// Where a drive sits and what it is.
struct DriveSlot {
  std::string dtuId;
  int port = 0;       // port number = station
  int modelCode = 0;  // from the port's model name
};

class DriveRelay {
 public:
  // `factory` empty: drivesim::MakeDrive.
  explicit DriveRelay(DriveFactory factory = {});

  struct Exchange {
    std::vector<uint8_t> request;  // the frame sent (RTU bytes or ASCII characters)
    std::vector<uint8_t> reply;    // the drive's frame; empty when it stayed silent
  };
  // Frames `payload` (station, function, data) in RTU or ASCII, hands the
  // frame to the drive and returns both frames as they are.
  Exchange Framed(const DriveSlot& slot, const std::vector<uint8_t>& payload, drivesim::Framing framing);

  // Writes consecutive registers with function 6, one after the other.
  // nullopt on success, else the failure text.
  std::optional<std::string> WriteBlock(const DriveSlot& slot, uint16_t start, const std::vector<uint16_t>& values);

  // Reads the drive's parameter image (the backup ranges of its family that
  // the drive answers). nullopt with `error` set on failure.
  std::optional<ParamImage> Backup(const DriveSlot& slot, std::string* error);

  // Writes an image's pairs: each register is read first and written only
  // when its value differs. Refuses images with protected registers before
  // writing anything. nullopt on success, else the failure text.
  std::optional<std::string> Restore(const DriveSlot& slot, const ParamImage& image);

  // Drops the drive of a port (the port was deleted or changed its model).
  void Forget(const std::string& dtuId, int port);

  // The drive of a port, made when missing (nullptr for a model without a
  // drive); for tests and scenarios. Shared: it stays valid after Forget.
  std::shared_ptr<drivesim::Drive> DriveOf(const DriveSlot& slot);

 private:
  struct Bus {
    std::mutex io;  // one exchange at a time on a DTU
    std::map<int, std::pair<int, std::shared_ptr<drivesim::Drive>>> drives;  // port -> (model, drive)
  };
  std::shared_ptr<Bus> BusOf(const std::string& dtuId);
  std::shared_ptr<drivesim::Drive> DriveLocked(Bus& bus, const DriveSlot& slot);

  // Function 3 of one register / function 6; nullopt when the drive does
  // not answer with a normal reply.
  static std::optional<uint16_t> ReadOne(drivesim::Drive& d, uint8_t station, uint16_t address);
  static std::vector<uint8_t> WriteOne(drivesim::Drive& d, uint8_t station, uint16_t address, uint16_t value);

  DriveFactory factory_;
  std::mutex mutex_;  // guards buses_ and every Bus::drives
  std::map<std::string, std::shared_ptr<Bus>> buses_;
};

}  // namespace cloudsim
