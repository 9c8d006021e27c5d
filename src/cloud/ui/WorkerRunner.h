#pragma once
// Runs the network part of a dialog's request on a worker thread while the
// UI thread keeps painting: a local event loop that leaves user input (and
// close requests) queued until the request is done, so the dialog stays
// modal and its steps stay in order. The work touches no widget.

#include "cloud/CloudTransport.h"

namespace cloudui {

class WorkerRunner : public cloud::IRequestRunner {
 public:
  void Run(const std::function<void()>& work) override;

  // Whether a request of any dialog is under way (button handlers that a
  // timer could reach meanwhile do nothing then).
  static bool Busy();
};

}  // namespace cloudui
