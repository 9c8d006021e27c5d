// deps: project
// Feeds arbitrary bytes to the project file reader. The first byte picks how
// the rest is used:
//   0: the rest is a whole project file;
//   1: the rest is version (4 bytes), product line (1 byte) and the bytes
//      of the product line's part; the common part around them is a valid
//      one with a zero value image and a model of the product line (0, 100,
//      300; 300 for a line the table lacks), and a servo part gets its zero
//      byte-2 plane after S1, so that short inputs reach every field of the
//      parts.
// Checks: a version below 161025 is refused as too old; a file that was
// read has a date for its version and a model its product line can hold,
// and writes back in the current format and reads back to the same values.

#include "core/DeviceModels.h"
#include "project/ProjectFile.h"
#include "project/ProjectValues.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

void Le(std::vector<uint8_t>& out, uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void EmptyText(std::vector<uint8_t>& out) { out.insert(out.end(), {0xFF, 0xFE, 0xFF, 0x00}); }

std::vector<uint8_t> Expand(const uint8_t* data, std::size_t size) {
  std::vector<uint8_t> file;
  if (size < 5) return file;
  const uint32_t version = data[0] | data[1] << 8 | data[2] << 16 | static_cast<uint32_t>(data[3]) << 24;
  const uint8_t line = data[4];
  data += 5;
  size -= 5;
  Le(file, version, 4);
  EmptyText(file);           // C2
  Le(file, line == 0 ? 0 : line == 1 ? 100 : 300, 2);  // C3
  EmptyText(file);           // C4
  file.push_back(line);      // C5
  EmptyText(file);           // C6
  file.insert(file.end(), {1, 0x80, 0x25, 0, 0, 0, 0, 8, 1, 0});  // C7-C13
  file.insert(file.end(), 2048 * 3, 0);                             // C14
  Le(file, 10, 2);
  Le(file, 30, 2);
  for (uint32_t v : {0u, 1u, 2u, 3u, 0u}) Le(file, v, 4);
  file.insert(file.end(), {0, 0});
  Le(file, 0, 4);
  Le(file, 3, 4);  // C15-C25
  if (line == 0) {
    const std::size_t s1 = size < 2 ? size : 2;
    file.insert(file.end(), data, data + s1);
    if (s1 < 2) return file;
    data += 2;
    size -= 2;
    file.insert(file.end(), 2048, 0);  // S2
  }
  file.insert(file.end(), data, data + size);
  return file;
}

void ReadAndCheck(const std::vector<uint8_t>& bytes) {
  project::ProjectValues v;
  project::ApplyProjectDefaults(v);
  platform::ArchiveReader ar{std::span<const uint8_t>(bytes)};
  const project::ReadResult r = project::ReadProject(ar, v);
  if (r.status == project::ReadStatus::TooOld) Check(r.version < project::kOldestVersion);
  if (r.status != project::ReadStatus::Ok) return;
  Check(r.version >= project::kOldestVersion);
  Check(project::IsVersionDate(r.version));
  Check(devmodel::ProjectCanHoldModel(v.productLine, v.modelCode));
  Check(v.image.count >= 0 && v.image.count <= 2048);

  platform::ArchiveWriter w;
  project::WriteProject(v, w);
  project::ProjectValues again;
  project::ApplyProjectDefaults(again);
  platform::ArchiveReader back{std::span<const uint8_t>(w.bytes())};
  const project::ReadResult r2 = project::ReadProject(back, again);
  Check(r2.status == project::ReadStatus::Ok);
  Check(r2.version == project::kFormatVersion);
  Check(back.atEnd());
  Check(again == v);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  if (data[0] % 2 == 0) {
    ReadAndCheck(std::vector<uint8_t>(data + 1, data + size));
  } else {
    ReadAndCheck(Expand(data + 1, size - 1));
  }
  return 0;
}
