// The project file against files assembled by hand: byte for byte on save,
// value for value on load, for every part and format version.

#include "ProjectTestSupport.h"

#include "core/AppGlobals.h"
#include "core/ParamImage.h"
#include "core/PlcItems.h"
#include "project/CORVANProject.h"
#include "project/ProjectFile.h"
#include "project/ProjectNames.h"
#include "project/ProjectStore.h"
#include "project/ProjectValues.h"
#include "platform/MessageService.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>


#include <sstream>
#include <string>
#include <vector>

using namespace projecttest;
using project::FieldId;

namespace {

struct Branch {
  const char* name;
  uint8_t productLine;
  uint16_t modelCode;
};

const Branch kBranches[] = {{"servo", 0, 0}, {"inverter", 1, 100}, {"plc", 2, 300}};

std::string Hex(const Bytes& b, std::size_t at, std::size_t n) {
  std::string s;
  char buf[4];
  for (std::size_t i = at; i < std::min(b.size(), at + n); ++i) {
    std::snprintf(buf, sizeof buf, "%02X ", b[i]);
    s += buf;
  }
  return s;
}

// First offset where two byte strings differ (or the shorter length).
std::size_t FirstDifference(const Bytes& a, const Bytes& b) {
  std::size_t i = 0;
  while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
  return i;
}

#define EXPECT_SAME_BYTES(want, got)                                                                  \
  do {                                                                                               \
    const std::size_t at_ = FirstDifference(want, got);                                              \
    EXPECT_TRUE(want == got) << "sizes " << (want).size() << " / " << (got).size() << ", first difference at " \
                             << at_ << ": want " << Hex(want, at_, 12) << " got " << Hex(got, at_, 12); \
  } while (0)

Bytes SaveLive() {
  platform::ArchiveWriter w;
  g_pProject->Serialize(w);
  return w.bytes();
}

project::LoadResult LoadBytes(const Bytes& b) {
  platform::ArchiveReader r{std::span<const uint8_t>(b)};
  return g_pProject->Serialize(r);
}

class ProjectFileTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetEverything(); }
  void TearDown() override { ResetEverything(); }
  msg::MessageRecorder recorder_;
};

TEST_F(ProjectFileTest, SavesEveryPartByteForByte) {
  for (const Branch& br : kBranches) {
    SCOPED_TRACE(br.name);
    ResetEverything();
    const Golden g{190528, br.modelCode, br.productLine};
    SetLiveFromPattern(g);
    const Bytes want = BuildGolden(g);
    const Bytes got = SaveLive();
    EXPECT_SAME_BYTES(want, got);
  }
}

TEST_F(ProjectFileTest, LoadsEveryPartValueForValue) {
  for (const Branch& br : kBranches) {
    SCOPED_TRACE(br.name);
    ResetEverything();
    const Golden g{190528, br.modelCode, br.productLine};
    const project::LoadResult r = LoadBytes(BuildGolden(g));
    ASSERT_EQ(r.status, project::LoadStatus::Loaded) << r.reason.toStdString();
    EXPECT_EQ(g_pProject->m_nVersion, 190528u);
    EXPECT_EQ(LiveMismatches(g), std::vector<std::string>{});
  }
}

// The S-curve time, the S-curve switch and the speed-reached range are one
// value each, kept at two positions of a servo file: a file whose two
// positions differ loads the later one, and a save writes the one value to
// both.
TEST_F(ProjectFileTest, TwinPositionsLoadTheLaterAndSaveTheOneValueTwice) {
  const struct {
    const char* earlier;
    const char* later;
    FieldId first, second;
    double a, b;
  } twins[] = {{"S54", "S130", FieldId::S54, FieldId::S130, 1500, 250},
               {"S56", "S131", FieldId::S56, FieldId::S131, 1, 0},
               {"S55", "S140", FieldId::S55, FieldId::S140, 120, 3000}};
  Golden g{190528, 0, 0};
  for (const auto& t : twins) {
    g.numbers[t.earlier] = t.a;
    g.numbers[t.later] = t.b;
  }
  const project::LoadResult r = LoadBytes(BuildGolden(g));
  ASSERT_EQ(r.status, project::LoadStatus::Loaded) << r.reason.toStdString();
  Golden saved{190528, 0, 0};
  for (const auto& t : twins) {
    SCOPED_TRACE(t.earlier);
    EXPECT_EQ(project::GetInteger(t.first), static_cast<uint32_t>(t.b));
    EXPECT_EQ(project::GetInteger(t.second), static_cast<uint32_t>(t.b));
    saved.numbers[t.earlier] = t.b;
    saved.numbers[t.later] = t.b;
  }
  // A change through either page's field is the one value.
  project::SetInteger(FieldId::S54, 777);
  EXPECT_EQ(project::GetInteger(FieldId::S130), 777u);
  project::SetInteger(FieldId::S130, static_cast<uint32_t>(twins[0].b));
  EXPECT_SAME_BYTES(BuildGolden(saved), SaveLive());
}

// An older file of each part loads what it holds, leaves the rest at the
// values a fresh project has, and saves back as a complete current file.
TEST_F(ProjectFileTest, OlderFilesLoadTheirFieldsAndSaveAsCurrentFormat) {
  const struct {
    Branch br;
    uint32_t version;
  } cases[] = {{kBranches[0], 170424}, {kBranches[1], 161025}, {kBranches[2], 190515}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.br.name);
    ResetEverything();
    // A previous project with other values must not shine through.
    SetLiveFromPattern(Golden{190528, c.br.modelCode, c.br.productLine});
    for (QString& t : g_SavedPageTexts) t = QStringLiteral("previous");
    g_DriveSoftwareVersion.store(517);

    const Golden old{c.version, c.br.modelCode, c.br.productLine};
    const project::LoadResult r = LoadBytes(BuildGolden(old));
    ASSERT_EQ(r.status, project::LoadStatus::Loaded) << r.reason.toStdString();
    EXPECT_EQ(g_pProject->m_nVersion, c.version);
    EXPECT_EQ(LiveMismatches(old), std::vector<std::string>{});

    Golden current = old;
    current.gatedAsDefault = true;
    const Bytes want = BuildGolden(current);
    const Bytes got = SaveLive();
    ASSERT_GE(got.size(), 4u);
    EXPECT_EQ(Bytes(got.begin(), got.begin() + 4), (Bytes{0x40, 0xE8, 0x02, 0x00}));  // 190528
    // Apart from the version the saved file is the older one completed.
    Bytes wantWithCurrentVersion = want;
    wantWithCurrentVersion[0] = 0x40;
    wantWithCurrentVersion[1] = 0xE8;
    wantWithCurrentVersion[2] = 0x02;
    wantWithCurrentVersion[3] = 0x00;
    EXPECT_SAME_BYTES(wantWithCurrentVersion, got);
  }
}

TEST_F(ProjectFileTest, ServoFileOf170424FillsUpToS209) {
  const Golden g{170424, 0, 0};
  ASSERT_EQ(LoadBytes(BuildGolden(g)).status, project::LoadStatus::Loaded);
  EXPECT_EQ(project::GetText(FieldId::S209), PatternText("S209"));
  EXPECT_EQ(g_SavedPageTexts[99], QStringLiteral("0.0"));  // S210, from 170425 on
  EXPECT_EQ(g_SavedPageTexts[105], QStringLiteral("5"));   // S229
  EXPECT_EQ(project::GetInteger(FieldId::S212), 0u);
}

TEST_F(ProjectFileTest, InverterFileOf161025FillsUpToV369) {
  const Golden g{161025, 100, 1};
  ASSERT_EQ(LoadBytes(BuildGolden(g)).status, project::LoadStatus::Loaded);
  EXPECT_EQ(project::GetDouble(FieldId::V368), PatternDouble("V368"));
  EXPECT_EQ(project::GetDouble(FieldId::V369), PatternDouble("V369"));
  EXPECT_EQ(project::GetDouble(FieldId::V370), 1.4);  // field-weakening curve default
  EXPECT_EQ(project::GetDouble(FieldId::V459), 0.1);                // torque curve default
}

// Every version at which fields were added: a file of that version fills
// exactly the fields up to it, and one byte less is a damaged file.
TEST_F(ProjectFileTest, EveryVersionGate) {
  for (const Branch& br : kBranches) {
    for (uint32_t version : project::kFormatVersions) {
      for (uint32_t v : {version - 1, version}) {
        if (v < project::kOldestVersion) continue;
        SCOPED_TRACE(std::string(br.name) + " " + std::to_string(v));
        ResetEverything();
        const Golden g{v, br.modelCode, br.productLine};
        const Bytes file = BuildGolden(g);
        ASSERT_EQ(LoadBytes(file).status, project::LoadStatus::Loaded);
        EXPECT_EQ(LiveMismatches(g), std::vector<std::string>{});

        const auto before = project::CaptureProject();
        const Bytes cut(file.begin(), file.end() - 1);
        EXPECT_EQ(LoadBytes(cut).status, project::LoadStatus::Damaged);
        EXPECT_TRUE(project::CaptureProject() == before);
      }
    }
  }
}

TEST_F(ProjectFileTest, VersionBelow161025IsRefusedAndChangesNothing) {
  SetLiveFromPattern(Golden{190528, 100, 1});
  g_pProject->m_nVersion = 180110;
  const auto before = project::CaptureProject();
  for (uint32_t v : {0u, 100000u, 161024u}) {
    Golden g{190528, 0, 0};
    Bytes file = BuildGolden(g);
    file[0] = static_cast<uint8_t>(v);
    file[1] = static_cast<uint8_t>(v >> 8);
    file[2] = static_cast<uint8_t>(v >> 16);
    file[3] = static_cast<uint8_t>(v >> 24);
    const project::LoadResult r = LoadBytes(file);
    EXPECT_EQ(r.status, project::LoadStatus::TooOld) << v;
    EXPECT_EQ(r.version, v);
    EXPECT_TRUE(project::CaptureProject() == before);
    EXPECT_EQ(g_pProject->m_nVersion, 180110u);
  }
}

TEST_F(ProjectFileTest, TruncatedAnywhereChangesNothing) {
  for (const Branch& br : kBranches) {
    SCOPED_TRACE(br.name);
    ResetEverything();
    const Bytes file = BuildGolden(Golden{190528, br.modelCode, br.productLine});
    SetLiveFromPattern(Golden{190528, 1, 0});
    g_SavedPageTexts[3] = QStringLiteral("before");
    g_pProject->m_nVersion = 170919;
    const auto before = project::CaptureProject();
    // Cuts inside every kind of field: the version, a text, the image,
    // slot codes, numbers, the last byte.
    std::vector<std::size_t> cuts = {0, 1, 3, 4, 5, 9, 100, 1000, 6200, 6300, 9000, 20000};
    for (std::size_t i = 1; i < 64; ++i) cuts.push_back(file.size() - i);
    for (std::size_t cut : cuts) {
      if (cut >= file.size()) continue;
      const project::LoadResult r = LoadBytes(Bytes(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(cut)));
      EXPECT_EQ(r.status, project::LoadStatus::Damaged) << "cut at " << cut;
      EXPECT_TRUE(project::CaptureProject() == before) << "cut at " << cut;
      EXPECT_EQ(g_pProject->m_nVersion, 170919u);
    }
  }
}

TEST_F(ProjectFileTest, TrailingBytesAreIgnored) {
  const Golden g{190528, 100, 1};
  Bytes file = BuildGolden(g);
  file.insert(file.end(), {0xDE, 0xAD, 0xBE, 0xEF, 0x00});
  ASSERT_EQ(LoadBytes(file).status, project::LoadStatus::Loaded);
  EXPECT_EQ(LiveMismatches(g), std::vector<std::string>{});
}

TEST_F(ProjectFileTest, NewerFormatReadsAsCurrent) {
  Golden g{190528, 0, 0};
  Bytes file = BuildGolden(g);
  file[0] = 0xA5;  // 200101 = 0x00030DA5
  file[1] = 0x0D;
  file[2] = 0x03;
  file[3] = 0x00;
  file.insert(file.end(), {1, 2, 3});  // a field this program does not know
  const project::LoadResult r = LoadBytes(file);
  ASSERT_EQ(r.status, project::LoadStatus::Loaded);
  EXPECT_EQ(g_pProject->m_nVersion, 200101u);
  EXPECT_EQ(LiveMismatches(g), std::vector<std::string>{});
}

// The header (version, model code, product line) against the formats the
// program reads and the model table: files a program may have written open,
// impossible ones are damaged files that change nothing.
TEST_F(ProjectFileTest, HeadersOpenOnlyWhenAProgramCouldHaveWrittenThem) {
  const struct {
    uint32_t version;
    uint16_t modelCode;
    uint8_t productLine;
    bool opens;
  } cases[] = {
      // Format versions and later dates.
      {161025, 0, 0, true},
      {170424, 100, 1, true},
      {190527, 301, 2, true},
      {190529, 100, 1, true},
      {200229, 0, 0, true},  // a leap day
      {991231, 500, 2, true},
      {161131, 0, 0, false},  // 31 November
      {170229, 0, 0, false},  // 29 February of a common year
      {170001, 0, 0, false},
      {171301, 0, 0, false},
      {170100, 0, 0, false},
      {1000101, 0, 0, false},  // a three-digit year
      {2239071822u, 300, 2, false},
      {0xFFFFFFFFu, 100, 1, false},
      // Every model in its product line; an inverter project may hold a
      // servo model (the list's sheet import switches the model alone).
      {190528, 1, 0, true},
      {190528, 2, 0, true},
      {190528, 107, 1, true},
      {190528, 200, 1, true},
      {190528, 2, 1, true},
      {190528, 303, 2, true},
      // Product lines and models the table lacks, or pairs it never makes.
      {190528, 300, 3, false},
      {190528, 300, 5, false},
      {190528, 0, 255, false},
      {190528, 3, 0, false},
      {190528, 99, 0, false},
      {190528, 100, 0, false},
      {190528, 300, 0, false},
      {190528, 108, 1, false},
      {190528, 199, 1, false},
      {190528, 201, 1, false},
      {190528, 300, 1, false},
      {190528, 0, 2, false},
      {190528, 100, 2, false},
      {190528, 304, 2, false},
      {190528, 499, 2, false},
      {190528, 501, 2, false},
      {190528, 65535, 2, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.version) + " model " + std::to_string(c.modelCode) + " line " +
                 std::to_string(c.productLine));
    ResetEverything();
    SetLiveFromPattern(Golden{190528, 100, 1});
    g_pProject->m_nVersion = 180110;
    const auto before = project::CaptureProject();
    const Golden g{c.version, c.modelCode, c.productLine};
    const project::LoadResult r = LoadBytes(BuildGolden(g));
    if (c.opens) {
      ASSERT_EQ(r.status, project::LoadStatus::Loaded) << r.reason.toStdString();
      EXPECT_EQ(g_pProject->m_nVersion, c.version);
      EXPECT_EQ(LiveMismatches(g), std::vector<std::string>{});
    } else {
      EXPECT_EQ(r.status, project::LoadStatus::Damaged);
      EXPECT_TRUE(project::CaptureProject() == before);
      EXPECT_EQ(g_pProject->m_nVersion, 180110u);
    }
  }
}

// Random files never open: the header alone refuses them. (The outcome of a
// read depends on the bytes alone, so one set of values takes them all.)
TEST_F(ProjectFileTest, RandomFilesDoNotOpen) {
  RandomBytes rng(20240601);
  project::ProjectValues v;
  project::ApplyProjectDefaults(v);
  Bytes file;
  int opened = 0;
  constexpr int kFiles = 100000;
  for (int k = 0; k < kFiles; ++k) {
    rng.Fill(file, k % 16 == 0 ? 65536 : rng.Size());  // every sixteenth 64 KiB
    platform::ArchiveReader ar{std::span<const uint8_t>(file)};
    if (project::ReadProject(ar, v).status == project::ReadStatus::Ok) ++opened;
  }
  EXPECT_EQ(opened, 0) << "of " << kFiles << " random files";
}

// Random bytes after a possible header fail or open, and a file that fails
// changes nothing.
TEST_F(ProjectFileTest, RandomBytesAfterAPossibleHeaderAreAllOrNothing) {
  RandomBytes rng(7);
  const uint32_t versions[] = {161025, 170919, 190515, 190528, 240101};
  const std::pair<uint16_t, uint8_t> models[] = {{0, 0}, {104, 1}, {300, 2}};
  SetLiveFromPattern(Golden{190528, 100, 1});
  g_pProject->m_nVersion = 180110;
  auto before = project::CaptureProject();
  uint32_t versionBefore = 180110;
  int failed = 0;
  for (int k = 0; k < 240; ++k) {
    const uint32_t version = versions[k % 5];
    const auto [code, line] = models[k / 5 % 3];
    Builder b;
    b.U32(version).Text(QStringLiteral("dev_1")).U16(code).Text(QStringLiteral("dev")).U8(line);
    Bytes rest;
    rng.Fill(rest, k % 16 == 0 ? 65536 : rng.Size());
    b.Raw(rest);
    const project::LoadResult r = LoadBytes(b.bytes());
    if (r.status == project::LoadStatus::Loaded) {
      EXPECT_EQ(g_DeviceModelCode.load(), code);
      EXPECT_EQ(g_pProject->m_nVersion, version);
      before = project::CaptureProject();
      versionBefore = version;
      continue;
    }
    ++failed;
    ASSERT_EQ(r.status, project::LoadStatus::Damaged) << k;
    ASSERT_TRUE(project::CaptureProject() == before) << k;
    ASSERT_EQ(g_pProject->m_nVersion, versionBefore) << k;
  }
  EXPECT_GT(failed, 0);
}

TEST_F(ProjectFileTest, PlcFileWithoutItemsLeavesNoItems) {
  // A previous project's points do not survive into a file without any.
  SetLiveFromPattern(Golden{190528, 300, 2});
  ASSERT_EQ(g_PlcItems.size(), 2u);
  for (int32_t n : {0, -1, INT32_MIN}) {
    Golden g{190528, 300, 2};
    g.plcItems = n;
    ASSERT_EQ(LoadBytes(BuildGolden(g)).status, project::LoadStatus::Loaded) << n;
    EXPECT_TRUE(g_PlcItems.empty()) << n;
    EXPECT_EQ(g_SavedPageTexts[104], PatternText("P3"));
  }
}

TEST_F(ProjectFileTest, PlcFileOf190515KeepsTheDefaultScanPeriod) {
  const Golden g{190515, 300, 2};
  ASSERT_EQ(LoadBytes(BuildGolden(g)).status, project::LoadStatus::Loaded);
  EXPECT_EQ(g_SavedPageTexts[104], QStringLiteral("5"));
}

TEST_F(ProjectFileTest, ImpossibleCountsAreDamagedFiles) {
  {
    // A slot count above 2048 (the servo part's S212).
    SetLiveFromPattern(Golden{190528, 0, 0});
    project::ProjectValues v = project::CaptureProject();
    v.image.count = 2049;
    platform::ArchiveWriter w;
    project::WriteProject(v, w);
    ResetEverything();
    const auto start = project::CaptureProject();
    EXPECT_EQ(LoadBytes(w.bytes()).status, project::LoadStatus::Damaged);
    EXPECT_TRUE(project::CaptureProject() == start);
  }
  // PLC point counts the file cannot hold, or more than a project has: the
  // file is refused before any point is read.
  for (uint32_t count : {0x00FFFFFFu, 0x7FFFFFFFu, 100001u}) {
    SCOPED_TRACE(count);
    Golden g{190515, 300, 2};  // ends with P1
    g.plcItems = 0;
    Bytes file = BuildGolden(g);
    const std::size_t at = file.size() - 4;
    file[at] = static_cast<uint8_t>(count);
    file[at + 1] = static_cast<uint8_t>(count >> 8);
    file[at + 2] = static_cast<uint8_t>(count >> 16);
    file[at + 3] = static_cast<uint8_t>(count >> 24);
    if (count == 100001u) file.resize(file.size() + 11 * count, 0);  // enough empty 8-bit texts
    ResetEverything();
    const auto start = project::CaptureProject();
    EXPECT_EQ(LoadBytes(file).status, project::LoadStatus::Damaged);
    EXPECT_TRUE(project::CaptureProject() == start);
  }
  {
    // 100000 points of empty 8-bit texts are still a project.
    Golden g{190515, 300, 2};
    g.plcItems = 0;
    Bytes file = BuildGolden(g);
    const uint32_t count = 100000;
    const std::size_t at = file.size() - 4;
    file[at] = static_cast<uint8_t>(count);
    file[at + 1] = static_cast<uint8_t>(count >> 8);
    file[at + 2] = static_cast<uint8_t>(count >> 16);
    file[at + 3] = 0;
    file.resize(file.size() + 11 * count, 0);
    ASSERT_EQ(LoadBytes(file).status, project::LoadStatus::Loaded);
    EXPECT_EQ(g_PlcItems.size(), count);
  }
}

TEST_F(ProjectFileTest, TextLengthForms) {
  // An empty text takes four bytes; 300 units take FF FE FF FF 2C 01 + 600.
  g_DeviceName = QString();
  g_DeviceTypeName = QString(300, QChar(u'x'));
  const Bytes file = SaveLive();
  EXPECT_EQ(Bytes(file.begin() + 4, file.begin() + 8), (Bytes{0xFF, 0xFE, 0xFF, 0x00}));  // C2
  // C3 (2 bytes) follows, then C4.
  EXPECT_EQ(Bytes(file.begin() + 10, file.begin() + 16), (Bytes{0xFF, 0xFE, 0xFF, 0xFF, 0x2C, 0x01}));
  EXPECT_EQ(file[16], 'x');
  EXPECT_EQ(file[17], 0);
}

TEST_F(ProjectFileTest, NarrowTextsReadAsCodePage936) {
  // A file whose texts are stored in the 8-bit form.
  Builder b;
  b.U32(190528).Narrow("\xC9\xE8\xB1\xB8").U16(300).Narrow("PK21").U8(2).Narrow("COM3");
  b.U8(7).U32(19200).U8(2).U8(1).U8(7).U8(2).U8(1);  // C7-C13
  for (int k = 0; k < 2048 * 3; ++k) b.U8(0);
  b.U16(10).U16(30).U32(0).U32(1).U32(2).U32(3).U32(0).U8(0).U8(0).U32(0).U32(3);  // C15-C25
  b.U32(1);
  for (int i = 0; i < 11; ++i) b.Narrow(i == 0 ? "\xCE\xC2\xB6\xC8" : "");  // 温度
  b.Narrow("9");
  ASSERT_EQ(LoadBytes(b.bytes()).status, project::LoadStatus::Loaded);
  EXPECT_EQ(g_DeviceName, QStringLiteral("设备"));
  EXPECT_EQ(g_ComPortName, QStringLiteral("COM3"));
  EXPECT_EQ(g_StationAddress.get(), 7);
  EXPECT_EQ(g_BaudRate.get(), 19200u);
  EXPECT_EQ(g_ProtocolMode.get(), 1);
  ASSERT_EQ(g_PlcItems.size(), 1u);
  EXPECT_EQ(g_PlcItems[0][0], QStringLiteral("温度"));
  EXPECT_EQ(g_SavedPageTexts[104], QStringLiteral("9"));
}

TEST_F(ProjectFileTest, ProtocolModeAndSerialSettingsSurviveSaveAndLoad) {
  g_ProductLine.store(1);
  g_DeviceModelCode.store(104);
  g_StationAddress = 17;
  g_BaudRate = 115200;
  g_ParityIndex = 2;
  g_ProtocolMode = 1;
  g_DataBits = 7;
  g_StopBits = 2;
  g_ComPortName = QStringLiteral("/dev/ttyUSB0");
  const Bytes file = SaveLive();
  ResetEverything();
  g_ProtocolMode = 0;
  ASSERT_EQ(LoadBytes(file).status, project::LoadStatus::Loaded);
  EXPECT_EQ(g_StationAddress.get(), 17);
  EXPECT_EQ(g_BaudRate.get(), 115200u);
  EXPECT_EQ(g_ParityIndex.get(), 2);
  EXPECT_EQ(g_ProtocolMode.get(), 1);
  EXPECT_EQ(g_DataBits.get(), 7);
  EXPECT_EQ(g_StopBits.get(), 2);
  EXPECT_EQ(g_ComPortName, QStringLiteral("/dev/ttyUSB0"));
}

TEST_F(ProjectFileTest, OnlyTheServoPartHoldsImageByte2AndOnlyServoAndInverterSlotCodes) {
  for (const Branch& br : kBranches) {
    SCOPED_TRACE(br.name);
    ResetEverything();
    SetLiveFromPattern(Golden{190528, br.modelCode, br.productLine});
    g_ParamImageByte2.fill(0x5A);
    g_SlotCodes.fill(QStringLiteral("Z"));
    const Bytes file = SaveLive();
    ResetEverything();
    ASSERT_EQ(LoadBytes(file).status, project::LoadStatus::Loaded);
    EXPECT_EQ(g_ParamImageByte2[7], br.productLine == 0 ? 0x5A : 0);
    EXPECT_EQ(g_SlotCodes[7], br.productLine == 2 ? QString() : QStringLiteral("Z"));
    EXPECT_EQ(g_ParamImageByte0[7], PatternPlane(0, 7));  // bytes 0, 1, 3: every part
    EXPECT_EQ(g_ParamImageByte3[2047], PatternPlane(3, 2047));
  }
}

TEST_F(ProjectFileTest, ASavedProjectLoadsBackIdentical) {
  for (const Branch& br : kBranches) {
    SCOPED_TRACE(br.name);
    ResetEverything();
    SetLiveFromPattern(Golden{190528, br.modelCode, br.productLine});
    const Bytes file = SaveLive();
    ResetEverything();
    ASSERT_EQ(LoadBytes(file).status, project::LoadStatus::Loaded);
    EXPECT_EQ(LiveMismatches(Golden{190528, br.modelCode, br.productLine}), std::vector<std::string>{});
    EXPECT_SAME_BYTES(file, SaveLive());
  }
}

TEST_F(ProjectFileTest, FileDependsOnlyOnItsBytes) {
  // Loading the same file after two different projects gives the same state.
  const Bytes file = BuildGolden(Golden{161025, 0, 0});
  SetLiveFromPattern(Golden{190528, 100, 1});
  ASSERT_EQ(LoadBytes(file).status, project::LoadStatus::Loaded);
  const auto a = project::CaptureProject();
  ResetEverything();
  ASSERT_EQ(LoadBytes(file).status, project::LoadStatus::Loaded);
  const auto b = project::CaptureProject();
  EXPECT_TRUE(a == b);
}

TEST_F(ProjectFileTest, HexFixtureOfAPlcProject) {
  // A small PLC project written out by hand as hex: version 190528, model
  // 300, one point, scan period "3".
  const std::string path = std::string(PROJECT_GOLDEN_DIR) + "/plc_190528.hex";
  const Bytes text = ReadFile(path);
  ASSERT_FALSE(text.empty()) << path;
  Bytes file;
  std::string all(text.begin(), text.end());
  std::istringstream lines(all);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream tokens(line.substr(0, line.find('#')));
    std::string t;
    while (tokens >> t) {
      const auto star = t.find('*');
      const int byte = std::stoi(t.substr(0, star), nullptr, 16);
      const int count = star == std::string::npos ? 1 : std::stoi(t.substr(star + 1));
      file.insert(file.end(), static_cast<std::size_t>(count), static_cast<uint8_t>(byte));
    }
  }
  ASSERT_EQ(LoadBytes(file).status, project::LoadStatus::Loaded);
  EXPECT_EQ(g_DeviceModelCode.load(), 300);
  EXPECT_EQ(g_ProductLine.load(), 2);
  EXPECT_EQ(g_DeviceTypeName, QStringLiteral("PK21"));
  EXPECT_EQ(g_DeviceName, QStringLiteral("PK21_0"));
  ASSERT_EQ(g_PlcItems.size(), 1u);
  EXPECT_EQ(g_PlcItems[0][_Struct_PLCARRAY::kName], QStringLiteral("T1"));
  EXPECT_EQ(g_PlcItems[0][_Struct_PLCARRAY::kCurrentValue], QStringLiteral("25"));
  EXPECT_EQ(g_PlcItems[0][_Struct_PLCARRAY::kArea], QStringLiteral("V"));
  EXPECT_EQ(g_SavedPageTexts[104], QStringLiteral("3"));
  EXPECT_SAME_BYTES(file, SaveLive());
}

}  // namespace
