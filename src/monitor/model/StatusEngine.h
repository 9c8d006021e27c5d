#pragma once
// One decoding engine for the two system-status pages. A page is described
// as data (StatusPageSpec): the register blocks it reads, the fields it
// shows (block, word, width, word order, sign, scale, format, edit and
// caption), its lamps (a bit of a word, or a run-state table), which
// controls each model hides, and its failure rule. StatusRefresher runs one
// refresh of such a page over a register reader and keeps what the page
// shows: the field texts, the lamp states and the words of the last good
// read of each block.
//
// The refresher only reads and decodes; it shows no message. A refresh that
// stops the scan returns why, and the page stops its timer and then shows
// RefreshStopMessage (so no tick arrives while the box is open).
//
// A refresher belongs to one thread at a time: a scan worker runs Refresh
// and the page reads the texts and lamps after it returned. The only shared
// value it writes is the atomic drive-fault flag.

#include "monitor/model/RegisterReader.h"
#include "platform/MessageService.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <vector>

namespace monitor {

// How the registers of a 32-bit value are ordered.
enum class WordOrder {
  HighFirst,          // the first register holds the high word
  LowFirst,           // the first register holds the low word (and, 64 bits, the lowest)
  HighFirstOnModel2,  // high first with model code 2, low first with every other model
};

enum class ValueFormat {
  Integer,  // the value in decimal ("%d", 64 bits "%lld")
  Scaled,   // value x scale with `decimals` places
  Analog,   // q = floor(raw x 10000 / 4095), q x 0.001 with 2 places
};

struct StatusField {
  int block = 0;        // index into StatusPageSpec::blocks
  int word = 0;         // first word in the block
  int bits = 16;        // 16, 32 or 64
  WordOrder order = WordOrder::LowFirst;
  bool isSigned = false;
  ValueFormat format = ValueFormat::Integer;
  double scale = 1;
  int decimals = 0;
  int editId = 0;       // the read-only edit that shows it
  int captionId = 0;    // its caption static
  int captionRow = -1;  // row of the page key for the caption
  QString unit;         // the unit label's text
  int unitId = 0;       // the unit label's control id (0: an unnamed label)
};

// Lamp pictures.
enum class Lamp {
  Off,      // 730 light grey circle
  On,       // 729 green circle
  Stopped,  // 731 dark grey circle
  Alarm,    // 732 red circle
  BarOn,    // 727 green bar
  BarOff,   // 728 grey bar
};
int LampBitmap(Lamp lamp);

enum class LampSource {
  Bit,        // bit `bit` of word `word` of block `block`
  RunState,   // column `runStateColumn` of the run-state table (low byte of the word)
  CommFault,  // off after a refresh that showed values, `whenStopped` when the scan stops
};

struct StatusLamp {
  int lampId = 0;
  int captionId = 0;   // 0: none
  int captionRow = -1;
  LampSource source = LampSource::Bit;
  int block = 0;
  int word = 0;
  int bit = 0;
  Lamp whenSet = Lamp::On;
  Lamp whenClear = Lamp::Off;
  int runStateColumn = 0;
  // The lamp's picture when a refresh stops the scan; nullopt keeps it.
  std::optional<Lamp> whenStopped;
  // The bit also sets the process-wide drive-fault flag each refresh.
  bool setsDriveFault = false;
};

// Rows of a run-state table: states 0..n-2 by their value, the last row for
// every other value.
struct RunStateTable {
  std::vector<std::vector<Lamp>> rows;
  Lamp At(uint8_t state, int column) const;
};

struct StatusBlock {
  uint16_t address = 0;
  int count = 0;
};

// A caption static and the row of the page key it shows.
struct CaptionRef {
  int controlId = 0;
  int row = 0;
};

// Controls a model hides.
struct ModelHidden {
  uint16_t model = 0;
  std::vector<int> controls;
};

// When a refresh stops.
struct FailurePolicy {
  // Failed block reads in a row that stop the scan (1: the first one).
  int stopAfter = 1;
  // true: a refresh shows nothing unless all its blocks were read; false: a
  // block read is shown as soon as it succeeded and a failed block keeps
  // its previous values.
  bool wholeRefresh = true;
  // true: the connection is tested before every block, else once at the start.
  bool connectionPerBlock = false;
};

struct StatusPageSpec {
  QString pageKey;
  int captionRows = 0;
  std::vector<StatusBlock> blocks;
  std::vector<StatusField> fields;
  std::vector<StatusLamp> lamps;
  RunStateTable runStates;
  std::vector<CaptionRef> captions;
  std::vector<ModelHidden> hidden;
  FailurePolicy policy;
};

// The inverter page (key "ISS") and the servo page (key "SSS").
const StatusPageSpec& InverterStatusPage();
const StatusPageSpec& ServoStatusPage();

// Controls hidden on a model; every other control keeps the template's state.
std::vector<int> HiddenControls(const StatusPageSpec& spec, uint16_t model);
bool ControlVisible(const StatusPageSpec& spec, int controlId, uint16_t model);

// The field's value from its block's words (missing words read 0).
int64_t FieldValue(const StatusField& field, std::span<const uint16_t> words, uint16_t model);
// The field's text.
QString FormatField(const StatusField& field, std::span<const uint16_t> words, uint16_t model);
// The analog input text of a raw value.
QString AnalogText(uint16_t raw);

// Counts failed block reads in a row and says when they stop the scan.
class FailureRule {
 public:
  explicit FailureRule(int stopAfter = 1) : stopAfter_(stopAfter < 1 ? 1 : stopAfter) {}
  // A block read failed: true when this one stops the scan (the count then
  // starts again from 0).
  bool OnFailure();
  // A block read succeeded.
  void OnSuccess() { count_ = 0; }
  void Reset() { count_ = 0; }
  int count() const { return count_; }

 private:
  int stopAfter_;
  int count_ = 0;
};

enum class RefreshResult {
  Shown,         // new values (or, under a tolerant rule, a tolerated failure)
  NotConnected,  // the scan stops: "请连接驱动器！"
  CommError,     // the scan stops: "通讯错误，请检查！"
};

// The message of a refresh that stopped the scan (empty texts for Shown).
msg::Bilingual RefreshStopMessage(RefreshResult result);

class StatusRefresher {
 public:
  StatusRefresher(const StatusPageSpec& spec, uint16_t model);

  // One refresh: reads the blocks with the quiet read and decodes them.
  // `connected` is tested as the policy says; without one the drive counts
  // as connected.
  RefreshResult Refresh(IRegisterReader& reader, const std::function<bool()>& connected = {});

  // Page set-up: texts empty, words and failure count 0, lamps as the
  // template shows them.
  void Reset();

  const StatusPageSpec& spec() const { return spec_; }
  uint16_t model() const { return model_; }
  QString Text(int editId) const;
  const std::map<int, QString>& texts() const { return texts_; }
  Lamp LampState(int lampId) const;
  const std::map<int, Lamp>& lamps() const { return lamps_; }
  // Word `word` of block `block` from its last good read (0 before one).
  uint16_t Word(int block, int word) const;
  int failureCount() const { return rule_.count(); }

 private:
  void Commit(int block, std::vector<uint16_t> words);
  void ShowLamps();
  void StopLamps();

  const StatusPageSpec& spec_;
  uint16_t model_;
  FailureRule rule_;
  std::vector<std::vector<uint16_t>> words_;
  std::map<int, QString> texts_;
  std::map<int, Lamp> lamps_;
};

// Refresh period of the inverter page in ms, by protocol (0 ASCII, 1 RTU,
// 2 TCP through the DTU, which takes the RTU column) and baud rate.
int InverterRefreshPeriodMs(uint8_t protocolMode, uint32_t baudRate);

}  // namespace monitor
