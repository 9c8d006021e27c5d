/*
 * Checks the waveform recording format in both directions against one hand-written byte image. The
 * image must load into known settings and samples, and the writer must turn those same settings
 * and samples back into identical bytes. Further tests send larger recordings through a real file
 * and through memory, then damage the image one field at a time to see each refusal. The tests
 * share one sample store, which keeps its content from test to test, so each test fills or loads
 * it before reading. Before a load that must fail, the store gets a recognisable content that has
 * to survive.
 */
#include "scope/core/WaveformFile.h"

#include "support/TempDir.h"

#include <QDir>

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

using namespace scope;
using testsupport::TempDir;

namespace {

using Bytes = std::vector<uint8_t>;

// One store for the whole file, created at the first call. Nothing clears it between tests.
SampleStore& WaveformFileStore() {
  static SampleStore store;
  return store;
}

// A servo capture recording of N = 1 (two records), byte by byte.
const Bytes kFixture = {
    0x01, 0x00, 0x00, 0x00,  // 1  N = 1
    0x1E, 0x00,              // 2  real-time period 30 ms
    0x0A, 0x00,              // 3  capture sample time 10
    0x05,                    // 4  trigger object 5
    0xFE, 0xFF, 0xFF, 0xFF,  // 5  trigger value -2
    0x02,                    // 6  trigger mode 2
    0x01, 0x00, 0x00, 0x00,  // 7  channel 1 drawn
    0x01, 0x00, 0x00, 0x00,  // 8  channel 2 drawn
    0x00, 0x00, 0x00, 0x00,  // 9  channel 3 not drawn
    0x01, 0x00, 0x00, 0x00,  // 10 channel 4 drawn
    0x03, 0x00, 0x00, 0x00,  // 11 object 3
    0x07, 0x00, 0x00, 0x00,  // 12 object 7
    0x00, 0x00, 0x00, 0x00,  // 13 object 0
    0x0C, 0x00, 0x00, 0x00,  // 14 object 12
    0x07, 0x00, 0x00, 0x00,  // 15 scale index 7
    0x0D, 0x00, 0x00, 0x00,  // 16 scale index 13
    0x00, 0x00, 0x00, 0x00,  // 17 scale index 0
    0x04, 0x00, 0x00, 0x00,  // 18 scale index 4
    0xE8, 0x07,              // 19 year 2024
    0x05, 0x00,              // 20 month 5
    0x06, 0x00,              // 21 day 6
    0x07, 0x00,              // 22 hour 7
    0x08, 0x00,              // 23 minute 8
    0x09, 0x00,              // 24 second 9
    0xFF, 0xFE, 0xFF, 0x02,  // 25 text of 2 units: "A示"
    0x41, 0x00, 0x3A, 0x79,  //
    0x06, 0x00, 0x00, 0x00,  // 26 time gain index 6
    0x00, 0x00, 0x56, 0x43,  // 27 zero row 214.0
    0x00, 0x00, 0x60, 0x43,  // 28 zero row 224.0
    0x00, 0x00, 0x74, 0x43,  // 29 zero row 244.0
    0x00, 0x00, 0x7E, 0x43,  // 30 zero row 254.0
    0x01, 0x00, 0x00, 0x00,  // 31 capture mode
    // 32 record 0: (x 62.0, value 1.5) for channels 1..4
    0x00, 0x00, 0x78, 0x42, 0x00, 0x00, 0xC0, 0x3F,  //
    0x00, 0x00, 0x78, 0x42, 0x00, 0x00, 0xC0, 0x3F,  //
    0x00, 0x00, 0x78, 0x42, 0x00, 0x00, 0x00, 0x00,  // channel 3: value 0.0
    0x00, 0x00, 0x78, 0x42, 0x00, 0x00, 0xC0, 0x3F,  //
    //    record 1: (x 63.0, value -3.25)
    0x00, 0x00, 0x7C, 0x42, 0x00, 0x00, 0x50, 0xC0,  //
    0x00, 0x00, 0x7C, 0x42, 0x00, 0x00, 0x50, 0xC0,  //
    0x00, 0x00, 0x7C, 0x42, 0x00, 0x00, 0x00, 0x00,  //
    0x00, 0x00, 0x7C, 0x42, 0x00, 0x00, 0x50, 0xC0,  //
};
// Holds only for the fixture's text of two units: 4 bytes of prefix and length plus 4 of text.
// Another text length moves every field after the text and the records too.
constexpr std::size_t kHeaderBytes = 106;  // fields 1..31

// The decoded form of fields 2 to 31. N is not among them, since it comes from the store. The load
// test expects this value and the writer test starts from it, so a format change has to touch both
// this and kFixture.
WaveformSettings FixtureSettings() {
  WaveformSettings s;
  s.pollPeriodMs = 30;
  s.triggerSampleTime = 10;
  s.triggerObject = 5;
  s.triggerValue = -2;
  s.triggerMode = 2;
  s.everDrawn = {1, 1, 0, 1};
  s.objects = {3, 7, 0, 12};
  s.scaleIndex = {7, 13, 0, 4};
  s.start = {2024, 5, 6, 7, 8, 9};
  s.startText = QString::fromUtf8("A示");
  s.timeGainIndex = 6;
  s.zeroY = {214, 224, 244, 254};
  s.captureMode = 1;
  return s;
}

// Overwrites four bytes in place, lowest first: 1,000,000 is 0x000F4240 and becomes 40 42 0F 00.
// The caller must make sure that at + 4 does not pass the end, as nothing is checked here.
void PutLe32(Bytes& b, std::size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}

// Copies the bit pattern instead of converting the number, so NaN and infinity reach the file as
// they are. 1.5 is 0x3FC00000 and is stored as 00 00 C0 3F.
void PutFloat(Bytes& b, std::size_t at, float v) {
  uint32_t u;
  std::memcpy(&u, &v, 4);
  PutLe32(b, at, u);
}

// A store with recognisable content, to see that a refused load leaves it.
void FillSentinel(SampleStore& s) {
  // Reset itself writes record 0, so the seven appends below make eight records while Count()
  // reads 7, the index of the last one.
  s.Reset({-1, -2, -3, -4}, 500.0f);
  for (int i = 1; i <= 7; ++i) s.Append({9, 8, 7, static_cast<float>(i)}, 600.0f + static_cast<float>(i));
}

// Looks at the first and the last record. The ASSERT keeps index 7 from being read in a shorter
// store, but it leaves only this helper; the calling test goes on.
void ExpectSentinel(const SampleStore& s, const char* what) {
  ASSERT_EQ(s.Count(), 7) << what;
  EXPECT_EQ(s.Values(0)[0], -1.0f) << what;
  EXPECT_EQ(s.Values(3)[7], 7.0f) << what;
  EXPECT_EQ(s.Xs(2)[7], 607.0f) << what;
}

TEST(WaveformFile, FixtureLoadsFieldByField) {
  // A record is 32 bytes: x and value as 4-byte floats for each of four channels. The fixture is
  // therefore 106 + 64 = 170 bytes, and the offsets used further down rely on that.
  ASSERT_EQ(kFixture.size(), kHeaderBytes + 2 * 32);
  SampleStore& store = WaveformFileStore();
  WaveformSettings s;
  ASSERT_EQ(LoadWaveform(kFixture, Family::Servo, s, store), LoadStatus::Ok);
  EXPECT_EQ(s, FixtureSettings());
  ASSERT_EQ(store.Count(), 1);
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(store.Xs(k)[0], 62.0f);
    EXPECT_EQ(store.Xs(k)[1], 63.0f);
    EXPECT_EQ(store.Values(k)[0], k == 2 ? 0.0f : 1.5f);
    EXPECT_EQ(store.Values(k)[1], k == 2 ? 0.0f : -3.25f);
  }
}

TEST(WaveformFile, WriterProducesTheFixture) {
  SampleStore& store = WaveformFileStore();
  store.Reset({1.5f, 1.5f, 0.0f, 1.5f}, 62.0f);
  store.Append({-3.25f, -3.25f, 0.0f, -3.25f}, 63.0f);
  // Comparing whole byte vectors also pins field widths, order and the text prefix, which a round
  // trip alone would miss if reader and writer shared the same mistake.
  EXPECT_EQ(WaveformBytes(FixtureSettings(), store), kFixture);
}

TEST(WaveformFile, AnEmptyRecordingHoldsOneRecord) {
  SampleStore& store = WaveformFileStore();
  store.Reset({0, 0, 0, 0}, 62.0f);
  const Bytes b = WaveformBytes(WaveformSettings{}, store);
  // 106 bytes of fields with an empty text (4 bytes instead of 8), one record.
  EXPECT_EQ(b.size(), kHeaderBytes - 4 + 32);
  // Both targets start with other content, so a count of 0 and default settings afterwards can
  // only come from the load.
  FillSentinel(store);
  WaveformSettings s = FixtureSettings();
  ASSERT_EQ(LoadWaveform(b, Family::Drive200, s, store), LoadStatus::Ok);
  EXPECT_EQ(store.Count(), 0);
  EXPECT_EQ(s, WaveformSettings{});
}

TEST(WaveformFile, SaveAndLoadRoundTripThroughAFile) {
  TempDir dir;
  const QString path = QString::fromStdString(dir.file("wave.vog"));
  SampleStore& store = WaveformFileStore();
  const int n = 12345;
  store.Reset({0.5f, -0.5f, 3, 4}, 62.0f);
  for (int i = 1; i <= n; ++i) {
    const float f = static_cast<float>(i);
    // x runs from 62 to 813 and then starts again, so the recording also holds x values that go
    // backwards.
    store.Append({f * 0.1f, -f, f * f, 1e-3f * f}, 62.0f + static_cast<float>(i % 752));
  }
  WaveformSettings s = FixtureSettings();
  // Model 106 is loaded below, and it refuses capture recordings with ModeNotOffered; the
  // fixture's mode 1 would fail there.
  s.captureMode = 0;
  s.objects = {22, 16, 0, 1};
  s.startText = QString::fromUtf8("2024-05-06 07:08:09 实时");
  ASSERT_EQ(SaveWaveformFile(path, s, store), SaveStatus::Ok);

  // Copy what was saved, then load into a store with other content.
  std::vector<std::array<float, 8>> saved;
  // The bound is inclusive because Count() is the last index: n = 12345 means 12346 records.
  for (int i = 0; i <= n; ++i)
    saved.push_back({store.Xs(0)[i], store.Values(0)[i], store.Xs(1)[i], store.Values(1)[i], store.Xs(2)[i],
                     store.Values(2)[i], store.Xs(3)[i], store.Values(3)[i]});
  FillSentinel(store);
  WaveformSettings back;
  ASSERT_EQ(LoadWaveformFile(path, Family::Inverter106, back, store), LoadStatus::Ok);
  EXPECT_EQ(back, s);
  ASSERT_EQ(store.Count(), n);
  for (int i = 0; i <= n; ++i) {
    const std::array<float, 8> got = {store.Xs(0)[i], store.Values(0)[i], store.Xs(1)[i], store.Values(1)[i],
                                      store.Xs(2)[i], store.Values(2)[i], store.Xs(3)[i], store.Values(3)[i]};
    // Floats are compared exactly, since the file keeps their bits. The ASSERT stops at the first
    // differing record instead of reporting thousands.
    ASSERT_EQ(got, saved[static_cast<std::size_t>(i)]) << "record " << i;
  }
}

TEST(WaveformFile, AFullStoreRoundTrips) {
  SampleStore& store = WaveformFileStore();
  // Assign takes the number of records and calls the function with each index to fill values and x
  // positions. 1,000,000 records give a Count() of 999,999, the largest N a file may carry; the
  // refusal cases below show that 1,000,000 is turned down.
  store.Assign(kMaxSampleCount, [](int i, auto& v, auto& x) {
    v = {static_cast<float>(i), 0, 0, -static_cast<float>(i)};
    x = {62, 62, 62, 62};
  });
  const Bytes b = WaveformBytes(WaveformSettings{}, store);
  EXPECT_EQ(b.size(), kHeaderBytes - 4 + std::size_t{1'000'000} * 32);
  FillSentinel(store);
  WaveformSettings s;
  ASSERT_EQ(LoadWaveform(b, Family::Servo, s, store), LoadStatus::Ok);
  EXPECT_EQ(store.Count(), 999'999);
  // A float holds whole numbers exactly up to 16,777,216, so the last index can be compared
  // without tolerance.
  EXPECT_EQ(store.Values(3)[999'999], -999'999.0f);
}

TEST(WaveformFile, SaveFailuresLeaveNoFile) {
  TempDir dir;
  SampleStore& store = WaveformFileStore();
  store.Reset({0, 0, 0, 0}, 62.0f);
  QString error;
  // The missing folder is not created for the caller; the status differs from that of other
  // failures so that the message can speak of the path.
  EXPECT_EQ(SaveWaveformFile(QString::fromStdString(dir.file("missing/wave.vog")), WaveformSettings{}, store, &error),
            SaveStatus::PathNotFound);
  EXPECT_FALSE(error.isEmpty());
  // A folder in the file's place cannot be replaced.
  ASSERT_TRUE(QDir().mkpath(QString::fromStdString(dir.file("taken.vog"))));
  EXPECT_EQ(SaveWaveformFile(QString::fromStdString(dir.file("taken.vog")), WaveformSettings{}, store),
            SaveStatus::Failed);
  // Counts plain files only, so the folder taken.vog does not disturb the result, while a partly
  // written file left behind would.
  EXPECT_EQ(QDir(QString::fromStdString(dir.path())).entryList(QDir::Files).size(), 0);
  EXPECT_TRUE(SaveFailureText(SaveStatus::PathNotFound).zh.contains(QString::fromUtf8("路径")));
}

struct BadCase {
  const char* what;
  Family family;
  Bytes bytes;
  LoadStatus status;
};

// The first n bytes of the fixture; n must not exceed its 170 bytes.
Bytes Cut(std::size_t n) { return Bytes(kFixture.begin(), kFixture.begin() + static_cast<std::ptrdiff_t>(n)); }

// Offsets count from the start of the file: N at 0, objects from 30, scale indexes from 46, time
// gain at 82, zero rows from 86, capture mode at 102. Each field is 4 bytes wide, so a patch
// leaves its neighbours alone.
Bytes With(std::size_t at, uint32_t v) {
  Bytes b = kFixture;
  PutLe32(b, at, v);
  return b;
}

Bytes WithFloat(std::size_t at, float v) {
  Bytes b = kFixture;
  PutFloat(b, at, v);
  return b;
}

// A load is all or nothing: whatever the refusal, neither the settings nor the store may change.
// The case with NaN in the last record matters most here, because a reader that filled the store
// record by record would already have overwritten it by then.
TEST(WaveformFile, BadFilesAreRefusedAndChangeNothing) {
  Bytes longer = kFixture;
  longer.push_back(0);
  // The claimed million records would need 32,000,000 bytes and none follow, so the claim has to
  // be checked against the bytes present.
  Bytes hugeCount = Cut(kHeaderBytes);
  PutLe32(hugeCount, 0, 999'999);  // claims a full store, holds no records
  const std::size_t text = 74;  // field 25
  Bytes longText = kFixture;    // a text length beyond the end of the file
  // This is the length byte after the three-byte prefix. 254 units need 508 bytes, but only 92
  // follow it.
  longText[text + 3] = 0xFE;
  // With N = 0 one record is expected and 32 bytes are left over; with N = 2 three are expected
  // and 32 bytes are missing. 0xFFFFFFFF is read as -1 and must fall out of range, not wrap round
  // to a valid count or index.
  const BadCase cases[] = {
      {"empty", Family::Servo, {}, LoadStatus::Truncated},
      {"three bytes", Family::Servo, Cut(3), LoadStatus::Truncated},
      {"ends in the objects", Family::Servo, Cut(40), LoadStatus::Truncated},
      {"ends in the text", Family::Servo, Cut(text + 5), LoadStatus::Truncated},
      {"ends after the fields", Family::Servo, Cut(kHeaderBytes), LoadStatus::Truncated},
      {"ends inside the last record", Family::Servo, Cut(kFixture.size() - 1), LoadStatus::Truncated},
      {"claims a full store without records", Family::Servo, hugeCount, LoadStatus::Truncated},
      {"one byte too many", Family::Servo, longer, LoadStatus::TrailingBytes},
      {"N one less than the records", Family::Servo, With(0, 0), LoadStatus::TrailingBytes},
      {"N one more than the records", Family::Servo, With(0, 2), LoadStatus::Truncated},
      {"N negative", Family::Servo, With(0, 0xFFFFFFFF), LoadStatus::CountOutOfRange},
      {"N of 1,000,000", Family::Servo, With(0, 1'000'000), LoadStatus::CountOutOfRange},
      {"N of 2^31 - 1", Family::Servo, With(0, 0x7FFFFFFF), LoadStatus::CountOutOfRange},
      {"servo object 13", Family::Servo, With(30, 13), LoadStatus::ObjectNotInFamily},
      {"object of 2^32 - 1", Family::Servo, With(42, 0xFFFFFFFF), LoadStatus::ObjectNotInFamily},
      {"family-200 file objects in a model-200 project", Family::Drive200, kFixture, LoadStatus::ObjectNotInFamily},
      {"scale index 14", Family::Servo, With(46, 14), LoadStatus::BadScaleIndex},
      {"scale index -1", Family::Servo, With(58, 0xFFFFFFFF), LoadStatus::BadScaleIndex},
      {"time gain 7", Family::Servo, With(82, 7), LoadStatus::BadTimeGain},
      {"capture mode 2", Family::Servo, With(102, 2), LoadStatus::BadMode},
      {"capture recording in a model-106 project", Family::Inverter106, kFixture, LoadStatus::ModeNotOffered},
      {"zero row NaN", Family::Servo, WithFloat(90, std::numeric_limits<float>::quiet_NaN()), LoadStatus::BadNumber},
      {"value infinite", Family::Servo, WithFloat(kHeaderBytes + 4, std::numeric_limits<float>::infinity()),
       LoadStatus::BadNumber},
      {"x NaN in the last record", Family::Servo,
       WithFloat(kFixture.size() - 8, std::numeric_limits<float>::quiet_NaN()), LoadStatus::BadNumber},
      {"text length beyond the file", Family::Servo, longText, LoadStatus::Truncated},
      {"model without oscilloscope", Family::None, kFixture, LoadStatus::NoFamily},
  };
  SampleStore& store = WaveformFileStore();
  for (const auto& c : cases) {
    // Filled anew for each case, so that one load that wrongly changes the store does not make the
    // cases after it fail as well.
    FillSentinel(store);
    WaveformSettings s;
    s.startText = QStringLiteral("kept");
    const WaveformSettings before = s;
    EXPECT_EQ(LoadWaveform(c.bytes, c.family, s, store), c.status) << c.what;
    EXPECT_EQ(s, before) << c.what;
    ExpectSentinel(store, c.what);
    EXPECT_FALSE(LoadFailureText(c.status).en.isEmpty()) << c.what;
  }
}

TEST(WaveformFile, MissingAndUnreadableFiles) {
  TempDir dir;
  SampleStore& store = WaveformFileStore();
  FillSentinel(store);
  WaveformSettings s;
  EXPECT_EQ(LoadWaveformFile(QString::fromStdString(dir.file("none.vog")), Family::Servo, s, store),
            LoadStatus::NoFile);
  // An absent file has a status of its own with an empty text, whereas one that exists but cannot
  // be read comes with a message.
  EXPECT_TRUE(LoadFailureText(LoadStatus::NoFile).zh.isEmpty());
  // The path names the temporary folder itself: it exists, but cannot be read as a file.
  EXPECT_EQ(LoadWaveformFile(QString::fromStdString(dir.path()), Family::Servo, s, store), LoadStatus::Unreadable);
  EXPECT_EQ(LoadFailureText(LoadStatus::Unreadable).en, QStringLiteral("Unable to access the target file!"));
  ExpectSentinel(store, "missing and unreadable");
}

}  // namespace
