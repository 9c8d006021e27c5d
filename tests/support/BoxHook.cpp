/*
 * Records the box first, then fires the pending hook before returning the answer.
 */
#include "support/BoxHook.h"

#include <utility>

namespace testsupport {

int BoxHook::Present(const msg::Message& m) {
  const int answer = MessageRecorder::Present(m);
  // The exchange empties onBox before the call, so a box the hook itself opens cannot run it
  // again.
  if (onBox) std::exchange(onBox, nullptr)();
  return answer;
}

}  // namespace testsupport
