/*
 * Writes PLC points as the configuration text and parses that text back. The build plans a read
 * request for each point and appends a line with its index, its fields quoted where needed and the
 * request's address and codes; the parse reads the count, then calls ReadLine once per point,
 * which undoes the quoting. Both collect into a local and hand it over only after the last point,
 * so a failed result carries no partial data, just what Message needs to explain it.
 */
#include "cloud/PlcConfigText.h"

#include "comm/PlcTransfer.h"
#include "comm/core/CommTexts.h"
#include "core/NumberText.h"
#include "core/PlcItems.h"
#include "platform/MessageService.h"

#include <cstdio>

namespace cloud {

QString QuoteConfigField(const QString& field) {
  // A quote further inside needs no quoting, because ReadLine treats it as special only at the
  // start of an item: 5" stays as it is, while a,"b becomes "a,""b".
  const bool quote = field.contains(u',') || field.contains(u'\n') || field.contains(u'\r') || field.startsWith(u'"');
  if (!quote) return field;
  QString out = QStringLiteral("\"");
  for (QChar c : field) {
    if (c == u'"') out += u'"';
    out += c;
  }
  out += u'"';
  return out;
}

msg::Bilingual PlcConfigBuild::Message() const {
  // Tested first because a failed build sets badRow in this case too.
  if (notPlcModel)
    return msg::MakeBilingual(commtext::kOpenPlcProject.Zh(), commtext::kOpenPlcProject.En());
  const QString row = QString::number(badRow + 1);
  return msg::MakeBilingual(QStringLiteral("第%1行数据的地址超出范围！").arg(row),
                            QStringLiteral("The address of row %1 is out of range!").arg(row));
}

PlcConfigBuild BuildPlcConfigText(const std::vector<_Struct_PLCARRAY>& points, uint16_t model) {
  PlcConfigBuild out;
  // The first point's index follows the comma directly, so the text of two points begins with 2,0,
  // and its second line with 1,.
  QString text = QString::number(points.size()) + u',';
  for (std::size_t i = 0; i < points.size(); ++i) {
    const comm::PlcPlan plan = comm::PlanPlcRead(points[i], model);
    // A plan without an error but also without requests is refused too, since front() below needs
    // one.
    if (!plan.ok() || plan.requests.empty()) {
      out.notPlcModel = plan.error == comm::PlcPlanError::UnknownModel;
      out.badRow = static_cast<int>(i);
      return out;
    }
    const comm::PlcRequest& r = plan.requests.front();
    char address[16];
    std::snprintf(address, sizeof address, "%X", static_cast<unsigned>(r.address));
    text += QString::number(i);
    for (const QString& f : points[i].fields) text += u',' + QuoteConfigField(f);
    text += u',' + QString::fromLatin1(address) + u',' + r.lcom + u',' + r.length + u'\n';
  }
  out.ok = true;
  out.text = std::move(text);
  return out;
}

msg::Bilingual PlcConfigParse::Message() const {
  switch (status) {
    case PlcConfigStatus::Ok: return {};
    case PlcConfigStatus::Empty:
      return msg::MakeBilingual(QStringLiteral("下载数据为空！"), QStringLiteral("Download data is empty!"));
    case PlcConfigStatus::TooMany:
      // The 10001 is fixed wording, so a change of kMaxPlcPoints has to be repeated in both texts.
      return msg::MakeBilingual(QStringLiteral("下载数据超过10001行，未导入！"),
                                QStringLiteral("The downloaded data holds more than 10001 rows; nothing was imported!"));
    case PlcConfigStatus::ShortLine:
    case PlcConfigStatus::BadQuote:
      return msg::MakeBilingual(QStringLiteral("下载数据第%1行格式错误，未导入！").arg(line),
                                QStringLiteral("Line %1 of the downloaded data is malformed; nothing was imported!").arg(line));
    default:
      return msg::MakeBilingual(QStringLiteral("下载数据格式错误，未导入！"),
                                QStringLiteral("The downloaded data is malformed; nothing was imported!"));
  }
}

namespace {

// Reads one line from `pos` into items; false for a broken quote. On return
// `pos` is past the line's "\n" (or at the end of the text).
bool ReadLine(const QString& text, qsizetype& pos, QStringList& items) {
  const qsizetype n = text.size();
  items.clear();
  while (true) {
    QString item;
    if (pos < n && text[pos] == u'"') {
      ++pos;
      bool closed = false;
      while (pos < n) {
        if (text[pos] == u'"') {
          if (pos + 1 < n && text[pos + 1] == u'"') {
            item += u'"';
            pos += 2;
            continue;
          }
          ++pos;
          closed = true;
          break;
        }
        // Commas and line breaks are plain text inside quotes, so one counted line may span
        // several physical ones.
        item += text[pos++];
      }
      if (!closed) return false;
      // A closing quote ends the item.
      if (pos < n && text[pos] == u'\r' && pos + 1 < n && text[pos + 1] == u'\n') ++pos;
      if (pos < n && text[pos] != u',' && text[pos] != u'\n') return false;
    } else {
      const qsizetype start = pos;
      while (pos < n && text[pos] != u',' && text[pos] != u'\n') ++pos;
      item = text.mid(start, pos - start);
      // Drops the "\r" of a "\r\n" ending; a field that really ends in "\r" survives because
      // QuoteConfigField puts it in quotes.
      if (pos < n && text[pos] == u'\n' && item.endsWith(u'\r')) item.chop(1);
    }
    items.push_back(item);
    if (pos >= n) return true;
    // A comma steps on to the next item, so a text ending in a comma yields one more, empty item.
    if (text[pos++] == u'\n') return true;
  }
}

}  // namespace

PlcConfigParse ParsePlcConfigText(const QString& text) {
  PlcConfigParse out;
  const qsizetype comma = text.indexOf(u',');
  const QString countText = (comma < 0 ? text : text.left(comma)).trimmed();
  if (countText.isEmpty()) return out;  // Empty
  const auto count = ParseIntegerText(countText);
  if (!count || *count < 0) {
    out.status = PlcConfigStatus::BadCount;
    return out;
  }
  if (*count == 0) return out;  // Empty
  // Checked before the reserve below, so that the count in the text cannot force a larger
  // allocation; the cast relies on negatives being rejected above.
  if (static_cast<uint64_t>(*count) > kMaxPlcPoints) {
    out.status = PlcConfigStatus::TooMany;
    return out;
  }
  // Reached only with a positive count: "0" alone is Empty, "5" alone is MissingLines.
  if (comma < 0) {
    out.status = PlcConfigStatus::MissingLines;
    return out;
  }
  std::vector<_Struct_PLCARRAY> points;
  points.reserve(static_cast<std::size_t>(*count));
  qsizetype pos = comma + 1;
  QStringList items;
  for (int64_t line = 1; line <= *count; ++line) {
    if (pos >= text.size()) {
      out.status = PlcConfigStatus::MissingLines;
      return out;
    }
    if (!ReadLine(text, pos, items)) {
      out.status = PlcConfigStatus::BadQuote;
      out.line = static_cast<int>(line);
      return out;
    }
    if (items.size() < 1 + _Struct_PLCARRAY::kFieldCount) {
      out.status = PlcConfigStatus::ShortLine;
      out.line = static_cast<int>(line);
      return out;
    }
    _Struct_PLCARRAY p;
    for (int f = 0; f < _Struct_PLCARRAY::kFieldCount; ++f) p[f] = items[1 + f];
    points.push_back(std::move(p));
  }
  out.status = PlcConfigStatus::Ok;
  out.points = std::move(points);
  return out;
}

}  // namespace cloud
