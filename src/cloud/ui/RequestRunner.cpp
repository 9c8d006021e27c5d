#include "cloud/ui/RequestRunner.h"

#include "platform/WorkerRunner.h"

namespace cloudui {

// The wait shows the wait cursor (platform::ServeUntil).
void RequestRunner::Run(const std::function<void()>& work) { platform::WorkerRunner::Run(work); }

}  // namespace cloudui
