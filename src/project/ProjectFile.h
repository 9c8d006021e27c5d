#pragma once
// The project file (.vpj): a plain sequence of fields in the order of
// ProjectFields.inc, without names, tags or padding. The first field is the
// format version, the date YYMMDD as a number; then the common part, then
// the part of the product line stored in the common part (0 servo, 1
// inverter, 2 PLC).
//
// Writing always stores the current format with every field of the product
// line's part. Reading accepts every format from 161025 on; in the servo
// and inverter parts it stops at the first field newer than the file's
// version (those fields keep the values the caller started from); in the
// PLC part the scan-period text is read from 190528 on.
//
// Bytes after the last field of the file's format are ignored, as the
// Windows build does: a newer format that appended fields still opens, and
// reads as the current one. The header is all a file says about itself, so
// the reader refuses one no program writes: a version that is not a date,
// a product line or model code the model table does not pair
// (devmodel::ProjectCanHoldModel). Random bytes then practically never open.

#include "project/ProjectValues.h"
#include "platform/Archive.h"

#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>

namespace project {

inline constexpr uint32_t kFormatVersion = 190528;
inline constexpr uint32_t kOldestVersion = 161025;
// Every version at which fields were added, oldest first.
inline constexpr std::array<uint32_t, 13> kFormatVersions = {161025, 170425, 170919, 171017, 171211, 180110, 180118,
                                                             180417, 180613, 180702, 180705, 190515, 190528};

// True when `version` is a date YYMMDD: any two-digit year, month 01-12, a
// day the month has (29 February in years divisible by four, as every such
// year of 2000-2099 is a leap year).
bool IsVersionDate(uint32_t version);

// Writes `v` in the current format.
void WriteProject(const ProjectValues& v, platform::ArchiveWriter& ar);

enum class ReadStatus {
  Ok,       // every field of the file's format was read
  TooOld,   // a version below 161025: nothing after it was read
  Damaged,  // the file ends before its fields do, or holds a value no
            // project can have (a version from 161025 on that is not a
            // date, a product line and model code the model table does
            // not pair, a slot count outside 0..2048, more PLC items than
            // bytes)
};

struct ReadResult {
  ReadStatus status = ReadStatus::Damaged;
  uint32_t version = 0;       // the file's version, once read
  std::size_t position = 0;   // offset of the field that failed
  QString reason;
};

// Reads a project file into `v`, which holds the values to start from
// (normally the defaults, see CORVANProject). After the common part the
// Keep fields of the product-line parts get their fresh values
// (ApplyFreshKeepValues). On failure `v` is partly changed: the caller
// discards it.
ReadResult ReadProject(platform::ArchiveReader& ar, ProjectValues& v);

}  // namespace project
