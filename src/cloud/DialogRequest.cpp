/*
 * Carries one request from a dialog to the server and turns its end into an outcome plus the
 * messages the style allows. RunRequest takes the shared transport, does the network part on the
 * runner and speaks afterwards on the calling thread. The style builders start from the same
 * defaults and switch single checks or messages off, so the style passed in decides what a user
 * sees on failure.
 */
#include "cloud/DialogRequest.h"

#include "core/AppGlobals.h"
#include "platform/MessageService.h"

namespace cloud {

void Say(const QString& zh, const QString& en) { msg::Say(g_LanguageType.load(), zh, en); }
void Say(const commtext::Text& text) { Say(text.Zh(), text.En()); }

QString UnreachableZh() { return commtext::kCloudUnreachable.Zh(); }
QString UnreachableEn() { return commtext::kCloudUnreachable.En(); }
QString UnreadableZh() { return commtext::kCloudUnreadable.Zh(); }
QString UnreadableEn() { return commtext::kCloudUnreadable.En(); }
QString LoginFirstZh() { return commtext::kLogInFirst.Zh(); }
QString LoginFirstEn() { return commtext::kLogInFirst.En(); }

namespace {

void SayOpenFailure(OpenFailureMessage kind, const QString& url) {
  switch (kind) {
    case OpenFailureMessage::Standard: Say(UnreachableZh(), UnreachableEn()); break;
    case OpenFailureMessage::WithUrl: {
      msg::Bilingual b;
      b.zh = QStringLiteral("无法建立HTTP链接 ") + url;
      b.en = UnreachableEn() + url;
      b.zhCaption = b.enCaption = QStringLiteral("Velmora");
      b.zhFlags = b.enFlags = msg::kIconInformation;
      msg::Say(g_LanguageType.load(), b);
      break;
    }
    case OpenFailureMessage::None: break;
  }
}

}  // namespace

RequestResult RunRequest(IRequestRunner& runner, const CloudRequest& request, const RequestStyle& style) {
  RequestResult result;
  std::shared_ptr<CloudTransport> transport = SharedTransport();
  bool reachable = true;
  CloudReply reply;
  // The results are captured by reference, which relies on Run returning only when the work is
  // done. The transport is captured by value, so the job holds its own reference. Messages stay
  // outside, because the work may run on a worker.
  runner.Run([&, transport] {
    if (style.checkReachable) reachable = transport->Reachable();
    if (reachable) reply = transport->Send(request);
  });
  if (!reachable) {
    if (style.sayUnreachable) Say(UnreachableZh(), UnreachableEn());
    result.outcome = RequestOutcome::Unreachable;
    return result;
  }
  result.reply = std::move(reply);
  if (!result.reply.answered()) {
    // With the standard style a missing connection shows the link message and then the parsing
    // message; an unreadable answer shows only the second.
    if (result.reply.status == ReplyStatus::NoConnection) SayOpenFailure(style.openFailure, result.reply.url);
    if (style.sayUnreadable) Say(UnreadableZh(), UnreadableEn());
    result.outcome = RequestOutcome::Failed;
    return result;
  }
  if (!result.reply.result) {
    // One non-empty text is enough to show the message. With both empty the server's msg is not
    // shown either, but the outcome is still Refused.
    if (!style.refusedZh.isEmpty() || !style.refusedEn.isEmpty())
      Say(style.refusedZh + result.reply.msg, style.refusedEn + result.reply.msg);
    result.outcome = RequestOutcome::Refused;
    return result;
  }
  result.outcome = RequestOutcome::Accepted;
  return result;
}

RequestStyle AccountStyle(const QString& refusedZh, const QString& refusedEn) {
  RequestStyle s;
  s.refusedZh = refusedZh;
  s.refusedEn = refusedEn;
  return s;
}

// Leaves openFailure at Standard, so a missing answer is still reported unless the caller sets it
// to None. The refusal texts stay empty, which keeps a refusal silent.
RequestStyle QuietStyle() {
  RequestStyle s;
  s.sayUnreachable = false;
  s.sayUnreadable = false;
  return s;
}

RequestStyle DevInfoStyle(const QString& refusedZh, const QString& refusedEn) {
  RequestStyle s = AccountStyle(refusedZh, refusedEn);
  s.openFailure = OpenFailureMessage::WithUrl;
  return s;
}

RequestStyle FormStyle(const QString& refusedZh, const QString& refusedEn) {
  RequestStyle s = AccountStyle(refusedZh, refusedEn);
  // Without the check RunRequest cannot end in Unreachable; a server that does not answer ends in
  // Failed, with the parsing message as the only text.
  s.checkReachable = false;
  s.openFailure = OpenFailureMessage::None;
  return s;
}

}  // namespace cloud
