// The IO trace's store, terminal decoding, poll failure rule, period edit,
// scroll range, file names and auto-save timers; the store file (.iovog)
// byte for byte, its older time form and its refusals.

#include "scope/core/IoTrace.h"
#include "scope/core/IoTraceFile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <QByteArray>
#include <QFile>
#include <QSet>
#include "support/HexBytes.h"

namespace {

using namespace scope;

// Builds the expected bit set from channel numbers, bit c for channel c: {0, 10} gives 0x401.
// Channels 0 to 7 are the inputs, 8 and 9 are DO1 and DO2, 10 is the relay.
IoBits Channels(std::initializer_list<int> channels) {
  IoBits b = 0;
  for (int c : channels) b |= static_cast<IoBits>(1u << c);
  return b;
}

TEST(IoTerminals, BitsPerRegisterAndModel) {
  struct Case {
    uint8_t inputs, outputs;
    uint16_t model;
    IoBits bits;
  };
  // Inputs keep their bit positions on each model listed. For models 100 and 106 output bits 0, 1,
  // 2 go to channels 8, 9, 10; model 200 rotates them to 10, 8, 9.
  const Case cases[] = {
      {0x81, 0x00, 100, Channels({0, 7})},         // OP1 and OP8
      {0x00, 0x04, 100, Channels({10})},           // relay
      {0x00, 0x01, 106, Channels({8})},            // DO1
      {0x00, 0x02, 100, Channels({9})},            // DO2
      {0xFF, 0xFF, 100, 0x7FF},                    // higher output bits ignored
      {0x00, 0x01, 200, Channels({10})},           // model 200: bit 0 is the relay
      {0x00, 0x02, 200, Channels({8})},
      {0x00, 0x04, 200, Channels({9})},
  };
  for (const Case& c : cases) EXPECT_EQ(DecodeIoTerminals(c.inputs, c.outputs, c.model), c.bits) << int(c.inputs);
}

TEST(IoPoll, ThirdFailureInARowEndsThePolling) {
  using O = IoPollFailures::Outcome;
  // One object sees all six polls, as the count of failures lives in it. The good third poll
  // clears the count; without that the fourth poll would already be the third failure and time
  // out.
  IoPollFailures f;
  const std::pair<bool, O> steps[] = {{false, O::Retry}, {false, O::Retry}, {true, O::Sample},  {false, O::Retry},
                                      {false, O::Retry}, {false, O::Timeout}};
  for (const auto& [ok, outcome] : steps) EXPECT_EQ(f.OnPoll(ok), outcome);
  EXPECT_EQ(IoTimeoutText().en, "Communication timeout! Please Check it!");
}

TEST(IoTraceStore, HoldsAMillionSamplesAndRefusesMore) {
  IoTraceStore s;
  // The low eleven bits of the index fill every channel over the run. The last sample, 999,999,
  // holds 999,999 & 0x7FF = 575, which the check below reads back.
  for (std::size_t i = 0; i < kIoTraceCapacity; ++i) ASSERT_TRUE(s.Append(static_cast<IoBits>(i & 0x7FF), 7));
  EXPECT_TRUE(s.Full());
  // A full store turns the sample away and keeps what it has; it neither grows nor overwrites the
  // oldest.
  EXPECT_FALSE(s.Append(1, 8));
  EXPECT_EQ(s.Count(), kIoTraceCapacity);
  EXPECT_EQ(s.Bits(kIoTraceCapacity - 1), (kIoTraceCapacity - 1) & 0x7FF);
  s.Reset();
  EXPECT_EQ(s.Count(), 0u);
}

TEST(IoPeriod, CheckedAsAWhole) {
  struct Case {
    QString text;
    uint32_t period;
    bool refused;
  };
  // A refused text still yields a usable period. Whole numbers out of range go to the nearer
  // limit, even one too large for 32 bits; text that is empty, negative or not a number keeps the
  // current period, here 300.
  const Case cases[] = {{"100", 100, false}, {"50", 50, false},     {"1000", 1000, false},
                        {"20", 50, true},    {"5000", 1000, true},  {"0", 50, true},
                        {"99999999999999", 1000, true}, {"abc", 300, true}, {"", 300, true}, {"-5", 300, true}};
  for (const Case& c : cases) {
    const IoPeriodCheck r = CheckIoPeriod(c.text, 300);
    EXPECT_EQ(r.period, c.period) << c.text.toStdString();
    EXPECT_EQ(r.refused, c.refused) << c.text.toStdString();
  }
  // The message tells the two refusals apart: a number out of range gets the limits, anything else
  // is asked for a positive integer.
  EXPECT_EQ(CheckIoPeriod("20", 100).message.zh, QStringLiteral("请输入一个 50 至 1000 之间的整数。"));
  EXPECT_EQ(CheckIoPeriod("x", 100).message.zh, QStringLiteral("请输入一个正整数。"));
  EXPECT_EQ(ClampIoPeriod(0), 50u);
  EXPECT_EQ(ClampIoPeriod(70000), 1000u);
}

// The last page is the sample count divided by 100, rounded down: 250 gives 2. Exactly 100 samples
// already give 1, while 99 leave a single page and a disabled bar.
TEST(IoScroll, PagesOfAHundred) {
  EXPECT_EQ(IoScrollRangeOf(250).maximum, 2);
  EXPECT_TRUE(IoScrollRangeOf(250).enabled);
  EXPECT_EQ(IoScrollRangeOf(99).maximum, 0);
  EXPECT_FALSE(IoScrollRangeOf(99).enabled);
  EXPECT_EQ(IoScrollRangeOf(100).maximum, 1);
}

TEST(IoFiles, NamesAndAutoSaveTimers) {
  // Names already taken. Each name pattern counts on its own from 1 to its first free number, so
  // the picture names go on at 3 and the auto-save names at 2. No Chinese name is taken, so those
  // start at 1.
  const QSet<QString> files = {"IO tracepicture1.iovog", "IO tracepicture2.iovog", "IO Tracefile1.iovog"};
  auto exists = [&](const QString& n) { return files.contains(n); };
  EXPECT_EQ(IoTraceSaveName(1, exists), "IO tracepicture3.iovog");
  EXPECT_EQ(IoTraceSaveName(0, exists), QStringLiteral("IO示波器图片1.iovog"));
  EXPECT_EQ(IoTraceAutoSaveName(1, exists), "IO Tracefile2.iovog");
  EXPECT_EQ(IoTraceAutoSaveName(0, exists), QStringLiteral("IO示波器图片文件1.iovog"));
  // Intervals 1 to 4 stand for 10, 20, 40 and 60 minutes, on timer ids 29 to 32.
  const std::pair<uint8_t, int> timers[] = {{1, 600000}, {2, 1200000}, {3, 2400000}, {4, 3600000}};
  for (const auto& [interval, ms] : timers) {
    const auto t = AutoSaveTimerOf(interval);
    ASSERT_TRUE(t.has_value());
    EXPECT_EQ(t->id, 28 + interval);
    EXPECT_EQ(t->intervalMs, ms);
    // Choosing an interval's radio button must give back the same interval.
    EXPECT_EQ(AutoSaveIntervalOfRadio(AutoSaveRadioOf(interval)), interval);
  }
  EXPECT_FALSE(AutoSaveTimerOf(0));
  EXPECT_FALSE(AutoSaveTimerOf(5));
  // Intervals outside 1 to 4 have no timer, but the dialog still needs a button to mark, so both
  // fall back to the same one.
  EXPECT_EQ(AutoSaveRadioOf(0), 1192);
  EXPECT_EQ(AutoSaveRadioOf(9), 1192);
}

// Three samples, only RLY shown, interval 2.
IoTraceStore ThreeSamples() {
  IoTraceStore s;
  // Every flag is cleared first so that the header bytes do not depend on the store's defaults.
  s.channelOn.fill(0);
  s.channelOn[10] = 1;
  s.Append(Channels({0, 10}), 0x665F0000);
  s.Append(0, 0x665F0001);
  // All channels high, with a negative time to show that times are signed 64-bit values.
  s.Append(0x7FF, -1);
  return s;
}

// Little-endian layout: a 4-byte count, eleven 4-byte channel flags and a 1-byte interval make a
// 49-byte header. Each record is eleven floats (0000803F is 1.0), a 4-byte word that is the same
// in each record, and an 8-byte time: 56 bytes. Three samples take 49 + 3 * 56 = 217.
const char* kThreeSamplesHex =
    "03000000"
    "00000000 00000000 00000000 00000000 00000000 00000000 00000000 00000000 00000000 00000000 01000000"
    "02"
    "0000803F 00000000 00000000 00000000 00000000 00000000 00000000 00000000 00000000 00000000 0000803F"
    "0A000080 00005F66 00000000"
    "00000000 00000000 00000000 00000000 00000000 00000000 00000000 00000000 00000000 00000000 00000000"
    "0A000080 01005F66 00000000"
    "0000803F 0000803F 0000803F 0000803F 0000803F 0000803F 0000803F 0000803F 0000803F 0000803F 0000803F"
    "0A000080 FFFFFFFF FFFFFFFF";

// Checks writing against fixed bytes, then reading, then that a store filled from the read data
// writes the same bytes again. The interval is not part of the store, so it is passed to each
// write.
TEST(IoTraceFile, ThreeSamplesByteForByte) {
  const std::vector<uint8_t> bytes = IoTraceBytes(ThreeSamples(), 2);
  EXPECT_EQ(bytes.size(), 217u);
  EXPECT_EQ(bytes, HexBytes(kThreeSamplesHex));
  IoTraceFileData d;
  ASSERT_EQ(ReadIoTrace(bytes, d), IoLoadStatus::Ok);
  EXPECT_EQ(d.autoSaveInterval, 2);
  EXPECT_EQ(d.channelOn, ThreeSamples().channelOn);
  EXPECT_EQ(d.bits, (std::vector<IoBits>{Channels({0, 10}), 0, 0x7FF}));
  EXPECT_EQ(d.times, (std::vector<int64_t>{0x665F0000, 0x665F0001, -1}));
  IoTraceStore s;
  ApplyIoTrace(d, s);
  EXPECT_EQ(s.Count(), 3u);
  EXPECT_EQ(IoTraceBytes(s, 2), bytes);
}

TEST(IoTraceFile, OlderThirtyTwoBitTimes) {
  // One record with a 32-bit time (-2), states 1.0, 0.5 (reads 0) and -1.0.
  const std::vector<uint8_t> bytes = HexBytes(
      "01000000 0100000001000000010000000100000001000000010000000100000001000000010000000100000001000000 07"
      "0000803F 0000003F 000080BF 00000000 00000000 00000000 00000000 00000000 00000000 00000000 00000040"
      "FEFFFFFF");
  IoTraceFileData d;
  ASSERT_EQ(ReadIoTrace(bytes, d), IoLoadStatus::Ok);
  // A state counts as high when its whole part is not zero: 1.0, -1.0 and the last one, 2.0, are
  // high, while 0.5 is low. The record has no word before its time, so it is 48 bytes long instead
  // of 56.
  EXPECT_EQ(d.bits, (std::vector<IoBits>{Channels({0, 2, 10})}));
  EXPECT_EQ(d.times, (std::vector<int64_t>{-2}));
  EXPECT_EQ(d.autoSaveInterval, 7);
}

TEST(IoTraceFile, RefusedFilesChangeNothing) {
  const std::vector<uint8_t> good = HexBytes(kThreeSamplesHex);
  // Values no file here holds, so that a reader writing to its output before it has accepted the
  // file would be seen.
  IoTraceFileData sentinel;
  sentinel.autoSaveInterval = 9;
  sentinel.bits = {5};
  sentinel.times = {6};
  auto expect = [&](std::vector<uint8_t> bytes, IoLoadStatus status, const char* what) {
    IoTraceFileData d = sentinel;
    EXPECT_EQ(ReadIoTrace(bytes, d), status) << what;
    EXPECT_EQ(d.autoSaveInterval, 9) << what;
    EXPECT_EQ(d.bits, sentinel.bits) << what;
  };
  expect({}, IoLoadStatus::Empty, "empty");
  // Starts at 1 because no bytes at all is a status of its own. The cut at 193 bytes is as long as
  // three records in the older form, 49 + 3 * 48, and must still be refused, so length alone
  // cannot tell the two forms apart.
  for (std::size_t n = 1; n < good.size(); ++n)
    expect(std::vector<uint8_t>(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n)), IoLoadStatus::Truncated,
           "cut");
  std::vector<uint8_t> longer = good;
  longer.push_back(0);
  expect(longer, IoLoadStatus::TrailingBytes, "trailing");
  std::vector<uint8_t> negative = good;
  // The count is signed: four FF bytes read as -1.
  negative[0] = negative[1] = negative[2] = negative[3] = 0xFF;
  expect(negative, IoLoadStatus::CountOutOfRange, "negative");
  std::vector<uint8_t> huge = good;
  huge[0] = 0x41, huge[1] = 0x42, huge[2] = 0x0F, huge[3] = 0x00;  // 1,000,001
  expect(huge, IoLoadStatus::CountOutOfRange, "above a million");
  std::vector<uint8_t> many = good;
  // This count is within the limit, so it passes the range check and the refusal comes from the
  // missing records.
  many[0] = 0x40, many[1] = 0x42, many[2] = 0x0F, many[3] = 0x00;  // 1,000,000 with 3 records
  expect(many, IoLoadStatus::Truncated, "a million announced");
  std::vector<uint8_t> nan = good;
  // Sample 0 starts right after the 49-byte header. Its first float ends in the bytes 80 3F; C0 7F
  // in their place make 0x7FC00000, a NaN.
  nan[49 + 3] = 0x7F, nan[49 + 2] = 0xC0;  // first state of sample 0: NaN
  expect(nan, IoLoadStatus::BadNumber, "nan");
  EXPECT_EQ(IoLoadFailureText(IoLoadStatus::Empty).zh, QStringLiteral("文件为空"));
  EXPECT_EQ(IoLoadFailureText(IoLoadStatus::Empty).en, "The File is Empty!");
  // A missing file has no message text of its own.
  EXPECT_TRUE(IoLoadFailureText(IoLoadStatus::NoFile).zh.isEmpty());
}

TEST(IoTraceFile, FilesOnDisk) {
  testsupport::TempDir dir;
  const QString path = QString::fromStdString(dir.file("run.iovog"));
  ASSERT_EQ(SaveIoTraceFile(path, ThreeSamples(), 3), IoSaveStatus::Ok);
  IoTraceFileData d;
  ASSERT_EQ(LoadIoTraceFile(path, d), IoLoadStatus::Ok);
  EXPECT_EQ(d.autoSaveInterval, 3);
  EXPECT_EQ(d.bits.size(), 3u);
  EXPECT_EQ(LoadIoTraceFile(QString::fromStdString(dir.file("none.iovog")), d), IoLoadStatus::NoFile);
  // A folder exists but cannot be read as a file, which is a different status from a name that is
  // not there.
  EXPECT_EQ(LoadIoTraceFile(QString::fromStdString(dir.path()), d), IoLoadStatus::Unreadable);
  const QString missing = QString::fromStdString(dir.file("no/such/run.iovog"));
  // Saving does not create missing folders; it reports the path instead.
  EXPECT_EQ(SaveIoTraceFile(missing, ThreeSamples(), 1), IoSaveStatus::PathNotFound);
  EXPECT_EQ(IoSaveFailureText(IoSaveStatus::PathNotFound).zh, QStringLiteral("IO示波器图片文件路径错误！"));
  EXPECT_EQ(IoAutoSaveFailureText(IoSaveStatus::Failed).zh, QStringLiteral("生成实时示波器图片文件失败！"));
  // The auto-save dialog's test creation empties an existing file.
  EXPECT_EQ(TestCreateIoTraceFile(path), IoSaveStatus::Ok);
  EXPECT_EQ(QFile(path).size(), 0);
  EXPECT_EQ(TestCreateIoTraceFile(missing), IoSaveStatus::PathNotFound);
  EXPECT_EQ(IoTestCreateFailureText(IoSaveStatus::PathNotFound).zh, QStringLiteral("跟踪图片文件路径错误！"));
  EXPECT_EQ(IoTestCreateFailureText(IoSaveStatus::Failed).en, "Generated files failed!");
}

// A save goes to disk in pieces of a few thousand records: traces that end
// before, on and after a piece's end are written whole, as the bytes of the
// trace, header first.
TEST(IoTraceFile, SavedInPiecesByteForByte) {
  testsupport::TempDir dir;
  const QString path = QString::fromStdString(dir.file("pieces.iovog"));
  for (std::size_t n : {std::size_t{0}, std::size_t{1}, std::size_t{4095}, std::size_t{4096}, std::size_t{4097},
                        std::size_t{3 * 4096 + 17}}) {
    SCOPED_TRACE(n);
    IoTraceStore s;
    s.channelOn[3] = 0;
    for (std::size_t i = 0; i < n; ++i)
      ASSERT_TRUE(s.Append(static_cast<IoBits>((i * 37) & 0x7FF), 1700000000 + static_cast<int64_t>(i)));
    ASSERT_EQ(SaveIoTraceFile(path, s, 4), IoSaveStatus::Ok);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray written = f.readAll();
    const std::vector<uint8_t> expected = IoTraceBytes(s, 4);
    // The size is checked first because this form of std::equal takes the second range's length on
    // trust and would read past a short file. For 12,305 records it is 49 + 56 * 12,305 = 689,129
    // bytes.
    ASSERT_EQ(written.size(), static_cast<qsizetype>(49 + 56 * n));
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), reinterpret_cast<const uint8_t*>(written.constData())));
    IoTraceFileData d;
    ASSERT_EQ(LoadIoTraceFile(path, d), IoLoadStatus::Ok);
    EXPECT_EQ(d.bits.size(), n);
    // An empty trace is a valid file of only the header, and back() may not be called on its empty
    // vectors.
    if (n > 0) {
      EXPECT_EQ(d.bits.back(), s.Bits(n - 1));
      EXPECT_EQ(d.times.back(), s.Time(n - 1));
    }
  }
}

}  // namespace
