#pragma once
// The messages that many places show, each written once, in both languages
// (UTF-8). Where two places pair one Chinese text with different English
// texts, each pairing has its own name. Callers turn a text into their box
// or label form (msg::MakeBilingual, the lock table, the page engine).

namespace commtext {

struct Text {
  const char* zh = nullptr;
  const char* en = nullptr;
};

// Exchange failures.
inline constexpr Text kCommErrorCheck{"通讯错误，请检查！", "Communication Error!"};
inline constexpr Text kCommError{"通讯错误！", "Communication Error!"};

// The drive's state.
inline constexpr Text kConnectDrive{"请连接驱动器！", "Please Connect With drive!"};
// The triggered capture's wording of the same refusal.
inline constexpr Text kConnectServo{"请连接驱动器！", "Please Connect With Servo!"};
inline constexpr Text kDriveFault{"驱动器故障！", "Mechanical malfunction!"};

// Something else must stop first.
inline constexpr Text kStopScope{"请先停止示波器！", "Please stop the oscilloscope first!"};
inline constexpr Text kStopMonitoring{"请先停止监控扫描！", "Please stop status monitoring!"};
// The cloud configuration's and the PLC data monitor's wording.
inline constexpr Text kStopMonitoringShort{"请先停止监控扫描！", "Please stop monitoring!"};
inline constexpr Text kStopSystemMonitoring{"请先停止系统状态监控扫描！", "Please stop system status monitoring!"};
inline constexpr Text kExitIoForce{"请先退出IO强制模式！", "Please exit the IO enforcement mode!"};
inline constexpr Text kStopOtherOperation{"请先停止其他操作！", "Please stop other operation!"};

}  // namespace commtext
