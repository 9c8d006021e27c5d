// Find and replace of the program editor: the search itself (direction,
// case, whole words), the model's find next, replace and replace all with
// their end-of-search messages, and replace all against the same steps taken
// one at a time.
#include "plc/core/FindReplace.h"

#include <gtest/gtest.h>

#include <vector>
#include "support/Utf8.h"

namespace {

using plc::FindOptions;

TEST(FindText, Table) {
  struct Case {
    const char* text;
    qsizetype start;
    const char* what;
    bool down, matchCase, wholeWord;
    qsizetype found;
  } cases[] = {
      {"LD B1\r\nLD B12", 0, "B1", true, false, false, 3},
      {"LD B1\r\nLD B12", 4, "B1", true, false, false, 10},
      {"LD B12\r\nLD B1", 0, "B1", true, false, true, 11},  // B12 is no whole word
      {"LD B12", 0, "B1", true, false, true, -1},
      {"LD\tB1", 0, "B1", true, false, true, -1},           // a tab is no word border
      {"LD\tB1", 0, "B1", true, false, false, 3},
      {"B1\nB1\rB1 B1", 1, "B1", true, false, true, 3},     // CR, LF and blank are borders
      {"B1", 0, "B1", true, false, true, 0},                // both ends of the text are too
      {"ld b1", 0, "B1", true, true, false, -1},
      {"ld b1", 0, "B1", true, false, false, 3},
      {"LD B1", 0, "b1", true, false, false, 3},
      {"LD B1", 5, "B1", true, false, false, -1},           // caret at the end
      {"LD B1", 99, "B1", true, false, false, -1},
      {"B1 B1", 1, "B1", false, false, false, 0},
      {"B1 B1", 3, "B1", false, false, false, 3},
      {"B1 B1", -2, "B1", false, false, false, -1},         // before the start
      {"B1 B12", 4, "B1", false, false, true, 0},
      {"", 0, "B1", true, false, false, -1},
      {"LD B1", 0, "", true, false, false, -1},
      {"指令 开始 开始", 0, "开始", true, false, true, 3},
  };
  for (const Case& c : cases) {
    FindOptions o;
    o.down = c.down;
    o.matchCase = c.matchCase;
    o.wholeWord = c.wholeWord;
    EXPECT_EQ(plc::FindText(U(c.text), c.start, U(c.what), o), c.found)
        << '"' << c.text << "\" from " << c.start << " for \"" << c.what << '"';
  }
}

class FindReplaceModelTest : public ::testing::Test {
 protected:
  FindReplaceModelTest() {
    model_.setReporter([this](const msg::Bilingual& m) { reported_.push_back(m); });
  }
  plc::FindReplaceModel model_;
  std::vector<msg::Bilingual> reported_;
};

TEST_F(FindReplaceModelTest, FindNextWalksTheMatchesAndEndsWithTheMessage) {
  model_.setText(U("LD B1\r\nAND B1\r\nOUT B1"));
  model_.setFindText(U("B1"));
  std::vector<qsizetype> starts;
  while (model_.findNext()) {
    EXPECT_EQ(model_.selectedText(), U("B1"));
    starts.push_back(model_.selectionStart());
  }
  EXPECT_EQ(starts, (std::vector<qsizetype>{3, 11, 19}));
  ASSERT_EQ(reported_.size(), 1u);
  EXPECT_EQ(reported_[0].zh, U("已经找到文件尾!"));
  EXPECT_EQ(reported_[0].en, U("File end found!"));
  EXPECT_EQ(reported_[0].zhCaption, U("提示"));
  EXPECT_EQ(reported_[0].enCaption, U("Remind"));
  EXPECT_EQ(reported_[0].zhFlags, 0x20u);
  EXPECT_EQ(reported_[0].enFlags, 0x20u);
  // The selection stays on the last match.
  EXPECT_EQ(model_.selectionStart(), 19);

  // Up from there: the earlier ones, then the start of the text.
  model_.setOptions(FindOptions{false, false, false});
  starts.clear();
  while (model_.findNext()) starts.push_back(model_.selectionStart());
  EXPECT_EQ(starts, (std::vector<qsizetype>{11, 3}));
  ASSERT_EQ(reported_.size(), 2u);
  EXPECT_EQ(reported_[1].zh, U("已经找到文件头!"));
  EXPECT_EQ(reported_[1].en, U("File header found!"));
}

TEST_F(FindReplaceModelTest, EmptyFindTextFindsNothingQuietly) {
  model_.setText(U("LD B1"));
  EXPECT_FALSE(model_.findNext());
  const auto r = model_.replaceAll();
  EXPECT_EQ(r.status, plc::ReplaceAllStatus::EmptyFindText);
  EXPECT_EQ(r.count, 0);
  EXPECT_EQ(model_.text(), U("LD B1"));
  EXPECT_TRUE(reported_.empty());
}

TEST_F(FindReplaceModelTest, ReplaceTakesOnlyAMatchingSelection) {
  model_.setText(U("LD B1\r\nAND B1"));
  model_.setFindText(U("B1"));
  model_.setReplaceText(U("B22"));

  // Empty selection: nothing replaced, the next match is selected.
  model_.setSelection(0, 0);
  EXPECT_TRUE(model_.replaceAndFindNext());
  EXPECT_EQ(model_.text(), U("LD B1\r\nAND B1"));
  EXPECT_EQ(model_.selectionStart(), 3);

  // A selection that is no match stays as it is.
  model_.setSelection(0, 2);
  EXPECT_FALSE(model_.replaceSelection());
  EXPECT_EQ(model_.text(), U("LD B1\r\nAND B1"));

  // A match is replaced; the caret stands after the new text.
  model_.setSelection(3, 5);
  EXPECT_TRUE(model_.replaceAndFindNext());
  EXPECT_EQ(model_.text(), U("LD B22\r\nAND B1"));
  EXPECT_EQ(model_.selectionStart(), 12);
  EXPECT_EQ(model_.selectionEnd(), 14);
}

TEST_F(FindReplaceModelTest, ReplaceAllTable) {
  struct Case {
    const char* text;
    const char* find;
    const char* replace;
    FindOptions options;
    const char* result;
    qsizetype count;
  } cases[] = {
      {"LD B1\r\nAND B1\r\nOUT B12", "B1", "B2", {true, false, true}, "LD B2\r\nAND B2\r\nOUT B12", 2},
      {"LD B1\r\nAND B1\r\nOUT B12", "B1", "B2", {true, false, false}, "LD B2\r\nAND B2\r\nOUT B22", 3},
      {"ld b1 LD B1", "b1", "X", {true, true, false}, "ld X LD B1", 1},
      {"ld b1 LD B1", "b1", "X", {true, false, false}, "ld X LD X", 2},
      // A replace text that holds the find text ends all the same.
      {"B1 B1", "B1", "B1B1", {true, false, false}, "B1B1 B1B1", 2},
      {"aaaa", "a", "aa", {true, true, false}, "aaaaaaaa", 4},
      {"aaaa", "aa", "", {true, true, false}, "", 2},
      // Replace all runs down from the start whatever the direction.
      {"B1 B1", "B1", "C", {false, false, false}, "C C", 2},
      // The border in front of a match may come from the text just put in.
      {" x x", " x", "z\n", {true, false, true}, "z\nz\n", 2},
      {" x x", " x", "z", {true, false, true}, "z x", 1},
      {"no match here", "B1", "B2", {true, false, false}, "no match here", 0},
      {"开始 开始", "开始", "结束", {true, false, true}, "结束 结束", 2},
  };
  for (const Case& c : cases) {
    reported_.clear();
    model_.setText(U(c.text));
    model_.setSelection(3, 3);  // wherever the caret was
    model_.setFindText(U(c.find));
    model_.setReplaceText(U(c.replace));
    model_.setOptions(c.options);
    const auto r = model_.replaceAll();
    EXPECT_EQ(r.status, plc::ReplaceAllStatus::Done);
    EXPECT_EQ(model_.text(), U(c.result)) << c.text << " / " << c.find;
    EXPECT_EQ(r.count, c.count) << c.text << " / " << c.find;
    ASSERT_EQ(reported_.size(), 1u) << c.text;
    EXPECT_EQ(reported_[0].en, U("File end found!"));

    // The same by single steps from the start of the text: find next, then
    // replace the selection, until nothing is found.
    plc::FindReplaceModel steps(U(c.text));
    steps.setFindText(U(c.find));
    steps.setReplaceText(U(c.replace));
    FindOptions down = c.options;
    down.down = true;
    steps.setOptions(down);
    steps.setSelection(0, 0);
    qsizetype n = 0;
    while (steps.findNext() && n < 1000) n += steps.replaceSelection() ? 1 : 0;
    EXPECT_EQ(steps.text(), model_.text()) << c.text << " / " << c.find;
    EXPECT_EQ(n, r.count);
    EXPECT_EQ(steps.selectionEnd(), model_.selectionEnd()) << c.text;
  }
}

TEST_F(FindReplaceModelTest, SelectionIsClamped) {
  model_.setText(U("LD B1"));
  model_.setSelection(9, -4);
  EXPECT_EQ(model_.selectionStart(), 0);
  EXPECT_EQ(model_.selectionEnd(), 5);
  model_.setText(U("END"));
  EXPECT_EQ(model_.selectionStart(), 0);
  EXPECT_EQ(model_.selectionEnd(), 0);
}

}  // namespace
