#pragma once
// On x86-64, SSE code runs several times slower while the upper halves of
// the AVX registers hold data left by AVX code (the raster engine's drawing
// routines leave them so). Drawing code calls this after painting and
// before number crunching; elsewhere it does nothing.

namespace scope {

void ClearUpperVectorHalves();

}  // namespace scope
