#pragma once
// Result codes of every drive operation: 0 is success; the callers test for
// 0 and otherwise show the operation's message or sum up a transfer.

namespace rc {

inline constexpr int kOk = 0;
inline constexpr int kNoReply = 1;           // no character arrived after a serial send
inline constexpr int kFailed = 2;            // guard, unreadable answer, "result" false, wrong reply, exception 2
inline constexpr int kSendFailed = 5;        // the serial send failed or did not finish
inline constexpr int kReadFailed = 6;        // the serial read failed
inline constexpr int kCheckError = 7;        // CRC or LRC wrong (also servo exception 0)
inline constexpr int kOpenFailed = 8;        // the COM port failed to open
inline constexpr int kLineError = 11;        // parity, framing or mode error
inline constexpr int kOverflow = 12;         // more than 4096 bytes waiting
inline constexpr int kPortClosed = 13;       // the COM port is closed
inline constexpr int kDriveRunning = 17;     // the drive runs where a transfer needs it stopped
inline constexpr int kSystemLock = 32;       // inverter exception 4
inline constexpr int kException5 = 33;       // inverter exception 5
inline constexpr int kIllegalData = 34;      // exception 3; servo exception 2
inline constexpr int kStopFirst = 35;        // drive running / servo must be disabled first
inline constexpr int kServoFault = 36;       // servo exception 4 of the servo-on command
inline constexpr int kPasswordWrong = 37;    // exception 7
inline constexpr int kNoPermission = 38;     // servo exception 1
inline constexpr int kIllegalFunction = 48;  // model-200 exception 1
inline constexpr int kEquipmentFailure = 49; // model-200 exception 4
inline constexpr int kUnreachable = 80;      // the cloud server cannot be reached

}  // namespace rc
