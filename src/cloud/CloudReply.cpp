/*
 * Turns the bytes of a server answer into a CloudReply and picks typed lists out of its JSON.
 * ParseReply comes first and keeps the parsed object in root; the list readers then work on that
 * object, and the port list also needs the codes from the answer's msg. Two small helpers sit
 * below the readers and meet a wrong shape with null or an empty text, so a bad member never stops
 * a list half way.
 */
#include "cloud/CloudReply.h"

#include "platform/TextCodec.h"

#include <json/reader.h>

#include <exception>
#include <memory>

namespace cloud {

namespace {

// The result refers into `object` or to one shared null, so it must not outlive the object. The
// isObject test comes first because JsonCpp's find fails on an array or a bare value.
const Json::Value& Member(const Json::Value& object, const char* name) {
  static const Json::Value kNull;
  if (!object.isObject()) return kNull;
  const Json::Value* v = object.find(name, name + std::char_traits<char>::length(name));
  return v ? *v : kNull;
}

QString TextOf(const Json::Value& v) {
  switch (v.type()) {
    case Json::stringValue: {
      const char* begin = nullptr;
      const char* end = nullptr;
      if (!v.getString(&begin, &end) || !begin) return {};
      return platform::Utf8ToCString(QByteArrayView(begin, end - begin));
    }
    case Json::intValue: return QString::number(v.asLargestInt());
    case Json::uintValue: return QString::number(v.asLargestUInt());
    // 17 significant digits keep a double exact, at the price of long forms: 0.1 reads
    // 0.10000000000000001, while 2.0 reads 2.
    case Json::realValue: return QString::number(v.asDouble(), 'g', 17);
    case Json::booleanValue: return v.asBool() ? QStringLiteral("true") : QStringLiteral("false");
    default: return {};
  }
}

}  // namespace

CloudReply ParseReply(std::string_view body) {
  CloudReply r;
  r.status = ReplyStatus::Unreadable;
  if (body.empty()) return r;
  Json::CharReaderBuilder builder;
  builder["collectComments"] = false;
  builder["stackLimit"] = 200;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  Json::Value root;
  std::string errors;
  bool ok = false;
  // JsonCpp throws when nesting passes stackLimit; the catch turns that into an ordinary parse
  // failure.
  try {
    ok = reader->parse(body.data(), body.data() + body.size(), &root, &errors);
  } catch (const std::exception&) {
    ok = false;
  }
  if (!ok || !root.isObject()) return r;
  r.status = ReplyStatus::Answered;
  r.result = ReadResult(root);
  r.msg = ReadText(root, "msg");
  // The move comes last, since result and msg are read from root.
  r.root = std::move(root);
  return r;
}

bool ReadResult(const Json::Value& object) {
  const Json::Value& v = Member(object, "result");
  // Switching on the type avoids asBool on a string, which throws in JsonCpp.
  switch (v.type()) {
    case Json::booleanValue: return v.asBool();
    case Json::intValue: return v.asLargestInt() != 0;
    case Json::uintValue: return v.asLargestUInt() != 0;
    case Json::realValue: return v.asDouble() != 0.0;
    default: return false;
  }
}

QString ReadText(const Json::Value& object, const char* member) { return TextOf(Member(object, member)); }

std::vector<DtuEntry> ReadDtuList(const Json::Value& root) {
  std::vector<DtuEntry> list;
  const Json::Value& arr = Member(root, "dtu");
  if (!arr.isArray()) return list;
  list.reserve(arr.size());
  for (Json::ArrayIndex i = 0; i < arr.size(); ++i) {
    const Json::Value& e = arr[i];
    list.push_back(DtuEntry{ReadText(e, "name"), ReadText(e, "id")});
  }
  return list;
}

QString ProtocolNameOfCode(const QString& code) {
  if (code == u"1") return QStringLiteral("RTU");
  if (code == u"2") return QStringLiteral("TCP");
  return QStringLiteral("ASCII");
}

std::vector<PortEntry> ReadPortList(const Json::Value& root, const QString& codes) {
  std::vector<PortEntry> list;
  const Json::Value& arr = Member(root, "datas");
  if (!arr.isArray()) return list;
  // Codes are matched untrimmed: "1,2" with three ports gives RTU, TCP, ASCII, but "1, 2" makes
  // the second port ASCII.
  const QStringList codeList = codes.split(u',');
  list.reserve(arr.size());
  for (Json::ArrayIndex i = 0; i < arr.size(); ++i) {
    const Json::Value& e = arr[i];
    const qsizetype k = static_cast<qsizetype>(i);
    const QString code = k < codeList.size() ? codeList[k] : QString();
    list.push_back(PortEntry{ReadText(e, "name"), ReadText(e, "type"), ReadText(e, "id"), ProtocolNameOfCode(code)});
  }
  return list;
}

QStringList ReadFileNames(const Json::Value& root) {
  QStringList names;
  const Json::Value& arr = Member(root, "data");
  if (!arr.isArray()) return names;
  // Unlike ReadText, a number is not converted here; its empty name keeps later names at their
  // array index.
  for (Json::ArrayIndex i = 0; i < arr.size(); ++i) names << (arr[i].isString() ? TextOf(arr[i]) : QString());
  return names;
}

}  // namespace cloud
