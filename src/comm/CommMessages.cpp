/*
 * Maps numeric result codes to bilingual box texts and shows them in the current language. Each
 * lookup switch returns a TableEntry by value, and a code it does not know gives an empty entry,
 * so callers can hand any code to SayEntry without testing it first. Ready-made Bilingual texts go
 * through Say instead.
 */
#include "comm/CommMessages.h"

#include "core/AppGlobals.h"

namespace commtext {

TableEntry WriteResultMessage(int code) {
  switch (code) {
    case 1: return {kPortTimeout.zh, "错误", kPortTimeout.en};
    case 2: return {"不合法地址", "错误", "Illegal Address!"};
    case 5: return {"数据发送失败！", "错误", "Data transmission Failed!"};
    case 6:
    case 11:
    case 12:
    case 13: return {" 数据接收错误！", "错误", " Data receiving errors!"};
    case 7: return {"CRC校验错误!", "错误", "CRC check error!"};
    case 32: return {"系统锁定!", "提示", "System Lock!"};
    case 34: return {"不合法的数据!", "提示", "Illegal Data!"};
    case 35: return {"请先停止运行!", "提示", "Please Stop Run"};
    case 37: return {"密码错误!", "错误", "Password is Wrong"};
    case 48: return {"不合法功能代码!", "错误", "Irrational function code!"};
    case 49: return {"从机设备故障!", "错误", "Equipment failure!"};
    default: return {};
  }
}

// Not interchangeable with WriteResultMessage: code 36 has a text only here, 32 and 37 only there,
// and 35 is worded differently in the two.
TableEntry ServoWriteResultMessage(int code) {
  switch (code) {
    case 1: return {" 通讯超时！请检查！", "错误", " Communication timeout! Please Check!"};
    case 2: return {" 通讯错误！", "错误", " Communication Error!"};
    case 5: return {" 数据发送错误！", "错误", " Data transmission errors!"};
    case 6:
    case 11:
    case 12:
    case 13: return {" 数据接收错误！", "错误", " Data receiving errors!"};
    case 7: return {" 校验失败！", "错误", " Check error!"};
    case 34: return {" 数据超限！", "错误", " Data overrun!"};
    case 35: return {" 需要去使能后下载！", "错误", " need to be able to download!"};
    // The trailing false clears `prefixed`, so SayEntry shows this text without the parameter
    // code.
    case 36: return {" 驱动器故障！", "提示", "Mechanical malfunction!", false};
    case 38: return {" 无权限下载！", "错误", " No permission to download!"};
    default: return {};
  }
}

TableEntry IdentificationMessage(int code) {
  switch (code) {
    case 2: return {"不合法地址", "错误", "Illegal Address!"};
    case 32: return {"系统锁定!", "提示", "System Lock!"};
    case 34: return {"不合法的数据!", "提示", "Illegal Data!"};
    case 35: return {"请先停止运行!", "提示", "Please Stop Run!"};
    default: return {};
  }
}

void Say(const msg::Bilingual& b, const QString& suffix) {
  if (suffix.isEmpty()) {
    msg::Say(g_LanguageType.load(), b);
    return;
  }
  // The suffix goes onto a copy, since `b` belongs to the caller.
  msg::Bilingual s = b;
  s.zh += suffix;
  s.en += suffix;
  msg::Say(g_LanguageType.load(), s);
}

void SayEntry(const TableEntry& e, const QString& prefix) {
  if (!e.zh) return;
  msg::Bilingual b = B(e.zh, e.en, e.zhCaption);
  // No separator is added: prefix "F101" gives "F101 Check error!" only because that text begins
  // with a space.
  if (e.prefixed) {
    b.zh = prefix + b.zh;
    b.en = prefix + b.en;
  }
  msg::Say(g_LanguageType.load(), b);
}

}  // namespace commtext
