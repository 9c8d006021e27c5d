#include "app/model/PageKinds.h"
#include "app/model/TreeShape.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

using shell::TreeItemSpec;

// "row:kind" of every item, depth first, children in brackets.
std::string Shape(const std::vector<TreeItemSpec>& items) {
  std::string s;
  for (const TreeItemSpec& t : items) {
    if (!s.empty()) s += ' ';
    s += std::to_string(t.row) + ':' + std::to_string(t.kind);
    if (!t.children.empty()) s += '[' + Shape(t.children) + ']';
  }
  return s;
}

int Count(const std::vector<TreeItemSpec>& items) {
  int n = 0;
  for (const TreeItemSpec& t : items) n += 1 + Count(t.children);
  return n;
}

void CollectPages(const std::vector<TreeItemSpec>& items, std::vector<TreeItemSpec>& out) {
  for (const TreeItemSpec& t : items) {
    if (!shell::IsFolderKind(t.kind)) out.push_back(t);
    CollectPages(t.children, out);
  }
}

TEST(TreeShape, TreesByModel) {
  struct Case {
    uint16_t code;
    uint8_t line;
    bool runMode;
    const char* shape;
  } cases[] = {
      // Servo 0 and 1 and model 100 have the oscilloscope at the end of the device folder,
      // inverters the IO trace.
      {0, 0, false,
       "0:1[3:19 4:21 1:17] 5:2[6:33 7:34] 8:3[10:50 11:51 12:52 13:53] 14:4[15:65] "
       "16:5[17:81 18:82 19:83 20:84 21:85 22:86 23:87 24:88 25:91] 26:6[27:97 28:98]"},
      // Model 1: no motion folder.
      {1, 0, false, "0:1[3:19 4:21 1:17] 5:2[6:33 7:34] 8:3[10:50 11:51 12:52 13:53] 14:4[15:65] 26:6[27:97 28:98]"},
      {2, 0, true,
       "0:1[1:17 3:19 4:21 29:22] 5:2[6:33 7:34] 8:3[10:50 11:51 12:52 13:53] 14:4[15:65] 16:5[17:81 19:83] "
       "26:6[27:97 28:98]"},
      {100, 1, false,
       "0:1[3:19 4:20 1:17 2:18] 5:2[36:128 37:34] 8:7[9:112[10:113 11:114 12:115] 13:116 14:117 15:118 16:65 17:121 "
       "18:53 19:51 20:50 21:119 41:49]"},
      {101, 1, true,
       "0:1[3:19 4:20 40:22 2:18] 5:2[36:128 37:34] 8:7[9:112[11:114] 13:116 14:117 15:118 16:65 17:121 18:53 19:51 "
       "20:50 21:119 41:49]"},
      {107, 1, false,
       "0:1[3:19 4:20 2:18] 5:2[36:128 37:34] 8:7[9:112[11:114] 13:116 14:117 15:118 16:65 17:121 18:53 21:119 41:49]"},
      {105, 1, false, "0:1[3:19 4:20 2:18]"},
      {105, 1, true, "0:1[3:19 4:20 40:22 2:18]"},
      {106, 1, false, "0:1[1:17 3:19 4:20 2:18] 5:2[6:33 37:34] 8:7[38:125 39:124 41:49]"},
      {200, 1, false,
       "0:1[1:17 3:-1[23:19 24:-1[25:19 26:19 27:19 28:19 29:19 30:19 31:19 32:19 33:19]] 2:18] "
       "34:8[35:129 36:128 37:34] 8:7[19:51 20:50 22:90 41:49]"},
      // PLC: root's folder and the monitor, no copy stick even in a run mode.
      {300, 2, true, "0:1[30:23]"},
      {500, 2, false, "0:1[30:23]"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Shape(shell::TreeFor(c.code, c.line, c.runMode)), c.shape) << "model " << c.code;
  }
  EXPECT_EQ(Count(shell::TreeFor(303, 2, true)), 2);  // + the root: three items
  EXPECT_EQ(shell::FuncTreeRowLimit(1), 42);
  EXPECT_EQ(shell::FuncTreeRowLimit(0), 31);
  EXPECT_EQ(shell::FuncTreeRowLimit(2), 31);
  EXPECT_LT(shell::HighestRow(shell::TreeFor(200, 1, true)), 42);
  EXPECT_LT(shell::HighestRow(shell::TreeFor(0, 0, true)), 31);
}

// Every page node of every tree opens a template that serves its kind, by
// the label-row table of its product line.
TEST(TreeShape, EveryPageNodeReachesATemplateOfItsKind) {
  const std::pair<uint16_t, uint8_t> models[] = {{0, 0},   {1, 0},   {2, 0},   {100, 1}, {101, 1}, {102, 1},
                                                 {103, 1}, {104, 1}, {105, 1}, {106, 1}, {107, 1}, {200, 1},
                                                 {300, 2}, {301, 2}, {302, 2}, {303, 2}, {500, 2}};
  std::set<int> kindsSeen;
  for (const auto& [code, line] : models) {
    std::vector<TreeItemSpec> pages;
    CollectPages(shell::TreeFor(code, line, true), pages);
    ASSERT_FALSE(pages.empty());
    for (const TreeItemSpec& p : pages) {
      ASSERT_TRUE(shell::IsFlaggedPageKind(p.kind)) << "kind " << p.kind;
      const std::optional<shell::LabelTarget> t = shell::TargetForLabelRow(p.row, line, code);
      ASSERT_TRUE(t.has_value()) << "model " << code << " row " << p.row;
      const shell::PageTemplate* tmpl = shell::TemplateByTitle(t->title);
      ASSERT_NE(tmpl, nullptr) << "model " << code << " row " << p.row;
      EXPECT_TRUE(tmpl->kinds.contains(p.kind)) << tmpl->stem.toStdString() << " kind " << p.kind;
      EXPECT_EQ(shell::StemForKind(p.kind, line), tmpl->stem) << "kind " << p.kind;
      kindsSeen.insert(p.kind);
    }
  }
  // Kinds 120, 122, 123 have a template but no node. The inverter
  // control-mode page (49) has its node at the end of the settings groups,
  // the IO trace (18) at the end of the inverter device folders.
  for (int kind : {120, 122, 123}) EXPECT_EQ(kindsSeen.count(kind), 0u) << kind;
  EXPECT_EQ(kindsSeen.count(49), 1u);
  EXPECT_EQ(kindsSeen.count(18), 1u);
  EXPECT_EQ(kindsSeen.size(), 39u);
}

}  // namespace
