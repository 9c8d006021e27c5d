/*
 * Converts the six DTU parameters between reply texts, byte codes, box items and write-request
 * values. Except for the data bits, a code is the position of its entry in a table below, so
 * reading is a table search and writing a lookup. DtuCodesFromReply runs each reply field through
 * DtuCodeFromText, and DtuWireFromCodes passes each code through Clamp before it indexes or adds.
 * The functions share only constants and can be called in any order.
 */
#include "cloud/DtuParams.h"

#include "cloud/CloudReply.h"

namespace cloud {

namespace {

// Defaults of a selection out of range (write) and of a read text that
// matches no line (read): they differ for the transfer mode only.
constexpr std::array<uint8_t, kDtuParamCount> kDefaultCode{0, 1, 3, 1, 0, 0};
constexpr std::array<uint8_t, kDtuParamCount> kReadDefaultCode{0, 0, 3, 1, 0, 0};

// Entry order defines the codes, and the table lengths must match kDtuParamItemCount: Clamp checks
// against that array, not the table itself, so a shorter table would be indexed past its end.
const char* const kWorkModes[] = {"WIFI", "GPRS", "4G", "RJ45"};
const char* const kTransferDigits[] = {"0", "1", "2"};
// The write sends these words while the read matches kTransferDigits: code 2 is read from "2" but
// sent as "tcp".
const char* const kTransferWords[] = {"false", "true", "tcp"};
const char* const kBauds[] = {"1200", "2400", "4800", "9600", "19200", "38400", "57600"};
const char* const kCheckBits[] = {"0", "1", "2"};
const char* const kStopTexts[] = {"1", "2"};

template <std::size_t N>
int IndexOf(const char* const (&table)[N], const QString& text) {
  for (std::size_t i = 0; i < N; ++i)
    if (text == QLatin1StringView(table[i])) return static_cast<int>(i);
  return -1;
}

// Takes an int so that -1, a box without a selection, is caught before the narrowing to uint8_t.
uint8_t Clamp(DtuParam p, int code) {
  if (code < 0 || code >= kDtuParamItemCount[p]) return kDefaultCode[p];
  return static_cast<uint8_t>(code);
}

}  // namespace

uint8_t DtuCodeFromText(DtuParam p, const QString& text) {
  int i = -1;
  switch (p) {
    case kWorkMode: i = IndexOf(kWorkModes, text); break;
    case kTransferMode: i = IndexOf(kTransferDigits, text); break;
    case kBaudRate: i = IndexOf(kBauds, text); break;
    case kDataBits: i = text == u"7" ? 0 : 1; break;
    case kCheckBit: i = IndexOf(kCheckBits, text); break;
    case kStopBits: i = IndexOf(kStopTexts, text); break;
    default: return 0;
  }
  return i < 0 ? kReadDefaultCode[p] : static_cast<uint8_t>(i);
}

DtuParamCodes DtuCodesFromReply(const Json::Value& root) {
  static const char* const kFields[] = {"workModule", "isRtu", "baudRate", "dataBit", "checkBit", "stopBit"};
  DtuParamCodes codes{};
  for (int p = 0; p < kDtuParamCount; ++p)
    codes[p] = DtuCodeFromText(static_cast<DtuParam>(p), ReadText(root, kFields[p]));
  return codes;
}

DtuParamWire DtuWireFromCodes(const DtuParamCodes& codes) {
  DtuParamWire w;
  w.workModule = QString::fromLatin1(kWorkModes[Clamp(kWorkMode, codes[kWorkMode])]);
  w.isRtu = QString::fromLatin1(kTransferWords[Clamp(kTransferMode, codes[kTransferMode])]);
  w.baudRate = QString::fromLatin1(kBauds[Clamp(kBaudRate, codes[kBaudRate])]);
  w.dataBit = Clamp(kDataBits, codes[kDataBits]) + 7;
  w.checkBit = Clamp(kCheckBit, codes[kCheckBit]);
  w.stopBit = Clamp(kStopBits, codes[kStopBits]) + 1;
  return w;
}

int DtuSelectionForCode(DtuParam p, int code) {
  switch (p) {
    case kWorkMode: return code >= 1 && code <= 3 ? code : 0;
    // A code out of range selects item 1, whereas an unknown reply text has already become code 0
    // and selects item 0.
    case kTransferMode: return code == 0 || code == 2 ? code : 1;
    case kBaudRate: return code >= 0 && code <= 6 ? code : 3;
    case kDataBits: return code == 0 ? 0 : 1;
    case kCheckBit: return code == 1 || code == 2 ? code : 0;
    case kStopBits: return code == 1 ? 1 : 0;
    default: return 0;
  }
}

uint8_t DtuCodeFromSelection(DtuParam p, int selection) { return Clamp(p, selection); }

}  // namespace cloud
