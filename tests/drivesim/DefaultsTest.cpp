// The parameter defaults table: parsing, applying, refusing bad files.
#include "DriveTestSupport.h"

#include "comm/core/CodeRegisters.h"
#include "drivesim/Defaults.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <fstream>

namespace {

using namespace dstest;

// A loaded table is shared by the whole process: the tests never hand it to a drive, yet the
// drives that Make builds after the load take their values from it.
class Defaults : public ::testing::Test {
 protected:
  // Runs even when an ASSERT ends the test early, so a table loaded by one test cannot change the
  // register values the next one expects.
  void TearDown() override { drivesim::UseBuiltInDefaults(); }
};

TEST_F(Defaults, HeaderedTableSetsValuesRangesAndAccess) {
  std::string error;
  // The header names the columns, so empty cells may stand for no limit or no access rule. The
  // rows cover a range (0 to 6000), a read-only register, one that needs a stopped drive, a servo
  // row for model 0, and a row aimed at the model register.
  ASSERT_TRUE(drivesim::LoadDefaultsText("# sample\n"
                                         "model\tcode\tregister\tvalue\tmin\tmax\taccess\n"
                                         "100\tF113\t0x010D\t4500\t0\t6000\t\n"
                                         "100\tF114\t0x010E\t30\t\t\tro\n"
                                         "100\tF115\t0x010F\t7\t\t\tstop\n"
                                         "0\tPo013\t13\t250\t0\t500\t\n"
                                         "100\tF639\t0x0627\t1\t\t\t\n",
                                         &error))
      << error;
  // The drive has to be made after the load to start from the table's values.
  auto inv = Make(100);
  EXPECT_EQ(Read(*inv, 0x010D), 4500);
  // One above the maximum is refused and the maximum itself is accepted, so the range includes its
  // upper end. An inverter answers 3 here where the servo below answers 2.
  EXPECT_EQ(Write(*inv, 0x010D, 6001), 3) << "out of range";
  EXPECT_EQ(Write(*inv, 0x010D, 6000), 0);
  EXPECT_EQ(Write(*inv, 0x010E, 31), 5) << "may not be modified";
  // Writing 1 to 0x2000 sets the drive running; without it the stop-only register would accept the
  // next write.
  ASSERT_EQ(Write(*inv, 0x2000, 1), 0);
  EXPECT_EQ(Write(*inv, 0x010F, 8), 6) << "stop first";
  // The table asks for 1 here, but 2500 stays, because the program's readers recognise model 100
  // by a value from 2000 to 2999.
  EXPECT_EQ(Read(*inv, 0x0627), 2500) << "the model register stays the model's";
  auto servo = Make(0);
  EXPECT_EQ(Read(*servo, 13), 250);
  EXPECT_EQ(Write(*servo, 13, 501), 2) << "servo: value out of range";
  // Model 101 has no row in this table, so it shows the built-in 5000 and not the 4500 given to
  // model 100.
  auto other = Make(101);
  EXPECT_EQ(Read(*other, 0x010D), 5000) << "rows of another model do not apply";
}

// The sample tables mark their "停机修改" parameters: a running drive
// refuses them and takes the others.
TEST_F(Defaults, TheSampleTableRefusesStopToChangeParametersWhileRunning) {
  const char* source = std::getenv("VELMORA_SOURCE_DIR");
  // Must stop the test on null, since building a std::string from a null pointer is undefined.
  ASSERT_NE(source, nullptr);
  std::string error;
  ASSERT_TRUE(drivesim::LoadDefaults(std::string(source) + "/data/drive-defaults.tsv", &error)) << error;
  auto inv = Make(100);
  // Starts the drive, which is what brings the stop-to-change rule into force for the writes
  // below.
  ASSERT_EQ(Write(*inv, 0x2000, 1), 0);
  // The register holds the code's group in its high byte and its number in the low byte: F208 is
  // 0x0208, and F124 is 0x0118 because 24 is 0x18.
  EXPECT_EQ(Write(*inv, 0x0208, 1), 6) << "F208, stop to change";
  EXPECT_EQ(Write(*inv, 0x0106, 1), 6) << "F106, stop to change";
  EXPECT_EQ(Write(*inv, 0x0200, 1), 0) << "F200, any time";
  EXPECT_EQ(Write(*inv, 0x0118, 600), 0) << "F124, any time";
  // Writing 3 stops the drive, and the same write to F208 that was refused with 6 now goes
  // through.
  ASSERT_EQ(Write(*inv, 0x2000, 3), 0);
  EXPECT_EQ(Write(*inv, 0x0208, 1), 0) << "stopped";
  auto z = Make(200);
  ASSERT_EQ(Write(*z, 0x2000, 1), 0);
  // Model 200 refuses a stop-only parameter with 5, where model 100 uses 6.
  EXPECT_EQ(Write(*z, 0x0801, 400), 5) << "F801, stop to change";
  EXPECT_EQ(Write(*z, 0x080A, 5000), 0) << "F810, stop to change, but among F809-F814 on model 200";
  EXPECT_EQ(Write(*z, 0x0809, 3050), 0) << "F809 on model 200";
}

// The sample table gives the monitor parameters F331-F333 a default of 0;
// the terminals still read their sample values, so the analog-input
// monitors and the input lamps show something.
TEST_F(Defaults, TerminalReadingsSurviveTheSampleTable) {
  const char* source = std::getenv("VELMORA_SOURCE_DIR");
  ASSERT_NE(source, nullptr);
  std::string error;
  ASSERT_TRUE(drivesim::LoadDefaults(std::string(source) + "/data/drive-defaults.tsv", &error)) << error;
  // The three words start at 0x031F, which is F331 (31 is 0x1F), so they cover F331 to F333. The
  // value 0x05 at 0x100B has bits 0 and 2 set.
  for (int model : {100, 104, 107, 200}) {
    auto d = Make(model);
    EXPECT_EQ(ReadMany(*d, 0x031F, 3), (std::vector<uint16_t>{512, 256, 128})) << model;
    EXPECT_EQ(Read(*d, 0x100B), 0x05) << model;
    EXPECT_EQ(Read(*d, 0x0310), 11) << model << ": the table's DI1 function applies";
  }
}

TEST_F(Defaults, CodesAndDecimalsGiveRegistersAndRawValues) {
  std::string error;
  // With a code column in place of a register column, the code picks the address, and decimals
  // scales the value: 40.00 at 2 becomes 4000, 0.5 at 2 becomes 50. The model cell takes one
  // number, an inclusive range or a star. The last two rows, a code that is no parameter and a
  // model number no drive has, must not make the load fail.
  ASSERT_TRUE(drivesim::LoadDefaultsText("model\tcode\tvalue\tdecimals\n"
                                         "*\tF113\t40.00\t2\n"
                                         "*\tH005\t1.5\t1\n"
                                         "*\tSo-13\t12\t0\n"
                                         "1\tHo016\t2500\t0\n"
                                         "2\tPL100\t-3\t0\n"
                                         "100-102\tFA34\t0.5\t2\n"
                                         "100\tinfo\t1\t0\n"
                                         "999\tF113\t1\t0\n",
                                         &error))
      << error;
  EXPECT_EQ(Read(*Make(103), 0x010D), 4000);
  EXPECT_EQ(Read(*Make(104), 0x4305), 15);
  // The servo prefix sets a base that the number is added to: So-13 is 800 + 13, Ho016 is 600 + 16
  // and PL100 is 1000 + 100.
  EXPECT_EQ(Read(*Make(0), 813), 12);
  EXPECT_EQ(Read(*Make(1), 616), 2500);
  // A negative value is stored as its 16-bit two's complement, so -3 reads back as 0xFFFD.
  EXPECT_EQ(Read(*Make(2), 1100), 0xFFFD);
  EXPECT_EQ(Read(*Make(102), 0x0A22), 50);
  // Model 103 lies just past the range 100-102, so the row must leave it alone.
  EXPECT_EQ(Read(*Make(103), 0x0A22), 0);
  EXPECT_EQ(Read(*Make(0), 0x010D), 0) << "an inverter code does not touch a servo";
}

// A row named by a servo code takes the register the program's lists and
// pages map that code to, for every servo code; a text the rule does not
// know names no register.
TEST_F(Defaults, ServoCodesTakeTheProgramsRegisters) {
  // The value of a row is its own index in expected, which lets a parsed row be traced back to its
  // code and address whatever order the parser keeps.
  std::string text = "model\tcode\tvalue\n";
  std::vector<uint16_t> expected;  // by row, the row's value
  std::vector<std::string> codes;
  // The counter is an int because a uint16_t would wrap from 0xFFFF to 0 and the loop would never
  // end.
  for (int a = 0; a <= 0xFFFF; ++a) {
    const std::u16string code = comm::ServoRegisterCode(static_cast<uint16_t>(a));
    if (code.empty()) continue;
    // Copying narrows each UTF-16 unit to a char, which works for codes written in ASCII.
    codes.emplace_back(code.begin(), code.end());
    text += "0\t" + codes.back() + "\t" + std::to_string(expected.size()) + "\n";
    expected.push_back(static_cast<uint16_t>(a));
  }
  // Guards against an empty pass: if the mapping gave few or no codes, the checks below would have
  // nothing to compare.
  ASSERT_GT(expected.size(), 4000u);
  // These seven texts look like servo codes but name no register. Their value 65535 lies beyond
  // the row indexes, so one that does get an address stands out in the loop below.
  for (const char* other : {"So25", "Ho050", "Ho399", "Po0001", "Po600", "PL200", "Ho16"})
    text += std::string("0\t") + other + "\t65535\n";
  drivesim::detail::DefaultsTable table;
  std::string error;
  ASSERT_TRUE(drivesim::detail::ParseDefaults(text, table, &error)) << error;
  std::vector<std::string> wrong;
  // Marks the codes whose row came through, because a row the parser dropped would otherwise go
  // unnoticed.
  std::vector<bool> seen(expected.size());
  for (const drivesim::detail::DefaultRow& row : table.rows) {
    // Must come before the indexing below, since a value this large would reach past the end of
    // seen and expected.
    if (row.value >= expected.size()) {
      wrong.push_back("a text of no register took " + std::to_string(row.address));
      continue;
    }
    seen[row.value] = true;
    if (row.address != expected[row.value])
      wrong.push_back(codes[row.value] + " at " + std::to_string(row.address) + ", not " +
                      std::to_string(expected[row.value]));
  }
  for (std::size_t i = 0; i < seen.size(); ++i)
    if (!seen[i]) wrong.push_back(codes[i] + " took no register");
  // Exactly the seven odd texts are skipped; a higher count would mean a real code was dropped.
  EXPECT_EQ(table.skipped, 7u);
  // The message is built only when the check fails, so front() is not called on an empty vector.
  EXPECT_TRUE(wrong.empty()) << wrong.size() << " codes, the first: " << wrong.front();
}

TEST_F(Defaults, DecimalTextsRoundHalfUpAtTheirDecimals) {
  struct Case {
    const char* value;
    const char* decimals;
    uint16_t raw;
  };
  // Halves round away from zero: 1.25 at 1 is 12.5 and gives 13, -1.5 at 0 gives -2, or 0xFFFE. A
  // text without a point is already raw, so 7 at 2 stays 7. With no decimals cell the text's own
  // digits count, so 2.5 gives 25.
  const Case cases[] = {{"1.25", "1", 13}, {"1.24", "1", 12}, {"0.04", "1", 0}, {"-1.5", "0", 0xFFFE},
                        {"7", "2", 7}, {"2.5", "", 25}, {"0x1F", "", 31}, {"-32768", "", 0x8000}};
  for (const auto& c : cases) {
    const std::string text = std::string("model\tregister\tvalue\tdecimals\n100\t0x0A00\t") + c.value + "\t" +
                             c.decimals + "\n";
    std::string error;
    ASSERT_TRUE(drivesim::LoadDefaultsText(text, &error)) << c.value << ": " << error;
    EXPECT_EQ(Make(100)->Register(0x0A00), c.raw) << c.value << " at " << c.decimals;
  }
}

TEST_F(Defaults, ParameterListHoldsTheParametersWithValues) {
  // The error pointer may be left out. The three rows aim at a parameter, a monitor and the model
  // register, and only the first may add to the list.
  ASSERT_TRUE(drivesim::LoadDefaultsText("100\t0x0A05\t1\n100\t0x1004\t1\n100\t0x0627\t1\n"));
  const auto list = Make(100)->ParameterList();
  auto has = [&](uint16_t a) { return std::find(list.begin(), list.end(), a) != list.end(); };
  EXPECT_TRUE(has(0x0A05)) << "a table row";
  EXPECT_TRUE(has(0x010D)) << "a built-in value";
  EXPECT_FALSE(has(0x1004)) << "a monitor is no parameter";
  EXPECT_FALSE(has(0x0627)) << "nor the model register";
  EXPECT_FALSE(has(0x2000));
  EXPECT_TRUE(std::is_sorted(list.begin(), list.end()));
  // Servo parameters keep to the addresses below 900 and from 1000 to 4999.
  for (uint16_t a : Make(0)->ParameterList()) EXPECT_TRUE(a < 900 || (a >= 1000 && a < 5000)) << a;
}

TEST_F(Defaults, TableWithoutHeaderIsModelRegisterValue) {
  // Without a header the columns are model, register, value, then optional minimum and maximum, so
  // the second row allows 0 to 2 and the write of 3 is refused.
  ASSERT_TRUE(drivesim::LoadDefaultsText("200\t0x010D\t1000\n200\t0x0202\t1\t0\t2\n"));
  auto d = Make(200);
  EXPECT_EQ(Read(*d, 0x010D), 1000);
  EXPECT_EQ(Read(*d, 0x0202), 1);
  EXPECT_EQ(Write(*d, 0x0202, 3), 3);
}

TEST_F(Defaults, BadTableChangesNothing) {
  // Loads a good table first. Its 4200 differs from the built-in 5000, so a failed load that fell
  // back to the built-in values would show.
  ASSERT_TRUE(drivesim::LoadDefaultsText("100\t0x010D\t4200\n"));
  // Each text breaks one rule: a value that is no number, a register above 0xFFFF, a value over 16
  // bits, a model that is no number, a bad maximum, a header without register or code, and 9
  // decimals.
  const char* bad[] = {
      "100\t0x010D\tabc\n",
      "100\t0x1000F\t1\n",
      "100\t0x010D\t70000\n",
      "x\t0x010D\t1\n",
      "100\t0x010D\t1\t5\tz\n",
      "model\tvalue\n100\t1\n",
      "model\tregister\tvalue\tdecimals\n100\t0x010D\t1.5\t9\n",
  };
  for (const char* text : bad) {
    std::string error;
    EXPECT_FALSE(drivesim::LoadDefaultsText(text, &error)) << text;
    // The message has to point to the line, so that a user can find the bad row.
    EXPECT_NE(error.find("line"), std::string::npos) << error;
    EXPECT_EQ(Read(*Make(100), 0x010D), 4200) << text;
  }
  std::string error;
  EXPECT_FALSE(drivesim::LoadDefaults("/nonexistent/drive-defaults.tsv", &error));
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(Read(*Make(100), 0x010D), 4200);
}

TEST_F(Defaults, FileIsFoundThroughTheSourceDirectory) {
  testsupport::TempDir dir;
  std::filesystem::create_directories(dir.path() + "/data");
  ASSERT_TRUE(testsupport::WriteFileBytes(dir.file("data/drive-defaults.tsv"), "105\t0x010D\t3300\n"));
  const char* old = std::getenv("VELMORA_SOURCE_DIR");
  // Copies the text because setenv may invalidate the pointer that getenv returned.
  const std::string saved = old ? old : "";
  setenv("VELMORA_SOURCE_DIR", dir.path().c_str(), 1);
  const std::string path = drivesim::DefaultsPathFromEnvironment();
  // Restored before the checks, so a failing ASSERT cannot leave later tests pointing at the
  // temporary directory.
  if (old) setenv("VELMORA_SOURCE_DIR", saved.c_str(), 1);
  else unsetenv("VELMORA_SOURCE_DIR");
  EXPECT_EQ(path, dir.path() + "/data/drive-defaults.tsv");
  ASSERT_TRUE(drivesim::LoadDefaults(path));
  EXPECT_EQ(Read(*Make(105), 0x010D), 3300);
}

// The table of the source tree loads and leaves every model identifying as
// itself.
TEST_F(Defaults, SourceTreeTableLoads) {
  std::string path = drivesim::DefaultsPathFromEnvironment();
  // With no path from the environment, the directory fixed at build time is used.
  if (path.empty()) path = std::string(DRIVESIM_SOURCE_DIR) + "/data/drive-defaults.tsv";
  ASSERT_TRUE(std::ifstream(path)) << "no table at " << path;
  // The registers that name the model and pick its parameter table.
  auto identity = [](drivesim::Drive& d) -> std::vector<uint16_t> {
    switch (drivesim::ProductLineOf(d.modelCode())) {
      case 0: return {Read(d, 0x0296), Read(d, 0x0320)};
      case 1: return {Read(d, 0x0627), Read(d, 0x0104), Read(d, 0x0105), Read(d, 0x0746)};
      default: return {Read(d, 0x0E00)};
    }
  };
  std::map<int, std::vector<uint16_t>> before;
  // Has to run before the load, while drives still start from the built-in values, to give the
  // comparison its reference.
  for (int code : drivesim::AllModelCodes()) before[code] = identity(*Make(code));
  std::string error;
  ASSERT_TRUE(drivesim::LoadDefaults(path, &error)) << error;
  for (int code : drivesim::AllModelCodes()) {
    if (drivesim::ProductLineOf(code) == 2) continue;  // PLC memory is plain data
    EXPECT_EQ(identity(*Make(code)), before[code]) << code;
  }
  // Parameter registers take the table's raw default words: the first row of
  // the model-107 table is F100 (register 0x0100) with the raw word 8.
  EXPECT_EQ(Read(*Make(107), 0x0100), 8);
}

}  // namespace
