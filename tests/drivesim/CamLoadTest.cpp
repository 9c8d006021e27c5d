// The servo drive's cam table: its load sequence on raw frames (broken
// sequences refused, nothing stored), the "cam" command, and the cam table
// download of the long-transfer code through the cloud stand-in into it.
#include "DriveTestSupport.h"
#include "support/CommDlgTestSupport.h"

#include "cloudsim/CloudServer.h"
#include "cloudsim/Service.h"
#include "comm/ResultCodes.h"
#include "comm/transfer/LongTransfer.h"
#include "drivesim/Commands.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

namespace {

using namespace dstest;

constexpr uint8_t kCamLocked = 1;    // the servo family's "not allowed now"
constexpr uint8_t kCamBadValue = 2;  // and "value out of range"
constexpr uint16_t kCamStart = 0x04AF, kCamData = 0x04B0, kCamCount = 0x03F7, kCamZero = 0x03F8, kCamStore = 0x03F9;

struct CamWrite {
  uint16_t address;
  std::vector<uint16_t> values;
};

uint8_t SendCamWrite(drivesim::Drive& d, const CamWrite& w) {
  return w.values.size() == 1 ? Write(d, w.address, w.values.front()) : WriteBlock(d, w.address, w.values);
}

// The registers of 32-bit values, low word first.
std::vector<uint16_t> CamWords(const std::vector<int32_t>& values) {
  std::vector<uint16_t> w;
  for (int32_t v : values) {
    const auto u = static_cast<uint32_t>(v);
    w.push_back(static_cast<uint16_t>(u));
    w.push_back(static_cast<uint16_t>(u >> 16));
  }
  return w;
}

const std::vector<int32_t> kOldCam = {0, 0, 100, -5};

// A servo holding kOldCam, stored by a correct sequence in one block each.
std::unique_ptr<drivesim::Drive> CamLoaded() {
  auto d = Make(0);
  EXPECT_EQ(Write(*d, kCamStart, 1), 0);
  EXPECT_EQ(WriteBlock(*d, kCamData, CamWords(kOldCam)), 0);
  EXPECT_EQ(WriteBlock(*d, kCamCount, {2, 0, 1}), 0);
  EXPECT_EQ(d->StoredCamTable(), kOldCam);
  return d;
}

TEST(CamMemory, BrokenLoadsAreRefusedAndStoreNothing) {
  const std::vector<uint16_t> onePoint = CamWords({7, -7});
  struct Case {
    const char* what;
    std::vector<CamWrite> accepted;
    CamWrite refused;
    uint8_t code;
  };
  const Case cases[] = {
      {"first value not at 0x04B0", {{kCamStart, {1}}}, {kCamData + 2, {1, 0}}, kCamLocked},
      {"a value skipped", {{kCamStart, {1}}, {kCamData, {1, 0}}}, {kCamData + 4, {1, 0}}, kCamLocked},
      {"a value repeated", {{kCamStart, {1}}, {kCamData, onePoint}}, {kCamData, onePoint}, kCamLocked},
      {"count too small", {{kCamStart, {1}}, {kCamData, CamWords({1, 2, 3, 4})}}, {kCamCount, {1, 0, 1}}, kCamBadValue},
      {"count too large", {{kCamStart, {1}}, {kCamData, onePoint}}, {kCamCount, {2, 0, 1}}, kCamBadValue},
      {"count of an empty load", {{kCamStart, {1}}}, {kCamCount, {0, 0, 1}}, kCamBadValue},
      {"half a point", {{kCamStart, {1}}, {kCamData, {1, 0, 2, 0, 3, 0}}}, {kCamCount, {1}}, kCamBadValue},
      {"second closing word not 0", {{kCamStart, {1}}, {kCamData, onePoint}, {kCamCount, {1}}}, {kCamZero, {5}}, kCamBadValue},
      {"third closing word not 1", {{kCamStart, {1}}, {kCamData, onePoint}}, {kCamCount, {1, 0, 2}}, kCamBadValue},
      {"store before the zero", {{kCamStart, {1}}, {kCamData, onePoint}, {kCamCount, {1}}}, {kCamStore, {1}}, kCamLocked},
      {"zero before the count", {{kCamStart, {1}}, {kCamData, onePoint}}, {kCamZero, {0}}, kCamLocked},
      {"a value after the count", {{kCamStart, {1}}, {kCamData, onePoint}, {kCamCount, {1}}}, {kCamData + 4, {1, 0}}, kCamLocked},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto d = CamLoaded();
    for (const CamWrite& w : c.accepted) ASSERT_EQ(SendCamWrite(*d, w), 0);
    const uint16_t before = d->Register(c.refused.address);
    EXPECT_EQ(SendCamWrite(*d, c.refused), c.code);
    EXPECT_EQ(d->Register(c.refused.address), before);  // nothing of the refused request
    EXPECT_EQ(d->StoredCamTable(), kOldCam);
    // The refusal ended the load: the closing words are plain ones now.
    EXPECT_EQ(WriteBlock(*d, kCamCount, {1, 0, 1}), 0);
    EXPECT_EQ(d->StoredCamTable(), kOldCam);
  }
}

TEST(CamMemory, LoadsReplaceTheTableAndTheAreaIsPlainOutsideThem) {
  auto d = CamLoaded();
  const std::vector<int32_t> table = {0, std::numeric_limits<int32_t>::min(), 1, std::numeric_limits<int32_t>::max(),
                                      2147483647, -1};
  // Values one point a request, closing words one by one.
  ASSERT_EQ(Write(*d, kCamStart, 1), 0);
  const std::vector<uint16_t> words = CamWords(table);
  for (std::size_t i = 0; i < words.size(); i += 4)
    ASSERT_EQ(WriteBlock(*d, static_cast<uint16_t>(kCamData + i), {words.begin() + static_cast<std::ptrdiff_t>(i),
                                                                    words.begin() + static_cast<std::ptrdiff_t>(i + 4)}),
              0);
  ASSERT_EQ(Write(*d, kCamCount, 3), 0);
  ASSERT_EQ(Write(*d, kCamZero, 0), 0);
  EXPECT_EQ(d->StoredCamTable(), kOldCam);  // not before the last word
  ASSERT_EQ(Write(*d, kCamStore, 1), 0);
  EXPECT_EQ(d->StoredCamTable(), table);
  EXPECT_EQ(ReadMany(*d, kCamData, static_cast<uint16_t>(words.size())), words);  // the area holds the values too
  EXPECT_EQ(drivesim::RunCommand(*d, "cam"), "ok 3 0 -2147483648 1 2147483647 2147483647 -1");

  // Without a load the cam area and the closing words are plain registers.
  EXPECT_EQ(Write(*d, kCamData + 6, 0x1234), 0);
  EXPECT_EQ(WriteBlock(*d, kCamCount, {9, 0, 1}), 0);
  EXPECT_EQ(d->Register(kCamData + 6), 0x1234);
  EXPECT_EQ(d->StoredCamTable(), table);

  // A program load opens with the same register and ends the cam load.
  ASSERT_EQ(Write(*d, kCamStart, 1), 0);
  ASSERT_EQ(Write(*d, 3000, 0x0001), 0);
  ASSERT_EQ(Write(*d, 0x0496, 1), 0);
  ASSERT_EQ(Write(*d, 0x0495, 1), 0);
  EXPECT_EQ(d->StoredPlcProgram(), std::vector<uint16_t>{0x0001});
  EXPECT_EQ(Write(*d, kCamData, 5), 0);
  EXPECT_EQ(d->StoredCamTable(), table);

  auto inverter = Make(100);
  EXPECT_EQ(drivesim::RunCommand(*inverter, "cam"), "error cam: only servo drives hold a cam table");
}

TEST(CamMemory, NoLoadWhileTheServoIsEnabled) {
  struct Case {
    const char* what;
    uint16_t address, value;
  };
  const Case cases[] = {{"enabled by Po100", 0x0064, 1}, {"on through the command register", 0x0063, 9}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto d = CamLoaded();
    ASSERT_EQ(Write(*d, c.address, c.value), 0);
    EXPECT_NE(Write(*d, kCamStart, 1), 0);
    // The values that follow are plain writes and store nothing.
    EXPECT_EQ(WriteBlock(*d, kCamData, CamWords({1, 2})), 0);
    EXPECT_EQ(WriteBlock(*d, kCamCount, {1, 0, 1}), 0);
    EXPECT_EQ(d->StoredCamTable(), kOldCam);
  }
}

class CamDownloadTest : public commdlgtest::CloudDlgTest {
 protected:
  void SetUp() override {
    CloudDlgTest::SetUp();
    commdlgtest::UseProject(0, 2);
    servo_ = &DriveAt(2, 0);
  }
  int Download(const std::vector<int32_t>& values) {
    comm::TransferInput in;
    in.type = 1;
    std::copy(values.begin(), values.end(), in.camValues.begin());
    in.byteCount = static_cast<int>(values.size() * 4);
    comm::TransferJob job(in, view_, *tunnel_, *tunnel_, comm::DriveConstants{});
    job.SetPause([](int) {});
    return job.Run().result;
  }
  drivesim::Drive* servo_ = nullptr;
  commdlgtest::RecordingView view_;
};

TEST_F(CamDownloadTest, TheWholeTableLandsInTheDrive) {
  // 450 points up to the top of the master range.
  std::vector<int32_t> values;
  for (int64_t i = 0; i < 450; ++i) {
    values.push_back(static_cast<int32_t>(i * 2147483647 / 449));
    values.push_back(static_cast<int32_t>((i % 2 ? -1 : 1) * i * 4771));
  }
  ClearLines();
  ASSERT_EQ(Download(values), 0) << Texts().join(u'|').toStdString();
  EXPECT_EQ(Texts(), QStringList{QStringLiteral("参数下载成功!")});
  EXPECT_EQ(servo_->StoredCamTable(), values);
  const std::string answer = server_->service().DriveCommand("port 2 cam");
  EXPECT_EQ(answer.rfind("ok 450 0 0 4782814 -4771 ", 0), 0u) << answer.substr(0, 60);
  EXPECT_NE(answer.find(" 2147483647 -2142179"), std::string::npos);
  // The run check, the start, 180 blocks of ten registers from 0x04B0 and
  // the closing words: nothing else.
  const std::vector<std::string> lines = Lines();
  const std::string write = "GET /orvan/writeCodes dtu=20240001&port=2&address=";
  ASSERT_EQ(lines.size(), 3u + 180u);
  EXPECT_EQ(lines[0], "GET /orvan/scanPort dtuId=20240001&portId=2&isRead=true&dataType=10&isRtu=true&address=64&length=1");
  EXPECT_EQ(lines[1], write + "04AF&value=0001");
  EXPECT_EQ(lines[2], write + "04B0&value=0000,0000,0000,0000,FADE,0048,ED5D,FFFF,F5BC,0091");
  for (std::size_t k = 0; k < 180; ++k) {
    char at[8];
    std::snprintf(at, sizeof at, "%04X&", static_cast<unsigned>(kCamData + 10 * k));
    ASSERT_EQ(lines[2 + k].rfind(write + at, 0), 0u) << lines[2 + k];
  }
  EXPECT_EQ(lines.back(), write + "03F7&value=01C2,0000,0001");
}

TEST_F(CamDownloadTest, AnEnabledServoRefusesAndKeepsItsTable) {
  ASSERT_EQ(Download({0, 0, 10, 20}), 0);
  ASSERT_EQ(servo_->StoredCamTable(), (std::vector<int32_t>{0, 0, 10, 20}));
  servo_->SetRegister(0x0064, 1);
  ClearMessages();
  EXPECT_EQ(Download({0, 0, 30, 40}), rc::kDriveRunning);
  EXPECT_EQ(servo_->StoredCamTable(), (std::vector<int32_t>{0, 0, 10, 20}));
  // On through the command register the run state reads 0: the drive
  // itself refuses the start, and the transfer fails with its message.
  servo_->SetRegister(0x0064, 0);
  ASSERT_EQ(Write(*servo_, 0x0063, 9), 0);
  ClearMessages();
  EXPECT_NE(Download({0, 0, 50, 60}), 0);
  EXPECT_FALSE(Texts().isEmpty());
  EXPECT_FALSE(Texts().contains(QStringLiteral("参数下载成功!")));
  EXPECT_EQ(servo_->StoredCamTable(), (std::vector<int32_t>{0, 0, 10, 20}));
}

}  // namespace
