// List files (.par): the exact bytes of each mode, what each mode takes
// from the list, refused files, and putting entries into the rows.
#include "params/inverter/ListTestSupport.h"

#include "params/inverter/model/InverterTable.h"
#include "params/list/model/ParFile.h"
#include "params/list/model/ParamList.h"
#include "platform/Archive.h"

#include <string>

namespace {

using namespace listtest;
using params::list::kCellGreen;
using params::list::kCellWhite;
using params::list::ParBytes;
using params::list::ParContent;
using params::list::ParEntry;
using params::list::ParMode;
using params::list::ParStatus;
using params::list::ReadPar;

const QString kTag = QString::fromUtf16(params::list::kInverterListTag);

// A text in the archive's wide form, spelled out byte by byte.
std::string Wide(const std::string& ascii) {
  // The length byte counts characters, not bytes, and each character then takes two bytes, low
  // byte first. "F100" becomes FF FE FF 04 46 00 31 00 30 00 30 00, so 12 bytes.
  std::string out = "\xFF\xFE\xFF";
  out += static_cast<char>(ascii.size());
  for (char c : ascii) {
    out += c;
    out += '\0';
  }
  return out;
}
// The narrow form has no marker: one length byte, then one byte per character.
std::string Narrow(const std::string& ascii) { return std::string(1, static_cast<char>(ascii.size())) + ascii; }
// Four bytes, lowest first. The cast to unsigned keeps the shifts well defined for negative
// numbers, so -1 gives FF FF FF FF for the negative count below.
std::string Int32(int32_t v) {
  std::string out;
  for (int i = 0; i < 4; ++i) out += static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF);
  return out;
}
std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }
std::string Str(const std::vector<uint8_t>& b) { return {b.begin(), b.end()}; }

// The layout is the tag, one mode byte, a four-byte entry count, then code and value in turn, each
// as a wide text.
TEST(ParFile, WritesTheExactBytesOfEachMode) {
  const std::vector<ParEntry> entries = {{"F100", "1234"}, {"FA34", "-"}};
  for (ParMode mode : {ParMode::Modified, ParMode::All, ParMode::Checked}) {
    // The mode byte is the enum's own number, so renumbering ParMode would change the file format.
    const std::string expected = Wide("InverterList") + std::string(1, static_cast<char>(mode)) + Int32(2) +
                                 Wide("F100") + Wide("1234") + Wide("FA34") + Wide("-");
    EXPECT_EQ(Str(ParBytes(kTag, mode, entries)), expected) << static_cast<int>(mode);
  }
  // The tag alone is the 28 bytes FF FE FF 0C "InverterList".
  EXPECT_EQ(Str(ParBytes(kTag, ParMode::All, {})).size(), 28u + 1u + 4u);
}

// The round trip includes a text outside ASCII and an empty value, which has to come back as an
// entry and not be dropped.
TEST(ParFile, ReadsWhatItWroteAndTheNarrowForm) {
  const std::vector<ParEntry> entries = {{"F100", "1234"}, {"F105", U("五十")}, {"H005", ""}};
  const ParContent back = ReadPar(ParBytes(kTag, ParMode::Checked, entries), kTag);
  ASSERT_TRUE(back.ok());
  // The content carries the mode as the plain number from the file; Checked is 3.
  EXPECT_EQ(back.mode, 3);
  EXPECT_EQ(back.entries, entries);

  // The same layout with the tag and the texts in narrow form is accepted too, under the same wide
  // tag given by the caller.
  const ParContent narrow =
      ReadPar(Bytes(Narrow("InverterList") + "\x02" + Int32(1) + Narrow("F111") + Narrow("50.00")), kTag);
  ASSERT_TRUE(narrow.ok());
  EXPECT_EQ(narrow.entries, (std::vector<ParEntry>{{"F111", "50.00"}}));
}

// A refused file hands over no entries, even when the first ones could be read before the damage.
TEST(ParFile, RefusesOtherFilesWhole) {
  // The last text, "2.00", takes 12 bytes in wide form. Cutting 3 bytes ends inside it, while
  // cutting 12 leaves the code F111 with no value at all.
  const std::string good = Wide("InverterList") + "\x02" + Int32(2) + Wide("F100") + Wide("1") + Wide("F111") +
                           Wide("2.00");
  // A wrong tag, a mode outside 1 to 3, a missing mode and a negative count are WrongFormat; bytes
  // that run out from the count onwards are Truncated. Mode 0 is built with std::string(1, '\0')
  // because appending a literal stops at its first zero byte.
  struct Case {
    const char* what;
    std::string bytes;
    ParStatus status;
  } cases[] = {
      {"servo tag", Wide("ServoList") + "\x02" + Int32(0), ParStatus::WrongFormat},
      {"tag in other case", Wide("inverterlist") + "\x02" + Int32(0), ParStatus::WrongFormat},
      {"mode 0", Wide("InverterList") + std::string(1, '\0') + Int32(0), ParStatus::WrongFormat},
      {"mode 4", Wide("InverterList") + "\x04" + Int32(0), ParStatus::WrongFormat},
      {"no mode", Wide("InverterList"), ParStatus::WrongFormat},
      {"empty", "", ParStatus::WrongFormat},
      {"garbage", "\x13\x37garbage", ParStatus::WrongFormat},
      {"negative count", Wide("InverterList") + "\x02" + Int32(-1), ParStatus::WrongFormat},
      {"no count", Wide("InverterList") + "\x02" + "\x01\x00", ParStatus::Truncated},
      {"count beyond the bytes", Wide("InverterList") + "\x02" + Int32(0x7FFFFFFF) + Wide("F100"),
       ParStatus::Truncated},
      {"cut in the last value", good.substr(0, good.size() - 3), ParStatus::Truncated},
      {"cut before the last value", good.substr(0, good.size() - 12), ParStatus::Truncated},
      {"text longer than the file", Wide("InverterList") + "\x02" + Int32(1) + "\xFF\xFE\xFF\xFF\x00\x10",
       ParStatus::Truncated},
  };
  for (const Case& c : cases) {
    const ParContent r = ReadPar(Bytes(c.bytes), kTag);
    EXPECT_EQ(r.status, c.status) << c.what;
    EXPECT_TRUE(r.entries.empty()) << c.what;
  }
  // Bytes after the counted entries do not make a file bad; the count alone says where the list
  // ends.
  EXPECT_EQ(ReadPar(Bytes(good + "trailing"), kTag).entries.size(), 2u);
  // One byte over the limit and all zeros. The tag is wrong as well, so getting TooLarge shows
  // that the size is judged before the content.
  std::vector<uint8_t> huge(params::list::kMaxParBytes + 1, 0);
  EXPECT_EQ(ReadPar(huge, kTag).status, ParStatus::TooLarge);
}

class ParListTest : public ListTest {
 protected:
  // The image has to be set before Fill, which takes the shown texts from it. Slot 2 belongs to
  // F111, so its word 5000 shows as "50.00"; the other slots hold 0, which is a value and not a
  // gap.
  void SetUp() override {
    ListTest::SetUp();
    table_ = std::make_unique<params::inverter::InverterTable>(Table());
    std::vector<std::optional<uint16_t>> words(16, uint16_t{0});
    words[2] = 5000;
    SetImage(Table(), words);
    list_ = std::make_unique<params::list::ParamList>(*table_);
    list_->Fill({});
  }
  int Row(const char* code) const { return list_->RowOfCode(QString::fromLatin1(code)); }
  QString Value(const char* code) const { return list_->Cell(Row(code), 3); }
  // Declared before the list, so that it is destroyed after the list built on it.
  std::unique_ptr<params::inverter::InverterTable> table_;
  std::unique_ptr<params::list::ParamList> list_;
};

// Marks and checks are set here out of row order on purpose: the entries must follow the rows, not
// the order in which the codes were added.
TEST_F(ParListTest, EachModeTakesItsRowsInRowOrder) {
  list_->AddModified(QStringLiteral("F111"));
  list_->AddModified(QStringLiteral("F100"));
  list_->AddModified(QStringLiteral("FB99"));  // no such row
  list_->SetChecked(Row("FE00"), true);
  list_->SetChecked(Row("F105"), true);
  const std::vector<ParEntry> modified = params::list::ParEntries(*list_, ParMode::Modified);
  EXPECT_EQ(modified, (std::vector<ParEntry>{{"F100", "0"}, {"F111", "50.00"}}));
  const std::vector<ParEntry> checked = params::list::ParEntries(*list_, ParMode::Checked);
  EXPECT_EQ(checked, (std::vector<ParEntry>{{"F105", "0.00"}, {"FE00", "0"}}));
  const std::vector<ParEntry> all = params::list::ParEntries(*list_, ParMode::All);
  ASSERT_EQ(all.size(), 16u);
  EXPECT_EQ(all.front().code, "F100");
  EXPECT_EQ(all.back().code, "H005");

  // With a group shown, only its rows.
  list_->Fill(QStringLiteral("A"));
  // F100 and F111 were marked further up, but group A does not show them, so FA03 is the one entry
  // left.
  list_->AddModified(QStringLiteral("FA03"));
  EXPECT_EQ(params::list::ParEntries(*list_, ParMode::Modified), (std::vector<ParEntry>{{"FA03", "0.0"}}));
}

TEST_F(ParListTest, EntriesMarkChangedRowsGreenAndEqualOnesWhite) {
  // F100 starts green and modified, so that white and unmarked afterwards can only come from
  // applying the file.
  list_->SetValueColour(Row("F100"), kCellGreen);
  list_->AddModified(QStringLiteral("F100"));
  const std::vector<ParEntry> entries = {
      {"F100", "0"},       // the same text: white, no longer modified
      {"F111", "12.34"},   // changed: green, modified once, also when repeated
      {"F111", "12.34"},
      {"F113", "abc"},     // kept as it stands
      {"F112", "1.00"},    // the later entry of a code decides: back to the
      {"F112", "0.00"},    // text before the file, white
      {"FB99", "7"},       // no such row
  };
  // The result counts the entries that found a row, not the rows changed: seven entries less FB99
  // give 6, with both repeats counted.
  EXPECT_EQ(params::list::ApplyParEntries(*list_, entries), 6);
  EXPECT_EQ(Value("F100"), "0");
  EXPECT_EQ(list_->ValueColour(Row("F100")), kCellWhite);
  EXPECT_EQ(Value("F111"), "12.34");
  EXPECT_EQ(list_->ValueColour(Row("F111")), kCellGreen);
  EXPECT_EQ(Value("F113"), "abc");
  // F112 showed "0.00" before the file. The comparison is with that text and not with the "1.00"
  // from the entry before, otherwise the row would end green.
  EXPECT_EQ(Value("F112"), "0.00");
  EXPECT_EQ(list_->ValueColour(Row("F112")), kCellWhite);
  // F111 appears once despite its two entries, and F112 is gone again because its last entry
  // restored the old text.
  EXPECT_EQ(list_->ModifiedCodes(), (QStringList{"F111", "F113"}));
}

TEST_F(ParListTest, StoringThenLoadingTheSameListLeavesEveryRowWhite) {
  // Every row starts green, so a row that the load passes over would fail the colour check below.
  for (int row = 0; row < list_->RowCount(); ++row) list_->SetValueColour(row, kCellGreen);
  const ParContent back = ReadPar(ParBytes(kTag, ParMode::All, params::list::ParEntries(*list_, ParMode::All)), kTag);
  ASSERT_TRUE(back.ok());
  // The texts are kept before applying, since the rows are overwritten in place and there would be
  // nothing left to compare with.
  QStringList before;
  for (int row = 0; row < list_->RowCount(); ++row) before << list_->Cell(row, 3);
  EXPECT_EQ(params::list::ApplyParEntries(*list_, back.entries), 16);
  for (int row = 0; row < list_->RowCount(); ++row) {
    EXPECT_EQ(list_->Cell(row, 3), before[row]) << row;
    EXPECT_EQ(list_->ValueColour(row), kCellWhite) << row;
  }
  EXPECT_TRUE(list_->ModifiedCodes().isEmpty());
}

}  // namespace
