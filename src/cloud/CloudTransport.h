#pragma once
// Sending the dialogs' requests: a connectivity check and one request with
// finite time-outs whose answer is read whole (bounded) and parsed. Safe to
// call from a worker thread: it touches nothing but its own HTTP client.

#include "cloud/CloudReply.h"
#include "cloud/CloudRequests.h"
#include "cloud/CloudSession.h"

#include <functional>
#include <memory>
#include <string>

namespace platform {
class HttpClient;
}

namespace cloud {

class CloudTransport {
 public:
  CloudTransport(std::string baseUrl, long connectTimeoutMs, long totalTimeoutMs);
  ~CloudTransport();
  CloudTransport(const CloudTransport&) = delete;
  CloudTransport& operator=(const CloudTransport&) = delete;

  const std::string& baseUrl() const { return baseUrl_; }
  long connectTimeoutMs() const { return connectMs_; }
  long totalTimeoutMs() const { return totalMs_; }

  // A forced connection attempt to the server (nothing is sent).
  bool Reachable() const;
  // Sends the request and parses its answer. The HTTP status is not looked
  // at: an answer body that is a JSON object counts, whatever the status.
  // A request that reaches a drive is an exchange with the drive for the
  // check of the UI thread's exchanges.
  CloudReply Send(const CloudRequest& request);
  // The request's whole URL (the query of a GET included).
  QString UrlOf(const CloudRequest& request) const;

 private:
  std::string baseUrl_;
  long connectMs_, totalMs_;
  std::unique_ptr<platform::HttpClient> client_;
};

// The transport to g_CloudServerUrl with the environment's time-outs (made
// again when either changed). UI thread.
std::shared_ptr<CloudTransport> SharedTransport();
// Drops the shared transport and with it its kept connection (requests
// under way keep theirs until they end).
void ResetSharedTransport();

// Runs the network part of a request. The work passed in touches no widget
// and no UI state; the runner decides where it runs: directly (tests of the
// models, DirectRunner) or on a worker while the window keeps painting (the
// dialogs). Run returns when the work is done.
class IRequestRunner {
 public:
  virtual ~IRequestRunner() = default;
  virtual void Run(const std::function<void()>& work) = 0;
};

// Runs the work on the calling thread.
IRequestRunner& DirectRunner();

}  // namespace cloud
