// DTU parameter codes both ways: the read answer's texts to codes, the codes
// to the write request's values, and the boxes' selection rules.

#include "cloud/CloudReply.h"
#include "cloud/DtuParams.h"

#include <gtest/gtest.h>

namespace {

using namespace cloud;

// One row of the read direction: the text the server answers for a parameter and the code it must
// become. A text without a match still yields a code, so these rows pin the fallbacks as well.
struct ReadCase {
  DtuParam param;
  const char* text;
  int code;
};

class ReadTexts : public ::testing::TestWithParam<ReadCase> {};

// The parameter and text are streamed into the message because the suite's generated test names
// don't tell which row failed.
TEST_P(ReadTexts, GiveTheirCode) {
  const ReadCase& c = GetParam();
  EXPECT_EQ(DtuCodeFromText(c.param, QString::fromLatin1(c.text)), c.code) << c.param << " " << c.text;
}

// Texts without a match fall back per parameter: baud rate "115200" gives 3, the code of 9600, and
// data bits "9" or "" give 1, the code of 8. Transfer mode "true" or "3" gives 0, although a box
// without a selection gives 1 for the same parameter.
INSTANTIATE_TEST_SUITE_P(
    Table, ReadTexts,
    ::testing::Values(ReadCase{kWorkMode, "WIFI", 0}, ReadCase{kWorkMode, "GPRS", 1}, ReadCase{kWorkMode, "4G", 2},
                      ReadCase{kWorkMode, "RJ45", 3}, ReadCase{kWorkMode, "wifi", 0}, ReadCase{kWorkMode, "", 0},
                      ReadCase{kTransferMode, "0", 0}, ReadCase{kTransferMode, "1", 1}, ReadCase{kTransferMode, "2", 2},
                      ReadCase{kTransferMode, "true", 0}, ReadCase{kTransferMode, "3", 0},
                      ReadCase{kBaudRate, "1200", 0}, ReadCase{kBaudRate, "2400", 1}, ReadCase{kBaudRate, "4800", 2},
                      ReadCase{kBaudRate, "9600", 3}, ReadCase{kBaudRate, "19200", 4}, ReadCase{kBaudRate, "38400", 5},
                      ReadCase{kBaudRate, "57600", 6}, ReadCase{kBaudRate, "115200", 3},
                      ReadCase{kDataBits, "7", 0}, ReadCase{kDataBits, "8", 1}, ReadCase{kDataBits, "9", 1},
                      ReadCase{kDataBits, "", 1}, ReadCase{kCheckBit, "0", 0}, ReadCase{kCheckBit, "1", 1},
                      ReadCase{kCheckBit, "2", 2}, ReadCase{kCheckBit, "3", 0}, ReadCase{kStopBits, "1", 0},
                      ReadCase{kStopBits, "2", 1}, ReadCase{kStopBits, "0", 0}));

TEST(DtuCodes, FromAReadAnswer) {
  const CloudReply r = ParseReply(R"({"result":true,"workModule":"RJ45","isRtu":"2","baudRate":"38400",)"
                                  R"("dataBit":"7","checkBit":"2","stopBit":"2"})");
  // Codes stand in the order work mode, transfer mode, baud rate, data bits, check bit, stop bits.
  // Here "38400" is baud entry 5 and "7" is data bits entry 0.
  EXPECT_EQ(DtuCodesFromReply(r.root), (DtuParamCodes{3, 2, 5, 0, 2, 1}));
  // Numbers instead of texts read as their text; missing fields as no match.
  const CloudReply n = ParseReply(R"({"result":true,"baudRate":4800,"dataBit":7})");
  // Neither number falls back to its default: 4800 gives 2 where no match gives 3, and 7 gives 0
  // where no match gives 1.
  EXPECT_EQ(DtuCodesFromReply(n.root), (DtuParamCodes{0, 0, 2, 0, 0, 0}));
}

// Six codes and the values a write request must carry for them. The first three go out as texts,
// the last three as integers.
struct WireCase {
  DtuParamCodes codes;
  const char *work, *isRtu, *baud;
  int dataBit, checkBit, stopBit;
};

class WriteValues : public ::testing::TestWithParam<WireCase> {};

TEST_P(WriteValues, FromCodes) {
  const WireCase& c = GetParam();
  const DtuParamWire w = DtuWireFromCodes(c.codes);
  EXPECT_EQ(w.workModule, c.work);
  EXPECT_EQ(w.isRtu, c.isRtu);
  EXPECT_EQ(w.baudRate, c.baud);
  EXPECT_EQ(w.dataBit, c.dataBit);
  EXPECT_EQ(w.checkBit, c.checkBit);
  EXPECT_EQ(w.stopBit, c.stopBit);
}

// Codes are positions, not values: data bits code 0 is written as 7, stop bits code 1 as 2.
// Transfer codes 0, 1 and 2 become "false", "true" and "tcp".
INSTANTIATE_TEST_SUITE_P(Table, WriteValues,
                         ::testing::Values(WireCase{kInitialDtuCodes, "WIFI", "true", "9600", 8, 0, 1},
                                           WireCase{{1, 0, 0, 0, 1, 1}, "GPRS", "false", "1200", 7, 1, 2},
                                           WireCase{{2, 2, 6, 1, 2, 0}, "4G", "tcp", "57600", 8, 2, 1},
                                           WireCase{{3, 1, 4, 1, 0, 1}, "RJ45", "true", "19200", 8, 0, 2},
                                           // Codes out of range are their defaults.
                                           WireCase{{9, 9, 9, 9, 9, 9}, "WIFI", "true", "9600", 8, 0, 1}));

TEST(DtuCodes, ReadThenWriteKeepsWhatWasRead) {
  // "isRtu" reads as digits and is written as words.
  const CloudReply r = ParseReply(R"({"result":true,"workModule":"GPRS","isRtu":"2","baudRate":"2400",)"
                                  R"("dataBit":"8","checkBit":"1","stopBit":"1"})");
  // The code is the link between the two spellings: "2" reads as code 2, which is written as
  // "tcp".
  const DtuParamWire w = DtuWireFromCodes(DtuCodesFromReply(r.root));
  EXPECT_EQ(w.workModule, "GPRS");
  EXPECT_EQ(w.isRtu, "tcp");
  EXPECT_EQ(w.baudRate, "2400");
  EXPECT_EQ(w.dataBit, 8);
  EXPECT_EQ(w.checkBit, 1);
  EXPECT_EQ(w.stopBit, 1);
}

TEST(DtuBoxes, SelectionRules) {
  // Set-up from codes: out-of-range codes select the default item.
  EXPECT_EQ(DtuSelectionForCode(kWorkMode, 3), 3);
  EXPECT_EQ(DtuSelectionForCode(kWorkMode, 7), 0);
  EXPECT_EQ(DtuSelectionForCode(kTransferMode, 0), 0);
  // The default transfer item is 1, not the first item.
  EXPECT_EQ(DtuSelectionForCode(kTransferMode, 5), 1);
  EXPECT_EQ(DtuSelectionForCode(kBaudRate, 6), 6);
  // The baud rate box has seven items, 0 to 6, so 7 is the first code past its end and selects 3,
  // which is 9600.
  EXPECT_EQ(DtuSelectionForCode(kBaudRate, 7), 3);
  EXPECT_EQ(DtuSelectionForCode(kDataBits, 0), 0);
  EXPECT_EQ(DtuSelectionForCode(kDataBits, 4), 1);
  EXPECT_EQ(DtuSelectionForCode(kCheckBit, 3), 0);
  EXPECT_EQ(DtuSelectionForCode(kStopBits, 1), 1);
  EXPECT_EQ(DtuSelectionForCode(kStopBits, 2), 0);
  // A write takes the selection; none (-1) or too large gives the default.
  EXPECT_EQ(DtuCodeFromSelection(kWorkMode, -1), 0);
  EXPECT_EQ(DtuCodeFromSelection(kTransferMode, -1), 1);
  EXPECT_EQ(DtuCodeFromSelection(kTransferMode, 3), 1);
  EXPECT_EQ(DtuCodeFromSelection(kBaudRate, 7), 3);
  EXPECT_EQ(DtuCodeFromSelection(kDataBits, 2), 1);
  EXPECT_EQ(DtuCodeFromSelection(kCheckBit, 2), 2);
  EXPECT_EQ(DtuCodeFromSelection(kStopBits, 2), 0);
}

}  // namespace
