#pragma once
// Raw-frame helpers for the simulated-drive tests.

#include "comm/FrameCodec.h"
#include "comm/core/ModbusFrame.h"
#include "drivesim/Drive.h"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace dstest {

std::vector<uint8_t> Bytes(std::initializer_list<int> v);
std::string Hex(const std::vector<uint8_t>& v);

// The RTU frame of a payload (CRC appended).
std::vector<uint8_t> Rtu(const std::vector<uint8_t>& payload);
// The characters of the ASCII frame of a payload.
std::vector<uint8_t> Ascii(const std::vector<uint8_t>& payload);

// Sends a payload as an RTU frame; returns the reply payload without its
// CRC, or nullopt when the drive stayed silent. A reply that fails its CRC
// fails the test.
std::optional<std::vector<uint8_t>> Exchange(drivesim::Drive& d, const std::vector<uint8_t>& payload);

// Function 3 of one register at the drive's station; fails the test unless
// the reply is a well-formed one.
uint16_t Read(drivesim::Drive& d, uint16_t address);
std::vector<uint16_t> ReadMany(drivesim::Drive& d, uint16_t address, uint16_t count);
// Function 6; returns the exception code, or 0 when the write was echoed.
uint8_t Write(drivesim::Drive& d, uint16_t address, uint16_t value);
// Function 16; returns the exception code, or 0.
uint8_t WriteBlock(drivesim::Drive& d, uint16_t address, const std::vector<uint16_t>& values);

std::unique_ptr<drivesim::Drive> Make(int model, uint8_t station = 1);

}  // namespace dstest
