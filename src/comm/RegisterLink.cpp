#include "comm/RegisterLink.h"

#include "comm/ResultCodes.h"

#include <atomic>

namespace comm {

const char* LinkStatusName(LinkStatus s) {
  switch (s) {
    case LinkStatus::Ok: return "Ok";
    case LinkStatus::NoTarget: return "NoTarget";
    case LinkStatus::Unreachable: return "Unreachable";
    case LinkStatus::Unreadable: return "Unreadable";
    case LinkStatus::Refused: return "Refused";
    case LinkStatus::CheckFailed: return "CheckFailed";
    case LinkStatus::WrongReply: return "WrongReply";
    case LinkStatus::NoReply: return "NoReply";
    case LinkStatus::SendFailed: return "SendFailed";
    case LinkStatus::ReadFailed: return "ReadFailed";
    case LinkStatus::LineError: return "LineError";
    case LinkStatus::Overflow: return "Overflow";
    case LinkStatus::PortClosed: return "PortClosed";
  }
  return "?";
}

// Four statuses share kFailed, so a caller that must tell them apart needs the status itself, not
// the code.
int ResultCodeOf(LinkStatus s) {
  switch (s) {
    case LinkStatus::Ok: return rc::kOk;
    case LinkStatus::NoTarget:
    case LinkStatus::Unreadable:
    case LinkStatus::Refused:
    case LinkStatus::WrongReply: return rc::kFailed;
    case LinkStatus::Unreachable: return rc::kUnreachable;
    case LinkStatus::CheckFailed: return rc::kCheckError;
    case LinkStatus::NoReply: return rc::kNoReply;
    case LinkStatus::SendFailed: return rc::kSendFailed;
    case LinkStatus::ReadFailed: return rc::kReadFailed;
    case LinkStatus::LineError: return rc::kLineError;
    case LinkStatus::Overflow: return rc::kOverflow;
    case LinkStatus::PortClosed: return rc::kPortClosed;
  }
  return rc::kFailed;
}

namespace {

std::atomic<IRegisterLink*> g_activeLink{nullptr};

// Stands in while no link is installed: nothing is sent, every request
// fails as one without a target.
class NoLink final : public IRegisterLink {
 public:
  LinkReply Exchange(const LinkRequest&) override {
    LinkReply r;
    r.status = LinkStatus::NoTarget;
    return r;
  }
  BlockReply WriteBlock(uint16_t, const std::vector<uint16_t>&) override {
    BlockReply r;
    r.status = LinkStatus::NoTarget;
    return r;
  }
};

NoLink g_noLink;

}  // namespace

IRegisterLink& ActiveRegisterLink() {
  IRegisterLink* link = g_activeLink.load();
  return link ? *link : g_noLink;
}

void SetActiveRegisterLink(IRegisterLink* link) { g_activeLink.store(link); }

// Exchange installs the new link and remembers the old one in a single step. Nested scopes must
// end in reverse order, because each destructor puts back exactly what it found.
ScopedRegisterLink::ScopedRegisterLink(IRegisterLink& link) : previous_(g_activeLink.exchange(&link)) {}
ScopedRegisterLink::~ScopedRegisterLink() { g_activeLink.store(previous_); }

QString IsRtuText(uint8_t protocol) {
  switch (protocol) {
    case 0: return QStringLiteral("false");
    case 2: return QStringLiteral("tcp");
    default: return QStringLiteral("true");
  }
}

// The comparison is exact and case-sensitive: "TCP" or an empty text gives 1, the same as "true".
uint8_t ProtocolOfPortText(const QString& text) {
  if (text == QLatin1String("false")) return 0;
  if (text == QLatin1String("tcp")) return 2;
  return 1;
}

}  // namespace comm
