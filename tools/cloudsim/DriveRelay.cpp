/*
 * Relays Modbus payloads to simulated drives and builds parameter backup and restore out of
 * single-register reads and writes. Framed, WriteBlock, Backup and Restore fetch the DTU's Bus and
 * hold its io lock to the end, so a whole restore runs without another relayed exchange on that
 * DTU in between. They take io before mutex_, which is held just for map access and drive
 * creation; the reverse order could deadlock. Framed passes complete frames, the other three bare
 * payloads through ReadOne and WriteOne.
 */
#include "cloudsim/DriveRelay.h"

#include "cloudsim/FormCodec.h"
#include "comm/core/ModbusFrame.h"

namespace cloudsim {

namespace {
// Keeps a backup answer inside the client's 50000-byte reply buffer.
constexpr std::size_t kMaxBackupPairs = 3600;

std::string Hex4(uint16_t v) {
  const uint8_t b[2] = {static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v & 0xFF)};
  return HexUpper(b, 2);
}
}  // namespace

DriveRelay::DriveRelay(DriveFactory factory) : factory_(std::move(factory)) {
  if (!factory_) factory_ = [](int model, uint8_t station) { return drivesim::MakeDrive(model, station); };
}

std::shared_ptr<DriveRelay::Bus> DriveRelay::BusOf(const std::string& dtuId) {
  std::lock_guard lock(mutex_);
  // operator[] leaves a null pointer for a DTU seen for the first time. Callers keep their own
  // shared_ptr, so they can use the Bus after mutex_ is released.
  auto& bus = buses_[dtuId];
  if (!bus) bus = std::make_shared<Bus>();
  return bus;
}

// Takes mutex_ itself, so the caller must not hold it. A drive is reused only while the port's
// model code is unchanged; another code replaces it. A null from the factory is stored too, so
// later calls return nullptr without asking again.
std::shared_ptr<drivesim::Drive> DriveRelay::DriveLocked(Bus& bus, const DriveSlot& slot) {
  std::lock_guard lock(mutex_);
  auto it = bus.drives.find(slot.port);
  if (it != bus.drives.end() && it->second.first == slot.modelCode) return it->second.second;
  std::shared_ptr<drivesim::Drive> drive(factory_(slot.modelCode, static_cast<uint8_t>(slot.port)));
  bus.drives[slot.port] = {slot.modelCode, drive};
  return drive;
}

std::shared_ptr<drivesim::Drive> DriveRelay::DriveOf(const DriveSlot& slot) {
  auto bus = BusOf(slot.dtuId);
  return DriveLocked(*bus, slot);
}

// Only the map entry goes: the Bus stays, so its io lock keeps serialising, and an exchange under
// way finishes on its own shared_ptr to the old drive.
void DriveRelay::Forget(const std::string& dtuId, int port) {
  std::lock_guard lock(mutex_);
  auto it = buses_.find(dtuId);
  if (it != buses_.end()) it->second->drives.erase(port);
}

DriveRelay::Exchange DriveRelay::Framed(const DriveSlot& slot, const std::vector<uint8_t>& payload,
                                        drivesim::Framing framing) {
  Exchange ex;
  if (framing == drivesim::Framing::Rtu) {
    ex.request = AppendRtuCrc(payload.data(), payload.size());
  } else {
    const std::vector<char> chars = EncodeAsciiFrame(payload.data(), payload.size());
    ex.request.assign(chars.begin(), chars.end());
  }
  auto bus = BusOf(slot.dtuId);
  std::lock_guard io(bus->io);
  auto drive = DriveLocked(*bus, slot);
  if (drive) ex.reply = drive->Answer(ex.request.data(), ex.request.size(), framing);
  return ex;
}

std::optional<uint16_t> DriveRelay::ReadOne(drivesim::Drive& d, uint8_t station, uint16_t address) {
  const std::vector<uint8_t> req = {station, 0x03, static_cast<uint8_t>(address >> 8), static_cast<uint8_t>(address & 0xFF),
                                    0x00, 0x01};
  const std::vector<uint8_t> r = d.AnswerPayload(req);
  // A normal reply is station, 03, byte count 2, high byte, low byte: 05 03 02 01 F4 from station
  // 5 gives 0x01F4 = 500. Silence and exception replies (function 0x83) end here.
  if (r.size() < 5 || r[0] != station || r[1] != 0x03 || r[2] != 2) return std::nullopt;
  return static_cast<uint16_t>(r[3] << 8 | r[4]);
}

std::vector<uint8_t> DriveRelay::WriteOne(drivesim::Drive& d, uint8_t station, uint16_t address, uint16_t value) {
  const std::vector<uint8_t> req = {station, 0x06, static_cast<uint8_t>(address >> 8), static_cast<uint8_t>(address & 0xFF),
                                    static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value & 0xFF)};
  return d.AnswerPayload(req);
}

namespace {
// The servo's program load: open, end of the words, store with their count.
constexpr uint16_t kProgramLoadOpen = 0x04AF;
constexpr uint16_t kProgramLoadEnd = 0x0496;
constexpr uint16_t kProgramLoadStore = 0x0495;

// Failure text of a function-6 reply, nullopt when it echoes the request.
std::optional<std::string> WriteFault(const std::vector<uint8_t>& reply, uint8_t station, uint16_t address,
                                      uint16_t value) {
  if (reply.empty()) return "设备无应答 (no answer from the device) @" + Hex4(address);
  // 0x86 is function 6 with the top bit set, the Modbus mark of an exception; byte 2 holds its
  // code.
  if (reply.size() >= 3 && reply[1] == 0x86)
    return "写入失败 (write refused) @" + Hex4(address) + " 异常码 (exception) " + std::to_string(reply[2]);
  const std::vector<uint8_t> echo = {station, 0x06, static_cast<uint8_t>(address >> 8), static_cast<uint8_t>(address & 0xFF),
                                     static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value & 0xFF)};
  if (reply != echo) return "写入应答错误 (bad write reply) @" + Hex4(address);
  return std::nullopt;
}
}  // namespace

// Stops at the first failure; registers written before it keep their new values.
std::optional<std::string> DriveRelay::WriteBlock(const DriveSlot& slot, uint16_t start, const std::vector<uint16_t>& values) {
  auto bus = BusOf(slot.dtuId);
  std::lock_guard io(bus->io);
  auto drive = DriveLocked(*bus, slot);
  if (!drive) return std::string("设备无应答 (no answer from the device)");
  const auto station = static_cast<uint8_t>(slot.port);
  for (std::size_t i = 0; i < values.size(); ++i) {
    const auto address = static_cast<uint16_t>(start + i);
    if (auto fault = WriteFault(WriteOne(*drive, station, address, values[i]), station, address, values[i]))
      return *fault;
  }
  return std::nullopt;
}

std::optional<ParamImage> DriveRelay::Backup(const DriveSlot& slot, std::string* error) {
  const DriveFamily family = FamilyOf(slot.modelCode);
  const auto ranges = BackupRanges(family);
  if (ranges.empty()) {
    *error = "该设备不支持参数备份 (the device has no parameter backup)";
    return std::nullopt;
  }
  auto bus = BusOf(slot.dtuId);
  std::lock_guard io(bus->io);
  auto drive = DriveLocked(*bus, slot);
  const auto station = static_cast<uint8_t>(slot.port);
  // Reading the model register first shows whether the drive answers at all; past the check below,
  // drive is not null.
  const std::optional<uint16_t> type = drive ? ReadOne(*drive, station, ModelRegister(family)) : std::nullopt;
  if (!type) {
    *error = "设备无应答 (no answer from the device)";
    return std::nullopt;
  }
  ParamImage image;
  image.header[1] = *type;
  for (const auto& [first, last] : ranges) {
    // The counter is wider than an address: a 16-bit one would wrap from 0xFFFF to 0 and never
    // pass a range ending there.
    for (uint32_t a = first; a <= last; ++a) {
      const auto address = static_cast<uint16_t>(a);
      if (IsExcludedFromBackup(family, address)) continue;
      const auto v = ReadOne(*drive, station, address);
      // Registers that give no normal reply are left out without an error. Zeros are dropped only
      // in the sparse areas; elsewhere a 0 is stored as a pair.
      if (!v || (*v == 0 && IsSparseBackupArea(family, address))) continue;
      // A backup cut short would restore a different drive (a PLC program
      // without its tail): one that does not fit is refused whole.
      if (image.pairs.size() == kMaxBackupPairs) {
        *error = "备份数据过长 (the backup does not fit the reply)";
        return std::nullopt;
      }
      image.pairs.push_back({address, *v});
    }
  }
  image.header[0] = ImageSizeWord(image.pairs.size());
  return image;
}

// Works in three passes: writes the ordinary registers that differ while collecting the program
// words, then clears cam words the image omits, and last loads the program if a difference was
// found. A failed write ends it at once, leaving earlier writes in place.
std::optional<std::string> DriveRelay::Restore(const DriveSlot& slot, const ParamImage& image) {
  const DriveFamily family = FamilyOf(slot.modelCode);
  if (BackupRanges(family).empty()) return std::string("该设备不支持参数还原 (the device has no parameter restore)");
  for (const ParamPair& p : image.pairs)
    if (IsProtectedFromRestore(family, p.address))
      return "备份数据含受保护的寄存器 (protected register in the data) @" + Hex4(p.address);
  auto bus = BusOf(slot.dtuId);
  std::lock_guard io(bus->io);
  auto drive = DriveLocked(*bus, slot);
  if (!drive) return std::string("设备无应答 (no answer from the device)");
  const auto station = static_cast<uint8_t>(slot.port);
  // The PLC program is stored only through a load: when a word of it
  // differs, the whole program of the image goes in again from its start.
  std::vector<uint16_t> program;
  bool programDiffers = false;
  for (const ParamPair& p : image.pairs) {
    if (IsServoPlcProgram(family, p.address)) {
      // Rebuilds the program by offset, filling gaps with 0: pairs at kServoPlcFirst and
      // kServoPlcFirst + 3 give four words, the middle two 0.
      const std::size_t at = p.address - kServoPlcFirst;
      if (program.size() <= at) program.resize(at + 1, 0);
      program[at] = p.value;
      // Once one word differs, the || skips further reads. A failed read is an empty optional,
      // unequal to any value, so it counts as a difference.
      programDiffers = programDiffers || ReadOne(*drive, station, p.address) != p.value;
      continue;
    }
    // An unreadable register compares unequal as well, so it is written and the write's reply
    // decides.
    if (ReadOne(*drive, station, p.address) == p.value) continue;
    if (auto fault = WriteFault(WriteOne(*drive, station, p.address, p.value), station, p.address, p.value)) return *fault;
  }
  const auto write = [&](uint16_t address, uint16_t value) {
    return WriteFault(WriteOne(*drive, station, address, value), station, address, value);
  };
  // A backup leaves out the zero words of the cam table and the program: a
  // word of those areas the image does not name is 0 in the drive restored.
  if (family == DriveFamily::Servo) {
    std::vector<bool> named(kServoPlcLast + 1u - kServoCamFirst, false);
    for (const ParamPair& p : image.pairs)
      if (IsSparseBackupArea(family, p.address)) named[p.address - kServoCamFirst] = true;
    for (uint32_t a = kServoCamFirst; a <= kServoPlcLast; ++a) {
      const auto address = static_cast<uint16_t>(a);
      if (named[a - kServoCamFirst] || IsExcludedFromBackup(family, address)) continue;
      // Words behind the image's last program word do not count as a difference. With no program
      // pairs the size is 0, and the drive's program is left alone.
      if (IsServoPlcProgram(family, address) && a - kServoPlcFirst >= program.size()) continue;  // past its end
      const auto now = ReadOne(*drive, station, address);
      if (!now || *now == 0) continue;
      // No single write here: program already holds 0 at this offset, so the reload clears the
      // word.
      if (IsServoPlcProgram(family, address)) {
        programDiffers = true;
        continue;
      }
      if (auto fault = write(address, 0)) return *fault;
    }
  }
  if (!programDiffers) return std::nullopt;
  if (auto fault = write(kProgramLoadOpen, 1)) return *fault;
  for (std::size_t i = 0; i < program.size(); ++i)
    if (auto fault = write(static_cast<uint16_t>(kServoPlcFirst + i), program[i])) return *fault;
  if (auto fault = write(kProgramLoadEnd, 1)) return *fault;
  // The count includes the zero gaps, so the four-word program above is stored with 4.
  if (auto fault = write(kProgramLoadStore, static_cast<uint16_t>(program.size()))) return *fault;
  return std::nullopt;
}

}  // namespace cloudsim
