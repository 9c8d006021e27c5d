#pragma once
// The messages that many places show, each written once, in both languages
// (UTF-8; Zh() and En() make a QString of either). Where two places pair one
// Chinese text with different English texts, each pairing has its own name.
// Callers turn a text into their box or label form (msg::MakeBilingual, the
// lock table, the page engine).

#include <QString>

namespace commtext {

struct Text {
  const char* zh = nullptr;
  const char* en = nullptr;
  QString Zh() const { return QString::fromUtf8(zh); }
  QString En() const { return QString::fromUtf8(en); }
};

// Exchange failures.
inline constexpr Text kCommErrorCheck{"通讯错误，请检查！", "Communication Error!"};
inline constexpr Text kCommError{"通讯错误！", "Communication Error!"};

// The drive's state.
inline constexpr Text kConnectDrive{"请连接驱动器！", "Please Connect With drive!"};
// The triggered capture's wording of the same refusal.
inline constexpr Text kConnectServo{"请连接驱动器！", "Please Connect With Servo!"};
// The servo pages' wordings (the jog page uses both).
inline constexpr Text kConnectServoPlease{"请连接驱动器！", "Connect Servo drive please!"};
inline constexpr Text kPleaseConnectServo{"请连接驱动器！", "Please connect Servo drive!"};
inline constexpr Text kDriveFault{"驱动器故障！", "Mechanical malfunction!"};
// The gantry page's wording.
inline constexpr Text kDriveFailure{"驱动器故障！", "Servo drive failure!"};

// Something else must stop first.
inline constexpr Text kStopScope{"请先停止示波器！", "Please stop the oscilloscope first!"};
inline constexpr Text kStopMonitoring{"请先停止监控扫描！", "Please stop status monitoring!"};
// The cloud configuration's and the PLC data monitor's wording.
inline constexpr Text kStopMonitoringShort{"请先停止监控扫描！", "Please stop monitoring!"};
inline constexpr Text kStopSystemMonitoring{"请先停止系统状态监控扫描！", "Please stop system status monitoring!"};
inline constexpr Text kExitIoForce{"请先退出IO强制模式！", "Please exit the IO enforcement mode!"};
inline constexpr Text kStopOtherOperation{"请先停止其他操作！", "Please stop other operation!"};

// Files and spreadsheets.
inline constexpr Text kImportDone{"导入成功！", "Import success!"};
inline constexpr Text kExportDone{"导出成功！", "Export success!"};
// The copy stick's wording.
inline constexpr Text kExportDoneStick{"导出成功！", "Data export successfully!"};
inline constexpr Text kExportEmpty{"导出数据为空!", "Export data is null!"};
inline constexpr Text kFileUnreadable{"无法访问目标文件！", "Unable to access the target file!"};
inline constexpr Text kFileUnreadableStick{"无法访问目标文件！", "Cannot access target file!"};
inline constexpr Text kFileWrongFormat{"文件格式错误，打开失败！", "Failed to open file format error!"};
inline constexpr Text kFileNotWritten{"生成文件失败！", "Generated files failed!"};
inline constexpr Text kFileNotWrittenStick{"生成文件失败！", "File generated failed!"};
inline constexpr Text kFileWrongPath{"文件路径错误！", "Wrong file path!"};
inline constexpr Text kFileWrongPathStick{"文件路径错误！", "File path error!"};
inline constexpr Text kFileNotReplaced{"覆盖文件时出错！", "Overlay file failure!"};
inline constexpr Text kSheetUnopened{"无法打开数据库!", "Cannot open database!"};
// Followed by what was wrong.
inline constexpr Text kSheetError{"数据库错误!", "Database error!"};
inline constexpr Text kProjectFileMissing{"该工程文件不存在！", "The project file does not exist!"};
inline constexpr Text kCodeTableUnread{"读取功能码信息失败!", "Read function code information failed!"};

// The cloud server.
inline constexpr Text kCloudUnreachable{"无法建立HTTP链接！", "Unable to create HTTP link!"};
inline constexpr Text kCloudUnreadable{"服务器数据解析错误！", "Server data parsing error!"};

}  // namespace commtext
