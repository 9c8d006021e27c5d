#pragma once
// The bilingual texts of the drive communication, verbatim, with the
// Chinese caption of each box ("提示" unless the text says otherwise). The
// English box always reads "Remind".

#include "comm/core/CommTexts.h"
#include "platform/MessageService.h"

#include <QString>

namespace commtext {

inline msg::Bilingual B(const char* zh, const char* en, const char* zhCaption = "提示") {
  return msg::MakeBilingual(QString::fromUtf8(zh), QString::fromUtf8(en), zhCaption);
}
inline msg::Bilingual B(Text text, const char* zhCaption = "提示") { return B(text.zh, text.en, zhCaption); }

// Guards and exchange failures of the register operations.
inline msg::Bilingual TypeMismatch() { return B("当前工程与驱动器类型不匹配！", "The current project does not match the drive type!"); }
inline msg::Bilingual NoDtu() { return B(kConnectDrive); }
inline msg::Bilingual Unreachable() { return B(kCloudUnreachable); }
inline msg::Bilingual Unreadable() { return B(kCloudUnreadable); }
inline msg::Bilingual CheckError() { return B(kCheckError); }
inline msg::Bilingual ReadRefused() { return B("通讯异常，请重试！", "Communication failed!"); }
inline msg::Bilingual CommFailed() { return B(kCommFailed); }
inline msg::Bilingual BlockRefusedTransfer() { return B("网络异常，请重试！", "Communication failed!"); }
inline msg::Bilingual CommError() { return B(kCommError, "错误"); }

// Serial port.
inline msg::Bilingual PortMissing() { return B(kPortMissing, "错误"); }
inline msg::Bilingual PortBusy() { return B(kPortBusy, "错误"); }
inline msg::Bilingual PortInitFailed() { return B(kPortInitFailed, "错误"); }
inline msg::Bilingual SerialClosed() { return B("串口已关闭！请检查！", "Serial closed! Please check it!", "错误"); }
inline msg::Bilingual StreamTimeout() { return B("通讯超时！请检查！", "Communication timeout! Please check it!", "错误"); }

// Device Connect and the run commands.
inline msg::Bilingual StopScopeFirst() { return B(kStopScope); }
inline msg::Bilingual StopMonitorFirst() { return B(kStopMonitoring); }
inline msg::Bilingual ExitIoForceFirst() { return B(kExitIoForce); }
inline msg::Bilingual LogInFirst() { return B(kLogInFirst); }
inline msg::Bilingual FirstConnection() {
  return B("首次连接,请进入DTU设置界面操作！", "The first connection, please enter the DTU setting interface!");
}
inline msg::Bilingual DtuIdAbnormal() { return B(kDtuIdAbnormal); }
inline msg::Bilingual ConnectionFailed() { return B(kConnectionFailed); }
inline msg::Bilingual ConnectSucceeded() { return B(kDeviceConnected); }
inline msg::Bilingual DeviceNotRecognized() { return B(kDeviceNotRecognized); }
inline msg::Bilingual StopOtherOperation() { return B(kStopOtherOperation); }
inline msg::Bilingual CommErrorCheck() { return B(kCommErrorCheck); }
inline msg::Bilingual StopSent() { return B("停机指令已发送！", "The Stop command has been sent!"); }
inline msg::Bilingual F201Invalid() { return B(kF201Invalid); }
inline msg::Bilingual ServoNotEnabled() { return B("伺服未使能！", "Servo not enable!"); }
inline msg::Bilingual ResetSent() { return B("复位指令已发送！", "The Reset command has been sent!"); }
inline msg::Bilingual FaultResetSent() { return B(kFaultResetSent); }
inline msg::Bilingual RestartSent() { return B("重启指令已发送！", "The Restart command has been sent!"); }
inline msg::Bilingual RunSent() { return B("运行指令已发送！", "The Run command has been sent!"); }
inline msg::Bilingual F200Invalid() { return B(kF200Invalid); }

// One entry of a write result table: the message of a result code.
struct TableEntry {
  const char* zh = nullptr;  // nullptr: the code has no message
  const char* zhCaption = "提示";
  const char* en = nullptr;
  bool prefixed = true;      // shown after the parameter code (OpOptions::paramCode)
};

// g_WriteResultMessages (WriteRegister): codes 1 to 49.
TableEntry WriteResultMessage(int code);
// g_ServoWriteResultMessages (WriteServoRegister): codes 1 to 38.
TableEntry ServoWriteResultMessage(int code);
// Messages of the mapped identification read: 2, 32, 34, 35.
TableEntry IdentificationMessage(int code);

// Shows `b` in the current language with `suffix` after both texts.
void Say(const msg::Bilingual& b, const QString& suffix = {});
// Shows a table entry (nothing for an entry without a message), with
// `prefix` in front of a prefixed entry's texts.
void SayEntry(const TableEntry& e, const QString& prefix);

}  // namespace commtext
