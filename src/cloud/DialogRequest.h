#pragma once
// The steps every account and DTU dialog wraps around one request:
// connectivity check, the request, "result" and "msg", and the messages of
// each failure, in the dialogs' message convention.

#include "cloud/CloudReply.h"
#include "cloud/CloudRequests.h"
#include "cloud/CloudTransport.h"
#include "comm/core/CommTexts.h"

#include <QString>

namespace cloud {

// A message of the account and DTU dialogs in the current language: Chinese
// with caption "提示", English with caption "Remind", both task-modal with
// the information icon; another language value shows nothing.
void Say(const QString& zh, const QString& en);
void Say(const commtext::Text& text);

// Texts shared by the dialogs.
QString UnreachableZh();  // "无法建立HTTP链接！"
QString UnreachableEn();  // "Unable to create HTTP link!"
QString UnreadableZh();   // "服务器数据解析错误！"
QString UnreadableEn();   // "Server data parsing error!"
QString LoginFirstZh();   // "请先登录！"
QString LoginFirstEn();   // "Please log in first!"

// What the request routine itself says when no answer arrived.
enum class OpenFailureMessage {
  Standard,  // "无法建立HTTP链接！" / "Unable to create HTTP link!" (account and DTU-list dialogs)
  WithUrl,   // "无法建立HTTP链接 " / "Unable to create HTTP link!" + URL, caption "Velmora", icon only (DTU settings)
  None,      // nothing (the form requests)
};

struct RequestStyle {
  bool checkReachable = true;   // run the connectivity check first
  bool sayUnreachable = true;   // its message when it fails
  OpenFailureMessage openFailure = OpenFailureMessage::Standard;
  bool sayUnreadable = true;    // "服务器数据解析错误！" when no readable answer came
  // Shown with the server's "msg" appended directly when "result" is false;
  // empty: nothing is shown.
  QString refusedZh, refusedEn;
};

enum class RequestOutcome {
  Unreachable,  // the connectivity check failed; nothing was sent
  Failed,       // no answer, or an answer that is not a JSON object
  Refused,      // "result" false
  Accepted,     // "result" true
};

struct RequestResult {
  RequestOutcome outcome = RequestOutcome::Failed;
  CloudReply reply;
  bool accepted() const { return outcome == RequestOutcome::Accepted; }
};

// Runs the request through the installed transport (SharedTransport) on the
// runner and shows the style's messages.
RequestResult RunRequest(IRequestRunner& runner, const CloudRequest& request, const RequestStyle& style);

// The styles of the dialogs.
RequestStyle AccountStyle(const QString& refusedZh, const QString& refusedEn);  // standard messages
RequestStyle QuietStyle();  // no message at all except the request routine's own one
RequestStyle DevInfoStyle(const QString& refusedZh, const QString& refusedEn);  // DTU settings dialog
RequestStyle FormStyle(const QString& refusedZh, const QString& refusedEn);  // form requests: no check, no own message

}  // namespace cloud
