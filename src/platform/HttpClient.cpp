#include "platform/HttpClient.h"

#include <curl/curl.h>
#include <dlfcn.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <type_traits>

namespace platform {

namespace {

// libcurl is loaded at its first use, not with the program: it and the
// libraries it needs (TLS, Kerberos, LDAP...) are a third of the shared
// libraries the program would otherwise map and relocate before its window
// shows. The entry points used here, resolved from it.
struct Curl {
  decltype(&::curl_global_init) global_init = nullptr;
  decltype(&::curl_easy_init) easy_init = nullptr;
  decltype(&::curl_easy_setopt) easy_setopt = nullptr;
  decltype(&::curl_easy_perform) easy_perform = nullptr;
  decltype(&::curl_easy_getinfo) easy_getinfo = nullptr;
  decltype(&::curl_easy_reset) easy_reset = nullptr;
  decltype(&::curl_easy_cleanup) easy_cleanup = nullptr;
  decltype(&::curl_easy_strerror) easy_strerror = nullptr;
  decltype(&::curl_slist_append) slist_append = nullptr;
  decltype(&::curl_slist_free_all) slist_free_all = nullptr;

  // Whether every entry point was found.
  bool Load() {
    void* lib = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
    if (!lib) return false;
    auto get = [lib](auto& f, const char* name) {
      f = reinterpret_cast<std::remove_reference_t<decltype(f)>>(dlsym(lib, name));
      return f != nullptr;
    };
    // Never unloaded: curl_global_cleanup is never called either.
    return get(global_init, "curl_global_init") && get(easy_init, "curl_easy_init") &&
           get(easy_setopt, "curl_easy_setopt") && get(easy_perform, "curl_easy_perform") &&
           get(easy_getinfo, "curl_easy_getinfo") && get(easy_reset, "curl_easy_reset") &&
           get(easy_cleanup, "curl_easy_cleanup") && get(easy_strerror, "curl_easy_strerror") &&
           get(slist_append, "curl_slist_append") && get(slist_free_all, "curl_slist_free_all");
  }
};

// Loaded by CurlGlobalInit; used only after it returned CURLE_OK.
Curl& Lib() {
  static Curl curl;
  return curl;
}

// Loads libcurl and runs curl_global_init, which is not thread-safe on
// every curl build, once. curl_global_cleanup is never called; the process
// end releases it. CURLE_FAILED_INIT when libcurl cannot be loaded.
CURLcode CurlGlobalInit() {
  static std::once_flag once;
  static CURLcode result = CURLE_FAILED_INIT;
  std::call_once(once, [] {
    if (Lib().Load()) result = Lib().global_init(CURL_GLOBAL_DEFAULT);
  });
  return result;
}

long AtLeastOne(long ms) { return ms < 1 ? 1 : ms; }

bool IsUnreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~';
}

// A request target must be sent as given: no byte that could end the request
// line, split it, or that curl might rewrite.
bool IsSafePath(std::string_view path) {
  return std::all_of(path.begin(), path.end(), [](char ch) {
    auto c = static_cast<unsigned char>(ch);
    return c > 0x20 && c < 0x7F;
  });
}

bool HasLineBreak(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

void SetCommonOptions(CURL* h, long connectTimeoutMs, long totalTimeoutMs, bool useEnvironmentProxy) {
  Lib().easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  Lib().easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, AtLeastOne(connectTimeoutMs));
  Lib().easy_setopt(h, CURLOPT_TIMEOUT_MS, AtLeastOne(totalTimeoutMs));
  if (!useEnvironmentProxy) Lib().easy_setopt(h, CURLOPT_NOPROXY, "*");
#if LIBCURL_VERSION_NUM >= 0x075500
  Lib().easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
#else
  Lib().easy_setopt(h, CURLOPT_PROTOCOLS, static_cast<long>(CURLPROTO_HTTP | CURLPROTO_HTTPS));
#endif
}

struct BodySink {
  std::string* body;
  std::size_t limit;
  bool overLimit = false;
};

size_t OnBodyData(char* data, size_t size, size_t count, void* user) {
  auto* sink = static_cast<BodySink*>(user);
  const size_t n = size * count;  // curl passes size 1
  if (n > sink->limit - sink->body->size()) {
    sink->overLimit = true;
    return 0;  // anything but n aborts the transfer
  }
  sink->body->append(data, n);
  return n;
}

HttpResult Failure(HttpError e, std::string text, long status = 0) {
  HttpResult r;
  r.error = e;
  r.status = status;
  r.errorText = std::move(text);
  return r;
}

// The result of a finished transfer from its curl code.
HttpResult Outcome(CURLcode rc, HttpResult r, bool overLimit, std::size_t maxBodyBytes, std::string text) {
  switch (rc) {
    case CURLE_OK:
      if (r.status >= 400) {
        r.error = HttpError::Http;
        r.errorText = "HTTP status " + std::to_string(r.status);
      } else {
        r.error = HttpError::None;
      }
      return r;
    case CURLE_OPERATION_TIMEDOUT:
      return Failure(HttpError::Timeout, std::move(text), r.status);
    case CURLE_COULDNT_CONNECT:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
      return Failure(HttpError::ConnectFailed, std::move(text), r.status);
    case CURLE_FILESIZE_EXCEEDED:
      return Failure(HttpError::TooLarge, "answer larger than " + std::to_string(maxBodyBytes) + " bytes",
                     r.status);
    case CURLE_WRITE_ERROR:
      if (overLimit)
        return Failure(HttpError::TooLarge, "answer larger than " + std::to_string(maxBodyBytes) + " bytes",
                       r.status);
      return Failure(HttpError::Other, std::move(text), r.status);
    case CURLE_PARTIAL_FILE:  // fewer bytes than Content-Length, or a chunked body cut
    case CURLE_GOT_NOTHING:   // closed before any answer
      return Failure(HttpError::Truncated, std::move(text), r.status);
    case CURLE_RECV_ERROR:  // reset; a cut answer when its head had arrived
      return Failure(r.status != 0 ? HttpError::Truncated : HttpError::Other, std::move(text), r.status);
    default:
      return Failure(HttpError::Other, std::move(text), r.status);
  }
}

}  // namespace

const char* HttpErrorName(HttpError e) {
  switch (e) {
    case HttpError::None: return "None";
    case HttpError::Timeout: return "Timeout";
    case HttpError::ConnectFailed: return "ConnectFailed";
    case HttpError::TooLarge: return "TooLarge";
    case HttpError::Truncated: return "Truncated";
    case HttpError::Http: return "Http";
    case HttpError::Other: return "Other";
  }
  return "?";
}

std::string PercentEncode(std::string_view bytes) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(bytes.size());
  for (char ch : bytes) {
    auto c = static_cast<unsigned char>(ch);
    if (IsUnreserved(c)) {
      out.push_back(ch);
    } else {
      out.push_back('%');
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 0x0F]);
    }
  }
  return out;
}

std::string EncodeFields(const HttpFields& fields) {
  std::string out;
  for (const auto& [name, value] : fields) {
    if (!out.empty()) out.push_back('&');
    out += PercentEncode(name);
    out.push_back('=');
    out += PercentEncode(value);
  }
  return out;
}

std::string BuildQuery(std::string_view path, const HttpFields& fields) {
  std::string out(path);
  if (fields.empty()) return out;
  out.push_back(out.find('?') == std::string::npos ? '?' : '&');
  out += EncodeFields(fields);
  return out;
}

HttpClient::HttpClient(std::string baseUrl) : baseUrl_(std::move(baseUrl)) {
  while (!baseUrl_.empty() && baseUrl_.back() == '/') baseUrl_.pop_back();
}

HttpClient::~HttpClient() {
  if (handle_) Lib().easy_cleanup(static_cast<CURL*>(handle_));
}

std::string HttpClient::UrlFor(std::string_view path) const {
  while (!path.empty() && path.front() == '/') path.remove_prefix(1);
  std::string url = baseUrl_;
  url.push_back('/');
  url.append(path);
  return url;
}

HttpResult HttpClient::Get(std::string_view pathAndQuery, const HttpOptions& options) {
  if (!IsSafePath(pathAndQuery)) return Failure(HttpError::Other, "request path holds a byte that must be encoded");
  return Perform(UrlFor(pathAndQuery), nullptr, options);
}

HttpResult HttpClient::PostForm(std::string_view path, const HttpFields& fields, const HttpOptions& options) {
  if (!IsSafePath(path)) return Failure(HttpError::Other, "request path holds a byte that must be encoded");
  const std::string body = EncodeFields(fields);
  return Perform(UrlFor(path), &body, options);
}

// What the progress callback of one request works with.
struct Transfer {
  HttpClient* client;
  CURL* handle;
  const HttpOptions* options;

  // Non-zero ends the request: asked while it waits (about once a second
  // when nothing moves; Interrupt shuts its connection down at once).
  static int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* t = static_cast<Transfer*>(user);
    return t->options->abandon() ? 1 : 0;
  }

  // Every socket of the client's connections is noted as curl opens it, so
  // that Interrupt can shut down the one a request waits on, whether the
  // request made its connection or reuses a kept one.
  static curl_socket_t OnOpenSocket(void* user, curlsocktype, curl_sockaddr* address) {
    auto* client = static_cast<HttpClient*>(user);
    const curl_socket_t socket = ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
    if (socket != CURL_SOCKET_BAD) {
      std::lock_guard lock(client->inflightMutex_);
      client->sockets_.push_back(static_cast<int>(socket));
    }
    return socket;
  }

  // curl closes every socket of the client's connections here: the noted
  // socket is forgotten under Interrupt's lock before its number can be
  // closed and given to another descriptor of the process, so Interrupt
  // never shuts a connection that is not the client's.
  static int OnCloseSocket(void* user, curl_socket_t socket) {
    auto* client = static_cast<HttpClient*>(user);
    std::lock_guard lock(client->inflightMutex_);
    std::erase(client->sockets_, static_cast<int>(socket));
    return ::close(socket);
  }
};

void HttpClient::Interrupt() {
  std::lock_guard lock(inflightMutex_);
  // The sockets stay open while this lock is held: curl forgets each under
  // the same lock before it closes it. One request runs at a time on the
  // client: its connection is among them (a kept one that is shut as well
  // is made again by the next request).
  if (inflightAbandon_ == nullptr || !(*inflightAbandon_)()) return;
  for (const int socket : sockets_) ::shutdown(socket, SHUT_RDWR);
}

HttpResult HttpClient::Perform(const std::string& url, const std::string* formBody, const HttpOptions& options) {
  if (CurlGlobalInit() != CURLE_OK) return Failure(HttpError::Other, "libcurl could not be initialised");
  if (options.abandon && options.abandon()) return Failure(HttpError::Other, "abandoned");

  curl_slist* headers = nullptr;
  // No "Expect: 100-continue" round trip before larger bodies.
  headers = Lib().slist_append(headers, "Expect:");
  if (formBody) headers = Lib().slist_append(headers, "Content-Type: application/x-www-form-urlencoded");
  for (const auto& [name, value] : options.headers) {
    if (name.empty() || HasLineBreak(name) || HasLineBreak(value) || name.find(':') != std::string::npos) {
      Lib().slist_free_all(headers);
      return Failure(HttpError::Other, "malformed request header");
    }
    // "Name;" sends a header with an empty value; "Name:" would remove it.
    std::string line = value.empty() ? name + ";" : name + ": " + value;
    headers = Lib().slist_append(headers, line.c_str());
  }
  if (!headers) return Failure(HttpError::Other, "out of memory");

  std::lock_guard<std::mutex> lock(mutex_);
  if (!handle_) handle_ = Lib().easy_init();
  auto* h = static_cast<CURL*>(handle_);
  if (!h) {
    Lib().slist_free_all(headers);
    return Failure(HttpError::Other, "libcurl handle could not be created");
  }

  // A reset drops the options of the last request but keeps its connection.
  Lib().easy_reset(h);
  HttpResult r;
  BodySink sink{&r.body, options.maxBodyBytes};
  char errorBuffer[CURL_ERROR_SIZE] = {};

  SetCommonOptions(h, options.connectTimeoutMs, options.totalTimeoutMs, options.useEnvironmentProxy);
  Lib().easy_setopt(h, CURLOPT_URL, url.c_str());
  Lib().easy_setopt(h, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
  Lib().easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
  Lib().easy_setopt(h, CURLOPT_HTTPHEADER, headers);
  Lib().easy_setopt(h, CURLOPT_WRITEFUNCTION, &OnBodyData);
  Lib().easy_setopt(h, CURLOPT_WRITEDATA, &sink);
  Lib().easy_setopt(h, CURLOPT_ERRORBUFFER, errorBuffer);
  // An answer that announces more than the bound is refused before its body
  // is read (0 would mean "no limit"; the sink catches that case).
  if (options.maxBodyBytes > 0) {
    const auto limit = std::min<std::uintmax_t>(options.maxBodyBytes, std::numeric_limits<curl_off_t>::max());
    Lib().easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limit));
  }
  if (formBody) {
    Lib().easy_setopt(h, CURLOPT_POST, 1L);
    Lib().easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(formBody->size()));
    Lib().easy_setopt(h, CURLOPT_POSTFIELDS, formBody->data());
  } else {
    Lib().easy_setopt(h, CURLOPT_HTTPGET, 1L);
  }

  Transfer transfer{this, h, &options};
  // A connection keeps the close callback it was made with, also when a
  // later request (or the handle's cleanup) closes it.
  Lib().easy_setopt(h, CURLOPT_OPENSOCKETFUNCTION, &Transfer::OnOpenSocket);
  Lib().easy_setopt(h, CURLOPT_OPENSOCKETDATA, this);
  Lib().easy_setopt(h, CURLOPT_CLOSESOCKETFUNCTION, &Transfer::OnCloseSocket);
  Lib().easy_setopt(h, CURLOPT_CLOSESOCKETDATA, this);
  if (options.abandon) {
    Lib().easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &Transfer::OnProgress);
    Lib().easy_setopt(h, CURLOPT_XFERINFODATA, &transfer);
    Lib().easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    std::lock_guard inflight(inflightMutex_);
    inflightAbandon_ = &options.abandon;
  }
  const CURLcode rc = Lib().easy_perform(h);
  if (options.abandon) {
    std::lock_guard inflight(inflightMutex_);
    inflightAbandon_ = nullptr;
  }
  const bool abandoned = options.abandon && options.abandon();
  Lib().easy_getinfo(h, CURLINFO_RESPONSE_CODE, &r.status);
  long requestBytes = 0;
  Lib().easy_getinfo(h, CURLINFO_REQUEST_SIZE, &requestBytes);
  const bool sent = requestBytes > 0;
  // Nothing on the handle may point into this frame once it returns.
  Lib().easy_reset(h);
  Lib().slist_free_all(headers);

  HttpResult out = Outcome(rc, std::move(r), sink.overLimit, options.maxBodyBytes,
                           errorBuffer[0] ? std::string(errorBuffer) : std::string(Lib().easy_strerror(rc)));
  out.sent = sent;
  if (abandoned && out.error != HttpError::None) {
    out.error = HttpError::Other;
    out.errorText = "abandoned";
    out.body.clear();
  }
  return out;
}

bool HttpClient::Reachable(long timeoutMs, bool useEnvironmentProxy) const {
  if (CurlGlobalInit() != CURLE_OK) return false;
  CURL* h = Lib().easy_init();
  if (!h) return false;
  const std::string url = baseUrl_ + "/";
  SetCommonOptions(h, timeoutMs, timeoutMs, useEnvironmentProxy);
  Lib().easy_setopt(h, CURLOPT_URL, url.c_str());
  Lib().easy_setopt(h, CURLOPT_CONNECT_ONLY, 1L);
  const CURLcode rc = Lib().easy_perform(h);
  Lib().easy_cleanup(h);
  return rc == CURLE_OK;
}

}  // namespace platform
