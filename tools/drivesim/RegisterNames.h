#pragma once
// Addresses of the registers the simulated drives act on, the bits of the
// servo status word and the Modbus function codes, shared by the server,
// the behaviours, the processes and the oscilloscope.

#include <cstdint>

namespace drivesim::detail {

// Modbus function codes the drives answer.
inline constexpr uint8_t kFnReadCoils = 0x01;
inline constexpr uint8_t kFnReadDiscrete = 0x02;
inline constexpr uint8_t kFnReadInput = 0x04;
inline constexpr uint8_t kFnWriteCoil = 0x05;
inline constexpr uint8_t kFnWriteCoils = 0x0F;
inline constexpr uint8_t kFnWriteMultiple = 0x10;

// Servo registers with behaviour.
inline constexpr uint16_t kSrvInertiaType = 0x0008;     // Po008
inline constexpr uint16_t kSrvInertiaRatio = 0x000D;    // Po013, %
inline constexpr uint16_t kSrvScopeObjects = 0x0051;    // 0x0051-0x0054: object + 1
inline constexpr uint16_t kSrvCaptureTime = 0x0056;     // sample time, 100 µs; 0x0057 trigger object + 1, 0x0058 value, 0x0059 mode
inline constexpr uint16_t kSrvSpeedPrecision = 0x005A;  // stream speed objects: 0 = 0.1 rpm, 1 = 1 rpm
inline constexpr uint16_t kSrvCaptureState = 0x005D;    // write 0 arm, 1 stop; reads 1 when complete
inline constexpr uint16_t kSrvScopeEnable = 0x005E;     // 3 stream, 1 capture, 0 off
inline constexpr uint16_t kSrvCommand = 0x0063;
inline constexpr uint16_t kSrvEnable = 0x0064;          // Po100
inline constexpr uint16_t kSrvHomingStart = 0x007D;     // Po125 := 3
inline constexpr uint16_t kSrvTestMode = 0x0229;
inline constexpr uint16_t kSrvJogSpeed = 0x032D;
inline constexpr uint16_t kSrvAngleIdent = 0x0339;      // So-25
inline constexpr uint16_t kSrvOrigin = 0x0349;          // So-41
inline constexpr uint16_t kSrvCurrent = 0x0384;         // first word of the live status block
inline constexpr uint16_t kSrvBusVoltage = 0x0386;
inline constexpr uint16_t kSrvMotorSpeed = 0x0388;
inline constexpr uint16_t kSrvRelPosition = 0x038A;     // 0x038A-0x0391: four position counters
inline constexpr uint16_t kSrvDiLevels = 0x039B;
inline constexpr uint16_t kSrvDoLevels = 0x039D;
inline constexpr uint16_t kSrvStatus = 0x03B0;
inline constexpr uint16_t kSrvDoForce = 0x2778;
inline constexpr uint16_t kSrvDiForce = 0x2779;
inline constexpr uint16_t kSrvStreamBase = 0x2AF8;

inline constexpr uint16_t kStatusReady = 1u << 0;
inline constexpr uint16_t kStatusEnabled = 1u << 1;
inline constexpr uint16_t kStatusRotating = 1u << 2;
inline constexpr uint16_t kStatusSpeedReached = 1u << 3;
inline constexpr uint16_t kStatusInPosition = 1u << 4;
inline constexpr uint16_t kStatusFault = 1u << 6;
inline constexpr uint16_t kStatusHomed = 1u << 12;

// Inverter registers with behaviour.
inline constexpr uint16_t kInvTargetFreq = 0x010D;   // F113
inline constexpr uint16_t kInvJogFreq = 0x0118;      // F124
inline constexpr uint16_t kInvDirection = 0x0202;    // F202
inline constexpr uint16_t kInvIdentMethod = 0x0800;  // F800
inline constexpr uint16_t kInvOutputFreq = 0x1000;   // first word of the status block
inline constexpr uint16_t kInvRunState = 0x1005;
inline constexpr uint16_t kInvControl = 0x2000;
inline constexpr uint16_t kInvDo1 = 0x2005;  // DO1, DO2, RLY on (1) or off (0) at 0x2005-0x2007
inline constexpr uint16_t kInvScopeControl = 0x2100;
inline constexpr uint16_t kInvStreamOn = 0x2101;
inline constexpr uint16_t kInvCaptureTime = 0x2102;   // capture: sample time, µs; 0x2107 trigger object, 0x2108 value, 0x2109 mode
inline constexpr uint16_t kInvScopeObjects = 0x2103;  // 0x2103-0x2106
inline constexpr uint16_t kInvCaptureArm = 0x210A;    // write 1 arm; reads 0 when complete
inline constexpr uint16_t kInvStreamBase = 0x1300;
inline constexpr uint16_t kRunFault = 3;              // run state of a drive in fault

// Capture memory of the servos and inverters 100 and 106.
inline constexpr uint16_t kCaptureMemory = 11000;

}  // namespace drivesim::detail
