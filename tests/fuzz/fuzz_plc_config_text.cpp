// deps: cloud
// Feeds arbitrary UTF-8 text to the parser of the cloud configuration text
// of a PLC point list. Checks: a refused text gives no points; an accepted
// one holds between 1 and the largest list of points, and the text built
// from them (with a fixed type and address) parses to the same points.

#include "cloud/PlcConfigText.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size > 1 << 20) return 0;
  const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const cloud::PlcConfigParse p = cloud::ParsePlcConfigText(text);
  if (!p.ok()) {
    Check(p.points.empty());
    return 0;
  }
  Check(!p.points.empty() && p.points.size() <= kMaxPlcPoints);
  // Arbitrary texts in every other field; a BOOL point at V1 has a read
  // request in model 300.
  std::vector<_Struct_PLCARRAY> points = p.points;
  for (auto& point : points) {
    point[_Struct_PLCARRAY::kDataType] = QStringLiteral("BOOL");
    point[_Struct_PLCARRAY::kArea] = QStringLiteral("V");
    point[_Struct_PLCARRAY::kAddress] = QStringLiteral("1");
  }
  const cloud::PlcConfigBuild built = cloud::BuildPlcConfigText(points, 300);
  Check(built.ok);
  const cloud::PlcConfigParse back = cloud::ParsePlcConfigText(built.text);
  Check(back.ok() && back.points == points);
  return 0;
}
