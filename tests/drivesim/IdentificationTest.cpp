// Each model identifies as its model code through the registers the
// program's readers use, with the readers' own range tables.
#include "DriveTestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace dstest;

// Zero would not do as the "no model" value, because 0 is itself a servo's model code.
constexpr int kNone = -1;

// Both ends belong to the range.
bool In(uint16_t v, int lo, int hi) { return v >= lo && v <= hi; }

// Device Connect and the DTU port selection (model register of the line).
int DeviceConnectModel(uint16_t v) {
  if (In(v, 21001, 22999)) return 2;
  if (In(v, 11000, 11029) || In(v, 11500, 11599)) return 0;
  if (In(v, 11030, 11149)) return 1;
  // Must follow the servo ranges, which also lie above 7000 and would otherwise be taken for model
  // 200. A value between them, such as 11200, does give 200.
  if (v >= 7000) return 200;
  if (In(v, 1, 499)) return 101;
  if (In(v, 500, 999)) return 102;
  if (In(v, 2000, 2999)) return 100;
  if (In(v, 3000, 3499)) return 103;
  if (In(v, 3500, 3999)) return 104;
  if (In(v, 4000, 5000)) return 105;
  if (In(v, 5600, 5699)) return 107;
  // Reached by 0 and by the gaps between the ranges, for example 1500 or 5200.
  return 500;
}

// Backup image header word 1: as Device Connect, the rest gives 100.
int BackupModel(uint16_t v) {
  const int m = DeviceConnectModel(v);
  // A reading of 0 therefore gives 100 here but 500 in DeviceConnectModel.
  return m == 500 ? 100 : m;
}

// Settings dialog, project connection.
int ServoConnectionModel(uint16_t v) {
  if (In(v, 21001, 22999)) return 2;
  if (In(v, 11000, 11029) || In(v, 11500, 11599)) return 0;
  if (In(v, 11030, 11149)) return 1;
  return kNone;
}
int InverterConnectionModel(uint16_t v0627, uint16_t v0104) {
  // The voltage class is tested first because it overrides the model register: 2500 with class 24
  // is model 106, while 2500 with a lower class is model 100.
  if (v0104 >= 24) return 106;
  if (In(v0627, 1, 499)) return 101;
  if (In(v0627, 500, 999)) return 102;
  if (In(v0627, 2000, 2999)) return 100;
  if (In(v0627, 3000, 3499)) return 103;
  if (In(v0627, 3500, 3999)) return 104;
  if (In(v0627, 4000, 5000)) return 105;
  if (In(v0627, 5600, 5699)) return 107;
  return kNone;
}

TEST(Identification, EveryModelCodeHasADrive) {
  EXPECT_EQ(drivesim::AllModelCodes().size(), 17u);
  for (int code : drivesim::AllModelCodes()) {
    auto d = drivesim::MakeDrive(code, 1);
    ASSERT_TRUE(d) << code;
    EXPECT_EQ(d->modelCode(), code);
    EXPECT_STRNE(drivesim::ModelName(code), "");
  }
  // Codes just past the ends of the known groups get no drive.
  EXPECT_EQ(drivesim::MakeDrive(3, 1), nullptr);
  EXPECT_EQ(drivesim::MakeDrive(108, 1), nullptr);
  EXPECT_EQ(drivesim::MakeDrive(304, 1), nullptr);
}

TEST(Identification, ServosAndInvertersNameTheirModelInEveryReader) {
  for (int code : drivesim::AllModelCodes()) {
    const int line = drivesim::ProductLineOf(code);
    // PLCs are recognised by other registers and have a test of their own.
    if (line == 2) continue;
    SCOPED_TRACE(code);
    auto d = Make(code);
    if (line == 0) {
      const uint16_t v = Read(*d, 0x0296);
      EXPECT_EQ(DeviceConnectModel(v), code);
      EXPECT_EQ(ServoConnectionModel(v), code);
      EXPECT_EQ(BackupModel(v), code);
      continue;
    }
    const uint16_t v = Read(*d, 0x0627);
    if (code == 200) {
      EXPECT_EQ(DeviceConnectModel(v), 200);
      // DeviceConnectModel would accept larger values too, so the tighter limit is checked here.
      EXPECT_TRUE(In(v, 7000, 10000)) << "the settings dialog confirms model 200 only up to 10000";
      EXPECT_EQ(BackupModel(v), 200);
      continue;
    }
    // Needs both registers, since the voltage class decides model 106.
    EXPECT_EQ(InverterConnectionModel(v, Read(*d, 0x0104)), code);
    if (code != 106) {  // no value of 0x0627 alone names model 106
      EXPECT_EQ(DeviceConnectModel(v), code);
      EXPECT_EQ(BackupModel(v), code);
    }
  }
}

TEST(Identification, PlcsAnswerTheProbesOfDeviceConnectAndDetection) {
  for (int code : {300, 301, 302, 303, 500}) {
    SCOPED_TRACE(code);
    auto d = Make(code);
    const uint16_t v = Read(*d, 0x0E00);
    // The value has to miss all the servo and inverter ranges. The five PLC codes share the result
    // 500, so this probe does not tell them apart.
    EXPECT_EQ(DeviceConnectModel(v), 500);
    // The value is dropped on purpose: Read itself fails the test when no normal reply comes.
    Read(*d, 0x0296);  // detection only needs a function-3 answer
  }
}

TEST(Identification, VersionRegistersCarryTheModelsPresets) {
  struct Case {
    int model;
    uint16_t version, subVersion;
  };
  const Case inverters[] = {{100, 532, 5328}, {101, 300, 3000}, {102, 520, 5200}, {103, 120, 1200},
                            {104, 120, 1200}, {105, 110, 1100}, {106, 100, 1000}, {107, 100, 1000}};
  for (const auto& c : inverters) {
    SCOPED_TRACE(c.model);
    auto d = Make(c.model);
    // One request covers 0x0103 to 0x0105: rated power, voltage class and version.
    const auto rating = ReadMany(*d, 0x0103, 3);
    ASSERT_EQ(rating.size(), 3u);
    EXPECT_GT(rating[0], 0) << "rated power";
    // Checked in both directions, because another inverter with a class of 24 or more would be
    // identified as model 106.
    EXPECT_EQ(rating[1] >= 24, c.model == 106) << "voltage class";
    EXPECT_EQ(rating[2], c.version);
    EXPECT_EQ(Read(*d, 0x0746), c.subVersion);
    EXPECT_EQ(Read(*d, 0x0902), 2) << "inverters keep two stop bits";
  }
  const std::pair<int, uint16_t> servos[] = {{0, 111}, {1, 104}, {2, 110}};
  for (auto [model, version] : servos) {
    auto d = Make(model);
    EXPECT_EQ(Read(*d, 0x0320), version) << model;
  }
}

TEST(Identification, RatingBlockReplyIsByteExact) {
  auto d = Make(100, 5);
  // The CRC bytes are written out here and in the expected reply, so an error shared by the
  // framing and checking helpers cannot hide. The reply holds 0x0096 = 150, 0x000A = 10 and 0x0214
  // = 532, the version of model 100.
  const auto req = Bytes({0x05, 0x03, 0x01, 0x03, 0x00, 0x03, 0xF5, 0xB3});
  EXPECT_EQ(Hex(d->Answer(req.data(), req.size(), drivesim::Framing::Rtu)),
            "05 03 06 00 96 00 0A 02 14 7A C5");
}

TEST(Identification, IdentityRegistersCannotBeWritten) {
  struct Case {
    int model;
    uint16_t address;
    uint8_t exception;
  };
  // Inverters refuse with "not modifiable" (5), servos with "no permission" (1).
  const Case cases[] = {{100, 0x0627, 5}, {104, 0x0105, 5}, {0, 0x0296, 1}, {2, 0x0320, 1}, {200, 0x0627, 3}};
  for (const auto& c : cases) {
    auto d = Make(c.model);
    // Kept to show that a refused write leaves the register as it was, beyond returning the right
    // exception.
    const uint16_t before = Read(*d, c.address);
    EXPECT_EQ(Write(*d, c.address, 1), c.exception) << c.model;
    EXPECT_EQ(Read(*d, c.address), before);
  }
}

}  // namespace
