#pragma once
// Blocking HTTP client for the cloud server: GET with a query and POST with a
// form body, bounded answers, finite time-outs, keep-alive reuse, and a cheap
// reachability check. Built on libcurl; no curl type leaks out of here.
//
// Threads: one client keeps one connection (one curl easy handle). Get and
// PostForm lock the client for the whole request, so calls from several
// threads are serialised: a second caller waits until the first request is
// done (at most its total time-out). Reachable uses a handle of its own and
// never waits for a running request. Use one client per thread where requests
// must run side by side.

#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

enum class HttpError {
  None,           // the answer was read whole and its status is below 400
  Timeout,        // the connect or the total time-out ran out
  ConnectFailed,  // no connection (refused, unreachable, name not resolved)
  TooLarge,       // the answer (announced or received) is over the bound
  Truncated,      // the connection ended before the whole answer arrived
  Http,           // the answer was read whole; its status is 400 or more
  Other,          // anything else (malformed URL or answer, bad argument...)
};

// Short English name of an error, for logs and test output.
const char* HttpErrorName(HttpError e);

struct HttpOptions {
  long connectTimeoutMs = 5000;  // values below 1 count as 1: never unbounded
  long totalTimeoutMs = 20000;   // the whole request, connect included
  std::size_t maxBodyBytes = std::size_t{16} * 1024 * 1024;
  // By default no proxy is used, whatever http_proxy and friends say: the
  // server usually sits on loopback or the local network.
  bool useEnvironmentProxy = false;
  // Extra request header lines as name and value, e.g. {"Accept-Language",
  // "zh-CN,zh;q=0.9"}. A name or value holding CR or LF is refused (Other).
  std::vector<std::pair<std::string, std::string>> headers;
  // A request that may be abandoned: once this says true (any thread may
  // make it so) the request ends unanswered (Other, "abandoned"), checked
  // before it goes out and while it waits; Interrupt wakes a wait at once.
  // Empty: never abandoned.
  std::function<bool()> abandon;
};

struct HttpResult {
  HttpError error = HttpError::Other;
  long status = 0;        // the HTTP status received, 0 when none arrived
  std::string body;       // the answer's bytes; empty unless error is None or Http
  std::string errorText;  // empty when error is None
  // Bytes of the request went out on a connection (a kept one or one made
  // for it). False when no connection could be made: then nothing was sent.
  bool sent = false;

  bool Ok() const { return error == HttpError::None; }
};

// Ordered name/value pairs of a query or a form body. Values are bytes: the
// caller chooses their character encoding (UTF-8, code page 936...).
using HttpFields = std::vector<std::pair<std::string, std::string>>;

// Percent-encodes every byte except letters, digits and "-._~"; hex digits are
// upper case. Space becomes "%20".
std::string PercentEncode(std::string_view bytes);

// "a=1&b=2": names and values percent-encoded (plain names stay as they are),
// in the given order. The same text serves as a query and as an
// application/x-www-form-urlencoded body.
std::string EncodeFields(const HttpFields& fields);

// "path?a=1&b=2"; with no fields the path alone; a path that already holds a
// "?" gets the fields after "&".
std::string BuildQuery(std::string_view path, const HttpFields& fields);

class HttpClient {
 public:
  // baseUrl: scheme, host and port, e.g. "http://127.0.0.1:8080" (a trailing
  // "/" is allowed).
  explicit HttpClient(std::string baseUrl);
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  const std::string& BaseUrl() const { return baseUrl_; }

  // Base URL + "/" + path (one "/" between them whatever the two hold).
  std::string UrlFor(std::string_view path) const;

  // GET base/pathAndQuery. The path must already be encoded (BuildQuery): a
  // byte that is a control character, a space or not ASCII is refused (Other)
  // and nothing is sent. Redirects are not followed: a 3xx answer comes back
  // as it is (error None, its status and body). Only http and https URLs are
  // fetched.
  HttpResult Get(std::string_view pathAndQuery, const HttpOptions& options = {});

  // POST base/path with the fields as an application/x-www-form-urlencoded
  // body. The path is checked as for Get.
  HttpResult PostForm(std::string_view path, const HttpFields& fields, const HttpOptions& options = {});

  // True when the server accepts a TCP connection within timeoutMs (values
  // below 1 count as 1). Nothing is sent; the connection is closed at once.
  bool Reachable(long timeoutMs = 5000, bool useEnvironmentProxy = false) const;

  // Any thread: a request under way whose `abandon` says true ends now (its
  // connection is shut down); any other request goes on.
  void Interrupt();

 private:
  HttpResult Perform(const std::string& url, const std::string* formBody, const HttpOptions& options);

  std::string baseUrl_;  // without a trailing "/"
  std::mutex mutex_;     // guards handle_ and the connection it keeps
  void* handle_ = nullptr;
  // For Interrupt: the sockets of the client's connections (as curl opens
  // and closes them) and the abandon rule of the request under way.
  friend struct Transfer;
  std::mutex inflightMutex_;
  std::vector<int> sockets_;
  const std::function<bool()>* inflightAbandon_ = nullptr;
};

}  // namespace platform
