/*
 * Plans which registers hold the alarm records, reads them and turns the words into table texts.
 * AlarmBlocks picks the blocks for the layout, model and sub-version, and each block maps its word
 * offsets to list cells. ReadAlarmBlocks fetches them all, then DecodeAlarmBlock formats each word
 * into a copy of the cells that replaces the caller's at the end. ReadAlarmRecords adds the
 * message and the modified flag.
 */
#include "monitor/model/AlarmPlan.h"

#include "core/RuntimeFlags.h"
#include "comm/CommMessages.h"
#include "monitor/model/AlarmTexts.h"
#include "platform/MessageService.h"

#include <optional>

namespace monitor {

namespace {

using enum AlarmList;
using enum CellFormat;

// Words 0-29 of the servo record block at 0x02EE (word 9 is not shown).
AlarmBlock ServoBlock() {
  AlarmBlock b{ReadKind::Plain, 0x02EE, 30, {}};
  // Each recent row takes three consecutive words: row 2 uses words 6, 7 and 8.
  for (int r = 0; r < kRecentRows; ++r) {
    b.cells.push_back({3 * r, Recent, r, 1, Unsigned});
    b.cells.push_back({3 * r + 1, Recent, r, 2, Tenths});
    b.cells.push_back({3 * r + 2, Recent, r, 3, SignedTenths});
  }
  // The alarm codes and their values lie in two separate runs of ten: row 4 takes its code from
  // word 14 and its value from word 24.
  for (int r = 0; r < 10; ++r) {
    b.cells.push_back({10 + r, Protection, r, 2, ServoAlarm});
    b.cells.push_back({20 + r, Protection, r, 1, Unsigned});
  }
  return b;
}

// F708-F723: the three latest faults and four protection values.
AlarmBlock InverterRecordBlock() {
  AlarmBlock b{ReadKind::Checked, 0x0708, 16, {}};
  // The fault codes come first, in words 0-2, followed by three values per row. Row 2 therefore
  // has its code in word 2 and its values in words 9-11, and the protection values start at word
  // 12.
  for (int r = 0; r < kRecentRows; ++r) {
    b.cells.push_back({r, Recent, r, 1, InverterFault});
    b.cells.push_back({3 + 3 * r, Recent, r, 2, Hundredths});
    b.cells.push_back({4 + 3 * r, Recent, r, 3, Tenths});
    b.cells.push_back({5 + 3 * r, Recent, r, 4, Unsigned});
  }
  for (int r = 0; r < 4; ++r) b.cells.push_back({12 + r, Protection, r, 1, Unsigned});
  return b;
}

// Model 100's second copy of the records at 0x1300: the fault codes in
// words 4-6 and the values in words 7-15 replace the first block's cells,
// so each row shows one record whole.
AlarmBlock Model100RecordBlock() {
  AlarmBlock b{ReadKind::Checked, 0x1300, 16, {}};
  // Row 1, for example, takes its code from word 5 and its values from words 10-12.
  for (int r = 0; r < kRecentRows; ++r) {
    b.cells.push_back({4 + r, Recent, r, 1, InverterFault});
    b.cells.push_back({7 + 3 * r, Recent, r, 2, Hundredths});
    b.cells.push_back({8 + 3 * r, Recent, r, 3, Tenths});
    b.cells.push_back({9 + 3 * r, Recent, r, 4, Unsigned});
  }
  return b;
}

// F771-F793 on model 106: protection rows 4-26.
AlarmBlock Model106ProtectionBlock() {
  // The address holds the group in the high byte and the parameter number in the low byte: F771 is
  // group 7, number 71 = 0x47, so 0x0747.
  AlarmBlock b{ReadKind::Checked, 0x0747, 23, {}};
  for (int w = 0; w < 23; ++w) b.cells.push_back({w, Protection, 4 + w, 1, Unsigned});
  return b;
}

// F748 on model 200: protection row 4.
AlarmBlock Model200ProtectionBlock() { return {ReadKind::Checked, 0x0730, 1, {{0, Protection, 4, 1, Unsigned}}}; }

// Handles the two fault formats here because their texts need the language, model or caption rows
// from the context. An empty optional tells the decoder to leave the cell as it is.
std::optional<QString> FaultCellText(const WordToCell& c, uint16_t word, const AlarmReadContext& ctx) {
  switch (c.format) {
    case ServoAlarm: return ServoAlarmText(word, ctx.language);
    case InverterFault: {
      // Only the low byte is the fault code, so 0x0112 is looked up as 0x12.
      const auto code = static_cast<uint8_t>(word & 0xFF);
      if (HasModelFaultRows(ctx.model)) return ModelFaultText(ctx.model, code, ctx.captionRows);
      return InverterFaultText(code, ctx.language);
    }
    default: return FormatAlarmWord(c.format, word);
  }
}

}  // namespace

// Every product line other than 1 gets the servo layout.
AlarmLayout AlarmLayoutOf(uint8_t productLine) {
  return productLine == 1 ? AlarmLayout::Inverter : AlarmLayout::Servo;
}

bool ReadsSubVersion(AlarmLayout layout) { return layout == AlarmLayout::Inverter; }

std::vector<AlarmBlock> AlarmBlocks(AlarmLayout layout, uint16_t model, uint16_t subVersion) {
  if (layout == AlarmLayout::Servo) return {ServoBlock()};
  // The record block must stay first: blocks are decoded in this order, and the model 100 block
  // has to overwrite its cells.
  std::vector<AlarmBlock> blocks{InverterRecordBlock()};
  if (model == 106) blocks.push_back(Model106ProtectionBlock());
  else if (model == 200) blocks.push_back(Model200ProtectionBlock());
  else if (model == 100 && subVersion > kModel100SplitVersion) blocks.push_back(Model100RecordBlock());
  return blocks;
}

// The count includes column 0, which no block fills; the blocks write columns 1-3 for a servo and
// 1-4 for an inverter.
int RecentColumns(AlarmLayout layout) { return layout == AlarmLayout::Servo ? 4 : 5; }

// Must match the rows the blocks fill: model 106 has 4 common rows plus 23 of its own, model 200
// has 4 plus 1.
int ProtectionRows(AlarmLayout layout, uint16_t model) {
  if (layout == AlarmLayout::Servo) return 10;
  if (model == 106) return 27;
  if (model == 200) return 5;
  return 4;
}

int ProtectionColumns(AlarmLayout layout) { return layout == AlarmLayout::Servo ? 3 : 2; }

QString FormatAlarmWord(CellFormat format, uint16_t word) {
  switch (format) {
    case Unsigned: return QString::number(word);
    case Hundredths: return QString::asprintf("%.2f", word * 0.01);
    case Tenths: return QString::asprintf("%.1f", word * 0.1);
    // Words above 32000 are shown as negative: 65511 gives -(65536 - 65511) * 0.1 = -2.5.
    case SignedTenths: {
      // Single precision, as the drive's own display computes it.
      const float v = word > 32000 ? -static_cast<float>(65536 - word) * 0.1f : static_cast<float>(word) * 0.1f;
      return QString::asprintf("%.1f", static_cast<double>(v));
    }
    case ServoAlarm:
    case InverterFault: return {};
  }
  return {};
}

// A position outside the table reads as an empty string; SetCell refuses one with false and
// changes nothing.
QString AlarmCells::Cell(AlarmList list, int row, int column) const {
  if (column < 0 || column >= kMaxColumns || row < 0) return {};
  if (list == Recent) return row < kRecentRows ? recent_[row][column] : QString();
  return row < kMaxProtectionRows ? protection_[row][column] : QString();
}

bool AlarmCells::SetCell(AlarmList list, int row, int column, const QString& text) {
  if (column < 0 || column >= kMaxColumns || row < 0) return false;
  if (list == Recent) {
    if (row >= kRecentRows) return false;
    recent_[row][column] = text;
  } else {
    if (row >= kMaxProtectionRows) return false;
    protection_[row][column] = text;
  }
  return true;
}

void DecodeAlarmBlock(const AlarmBlock& block, const std::vector<uint16_t>& words, const AlarmReadContext& context,
                      AlarmCells& cells) {
  for (const WordToCell& c : block.cells) {
    // A word beyond the end of the reply counts as 0.
    const uint16_t word = c.word < static_cast<int>(words.size()) ? words[static_cast<std::size_t>(c.word)] : 0;
    if (const std::optional<QString> text = FaultCellText(c, word, context)) cells.SetCell(c.list, c.row, c.column, *text);
  }
}

AlarmReadResult ReadAlarmBlocks(IRegisterReader& reader, const AlarmReadContext& context, AlarmCells& cells) {
  const AlarmLayout layout = AlarmLayoutOf(context.productLine);
  uint16_t subVersion = 0;
  // The sub-version is read for every inverter, although only model 100 uses it, so a failure here
  // ends the read for any inverter model.
  if (ReadsSubVersion(layout)) {
    const comm::OpResult r = reader.Read(ReadKind::Checked, kSubVersionRegister, 1);
    if (!r.ok()) return AlarmReadResult::CommError;
    subVersion = r.Value(0);
  }

  // Every block is read before any cell changes.
  const std::vector<AlarmBlock> blocks = AlarmBlocks(layout, context.model, subVersion);
  std::vector<std::vector<uint16_t>> replies;
  for (const AlarmBlock& block : blocks) {
    // Checked again before each block, so a connection lost midway is reported as such. Without a
    // callback the check is skipped.
    if (context.connected && !context.connected()) return AlarmReadResult::NotConnected;
    const comm::OpResult r = reader.Read(block.kind, block.address, block.count);
    if (!r.ok()) return AlarmReadResult::CommError;
    std::vector<uint16_t> words(static_cast<std::size_t>(block.count));
    for (std::size_t k = 0; k < words.size(); ++k) words[k] = r.Value(k);
    replies.push_back(std::move(words));
  }

  // Decoding starts from the current cells, so those no block covers keep their text, and the
  // caller's table changes in a single assignment.
  AlarmCells next = cells;
  for (std::size_t i = 0; i < blocks.size(); ++i) DecodeAlarmBlock(blocks[i], replies[i], context, next);
  cells = next;
  return AlarmReadResult::Done;
}

msg::Bilingual AlarmReadMessage(AlarmReadResult result) {
  switch (result) {
    case AlarmReadResult::Done: return commtext::B("更新完成！", "Update completed!");
    case AlarmReadResult::NotConnected: return commtext::NoDtu();
    case AlarmReadResult::CommError: break;
  }
  return commtext::CommErrorCheck();
}

// Does the whole read before returning. The message appears for failures too, but only a completed
// read marks the project as modified.
AlarmReadResult ReadAlarmRecords(IRegisterReader& reader, const AlarmReadContext& context, AlarmCells& cells) {
  const AlarmReadResult result = ReadAlarmBlocks(reader, context, cells);
  msg::Say(context.language, AlarmReadMessage(result));
  if (result == AlarmReadResult::Done) g_ProjectModified = 1;
  return result;
}

}  // namespace monitor
