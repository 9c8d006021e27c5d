#pragma once
// The servo status page's system information and scan period, free of
// widgets: the texts of the version, drive-model and encoder registers, the
// Update read (staged, committed only when every read succeeded), and the
// scan period check shared by Apply and Scan.

#include "monitor/model/RegisterReader.h"
#include "platform/MessageService.h"

#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

namespace monitor {

// The register value in decimal with "." after its first character
// (123 -> "1.23", 5 -> "5.").
QString VersionText(uint16_t value);

// Registers of the drive model and the encoder type, by device model code.
uint16_t DriveModelRegister(uint16_t model);  // 0x0317 on model 2, else 0x0297
uint16_t EncoderRegister(uint16_t model);     // 0x0319 on model 2, else 0x0317

// The drive-model text of the register value.
QString DriveModelText(uint16_t model, uint16_t value);
// The encoder text of the register value in the language; nullopt for a
// language other than 0 or 1 (the text is then left as it was).
std::optional<QString> EncoderText(uint16_t model, uint16_t value, uint8_t language);

// "用户模式" / "User Mode", and the host state "在线" / "Online" or "离线" /
// "Offline"; empty for another language value.
QString UserModeText(uint8_t language);
QString HostStateText(bool connected, uint8_t language);

// The eight saved texts of the system information, g_SavedPageTexts[92..99]:
// software, C28, FPGA version, drive model, motor model, encoder type,
// encoder resolution, firmware-3 version.
inline constexpr int kSystemInfoFirstText = 92;
inline constexpr int kSystemInfoTextCount = 8;
using SystemInfoTexts = std::array<QString, kSystemInfoTextCount>;
SystemInfoTexts SavedSystemInfo();

enum class SystemInfoResult {
  Done,          // all read and committed; "系统信息已更新！"
  NotConnected,  // "请连接驱动器！"; nothing committed
  CommError,     // after the read's own boxes "通讯错误，请检查！"; nothing committed
};

struct SystemInfoContext {
  uint16_t model = 0;
  uint8_t language = 0;
  // Tested before each read; without one the drive counts as connected.
  std::function<bool()> connected;
};

// Reads the system information (seven reads, eight with model code 1) with
// the plain read, in the page's order, into a staged copy of the saved
// texts. Only when every read succeeded are the texts committed; the project
// is marked modified when one of them changed. Shows the messages.
SystemInfoResult UpdateSystemInfo(IRegisterReader& reader, const SystemInfoContext& context);

// Update in two halves, for a worker. The reads alone, into `staged` (a
// copy of the saved texts taken on the UI thread): no message of the
// page's own, nothing committed; `staged` holds every text only on Done.
SystemInfoResult ReadSystemInfo(IRegisterReader& reader, const SystemInfoContext& context, SystemInfoTexts& staged);
// Commits the texts (UI thread); the project is marked modified when one
// changed. True when one changed.
bool CommitSystemInfo(const SystemInfoTexts& texts);
// "系统信息已更新！", "请连接驱动器！" or "通讯错误，请检查！".
msg::Bilingual SystemInfoMessage(SystemInfoResult result);

// The system-information edits, in the order of the saved texts.
inline constexpr std::array<int, kSystemInfoTextCount> kSystemInfoEdits = {1727, 2197, 1729, 1731,
                                                                          1730, 1732, 1733, 2463};
// The user-mode and host-state edits.
inline constexpr int kUserModeEdit = 1734;
inline constexpr int kHostStateEdit = 1735;
// The scan period edit.
inline constexpr int kScanPeriodEdit = 2557;

// The scan period, g_SavedPageTexts[105], in seconds 5..3600.
inline constexpr int kScanPeriodText = 105;
inline constexpr int kScanPeriodMin = 5;
inline constexpr int kScanPeriodMax = 3600;

// Seconds of a period text: a number rounded half up to an integer, in
// 5..3600; nullopt for any other text (empty, not a number, out of range).
std::optional<int> ScanPeriodSeconds(const QString& text);

class ScanPeriodSetting {
 public:
  // Page set-up: the saved text is the last applied one.
  ScanPeriodSetting();

  enum class ApplyResult { Refused, Applied, AppliedAfterRestart };
  // Apply: a valid text is saved (and becomes the last applied text) with
  // "设置成功！", or while scanning "设置成功，重启扫描功能生效！"; any other
  // text restores the last applied text with the range message.
  ApplyResult Apply(const QString& text, bool scanning);

  // Scan: the period in ms of a valid text, which is saved as Apply saves
  // it (without a message); any other text is refused as Apply refuses it
  // (range message, last applied text restored) and gives nullopt.
  std::optional<int> StartPeriodMs(const QString& text);

  const QString& lastApplied() const { return lastApplied_; }

 private:
  bool Accept(const QString& text);
  void Refuse();

  QString lastApplied_;
};

}  // namespace monitor
