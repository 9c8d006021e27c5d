/*
 * Runs vzeroupper where the CPU reports AVX, asking once and keeping the answer.
 */
#include "scope/core/VectorState.h"

namespace scope {

void ClearUpperVectorHalves() {
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
  static const bool avx = __builtin_cpu_supports("avx");
  if (avx) asm volatile("vzeroupper");
#endif
}

}  // namespace scope
