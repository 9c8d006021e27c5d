#pragma once
// The parameter defaults table (data/drive-defaults.tsv): rows of model,
// register and raw value, with optional range and access flags, applied to
// every drive MakeDrive builds.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace drivesim::detail {

enum DefaultFlag : uint8_t {
  kDefaultReadOnly = 1u << 0,  // "ro": may not be modified
  kDefaultStop = 1u << 1,      // "stop": not while running / enabled
};

struct DefaultRow {
  int model = -1;  // -1: every model
  uint16_t address = 0;
  uint16_t value = 0;
  bool hasMin = false;
  bool hasMax = false;
  int32_t min = 0;
  int32_t max = 0;
  uint8_t flags = 0;
};

struct DefaultsTable {
  std::vector<DefaultRow> rows;
  std::size_t skipped = 0;  // rows that name no known model or no register
};

// Parses the whole text; false (with a message naming the line) on the first
// malformed row, leaving `out` untouched.
bool ParseDefaults(std::string_view text, DefaultsTable& out, std::string* error);

// The table MakeDrive applies (loading the environment's file once when no
// table was set); null for built-in values only.
std::shared_ptr<const DefaultsTable> CurrentDefaults();

}  // namespace drivesim::detail
