/*
 * Reads a servo drive's system information into saved page texts and keeps the status page's scan
 * period setting. An update copies the saved texts, runs a model-dependent list of register reads
 * over the copy, and commits it to the global texts only if every read succeeded. The scan period
 * goes from typed text through a range check to the same global store. Both paths mark the project
 * modified only when a stored text really differs.
 */
#include "monitor/model/ServoSystemInfo.h"

#include "core/AppGlobals.h"
#include "core/NumberText.h"
#include "core/RuntimeFlags.h"
#include "project/ProjectStore.h"
#include "comm/CommMessages.h"
#include "platform/MessageService.h"

#include <cmath>
#include <vector>

namespace monitor {

namespace {

// Languages other than 0 and 1 give an empty string, not a fallback to either text.
QString Pick(uint8_t language, const char* zh, const char* en) {
  if (language == 0) return QString::fromUtf8(zh);
  if (language == 1) return QString::fromUtf8(en);
  return {};
}

struct EncoderName {
  const char* zh;
  const char* en;
};

constexpr EncoderName kModel2Encoders[] = {
    {"14芯编码器", "14 core encoder"},
    {"8芯编码器", "8 core encoder"},
};

// Indexed by the register value, so the order is fixed: value 4 is the 23-bit incremental encoder.
constexpr EncoderName kEncoders[] = {
    {"17位绝对值编码器", "17bit absolute value encoder"},
    {"14芯增量编码器", "14 core Incremental encoder"},
    {"旋转变压器编码器", "Resolver encoder"},
    {"17位增量编码器", "17bit incremental encoder"},
    {"23位增量编码器", "23bit incremental encoder"},
    {"8芯增量编码器", "8 core Incremental encoder"},
    {"23位绝对值编码器", "23bit absolute encoder"},
    {"无传感器编码器", "Sensorless encoder"},
};

constexpr EncoderName kOtherEncoder = {"其他类型编码器", "Other type encoder"};

constexpr const char* kModel2DriveNames[] = {"T2-401", "T2-751", "T2-102", "T2-122", "T2-182", "T2-302"};

// One read of the Update and the saved text it fills.
struct InfoStep {
  // Results are stored by this index, not by the order of the reads.
  int text;  // index into SystemInfoTexts
  uint16_t address;
  int count;
  std::function<std::optional<QString>(const comm::OpResult&)> format;
};

// The lambdas capture model and language by value, because the steps are run after this function
// has returned.
std::vector<InfoStep> InfoSteps(uint16_t model, uint8_t language) {
  auto version = [](const comm::OpResult& r) -> std::optional<QString> { return VersionText(r.Value(0)); };
  std::vector<InfoStep> steps = {
      {0, 0x0320, 1, version},  // software version
      {2, 0x034E, 1, version},  // FPGA version
      {3, DriveModelRegister(model), 1,
       [model](const comm::OpResult& r) -> std::optional<QString> { return DriveModelText(model, r.Value(0)); }},
      {4, 0x0000, 1, [](const comm::OpResult& r) -> std::optional<QString> { return QString::number(r.Value(0)); }},
      {5, EncoderRegister(model), 1,
       [model, language](const comm::OpResult& r) { return EncoderText(model, r.Value(0), language); }},
      // Encoder resolution: low word first, signed 32 bits.
      {6, 0x0268, 2,
       [](const comm::OpResult& r) -> std::optional<QString> {
         // The high word is widened to unsigned before the shift so that its top bit cannot
         // overflow a signed int. Words 0 and 2 give 2 x 65536 = 131072.
         const auto v = static_cast<int32_t>(static_cast<uint32_t>(r.Value(1)) << 16 | r.Value(0));
         return QString::number(v);
       }},
      {1, 0x034D, 1, version},  // C28 version
  };
  // Other models never read text 7, so it keeps whatever was saved before.
  if (model == 1) steps.push_back({7, 0x035C, 1, version});  // firmware-3 version
  return steps;
}

msg::Bilingual Info(const char* zh, const char* en) { return commtext::B(zh, en); }

}  // namespace

// The point goes after the first digit whatever the length: 105 becomes "1.05" and 5321 becomes
// "5.321".
QString VersionText(uint16_t value) {
  QString s = QString::number(value);
  s.insert(1, QLatin1Char('.'));
  return s;
}

// Register 0x0317 holds the drive model on model 2 but the encoder type on the others, so this
// choice and EncoderRegister's must be changed together.
uint16_t DriveModelRegister(uint16_t model) { return model == 2 ? 0x0317 : 0x0297; }
uint16_t EncoderRegister(uint16_t model) { return model == 2 ? 0x0319 : 0x0317; }

QString DriveModelText(uint16_t model, uint16_t value) {
  if (model == 2) {
    // Only the last three digits count: 3003 gives 3 and so "T2-102". Anything outside 1 to 6 gets
    // the default name below.
    const int k = value % 1000;
    if (k >= 1 && k <= 6) return QString::fromLatin1(kModel2DriveNames[k - 1]);
    return QStringLiteral("T2-201");
  }
  // The thousands digit selects the series and the rest is appended without leading zeros: 3075
  // gives "T3-75", and 1401 gives "S2-401" because series other than 2 and 3 share that prefix.
  const int series = value / 1000;
  const QString prefix = series == 2 ? QStringLiteral("T2-") : series == 3 ? QStringLiteral("T3-") : QStringLiteral("S2-");
  return prefix + QString::number(value % 1000);
}

std::optional<QString> EncoderText(uint16_t model, uint16_t value, uint8_t language) {
  // Returning nullopt rather than Pick's empty string lets ReadSystemInfo keep the earlier text
  // for such a language.
  if (language > 1) return std::nullopt;
  EncoderName name = kOtherEncoder;
  if (model == 2) {
    if (value < std::size(kModel2Encoders)) name = kModel2Encoders[value];
  } else if (value < std::size(kEncoders)) {
    name = kEncoders[value];
  }
  return Pick(language, name.zh, name.en);
}

QString UserModeText(uint8_t language) { return Pick(language, "用户模式", "User Mode"); }

QString HostStateText(bool connected, uint8_t language) {
  return connected ? Pick(language, "在线", "Online") : Pick(language, "离线", "Offline");
}

SystemInfoTexts SavedSystemInfo() {
  SystemInfoTexts t;
  for (int i = 0; i < kSystemInfoTextCount; ++i) t[static_cast<std::size_t>(i)] = g_SavedPageTexts[static_cast<std::size_t>(kSystemInfoFirstText + i)];
  return t;
}

// Works on its own copy and touches neither the globals nor the message box, so a failure halfway
// leaves `staged` exactly as it was passed in.
SystemInfoResult ReadSystemInfo(IRegisterReader& reader, const SystemInfoContext& context, SystemInfoTexts& staged) {
  SystemInfoTexts next = staged;
  for (const InfoStep& step : InfoSteps(context.model, context.language)) {
    // The connection is tested again before each read, so a loss stops the sequence early; without
    // a test function the drive counts as connected.
    if (context.connected && !context.connected()) return SystemInfoResult::NotConnected;
    const comm::OpResult r = reader.Read(ReadKind::Plain, step.address, step.count);
    if (!r.ok()) return SystemInfoResult::CommError;
    if (const std::optional<QString> text = step.format(r)) next[static_cast<std::size_t>(step.text)] = *text;
  }
  staged = next;
  return SystemInfoResult::Done;
}

// Compares text by text, so an update that finds the same values does not mark the project as
// modified.
bool CommitSystemInfo(const SystemInfoTexts& texts) {
  bool changed = false;
  for (int i = 0; i < kSystemInfoTextCount; ++i) {
    QString& saved = g_SavedPageTexts[static_cast<std::size_t>(kSystemInfoFirstText + i)];
    if (saved != texts[static_cast<std::size_t>(i)]) {
      saved = texts[static_cast<std::size_t>(i)];
      changed = true;
    }
  }
  if (changed) g_ProjectModified = 1;
  return changed;
}

msg::Bilingual SystemInfoMessage(SystemInfoResult result) {
  switch (result) {
    case SystemInfoResult::Done: return Info("系统信息已更新！", "System information has been updated!");
    case SystemInfoResult::NotConnected: return commtext::NoDtu();
    case SystemInfoResult::CommError: break;
  }
  return commtext::CommErrorCheck();
}

// The copy starts from the saved texts so that steps which are skipped or yield nothing write back
// their old value.
SystemInfoResult UpdateSystemInfo(IRegisterReader& reader, const SystemInfoContext& context) {
  SystemInfoTexts staged = SavedSystemInfo();
  const SystemInfoResult result = ReadSystemInfo(reader, context, staged);
  if (result == SystemInfoResult::Done) CommitSystemInfo(staged);
  msg::Say(context.language, SystemInfoMessage(result));
  return result;
}

// Rounding comes before the range check, so a value up to half a second below the minimum is still
// accepted. 2.5 becomes floor(3.0) = 3.
std::optional<int> ScanPeriodSeconds(const QString& text) {
  const std::optional<double> v = ParseNumberText(text);
  if (!v || !std::isfinite(*v)) return std::nullopt;
  // Half up on the value, as the word conversion rounds; the range is
  // checked before anything is narrowed.
  const double rounded = std::floor(*v + 0.5);
  if (rounded < kScanPeriodMin || rounded > kScanPeriodMax) return std::nullopt;
  return static_cast<int>(rounded);
}

ScanPeriodSetting::ScanPeriodSetting() : lastApplied_(g_SavedPageTexts[kScanPeriodText]) {}

// The text is stored as typed, not as the rounded number, so changing "2" to "2.0" counts as a
// modification. Nothing is changed when the text is refused.
bool ScanPeriodSetting::Accept(const QString& text) {
  if (!ScanPeriodSeconds(text)) return false;
  QString& saved = g_SavedPageTexts[kScanPeriodText];
  if (saved != text) {
    saved = text;
    g_ProjectModified = 1;
  }
  lastApplied_ = text;
  return true;
}

// Puts the last accepted text back in the store before the message shows; a page that redisplays
// the saved text then gets a value that was in force.
void ScanPeriodSetting::Refuse() {
  g_SavedPageTexts[kScanPeriodText] = lastApplied_;
  msg::Say(g_LanguageType.load(), Info(commtext::kScanPeriodRange.zh, commtext::kScanPeriodRange.en));
}

ScanPeriodSetting::ApplyResult ScanPeriodSetting::Apply(const QString& text, bool scanning) {
  if (!Accept(text)) {
    Refuse();
    return ApplyResult::Refused;
  }
  const uint8_t lang = g_LanguageType.load();
  // The new period is already stored at this point; the flag only selects the message and the
  // result, and a running scan is not touched here.
  if (scanning) {
    msg::Say(lang, Info(commtext::kSetRestartScan.zh, commtext::kSetRestartScan.en));
    return ApplyResult::AppliedAfterRestart;
  }
  msg::Say(lang, Info(commtext::kSetDone.zh, commtext::kSetDone.en));
  return ApplyResult::Applied;
}

std::optional<int> ScanPeriodSetting::StartPeriodMs(const QString& text) {
  if (!Accept(text)) {
    Refuse();
    return std::nullopt;
  }
  // The dereference cannot fail, because Accept has just parsed the same text. "2.5" gives 3
  // seconds, so 3000 ms.
  return *ScanPeriodSeconds(text) * 1000;
}

}  // namespace monitor
