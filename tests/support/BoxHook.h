#pragma once
// A message recorder that runs `onBox` inside the first box it shows, as
// something the box's own event loop serves while the box waits for its
// answer (what a user could do while a box is up).
#include "platform/MessageService.h"

#include <functional>

namespace testsupport {

struct BoxHook : msg::MessageRecorder {
  std::function<void()> onBox;
  int Present(const msg::Message& m) override;
};

}  // namespace testsupport
