// Project defaults, the run-time reset, the field table and the named
// handles of the store.

#include "ProjectTestSupport.h"

#include "core/AppGlobals.h"
#include "core/DeviceModels.h"
#include "core/ParamImage.h"
#include "core/PlcItems.h"
#include "core/RuntimeFlags.h"
#include "project/CORVANProject.h"
#include "project/ProjectCommands.h"
#include "project/ProjectNames.h"
#include "project/ProjectStore.h"
#include "project/ProjectValues.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

using namespace projecttest;
using project::FieldId;

namespace {

// The defaults table: page, its items, how many numbers it resets, and its
// defaults other than 0.
struct PageDefaults {
  // Owner name passed to FieldsOfOwner, and compared with the owner of the keys listed in
  // defaults.
  const char* page;
  const char* items;
  // Number fields of the page with Policy::Reset; texts and kept values are not counted. It can be
  // smaller than the key range suggests: V103..V118 spans 16 keys but counts 15, as V104 belongs
  // to CISMMPFormView2.
  int count;
  // Items of the form "key value" or "first-last value", joined by "; ". The word none means there
  // is no default other than 0.
  const char* defaults;
};
// The defaults are parsed by EveryPageValueGetsItsDefault, which splits at "; " and at the first
// space, so the spacing matters. Adding or removing a reset number also changes the count of its
// page.
const PageDefaults kPageDefaults[] = {
    {"CIOSCFormView", "C15..C25", 11, "C15 10; C16 30; C18 1; C19 2; C20 3; C25 3"},
    {"CSMPFormView", "S5..S215", 47, "S18-S25 1000; S26-S41 100; S214-S215 1"},
    {"CSJogFormView", "S50", 1, "S50 1000"},
    {"CSMSFormView", "S51..S225", 11, "S51 1000; S52 2000; S53 3000; S54 100; S55 300"},
    {"CSFCLFormView", "S57..S61", 5, "S57-S58 1; S60 1000"},
    {"CSORFormView", "S62..S226", 12, "S67 500; S68 200; S71 100; S72 10000"},
    {"CLMSyncFormView", "S73..S77", 5, "S73-S74 1000; S75-S76 10"},
    {"CSILFormView", "S78..S83", 6, "S78-S79 100; S80 1000"},
    {"CSPSFormView", "S84..S227", 17, "S89 1; S96 100; S97 1000; S98 131072"},
    {"CSMSPRIGFormView", "S110,S111,S112", 3, "S111 1; S112 256"},
    {"CSMSPREGFormView", "S113..S116", 4, "S114 10000; S116 10000"},
    {"CSMSPRCPFormView", "S118,S119,S120", 3, "S118-S119 1"},
    {"CSMSPRPCFFormView", "S123,S124,S125", 3, "S123 1"},
    {"CSMSPRSFFormView", "S126", 1, "none"},
    {"CSGAFormView", "S127..S188", 16, "S127 1000; S135 100; S136-S137 1; S178 6; S179 200; S180 600; S181 500; S182 240; S183 1250; S184-S185 1000; S186 2423; S187 2885"},
    {"CSMSSRDTFormView", "S128..S131", 4, "S128-S129 200; S130 100"},
    {"CSMSSRZCFormView", "S132,S133", 2, "S132 50"},
    {"CSMSSRSAFormView", "S140,S141", 2, "S140-S141 300"},
    {"CSMSCLOFFormView", "S142,S143", 2, "none"},
    {"CSMSCLSOFormView", "S144,S145", 2, "S144 2; S145 10"},
    {"CSMSCLLIFormView", "S146..S149", 4, "S146 200; S147-S148 100"},
    {"CSMSCLSIFormView", "S150,S151", 2, "S150 20000; S151 2"},
    {"CSMSPTFormView", "S152", 1, "S152 100"},
    {"CSMSPTSMFormView", "S153,S154", 2, "S153 5000"},
    {"CSMSPTLPFormView", "S155", 1, "none"},
    {"CSMSPTRBFormView", "S156,S157", 2, "S156 100; S157 50"},
    {"CSMSPTBOFormView", "S159,S160,S161", 3, "S160 1000; S161 50"},
    {"CSMSPTSPFormView", "S162..S170", 9, "S162-S164 1; S165 100; S166 1; S168 1000; S170 1000"},
    {"CIMSPTOLFormView", "V1,V3,V4", 3, "V1 80; V3 80; V4 100"},
    {"CIMSPTOHFormView", "V8..V11", 4, "V8-V9 1; V10 5.0; V11 80"},
    {"CIMSPTSWFormView", "V12,V13", 2, "none"},
    {"CIMSPTZCDFormView", "V14,V15", 2, "V14 0.5; V15 5"},
    {"CIMSPTOPFormView", "V16..V22", 7, "V17 1; V18 2.5; V19 5; V20 300; V22 50"},
    {"CIMSPTPLFormView", "V5,V6,V7", 3, "V5 1; V7 5"},
    {"CIMSTCTGFormView", "V24..V27", 4, "V25 3.0; V26 100.0; V27 2.1"},
    {"CIMSSRFormView", "V39..V50", 9, "V39 0.5; V40 20; V41 1.0; V42 5.0; V43 10.0; V47 25.0; V48 20; V49 5.0; V50 0.6"},
    {"CIMSTCDMGFormView", "V28..V31", 4, "V29 0.5; V30-V31 10.0"},
    {"CIMSTCETLFormView", "V32,V33,V34", 3, "V33 3.0; V34 200.0"},
    {"CIMSTCRTLFormView", "V35,V36,V37", 3, "V36 3.0; V37 200.0"},
    {"CIIOSetAIFormView", "V54..V74", 21, "V57 0.01; V58 1.0; V59 10.0; V60 2.0; V61 1.0; V62 0.1; V63 0.01; V64 1.0; V65 10.0; V66 2.0; V67 1.0; V68 0.1; V69 0.05; V70 1.0; V71 10.0; V72 2.0; V73 1.0; V74 0.1"},
    {"CIIOSetAOFormView", "V75..V369", 12, "V76 1; V77 0.05; V78 50.0; V79 100; V80 1; V82 0.05; V83 50.0; V84 100"},
    {"CIIOSetDIFormView", "V85..V97", 13, "V86 11; V87 9; V88 15; V89 16; V90 7; V91 8"},
    {"CISMMPFormView1", "V103..V118", 15, "V103 2; V105 15.0; V106 380; V107 30.3; V108 1460; V109 50.0; V110-V111 3.0; V112 2.0; V113 1.0; V114 30.0; V115 100.0; V116 5.0; V117 7.0; V118 0.5"},
    {"CIIOSetDOFormView", "V98..V102", 5, "V98 14; V99 5; V100 1"},
    {"CISMMPFormView2", "V104..V142", 16, "V128 2; V129 15.0; V130 380; V131 30.3; V132 1460; V133 50.0; V134-V135 3.0; V136 2.0; V137 1.0; V138 30.0; V139 100.0; V140 5.0; V141 7.0; V142 0.5"},
    {"CCPFormView", "V158, V159, V172, V173, V206-V208", 7, "V158-V159 20.0; V172 50.0; V173 0.5; V206 5.0; V207-V208 20.0"},
    {"CIBPDTFormView", "V156..V163", 6, "V160-V161 50.0; V162-V163 30.0"},
    {"CISMEPFormView2", "V154,V155", 2, "V155 1000"},
    {"CISMEPFormView1", "V152,V153", 2, "V153 1000"},
    {"CIBPSPFormView", "V166..V488", 24, "V171 1; V175 50.0; V178 20; V181 0.5; V182 5; V183 1.0; V185 5.0; V186 13; V187 10.0; V188 24; V189 20.0; V190 45; V191 30.0; V192 63; V193 40.0; V194 81; V488 0.5"},
    {"CIBPSDPFormView", "V169..V200", 5, "V179 1.0; V199 0.5"},
    {"CISMSFormView", "V201", 1, "none"},
    {"CICSFormView", "V202..V205", 4, "V202-V203 4"},
    {"CIMSFormView", "V214..V293", 80, "V214 1; V216 7; V218 5.0; V219 10.0; V220 15.0; V221 20.0; V222 25.0; V223 30.0; V224 35.0; V225 40.0; V226 5.0; V227 10.0; V228 15.0; V229 20.0; V230 25.0; V231 30.0; V232 35.0; V233-V262 20.0; V278-V285 1.0"},
    {"CIFSFormView", "V209..V213", 5, "V213 100"},
    {"CSPLFormView", "V324..V336", 13, "V325 260; V326 80; V327 100; V328 200; V329-V330 100; V331 260; V332 80; V333 100; V334 200; V335-V336 100"},
    {"CSPIFormView", "V349..V363", 15, "V349 20.0; V350 380; V351 43.0; V352 8; V353 1900; V354 2300; V355 126.66; V356-V357 1; V358 1.23; V359 155; V360 25; V361 2.45; V362 0.105"},
    {"CSHSCFormView", "S195..S205", 11, "S197 4096; S198 16; S199 256; S200 16; S201 256"},
    {"IMWMCFormView", "V370..V456", 87, "V370 1.4; V371 1.3; V372 1.2; V373 1.1; V374-V378 1.0; V379 0.95; V380 0.93; V381 0.85; V382 0.78; V383 0.73; V384 0.69; V385 0.65; V386 0.62; V387 0.57; V388 0.59; V389 0.6; V390-V398 0.73; V399-V408 5.0; V409 4.8; V410 4.6; V411 4.5; V412 4.2; V413 4.0; V414 3.7; V415 3.5; V416 3.0; V417 2.5; V418 2.0; V419 1.5; V420-V427 1.0; V428-V430 5.0; V431 4.0; V432 3.0; V433 1.5; V434 1.0; V435 0.6; V436 0.4; V437-V456 0.3"},
    {"CITACFormView", "V457..V482", 26, "V459 0.1; V461 10.0; V462-V463 1.0; V464 4.0; V467 10.0; V468-V469 1.0; V470 4.0; V471 3.0; V472 0.5; V473 5.0; V474 0.7; V475 8.0; V476 0.9; V477 3.0; V478 0.5; V479 5.0; V480 0.7; V481 8.0; V482 0.9"},
    {"CISCFormView", "C13", 1, "none"},
};

// Keys "S18-S25" -> S18 ... S25.
std::vector<std::string> KeyRange(const std::string& text) {
  // Both ends are included: "S18-S25" gives 18 and 25 and so eight keys, with the letter taken
  // from the first end. Text without a dash comes back as a single key. A range whose end is below
  // its start gives no keys.
  const auto dash = text.find('-');
  if (dash == std::string::npos) return {text};
  const char part = text[0];
  const int a = Number(text.substr(0, dash));
  const int b = Number(text.substr(dash + 1));
  std::vector<std::string> keys;
  for (int i = a; i <= b; ++i) keys.push_back(std::string(1, part) + std::to_string(i));
  return keys;
}

double LiveNumber(FieldId id) {
  // The accessor must fit the type, because GetDouble on an integer field returns 0 and would hide
  // a wrong value. Integers come back unsigned, so a stored -5 would read as 4294967291 here.
  return project::Def(id).type == project::FieldType::Double ? project::GetDouble(id)
                                                             : static_cast<double>(project::GetInteger(id));
}

// Values the reset must leave as they are.
const char* const kKeptKeys[] = {"C7",   "C8",   "C9",   "C10",  "C11",  "C12",  "S117", "S213",
                                 "V2",   "V38",  "V174", "V180", "V198", "V485", "V486", "V487"};

// The store is global, so it is reset on both sides of a test.
class ProjectDefaultsTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetEverything(); }
  void TearDown() override { ResetEverything(); }
};

TEST_F(ProjectDefaultsTest, EveryPageValueGetsItsDefault) {
  // Fill every part with other values first.
  SetLiveFromPattern(Golden{190528, 0, 0});
  // Without foreign values in place first, a field that the reset forgot could pass simply because
  // it already held its default.
  SetLiveFromPattern(Golden{190528, 100, 1});
  SetLiveFromPattern(Golden{190528, 300, 2});
  ResetProjectDefaults();

  // Keys checked against a written default; the last loop expects 0 from the remaining ones.
  std::set<std::string> listed;
  for (const PageDefaults& p : kPageDefaults) {
    SCOPED_TRACE(p.page);
    // How many numbers of the page the reset sets.
    int resetNumbers = 0;
    for (FieldId id : project::FieldsOfOwner(p.page)) {
      const project::FieldDef& d = project::Def(id);
      // Counting catches a field added to a page, moved to another or given another policy without
      // a change to the table.
      if (project::IsNumber(d.type) && d.policy == project::Policy::Reset) ++resetNumbers;
    }
    EXPECT_EQ(resetNumbers, p.count);
    // These pages still had their count checked, and their values are covered by the zero check at
    // the end.
    if (std::string(p.defaults) == "none") continue;
    std::string rest = p.defaults;
    // Takes one item off the front per pass. From "C15 10; C16 30" the first pass takes "C15 10"
    // and leaves "C16 30"; the second finds no separator, empties the rest and ends the loop.
    while (!rest.empty()) {
      const auto semi = rest.find("; ");
      const std::string item = rest.substr(0, semi);
      rest = semi == std::string::npos ? std::string() : rest.substr(semi + 2);
      const auto sp = item.find(' ');
      const double want = std::stod(item.substr(sp + 1));
      for (const std::string& key : KeyRange(item.substr(0, sp))) {
        const auto id = project::FindField(key);
        // ASSERT, because the id is dereferenced right after; a mistyped key stops the test here
        // with its name.
        ASSERT_TRUE(id) << key;
        // Catches a key written in the row of the wrong page, which the value check alone would
        // miss.
        EXPECT_EQ(project::Def(*id).owner, std::string(p.page)) << key;
        EXPECT_DOUBLE_EQ(LiveNumber(*id), want) << key;
        listed.insert(key);
      }
    }
  }
  // Every other number the reset sets is 0.
  for (const project::FieldDef& d : project::Fields()) {
    // Skips texts, kept fields and keys already compared with a default other than 0.
    if (!project::IsNumber(d.type) || d.policy != project::Policy::Reset || listed.count(d.key)) continue;
    // The PLC count is not read here; SavedTextsImageAndPlcItems checks that g_PlcItems itself is
    // empty.
    if (d.bind == project::Bind::PlcCount) continue;
    EXPECT_EQ(LiveNumber(d.id), 0.0) << d.key;
  }
}

TEST_F(ProjectDefaultsTest, DeviceSerialVersionsAndPresetsAreKept) {
  SetLiveFromPattern(Golden{190528, 0, 0});
  SetLiveFromPattern(Golden{190528, 100, 1});
  // Set after the patterns, which write the model and line of their own Golden.
  g_DeviceModelCode.store(104);
  g_ProductLine.store(1);
  g_DeviceName = QStringLiteral("RM44_7");
  g_DeviceTypeName = QStringLiteral("RM44");
  g_ComPortName = QStringLiteral("/dev/ttyS3");
  // S213 and V485, both in kKeptKeys, read this same variable.
  g_DriveSoftwareVersion.store(120);
  g_DriveSoftwareSubVersion.store(1200);
  // Taken after the assignments above, so the comparisons use these values and not those of the
  // pattern.
  const auto before = project::CaptureProject();
  ResetProjectDefaults();
  for (const char* key : kKeptKeys) {
    const auto id = project::FindField(key);
    ASSERT_TRUE(id) << key;
    // The policy in the table and the actual behaviour are checked separately, so neither can
    // drift from the other.
    EXPECT_EQ(project::Def(*id).policy, project::Policy::Keep) << key;
    EXPECT_EQ(LiveNumber(*id), project::Def(*id).type == project::FieldType::Double ? before.Double(*id)
                                                                                   : before.Integer(*id))
        << key;
  }
  EXPECT_EQ(g_DeviceModelCode.load(), 104);
  EXPECT_EQ(g_ProductLine.load(), 1);
  EXPECT_EQ(g_DeviceName, QStringLiteral("RM44_7"));
  EXPECT_EQ(g_DeviceTypeName, QStringLiteral("RM44"));
  EXPECT_EQ(g_ComPortName, QStringLiteral("/dev/ttyS3"));
  EXPECT_EQ(g_DriveSoftwareVersion.load(), 120);
  EXPECT_EQ(g_DriveSoftwareSubVersion.load(), 1200);
  // The assignment arrays are compared whole with the snapshot, as they are not among the kept
  // keys.
  EXPECT_EQ(g_ServoDoAssign, before.servoDoAssign);
  EXPECT_EQ(g_ServoDiAssign, before.servoDiAssign);
  // No other number field is kept.
  int kept = 0;
  // The reverse check: a number field newly marked Keep must be added to kKeptKeys, or the count
  // no longer matches 16. Fields bound to the version, model code or product line are left out
  // because they are checked by their globals or follow rules of their own.
  for (const project::FieldDef& d : project::Fields()) {
    if (project::IsNumber(d.type) && d.policy == project::Policy::Keep && d.bind != project::Bind::Version &&
        d.bind != project::Bind::ModelCode && d.bind != project::Bind::ProductLine) {
      ++kept;
    }
  }
  EXPECT_EQ(kept, static_cast<int>(std::size(kKeptKeys)));
}

TEST_F(ProjectDefaultsTest, SavedTextsImageAndPlcItems) {
  SetLiveFromPattern(Golden{190528, 0, 0});
  SetLiveFromPattern(Golden{190528, 300, 2});
  // Gives one of the four image bytes a known nonzero content, whatever the patterns wrote.
  g_ParamImageByte2.fill(9);
  ResetProjectDefaults();
  // The saved texts have no single default: depending on the index it is a dash, an empty text or
  // a formatted number such as "0.50". The rows sample the array on both sides of such changes,
  // for example 17 and 18.
  const struct {
    int index;
    const char* text;
  } texts[] = {{0, "-"},    {17, "-"},   {18, ""},    {19, ""},  {20, ""},  {21, "-"},  {22, "0.50"}, {23, "-"},
               {24, "1.00"}, {91, "-"},  {92, "0.0"}, {94, "0.0"}, {95, "0"}, {98, "0"}, {99, "0.0"}, {100, "-"},
               {103, "-"},  {104, "5"}, {105, "5"},  {106, "-"}, {111, "-"}, {112, "0"}, {115, "0"}};
  for (const auto& t : texts) EXPECT_EQ(g_SavedPageTexts[static_cast<std::size_t>(t.index)], QString::fromUtf8(t.text)) << t.index;
  for (std::size_t k = 0; k < 2048; ++k) {
    // OR-ing the four bytes finds a leftover in any of them with one comparison: a 9 left in byte
    // 2 makes the result 9. ASSERT stops at the first bad slot instead of reporting up to 2048.
    ASSERT_EQ(g_ParamImageByte0[k] | g_ParamImageByte1[k] | g_ParamImageByte2[k] | g_ParamImageByte3[k], 0) << k;
    ASSERT_TRUE(g_SlotCodes[k].isEmpty()) << k;
  }
  EXPECT_EQ(g_ParamCount, 0);
  EXPECT_TRUE(g_PlcItems.empty());
  EXPECT_EQ(g_pProject->m_nVersion, 190528u);
}

// The globals are set away from their defaults first, because not all defaults are 0: the DPI
// returns to 96, the voltage class to 20 and the auto-save interval to 1.
TEST_F(ProjectDefaultsTest, RuntimeStateIsReset) {
  g_ScopeRunning.store(1);
  g_DriveFault.store(1);
  g_ParamGroupFilter.store(13);
  g_ParamTransferDlgOpen.store(1);
  g_ScopeCh3ScaleIndex.store(7);
  g_ScreenDpi.store(144);
  g_FactoryIncludeCamData.store(0);
  g_DriveRatedPower.store(7.5);
  g_DriveVoltageClass.store(3);
  g_AutoSaveInterval.store(9);
  g_TitleSuffix = QStringLiteral(" x");
  g_TransferSlots[5] = QStringLiteral("12");
  g_RowMarks[5].store(3);
  // The reset copies the current version pair into the g_Prev pair, so 532 and 5328 must turn up
  // there afterwards.
  g_DriveSoftwareVersion.store(532);
  g_DriveSoftwareSubVersion.store(5328);
  for (int kind = 0; kind < 200; ++kind) {
    // PageOpenFlag returns null for a kind without a flag, so the loop can run over the whole
    // range and raise those that exist.
    if (auto* f = runtime::PageOpenFlag(kind)) f->store(1);
  }
  int hookRuns = 0;
  // The hook captures a local by reference, so it has to be removed before the test ends; a later
  // reset would otherwise call it after the counter is gone.
  const int hook = runtime::AddResetHook([&] { ++hookRuns; });

  ResetProjectDefaults();

  EXPECT_EQ(g_ScopeRunning.load(), 0);
  EXPECT_EQ(g_DriveFault.load(), 0);
  EXPECT_EQ(g_ParamGroupFilter.load(), 0);
  EXPECT_EQ(g_ParamTransferDlgOpen.load(), 0);
  EXPECT_EQ(g_ScopeCh3ScaleIndex.load(), 0);
  EXPECT_EQ(g_ScreenDpi.load(), 96);
  EXPECT_EQ(g_FactoryIncludeCamData.load(), 1);
  EXPECT_EQ(g_DriveRatedPower.load(), 1.0);
  EXPECT_EQ(g_DriveVoltageClass.load(), 20);
  EXPECT_EQ(g_AutoSaveInterval.load(), 1);
  EXPECT_TRUE(g_TitleSuffix.isEmpty());
  EXPECT_TRUE(g_TransferSlots[5].isEmpty());
  EXPECT_EQ(g_RowMarks[5].load(), 0);
  EXPECT_EQ(g_PrevDriveSoftwareVersion.load(), 532);
  EXPECT_EQ(g_PrevDriveSoftwareSubVersion.load(), 5328);
  int flags = 0;
  for (int kind = 0; kind < 200; ++kind) {
    if (auto* f = runtime::PageOpenFlag(kind)) {
      ++flags;
      EXPECT_EQ(f->load(), 0) << kind;
    }
  }
  // The number found among kinds 0 to 199 must equal the declared count, so a flag missing from
  // the lookup, or lying outside this range, fails here.
  EXPECT_EQ(flags, runtime::kPageOpenFlagCount);
  EXPECT_EQ(runtime::PageOpenFlag(89), nullptr);
  EXPECT_EQ(runtime::PageOpenFlag(19), &g_PageOpenParaList);
  EXPECT_EQ(hookRuns, 1);
  runtime::RemoveResetHook(hook);
  // With the hook removed, a second reset must leave the counter at 1.
  ResetProjectDefaults();
  EXPECT_EQ(hookRuns, 1);
}

TEST_F(ProjectDefaultsTest, FieldTableShape) {
  // The four branches add up to the whole table: 25 + 229 + 489 + 3 = 746. A new field changes its
  // branch size and this total.
  EXPECT_EQ(project::kFieldCount, 746u);
  EXPECT_EQ(project::BranchFields(project::Branch::Common).size(), 25u);
  EXPECT_EQ(project::BranchFields(project::Branch::Servo).size(), 229u);
  EXPECT_EQ(project::BranchFields(project::Branch::Inverter).size(), 489u);
  EXPECT_EQ(project::BranchFields(project::Branch::Plc).size(), 3u);
  // The layout rows and the table agree on every key, kind and version.
  for (char part : std::string("CSVP")) {
    // Layout gives the rows the tests use for a part, and the letter selects the matching branch
    // of the store's table. Keeping the two apart lets one check the other.
    const auto& layout = Layout(part);
    const auto& table = project::BranchFields(part == 'C'   ? project::Branch::Common
                                              : part == 'S' ? project::Branch::Servo
                                              : part == 'V' ? project::Branch::Inverter
                                                            : project::Branch::Plc);
    // The sizes must agree before the loop, which uses one index for both lists.
    ASSERT_EQ(layout.size(), table.size()) << part;
    for (std::size_t i = 0; i < layout.size(); ++i) {
      // Rows are compared position by position, so a swapped pair fails even if both lists hold
      // the same keys.
      EXPECT_EQ(layout[i].key, table[i].key);
      EXPECT_EQ(layout[i].since, table[i].since) << layout[i].key;
    }
  }
  // Every saved page text is held by the servo or inverter part exactly once
  // each, and [104] by the PLC part too.
  std::map<char, std::multiset<int>> texts;
  for (const project::FieldDef& d : project::Fields()) {
    // Grouped by the first letter of the key, with arg as the index of the text. The multiset
    // keeps duplicates, which the size comparison below depends on.
    if (d.bind == project::Bind::SavedText) texts[d.key[0]].insert(d.arg);
  }
  std::set<int> all(texts['S'].begin(), texts['S'].end());
  all.insert(texts['V'].begin(), texts['V'].end());
  // The union and the sum of the two sizes must both equal the number of texts. A text held twice
  // would make the sum larger than the union, and a text held by neither part would make the union
  // too small.
  EXPECT_EQ(all.size(), static_cast<std::size_t>(kSavedPageTextCount));
  EXPECT_EQ(texts['S'].size() + texts['V'].size(), static_cast<std::size_t>(kSavedPageTextCount));
  EXPECT_EQ(texts['P'], (std::multiset<int>{104}));
}

TEST_F(ProjectDefaultsTest, LookupsByKeyNameAndParameter) {
  // FindField accepts a key, a global's name or an array element: "S50" and "g_JogSpeed" lead to
  // the same field.
  const struct {
    const char* what;
    FieldId id;
  } byName[] = {{"S50", FieldId::S50},
                {"g_JogSpeed", FieldId::S50},
                {"g_ScopeTriggerMode", FieldId::C23},
                {"g_SavedPageTexts[12]", FieldId::S109},
                {"g_SavedPageTexts[14]", FieldId::S122},
                {"g_SavedPageTexts[47]", FieldId::V165},
                {"g_SavedPageTexts[49]", FieldId::V196},
                {"g_SavedPageTexts[104]", FieldId::V489},
                {"g_ParamCount", FieldId::S212},
                {"g_TargetFreqF113", FieldId::V174},
                {"g_MainFreqSourceF203", FieldId::V210}};
  for (const auto& c : byName) EXPECT_EQ(project::FindField(c.what), c.id) << c.what;
  EXPECT_FALSE(project::FindField("S230"));
  EXPECT_FALSE(project::FindField(""));

  // The owner is part of the lookup because parameter names repeat between pages: Po111 is S54 on
  // CSMSFormView and S130 on CSMSSRDTFormView.
  const struct {
    const char* owner;
    const char* param;
    FieldId id;
  } byParam[] = {{"CSMSFormView", "Po111", FieldId::S54},      {"CSMSSRDTFormView", "Po111", FieldId::S130},
                 {"CSGAFormView", "Po107", FieldId::S134},     {"CSGAFormView", "Po303", FieldId::S188},
                 {"CSMSPRSFFormView", "Po303", FieldId::S126}, {"CSHSCFormView", "PL112", FieldId::S204},
                 {"CIIOSetAIFormView", "F417", FieldId::V74},  {"CITACFormView", "F400", FieldId::V459},
                 {"IMWMCFormView", "FB89", FieldId::V456},     {"CSPSFormView", "Ho016", FieldId::S227},
                 {"CIIOSetAIFormView", "F331", FieldId::V54},  {"CIBPDTFormView", "F306", FieldId::V157},
                 {"CIBPSDPFormView", "F209", FieldId::V197},   {"CICSFormView", "F208", FieldId::V205},
                 {"CIFSFormView", "F207", FieldId::V209},      {"CIFSFormView", "F205", FieldId::V212},
                 {"CIMSFormView", "F519", FieldId::V233},      {"CIMSFormView", "F573", FieldId::V271}};
  for (const auto& c : byParam) EXPECT_EQ(project::FindFieldByParam(c.owner, c.param), c.id) << c.param;
  EXPECT_FALSE(project::FindFieldByParam("CSGAFormView", "Po999"));
}

TEST_F(ProjectDefaultsTest, NamedHandlesMatchTheTable) {
// Expanded once for each entry of VELMORA_PROJECT_NAMES: the handle's name, its kind (floating or
// not) and its size must match the field it is bound to. A type of the wrong width would cut
// values off or read them wrongly. The macro is undefined after use, since it is of no use outside
// this test.
#define CHECK_NAME(N, T, K)                                                                           \
  {                                                                                                           \
    const project::FieldDef& d = project::Def(FieldId::K);                                                  \
    EXPECT_EQ(std::string(d.name), #N) << #K;                                                            \
    EXPECT_EQ(std::is_floating_point_v<T>, d.type == project::FieldType::Double) << #N;                 \
    EXPECT_EQ(static_cast<int>(sizeof(T)), project::WidthOf(d.type)) << #N;                             \
  }
  VELMORA_PROJECT_NAMES(CHECK_NAME)
#undef CHECK_NAME
#define CHECK_ARRAY(N, T, C, K)                                                                    \
  for (std::size_t i = 0; i < C; ++i) {                                                                    \
    const project::FieldDef& d = project::Def(project::Next(FieldId::K, i));                                 \
    EXPECT_EQ(std::string(d.name), std::string(#N) + "[" + std::to_string(i) + "]");                        \
    EXPECT_EQ(static_cast<int>(sizeof(T)), project::WidthOf(d.type)) << #N;                              \
  }
  VELMORA_PROJECT_ARRAYS(CHECK_ARRAY)
#undef CHECK_ARRAY
}

TEST_F(ProjectDefaultsTest, HandlesReadAndWriteTheLiveStore) {
  g_JogSpeed = 1200;
  EXPECT_EQ(project::GetInteger(FieldId::S50), 1200u);
  // The cast itself cuts 0x1FF to 0xFF; the handle must then return the full byte as 255, not as a
  // negative number.
  g_StationAddress = static_cast<uint8_t>(0x1FF);
  EXPECT_EQ(g_StationAddress.get(), 0xFF);
  project::SetInteger(FieldId::C7, 0x1234);  // wider than the field: the low byte stays
  EXPECT_EQ(project::GetInteger(FieldId::C7), 0x34u);
  g_ScopeTriggerValue = -5;
  // GetInteger returns the raw 32 bits, where -5 is 0xFFFFFFFB; the typed handle on the next line
  // turns them back into a signed value.
  EXPECT_EQ(project::GetInteger(FieldId::C21), 0xFFFFFFFBu);
  EXPECT_EQ(g_ScopeTriggerValue.get(), -5);
  g_MultiStepSpeed[3] = 500;
  // The array begins at S18, so element 3 is S21.
  EXPECT_EQ(project::GetInteger(FieldId::S21), 500u);
  g_UpperLimitFreqF111 = 60.5;
  EXPECT_EQ(project::GetDouble(FieldId::V172), 60.5);
  // Tests the implicit conversion to double, which lets code use a handle like a plain variable.
  const double f = g_UpperLimitFreqF111;
  EXPECT_EQ(f, 60.5);
  // Accessors of the wrong kind do nothing.
  project::SetDouble(FieldId::C7, 3.0);
  // Still the low byte from before: the SetDouble call did not touch the integer field.
  EXPECT_EQ(project::GetInteger(FieldId::C7), 0x34u);
  EXPECT_EQ(project::GetDouble(FieldId::S50), 0.0);
  // S50 is a number: the write is ignored and the read gives an empty text. S109 below is a real
  // text field and takes its value.
  project::SetText(FieldId::S50, QStringLiteral("x"));
  EXPECT_TRUE(project::GetText(FieldId::S50).isEmpty());
  project::SetText(FieldId::S109, QStringLiteral("12.5"));
  EXPECT_EQ(g_SavedPageTexts[12], QStringLiteral("12.5"));
  // Values that live elsewhere are reached where they live.
  project::SetInteger(FieldId::C3, 104);
  EXPECT_EQ(g_DeviceModelCode.load(), 104);
  // Two keys share one global: writing through V485 changes g_DriveSoftwareVersion, and S213 then
  // reads the same 120.
  project::SetInteger(FieldId::V485, 120);
  EXPECT_EQ(g_DriveSoftwareVersion.load(), 120);
  EXPECT_EQ(project::GetInteger(FieldId::S213), 120u);
}

TEST_F(ProjectDefaultsTest, DeviceChoiceWritesTheModelPresets) {
  project::ApplyDeviceChoice(1, QStringLiteral("VT31-E"), QString(), false);
  EXPECT_EQ(g_DeviceModelCode.load(), 1);
  EXPECT_EQ(g_ProductLine.load(), 0);
  // With no number given, the name ends in "_0".
  EXPECT_EQ(g_DeviceName, QStringLiteral("VT31-E_0"));
  EXPECT_EQ(g_DriveSoftwareVersion.load(), 104);
  EXPECT_EQ(g_StopBits.get(), 1);
  // Compared as whole arrays, so one wrong assignment among the sixteen inputs or outputs fails
  // the test.
  const std::array<uint8_t, 16> di = {22, 12, 14, 13, 1, 8, 34, 35, 1, 1, 0, 0, 1, 1, 1, 1};
  const std::array<uint8_t, 16> dout = {0, 2, 3, 5, 6, 0, 0, 0, 1, 1, 1, 1, 0, 0, 0, 0};
  EXPECT_EQ(g_ServoDiAssign, di);
  EXPECT_EQ(g_ServoDoAssign, dout);
  EXPECT_EQ(g_GearSelectPo339.get(), 1);
  // The servo choice writes an inverter field too: 1.0 here, against 50.0 for the inverter models
  // below.
  EXPECT_EQ(g_TargetFreqF113.get(), 1.0);

  // The choices follow one another without a reset, so the second must overwrite what the first
  // wrote: the 10, 100 and 50 of model 100 all become 5 for model 107.
  for (uint16_t code : {uint16_t{100}, uint16_t{107}}) {
    project::ApplyDeviceChoice(code, QStringLiteral("X"), QStringLiteral("3"), false);
    EXPECT_EQ(g_ProductLine.load(), 1);
    EXPECT_EQ(g_DeviceName, QStringLiteral("X_3"));
    EXPECT_EQ(g_StopBits.get(), 2);
    EXPECT_EQ(g_TargetFreqF113.get(), 50.0);
    EXPECT_EQ(g_DcBrakeEfficiencyF603.get(), code == 107 ? 5 : 10);
    EXPECT_EQ(g_StopDcBrakeEfficiencyF603.get(), code == 107 ? 5 : 100);
    EXPECT_EQ(g_PreStartDcBrakeEfficiencyF602.get(), code == 107 ? 5 : 50);
    EXPECT_EQ(g_SpeedKp1F813.get(), 30);
    EXPECT_EQ(g_InverterOverloadF706.get(), 150);
  }
}

}  // namespace
