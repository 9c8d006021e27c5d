#pragma once
// The dialogs' request runner: the network part of a request runs on a
// worker (platform::WorkerRunner::Run) under the wait cursor, while the
// window keeps painting. The dialogs stay modal and wait in place on
// purpose: a request's answer decides what the dialog does next (a login
// opens the DTU list, a bind refills it, a refused one shows the server's
// message), and the steps of one command (check, request, next request)
// run in order. Keys and clicks made meanwhile are dropped, never kept for
// after the answer (platform::ServeUntil), so nothing the user did during
// the wait acts on what the answer changed.

#include "cloud/CloudTransport.h"

namespace cloudui {

class RequestRunner : public cloud::IRequestRunner {
 public:
  void Run(const std::function<void()>& work) override;
};

}  // namespace cloudui
