/*
 * Builds the tool's messages as Chinese and English pairs and shows one in the language now set.
 * Texts taken from commtext and texts written here both go through Info, and Error adds the error
 * caption on top. The builders only return a value; nothing appears until it is passed to Say,
 * which reads g_ToolLanguage at that moment.
 */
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
msg::Bilingual Info(const commtext::Text& t) { return Info(t.Zh(), t.En()); }

// Changes the Chinese caption alone; the English one stays as Info left it, so in English an error
// has the same caption as a notice.
msg::Bilingual Error(const commtext::Text& t) {
  msg::Bilingual b = Info(t);
  b.zhCaption = QStringLiteral("错误");
  return b;
}

}  // namespace

msg::Bilingual PortMissing() { return Error(commtext::kPortMissing); }

msg::Bilingual PortBusy() { return Error(commtext::kPortBusy); }

msg::Bilingual PortInitFailed() { return Error(commtext::kPortInitFailed); }

msg::Bilingual Timeout() { return Error(commtext::kPortTimeout); }

msg::Bilingual NotConnected() { return Info(QStringLiteral("请连接DTU！"), QStringLiteral("Please Connect With DTU!")); }

msg::Bilingual CommError() { return Info(commtext::kCommErrorCheck); }

msg::Bilingual ReadOk() { return Info(QStringLiteral("参数读取成功！"), QStringLiteral("Parameters read successfully!")); }

msg::Bilingual WriteOk() {
  return Info(QStringLiteral("参数设置成功,重启DTU生效！"),
              QStringLiteral("Parameter settings successfully,Restart DTU effect!"));
}

msg::Bilingual RebootOk() {
  return Info(QStringLiteral("DTU重启命令成功发送！"), QStringLiteral("DTU reboot command sent successfully!"));
}

// 39 is written out in both texts, while the limit itself is kWifiTextRoom, 60 - 21; a change
// there has to be repeated here.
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

msg::Bilingual NoSerialPort() { return Info(commtext::kNoSerialPort); }

msg::Bilingual PortOperationFailed() { return Info(commtext::kPortFailed); }

msg::Bilingual Connected() { return Info(commtext::kConnectedAfterName); }

msg::Bilingual ManualMissing(const QString& path) {
  return Info(QStringLiteral("找不到用户使用手册：%1").arg(path), QStringLiteral("The user manual is missing: %1").arg(path));
}

msg::Bilingual ManualNotOpened(const QString& path) {
  return Info(QStringLiteral("无法打开用户使用手册：%1").arg(path),
              QStringLiteral("The user manual could not be opened: %1").arg(path));
}

msg::Bilingual StartedPortMissing(const QString& port) {
  msg::Bilingual b = Info(QStringLiteral("启动时指定的串口 %1 不存在！").arg(port),
                          QStringLiteral("The serial port %1 given at start does not exist!").arg(port));
  // Set by hand because Error takes only a commtext::Text, and this text has the port name filled
  // in.
  b.zhCaption = QStringLiteral("错误");
  return b;
}

int Say(const msg::Bilingual& b) { return msg::Say(g_ToolLanguage.load(), b); }

// Picks once, at the call: a text already handed out does not follow a later change of language.
QString Tr(const QString& zh, const QString& en) { return g_ToolLanguage.load() == 0 ? zh : en; }

}  // namespace dtu::text
