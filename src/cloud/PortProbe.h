#pragma once
// Port selection of a DTU: which register names the model of a port's
// device, the protocol texts of a port, and the decoding of the tunnelled
// reply to the one-register read of that model register.

#include <QString>

#include <cstdint>
#include <vector>

namespace cloud {

// "627" for the inverters (QX71, RM44, RW18, QA2, QB4H, QB4L), "296" for the
// servo drives (VT31, VT31-E, VN26), "E00" for the PLCs (DVP, JT5, PK21,
// PK23, PK25, PK40); empty for any other model name.
QString ModelRegisterTextFor(const QString& modelName);

// The protocol of the port list's column ("ASCII", "RTU", "TCP") as the
// requests carry it: "false", "true", "tcp"; "true" for anything else.
QString ProtocolTextFor(const QString& protocolName);
// The same as g_ProtocolMode: 0 ASCII, 1 RTU, 2 TCP; 1 for anything else.
uint8_t ProtocolModeFor(const QString& protocolName);

// The model code of a model-register value, by the identification table
// Device Connect uses as well: 21001-22999 2; 11000-11029 or 11500-11599 0;
// 11030-11149 1; 7000 and above 200; 1-499 101; 500-999 102; 2000-2999 100;
// 3000-3499 103; 3500-3999 104; 4000-5000 105; 5600-5699 107; anything else
// 500 (the first matching line decides).
uint16_t ModelCodeFromRegisterValue(uint32_t value);

// Longest frame text taken from an answer (in bytes).
inline constexpr std::size_t kMaxProbeFrame = 1024;

// The frame bytes of a tunnelled answer's "msg": the hex digit pairs that
// start six characters after the first "Recv>" (at the sixth character
// without one) up to the end, trailing blanks and line ends ignored; an odd
// last digit is ignored. False when a pair is not two hex digits or the
// frame is longer than kMaxProbeFrame.
bool FrameBytesOf(const QString& msg, std::vector<uint8_t>& out);

enum class ProbeStatus {
  Ok,
  CheckFailed,  // "校验出错！": not a frame of the protocol, or its CRC or LRC is wrong
  CommFailed,   // "通讯失败！": a checked frame that is not a one-register read reply (exception replies too)
};

struct ModelProbe {
  ProbeStatus status = ProbeStatus::CheckFailed;
  uint16_t value = 0;          // the register value when Ok
  std::vector<uint8_t> reply;  // the decoded reply (station, function, count, data) when checked
};

// Decodes the answer to the one-register read of a model register.
// `protocolMode` 0: the bytes are the characters of a Modbus ASCII frame
// (':' digits, LRC, CR LF); anything else: an RTU frame with its CRC. Both
// must carry function 3 with one register (byte count 2) to give a value.
ModelProbe DecodeModelReply(const QString& msg, uint8_t protocolMode);

}  // namespace cloud
