/*
 * Keeps a growing record of terminal samples and supplies the rules around it: decoding two
 * register bytes into one bit word, ending the polling after repeated failures, checking the typed
 * period, and naming and timing the saved files. A poll result goes through IoPollFailures first;
 * a good one is decoded by DecodeIoTerminals and can then be appended to IoTraceStore. The store
 * keeps bits and times in two parallel vectors, which must stay equally long. The remaining
 * functions hold no state and depend on their arguments alone.
 */
#include "scope/core/IoTrace.h"

#include "scope/core/ScopeTexts.h"

#include <QDateTime>

#include <algorithm>

namespace scope {

const std::array<const char*, kIoChannels> kIoChannelNames = {"OP1", "OP2", "OP3", "OP4", "OP5", "OP6",
                                                              "OP7", "OP8", "DO1", "DO2", "RLY"};

const std::array<std::array<uint8_t, 3>, kIoChannels> kIoDefaultColours = {{
    {255, 0, 0},
    {0, 255, 0},
    {0, 0, 255},
    {95, 158, 160},
    {210, 105, 30},
    {255, 127, 0},
    {127, 0, 255},
    {0, 225, 128},
    {77, 88, 222},
    {255, 0, 128},
    {0, 128, 255},
}};

// The input byte fills bits 0..7 as it is; the outputs are then placed at fixed bits 8, 9 and 10,
// whatever order the model reports them in. For example, outputsLow 1 sets bit 8 (DO1), but on
// model 200 it sets bit 10 (RLY).
IoBits DecodeIoTerminals(uint8_t inputsLow, uint8_t outputsLow, uint16_t model) {
  IoBits bits = inputsLow;
  const unsigned o = outputsLow;
  unsigned do1 = o & 1u, do2 = o >> 1 & 1u, relay = o >> 2 & 1u;
  if (model == 200) {
    relay = o & 1u;
    do1 = o >> 1 & 1u;
    do2 = o >> 2 & 1u;
  }
  bits |= static_cast<IoBits>(do1 << 8 | do2 << 9 | relay << 10);
  return bits;
}

IoTraceStore::IoTraceStore() { channelOn.fill(1); }

// Drops the samples only; channelOn keeps the user's choice of shown channels.
void IoTraceStore::Reset() {
  bits_.clear();
  times_.clear();
}

bool IoTraceStore::Append(IoBits bits, int64_t time) {
  if (Full()) return false;
  bits_.push_back(bits);
  times_.push_back(time);
  return true;
}

void IoTraceStore::Assign(std::vector<IoBits> bits, std::vector<int64_t> times) {
  bits_ = std::move(bits);
  times_ = std::move(times);
  // Time(i) is read for indexes below Count(), which looks at bits_ alone. A short list of times
  // is therefore filled up with 0 and a long one cut.
  times_.resize(bits_.size());
}

// The count stays after a Timeout, so further failures give Timeout again until a good poll or
// Reset() sets it to 0.
IoPollFailures::Outcome IoPollFailures::OnPoll(bool ok) {
  if (ok) {
    count_ = 0;
    return Outcome::Sample;
  }
  ++count_;
  return count_ >= 3 ? Outcome::Timeout : Outcome::Retry;
}

msg::Bilingual IoTimeoutText() { return ScopeText("通讯超时，请检查", "Communication timeout! Please Check it!"); }

msg::Bilingual IoStoreFullText() {
  return ScopeText("IO示波器存储已满（1000000点），采样已停止！",
                   "The IO trace memory is full (1000000 samples), sampling has stopped!");
}

msg::Bilingual IoNoChannelText() { return ScopeText("请选择通道!", "Please Select channel!"); }

msg::Bilingual IoTcpRefusedText() {
  return ScopeText("IO示波器需要本地串口通讯，请在通讯设置中选择RTU或ASCII模式！",
                   "The IO trace needs the local serial link; please choose RTU or ASCII in the communication "
                   "settings!");
}

IoPeriodCheck CheckIoPeriod(const QString& text, uint32_t current) {
  IoPeriodCheck out;
  // Even when the text is refused, the returned period lies within the limits.
  out.period = ClampIoPeriod(current);
  const QString t = text.trimmed();
  bool digits = !t.isEmpty();
  for (QChar c : t) digits = digits && c >= u'0' && c <= u'9';
  if (!digits) {
    out.refused = true;
    out.message = ScopeText("请输入一个正整数。", "Please enter a positive integer.");
    return out;
  }
  // Digits only: anything longer than ten digits is far out of range.
  const int64_t v = t.size() > 10 ? INT64_MAX : t.toLongLong();
  out.period = ClampIoPeriod(v);
  // A changed value means the number was out of range: "1500" gives period 1000 and is refused,
  // while "0200" parses to 200 and is accepted.
  if (static_cast<int64_t>(out.period) != v) {
    out.refused = true;
    out.message = ScopeText("请输入一个 50 至 1000 之间的整数。", "Please enter an integer between 50 and 1000.");
  }
  return out;
}

uint32_t ClampIoPeriod(int64_t period) {
  return static_cast<uint32_t>(std::clamp<int64_t>(period, kIoMinPeriodMs, kIoMaxPeriodMs));
}

IoScrollRange IoScrollRangeOf(std::size_t count) {
  IoScrollRange r;
  // 99 samples give maximum 0 and a disabled bar, 250 give 2.
  r.maximum = static_cast<int>(count / kIoSamplesPerPage);
  r.enabled = r.maximum != 0;
  return r;
}

namespace {

// An empty `exists` accepts the first name. The search is bounded: after 999999 taken names,
// number 1000000 is returned without asking.
QString NumberedName(const QString& stem, const std::function<bool(const QString&)>& exists) {
  constexpr int kLast = 1000000;
  for (int n = 1; n < kLast; ++n) {
    const QString name = stem + QString::number(n) + QStringLiteral(".iovog");
    if (!exists || !exists(name)) return name;
  }
  return stem + QString::number(kLast) + QStringLiteral(".iovog");
}

}  // namespace

QString IoTraceSaveName(uint8_t language, const std::function<bool(const QString&)>& exists) {
  return NumberedName(language == 1 ? QStringLiteral("IO tracepicture") : QStringLiteral("IO示波器图片"), exists);
}

QString IoTraceAutoSaveName(uint8_t language, const std::function<bool(const QString&)>& exists) {
  return NumberedName(language == 1 ? QStringLiteral("IO Tracefile") : QStringLiteral("IO示波器图片文件"), exists);
}

std::optional<AutoSaveTimer> AutoSaveTimerOf(uint8_t interval) {
  switch (interval) {
    case 1: return AutoSaveTimer{29, 600000};
    case 2: return AutoSaveTimer{30, 1200000};
    case 3: return AutoSaveTimer{31, 2400000};
    case 4: return AutoSaveTimer{32, 3600000};
    default: return std::nullopt;
  }
}

int AutoSaveRadioOf(uint8_t interval) {
  switch (interval) {
    case 2: return 1193;
    case 3: return 1194;
    case 4: return 1195;
    default: return 1192;
  }
}

// Undoes AutoSaveRadioOf for intervals 1..4; a stored 0 comes back from the pair as 1.
uint8_t AutoSaveIntervalOfRadio(int radio) {
  switch (radio) {
    case 1193: return 2;
    case 1194: return 3;
    case 1195: return 4;
    default: return 1;
  }
}

QString IoTimeText(int64_t secondsSinceEpoch) {
  return QDateTime::fromSecsSinceEpoch(secondsSinceEpoch).toString(QStringLiteral("HH:mm:ss"));
}

}  // namespace scope
