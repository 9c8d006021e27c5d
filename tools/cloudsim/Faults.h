#pragma once
// Fault modes of the cloud stand-in, switchable per run (--fault) and per
// test (CloudServer::AddFault).

#include <optional>
#include <string>

namespace cloudsim {

enum class FaultKind {
  Slow,      // wait `ms`, then answer normally
  Hang,      // answer nothing for `ms` (or until the server stops), then close
  Http500,   // HTTP 500 with a plain-text body; the request is not carried out
  NonJson,   // HTTP 200 with an HTML body; not carried out
  Refuse,    // "result" false with `message`; not carried out
  Truncate,  // carried out, but the answer is cut: Content-Length larger than the body, then close
};

struct Fault {
  FaultKind kind = FaultKind::Slow;
  int ms = 0;            // Slow: the delay; Hang: the bound (0: the server's default bound)
  std::string message;   // Refuse: the "msg"
  std::string path;      // only requests to this path ("/orvan/scanPort" or "orvan/scanPort"); empty: all
  std::string query;     // only requests whose query holds this text ("address=2000&length=1"); empty: all
  int count = -1;        // how many requests it hits; -1: every one
};

// "slow,ms=1500,path=orvan/scanPort,count=2", "hang", "http500", "nonjson",
// "refuse,msg=busy", "truncate". nullopt with `error` on a bad text.
std::optional<Fault> ParseFault(const std::string& text, std::string* error);

// Whether the fault's path names `requestPath` (which starts with "/").
bool FaultMatches(const Fault& fault, const std::string& requestPath);

}  // namespace cloudsim
