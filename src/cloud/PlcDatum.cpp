/*
 * Holds the behaviour of one PLC data point while it is added or edited, without touching widgets.
 * Init fills v from blank fields or from a row of g_PlcItems, the selection handlers store box
 * indexes in v, and Validate tests v in a fixed order, stopping at the first failure. Validate
 * also rewrites the limits and decimals in v, so records carry normalised values only when they
 * are made after it has passed. Zone indexes count from 1 in the lists that BitZones and WordZones
 * give for the model, so changing those lists changes what a stored index means. The shared list
 * is read under PlcItemsMutex.
 */
#include "cloud/PlcDatum.h"

#include "cloud/DialogRequest.h"
#include "platform/MessageService.h"
#include "core/LanguageTexts.h"

#include <limits>
#include <mutex>

namespace cloud {

namespace {

void SayIn(uint8_t language, const QString& zh, const QString& en) { msg::Say(language, zh, en); }

bool IsPlcModel(uint16_t model) { return model == 500 || (model >= 300 && model <= 303); }

// Types that take 32 bits, so two 16-bit words; DatumAddressRange gives them their own bounds.
bool IsWide(uint8_t type) { return type == kTypeU32 || type == kTypeS32 || type == kTypeFloat; }

// The selection is one above the number of decimals, because 0 means nothing chosen: 3 gives "2".
// Both 0 and 1 give "0". Init reverses this mapping, so the two must change together.
QString DecimalsText(uint8_t decimals) {
  switch (decimals) {
    case 2: return QStringLiteral("1");
    case 3: return QStringLiteral("2");
    case 4: return QStringLiteral("3");
    default: return QStringLiteral("0");
  }
}

// An index of 0 or beyond the list gives an empty text, which callers treat as no zone. The
// handlers accept indexes up to 6 for every model, so this bound is needed: index 2 in the
// one-entry list {"V"} gives an empty text.
QString ZoneOf(const QStringList& zones, uint8_t index) {
  return index >= 1 && index <= zones.size() ? zones[index - 1] : QString();
}

// Type and access are stored as words in the given language, not as numbers. DatumTypeOfText and
// Init recognise both languages, so a record still reads back after the language has changed.
_Struct_PLCARRAY MakeRecord(const DatumResult& r, uint16_t model, uint8_t language, bool unitNA) {
  _Struct_PLCARRAY p;
  p[_Struct_PLCARRAY::kName] = r.name;
  p[_Struct_PLCARRAY::kDataType] = DatumTypeText(r.dataType, language);
  p[_Struct_PLCARRAY::kAddress] = r.address;
  // Only types above BOOL take the word zone; the index of the other zone box may still hold an
  // old selection and is ignored.
  p[_Struct_PLCARRAY::kArea] =
      r.dataType > kTypeBool ? ZoneOf(WordZones(model), r.wordZone) : ZoneOf(BitZones(model), r.bitZone);
  p[_Struct_PLCARRAY::kAccess] = DatumAccessText(r.access, language);
  p[_Struct_PLCARRAY::kUnit] = unitNA && r.unit.isEmpty() ? QStringLiteral("N/A") : r.unit;
  p[_Struct_PLCARRAY::kMinimum] = r.min;
  p[_Struct_PLCARRAY::kMaximum] = r.max;
  p[_Struct_PLCARRAY::kDecimals] = DecimalsText(r.decimals);
  p[_Struct_PLCARRAY::kRemark] = r.remark;
  return p;
}

// The full range of a type as texts, and its message.
struct TypeRange {
  // 64 bits wide, so that 4294967295 and -2147483648 both fit the same signed fields.
  int64_t min, max;
  QString minText, maxText, zh, en;
};

// For floating data each further decimal cuts the range by ten: selection 2 (one decimal) allows
// ±100000000, selection 4 (three decimals) ±1000000. The texts serve as limits of read-only
// points, the numbers for checking typed limits.
TypeRange RangeOf(uint8_t type, uint8_t decimals) {
  switch (type) {
    case kTypeBool:
      return {0, 1, "0", "1", QStringLiteral("BOOL型数据设置区间为0～1！"),
              QStringLiteral("The setting interval of BOOL data is 0～1!")};
    case kTypeU16:
      return {0, 65535, "0", "65535", QStringLiteral("16位无符号整数型设置区间为0～65535！"),
              QStringLiteral("The setting interval of 16-bit unsigned integer data is 0～65535!")};
    case kTypeS16:
      return {-32768, 32767, "-32768", "32767", QStringLiteral("16位有符号整数型设置区间为-32768～32767！"),
              QStringLiteral("The setting interval of 16-bit signed integer data is -32768～32767!")};
    case kTypeU32:
      return {0, 4294967295LL, "0", "4294967295", QStringLiteral("32位无符号整数型设置区间为0～4294967295！"),
              QStringLiteral("The setting interval of 32-bit unsigned integer data is 0～4294967295!")};
    case kTypeS32:
      return {-2147483648LL, 2147483647LL, "-2147483648", "2147483647",
              QStringLiteral("32位有符号整数型设置区间为-2147483648～2147483647！"),
              QStringLiteral("The setting interval of 32-bit signed integer data is -2147483648～2147483647!")};
    default: break;
  }
  switch (decimals) {
    case 2:
      return {-100000000, 100000000, "-100000000.0", "100000000.0",
              QStringLiteral("浮点型型设置区间为-100000000.0～100000000.0！"),
              QStringLiteral("The float data is -100000000.0～100000000.0!")};
    case 3:
      return {-10000000, 10000000, "-10000000.00", "10000000.00",
              QStringLiteral("浮点型型设置区间为-10000000.00～10000000.00！"),
              QStringLiteral("The float data is -10000000.00～10000000.00!")};
    case 4:
      return {-1000000, 1000000, "-1000000.000", "1000000.000",
              QStringLiteral("浮点型型设置区间为-1000000.000～1000000.000！"),
              QStringLiteral("The float data is -1000000.000～1000000.000!")};
    default:
      return {-1000000000, 1000000000, "-1000000000", "1000000000",
              QStringLiteral("浮点型型设置区间为-1000000000～1000000000！"),
              QStringLiteral("The float data is -1000000000～1000000000!")};
  }
}

// Brings a limit to the form that is stored. A float with selection 2 turns "12.34" into "12.3";
// everything else keeps its integer part only, so "007" becomes "7" and a float without decimals
// turns "2.9" into "2", cut and not rounded.
QString RewriteLimit(const QString& text, uint8_t type, uint8_t decimals) {
  if (type == kTypeFloat && decimals >= 2 && decimals <= 4) {
    return QString::number(text.toDouble(), 'f', decimals - 1);
  }
  return QString::number(IntegerPart(text));
}

}  // namespace

QString DatumTypeText(uint8_t type, uint8_t language) {
  static const char16_t* const kZh[] = {u"", u"BOOL", u"16位无符号整数", u"16位有符号整数", u"32位无符号整数",
                                        u"32位有符号整数", u"浮点数"};
  static const char* const kEn[] = {"", "BOOL", "16-bit unsigned integer", "16-bit signed integer",
                                    "32-bit unsigned integer", "32-bit signed integer", "Floating point number"};
  // Must come before the tables are indexed: they have one entry for each type value, 0 to 6, in
  // the order of DatumType.
  if (type > kTypeFloat) return {};
  return langtext::Pick(language, QString::fromUtf16(kZh[type]), QString::fromLatin1(kEn[type]));
}

// Tries the texts of both languages, because a stored record keeps the language it was made in.
uint8_t DatumTypeOfText(const QString& text) {
  if (text.isEmpty()) return 0;
  for (uint8_t t = kTypeBool; t <= kTypeFloat; ++t)
    if (text == DatumTypeText(t, 0) || text == DatumTypeText(t, 1)) return t;
  return 0;
}

QString DatumAccessText(uint8_t access, uint8_t language) {
  if (access == 2) return langtext::Pick(language, QStringLiteral("读写"), QStringLiteral("Read & write"));
  return langtext::Pick(language, QStringLiteral("只读"), QStringLiteral("Read-only"));
}

QStringList BitZones(uint16_t model) {
  if (model == 500) return {"C", "T", "X", "Y", "S", "M"};
  if (model >= 300 && model <= 303) return {"I", "Q", "M"};
  return {};
}

QStringList WordZones(uint16_t model) {
  if (model == 500) return {"D", "C", "T"};
  if (model >= 300 && model <= 302) return {"V"};
  if (model == 303) return {"AI", "AQ", "V"};
  return {};
}

// Octal bounds are written as their digits: 377 stands for 256 points, yet is compared as the
// decimal number 377. A text such as "189" therefore lies within the range, and Validate has to
// look for the digits 8 and 9 separately.
std::optional<AddressRange> DatumAddressRange(uint16_t model, bool isBool, const QString& zone, uint8_t type) {
  if (type == kTypeNone || zone.isEmpty()) return std::nullopt;
  auto plain = [](int64_t lo, int64_t hi) { return AddressRange{lo, hi, false, true, false}; };
  auto octal = [](int64_t lo, int64_t hi) { return AddressRange{lo, hi, true, true, false}; };
  if (isBool) {
    if (model == 500) {
      if (zone == u"C" || zone == u"T") return plain(0, 255);
      if (zone == u"X" || zone == u"Y") return octal(0, 377);
      if (zone == u"S") return plain(0, 1023);
      if (zone == u"M") return plain(0, 4095);
      return std::nullopt;
    }
    if (model < 300 || model > 303) return std::nullopt;
    // Read as octal, 777 is 511 and 1577 is 895, so these ranges hold 512 and 896 bits.
    if (zone == u"M") return model == 303 ? octal(0, 1577) : octal(0, 777);
    if (zone != u"I" && zone != u"Q") return std::nullopt;
    switch (model) {
      case 300: return octal(0, 7);
      case 301: return octal(0, 17);
      case 302: return zone == u"I" ? octal(0, 27) : octal(0, 17);
      default: return octal(0, 377);
    }
  }
  const bool wide = IsWide(type);
  if (model == 500) {
    if (zone == u"D") return wide ? plain(0, 11998) : plain(0, 11999);
    // The two halves do not overlap: address 200 is accepted for 32-bit data and refused for
    // 16-bit data, 199 the other way round. As BOOL, zone C runs through 0 to 255.
    if (zone == u"C") return wide ? plain(200, 255) : plain(0, 199);
    if (zone == u"T") return wide ? plain(0, 254) : plain(0, 255);
    return std::nullopt;
  }
  if (model >= 300 && model <= 302) {
    // A 32-bit value gets half as many addresses: 1536 instead of 3072.
    if (zone == u"V") return wide ? plain(0, 1535) : plain(0, 3071);
    return std::nullopt;
  }
  if (model == 303) {
    if (zone == u"V") return wide ? plain(0, 2559) : plain(0, 5119);
    if (zone == u"AI" || zone == u"AQ") {
      if (!wide) return plain(0, 31);
      // The hint flag makes UpdateHint clear the tooltip, and dwordOnlyZero makes Validate use its
      // own message instead of the one that quotes a range.
      return AddressRange{0, 0, false, false, true};
    }
  }
  return std::nullopt;
}

// Digits may stand on either side of the point, so "5." and ".5" pass, while "-", ".", "+5" and an
// empty text fail. The test against 128 is needed because isDigit also accepts the digits of other
// scripts.
bool IsNumberText(const QString& text) {
  qsizetype i = 0;
  const qsizetype n = text.size();
  if (i < n && text[i] == u'-') ++i;
  int digits = 0;
  while (i < n && text[i].isDigit() && text[i].unicode() < 128) {
    ++i;
    ++digits;
  }
  if (i < n && text[i] == u'.') {
    ++i;
    while (i < n && text[i].isDigit() && text[i].unicode() < 128) {
      ++i;
      ++digits;
    }
  }
  return digits > 0 && i == n;
}

// Never fails: a text without leading digits gives 0, and "-12.7" gives -12. Callers that must
// tell "0" from no number have to check the text first, as Validate does.
int64_t IntegerPart(const QString& text) {
  qsizetype i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) {
    negative = text[i] == u'-';
    ++i;
  }
  // Accumulated as a negative number, whose range is one larger.
  int64_t value = 0;
  constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
  for (; i < text.size(); ++i) {
    const char16_t c = text[i].unicode();
    if (c < u'0' || c > u'9') break;
    const int d = c - u'0';
    // Exact test whether value * 10 - d would fall below kMin, made before the multiplication
    // because signed overflow is undefined. With value -922337203685477580 a digit 8 still fits
    // and lands on kMin, a digit 9 saturates.
    if (value < (kMin + d) / 10) {
      value = kMin;
      // Goes on rather than stopping; from kMin each further digit meets the same test, so the
      // result stays saturated.
      continue;
    }
    value = value * 10 - d;
  }
  if (negative) return value;
  // kMin has no positive counterpart, so negating it would overflow; the largest value is returned
  // instead.
  return value == kMin ? std::numeric_limits<int64_t>::max() : -value;
}

// ---------------------------------------------------------------------------

void PlcDatumModel::Init(const QStringList& pageTexts) {
  // editMode, editRow, model and language must be set before this call, since they select the row,
  // the zone lists and the hint's language.
  texts = pageTexts;
  v = DatumResult{};
  if (editMode) {
    std::lock_guard lock(PlcItemsMutex());
    const int row = editRow;
    // A negative row or one past the end of the list leaves the fields empty, as for a new point.
    // The sign is tested first because the cast would turn -1 into a huge index.
    if (row >= 0 && static_cast<std::size_t>(row) < g_PlcItems.size()) {
      const _Struct_PLCARRAY& p = g_PlcItems[static_cast<std::size_t>(row)];
      v.dataType = DatumTypeOfText(p[_Struct_PLCARRAY::kDataType]);
      const QString area = p[_Struct_PLCARRAY::kArea];
      if (v.dataType == kTypeBool) {
        // indexOf gives -1 for a zone the model does not have, and adding 1 turns that into 0, no
        // selection. For model 300, "Q" is at position 1 and becomes selection 2.
        v.bitZone = static_cast<uint8_t>(BitZones(model).indexOf(area) + 1);
      } else {
        v.wordZone = static_cast<uint8_t>(WordZones(model).indexOf(area) + 1);
      }
      const QString access = p[_Struct_PLCARRAY::kAccess];
      if (access == u"只读" || access == u"Read-only") v.access = 1;
      else if (access == u"读写" || access == u"Read & write") v.access = 2;
      if (v.dataType == kTypeFloat) {
        const QString d = p[_Struct_PLCARRAY::kDecimals];
        // The stored digit is the number of decimals and the selection is one more: "2" becomes 3.
        // Any other text leaves 0, so Validate asks for a choice.
        if (d.size() == 1 && d[0] >= u'0' && d[0] <= u'3') v.decimals = static_cast<uint8_t>(d[0].unicode() - u'0' + 1);
      }
      v.address = p[_Struct_PLCARRAY::kAddress];
      v.name = p[_Struct_PLCARRAY::kName];
      v.unit = p[_Struct_PLCARRAY::kUnit];
      v.min = p[_Struct_PLCARRAY::kMinimum];
      v.max = p[_Struct_PLCARRAY::kMaximum];
      v.remark = p[_Struct_PLCARRAY::kRemark];
    }
  }
  // Without this, the first OnTypeChange with the loaded type would count as a change.
  prevDataType = v.dataType;
  UpdateHint();
}

// In these lists entry 0 is the "none" entry, so a box index can be stored in v unchanged. mid and
// value tolerate a short text list and give fewer or empty items.
QStringList PlcDatumModel::TypeItems() const { return texts.mid(10, 7); }
QStringList PlcDatumModel::AccessItems() const { return texts.mid(17, 3); }
QStringList PlcDatumModel::BitZoneItems() const { return QStringList{texts.value(20)} + BitZones(model); }
QStringList PlcDatumModel::WordZoneItems() const { return QStringList{texts.value(20)} + WordZones(model); }
QStringList PlcDatumModel::DecimalsItems() const { return texts.mid(20, 5); }
QStringList PlcDatumModel::StandByItems() const { return QStringList{texts.value(20)}; }

// The flags follow the member order of Visibility. Zone, access and decimals each show exactly one
// of their controls, so a stand-by box fills the place whenever the real selector does not apply.
PlcDatumModel::Visibility PlcDatumModel::VisibleSelectors() const {
  switch (v.dataType) {
    case kTypeNone: return {false, false, true, false, true, false, true};
    case kTypeBool: return {true, false, false, true, false, false, true};
    case kTypeFloat: return {false, true, false, true, false, true, false};
    default: return {false, true, false, true, false, false, true};
  }
}

// The zone depends on the current type, so switching between BOOL and a word type changes the
// result even when neither index was touched.
QString PlcDatumModel::ZoneText() const {
  return v.dataType == kTypeBool ? ZoneOf(BitZones(model), v.bitZone) : ZoneOf(WordZones(model), v.wordZone);
}

// Other fields keep their values when the type changes; only the hint is recomputed, as the range
// depends on the type.
void PlcDatumModel::OnTypeChange(int selection) {
  v.dataType = selection >= 0 && selection <= 6 ? static_cast<uint8_t>(selection) : 0;
  if (v.dataType != prevDataType) {
    UpdateHint();
    prevDataType = v.dataType;
  }
}

// 6 is the length of the longest zone list, the bit zones of model 500. An index above a shorter
// list is stored, but ZoneText then gives an empty text.
void PlcDatumModel::OnBitZoneChange(int selection) {
  v.bitZone = selection >= 0 && selection <= 6 ? static_cast<uint8_t>(selection) : 0;
  UpdateHint();
}

void PlcDatumModel::OnWordZoneChange(int selection) {
  v.wordZone = selection >= 0 && selection <= 6 ? static_cast<uint8_t>(selection) : 0;
  UpdateHint();
}

void PlcDatumModel::OnAccessChange(int selection) {
  v.access = selection >= 0 && selection <= 2 ? static_cast<uint8_t>(selection) : 0;
}

// Selections 1 to 4 stand for 0 to 3 decimals; 0 means none chosen.
void PlcDatumModel::OnDecimalsChange(int selection) {
  v.decimals = selection >= 0 && selection <= 4 ? static_cast<uint8_t>(selection) : 0;
}

void PlcDatumModel::UpdateHint() {
  if (language > 1 || !IsPlcModel(model)) return;
  const std::optional<AddressRange> r = DatumAddressRange(model, v.dataType == kTypeBool, ZoneText(), v.dataType);
  // Also clears the hint while the type or zone is not chosen, since DatumAddressRange then gives
  // nullopt.
  if (!r || !r->hint) {
    addressHint.clear();
    return;
  }
  addressHint = langtext::Pick(language, QStringLiteral("设置范围：%1～%2"), QStringLiteral("Set range: %1～%2"))
                    .arg(r->min)
                    .arg(r->max);
}

// Fields are changed along the way and not restored on failure: once the limits have been
// rewritten, a later address or name error leaves them rewritten in v.
std::optional<int> PlcDatumModel::Validate() {
  auto fail = [&](const QString& zh, const QString& en, int focus) -> std::optional<int> {
    SayIn(language, zh, en);
    return focus;
  };
  // The fields are public and can be set without the handlers, so the index limits are applied
  // again here.
  if (v.dataType > 6) v.dataType = 0;
  if (v.dataType == kTypeNone)
    return fail(QStringLiteral("请选择数据类型！"), QStringLiteral("Please select the data type!"), kDatumTypeBox);
  if (v.access > 2) v.access = 0;
  if (v.access == 0)
    return fail(QStringLiteral("请选择读写方式！"), QStringLiteral("Please select the RW type!"), kDatumAccessBox);
  const bool isBool = v.dataType == kTypeBool;
  const bool plcModel = model >= 300 && model <= 303;
  const QString zone = ZoneText();
  if (isBool) {
    if (v.bitZone > 6) v.bitZone = 0;
    if (zone.isEmpty())
      return fail(QStringLiteral("请选择地址类型！"), QStringLiteral("Please select the address type!"), kDatumBitZoneBox);
    if (plcModel && zone == u"I" && v.access == 2)
      return fail(QStringLiteral("I区不支持写操作！"), QStringLiteral("Zone I does not support write operation!"),
                  kDatumAccessBox);
  } else {
    if (v.wordZone > 6) v.wordZone = 0;
    if (zone.isEmpty())
      return fail(QStringLiteral("请选择地址类型！"), QStringLiteral("Please select the address type!"), kDatumWordZoneBox);
    if (model == 303 && zone == u"AI" && v.access == 2)
      return fail(QStringLiteral("AI区不支持写操作！"), QStringLiteral("Zone AI does not support write operation!"),
                  kDatumAccessBox);
  }
  if (v.dataType == kTypeFloat) {
    // The 0 names no control to focus, but the optional still holds a value, so the dialog does
    // not close.
    if (model == 303 && zone != u"V")
      return fail(QStringLiteral("浮点数只支持V区！"), QStringLiteral("Floating point numbers only support V zone!"), 0);
    if (v.decimals > 4) v.decimals = 0;
    if (v.decimals == 0)
      return fail(QStringLiteral("请选择小数位数！"), QStringLiteral("Please select decimal digits!"), kDatumDecimalsBox);
  } else {
    // Clears a selection left from an earlier float type, so the record stores "0" decimals.
    v.decimals = 0;
  }
  if (v.address.isEmpty())
    return fail(QStringLiteral("请输入数据地址！"), QStringLiteral("Please enter the data address!"), kDatumAddressEdit);
  if (v.name.isEmpty())
    return fail(QStringLiteral("请输入数据名称！"), QStringLiteral("Please enter the data name!"), kDatumNameEdit);
  if (model == 500 && isBool && v.access == 2 && zone == u"X")
    return fail(QStringLiteral("X地址区不支持写操作！"), QStringLiteral("X address area does not support write operations!"),
                kDatumAccessBox);

  // Has to follow the decimals check, because the range of a float depends on that selection.
  const TypeRange tr = RangeOf(v.dataType, v.decimals);
  // Only a writable point uses the typed limits. A read-only point gets the full range of its
  // type, replacing anything that was typed.
  if (v.access == 2) {
    if (v.min.isEmpty())
      return fail(QStringLiteral("请输入最小值！"), QStringLiteral("Please enter the minimum value!"), kDatumMinEdit);
    if (v.max.isEmpty())
      return fail(QStringLiteral("请输入最大值！"), QStringLiteral("Please enter the maximum value!"), kDatumMaxEdit);
    // A limit that is not a number is out of the type's range.
    if (!IsNumberText(v.min) || !IsNumberText(v.max)) return fail(tr.zh, tr.en, kDatumMinEdit);
    // Floats are compared as doubles because the integer parts hide the difference: 1.9 and 1.2
    // both have 1.
    const bool minAboveMax = v.dataType == kTypeFloat ? v.min.toDouble() > v.max.toDouble()
                                                      : IntegerPart(v.min) > IntegerPart(v.max);
    if (minAboveMax)
      return fail(QStringLiteral("最小值不能大于最大值！"),
                  QStringLiteral("The minimum must not be greater than the maximum!"), kDatumMinEdit);
    bool inRange;
    if (isBool) {
      // BOOL allows no narrower range; the limits must be exactly the texts "0" and "1".
      inRange = v.min == u"0" && v.max == u"1";
    } else {
      // An overlong number saturates in IntegerPart and lies outside the range of every type, so
      // it is refused instead of wrapping round to a small value.
      const int64_t lo = IntegerPart(v.min), hi = IntegerPart(v.max);
      inRange = lo >= tr.min && lo <= tr.max && hi >= tr.min && hi <= tr.max;
    }
    if (!inRange) return fail(tr.zh, tr.en, kDatumMinEdit);
  } else {
    v.min = tr.minText;
    v.max = tr.maxText;
  }
  v.min = RewriteLimit(v.min, v.dataType, v.decimals);
  v.max = RewriteLimit(v.max, v.dataType, v.decimals);

  if (const std::optional<AddressRange> range = DatumAddressRange(model, isBool, zone, v.dataType)) {
    bool digits = !v.address.isEmpty();
    for (QChar c : v.address) digits = digits && c >= u'0' && c <= u'9';
    // -1 stands for an address with a character other than a digit. It is below each minimum in
    // the table and is not 0, so both branches below refuse it.
    const int64_t address = digits ? IntegerPart(v.address) : -1;
    if (range->dwordOnlyZero) {
      if (address != 0)
        return fail(QStringLiteral("不支持双字操作！"), QStringLiteral("DWord operation is not supported!"),
                    kDatumAddressEdit);
    } else if (address < range->min || address > range->max) {
      return fail(QStringLiteral("数据地址的输入值超限，请输入%1～%2的数据！").arg(range->min).arg(range->max),
                  QStringLiteral("The Value of date address is out of range,Data Range is :%1～%2!")
                      .arg(range->min)
                      .arg(range->max),
                  kDatumAddressEdit);
    }
  }
  // Catches what the range check lets through, such as "180" in zone X: within 0 to 377 as a
  // decimal number, but not octal. Zones C, T, S and M of model 500 are decimal and may contain
  // these digits.
  const bool notOctal = v.address.contains(u'8') || v.address.contains(u'9');
  if (isBool && notOctal) {
    if (model == 500 && (zone == u"X" || zone == u"Y"))
      return fail(QStringLiteral("请输入有效地址！X/Y区地址为八进制格式."),
                  QStringLiteral("Please enter a valid address! The X/Y address is in octal format."), kDatumAddressEdit);
    if (plcModel && (zone == u"I" || zone == u"Q" || zone == u"M"))
      return fail(QStringLiteral("请输入有效地址！地址为八进制格式."),
                  QStringLiteral("Please enter a valid address! The address is in octal format."), kDatumAddressEdit);
  }

  // The list is looked at under its lock; the message comes after, so the
  // scan thread never waits for a message box.
  enum class Clash { None, Name, Address } clash = Clash::None;
  {
    std::lock_guard lock(PlcItemsMutex());
    // The edited row is left out, or a point saved with its name unchanged would clash with
    // itself. -1 matches no row.
    const int skip = editMode ? editRow : -1;
    for (std::size_t i = 0; i < g_PlcItems.size() && clash == Clash::None; ++i) {
      if (static_cast<int>(i) == skip) continue;
      const _Struct_PLCARRAY& p = g_PlcItems[i];
      // Names must be unique across the list. An address counts as used only together with the
      // same type and zone, so D 100 may appear once as unsigned and once as signed 16-bit data.
      if (p[_Struct_PLCARRAY::kName] == v.name)
        clash = Clash::Name;
      else if (DatumTypeOfText(p[_Struct_PLCARRAY::kDataType]) == v.dataType && p[_Struct_PLCARRAY::kArea] == zone &&
               p[_Struct_PLCARRAY::kAddress] == v.address)
        clash = Clash::Address;
    }
  }
  if (clash == Clash::Name)
    return fail(QStringLiteral("数据名称已存在，请重新输入！"), QStringLiteral("Data name already exists, please re-enter!"),
                kDatumNameEdit);
  if (clash == Clash::Address)
    return fail(QStringLiteral("数据地址已使用，请重新输入！"),
                QStringLiteral("Data address has been used, please re-enter!!"), kDatumAddressEdit);
  return std::nullopt;
}

_Struct_PLCARRAY MonitorRecord(const DatumResult& r, uint16_t model, uint8_t language) {
  return MakeRecord(r, model, language, true);
}

_Struct_PLCARRAY CloudConfigRecord(const DatumResult& r, uint16_t model, uint8_t language) {
  return MakeRecord(r, model, language, false);
}

}  // namespace cloud
