// The data files of the long transfers: image files and cam data files,
// good and bad, from text and from disk.
#include "comm/transfer/DataFiles.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using comm::CamFileStatus;
using comm::HexFileStatus;

// Upper and lower case digits may be mixed. 24 digits make 12 bytes in file order, so each word
// keeps its high byte first.
TEST(HexImage, Conversion) {
  const auto img = comm::ParseHexImage("000000010116ffff0005004B", 2000);
  ASSERT_TRUE(img.ok());
  EXPECT_EQ(img.digits, 24u);
  EXPECT_EQ(img.bytes, (std::vector<uint8_t>{0, 0, 0, 1, 1, 0x16, 0xFF, 0xFF, 0, 5, 0, 0x4B}));
}

// Blanks and line ends are accepted after the last digit but not before or between digits. The
// digit count must be a multiple of four, and the limit counts words: eight digits fit a limit of
// 2, twelve do not. A failed parse returns no bytes. The row with a NUL splits its literal so that
// the 1 is not read as part of the octal escape.
TEST(HexImage, Checks) {
  struct C {
    std::string text;
    std::size_t maxWords;
    HexFileStatus status;
    std::size_t bytes;
  } cases[] = {
      {"", 10, HexFileStatus::Ok, 0},
      {"0001\n", 10, HexFileStatus::Ok, 2},
      {"0001 \r\n\t", 10, HexFileStatus::Ok, 2},
      {"0001\n0002", 10, HexFileStatus::NotHex, 0},
      {" 0001", 10, HexFileStatus::NotHex, 0},
      {"00G1", 10, HexFileStatus::NotHex, 0},
      {std::string("00\0" "1", 4), 10, HexFileStatus::NotHex, 0},
      {"000", 10, HexFileStatus::PartialWord, 0},
      {"000100", 10, HexFileStatus::PartialWord, 0},
      {"00010002", 2, HexFileStatus::Ok, 4},
      {"000100020003", 2, HexFileStatus::TooLarge, 0},
  };
  for (const C& c : cases) {
    // The size is passed explicitly, because a length taken from the C string would end at the NUL
    // and hide it from the parser.
    const auto img = comm::ParseHexImage(QByteArrayView(c.text.data(), static_cast<qsizetype>(c.text.size())), c.maxWords);
    EXPECT_EQ(img.status, c.status) << c.text;
    EXPECT_EQ(img.bytes.size(), c.bytes) << c.text;
  }
  // The offset counts from zero, so the x after four good digits is at 4.
  EXPECT_EQ(comm::ParseHexImage("0001x", 10).badOffset, 4u);
}

TEST(HexImage, Files) {
  testsupport::TempDir dir;
  EXPECT_EQ(comm::ReadHexImageFile(QString(), 10).status, HexFileStatus::PathEmpty);
  EXPECT_EQ(comm::ReadHexImageFile(QString::fromStdString(dir.file("none")), 10).status, HexFileStatus::Unreadable);
  // A directory exists but cannot be read as a file, and gives the same status as a missing one.
  EXPECT_EQ(comm::ReadHexImageFile(QString::fromStdString(dir.path()), 10).status, HexFileStatus::Unreadable);
  // 100000 digits against a limit of 10 words, which is 40 digits.
  ASSERT_TRUE(testsupport::WriteFileBytes(dir.file("big"), std::string(100000, '0')));
  EXPECT_EQ(comm::ReadHexImageFile(QString::fromStdString(dir.file("big")), 10).status, HexFileStatus::TooLarge);
  ASSERT_TRUE(testsupport::WriteFileBytes(dir.file("ok"), "ABCD1234\n"));
  const auto img = comm::ReadHexImageFile(QString::fromStdString(dir.file("ok")), 10);
  ASSERT_TRUE(img.ok());
  EXPECT_EQ(img.bytes, (std::vector<uint8_t>{0xAB, 0xCD, 0x12, 0x34}));
}

// Each line gives its first two numbers to values. Blank lines are skipped, a leading plus is
// fine, and text after the third number is ignored. Fewer than two numbers, a fraction, a bare
// minus or a number beyond int32 fails the whole file: values come back empty and badLine holds
// the line, counted from 1.
TEST(CamData, Lines) {
  struct C {
    std::string text;
    CamFileStatus status;
    std::vector<int32_t> values;
    int badLine;
  } cases[] = {
      {"100 200 0 \n300 -400 0 \n", CamFileStatus::Ok, {100, 200, 300, -400}, 0},
      {"100 200", CamFileStatus::Ok, {100, 200}, 0},  // no blank after the last number
      {"  1\t2  \r\n\r\n\n3 4 5 6 junk\n", CamFileStatus::Ok, {1, 2, 3, 4}, 0},
      {"+5 -2147483648 \n", CamFileStatus::Ok, {5, std::numeric_limits<int32_t>::min()}, 0},
      {"", CamFileStatus::Ok, {}, 0},
      {"1 2 \n3 \n5 6 \n", CamFileStatus::BadLine, {}, 2},
      {"1 2x \n", CamFileStatus::BadLine, {}, 1},
      {"1 2147483648 \n", CamFileStatus::BadLine, {}, 1},
      {"- 2 \n", CamFileStatus::BadLine, {}, 1},
      {"1.5 2 \n", CamFileStatus::BadLine, {}, 1},
  };
  for (const C& c : cases) {
    const auto cam = comm::ParseCamData(QByteArrayView(c.text.data(), static_cast<qsizetype>(c.text.size())));
    EXPECT_EQ(cam.status, c.status) << c.text;
    EXPECT_EQ(cam.values, c.values) << c.text;
    EXPECT_EQ(cam.badLine, c.badLine) << c.text;
  }
}

// The third number of a line goes to thirds, one entry a point, with 0 where it is absent so that
// the list stays in step with the points. Once present it must be a valid int32: "3x" fails the
// file, although junk after a complete third number does not.
TEST(CamData, ThirdValues) {
  struct C {
    std::string text;
    CamFileStatus status;
    std::vector<int32_t> thirds;
  } cases[] = {
      {"1 2 3 \r\n4 5 -6 \r\n", CamFileStatus::Ok, {3, -6}},
      {"1 2 \n4 5 6", CamFileStatus::Ok, {0, 6}},
      {"1 2 3 4 junk\n", CamFileStatus::Ok, {3}},
      {"1 2 3x \n", CamFileStatus::BadLine, {}},
      {"1 2 -2147483649 \n", CamFileStatus::BadLine, {}},
  };
  for (const C& c : cases) {
    const auto cam = comm::ParseCamData(QByteArrayView(c.text.data(), static_cast<qsizetype>(c.text.size())));
    EXPECT_EQ(cam.status, c.status) << c.text;
    EXPECT_EQ(cam.thirds, c.thirds) << c.text;
  }
}

TEST(CamData, AtMost450Points) {
  std::string text;
  // Two values a point, so 450 points fill 900 values. One more line gives Overflow and discards
  // what was read rather than keeping the first 450.
  for (int k = 0; k < 450; ++k) text += std::to_string(k) + " " + std::to_string(-k) + " 0 \n";
  const auto full = comm::ParseCamData(QByteArrayView(text.data(), static_cast<qsizetype>(text.size())));
  ASSERT_TRUE(full.ok());
  EXPECT_EQ(full.values.size(), 900u);
  text += "1 1 0 \n";
  const auto over = comm::ParseCamData(QByteArrayView(text.data(), static_cast<qsizetype>(text.size())));
  EXPECT_EQ(over.status, CamFileStatus::Overflow);
  EXPECT_TRUE(over.values.empty());

  testsupport::TempDir dir;
  // Line ends alone hold no point, so this Overflow comes from the file size, one byte more than 1
  // MiB, and not from the point count.
  ASSERT_TRUE(testsupport::WriteFileBytes(dir.file("huge.ecam"), std::string((1 << 20) + 1, '\n')));
  EXPECT_EQ(comm::ReadCamDataFile(QString::fromStdString(dir.file("huge.ecam"))).status, CamFileStatus::Overflow);
  EXPECT_EQ(comm::ReadCamDataFile(QString::fromStdString(dir.file("none.ecam"))).status, CamFileStatus::Unreadable);
}

}  // namespace
