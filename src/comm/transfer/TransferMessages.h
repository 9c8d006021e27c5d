#pragma once
// The messages of the long transfers: the box of a transfer result code,
// the success messages, and the refusals of bad data files.

#include "comm/transfer/DataFiles.h"
#include "comm/transfer/ParamImageText.h"
#include "platform/MessageService.h"

#include <QString>

namespace comm {

// The message of a transfer result code; code 0 has none (empty texts).
msg::Bilingual TransferErrorMessage(int code);
// Shows it (nothing for 0; nothing for a language other than 0 and 1).
void ShowTransferError(int code);

namespace transfertext {
msg::Bilingual DownloadSucceeded();   // "参数下载成功!"
msg::Bilingual RestoreSucceeded();    // "参数还原成功!"
msg::Bilingual BackupSucceeded();     // "参数备份成功！"
msg::Bilingual BackupDataBad();       // "备份数据异常！"
msg::Bilingual DataModelMismatch(const QString& modelName);
msg::Bilingual CamFileReadFailed();   // "数据文件读取失败！"
msg::Bilingual CamFileOverflow();     // "数据文件读取溢出！"
msg::Bilingual CamFileBadLine(int line);
// The refusal of an image file by its status (NotHex, PartialWord, TooLarge).
msg::Bilingual ImageFileRefused(HexFileStatus status);
// The three animation texts of a restore and of a backup.
struct AnimationTexts {
  QString t1, t2, t3;
};
AnimationTexts RestoreAnimation(uint8_t language);
AnimationTexts BackupAnimation(uint8_t language);
}  // namespace transfertext

}  // namespace comm
