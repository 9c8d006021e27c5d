/*
 * Supplies the texts and codes a port's model probe needs and decodes the reply that comes back
 * inside a text message. DecodeModelReply runs in stages: FrameBytesOf turns the hex text into
 * bytes, the check for the protocol mode removes the framing, and the remaining five bytes give
 * the register value. The returned status tells a broken frame from a well-formed reply of another
 * kind.
 */
#include "cloud/PortProbe.h"

#include "core/DeviceModels.h"
#include "comm/core/ModbusFrame.h"

#include <QStringList>

namespace cloud {

// Names are compared exactly, including upper and lower case.
QString ModelRegisterTextFor(const QString& modelName) {
  static const QStringList kInverters{"QX71", "RM44", "RW18", "QA2", "QB4H", "QB4L"};
  static const QStringList kServos{"VT31", "VT31-E", "VN26"};
  static const QStringList kPlcs{"DVP", "JT5", "PK21", "PK23", "PK25", "PK40"};
  if (kInverters.contains(modelName)) return QStringLiteral("627");
  if (kServos.contains(modelName)) return QStringLiteral("296");
  if (kPlcs.contains(modelName)) return QStringLiteral("E00");
  return {};
}

QString ProtocolTextFor(const QString& protocolName) {
  if (protocolName == u"ASCII") return QStringLiteral("false");
  if (protocolName == u"TCP") return QStringLiteral("tcp");
  return QStringLiteral("true");
}

// Uses the same names and the same fallback as ProtocolTextFor; a protocol added to one must be
// added to the other.
uint8_t ProtocolModeFor(const QString& protocolName) {
  if (protocolName == u"ASCII") return 0;
  if (protocolName == u"TCP") return 2;
  return 1;
}

uint16_t ModelCodeFromRegisterValue(uint32_t v) { return devmodel::ModelCodeFromIdentification(v); }

bool FrameBytesOf(const QString& msg, std::vector<uint8_t>& out) {
  out.clear();
  const qsizetype marker = msg.indexOf(QStringLiteral("Recv>"));
  // "Recv>" has five characters and one more is skipped: in "Recv> 0103" the digits start at 6.
  const qsizetype start = marker >= 0 ? marker + 6 : 5;
  if (start >= msg.size()) return true;
  qsizetype end = msg.size();
  while (end > start && (msg[end - 1] == u' ' || msg[end - 1] == u'\t' || msg[end - 1] == u'\r' || msg[end - 1] == u'\n'))
    --end;
  const qsizetype pairs = (end - start) / 2;
  if (static_cast<std::size_t>(pairs) > kMaxProbeFrame) return false;
  out.reserve(static_cast<std::size_t>(pairs));
  for (qsizetype i = 0; i < pairs; ++i) {
    const QChar hi = msg[start + 2 * i];
    const QChar lo = msg[start + 2 * i + 1];
    // Must precede the narrowing to char, which would cut U+0130 to 0x30, the digit 0.
    if (hi.unicode() > 0x7F || lo.unicode() > 0x7F) return false;
    const auto h = HexDigit(static_cast<char>(hi.unicode()));
    const auto l = HexDigit(static_cast<char>(lo.unicode()));
    if (!h || !l) return false;
    out.push_back(static_cast<uint8_t>(*h << 4 | *l));
  }
  return true;
}

ModelProbe DecodeModelReply(const QString& msg, uint8_t protocolMode) {
  ModelProbe r;
  std::vector<uint8_t> frame;
  if (!FrameBytesOf(msg, frame)) return r;  // CheckFailed
  std::vector<uint8_t> reply;
  if (protocolMode == 0) {
    // The characters of an ASCII frame; the LRC digits must be upper case
    // like the ones the check writes.
    const std::size_t n = frame.size();
    if (n < 7) return r;
    const char* text = reinterpret_cast<const char*>(frame.data());
    if (DecodeAsciiFrame(text, n, reply) != AsciiDecode::Ok) return r;
    // Covers every character between the colon and the closing CR LF.
    for (std::size_t i = 1; i + 2 < n; ++i)
      if (text[i] >= 'a' && text[i] <= 'f') return r;
  } else {
    if (!RtuFrameChecks(frame.data(), frame.size())) return r;
    reply.assign(frame.begin(), frame.end() - 2);
  }
  // Stored before the shape is checked, so the caller can also inspect an exception reply.
  r.reply = reply;
  if (reply.size() != 5 || reply[1] != kFnReadHolding || reply[2] != 2) {
    r.status = ProbeStatus::CommFailed;
    return r;
  }
  // High byte first: 0x52 0x09 gives 21001.
  r.value = static_cast<uint16_t>(reply[3] << 8 | reply[4]);
  r.status = ProbeStatus::Ok;
  return r;
}

}  // namespace cloud
