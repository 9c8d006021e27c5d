/*
 * Turns blocks of register words into the texts and lamp pictures of a status page. Refresh reads
 * the blocks in spec order, and Commit stores the words of a good read and reformats the fields of
 * that block. ShowLamps then derives the lamps from the stored words, so it has to run after the
 * commits. A stopped refresh goes through StopLamps instead and leaves the texts as they are. The
 * stored words and the failure count live on between refreshes until Reset clears them.
 */
#include "monitor/model/StatusEngine.h"

#include "core/RuntimeFlags.h"
#include "comm/CommMessages.h"

#include <algorithm>

namespace monitor {

namespace {

// Tests the index on both sides, so a field or lamp that points past its block reads 0 instead of
// memory outside the span.
uint16_t WordAt(std::span<const uint16_t> words, int i) {
  return i >= 0 && static_cast<std::size_t>(i) < words.size() ? words[static_cast<std::size_t>(i)] : 0;
}

bool HighFirst(WordOrder order, uint16_t model) {
  switch (order) {
    case WordOrder::HighFirst: return true;
    case WordOrder::LowFirst: return false;
    case WordOrder::HighFirstOnModel2: return model == 2;
  }
  // Reached for a value outside the enumeration, which is then treated as low word first.
  return false;
}

}  // namespace

int LampBitmap(Lamp lamp) {
  switch (lamp) {
    case Lamp::On: return 729;
    case Lamp::Off: return 730;
    case Lamp::Stopped: return 731;
    case Lamp::Alarm: return 732;
    case Lamp::BarOn: return 727;
    case Lamp::BarOff: return 728;
  }
  return 730;
}

// The state is clamped to the last row: with four rows, state 2 takes row 2, while states 3 and
// 200 both take row 3. An empty table or a column outside the row gives Off.
Lamp RunStateTable::At(uint8_t state, int column) const {
  if (rows.empty()) return Lamp::Off;
  const std::size_t row = std::min<std::size_t>(state, rows.size() - 1);
  const std::vector<Lamp>& r = rows[row];
  return column >= 0 && static_cast<std::size_t>(column) < r.size() ? r[static_cast<std::size_t>(column)] : Lamp::Off;
}

// The first entry for the model wins, so two entries for one model would not be merged. A model
// without an entry hides nothing.
std::vector<int> HiddenControls(const StatusPageSpec& spec, uint16_t model) {
  for (const ModelHidden& h : spec.hidden) {
    if (h.model == model) return h.controls;
  }
  return {};
}

bool ControlVisible(const StatusPageSpec& spec, int controlId, uint16_t model) {
  const std::vector<int> hidden = HiddenControls(spec, model);
  return std::find(hidden.begin(), hidden.end(), controlId) == hidden.end();
}

// Builds the value from its most significant word down. For a 32-bit field at word 0, the words
// 0x86A0, 0x0001 in low-first order are read as index 1, then index 0, giving 0x000186A0 = 100000;
// high-first order needs them the other way round. A width other than 32 or 64 counts as one word.
int64_t FieldValue(const StatusField& field, std::span<const uint16_t> words, uint16_t model) {
  const bool highFirst = HighFirst(field.order, model);
  const int n = field.bits == 64 ? 4 : field.bits == 32 ? 2 : 1;
  uint64_t raw = 0;
  for (int i = 0; i < n; ++i) {
    // i counts from the most significant word.
    const int index = highFirst ? field.word + i : field.word + (n - 1 - i);
    raw = raw << 16 | WordAt(words, index);
  }
  if (!field.isSigned) return static_cast<int64_t>(raw);
  // The sign sits in the top bit of the field's own width, so the value must be narrowed to that
  // width before it is widened. A 16-bit 0xFFFF becomes -1 here; without the narrowing it would
  // stay 65535.
  switch (n) {
    case 1: return static_cast<int16_t>(raw);
    case 2: return static_cast<int32_t>(static_cast<uint32_t>(raw));
    default: return static_cast<int64_t>(raw);
  }
}

// The integer division cuts the fraction before the text is rounded: 2048 gives 5001 and "5.00",
// 4095 gives 10000 and "10.00". The largest product, 65535 x 10000, still fits in 32 bits.
QString AnalogText(uint16_t raw) {
  const uint32_t q = static_cast<uint32_t>(raw) * 10000u / 4095u;
  return QString::asprintf("%.2f", q * 0.001);
}

QString FormatField(const StatusField& field, std::span<const uint16_t> words, uint16_t model) {
  const int64_t v = FieldValue(field, words, model);
  switch (field.format) {
    case ValueFormat::Integer: return QString::number(v);
    // Scaling happens in floating point after the sign was applied, so -15 with scale 0.1 and one
    // decimal shows "-1.5".
    case ValueFormat::Scaled: return QString::asprintf("%.*f", field.decimals, static_cast<double>(v) * field.scale);
    case ValueFormat::Analog: return AnalogText(static_cast<uint16_t>(v));
  }
  return {};
}

// With a limit of 6, five failures in a row return false and the sixth returns true. Clearing the
// count there gives a scan that is started again the full allowance.
bool FailureRule::OnFailure() {
  if (++count_ < stopAfter_) return false;
  count_ = 0;
  return true;
}

msg::Bilingual RefreshStopMessage(RefreshResult result) {
  switch (result) {
    case RefreshResult::NotConnected: return commtext::NoDtu();
    case RefreshResult::CommError: return commtext::CommErrorCheck();
    case RefreshResult::Shown: break;
  }
  return {};
}

// The spec is held by reference and must outlive the refresher. Reset fills the maps, so texts and
// lamps have an entry for each field and lamp before the first refresh.
StatusRefresher::StatusRefresher(const StatusPageSpec& spec, uint16_t model)
    : spec_(spec), model_(model), rule_(spec.policy.stopAfter) {
  Reset();
}

void StatusRefresher::Reset() {
  rule_.Reset();
  words_.assign(spec_.blocks.size(), {});
  for (std::size_t i = 0; i < spec_.blocks.size(); ++i) words_[i].assign(static_cast<std::size_t>(spec_.blocks[i].count), 0);
  texts_.clear();
  for (const StatusField& f : spec_.fields) texts_[f.editId] = QString();
  lamps_.clear();
  for (const StatusLamp& l : spec_.lamps) {
    // A lamp counts as a bar when either of its pictures is a bar, so terminal lamps start as a
    // grey bar and the others as a grey circle.
    const bool bar = l.whenSet == Lamp::BarOn || l.whenClear == Lamp::BarOff;
    lamps_[l.lampId] = bar ? Lamp::BarOff : Lamp::Off;
  }
}

QString StatusRefresher::Text(int editId) const {
  const auto it = texts_.find(editId);
  return it == texts_.end() ? QString() : it->second;
}

Lamp StatusRefresher::LampState(int lampId) const {
  const auto it = lamps_.find(lampId);
  return it == lamps_.end() ? Lamp::Off : it->second;
}

uint16_t StatusRefresher::Word(int block, int word) const {
  if (block < 0 || static_cast<std::size_t>(block) >= words_.size()) return 0;
  return WordAt(words_[static_cast<std::size_t>(block)], word);
}

// The block index must be valid, as it is not tested here. Fields of other blocks keep their
// texts, which lets a page show its blocks one at a time.
void StatusRefresher::Commit(int block, std::vector<uint16_t> words) {
  words_[static_cast<std::size_t>(block)] = std::move(words);
  const std::vector<uint16_t>& w = words_[static_cast<std::size_t>(block)];
  for (const StatusField& f : spec_.fields) {
    if (f.block == block) texts_[f.editId] = FormatField(f, w, model_);
  }
}

void StatusRefresher::ShowLamps() {
  for (const StatusLamp& l : spec_.lamps) {
    // Works on the stored words, so a block whose read failed but was tolerated keeps its lamps at
    // the last good state, or at the state for 0 before a first good read.
    const uint16_t word = Word(l.block, l.word);
    switch (l.source) {
      case LampSource::Bit: {
        const bool set = (word >> l.bit & 1) != 0;
        lamps_[l.lampId] = set ? l.whenSet : l.whenClear;
        // Written on both states of the bit, so the flag also falls back to 0 once the alarm bit
        // clears.
        if (l.setsDriveFault) g_DriveFault = set ? 1 : 0;
        break;
      }
      case LampSource::RunState:
        lamps_[l.lampId] = spec_.runStates.At(static_cast<uint8_t>(word & 0xFF), l.runStateColumn);
        break;
      case LampSource::CommFault: lamps_[l.lampId] = l.whenClear; break;
    }
  }
}

void StatusRefresher::StopLamps() {
  for (const StatusLamp& l : spec_.lamps) {
    if (l.whenStopped) lamps_[l.lampId] = *l.whenStopped;
  }
}

RefreshResult StatusRefresher::Refresh(IRegisterReader& reader, const std::function<bool()>& connected) {
  const FailurePolicy& policy = spec_.policy;
  std::vector<std::pair<int, std::vector<uint16_t>>> staged;
  for (std::size_t i = 0; i < spec_.blocks.size(); ++i) {
    // The first block is tested under either policy. When the connection drops before a later
    // block, blocks already committed stay shown, while staged ones are discarded.
    if ((i == 0 || policy.connectionPerBlock) && connected && !connected()) {
      StopLamps();
      return RefreshResult::NotConnected;
    }
    const StatusBlock& b = spec_.blocks[i];
    const comm::OpResult r = reader.Read(ReadKind::Quiet, b.address, b.count);
    if (!r.ok()) {
      // The count is not cleared at the start of a refresh, so failures add up across refreshes
      // until a read succeeds.
      if (rule_.OnFailure()) {
        StopLamps();
        return RefreshResult::CommError;
      }
      continue;  // the block keeps its previous values
    }
    rule_.OnSuccess();
    std::vector<uint16_t> words(static_cast<std::size_t>(b.count));
    for (std::size_t k = 0; k < words.size(); ++k) words[k] = r.Value(k);
    // Staged words wait until the loop has ended, so an early return above leaves the old values
    // untouched.
    if (policy.wholeRefresh) staged.emplace_back(static_cast<int>(i), std::move(words));
    else Commit(static_cast<int>(i), std::move(words));
  }
  for (auto& [block, words] : staged) Commit(block, std::move(words));
  ShowLamps();
  return RefreshResult::Shown;
}

// Mode 0 gets the longer period at each rate, for example 1500 ms against 1200 ms at 9600. A rate
// not listed gets 2000 or 1500 ms.
int InverterRefreshPeriodMs(uint8_t protocolMode, uint32_t baudRate) {
  const bool ascii = protocolMode == 0;
  switch (baudRate) {
    case 1200:
    case 2400: return ascii ? 5000 : 3000;
    case 4800: return ascii ? 3000 : 2000;
    case 9600:
    case 19200:
    case 38400:
    case 57600: return ascii ? 1500 : 1200;
    default: return ascii ? 2000 : 1500;
  }
}

}  // namespace monitor
