/*
 * Turns typed texts into numbers or tidier texts, in two styles. The lenient conversions read a
 * leading number and ignore what follows; the rounding functions build on them but work on the
 * decimal digits with integer arithmetic. The strict parsers first pass the text through
 * NumberBody, which rejects it at the first unexpected character, and then convert the trimmed
 * result. Apart from the message RoundDecimalText shows for a bad decimals count, the functions
 * keep no state and depend only on their arguments.
 */
#include "core/NumberText.h"

#include "core/AppGlobals.h"
#include "platform/MessageService.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <string>

namespace {

// Narrower than QChar::isSpace(), which SplitAtSpaces uses: a no-break space is not skipped here
// and ends the number.
bool IsCSpace(QChar c) {
  const char16_t u = c.unicode();
  return u == ' ' || u == '\t' || u == '\n' || u == '\v' || u == '\f' || u == '\r';
}

int SkipSpaces(const QString& t, int i) {
  while (i < t.size() && IsCSpace(t[i])) ++i;
  return i;
}

bool IsDigit(QChar c) { return c.unicode() >= '0' && c.unicode() <= '9'; }

// Index of the first non-space character and the sign found there.
struct SignedStart {
  int index;
  bool negative;
};

// Takes at most one sign: "  -12" gives index 3 and negative, with the index on the first digit.
SignedStart ReadSign(const QString& t) {
  int i = SkipSpaces(t, 0);
  bool neg = false;
  if (i < t.size() && (t[i] == u'-' || t[i] == u'+')) {
    neg = t[i] == u'-';
    ++i;
  }
  return {i, neg};
}

constexpr int64_t kPow10[] = {1, 10, 100, 1000};

}  // namespace

int32_t TextToLong(const QString& text) {
  auto [i, neg] = ReadSign(text);
  int64_t v = 0;
  bool saturated = false;
  for (; i < text.size() && IsDigit(text[i]); ++i) {
    v = v * 10 + (text[i].unicode() - '0');
    // The bound is one above INT32_MAX because 2147483648 is still valid after a minus. Stopping
    // as soon as it is passed also keeps v from overflowing on a very long digit text.
    if (v > static_cast<int64_t>(INT32_MAX) + 1) {
      saturated = true;
      break;
    }
  }
  if (saturated) return neg ? INT32_MIN : INT32_MAX;
  if (neg) return v > static_cast<int64_t>(INT32_MAX) + 1 ? INT32_MIN : static_cast<int32_t>(-v);
  return v > INT32_MAX ? INT32_MAX : static_cast<int32_t>(v);
}

double TextToDouble(const QString& text) {
  auto [i, neg] = ReadSign(text);
  // Take the longest prefix that a decimal floating-point conversion reads;
  // std::from_chars does not depend on the process locale.
  std::string ascii;
  // Only the ASCII run is copied, since from_chars reads narrow characters; it stops by itself at
  // trailing text. It takes no leading "+", which is why the sign was removed first.
  for (int k = i; k < text.size() && text[k].unicode() < 128; ++k) ascii.push_back(static_cast<char>(text[k].unicode()));
  double v = 0;
  auto r = std::from_chars(ascii.data(), ascii.data() + ascii.size(), v, std::chars_format::general);
  // from_chars leaves v unchanged when out of range, so the sign of the exponent decides: "1e999"
  // becomes HUGE_VAL and "1e-999" becomes 0.
  if (r.ec == std::errc::result_out_of_range) {
    // Too large gives infinity, too small gives zero, as the C library does.
    const bool tiny = ascii.find_first_of("eE") != std::string::npos &&
                      ascii.find('-', ascii.find_first_of("eE")) != std::string::npos;
    v = tiny ? 0.0 : HUGE_VAL;
  } else if (r.ec != std::errc()) {
    v = 0;
  }
  return neg ? -v : v;
}

// Rounds on the typed digits, so binary fractions cannot shift a tie: "1.005" to 2 places has
// whole 1, fraction 00 and decider 5, giving 100 + 1 = 101 and the value 1.01.
double RoundDecimalText(QString text, uint8_t decimals) {
  if (decimals < 1 || decimals > 3) {
    msg::Bilingual b;
    b.zh = QStringLiteral("小数位数输入不正确!");
    b.zhCaption = QStringLiteral("出错");
    b.zhFlags = msg::kTaskModal | msg::kIconError;
    b.en = QStringLiteral("Decimal input is not correct!");
    msg::Say(g_LanguageType.load(), b);
    return TextToDouble(text);
  }
  const int point = text.indexOf(u'.');
  if (point < 0) return TextToDouble(text);
  // With the "0" in front the point sits at index 1, so this calls itself only once.
  if (point == 0) return RoundDecimalText(QStringLiteral("0") + text, decimals);

  const QString intPart = text.left(point);
  // The sign comes from the whole text because the integer part of "-0.5" converts to 0 and loses
  // it.
  const bool negative = ReadSign(text).negative;
  const int64_t whole = std::llabs(static_cast<int64_t>(TextToLong(intPart)));

  // The fraction digits after the point, up to the first other character;
  // only the first N + 1 count.
  int64_t fraction = 0;
  int digits = 0;
  int decider = -1;
  // The bound `digits <= decimals` admits one digit beyond the wanted places; that digit goes to
  // decider and not into fraction.
  for (int k = point + 1; k < text.size() && IsDigit(text[k]) && digits <= decimals; ++k, ++digits) {
    const int d = text[k].unicode() - '0';
    if (digits < decimals) fraction = fraction * 10 + d;
    else decider = d;
  }
  // Fills missing places: "1.5" to 3 places turns fraction 5 into 500.
  for (int k = std::min(digits, static_cast<int>(decimals)); k < decimals; ++k) fraction *= 10;
  int64_t scaled = whole * kPow10[decimals] + fraction;
  if (decider >= 5) scaled += 1;  // carries into the integer part naturally
  const double value = static_cast<double>(scaled) / static_cast<double>(kPow10[decimals]);
  // The sign is applied after rounding the magnitude, so ties move away from zero: "-1.25" to 1
  // place gives -1.3.
  return negative ? -value : value;
}

uint16_t RoundTextToWord(QString text) {
  const int point = text.indexOf(u'.');
  if (point < 0) return static_cast<uint16_t>(static_cast<uint32_t>(TextToLong(text)) & 0xFFFF);
  if (point == 0) text.prepend(u'0');
  const int p = text.indexOf(u'.');
  const bool negative = ReadSign(text).negative;
  int64_t magnitude = std::llabs(static_cast<int64_t>(TextToLong(text.left(p))));
  // Only the first fraction digit decides, so "2.49" stays 2 and "2.5" becomes 3.
  if (p + 1 < text.size() && IsDigit(text[p + 1]) && text[p + 1].unicode() >= '5') magnitude += 1;
  const int64_t value = negative ? -magnitude : magnitude;
  // Negative results wrap to two's complement and large ones lose their high bits: "-1.5" gives
  // -2, stored as 0xFFFE, and "65535.5" gives 65536, stored as 0.
  return static_cast<uint16_t>(static_cast<uint64_t>(value) & 0xFFFF);
}

QString StripLeadingZeros(QString text) {
  if (text.isEmpty()) return text;
  int i = 0;
  while (i < text.size() && text[i] == u'0') ++i;
  if (i == text.size()) return QStringLiteral("0");
  return text.mid(i);
}

QString NormalizeSignedText(QString text) {
  QString t;
  // A "-" survives only at index 0, so "12-3" becomes "123".
  for (int i = 0; i < text.size(); ++i)
    if (i == 0 || text[i] != u'-') t.append(text[i]);
  if (t.size() < 2) {
    // A lone minus or em dash (U+2014) has no digits and counts as zero.
    if (t == u"-" || t == QString(QChar(0x2014))) return QStringLiteral("0");
    return t;
  }
  if (t[0] == u'-') {
    const QString rest = StripLeadingZeros(t.mid(1));
    // Zero never keeps its minus: "-000" gives "0", while "-007" gives "-7".
    return rest == u"0" ? rest : QStringLiteral("-") + rest;
  }
  return StripLeadingZeros(t);
}

uint8_t HexPairToByte(QChar high, QChar low) {
  auto nibble = [](QChar c) -> unsigned {
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9') return u - '0';
    if (u >= 'a' && u <= 'f') return u - 'a' + 10;
    if (u >= 'A' && u <= 'F') return u - 'A' + 10;
    return u;
  };
  // "1" and "F" give 16 + 15 = 31. With a character that is no hex digit, "G" and "0" give 71 * 16
  // = 1136, which is 112 modulo 256.
  return static_cast<uint8_t>((nibble(high) * 16 + nibble(low)) % 256);
}

bool SplitAtSpaces(QString text, QStringList& words) {
  auto trimLeft = [](QString& s) {
    int i = 0;
    while (i < s.size() && s[i].isSpace()) ++i;
    s.remove(0, i);
  };
  trimLeft(text);
  int end = text.size();
  while (end > 0 && text[end - 1].isSpace()) --end;
  text.truncate(end);
  if (text.isEmpty()) return false;
  // Words are cut at U+0020 alone, so a tab inside a word stays. Trimming after each cut swallows
  // the whole run of spaces, so "a  b" yields no empty word.
  for (int sp = text.indexOf(u' '); sp >= 0; sp = text.indexOf(u' ')) {
    words.append(text.left(sp));
    text.remove(0, sp);
    trimLeft(text);
  }
  words.append(text);
  return true;
}

namespace {

// Shape check shared by the strict parsers; returns the trimmed body.
std::optional<std::string> NumberBody(const QString& text, bool allowPoint) {
  const QString t = text.trimmed();
  std::string s;
  int digits = 0, points = 0;
  for (int i = 0; i < t.size(); ++i) {
    const char16_t u = t[i].unicode();
    if (i == 0 && (u == '-' || u == '+')) {
    } else if (u >= '0' && u <= '9') {
      ++digits;
    } else if (u == '.' && allowPoint && points == 0) {
      ++points;
    } else {
      return std::nullopt;
    }
    s.push_back(static_cast<char>(u));
  }
  // Catches texts that passed the character checks without a digit, such as "", "-" and ".".
  if (digits == 0) return std::nullopt;
  return s;
}

}  // namespace

std::optional<double> ParseNumberText(const QString& text) {
  auto body = NumberBody(text, true);
  if (!body) return std::nullopt;
  std::string s = *body;
  bool neg = false;
  if (s[0] == '-' || s[0] == '+') {
    neg = s[0] == '-';
    s.erase(0, 1);
  }
  // "5." and ".5" are numbers too.
  if (s.front() == '.') s.insert(s.begin(), '0');
  if (s.back() == '.') s.push_back('0');
  double v = 0;
  auto r = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::fixed);
  // A value outside the range of double also ends here as nullopt, unlike in TextToDouble.
  if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return std::nullopt;
  return neg ? -v : v;
}

std::optional<int64_t> ParseIntegerText(const QString& text) {
  auto body = NumberBody(text, false);
  if (!body) return std::nullopt;
  std::string s = *body;
  // from_chars reads a "-" itself but no "+". Leaving the minus in place lets the smallest 64-bit
  // value parse.
  if (s[0] == '+') s.erase(0, 1);
  int64_t v = 0;
  auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return std::nullopt;
  return v;
}
