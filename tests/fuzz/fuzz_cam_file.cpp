// deps: cam_core
// Feeds arbitrary bytes to the cam page's file import. Checks: an accepted
// file gives 1 to 450 points with the first master 0, no negative master and
// the masters in order; writing those points and reading them back gives the
// same points; a refused file gives none.

#include "cam/core/CamFile.h"

#include <QByteArrayView>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArrayView text(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const cam::CamImport got = cam::ParseCamFile(text);
  if (!got.ok()) {
    Check(got.points.empty());
    Check((got.status == cam::CamImportStatus::BadLine) == (got.badLine > 0));
    return 0;
  }
  Check(!got.points.empty());
  Check(got.points.size() <= static_cast<std::size_t>(cam::kMaxCamPoints));
  Check(got.points.front().master == 0);
  for (std::size_t i = 0; i < got.points.size(); ++i) {
    Check(got.points[i].master >= 0);
    if (i > 0) Check(got.points[i - 1].master <= got.points[i].master);
  }
  const QByteArray written = cam::CamFileText(got.points);
  const cam::CamImport again = cam::ParseCamFile(QByteArrayView(written));
  Check(again.ok());
  Check(again.points == got.points);
  return 0;
}
