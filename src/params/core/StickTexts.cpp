/*
 * Converts register addresses to code texts and back, and 16-bit register words to value texts and
 * back, for servo and inverter models. A ValueTable is first built from the parameter records;
 * ShowValue, ParseValue and ValueOfRow look the code up in it and pass the work to the servo or
 * inverter codec. A row has to be shown and read with the same table, or its kind or decimals may
 * differ between the two. The fixed code lists are a fallback for model 200 only.
 */
#include "params/core/StickTexts.h"

#include "comm/core/CodeRegisters.h"
#include "nobra/Records.h"
#include "params/core/InverterCodec.h"
#include "params/core/ValueScan.h"

namespace params::stick {

namespace {

QString Unidentified(uint8_t language) {
  return language == 0 ? QStringLiteral("未识别") : QStringLiteral("Unidentified");
}

// Pads but never cuts: 5 at width 2 gives "05", while 123 stays "123".
QString Padded(int v, int width) { return QString::number(v).rightJustified(width, u'0'); }

// Model-200 decimal lists: single codes and runs of codes (first..last of
// one group, the last two digits counting up).
struct CodeRun {
  // A run must end at 99 or below, because the last two digits count up without carrying into the
  // group.
  const char16_t* first;
  int count;
};
constexpr CodeRun kList1[] = {
    {u"F110", 1}, {u"F120", 1}, {u"F215", 1}, {u"F217", 1}, {u"F310", 1}, {u"F404", 2}, {u"F410", 2},
    {u"F416", 2}, {u"F557", 16}, {u"F604", 3}, {u"F610", 1}, {u"F614", 2}, {u"F620", 2}, {u"F701", 1},
    {u"F712", 1}, {u"F715", 1}, {u"F718", 1}, {u"F730", 2}, {u"F749", 1}, {u"F825", 2}, {u"Fa29", 1},
    {u"Fb30", 3}, {u"Fb48", 1}, {u"Fb55", 1}, {u"Fb59", 1}, {u"Fc30", 1}, {u"Fc35", 2}};
constexpr CodeRun kList2[] = {
    {u"F109", 1}, {u"F118", 1}, {u"F124", 6}, {u"F130", 1}, {u"F133", 1}, {u"F140", 1}, {u"F142", 1},
    {u"F144", 1}, {u"F146", 1}, {u"F148", 1}, {u"F150", 1}, {u"F155", 1}, {u"F157", 1}, {u"F210", 2},
    {u"F304", 1}, {u"F307", 2}, {u"F312", 1}, {u"F327", 1}, {u"F401", 1}, {u"F403", 1}, {u"F407", 1},
    {u"F409", 1}, {u"F413", 1}, {u"F415", 1}, {u"F418", 3}, {u"F435", 1}, {u"F504", 15}, {u"F601", 1},
    {u"F613", 1}, {u"F628", 2}, {u"F711", 1}, {u"F714", 1}, {u"F717", 1}, {u"F756", 1}, {u"F758", 2},
    {u"F820", 1}, {u"F827", 1}, {u"Fa12", 3}, {u"Fa16", 4}, {u"Fa21", 4}, {u"Fa32", 21}, {u"Fa54", 22},
    {u"Fa81", 2}, {u"Fb02", 4}, {u"Fb10", 1}, {u"Fb13", 1}, {u"Fb16", 3}, {u"Fb22", 2}, {u"Fb25", 1},
    {u"Fb41", 1}, {u"Fb43", 1}, {u"Fb50", 1}, {u"Fb62", 1}, {u"Fb67", 1}, {u"Fb70", 2}, {u"Fb74", 1},
    {u"Fb81", 2}, {u"Fc21", 2}, {u"Fc24", 1}, {u"Fc26", 2}};
constexpr CodeRun kList3[] = {{u"F116", 2}, {u"F134", 1}, {u"F519", 30}, {u"F828", 1}, {u"Fb14", 2},
                          {u"Fb35", 1}, {u"Fb69", 1}, {u"Fc37", 1}};

// Expands the runs into one map from code to decimals: {F404, 2} in the first list gives F404 and
// F405 one decimal each. Keys keep the lists' lower-case group letter and the lookup is
// case-sensitive, so "Fa29" is found and "FA29" is not.
const QHash<QString, int>& Model200Lists() {
  static const QHash<QString, int> lists = [] {
    QHash<QString, int> h;
    auto add = [&h](const auto& runs, int decimals) {
      for (const CodeRun& r : runs) {
        const QString first = QString::fromUtf16(r.first);
        const int start = first.right(2).toInt();
        for (int k = 0; k < r.count; ++k) h.insert(first.left(2) + Padded(start + k, 2), decimals);
      }
    };
    add(kList1, 1);
    add(kList2, 2);
    add(kList3, 3);
    return h;
  }();
  return lists;
}

}  // namespace

// ---- code texts ----------------------------------------------------------

QString ServoCodeText(uint16_t a, uint8_t language) {
  const std::u16string code = comm::ServoRegisterCode(a);
  return code.empty() ? Unidentified(language) : QString::fromStdU16String(code);
}

QString InverterCodeText(uint16_t a, uint16_t model, int row, bool upper, uint8_t language) {
  // Must come before the decoding: on these models such a row shows its address as a decimal
  // number even when the address would also form a code.
  if ((model == 103 || model == 104) && row >= 900) return Padded(a, 4);
  const int high = a >> 8, low = a & 0xFF;
  // Besides naming unknown groups, this keeps the index into the sixteen hex digits below within
  // bounds.
  if (high > 0x0F && high != 0x43) return Unidentified(language);
  // A low byte above 99 does not fit two decimal digits, so the address itself is shown: 0x0180
  // becomes "384".
  if (low > 99) return QString::number(a);
  if (high == 0x43) return QStringLiteral("H0") + Padded(low, 2);
  // "F", the group's hex digit, two decimal digits: built in one piece (an
  // upload turns every pair into one).
  const char16_t* digits = upper ? u"0123456789ABCDEF" : u"0123456789abcdef";
  // Address 0x0A1D has group 10 and low byte 29, giving "FA29" or "Fa29".
  const char16_t text[4] = {u'F', digits[high], static_cast<char16_t>(u'0' + low / 10),
                            static_cast<char16_t>(u'0' + low % 10)};
  // The array has no terminator, so the length is passed. The string copies the characters, which
  // lets it outlive the local array.
  return QString(reinterpret_cast<const QChar*>(text), 4);
}

namespace {

// Five digits cover every 16-bit address and keep the number well inside an int; the caller still
// has to refuse 65536 to 99999.
std::optional<int> DigitsOf(QStringView t) {
  if (t.isEmpty() || t.size() > 5) return std::nullopt;
  for (QChar c : t)
    if (!IsAsciiDigit(c)) return std::nullopt;
  return static_cast<int>(LeadingInteger(t));
}

}  // namespace

std::optional<uint16_t> ServoAddressOf(const QString& code) { return comm::ServoCodeRegister(QStringView(code)); }

std::optional<uint16_t> InverterAddressOf(const QString& code, uint16_t model, int row) {
  std::optional<int> a;
  const QStringView c(code);
  // The decimal texts of the rows and addresses without a code, else the
  // code in either case.
  if (const auto n = DigitsOf(c)) a = *n;
  else if (const auto r = comm::InverterCodeRegister(QStringView(code.toUpper()))) a = *r;
  if (!a || *a > 0xFFFF) return std::nullopt;
  const auto address = static_cast<uint16_t>(*a);
  // Accepts only the spelling this row would show, letter case aside. "384" passes because 0x0180
  // has no code, but "285" is refused because that address shows as F129.
  if (InverterCodeText(address, model, row, true, 0).compare(code, Qt::CaseInsensitive) != 0) return std::nullopt;
  return address;
}

// ---- value texts ---------------------------------------------------------

ValueTable ValueTable::Servo(const std::vector<SPARA>& table, uint16_t modelCode, bool showSigned) {
  ValueTable t;
  t.servo_ = true;
  t.model_ = modelCode;
  t.servoMinimum_.reserve(static_cast<qsizetype>(table.size()));
  for (const SPARA& r : table) {
    // The first record of a repeated code decides both its minimum text and its sign; later ones
    // are skipped whole.
    if (t.servoMinimum_.contains(r.code)) continue;
    t.servoMinimum_.insert(r.code, r.minimum);
    if (showSigned && r.signedFlag == 1) t.servoSigned_.insert(r.code);
  }
  return t;
}

ValueTable ValueTable::Inverter(const std::vector<IPARA>& table, uint16_t modelCode) {
  ValueTable t;
  t.servo_ = false;
  t.model_ = modelCode;
  t.decimals_.reserve(static_cast<qsizetype>(table.size()));
  for (const IPARA& r : table)
    if (!t.decimals_.contains(r.code)) t.decimals_.insert(r.code, inverter::RecordDecimals(r.decimals));
  return t;
}

// A code missing from the table stays an unsigned word. Value32 and FixedDash are never chosen,
// and a composite minimum wins over the signed set.
params::servo::Type ValueTable::ServoType(const QString& code) const {
  // The stick shows plain words unsigned (signed where the table asks for
  // it); the composite kinds have their own texts.
  servo::Type type;
  type.modelCode = model_;
  const auto it = servoMinimum_.constFind(code);
  if (it != servoMinimum_.cend()) {
    if (servo::IsTwoParamMinimum(*it)) type.kind = servo::Kind::TwoParam;
    else if (servo::IsFourParamMinimum(*it)) type.kind = servo::Kind::FourParam;
    else if (servoSigned_.contains(code)) type.kind = servo::Kind::Signed16;
  }
  return type;
}

int ValueTable::InverterDecimals(const QString& code) const {
  const auto it = decimals_.constFind(code);
  // A table entry of 0 decimals still counts as found, so the model-200 lists cannot override it.
  if (it != decimals_.cend()) return *it;
  return model_ == 200 ? Model200ListDecimals(code) : 0;
}

int Model200ListDecimals(const QString& code) { return Model200Lists().value(code, 0); }

namespace {

ParsedValue ParseServo(const QString& text, const servo::Type& type) {
  const servo::Parsed p = servo::Parse(text, type);
  switch (p.status) {
    case servo::ParseStatus::Ok: return {ValueStatus::Ok, static_cast<uint16_t>(p.value)};
    case servo::ParseStatus::OutOfRange: return {ValueStatus::OutOfRange, 0};
    // A dash lands here too: a register word has no pattern for "no value", so NoValue is refused
    // like any other text that is not a number.
    default: return {ValueStatus::NotANumber, 0};
  }
}

ParsedValue ParseInverter(const QString& text, int decimals) {
  const inverter::ParsedWord p = inverter::ParseText(text, decimals);
  switch (p.status) {
    case inverter::ParseStatus::Ok: return {ValueStatus::Ok, p.word};
    case inverter::ParseStatus::OutOfRange: return {ValueStatus::OutOfRange, 0};
    default: return {ValueStatus::NotANumber, 0};
  }
}

}  // namespace

// One lookup of the code serves the text and its check.
StickValue ShowValue(uint16_t word, const QString& code, const ValueTable& table) {
  StickValue v;
  v.word = word;
  ParsedValue back;
  if (table.servo()) {
    const servo::Type type = table.ServoType(code);
    // The no-value display is off because a 16-bit word cannot hold that pattern. The language
    // does not matter either, since only FixedDash uses it.
    v.text = servo::Format(word, type, 0, false);
    back = ParseServo(v.text, type);
  } else {
    const int decimals = table.InverterDecimals(code);
    v.text = inverter::FormatWord(word, decimals);
    back = ParseInverter(v.text, decimals);
  }
  // The word 0x017B on a two-parameter code shows "d 1123", which reads back as 0x0B17, so it is
  // marked as not exact.
  v.exact = back.status == ValueStatus::Ok && back.word == word;
  return v;
}

ParsedValue ParseValue(const QString& text, const QString& code, const ValueTable& table) {
  return table.servo() ? ParseServo(text, table.ServoType(code)) : ParseInverter(text, table.InverterDecimals(code));
}

ParsedValue ValueOfRow(const QString& text, const StickValue& kept, const QString& code, const ValueTable& table) {
  // An untouched row must not be read back from its text, or an inexact word would change without
  // an edit.
  if (text == kept.text) return {ValueStatus::Ok, kept.word};
  return ParseValue(text, code, table);
}

std::optional<uint16_t> DefaultVersion(uint16_t model) {
  switch (model) {
    case 0: return 111;
    case 1: return 104;
    case 2: return 110;
    case 100: return 532;
    case 101: return 300;
    case 102: return 520;
    case 103: return 120;
    case 104: return 114;
    case 105: return 110;
    case 106: return 100;
    case 107: return 100;
    case 200: return 134;
    // An unlisted model from 100 up gets 520; one from 3 to 99 has no default, and the caller must
    // handle the empty result.
    default: return model >= 100 ? std::optional<uint16_t>(520) : std::nullopt;
  }
}

}  // namespace params::stick
