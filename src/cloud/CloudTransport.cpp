/*
 * Turns a CloudRequest into one HTTP exchange and its result into a CloudReply, so callers deal
 * with reply states instead of HTTP errors. SharedTransport keeps one transport for the current
 * address and time-outs and hands it out by shared_ptr. When a setting differs it builds another,
 * while a request still holding the former one can finish on it.
 */
#include "cloud/CloudTransport.h"

#include "platform/HttpClient.h"
#include "platform/UiExchangeCheck.h"
#include "platform/WorkMark.h"

namespace cloud {

// client_ is built from the member, because the parameter has been moved from by then; this needs
// baseUrl_ declared before client_.
CloudTransport::CloudTransport(std::string baseUrl, long connectTimeoutMs, long totalTimeoutMs)
    : baseUrl_(std::move(baseUrl)),
      connectMs_(connectTimeoutMs),
      totalMs_(totalTimeoutMs),
      client_(std::make_unique<platform::HttpClient>(baseUrl_)) {}

// Defined here, where HttpClient is a complete type; the header only declares it, and unique_ptr
// cannot delete an incomplete type.
CloudTransport::~CloudTransport() = default;

bool CloudTransport::Reachable() const { return client_->Reachable(connectMs_); }

QString CloudTransport::UrlOf(const CloudRequest& request) const {
  const std::string target = request.post ? request.path : platform::BuildQuery(request.path, request.fields);
  return QString::fromStdString(client_->UrlFor(target));
}

CloudReply CloudTransport::Send(const CloudRequest& request) {
  if (request.reachesDrive) platform::CheckExchangeThread("cloud transport drive request");
  platform::HttpOptions options;
  options.connectTimeoutMs = connectMs_;
  options.totalTimeoutMs = totalMs_;
  // A request a worker's job makes ends unanswered once that job is
  // abandoned (the window closed or the program asked to quit while a
  // dialog waits for it): the wake-up shuts its connection down at once.
  std::unique_ptr<platform::WorkAbandonedHook> wake;
  if (std::shared_ptr<platform::WorkMark> mark = platform::CurrentWorkMark()) {
    // The mark is captured by shared_ptr, so the test stays valid for the whole request. The hook
    // below holds a plain client pointer, which is enough because wake is destroyed when Send
    // returns.
    options.abandon = [mark] { return mark->abandoned.load(); };
    wake = std::make_unique<platform::WorkAbandonedHook>([client = client_.get()] { client->Interrupt(); });
  }
  const platform::HttpResult res = request.post
                                       ? client_->PostForm(request.path, request.fields, options)
                                       : client_->Get(platform::BuildQuery(request.path, request.fields), options);
  CloudReply reply;
  switch (res.error) {
    case platform::HttpError::None:
    case platform::HttpError::Http:
      reply = ParseReply(res.body);
      break;
    case platform::HttpError::ConnectFailed:
      reply.status = ReplyStatus::NoConnection;
      break;
    case platform::HttpError::Timeout:
      // No answer began: as good as no connection. An answer that began and
      // then stalled is cut short: unreadable.
      reply.status = res.status == 0 ? ReplyStatus::NoConnection : ReplyStatus::Unreadable;
      break;
    default:
      reply.status = ReplyStatus::Unreadable;
      break;
  }
  // Set after the switch, since ParseReply replaces the whole reply; failures carry the URL too,
  // for the message that shows it.
  reply.url = UrlOf(request);
  return reply;
}

namespace {
std::shared_ptr<CloudTransport>& Shared() {
  static std::shared_ptr<CloudTransport> shared;
  return shared;
}
}  // namespace

void ResetSharedTransport() { Shared().reset(); }

std::shared_ptr<CloudTransport> SharedTransport() {
  std::shared_ptr<CloudTransport>& shared = Shared();
  const CloudEnvironment& env = Environment();
  // Final slashes are cut before the comparison, so an address with and without them leads to the
  // same transport.
  QString base = g_CloudServerUrl.get();
  while (base.endsWith(u'/')) base.chop(1);
  const std::string url = base.toStdString();
  if (!shared || shared->baseUrl() != url || shared->connectTimeoutMs() != env.connectTimeoutMs ||
      shared->totalTimeoutMs() != env.totalTimeoutMs) {
    shared = std::make_shared<CloudTransport>(url, env.connectTimeoutMs, env.totalTimeoutMs);
  }
  return shared;
}

IRequestRunner& DirectRunner() {
  struct Direct : IRequestRunner {
    void Run(const std::function<void()>& work) override { work(); }
  };
  static Direct direct;
  return direct;
}

}  // namespace cloud
