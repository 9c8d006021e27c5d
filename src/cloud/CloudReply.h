#pragma once
// Answers of the cloud server and what the account and DTU dialogs read from
// them. Every reader takes any bytes or any JSON: what does not have the
// expected form reads as missing, never as a crash or an exception.

#include <QString>
#include <QStringList>

#include <json/value.h>

#include <string_view>
#include <vector>

namespace cloud {

enum class ReplyStatus {
  Answered,      // the answer is a JSON object
  NoConnection,  // no answer arrived (refused, unreachable, timed out before the answer began)
  Unreadable,    // an answer arrived but is not a JSON object (or was cut short)
};

struct CloudReply {
  ReplyStatus status = ReplyStatus::Unreadable;
  Json::Value root;   // the object when Answered, null otherwise
  bool result = false;  // "result"
  QString msg;          // "msg", converted from UTF-8
  QString url;          // the whole request URL

  bool answered() const { return status == ReplyStatus::Answered; }
};

// Parses an answer body. A JSON object gives Answered with "result" and
// "msg" read; anything else (empty, not JSON, an array, a bare value, too
// deeply nested) gives Unreadable.
CloudReply ParseReply(std::string_view body);

// "result": a boolean as it is, a number true when not zero; anything else
// (missing, text, array, object) false.
bool ReadResult(const Json::Value& object);

// A member of an object as text: a string is taken as UTF-8 (a string that is
// not valid UTF-8, or that holds a NUL, is cut at the NUL and then must be
// valid; otherwise it reads empty); numbers and booleans as their JSON text;
// a missing member, null, array or object read as empty. A `value` that is
// not an object reads empty for every member.
QString ReadText(const Json::Value& object, const char* member);

// One DTU of the "dtu" array.
struct DtuEntry {
  QString name, id;
};
// The "dtu" array of a DTU-list answer; a missing or non-array member gives
// no DTUs, an element that is not an object gives empty texts.
std::vector<DtuEntry> ReadDtuList(const Json::Value& root);

// One port of the "datas" array of a port-list answer, with its protocol
// name ("RTU", "TCP" or "ASCII").
struct PortEntry {
  QString name, type, id, protocol;
};
// The protocol name of a port-list code: "1" RTU, "2" TCP, anything else ASCII.
QString ProtocolNameOfCode(const QString& code);
// The ports of a port-list answer. `codes` is the answer's "msg": the
// protocol codes of the ports in order, separated by commas. The i-th port
// takes the i-th code, whether or not a comma follows the last one; a port
// without a code reads ASCII.
std::vector<PortEntry> ReadPortList(const Json::Value& root, const QString& codes);

// The "data" array of texts of a file-list answer (configuration files,
// backups); elements that are not texts read as empty names.
QStringList ReadFileNames(const Json::Value& root);

}  // namespace cloud
