#include "core/ParamImage.h"

#include "core/AppGlobals.h"
#include "core/DeviceModels.h"
#include "core/ParameterGetter.h"
#include "nobra/DbInterface.h"
#include "platform/MessageService.h"

#include <QDebug>

std::array<uint8_t, kParamSlotCount> g_ParamImageByte0{};
std::array<uint8_t, kParamSlotCount> g_ParamImageByte1{};
std::array<uint8_t, kParamSlotCount> g_ParamImageByte2{};
std::array<uint8_t, kParamSlotCount> g_ParamImageByte3{};
std::array<QString, kParamSlotCount> g_SlotCodes;
int g_ParamCount = 0;

std::recursive_mutex& ParamImageMutex() {
  static std::recursive_mutex m;
  return m;
}

namespace paramimage {

namespace {

constexpr int64_t kPow10[] = {1, 10, 100, 1000};

bool IsSpace(QChar c) {
  const char16_t u = c.unicode();
  return u == ' ' || u == '\t' || u == '\n' || u == '\v' || u == '\f' || u == '\r';
}
bool IsDigit(QChar c) { return c.unicode() >= '0' && c.unicode() <= '9'; }

// The leading decimal integer of a text (white space, optional sign,
// digits); nullopt when there are no digits. Saturates far outside every
// slot's range, so an overlong number is refused as out of range.
struct Leading {
  int64_t value = 0;
  bool negative = false;
};
std::optional<Leading> LeadingInteger(const QString& t) {
  int i = 0;
  while (i < t.size() && IsSpace(t[i])) ++i;
  Leading r;
  if (i < t.size() && (t[i] == u'-' || t[i] == u'+')) {
    r.negative = t[i] == u'-';
    ++i;
  }
  const int first = i;
  int64_t v = 0;
  for (; i < t.size() && IsDigit(t[i]); ++i) {
    if (v < int64_t{1} << 40) v = v * 10 + (t[i].unicode() - '0');
  }
  if (i == first) return std::nullopt;
  r.value = r.negative ? -v : v;
  return r;
}

int HexDigit(QChar c) {
  const char16_t u = c.unicode();
  if (u >= '0' && u <= '9') return u - '0';
  if (u >= 'a' && u <= 'f') return u - 'a' + 10;
  if (u >= 'A' && u <= 'F') return u - 'A' + 10;
  return -1;
}

bool IsInverterNoValueText(const QString& d) {
  return d == QStringLiteral("根据机型") || d == QLatin1String("Subject to inverter model") ||
         d == QLatin1String("subject to model");
}

ImageIssue::Kind IssueKind(DefaultStatus s) {
  switch (s) {
    case DefaultStatus::BadDecimals: return ImageIssue::BadDecimals;
    case DefaultStatus::OutOfRange: return ImageIssue::OutOfRange;
    default: return ImageIssue::BadText;
  }
}

void ClearForInverter(ParamImage& img) {
  img.byte0.fill(0);
  img.byte1.fill(0);
  img.byte3.fill(0);
  for (QString& c : img.codes) c.clear();
}

void ClearForServo(ParamImage& img) {
  img.byte0.fill(0);
  img.byte1.fill(0);
  img.byte2.fill(0);
  img.byte3.fill(0);
  for (QString& c : img.codes) c.clear();
}

}  // namespace

bool IsInverterNoValue(uint8_t byte3, uint8_t byte1, uint8_t byte0) {
  return byte3 == 0xFF && byte1 == 0xFF && byte0 == 0xFF;
}

uint32_t ParamImage::Value(int slot) const {
  return uint32_t{byte3[slot]} << 24 | uint32_t{byte2[slot]} << 16 | uint32_t{byte1[slot]} << 8 | byte0[slot];
}

void ParamImage::SetValue(int slot, uint32_t value) {
  byte3[slot] = static_cast<uint8_t>(value >> 24);
  byte2[slot] = static_cast<uint8_t>(value >> 16);
  byte1[slot] = static_cast<uint8_t>(value >> 8);
  byte0[slot] = static_cast<uint8_t>(value);
}

ParamImage CaptureParamImage() {
  std::lock_guard lock(ParamImageMutex());
  ParamImage img;
  img.byte0 = g_ParamImageByte0;
  img.byte1 = g_ParamImageByte1;
  img.byte2 = g_ParamImageByte2;
  img.byte3 = g_ParamImageByte3;
  img.codes = g_SlotCodes;
  img.count = g_ParamCount;
  return img;
}

void CommitParamImage(const ParamImage& img) {
  std::lock_guard lock(ParamImageMutex());
  g_ParamImageByte0 = img.byte0;
  g_ParamImageByte1 = img.byte1;
  g_ParamImageByte2 = img.byte2;
  g_ParamImageByte3 = img.byte3;
  g_SlotCodes = img.codes;
  g_ParamCount = img.count;
}

InverterDefault ConvertInverterDefault(const QString& def, const QString& decimals) {
  if (IsInverterNoValueText(def)) return {DefaultStatus::NoValue, 0};
  if (decimals.size() != 1 || decimals[0] < u'0' || decimals[0] > u'3') return {DefaultStatus::BadDecimals, 0};
  const int n = decimals[0].unicode() - '0';

  int64_t v = 0;
  const qsizetype point = n == 0 ? -1 : def.indexOf(u'.');
  if (point < 0) {
    // Decimals "0" takes the leading integer (digits after a point are
    // dropped); a text without a point is scaled whole.
    const auto whole = LeadingInteger(def);
    if (!whole) return {DefaultStatus::BadText, 0};
    v = whole->value * kPow10[n];
  } else {
    // Integer part before the point ("" for a leading point, read as 0) and
    // up to n fraction digits, further digits dropped. The sign of the
    // integer part applies to the whole value, so "-0.5" stays negative.
    const QString intText = def.left(point);
    const auto whole = LeadingInteger(intText);
    bool negative = whole ? whole->negative : false;
    if (!whole) {
      // Only white space and a sign may stand before a point without digits.
      int i = 0;
      while (i < intText.size() && IsSpace(intText[i])) ++i;
      if (i < intText.size() && (intText[i] == u'-' || intText[i] == u'+')) {
        negative = intText[i] == u'-';
        ++i;
      }
      if (i != intText.size()) return {DefaultStatus::BadText, 0};
    }
    const QString frac = def.mid(point + 1, n);
    int fracLen = 0;
    int64_t f = 0;
    while (fracLen < frac.size() && IsDigit(frac[fracLen])) {
      f = f * 10 + (frac[fracLen].unicode() - '0');
      ++fracLen;
    }
    if (!whole && fracLen == 0) return {DefaultStatus::BadText, 0};
    const int64_t magnitude = (whole ? (whole->value < 0 ? -whole->value : whole->value) : 0) * kPow10[n] +
                              f * kPow10[n - fracLen];
    v = negative ? -magnitude : magnitude;
  }
  if (v < -32768 || v > 65535) return {DefaultStatus::OutOfRange, 0};
  return {DefaultStatus::Value, static_cast<uint16_t>(static_cast<uint32_t>(v) & 0xFFFF)};
}

ServoDefault ConvertServoDefault(const QString& def, const QString& minimum, int size, uint16_t modelCode) {
  if (def == QStringLiteral("—") || def == QLatin1String("-")) return {DefaultStatus::NoValue, kServoNoValue};

  if (minimum == QStringLiteral("两参数") || minimum == QLatin1String("Two-parameter")) {
    // "d X YY": byte 1 from the character after the prefix, byte 0 from the
    // last two characters.
    const QString rest = def.mid(2);
    if (rest.size() < 2 || !IsDigit(rest[0])) return {DefaultStatus::BadText, 0};
    const auto low = LeadingInteger(def.right(2));
    if (!low) return {DefaultStatus::BadText, 0};
    if (low->value < 0 || low->value > 255) return {DefaultStatus::OutOfRange, 0};
    const uint32_t high = rest[0].unicode() - '0';
    return {DefaultStatus::Value, high << 8 | static_cast<uint32_t>(low->value)};
  }

  if (minimum == QStringLiteral("四参数") || minimum == QLatin1String("Four-parameter")) {
    const QString rest = def.mid(1);
    if (modelCode == 2) {
      // "b" + the word in decimal.
      const auto v = LeadingInteger(rest);
      if (!v) return {DefaultStatus::BadText, 0};
      if (v->value < 0 || v->value > 0xFFFF) return {DefaultStatus::OutOfRange, 0};
      return {DefaultStatus::Value, static_cast<uint32_t>(v->value)};
    }
    // "b" + four hexadecimal digits, most significant first.
    if (rest.size() < 4) return {DefaultStatus::BadText, 0};
    uint32_t word = 0;
    for (int i = 0; i < 4; ++i) {
      const int h = HexDigit(rest[i]);
      if (h < 0) return {DefaultStatus::BadText, 0};
      word = word << 4 | static_cast<uint32_t>(h);
    }
    return {DefaultStatus::Value, word};
  }

  const auto v = LeadingInteger(def);
  if (!v) return {DefaultStatus::BadText, 0};
  if (size == 4) {
    if (v->value < INT32_MIN || v->value > int64_t{UINT32_MAX}) return {DefaultStatus::OutOfRange, 0};
    return {DefaultStatus::Value, static_cast<uint32_t>(v->value)};
  }
  if (v->value < -32768 || v->value > 65535) return {DefaultStatus::OutOfRange, 0};
  return {DefaultStatus::Value, static_cast<uint32_t>(v->value) & 0xFFFF};
}

std::vector<ImageIssue> FillImage(const std::vector<IPARA>& table, ParamImage& img) {
  std::vector<ImageIssue> issues;
  ClearForInverter(img);
  img.count = static_cast<int>(table.size());
  for (size_t i = 0; i < table.size(); ++i) {
    const IPARA& r = table[i];
    if (r.slot < 0 || r.slot >= kParamSlotCount) {
      issues.push_back({static_cast<int>(i), r.slot, r.code, ImageIssue::SlotOutOfRange});
      continue;
    }
    const int s = r.slot;
    img.codes[s] = r.code;
    const InverterDefault d = ConvertInverterDefault(r.def, r.decimals);
    switch (d.status) {
      case DefaultStatus::NoValue:
        img.byte3[s] = 0xFF;
        img.byte1[s] = 0xFF;
        img.byte0[s] = 0xFF;
        break;
      case DefaultStatus::Value:
        img.byte3[s] = 0;
        img.byte1[s] = static_cast<uint8_t>(d.word >> 8);
        img.byte0[s] = static_cast<uint8_t>(d.word);
        break;
      default:
        img.byte3[s] = 0;
        img.byte1[s] = 0;
        img.byte0[s] = 0;
        issues.push_back({static_cast<int>(i), s, r.code, IssueKind(d.status)});
        break;
    }
  }
  return issues;
}

std::vector<ImageIssue> FillImage(const std::vector<SPARA>& table, uint16_t modelCode, ParamImage& img) {
  std::vector<ImageIssue> issues;
  ClearForServo(img);
  img.count = static_cast<int>(table.size());
  for (size_t i = 0; i < table.size(); ++i) {
    const SPARA& r = table[i];
    if (r.slot < 0 || r.slot >= kParamSlotCount) {
      issues.push_back({static_cast<int>(i), r.slot, r.code, ImageIssue::SlotOutOfRange});
      continue;
    }
    img.codes[r.slot] = r.code;
    const ServoDefault d = ConvertServoDefault(r.def, r.minimum, r.size, modelCode);
    if (d.status == DefaultStatus::Value || d.status == DefaultStatus::NoValue) {
      img.SetValue(r.slot, d.value);
    } else {
      img.SetValue(r.slot, 0);
      issues.push_back({static_cast<int>(i), r.slot, r.code, IssueKind(d.status)});
    }
  }
  return issues;
}

TableSelection CurrentSelection() {
  return TableSelection{g_ProductLine.load(), g_DeviceModelCode.load(), g_DriveSoftwareVersion.load(),
                        g_DriveSoftwareSubVersion.load(), g_LanguageType.load()};
}

namespace {

void ReportTableFailure(CDbInterface& db, uint8_t language) {
  qWarning().noquote() << "读取功能码信息失败!" << db.LastError();
  msg::Bilingual b;
  b.zh = QStringLiteral("读取功能码信息失败!");
  b.en = QStringLiteral("Read function code information failed!");
  b.zhFlags = msg::kIconError;
  msg::Say(language, b);
}

void LogIssues(const QString& getter, const std::vector<ImageIssue>& issues) {
  static const char* names[] = {"slot outside 0..2047", "decimals not 0..3", "default is not a number",
                                "default out of range"};
  for (const ImageIssue& i : issues) {
    qWarning().noquote() << QStringLiteral("%1 record %2 (%3, slot %4): %5")
                                .arg(getter)
                                .arg(i.index)
                                .arg(i.code)
                                .arg(i.slot)
                                .arg(QLatin1String(names[i.kind]));
  }
}

}  // namespace

LoadResult LoadParameterTable(CDbInterface& db, const TableSelection& sel) {
  const std::optional<ParameterGetter> getter = SelectParameterGetter(
      sel.productLine, sel.modelCode, sel.version, sel.subVersion, sel.language);
  std::lock_guard lock(ParamImageMutex());
  if (!getter) {
    // No table for this drive (PLC models, codes outside the rule): an empty
    // table of the product line's kind.
    ParamImage img = CaptureParamImage();
    if (sel.productLine == devmodel::kLineInverter) {
      ClearForInverter(img);
    } else {
      ClearForServo(img);
    }
    img.count = 0;
    CommitParamImage(img);
    return {LoadStatus::NoTable, {}, 0, {}};
  }

  LoadResult result{LoadStatus::Loaded, getter->name, 0, {}};
  if (getter->kind == nobra::RecordKind::Ipara) {
    std::vector<IPARA> rows;
    if (!db.GetParameterTable(getter->name, rows)) {
      db.FreeMemory(rows, kFreeIpara);
      ReportTableFailure(db, sel.language);
      return {LoadStatus::GetterFailed, getter->name, 0, {}};
    }
    ParamImage img = CaptureParamImage();
    result.issues = FillImage(rows, img);
    result.records = img.count;
    CommitParamImage(img);
  } else {
    std::vector<SPARA> rows;
    if (!db.GetParameterTable(getter->name, rows)) {
      db.FreeMemory(rows, kFreeSpara);
      ReportTableFailure(db, sel.language);
      return {LoadStatus::GetterFailed, getter->name, 0, {}};
    }
    ParamImage img = CaptureParamImage();
    result.issues = FillImage(rows, sel.modelCode, img);
    result.records = img.count;
    CommitParamImage(img);
  }
  LogIssues(getter->name, result.issues);
  return result;
}

LoadResult LoadParameterTable(CDbInterface& db) { return LoadParameterTable(db, CurrentSelection()); }

}  // namespace paramimage
