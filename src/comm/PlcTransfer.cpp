/*
 * Writes and reads single PLC points through the cloud tunnel. Write and Read copy the point out
 * of the shared list, then PlanPlcWrite or PlanPlcRead turns its area, type and address into
 * requests without touching the line. Exchange waits for a turn on the line, sends the query built
 * by PlcDataQuery and has the answer decoded and reported; IsNormalReply finally decides whether
 * the reply has the form the function calls for. The protocol mode, model code and DTU identifiers
 * are globals read at the time of the call.
 */
#include "comm/PlcTransfer.h"

#include "comm/RegisterOps.h"

#include "core/AppGlobals.h"
#include "core/DriveSequence.h"
#include "core/NumberText.h"
#include "comm/CommMessages.h"
#include "comm/CommSettings.h"
#include "comm/ResultCodes.h"
#include "comm/core/ModbusFrame.h"
#include "platform/HttpClient.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <mutex>

namespace comm {

namespace {

bool IsPlcModel(uint16_t model) { return (model >= 300 && model <= 303) || model == 500; }

// The address number: the text read as a 32-bit integer, modulo 65536.
uint32_t AddressNumber(const QString& text) { return static_cast<uint32_t>(TextToLong(text)) & 0xFFFFu; }

// A signed 64-bit decimal read by the C library's rules: leading white space,
// an optional sign, digits up to the first other character; no digits give
// 0; values beyond the range saturate.
int64_t TextToInt64(const QString& text) {
  int i = 0;
  const int n = static_cast<int>(text.size());
  while (i < n && (text[i] == u' ' || text[i] == u'\t' || text[i] == u'\n' || text[i] == u'\r' || text[i] == u'\v' ||
                   text[i] == u'\f'))
    ++i;
  bool negative = false;
  if (i < n && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
  // Accumulate as a negative number so that the minimum fits.
  int64_t v = 0;
  bool saturated = false;
  for (; i < n && text[i] >= u'0' && text[i] <= u'9'; ++i) {
    const int d = text[i].unicode() - u'0';
    if (!saturated) {
      // Tests before multiplying, since signed overflow is undefined. With v at
      // -922337203685477580 a digit 8 still fits and gives exactly the minimum, while a 9
      // saturates. Later digits are then consumed without effect.
      if (v < (std::numeric_limits<int64_t>::min() + d) / 10) saturated = true;
      else v = v * 10 - d;
    }
  }
  if (saturated) return negative ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
  if (negative) return v;
  // The minimum has no positive counterpart, so 9223372036854775808 without a minus sign gives the
  // maximum instead of overflowing in the negation.
  return v == std::numeric_limits<int64_t>::min() ? std::numeric_limits<int64_t>::max() : -v;
}

QString Decimal(int64_t v) { return QString::number(v); }

// An address that may have grown beyond 16 bits.
struct Mapped {
  // Kept at 32 bits so that a sum past 0xFFFF can be seen and refused before the narrowing cast.
  uint32_t address = 0;
  // Function code as text: "5" for one coil, "6" for one register, "f" for 15.
  QString lcom;
  uint32_t highAddress = 0;  // second register of a two-register write; 0 when none
  bool hasHigh = false;
};

PlcPlan Fail(PlcPlanError e) {
  PlcPlan p;
  p.error = e;
  return p;
}

}  // namespace

// Reads the decimal digits of n as an octal number. 8 * (n / 10) counts 80 for each hundred where
// octal has 64, hence the 16 taken off per hundred, for at most `cap` hundreds. 17 gives 15, 100
// gives 80 - 16 = 64, and 377 with cap 3 gives 296 + 7 - 48 = 255.
uint32_t OctalBitIndex(uint32_t n, uint32_t cap) {
  return 8 * (n / 10) + n % 10 - 16 * std::min(n / 100, cap);
}

bool IsPlcFloatType(const QString& t) { return t == u"浮点数" || t == u"Floating point number"; }

PlcTypeClass PlcTypeOf(const QString& t, uint16_t model) {
  if (t == u"BOOL") return PlcTypeClass::Bool;
  if (t == u"32位无符号整数" || t == u"32-bit unsigned integer" || t == u"32位有符号整数" ||
      t == u"32-bit signed integer")
    return PlcTypeClass::TwoRegister;
  // Model 500 is left out: its floating point values fall through to Plain16 and are written as
  // scaled whole numbers. Type texts not listed here also end as Plain16.
  if (IsPlcFloatType(t) && model >= 300 && model <= 303) return PlcTypeClass::TwoRegister;
  if (t == u"16位有符号整数" || t == u"16-bit signed integer") return PlcTypeClass::Signed16;
  return PlcTypeClass::Plain16;
}

// Works in three steps: area and type give the address and function, the address is range-checked,
// and the value text is converted. A refused point yields an error and no requests, so nothing of
// it is sent.
PlcPlan PlanPlcWrite(const _Struct_PLCARRAY& item, uint16_t model) {
  if (!IsPlcModel(model)) return Fail(PlcPlanError::UnknownModel);
  const QString& area = item[_Struct_PLCARRAY::kArea];
  const PlcTypeClass type = PlcTypeOf(item[_Struct_PLCARRAY::kDataType], model);
  const bool isBool = type == PlcTypeClass::Bool;
  const bool two = type == PlcTypeClass::TwoRegister;
  const uint32_t n = AddressNumber(item[_Struct_PLCARRAY::kAddress]);
  const QString coil = QStringLiteral("5");

  Mapped m;
  bool coilWrite = false;
  if (model == 500) {
    if (area == u"T" || area == u"C") {
      m.address = (area == u"T" ? 0x600u : 0xE00u) + n;
      if (isBool) coilWrite = true;
      else {
        m.lcom = QStringLiteral("6");
        if (two) m.hasHigh = true, m.highAddress = m.address + 1;
      }
    } else if (area == u"D") {
      // Area D lies in two ranges: D4095 goes to 0x1FFF, but D4096 goes to 0x9000 + 0x1000 =
      // 0xA000. PlanPlcRead uses the same split and must change with it.
      m.address = n <= 4095 ? 0x1000u + n : 0x9000u + n;
      m.lcom = QStringLiteral("6");
      if (two) m.hasHigh = true, m.highAddress = m.address + 1;
    } else {
      // S, X, Y, M and unknown areas hold bits only.
      if (!isBool) return Fail(PlcPlanError::ValueInCoils);
      coilWrite = true;
      // X and Y numbers are octal, so X17 is 0x400 + 15 = 0x40F. M is decimal and split: M1535 is
      // 0xDFF, the last address before area C at 0xE00, and M1536 continues at 0xB000.
      if (area == u"X") m.address = 0x400u + OctalBitIndex(n, 3);
      else if (area == u"Y") m.address = 0x500u + OctalBitIndex(n, 3);
      else if (area == u"M") m.address = n <= 1535 ? 0x800u + n : 0xAA00u + n;
      else m.address = n;
    }
  } else {
    if (area == u"Q" || area == u"M") {
      const uint32_t base = area == u"M" ? 0x140u : 0u;
      if (isBool) {
        m.address = base + OctalBitIndex(n, area == u"M" ? 16 : 8);
        coilWrite = true;
      } else {
        // Coil areas take a value as one word through function 15, so a two-register type has
        // nowhere to put its upper half.
        if (two) return Fail(PlcPlanError::NoSecondWord);
        m.address = base + n;
        m.lcom = QStringLiteral("f");
      }
    } else if (area == u"AQ") {
      if (two) return Fail(PlcPlanError::NoSecondWord);
      m.address = n;
      m.lcom = QStringLiteral("6");
    } else {
      // Area V begins at 100, so V5 is register 105; areas not named above use their number
      // directly.
      m.address = (area == u"V" ? 100u : 0u) + n;
      if (isBool) coilWrite = true;
      else {
        m.lcom = QStringLiteral("6");
        if (two) m.hasHigh = true, m.highAddress = m.address + 1;
      }
    }
  }
  if (coilWrite) m.lcom = coil;
  // Both registers are checked before anything is planned. On model 500 D28671 is 0xFFFF and
  // passes as one word, but as a two-register value it is refused because its second half would
  // need 0x10000.
  if (m.address > 0xFFFF || (m.hasHigh && m.highAddress > 0xFFFF)) return Fail(PlcPlanError::AddressTooHigh);

  // The value text.
  QString value = item[_Struct_PLCARRAY::kCurrentValue];
  if (model == 500 && IsPlcFloatType(item[_Struct_PLCARRAY::kDataType])) {
    const QString& d = item[_Struct_PLCARRAY::kDecimals];
    if (d == u"1" || d == u"2" || d == u"3") {
      const int decimals = d.toInt();
      const double scale = decimals == 1 ? 10.0 : decimals == 2 ? 100.0 : 1000.0;
      // The value is already rounded to `decimals` places: scaling it gives
      // a whole number up to the error of the binary fraction.
      const double scaled = std::clamp(RoundDecimalText(value, static_cast<uint8_t>(decimals)) * scale, -1e15, 1e15);
      // llround absorbs the binary error: 12.34 with 2 decimals may scale to just beside 1234 and
      // still gives 1234. The clamp to 1e15 keeps the argument within 64 bits.
      value = Decimal(std::llround(scaled));
    }
  }
  // 65280 is 0xFF00, the value Modbus defines for switching a single coil on. Any text other than
  // exactly "1" switches it off.
  if (coilWrite) value = value == u"1" ? QStringLiteral("65280") : QStringLiteral("0");

  PlcPlan plan;
  if (two) {
    const int64_t v = TextToInt64(value);
    const auto bits = static_cast<uint64_t>(v);
    // The low word goes to the lower address. 100000 (0x186A0) becomes 34464 here and 1 in the
    // next register; -1 becomes 65535 in both.
    plan.requests.push_back({static_cast<uint16_t>(m.address), m.lcom, Decimal(static_cast<int64_t>(bits & 0xFFFF))});
    plan.requests.push_back(
        {static_cast<uint16_t>(m.highAddress), m.lcom, Decimal(static_cast<int64_t>((bits >> 16) & 0xFFFF))});
    return plan;
  }
  if (type == PlcTypeClass::Signed16) {
    const auto bits = static_cast<uint32_t>(TextToLong(value));
    // Sends the two's complement bits as an unsigned number: -2 becomes 65534.
    value = Decimal(static_cast<int64_t>(bits & 0xFFFF));
  }
  plan.requests.push_back({static_cast<uint16_t>(m.address), m.lcom, value});
  return plan;
}

PlcPlan PlanPlcRead(const _Struct_PLCARRAY& item, uint16_t model) {
  if (!IsPlcModel(model)) return Fail(PlcPlanError::UnknownModel);
  const QString& area = item[_Struct_PLCARRAY::kArea];
  const PlcTypeClass type = PlcTypeOf(item[_Struct_PLCARRAY::kDataType], model);
  const uint32_t n = AddressNumber(item[_Struct_PLCARRAY::kAddress]);
  // The point's own number and function 3 are the defaults; an area not named below keeps them, or
  // function 2 for a BOOL.
  uint32_t address = n;
  QString lcom = QStringLiteral("3");
  if (type == PlcTypeClass::Bool) {
    lcom = QStringLiteral("2");
    if (model == 500) {
      if (area == u"X") address = 0x400u + OctalBitIndex(n, 3);
      else if (area == u"Y") address = 0x500u + OctalBitIndex(n, 3);
      else if (area == u"T") address = 0x600u + n;
      else if (area == u"M") address = n <= 1535 ? 0x800u + n : 0xAA00u + n;
      else if (area == u"C") address = 0xE00u + n;
    } else {
      if (area == u"I") address = OctalBitIndex(n, 8);
      else if (area == u"Q") address = OctalBitIndex(n, 8), lcom = QStringLiteral("1");
      else if (area == u"M") address = 0x140u + OctalBitIndex(n, 16);
      else if (area == u"V") address = 100u + n, lcom = QStringLiteral("3");
    }
  } else if (model == 500) {
    if (area == u"T") address = 0x600u + n;
    else if (area == u"C") address = 0xE00u + n;
    else if (area == u"D") address = n <= 4095 ? 0x1000u + n : 0x9000u + n;
  } else {
    if (area == u"M") address = 0x140u + n;
    else if (area == u"V") address = 100u + n;
    else if (area == u"AI" && model == 303) lcom = QStringLiteral("4");
  }
  if (address > 0xFFFF) return Fail(PlcPlanError::AddressTooHigh);
  PlcPlan plan;
  // A two-register value is read in one request of length 2, whereas a write splits it into two
  // requests.
  plan.requests.push_back({static_cast<uint16_t>(address), lcom,
                           type == PlcTypeClass::TwoRegister ? QStringLiteral("2") : QStringLiteral("1")});
  return plan;
}

// The address goes out as upper-case hex without a prefix, so register 4101 is sent as "1005". The
// length field holds the register count of a read but the value of a write.
std::string PlcDataQuery(const QString& dtuId, const QString& portId, bool read, const QString& isRtu,
                         const PlcRequest& r) {
  char address[16];
  std::snprintf(address, sizeof address, "%X", static_cast<unsigned>(r.address));
  const platform::HttpFields fields = {
      {"dtuId", dtuId.toStdString()},
      {"portId", portId.toStdString()},
      {"isRead", read ? "true" : "false"},
      {"dataType", "10"},
      {"isRtu", isRtu.toStdString()},
      {"address", address},
      {"length", r.length.toUtf8().toStdString()},
      {"lcom", r.lcom.toStdString()},
  };
  return platform::BuildQuery("orvan/plcData", fields);
}

namespace {

// The point at `index`, copied under the list's lock.
std::optional<_Struct_PLCARRAY> ItemAt(int index) {
  // The lock covers only the copy, so the list is free during the slow exchange, and a change to
  // it meanwhile does not affect the request under way.
  std::lock_guard<std::mutex> lock(PlcItemsMutex());
  if (index < 0 || static_cast<std::size_t>(index) >= g_PlcItems.size()) return std::nullopt;
  return g_PlcItems[static_cast<std::size_t>(index)];
}

// Whether a checked reply (without CRC) is the normal answer of `function`
// with `count` registers or one bit.
bool IsNormalReply(const std::vector<uint8_t>& reply, std::size_t len, uint8_t function, unsigned count) {
  if (len > reply.size() || len < 2 || reply[1] != function) return false;
  switch (function) {
    case 1:
    // Bits are packed eight to a byte: 1 bit needs 1 data byte, which makes the payload 4 bytes
    // long.
    case 2: return len >= 3 && reply[2] == (count + 7) / 8 && len == 3u + reply[2];
    case 3:
    case 4: return len >= 3 && reply[2] == 2 * count && len == 3u + reply[2];
    case 5:
    case 6:
    // A write reply is station, function and two words. Only its length is checked, not the echoed
    // address or value, and `count` plays no part.
    case 15: return len == 6;
    default: return false;
  }
}

// One plcData request: the answer goes through the register operations'
// report rules, quietly but for the 1500 ms pause before an unreachable
// result and, when asked, its message. True with the decoded reply in `out`
// when the PLC answered; otherwise out.code is final.
bool Exchange(CloudTunnel& tunnel, const PlcRequest& r, bool read, bool messageWhenUnreachable, OpResult& out) {
  LinkRequest q;
  // Loaded once, so the query and the decoding of its answer use the same framing even if the mode
  // changes in between.
  q.protocol = g_ProtocolMode.load();
  ExchangeReports reports = ExchangeReports::Quiet();
  reports.typeGuard = false;
  reports.pauseBeforeUnreachable = true;
  reports.unreachable = messageWhenUnreachable;
  LinkReply reply;
  {
    // The request takes its turn on the line as every request to the drive does.
    const drive::Turn turn = drive::DriveSequence::Instance().Enter(read ? drive::Access::Read : drive::Access::Write);
    if (!turn) {
      reply.status = LinkStatus::Unreadable;  // abandoned unsent
    } else {
      // A read is cut on the wire as the gate says (a stop, leaving).
      reply = LinkReplyOfAnswer(
          tunnel.Get(PlcDataQuery(g_DtuId.get(), g_DtuPortId.get(), read, IsRtuText(q.protocol), r), true, read), q);
    }
  }
  // Runs after the block above has ended the life of the turn, so the pause before an unreachable
  // result is not spent inside it.
  return ReportReply(std::move(reply), q, reports, {}, out);
}

}  // namespace

int PlcTransfer::Write(int index) {
  const auto item = ItemAt(index);
  if (!item) return rc::kFailed;
  const PlcPlan plan = PlanPlcWrite(*item, g_DeviceModelCode.load());
  if (!plan.ok()) return rc::kFailed;
  if (g_DtuId.isEmpty()) {
    commtext::Say(commtext::NoDtu());
    return rc::kFailed;
  }
  bool allAccepted = true;
  for (const PlcRequest& r : plan.requests) {
    OpResult e;
    // A failed exchange ends the loop with its own code. For a two-register value the low word may
    // then already be written while the high word is not.
    if (!Exchange(tunnel_, r, false, true, e)) return e.code;
    // toUInt reads decimal and would give 0 for "f", hence the separate case.
    const uint8_t function = r.lcom == u"f" ? 15 : static_cast<uint8_t>(r.lcom.toUInt());
    // An abnormal reply does not stop the loop: the remaining request is still sent, and the whole
    // write then counts as failed.
    if (!IsNormalReply(e.reply, e.payloadLen, function, 1)) allAccepted = false;
  }
  return allAccepted ? rc::kOk : rc::kFailed;
}

OpResult PlcTransfer::Read(int index) {
  OpResult out;
  const auto item = ItemAt(index);
  if (!item) return out;
  const PlcPlan plan = PlanPlcRead(*item, g_DeviceModelCode.load());
  if (!plan.ok()) return out;
  if (g_DtuId.isEmpty()) {
    commtext::Say(commtext::NoDtu());
    return out;
  }
  // A plan that is ok holds exactly one request for a read.
  const PlcRequest& r = plan.requests.front();
  if (!Exchange(tunnel_, r, true, false, out)) return out;
  const auto function = static_cast<uint8_t>(r.lcom.toUInt());
  const unsigned count = r.length.toUInt();
  if (IsNormalReply(out.reply, out.payloadLen, function, count)) {
    out.code = rc::kOk;
    return out;
  }
  out.code = rc::kFailed;
  // An exception to function 3 has 0x83 in byte 1 and its code in byte 2, so at least 3 payload
  // bytes are needed before byte 2 is read.
  const bool exception = out.payloadLen >= 3 && out.Byte(1) == (function | 0x80);
  if (g_ProductLine.load() != 2 && exception)
    out.code = InverterExceptionResult(out.Byte(2), g_DeviceModelCode.load() == 200);
  return out;
}

// Keeps no pause of its own: setting it here replaces the one behind SetPauseFunction for its
// other users too.
void SetPlcPauseFunction(std::function<void(int ms)> pause) { SetPauseFunction(std::move(pause)); }

}  // namespace comm

// The transfer object lives for one call only, so nothing is carried in it from one item to the
// next.
int WritePlcItem(int index) { return comm::PlcTransfer(comm::TheCloudTunnel()).Write(index); }
comm::OpResult ReadPlcItem(int index) { return comm::PlcTransfer(comm::TheCloudTunnel()).Read(index); }
