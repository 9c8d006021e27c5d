#include "comm/CloudTunnel.h"

#include "core/DriveSequence.h"

#include "comm/CommSettings.h"
#include "comm/core/ModbusFrame.h"
#include "platform/TextCodec.h"
#include "platform/UiExchangeCheck.h"

#include <QDebug>

#include <cstdio>
#include <exception>

namespace comm {

namespace {

std::string Utf8(const QString& s) { return s.toUtf8().toStdString(); }

std::string Hex(unsigned value) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%X", value);
  return buf;
}

std::string Hex4(unsigned value) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04X", value);
  return buf;
}

}  // namespace

CloudAnswer ParseCloudAnswer(const std::string& body) {
  CloudAnswer a;
  Json::CharReaderBuilder builder;
  builder["collectComments"] = false;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  Json::Value root;
  std::string errors;
  bool parsed = false;
  try {
    parsed = reader->parse(body.data(), body.data() + body.size(), &root, &errors);
  } catch (const std::exception& e) {
    // The reader throws on input nested deeper than its stack limit.
    errors = e.what();
  }
  if (!parsed) {
    a.detail = "not JSON: " + errors;
    return a;
  }
  if (!root.isObject()) {
    a.detail = "the answer is not a JSON object";
    return a;
  }
  const Json::Value& result = root["result"];
  if (result.isNull()) a.result = false;
  else if (result.isBool()) a.result = result.asBool();
  else if (result.isNumeric()) a.result = result.asDouble() != 0.0;
  else {
    a.detail = "\"result\" is neither a boolean nor a number";
    return a;
  }
  const Json::Value& msg = root["msg"];
  if (msg.isString()) {
    const char* begin = nullptr;
    const char* end = nullptr;
    if (msg.getString(&begin, &end) && begin)
      a.msg = platform::Utf8ToCString(QByteArrayView(begin, end - begin));
  } else if (msg.isNumeric() || msg.isBool()) {
    a.msg = QString::fromStdString(msg.asString());
  } else if (!msg.isNull()) {
    a.detail = "\"msg\" is not a text";
    return a;
  }
  a.root = std::move(root);
  a.status = CloudAnswer::Status::Ok;
  return a;
}

LinkReply LinkReplyOfAnswer(const CloudAnswer& a, const LinkRequest& request) {
  LinkReply out;
  out.interrupted = a.abandoned;
  switch (a.status) {
    case CloudAnswer::Status::Unreachable: out.status = LinkStatus::Unreachable; return out;
    case CloudAnswer::Status::Unreadable: out.status = LinkStatus::Unreadable; return out;
    case CloudAnswer::Status::Ok: break;
  }
  out.serverMsg = a.msg;
  if (!a.result) {
    out.status = LinkStatus::Refused;
    return out;
  }
  if (request.rawTcp && request.protocol == kProtocolTcp) {
    out.status = LinkStatus::Ok;
    return out;
  }
  out.frame = DecodeRecvFrame(a.msg, request.protocol);
  out.decoded = out.frame.ok();
  out.status = out.decoded ? LinkStatus::Ok : LinkStatus::CheckFailed;
  return out;
}

CloudTunnel::CloudTunnel() : fixedUrl_(false) { ListenForLeave(); }

CloudTunnel::CloudTunnel(const QString& baseUrl) : fixedUrl_(true), baseUrl_(baseUrl) { ListenForLeave(); }

CloudTunnel::~CloudTunnel() { drive::DriveSequence::Instance().RemoveLeaveHook(leaveHook_); }

void CloudTunnel::ListenForLeave() {
  // Leaving the program, a stop that needs the line or a wait in place for
  // the work it belongs to abandons a read waiting for its answer, a
  // stop's excepted (the request's abandon rule decides): its connection
  // is shut down.
  leaveHook_ = drive::DriveSequence::Instance().OnLeave([this] {
    std::lock_guard lock(inflightMutex_);
    if (inflight_) inflight_->Interrupt();
  });
}

QString CloudTunnel::BaseUrl() const {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return fixedUrl_ ? baseUrl_ : g_CloudServerUrl.get();
}

platform::HttpClient& CloudTunnel::Client() {
  const QString url = fixedUrl_ ? baseUrl_ : g_CloudServerUrl.get();
  if (!client_ || url != baseUrl_) {
    baseUrl_ = url;
    client_ = std::make_unique<platform::HttpClient>(Utf8(url));
  }
  return *client_;
}

void CloudTunnel::SetTimeouts(long connectMs, long totalMs) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  options_.connectTimeoutMs = connectMs;
  options_.totalTimeoutMs = totalMs;
}

void CloudTunnel::SetKeepAlive(bool keepAlive) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  keepAlive_ = keepAlive;
}

Json::Value CloudTunnel::LastReply() const {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return lastReply_;
}

CloudAnswer CloudTunnel::Request(const std::string& path, const platform::HttpFields* form, bool checkReachable,
                                 bool readsDrive) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  CloudAnswer a;
  platform::HttpClient& client = Client();
  platform::HttpResult r;
  platform::HttpOptions options = options_;
  // A fresh client per request opens a new connection each time.
  std::unique_ptr<platform::HttpClient> fresh;
  platform::HttpClient* c = &client;
  if (!keepAlive_) {
    fresh = std::make_unique<platform::HttpClient>(client.BaseUrl());
    c = fresh.get();
  }
  // Asked on this thread and on the one that interrupts it: the work the
  // request belongs to is named here, while its job runs.
  if (readsDrive) {
    options.abandon = [reader = drive::DriveSequence::CurrentReader()] {
      return drive::DriveSequence::Instance().Abandoned(reader);
    };
  }
  {
    std::lock_guard inflight(inflightMutex_);
    inflight_ = c;
  }
  struct Forget {
    CloudTunnel* t;
    ~Forget() {
      std::lock_guard inflight(t->inflightMutex_);
      t->inflight_ = nullptr;
    }
  } forget{this};
  if (form) {
    options.headers = {{"Accept", "text/html,application/xhtml+xml,application/xml;q=0.9,image/webp,image/apng,*/*;q=0.8"},
                       {"Accept-Language", "zh-CN,zh;q=0.9"}};
    r = c->PostForm(path, *form, options);
  } else {
    r = c->Get(path, options);
  }
  if (r.error != platform::HttpError::None && r.error != platform::HttpError::Http) {
    a.detail = std::string(platform::HttpErrorName(r.error)) + ": " + r.errorText;
    if (options.abandon && options.abandon()) {
      // Cut on the wire: the failure is the cut's, said by nobody.
      a.abandoned = true;
      drive::DriveSequence::ReadAbandoned();
    } else {
      // The user sees one line ("服务器数据解析错误！"); the cause goes to
      // the log. Only the path: the query may hold a password.
      qWarning().noquote() << "cloud request" << QString::fromStdString(path.substr(0, path.find('?')))
                           << "failed:" << QString::fromStdString(a.detail) << (r.sent ? "(sent)" : "(not sent)");
    }
    // The reachability test: a request that found no connection (none kept
    // and none could be made) sent nothing, and the server is unreachable.
    // An abandoned request is no test of it.
    const bool unreachable = !a.abandoned && (r.error == platform::HttpError::ConnectFailed || !r.sent);
    a.status = checkReachable && unreachable ? CloudAnswer::Status::Unreachable : CloudAnswer::Status::Unreadable;
    return a;
  }
  a = ParseCloudAnswer(r.body);
  if (a.status == CloudAnswer::Status::Ok) lastReply_ = a.root;
  return a;
}

CloudAnswer CloudTunnel::Get(const std::string& pathAndQuery, bool checkReachable, bool readsDrive) {
  platform::CheckExchangeThread("cloud tunnel request");
  return Request(pathAndQuery, nullptr, checkReachable, readsDrive);
}

CloudAnswer CloudTunnel::PostForm(const std::string& path, const platform::HttpFields& fields, bool checkReachable,
                                  bool readsDrive) {
  platform::CheckExchangeThread("cloud tunnel request");
  return Request(path, &fields, checkReachable, readsDrive);
}

std::string CloudTunnel::ScanPortQuery(const QString& dtuId, const QString& portId, bool read, const QString& isRtu,
                                       uint16_t address, uint16_t countOrValue) {
  const platform::HttpFields fields = {
      {"dtuId", Utf8(dtuId)},
      {"portId", Utf8(portId)},
      {"isRead", read ? "true" : "false"},
      {"dataType", read ? "10" : "16"},
      {"isRtu", Utf8(isRtu)},
      {"address", Hex(address)},
      {"length", read ? std::to_string(countOrValue) : Hex(countOrValue)},
  };
  return platform::BuildQuery("orvan/scanPort", fields);
}

std::string CloudTunnel::WriteCodesQuery(const QString& dtuId, const QString& portId, uint16_t start,
                                         const std::vector<uint16_t>& values) {
  // The value list keeps its commas: a comma is legal in a query and the
  // hex digits need no encoding.
  std::string list;
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i) list += ',';
    list += Hex4(values[i]);
  }
  const platform::HttpFields fields = {{"dtu", Utf8(dtuId)}, {"port", Utf8(portId)}, {"address", Hex4(start)}};
  return platform::BuildQuery("orvan/writeCodes", fields) + "&value=" + list;
}

LinkReply CloudTunnel::Exchange(const LinkRequest& request) {
  platform::CheckExchangeThread("cloud tunnel exchange");
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  LinkReply out;
  if (request.function != 3 && request.function != 6) {
    out.status = LinkStatus::SendFailed;  // the tunnel carries reads and single writes only
    return out;
  }
  const QString dtuId = g_DtuId.get();
  if (dtuId.isEmpty()) {
    out.status = LinkStatus::NoTarget;
    return out;
  }
  const QString portId = request.station ? QString::number(*request.station) : g_DtuPortId.get();
  const QString isRtu = request.isRtuText.isEmpty() ? IsRtuText(request.protocol) : request.isRtuText;
  // A read may be abandoned on the wire; a write finishes.
  const CloudAnswer a =
      Request(ScanPortQuery(dtuId, portId, request.function == 3, isRtu, request.address, request.countOrValue),
              nullptr, true, request.function == 3);
  return LinkReplyOfAnswer(a, request);
}

BlockReply CloudTunnel::WriteBlock(uint16_t start, const std::vector<uint16_t>& values) {
  platform::CheckExchangeThread("cloud tunnel block write");
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  BlockReply out;
  const QString dtuId = g_DtuId.get();
  if (dtuId.isEmpty()) {
    out.status = LinkStatus::NoTarget;
    return out;
  }
  const CloudAnswer a = Request(WriteCodesQuery(dtuId, g_DtuPortId.get(), start, values), nullptr, true, false);
  switch (a.status) {
    case CloudAnswer::Status::Unreachable: out.status = LinkStatus::Unreachable; return out;
    case CloudAnswer::Status::Unreadable: out.status = LinkStatus::Unreadable; return out;
    case CloudAnswer::Status::Ok: break;
  }
  out.serverMsg = a.msg;
  out.status = a.result ? LinkStatus::Ok : LinkStatus::Refused;
  return out;
}

CloudTunnel& TheCloudTunnel() {
  static CloudTunnel tunnel;
  return tunnel;
}

}  // namespace comm
