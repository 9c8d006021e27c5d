#include "dtutool/core/DtuMessages.h"

#include "comm/core/CommTexts.h"
#include "dtutool/core/DtuGlobals.h"

namespace dtu::text {

namespace {

msg::Bilingual Info(const QString& zh, const QString& en) {
  msg::Bilingual b;
  b.zh = zh;
  b.en = en;
  return b;
}

msg::Bilingual Error(const QString& zh, const QString& en) {
  msg::Bilingual b = Info(zh, en);
  b.zhCaption = QStringLiteral("错误");
  return b;
}

}  // namespace

msg::Bilingual PortMissing() {
  return Error(QStringLiteral("指定的通讯口不存在"), QStringLiteral("Specified communication port does not exist!"));
}

msg::Bilingual PortBusy() {
  return Error(QStringLiteral("指定的通讯口已被其它任务占用!"),
               QStringLiteral("Specified communication port has been occupied by other tasks!"));
}

msg::Bilingual PortInitFailed() {
  return Error(QStringLiteral("初始化通讯口失败！请检查硬件以及通讯参数的设置。"),
               QStringLiteral("Failed to initialize the communication port! Please check the hardware as well as the "
                              "setting of communication parameters."));
}

msg::Bilingual Timeout() {
  return Error(QStringLiteral("通讯超时!请检查!"), QStringLiteral("Communication timeout!Please Check!"));
}

msg::Bilingual NotConnected() { return Info(QStringLiteral("请连接DTU！"), QStringLiteral("Please Connect With DTU!")); }

msg::Bilingual CommError() { return Info(QString::fromUtf8(commtext::kCommErrorCheck.zh), QString::fromUtf8(commtext::kCommErrorCheck.en)); }

msg::Bilingual ReadOk() { return Info(QStringLiteral("参数读取成功！"), QStringLiteral("Parameters read successfully!")); }

msg::Bilingual WriteOk() {
  return Info(QStringLiteral("参数设置成功,重启DTU生效！"),
              QStringLiteral("Parameter settings successfully,Restart DTU effect!"));
}

msg::Bilingual RebootOk() {
  return Info(QStringLiteral("DTU重启命令成功发送！"), QStringLiteral("DTU reboot command sent successfully!"));
}

msg::Bilingual WifiTooLong() {
  return Info(QStringLiteral("WIFI账户和WIFI密码合计不能超过39个字符！"),
              QStringLiteral("The WiFi account and the WiFi password together may not exceed 39 characters!"));
}

msg::Bilingual PasswordMalformed() {
  return Info(QStringLiteral("用户操作密码数据异常,请检查！"),
              QStringLiteral("The operation password must have 6 digits, please check!"));
}

msg::Bilingual PasswordOk() {
  return Info(QStringLiteral("用户操作密码设置成功！"), QStringLiteral("Operation password set successfully!"));
}

msg::Bilingual NoSerialPort() { return Info(QStringLiteral("本机没有串口！"), QStringLiteral("No serial port!")); }

msg::Bilingual PortOperationFailed() {
  return Info(QStringLiteral("通讯口操作失败！"), QStringLiteral("Serial port operation failed!"));
}

msg::Bilingual Connected() { return Info(QStringLiteral("连接成功！"), QStringLiteral(" Connect successfully!")); }

msg::Bilingual ManualMissing(const QString& path) {
  return Info(QStringLiteral("找不到用户使用手册：%1").arg(path), QStringLiteral("The user manual is missing: %1").arg(path));
}

msg::Bilingual ManualNotOpened(const QString& path) {
  return Info(QStringLiteral("无法打开用户使用手册：%1").arg(path),
              QStringLiteral("The user manual could not be opened: %1").arg(path));
}

int Say(const msg::Bilingual& b) { return msg::Say(g_ToolLanguage.load(), b); }

QString Tr(const QString& zh, const QString& en) { return g_ToolLanguage.load() == 0 ? zh : en; }

}  // namespace dtu::text
