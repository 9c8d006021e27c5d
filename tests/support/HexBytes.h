#pragma once
// Bytes written as hex digits, blanks between them ignored: "01 03 00".
#include <QByteArray>
#include <cstdint>
#include <vector>

inline std::vector<uint8_t> HexBytes(const char* text) {
  const QByteArray b = QByteArray::fromHex(QByteArray(text).replace(' ', ""));
  return {b.begin(), b.end()};
}
