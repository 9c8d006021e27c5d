/*
 * Checks the tree from which a device model is chosen. One helper writes a tree as a single
 * string, so that order and nesting are compared in one go; the other collects the leaves with
 * their groups, so that they can be held against the model table in both directions.
 */
#include "app/model/DeviceChoice.h"

#include "core/DeviceModels.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

namespace {

// Node texts depth first, children in brackets.
std::string ChoiceShape(const devmodel::TreeNode& n) {
  std::string s = n.text.toStdString();
  if (n.children.empty()) return s;
  s += '[';
  // The space goes before every child but the first, giving for example Delta[DVP] and
  // Servo[VT31-G VT31-E].
  for (std::size_t i = 0; i < n.children.size(); ++i) s += (i ? " " : "") + ChoiceShape(n.children[i]);
  return s + ']';
}

void ChoiceLeaves(const devmodel::TreeNode& n, const std::string& group, std::map<std::string, std::string>& out) {
  if (n.children.empty()) out[n.text.toStdString()] = group;
  // Passes down the direct parent's text, so a PLC leaf is filed under Orvan or Delta and not
  // under PLC.
  for (const devmodel::TreeNode& c : n.children) ChoiceLeaves(c, n.text.toStdString(), out);
}

TEST(DeviceChoice, ProjectModeOffersEveryModelWithATreeAtTheEndOfItsGroup) {
  const std::string inverters = "Inverter[QX71/QX73 RM44 QB4L/QB5L QB4H/QB5H RW18 QX71-P RV90 QA2 VT17-Z]";
  // VN26 and the PLC branch only in Chinese.
  EXPECT_EQ(ChoiceShape(shell::DeviceChoiceTree(false, 0)),
            "Device List[" + inverters + " Servo[VT31-G VT31-E VN26] PLC[Orvan[PK21 PK23 PK25 PK40] Delta[DVP]]]");
  EXPECT_EQ(ChoiceShape(shell::DeviceChoiceTree(false, 1)), "Device List[" + inverters + " Servo[VT31-G VT31-E]]");
}

TEST(DeviceChoice, RunModeTreeIsTheModelTables) {
  // The run mode tree is the same in both languages and has neither servo nor PLC branch.
  for (uint8_t lang : {0, 1}) {
    EXPECT_EQ(ChoiceShape(shell::DeviceChoiceTree(true, lang)),
              "Orvan Drives[Inverter[QX71/QX73 RM44 QB4L/QB5L QB4H/QB5H RW18 QA2]]");
  }
}

// Every code of the model table is offered exactly once in Chinese, under
// the group of its product line, so a code the table gains is not missed.
TEST(DeviceChoice, EveryModelCodeOnceUnderItsLinesGroup) {
  std::map<std::string, std::string> leaves;
  ChoiceLeaves(shell::DeviceChoiceTree(false, 0), {}, leaves);
  std::map<uint16_t, int> offered;
  for (const auto& [text, group] : leaves) {
    // A leaf such as QX71/QX73 is one text with one code.
    const std::optional<uint16_t> code = devmodel::ModelCodeForNodeText(QString::fromStdString(text));
    // Stops here for an unknown text, because the code is dereferenced below.
    ASSERT_TRUE(code.has_value()) << text;
    EXPECT_TRUE(shell::HasProjectTree(*code)) << text;
    ++offered[*code];
    const uint8_t line = devmodel::ProductLineOf(*code);
    if (line == devmodel::kLinePlc) {
      EXPECT_TRUE(group == "Orvan" || group == "Delta") << text;
    } else {
      EXPECT_EQ(group, line == devmodel::kLineServo ? "Servo" : "Inverter") << text;
    }
  }
  // The reverse direction: a table code without a leaf reads as 0 through operator[], and two
  // leaves with the same code would read as 2.
  for (const devmodel::ModelNode& n : devmodel::ModelNodes()) EXPECT_EQ(offered[n.code], 1) << n.text;
}

}  // namespace
