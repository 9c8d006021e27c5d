/*
 * Holds the user-visible texts of the long transfers as Chinese and English pairs, chosen by
 * result code or file status. Most functions just build a pair and leave the choice of language to
 * whoever shows it. ShowTransferError picks the language itself at the moment of display, and the
 * animation texts are picked by the language passed in.
 */
#include "comm/transfer/TransferMessages.h"

#include "core/AppGlobals.h"
#include "comm/CommMessages.h"

namespace comm {

using commtext::B;

// Codes 3 and 4 share one text. A code without a case of its own, such as 2 or a negative one,
// gets the general communication error, so a new code still shows something until it has its own
// case.
msg::Bilingual TransferErrorMessage(int code) {
  switch (code) {
    case 0: return {};
    case 1: return B("通讯超时！", "Communication timeout!");
    case 3:
    case 4: return B("设备响应错误，通讯失败！", "The equipment response error,Communication Failed!");
    case 5: return B(commtext::kSendError, "错误");
    case 6:
      return B("计算机接收数据错误，通讯失败！\r\n请请检查通讯口、通讯线路或者重新启动计算机。",
               "The Computer receiving data error,Communication Failed!\r\n Please check the communication port & the "
               "communication line or restart your computer.");
    case 7: return B("接收数据CRC校验错误，通讯失败！", "The CRC Check of received data is error,Communication Failed!");
    case 11:
      return B("接收数据帧错误或者奇偶校验错误，通讯失败！",
               "The Parity Check of received data is error,Communication Failed!");
    case 13:
      return B(commtext::kPortNotOpenTransfer, "错误");
    case 15:
      return B("设备硬件版本不匹配，请更新固件！",
               "The equipment hardware version does not match,Please update the firmware!");
    case 17: return B("设备正在运行，请停机后再下载！", "The equipment is running, please stop and then download!");
    case 18:
      return B("PLC程序文件路径为空,请先选择程序文件！", "PLC program file path is empty, please select the program file");
    case 19: return B("PLC程序文件无法访问！", "PLC program file cannot be accessed!");
    default: return B("通讯异常！", "Communication Error!");
  }
}

void ShowTransferError(int code) {
  // Code 0 has an empty pair, so leaving here avoids a box without text.
  if (code == 0) return;
  msg::Say(g_LanguageType.load(), TransferErrorMessage(code));
}

namespace transfertext {

msg::Bilingual DownloadSucceeded() { return B(commtext::kDownloadDone); }
msg::Bilingual RestoreSucceeded() { return B("参数还原成功!", "Parameters restore successfully!"); }
msg::Bilingual BackupSucceeded() { return B("参数备份成功！", "Parameters backup successfully!"); }
msg::Bilingual BackupDataBad() { return B("备份数据异常！", "Backup data exception!"); }

msg::Bilingual DataModelMismatch(const QString& name) {
  msg::Bilingual b = B("数据和工程类型不匹配！当前数据属于%s,请选择相应工程进行匹配！",
                       "Data and project types do not match! The current data belongs to %s, please choose the "
                       "project to match!");
  // QString::arg fills numbered markers such as %1 and would leave %s standing, so the name is put
  // in by replace, once for each language.
  b.zh.replace(QStringLiteral("%s"), name);
  b.en.replace(QStringLiteral("%s"), name);
  return b;
}

msg::Bilingual CamFileReadFailed() { return B("数据文件读取失败！", "Data file read failed!"); }
msg::Bilingual CamFileOverflow() { return B("数据文件读取溢出！", "Data file data read overflow!"); }

msg::Bilingual CamFileBadLine(int line) {
  msg::Bilingual b = B("数据文件第%1行格式错误，下载已取消！", "Data file line %1 format error, download cancelled!");
  b.zh = b.zh.arg(line);
  b.en = b.en.arg(line);
  return b;
}

msg::Bilingual ImageFileRefused(HexFileStatus status) {
  switch (status) {
    case HexFileStatus::NotHex:
      return B("数据文件含有非十六进制字符，下载已取消！",
               "The data file holds a character that is not a hexadecimal digit, download cancelled!");
    case HexFileStatus::PartialWord:
      return B("数据文件长度不是4的整数倍，下载已取消！",
               "The data file length is not a multiple of 4, download cancelled!");
    case HexFileStatus::TooLarge:
      return B("数据文件超出驱动器存储区，下载已取消！",
               "The data file exceeds the drive's memory area, download cancelled!");
    // A status without a text of its own ends here, with the same words as CamFileReadFailed.
    default: return B("数据文件读取失败！", "Data file read failed!");
  }
}

AnimationTexts RestoreAnimation(uint8_t language) {
  // Language 1 gives English and every other value Chinese. The three texts differ just in their
  // one, two or three dots, so showing them in turn makes the dots move.
  if (language == 1)
    return {QStringLiteral("Data restoring, please wait."), QStringLiteral("Data restoring, please wait.."),
            QStringLiteral("Data restoring, please wait...")};
  return {QStringLiteral("数据还原中,请等待."), QStringLiteral("数据还原中,请等待.."),
          QStringLiteral("数据还原中,请等待...")};
}

AnimationTexts BackupAnimation(uint8_t language) {
  // Same language rule and same dot pattern as RestoreAnimation.
  if (language == 1)
    return {QStringLiteral("Data backuping, please wait."), QStringLiteral("Data backuping, please wait.."),
            QStringLiteral("Data backuping, please wait...")};
  return {QStringLiteral("数据备份中,请等待."), QStringLiteral("数据备份中,请等待.."),
          QStringLiteral("数据备份中,请等待...")};
}

}  // namespace transfertext

}  // namespace comm
