#pragma once
// The communication benchmarks compare several pairs of one run.

#include "BenchRatio.h"

namespace commbench {

using benchratio::Pair;
using benchratio::RunPairs;

}  // namespace commbench
