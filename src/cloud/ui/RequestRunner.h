#pragma once
// The dialogs' request runner: the network part of a request runs on a
// worker (platform::WorkerRunner::Run) under the wait cursor, while the
// window keeps painting and user input stays queued until it is done, so
// the dialog stays modal and its steps stay in order.

#include "cloud/CloudTransport.h"

namespace cloudui {

class RequestRunner : public cloud::IRequestRunner {
 public:
  void Run(const std::function<void()>& work) override;
};

}  // namespace cloudui
