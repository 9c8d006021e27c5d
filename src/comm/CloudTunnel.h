#pragma once
// The cloud tunnel: register exchanges with the drive behind the chosen DTU
// port through the cloud server ("orvan/scanPort", "orvan/writeCodes"), and
// the general GET and form POST of the cloud requests, each answer parsed as
// JSON. One HTTP connection is kept alive and reused; one lock serialises
// the exchanges of the tunnel.
//
// Reachability: the kept connection stands for the test that the server can
// be reached. When a connection must be made (the first request, after the
// server closed the kept one, after a failure, or every request without
// keep-alive), the request's own connection attempt is the test: when no
// connection can be made the request is Unreachable and nothing was sent.
// So a whole transfer opens one connection.

#include "comm/RegisterLink.h"
#include "platform/HttpClient.h"

#include <QString>
#include <json/json.h>

#include <memory>
#include <mutex>
#include <string>

namespace comm {

struct CloudAnswer {
  enum class Status {
    Ok,           // a JSON object arrived; result and msg are set
    Unreachable,  // no connection could be made; nothing was sent
    Unreadable,   // no answer, a cut answer, not JSON, not an object, or "result"/"msg" of an unusable type
  };
  Status status = Status::Unreadable;
  bool result = false;  // "result" as a boolean (missing or null: false)
  QString msg;          // "msg" converted from UTF-8 (missing: empty; invalid UTF-8: empty)
  Json::Value root;
  std::string detail;   // what went wrong, for logs
  // A read of the drive abandoned on the wire (Unreadable): the drive's
  // gate cut it; nothing of it is to be said.
  bool abandoned = false;
};

// Parses an answer body: a JSON object whose "result" is a boolean, a
// number or null (or missing) and whose "msg" is a text, a number, a
// boolean or null (or missing).
CloudAnswer ParseCloudAnswer(const std::string& body);

// What a parsed scanPort answer means for the request: Refused for "result"
// false, the drive's frame after "Recv>" checked in the request's protocol
// (Ok or CheckFailed), or, for a raw TCP request, Ok without a frame.
LinkReply LinkReplyOfAnswer(const CloudAnswer& answer, const LinkRequest& request);

class CloudTunnel : public IRegisterLink {
 public:
  // Uses g_CloudServerUrl, read at every request.
  CloudTunnel();
  // Uses a fixed base URL ("http://127.0.0.1:8080").
  explicit CloudTunnel(const QString& baseUrl);
  ~CloudTunnel() override;

  // scanPort: DTU guard (g_DtuId), reachability, one GET, answer handling.
  LinkReply Exchange(const LinkRequest& request) override;
  // writeCodes: DTU guard, reachability, one GET; "result" decides.
  BlockReply WriteBlock(uint16_t start, const std::vector<uint16_t>& values) override;

  // A GET of `pathAndQuery` (built with platform::BuildQuery). With
  // `checkReachable` the reachability rule above applies; without it a
  // failed connection is Unreadable. `readsDrive`: the request only reads
  // the drive, and is abandoned on the wire when the drive's gate says so
  // (leaving, a stop that needs the line, a wait in place; see
  // core/DriveSequence.h); the caller holds its turn on the line.
  CloudAnswer Get(const std::string& pathAndQuery, bool checkReachable = true, bool readsDrive = false);
  // A form POST.
  CloudAnswer PostForm(const std::string& path, const platform::HttpFields& fields, bool checkReachable = true,
                       bool readsDrive = false);

  // The root of the last answer that parsed (null before the first).
  Json::Value LastReply() const;

  // Time-outs of every request (defaults 5 s to connect, 20 s in all).
  void SetTimeouts(long connectMs, long totalMs);
  // Whether requests reuse one kept-alive connection (the default) or open
  // a new one each time.
  void SetKeepAlive(bool keepAlive);
  QString BaseUrl() const;

  // The request texts of the register exchanges (path and query), as sent.
  static std::string ScanPortQuery(const QString& dtuId, const QString& portId, bool read, const QString& isRtu,
                                   uint16_t address, uint16_t countOrValue);
  static std::string WriteCodesQuery(const QString& dtuId, const QString& portId, uint16_t start,
                                     const std::vector<uint16_t>& values);

 private:
  CloudAnswer Request(const std::string& path, const platform::HttpFields* form, bool checkReachable,
                      bool readsDrive);
  platform::HttpClient& Client();

  const bool fixedUrl_;
  QString baseUrl_;
  mutable std::recursive_mutex mutex_;  // one exchange at a time
  std::unique_ptr<platform::HttpClient> client_;
  bool keepAlive_ = true;
  platform::HttpOptions options_;
  Json::Value lastReply_;
  // The gate's hooks abandon a read under way (a write finishes).
  void ListenForLeave();
  int leaveHook_ = 0;
  std::mutex inflightMutex_;
  platform::HttpClient* inflight_ = nullptr;  // the client of the request under way
};

// The process-wide tunnel (base URL from g_CloudServerUrl).
CloudTunnel& TheCloudTunnel();

}  // namespace comm
