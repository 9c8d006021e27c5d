#pragma once
// The request lines the cloud stand-in logs for the program's register
// operations on the demo DTU (20240001), as the program sends them:
// addresses and values in upper-case hexadecimal, scanPort without leading
// zeros, writeCodes with four digits.

#include <string>

namespace testsupport {

// A read of `count` registers (function 3) from `address`, e.g. "80D".
inline std::string ScanRead(int port, const char* address, int count = 1) {
  return "GET /orvan/scanPort dtuId=20240001&portId=" + std::to_string(port) +
         "&isRead=true&dataType=10&isRtu=true&address=" + address + "&length=" + std::to_string(count);
}
// A single register write (function 6) of `value`, e.g. "BEA".
inline std::string ScanWrite(int port, const char* address, const char* value) {
  return "GET /orvan/scanPort dtuId=20240001&portId=" + std::to_string(port) +
         "&isRead=false&dataType=16&isRtu=true&address=" + address + "&length=" + value;
}
// A block write from `address` ("080D") of the words `values`
// ("0037,0039").
inline std::string WriteCodes(int port, const char* address, const char* values) {
  return "GET /orvan/writeCodes dtu=20240001&port=" + std::to_string(port) + "&address=" + address + "&value=" + values;
}

}  // namespace testsupport
