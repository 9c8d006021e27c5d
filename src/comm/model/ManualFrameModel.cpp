/*
 * Holds the values behind a hand-built frame: it checks the typed texts, stores them, works out
 * which station comes next in a scan and formats the log lines. Validate stores what it accepts
 * and may rewrite the texts, while CheckFields judges them without changing anything. StartScan
 * must run before the first NextStation of a scan, because it resets the sequence and takes in the
 * custom list.
 */
#include "comm/model/ManualFrameModel.h"

#include "core/NumberText.h"
#include "comm/CommMessages.h"
#include "comm/FrameCodec.h"

#include <cmath>
#include <cstdio>

namespace comm {

namespace {

using commtext::B;

msg::Bilingual AddressMessage() {
  return B("地址的输入值超限，请输入0000～FFFF的数据！", "The Value of address is out of range,Data Range is :0000～FFFF!");
}
msg::Bilingual DataHexMessage() {
  return B("长度/数据的输入值超限，请输入0000～FFFF的数据！",
           "The Value of length/data is out of range,Data Range is :0000～FFFF!");
}
msg::Bilingual DataDecMessage() {
  return B("长度/数据的输入值超限，请输入0～65535的数据！",
           "The Value of length/data is out of range,Data Range is :0～65535!");
}
msg::Bilingual StartMessage() {
  return B("起始站号的输入值超限，请输入0～255的数据！", "The Value of StartID is out of range,Data Range is :0～255!");
}
msg::Bilingual EndMessage() {
  return B("结束站号的输入值超限，请输入0～255的数据！", "The Value of StopID is out of range,Data Range is :0～255!");
}
msg::Bilingual PeriodMessage() {
  return B("扫描周期输入值超限，请输入1000～360000的数据！",
           "The Value of ScanTime is out of range,Data Range is :1000～360000!");
}
msg::Bilingual ListMessage() { return B("自定义扫描序列错误！", "Custom scan sequence error!"); }

// A number of `base` digits only (no sign, no blanks) up to `max`.
std::optional<uint32_t> Digits(const QString& text, int base, uint32_t max) {
  // Empty text is refused here, which also catches the gap in a station list such as "1,,3".
  if (text.isEmpty()) return std::nullopt;
  uint64_t v = 0;
  for (QChar c : text) {
    const char16_t u = c.unicode();
    int d = -1;
    if (u >= u'0' && u <= u'9') d = u - u'0';
    else if (base == 16 && u >= u'a' && u <= u'f') d = u - u'a' + 10;
    else if (base == 16 && u >= u'A' && u <= u'F') d = u - u'A' + 10;
    // Any other character refuses the whole text, including signs, blanks and full-width digits.
    if (d < 0) return std::nullopt;
    v = v * static_cast<uint64_t>(base) + static_cast<uint64_t>(d);
    // Testing after each digit keeps v small, so a text of any length cannot overflow it. With a
    // limit of 255, "256" runs 2, 25, 256 and is refused at the last digit.
    if (v > max) return std::nullopt;
  }
  return static_cast<uint32_t>(v);
}

// A station text rounded half up to an integer (the first decimal decides),
// before any cut to 16 bits: 0-255, else nothing.
std::optional<uint16_t> Station(const QString& text) {
  const auto v = ParseNumberText(text);
  // Negative input is refused before rounding, so -0.4 is not accepted as 0.
  if (!v || *v < 0 || *v > 1e6) return std::nullopt;
  // 254.5 becomes 255 and 255.4 stays 255, but 255.5 becomes 256 and is refused below.
  const double rounded = std::floor(*v + 0.5);
  if (rounded > 255) return std::nullopt;
  return static_cast<uint16_t>(rounded);
}

ManualFrameModel::Check Refuse(ManualFrameModel::Field f, const msg::Bilingual& m) {
  ManualFrameModel::Check c;
  c.ok = false;
  c.field = f;
  c.message = m;
  return c;
}

}  // namespace

// Upper-case hex without padding: address 10 shows as "A", not "000A".
QString ManualFrameModel::AddressText() const { return QString::number(address, 16).toUpper(); }

QString ManualFrameModel::DataText() const {
  return radix == 1 ? QString::number(data) : QString::number(data, 16).toUpper();
}

// The list text is a fixed starting example and does not reflect the stations held in custom_.
ManualFrameModel::Fields ManualFrameModel::StoredTexts() const {
  Fields f;
  f.address = AddressText();
  f.data = DataText();
  f.start = QString::number(startStation);
  f.end = QString::number(endStation);
  f.period = QString::number(scanPeriod);
  f.list = QStringLiteral("1,2,3");
  return f;
}

// Checks the fields in order and reports the first bad one. Nothing is stored until all five have
// passed, so a refusal leaves every member as it was; Validate differs in this.
ManualFrameModel::Check ManualFrameModel::CheckValues(const Fields& in, bool store, bool emptyIsZero) {
  auto text = [&](const QString& t) { return emptyIsZero && t.isEmpty() ? QStringLiteral("0") : t; };
  const auto a = Digits(StripLeadingZeros(text(in.address)), 16, 0xFFFF);
  if (!a) return Refuse(Field::Address, AddressMessage());
  std::optional<uint32_t> d;
  if (radix == 1) d = Digits(StripLeadingZeros(text(in.data)), 10, 65535);
  else d = Digits(StripLeadingZeros(text(in.data)), 16, 0xFFFF);
  if (!d) return Refuse(Field::Data, radix == 1 ? DataDecMessage() : DataHexMessage());
  const auto s = Station(text(in.start));
  if (!s) return Refuse(Field::Start, StartMessage());
  const auto e = Station(text(in.end));
  if (!e) return Refuse(Field::End, EndMessage());
  // The empty-is-zero rule is not applied to the period; zero would be below the minimum of 1000
  // anyway.
  const auto p = Digits(StripLeadingZeros(in.period), 10, 360000);
  if (!p || *p < 1000) return Refuse(Field::Period, PeriodMessage());
  if (store) {
    address = static_cast<uint16_t>(*a);
    data = static_cast<uint16_t>(*d);
    startStation = *s;
    endStation = *e;
    scanPeriod = static_cast<int>(*p);
  }
  return {};
}

// Works in two passes. An empty field is first refilled from the stored value, and the call
// returns at once with `restored` set, having checked nothing; with two empty fields it takes two
// calls to refill both. Only when no field is empty are the values checked and stored.
ManualFrameModel::Check ManualFrameModel::Validate(Fields& f) {
  Check restored;
  restored.restored = true;
  if (f.address.isEmpty()) return f.address = AddressText(), restored;
  if (f.data.isEmpty()) return f.data = DataText(), restored;
  if (f.start.isEmpty()) return f.start = QString::number(startStation), restored;
  if (f.end.isEmpty()) return f.end = QString::number(endStation), restored;
  if (f.period.isEmpty()) return f.period = QString::number(scanPeriod), restored;
  // Values are stored field by field up to the first refusal.
  const auto a = Digits(StripLeadingZeros(f.address), 16, 0xFFFF);
  if (!a) return Refuse(Field::Address, AddressMessage());
  address = static_cast<uint16_t>(*a);
  const auto d = radix == 1 ? Digits(StripLeadingZeros(f.data), 10, 65535) : Digits(StripLeadingZeros(f.data), 16, 0xFFFF);
  if (!d) return Refuse(Field::Data, radix == 1 ? DataDecMessage() : DataHexMessage());
  data = static_cast<uint16_t>(*d);
  const auto s = Station(f.start);
  if (!s) return Refuse(Field::Start, StartMessage());
  startStation = *s;
  // The rounded station is written back so that the field shows what was stored: "12.5" becomes
  // "13".
  f.start = QString::number(*s);
  const auto e = Station(f.end);
  if (!e) return Refuse(Field::End, EndMessage());
  endStation = *e;
  f.end = QString::number(*e);
  const auto p = Digits(StripLeadingZeros(f.period), 10, 360000);
  if (!p || *p < 1000) return Refuse(Field::Period, PeriodMessage());
  scanPeriod = static_cast<int>(*p);
  return {};
}

ManualFrameModel::Check ManualFrameModel::CheckFields(const Fields& f) const {
  // Casting away const is sound only because store is false, which keeps CheckValues from writing
  // to any member.
  return const_cast<ManualFrameModel*>(this)->CheckValues(f, false, true);
}

// Any radix other than 0 or 1 counts as 0, hex. The text is made from the stored data, so an edit
// that has not been stored yet does not appear in it. With data 255, a switch to hex gives "ff",
// while a call without a change gives "FF" through DataText.
QString ManualFrameModel::ChangeRadix(int newRadix) {
  if (newRadix != 0 && newRadix != 1) newRadix = 0;
  radix = newRadix;
  QString text;
  if (radix != prevRadix) {
    text = radix == 1 ? QString::number(data) : QString::number(data, 16);
    prevRadix = radix;
  } else {
    text = DataText();
  }
  return text;
}

// Prepares a scan; without a custom scan the list text is not looked at. The stations are parsed
// into a local vector first, so a refused list leaves the previous one and its position intact.
// Blanks are not trimmed: "1, 2" is refused.
ManualFrameModel::Check ManualFrameModel::StartScan(const QString& listText) {
  scanFirst_ = true;
  if (!customScan) return {};
  const QStringList tokens = listText.split(u',');
  if (tokens.size() > kMaxCustomStations) return Refuse(Field::List, ListMessage());
  std::vector<uint8_t> stations;
  for (const QString& t : tokens) {
    const auto v = Digits(t, 10, 255);
    if (!v) return Refuse(Field::List, ListMessage());
    stations.push_back(static_cast<uint8_t>(*v));
  }
  custom_ = std::move(stations);
  customIndex_ = 0;
  return {};
}

// Advances the scan by one station per call and returns it. A sequence scan takes precedence over
// a custom one; when scanning with neither, the current station is repeated.
uint8_t ManualFrameModel::NextStation(bool scanning) {
  if (!scanning) {
    curStation = station;
    return curStation;
  }
  if (sequenceScan) {
    const int s = startStation, e = endStation;
    // The first call of a scan yields the start station, whatever curStation was left from before.
    if (s == e || scanFirst_) {
      curStation = static_cast<uint8_t>(s);
    } else if (s < e) {
      // From 3 to 5 the stations run 3, 4, 5, 3. A current station outside the range, as after the
      // limits were edited, also returns to the start. The increment cannot wrap, because it
      // happens only below the end station.
      curStation = curStation >= e || curStation < s ? static_cast<uint8_t>(s) : static_cast<uint8_t>(curStation + 1);
    } else {
      // The same downwards: from 5 to 3 the stations run 5, 4, 3, 5.
      curStation = curStation <= e || curStation > s ? static_cast<uint8_t>(s) : static_cast<uint8_t>(curStation - 1);
    }
    scanFirst_ = false;
    return curStation;
  }
  if (customScan && !custom_.empty()) {
    curStation = custom_[customIndex_];
    // The index wraps at the end of the list, so 4,9 gives 4, 9, 4. The empty check above also
    // protects this modulo from a zero divisor.
    customIndex_ = (customIndex_ + 1) % custom_.size();
  }
  return curStation;
}

QString ManualFrameModel::TimeStamp(const QDateTime& t) {
  const QDate d = t.date();
  const QTime tm = t.time();
  char buf[64];
  // Milliseconds are padded with blanks, not zeros: 7 ms prints as two blanks and a 7.
  std::snprintf(buf, sizeof buf, "[%04d-%02d-%02d %02d:%02d:%02d:%3d] Send  >   ", d.year(), d.month(), d.day(),
                tm.hour(), tm.minute(), tm.second(), tm.msec());
  return QString::fromLatin1(buf);
}

// Result 0 logs the reply, and any other value logs that there was none. The request bytes are
// added for protocol 1 only; a protocol other than 0 or 1 logs just the head and the line end.
QString ManualLogLine(const QString& head, uint8_t protocol, int result, const std::vector<uint8_t>& request,
                      const std::vector<uint8_t>& reply) {
  QString line = head;
  if (protocol == 0 || protocol == 1) {
    if (protocol == 1) line += HexText(request);
    if (result == 0) line += QStringLiteral("  ----->  ") + HexText(reply);
    else line += QStringLiteral("  ----->  No response!");
  }
  return line + QStringLiteral("\r\n");
}

}  // namespace comm
