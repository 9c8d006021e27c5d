#pragma once
// The alarm-record page's read, free of widgets: which register blocks a
// layout and model read (as data), where each word of a block goes in the
// two lists and how it is written, and the read itself over a register
// reader. Cells change only when every read of the plan succeeded.

#include "monitor/model/RegisterReader.h"
#include "platform/MessageService.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace monitor {

enum class AlarmLayout { Servo, Inverter };
// The inverter layout for the inverter product line (1), else the servo one.
AlarmLayout AlarmLayoutOf(uint8_t productLine);

enum class AlarmList { Recent, Protection };

// How one word becomes a cell text.
enum class CellFormat {
  Unsigned,       // "%d" of the word
  Hundredths,     // word x 0.01, "%.2f"
  Tenths,         // word x 0.1, "%.1f"
  SignedTenths,   // words above 32000 negative: -(65536 - word) x 0.1, "%.1f"
  ServoAlarm,     // servo alarm text of the word
  InverterFault,  // fault text of the word's low byte (model rows on 106 and 200)
};

struct WordToCell {
  int word = 0;
  AlarmList list = AlarmList::Recent;
  int row = 0;
  int column = 1;
  CellFormat format = CellFormat::Unsigned;
};

struct AlarmBlock {
  ReadKind kind = ReadKind::Checked;
  uint16_t address = 0;
  int count = 0;
  std::vector<WordToCell> cells;
};

// F770, the drive's second version number, read before the inverter blocks.
inline constexpr uint16_t kSubVersionRegister = 0x0746;
// Model 100 keeps the second copy of its records at 0x1300 above this version.
inline constexpr uint16_t kModel100SplitVersion = 5321;

// True when the layout reads F770 before its blocks.
bool ReadsSubVersion(AlarmLayout layout);
// The blocks of a layout and model, in read order; `subVersion` is the F770
// value (used by model 100 only).
std::vector<AlarmBlock> AlarmBlocks(AlarmLayout layout, uint16_t model, uint16_t subVersion);

// List shapes: value columns are 1..columns-1 (column 0 holds the label).
inline constexpr int kRecentRows = 3;
int RecentColumns(AlarmLayout layout);                       // 4 servo, 5 inverter
int ProtectionRows(AlarmLayout layout, uint16_t model);      // 10 servo; 4, 5 (200), 27 (106)
int ProtectionColumns(AlarmLayout layout);                   // 3 servo, 2 inverter

// The text of a numeric format (ServoAlarm and InverterFault give nothing).
QString FormatAlarmWord(CellFormat format, uint16_t word);

// The value texts of both lists; empty until the first complete read.
class AlarmCells {
 public:
  static constexpr int kMaxProtectionRows = 27;
  static constexpr int kMaxColumns = 5;

  // The cell's text; empty outside the lists.
  QString Cell(AlarmList list, int row, int column) const;
  // Sets a cell; false (nothing set) outside the lists.
  bool SetCell(AlarmList list, int row, int column, const QString& text);
  bool operator==(const AlarmCells&) const = default;

 private:
  std::array<std::array<QString, kMaxColumns>, kRecentRows> recent_{};
  std::array<std::array<QString, kMaxColumns>, kMaxProtectionRows> protection_{};
};

struct AlarmReadContext {
  uint8_t productLine = 0;
  uint16_t model = 0;
  uint8_t language = 0;
  // The page's caption rows (fault texts of models 106 and 200).
  QStringList captionRows;
  // Tested before each block; without one the drive counts as connected.
  std::function<bool()> connected;
};

enum class AlarmReadResult {
  Done,          // every read succeeded; cells replaced; "更新完成！"
  NotConnected,  // the connection went before a block; "请连接驱动器！"
  CommError,     // a read failed; after the operation's boxes "通讯错误，请检查！"
};

// Reads F770 (inverters) and every block of the plan, then decodes them all
// into `cells`. On any failure `cells` is left as it was and the project is
// not marked; on success the project is marked modified. The messages are
// shown in the context's language.
AlarmReadResult ReadAlarmRecords(IRegisterReader& reader, const AlarmReadContext& context, AlarmCells& cells);

// The reads and the decoding alone, for a worker: no message of the page's
// own (the register operations still show theirs) and no project mark;
// `cells` changes only on Done.
AlarmReadResult ReadAlarmBlocks(IRegisterReader& reader, const AlarmReadContext& context, AlarmCells& cells);
// The page's message after a read: "更新完成！", "请连接驱动器！" or
// "通讯错误，请检查！".
msg::Bilingual AlarmReadMessage(AlarmReadResult result);

// Decodes one block's words into `cells` (a cell whose text comes from the
// alarm tables keeps its text for a language other than 0 or 1).
void DecodeAlarmBlock(const AlarmBlock& block, const std::vector<uint16_t>& words, const AlarmReadContext& context,
                      AlarmCells& cells);

}  // namespace monitor
