#pragma once
// The six parameters of a DTU (work mode, transfer mode, baud rate, data
// bits, check bit, stop bits) as codes, their texts in the read answer and
// the values of the write request, and the selection rules of their boxes.

#include <QString>

#include <json/value.h>

#include <array>
#include <cstdint>

namespace cloud {

enum DtuParam : int { kWorkMode = 0, kTransferMode, kBaudRate, kDataBits, kCheckBit, kStopBits, kDtuParamCount };

using DtuParamCodes = std::array<uint8_t, kDtuParamCount>;

// The codes a settings dialog starts with: WIFI, RTU, 9600, 8 bits, no
// check, one stop bit.
inline constexpr DtuParamCodes kInitialDtuCodes{0, 1, 3, 1, 0, 0};

// Number of box items of each parameter.
inline constexpr std::array<int, kDtuParamCount> kDtuParamItemCount{4, 3, 7, 2, 3, 2};

// The code of a read text (first matching line; a text that matches no line
// gives 0, except the baud rate 3 and the data bits 1). Comparisons are exact.
uint8_t DtuCodeFromText(DtuParam p, const QString& text);

// The codes of a read answer's six text fields ("workModule", "isRtu",
// "baudRate", "dataBit", "checkBit", "stopBit").
DtuParamCodes DtuCodesFromReply(const Json::Value& root);

// What the write request carries for the codes: the work-mode and baud texts,
// the transfer-mode word ("false", "true", "tcp"), data bits code + 7, check
// bit code, stop bits code + 1. Codes out of range are taken as their default.
struct DtuParamWire {
  QString workModule, isRtu, baudRate;
  int dataBit = 8, checkBit = 0, stopBit = 1;
};
DtuParamWire DtuWireFromCodes(const DtuParamCodes& codes);

// The box item a code selects when the dialog sets its boxes up (codes out of
// range select the parameter's default item).
int DtuSelectionForCode(DtuParam p, int code);
// The code a box selection gives at a write (-1 = no selection, or a value
// out of range, gives the parameter's default).
uint8_t DtuCodeFromSelection(DtuParam p, int selection);

}  // namespace cloud
