#include "pages/engine/model/RangeTexts.h"

#include "pages/engine/model/PageCommon.h"
#include "pages/engine/model/ValueCodec.h"

namespace pages {
namespace {

QString Utf8(const char* t) { return t ? QString::fromUtf8(t) : QString(); }

TextPair Filled(const ValueSpec& v, const Text2& t, double low, double high) {
  return {FillBounds(v, Utf8(t.zh), low, high), FillBounds(v, Utf8(t.en), low, high)};
}

}  // namespace

TextPair HintTexts(const ValueSpec& v, std::span<const ValueSpec>, double low, double high) {
  return Filled(v, v.hint, low, high);
}

TextPair HintTexts(const HintSpec& h, const ValueSpec& v, std::span<const ValueSpec>, double low, double high) {
  return Filled(v, h.text, low, high);
}

TextPair RangeMessageTexts(const ValueSpec& v, std::span<const ValueSpec>, double low, double high,
                           bool planCheck) {
  const Text2& own = planCheck && !v.downloadMessage.empty() ? v.downloadMessage : v.message;
  if (!own.empty()) return Filled(v, own, low, high);
  const QString code = Utf8(v.code), lowText = FormatValue(v, low), highText = FormatValue(v, high);
  return {RangeMessageZh(code, lowText, highText), RangeMessageEn(code, lowText, highText)};
}

}  // namespace pages
