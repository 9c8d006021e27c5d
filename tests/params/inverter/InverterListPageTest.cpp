// The inverter list page without windows: set-up, the group filter, the
// interlocks of its transfers, the selections it hands the batch runs and
// what it does with their results, editing rows, and the I/O panel.
#include "params/inverter/ListTestSupport.h"

#include "nobra/DbInterface.h"
#include "params/inverter/model/InverterListPage.h"

namespace {

using namespace listtest;
using params::inverter::EditOutcome;
using params::inverter::InverterListPage;
using params::list::kCellGreen;
using params::list::kCellWhite;
using params::list::kCellYellow;
using params::list::RunEnd;
using params::list::RunResult;

class NullView : public params::list::IBatchView {
 public:
  void SetProgress(int) override {}
  void SetPaused() override {}
};

// A transfer takes three steps in this order: PrepareUpload or PrepareDownload tests the
// interlocks and builds a plan, Run carries out the plan's job, and FinishUpload or FinishDownload
// applies the result to the rows. The pages share the project image, the fake drive and the g_
// globals, so one page's work can be seen by the next.
class InverterListPageTest : public ListTest {
 protected:
  // `group`: the group the page's opener names.
  std::unique_ptr<InverterListPage> Page(std::vector<std::optional<uint16_t>> words = {},
                                         std::optional<int> group = {}) {
    // One word for each of the table's sixteen rows, with the slot equal to the row's place in the
    // table. A test that wants a row without a value passes nullopt in its slot.
    if (words.empty()) words.assign(16, uint16_t{0});
    // The image has to be in place before Open, which fills the value cells from it.
    SetImage(Table(), words);
    auto page = std::make_unique<InverterListPage>(&drive_);
    page->Open(Table(), group);
    return page;
  }
  // Row numbers count within the group shown, so a number taken before ShowGroup can name a
  // different row afterwards.
  int Row(InverterListPage& p, const char* code) { return p.list().RowOfCode(QString::fromLatin1(code)); }
  void Check(InverterListPage& p, std::initializer_list<const char*> codes) {
    for (const char* c : codes) p.list().SetChecked(Row(p, c), true);
  }
  // Runs the plan's job to its end on the calling thread. The stop flag stays false, so a test
  // that needs a stopped run has to build its RunResult by hand.
  RunResult Run(const params::inverter::TransferPlan& plan) {
    NullView view;
    std::atomic<bool> stop{false};
    return plan.job->Run(view, stop);
  }
};

// The database path does not exist, so the table read fails. The page has to report this once in
// the current language and stay unloaded.
TEST_F(InverterListPageTest, AFailingTableReadShowsItsMessageAndLeavesNoRows) {
  for (uint8_t lang : {0, 1}) {
    recorder_->Clear();
    g_LanguageType = lang;
    CDbInterface db(QStringLiteral("/nonexistent/Data.db"), QStringLiteral("x"));
    InverterListPage page(&drive_);
    EXPECT_FALSE(page.Open(db));
    EXPECT_FALSE(page.loaded());
    ASSERT_EQ(recorder_->count(), 1u);
    EXPECT_EQ(recorder_->last().text,
              lang == 0 ? U("读取功能码信息失败!") : QStringLiteral("Read function code information failed!"));
    if (lang == 0) {
      EXPECT_EQ(recorder_->last().flags & msg::kIconMask, msg::kIconError);
    }
    // With no table texts loaded, Text falls back to a marker made of IPARA and the number, the
    // same in both languages.
    EXPECT_EQ(page.Text(10), QStringLiteral("IPARA:10"));
  }
}

// Group numbers follow the hexadecimal digit after F: 10 shows FA03, FA29 and FA34, 13 shows FD00,
// and 0 is the whole table of sixteen. Changing the filter drops the ticks, so a transfer cannot
// pick up rows that are no longer shown.
TEST_F(InverterListPageTest, ThePageOpensWithTheNamedGroupAndAFilterChangeClearsChecks) {
  auto page = Page({}, 10);
  EXPECT_EQ(page->groupFilter(), 10);
  EXPECT_EQ(page->list().RowCount(), 3);
  page->list().SetChecked(0, true);
  page->ShowGroup(0);
  EXPECT_EQ(page->groupFilter(), 0);
  EXPECT_EQ(page->list().RowCount(), 16);
  EXPECT_TRUE(page->list().CheckedRows().empty());
  page->ShowGroup(13);
  ASSERT_EQ(page->list().RowCount(), 1);
  EXPECT_EQ(page->list().Code(0), "FD00");
  page->ShowGroup(17);  // beyond the menu: the whole table
  EXPECT_EQ(page->list().RowCount(), 16);
  EXPECT_EQ(params::inverter::GroupKey(16), "H");
  EXPECT_EQ(params::inverter::Groups()[11].command, 33016);
}

// A page opened without a group takes the last group chosen on any list
// page (a group command or an opening that named one) until the project
// reset; a named group wins. Every page keeps its own filter whatever the
// pages opened after it choose.
TEST_F(InverterListPageTest, APageOpenedWithoutAGroupTakesTheLastGroupChosen) {
  // The fields stand in the order in which the loop acts on them. In group, 0 and empty differ: 0
  // names the whole table and wins over an earlier choice, while empty takes over the last group
  // chosen.
  struct Case {
    const char* name;
    std::optional<int> earlierOpenedWith;  // an earlier page opened with this group
    std::optional<int> earlierCommand;     // then a group command on it
    bool reset;                            // then the project reset
    std::optional<int> group;              // the new page's opener names it
    int filter;                            // the new page's filter
    int rows;
  } cases[] = {
      {"nothing chosen yet", {}, {}, false, {}, 0, 16},
      {"a group command on another page", {}, 8, false, {}, 8, 1},
      {"another page opened with a group", 10, {}, false, {}, 10, 3},
      {"the last of both", 10, 13, false, {}, 13, 1},
      {"the named group wins", {}, 8, false, 10, 10, 3},
      {"a named whole table wins", {}, 8, false, 0, 0, 16},
      {"after the project reset", 10, 8, true, {}, 0, 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The last group chosen is runtime state shared by the pages; without this reset the
    // ShowGroup(9) at the end of one case would decide the filter of the next.
    runtime::ResetRuntimeState();
    auto earlier = Page({}, c.earlierOpenedWith);
    if (c.earlierCommand) earlier->ShowGroup(*c.earlierCommand);
    const int earlierFilter = earlier->groupFilter();
    if (c.reset) runtime::ResetRuntimeState();
    auto page = Page({}, c.group);
    EXPECT_EQ(page->groupFilter(), c.filter);
    EXPECT_EQ(page->list().RowCount(), c.rows);
    EXPECT_EQ(earlier->groupFilter(), earlierFilter) << "the earlier page keeps its own filter";
    // This page's choice is the last one now.
    auto next = Page();
    // Opening a page records its group too, even a named 0. In the case where a named whole table
    // follows command 8, next would otherwise come up with 8.
    EXPECT_EQ(next->groupFilter(), c.filter);
    page->ShowGroup(9);
    // A temporary page opened without a group shows that the command has become the last choice,
    // while next, already open, stays as it was.
    EXPECT_EQ(Page()->groupFilter(), 9);
    EXPECT_EQ(next->groupFilter(), c.filter) << "a command on one page leaves the others";
    EXPECT_EQ(next->list().RowCount(), c.rows);
  }
}

// A download mark left by another list goes when a page is made.
TEST_F(InverterListPageTest, ANewPageClearsTheDownloadMark) {
  g_ParamDownloadMode = 1;
  auto page = Page();
  EXPECT_EQ(g_ParamDownloadMode.load(), 0);
}

// The function in set turns the passing facts into the state under test. The two messages are
// separate because a running download blocks uploads alone and a running comparison blocks
// downloads alone.
struct LockCase {
  const char* name;
  std::function<void(params::list::ListFacts&)> set;
  const char* upload;    // message of the upload (nullptr: passes)
  const char* download;  // of the download
};

// When several causes hold, the first in a fixed order gives the message: the status monitor, then
// the oscilloscope, then a drive fault, then a missing drive. The first case sets six causes at
// once and expects the monitor's message in both directions.
TEST_F(InverterListPageTest, InterlocksRefuseInTheirOrder) {
  const LockCase cases[] = {
      {"all at once",
       [](auto& f) {
         f.flags.statusMonitorRunning = f.flags.scopeRunning = f.flags.driveFault = true;
         f.flags.driveConnected = false;
         f.downloading = f.comparing = true;
       },
       "请先停止系统状态监控扫描！", "请先停止系统状态监控扫描！"},
      {"scope and fault", [](auto& f) { f.flags.scopeRunning = f.flags.driveFault = true; }, "请先停止示波器！",
       "请先停止示波器！"},
      {"IO trace", [](auto& f) { f.flags.ioTraceRunning = true; }, "请先停止示波器！", "请先停止示波器！"},
      {"the other oscilloscope is not tested", [](auto& f) { f.flags.auxScopeRunning = true; }, nullptr, nullptr},
      {"fault and no drive", [](auto& f) { f.flags.driveFault = true, f.flags.driveConnected = false; },
       "驱动器故障！", "驱动器故障！"},
      {"no drive", [](auto& f) { f.flags.driveConnected = false; }, "请连接驱动器！", "请连接驱动器！"},
      {"downloading", [](auto& f) { f.downloading = true; }, "正在下载参数！", nullptr},
      {"comparing", [](auto& f) { f.comparing = true; }, nullptr, "正在参数对比，请稍后再试！"},
  };
  auto page = Page();
  Check(*page, {"F100"});
  for (const LockCase& c : cases) {
    SCOPED_TRACE(c.name);
    params::list::ListFacts f = Facts();
    c.set(f);
    recorder_->Clear();
    auto up = page->PrepareUpload(f);
    EXPECT_EQ(up.has_value(), c.upload == nullptr);
    // value(0) gives an empty string when no message was shown, so this one line covers the
    // refusal text and the silence of a case that passes.
    EXPECT_EQ(Texts().value(0), c.upload ? U(c.upload) : QString());
    recorder_->Clear();
    // Raised by hand, so that the comparing case can show the refusal taking the mark down again.
    g_ParamDownloadMode = 1;
    auto down = page->PrepareDownload(f);
    EXPECT_EQ(down.has_value(), c.download == nullptr);
    EXPECT_EQ(Texts().value(0), c.download ? U(c.download) : QString());
    if (std::string(c.name) == "comparing") {
      EXPECT_EQ(g_ParamDownloadMode.load(), 0);
    }
    page->FinishDownload({}, {});
  }
  // Preparing a transfer sends nothing; requests begin when the plan's job runs, and no job is run
  // here.
  EXPECT_TRUE(Requests().empty());
}

// Opening a page ticks no row, so both preparations see an empty selection and return no plan.
TEST_F(InverterListPageTest, NothingCheckedIsRefusedWithTheSelectionMessage) {
  auto page = Page();
  EXPECT_FALSE(page->PrepareUpload(Facts()));
  EXPECT_FALSE(page->PrepareDownload(Facts()));
  EXPECT_EQ(Texts(), (QStringList{U("请选中需上载参数！"), U("请选中需下载参数！")}));
}

TEST_F(InverterListPageTest, UploadRewritesTheCheckedRowsAndColoursThem) {
  std::vector<std::optional<uint16_t>> words(16, uint16_t{0});
  words[0] = 5;
  words[2] = 5000;
  auto page = Page(words);
  // F100 stands on the modified list from the start. The upload reads back the same 5, so project
  // and drive agree and the code has to leave the list.
  page->list().AddModified(QStringLiteral("F100"));
  drive_.SetRegister(0x0100, 5);      // the same value
  drive_.SetRegister(0x0105, 5328);   // F105 with three decimals
  drive_.SetRegister(0x010B, 4000);   // changed
  Check(*page, {"F100", "F105", "F111", "F112"});
  auto plan = page->PrepareUpload(Facts());
  ASSERT_TRUE(plan);
  EXPECT_EQ(plan->title, U("参数上载"));
  EXPECT_EQ(g_TransferCount.load(), 4);
  // For an upload this global carries slot numbers as text, in the order of the ticked rows: the
  // third one is F111, whose slot is 2.
  EXPECT_EQ(g_TransferSlots[2], "2");
  // F112 fails: the drive has no such register.
  const RunResult r = Run(*plan);
  EXPECT_EQ(Requests(), (std::vector<Request>{Read(0x0100), Read(0x0105), Read(0x010B), Read(0x010C)}));
  page->FinishUpload(*plan, r);
  auto& l = page->list();
  EXPECT_EQ(l.Cell(Row(*page, "F105"), 3), "5.328");
  EXPECT_EQ(l.Cell(Row(*page, "F111"), 3), "40.00");
  // White means that the drive held the value already shown, green that the upload changed it, and
  // yellow that the read failed.
  EXPECT_EQ(l.ValueColour(Row(*page, "F100")), kCellWhite);
  EXPECT_EQ(l.ValueColour(Row(*page, "F111")), kCellGreen);
  EXPECT_EQ(l.ValueColour(Row(*page, "F112")), kCellYellow);
  EXPECT_EQ(l.Cell(Row(*page, "F112"), 3), "0.00");  // the old value stays
  EXPECT_EQ(l.ModifiedCodes(), (QStringList{"F105", "F111"}));
  EXPECT_EQ(g_ProjectModified.load(), 1);
}

TEST_F(InverterListPageTest, AnUploadThatDidNotEndByItselfChangesNoRow) {
  auto page = Page();
  drive_.SetRegister(0x0100, 9);
  Check(*page, {"F100"});
  auto plan = page->PrepareUpload(Facts());
  ASSERT_TRUE(plan);
  // The plan's job is not run; a hand-made result stands for a run that was stopped. FinishUpload
  // has to look at how the run ended before it touches a row.
  RunResult stopped;
  stopped.end = RunEnd::Stopped;
  page->FinishUpload(*plan, stopped);
  EXPECT_EQ(page->list().Cell(Row(*page, "F100"), 3), "0");
  EXPECT_EQ(page->list().ValueColour(Row(*page, "F100")), kCellWhite);
  EXPECT_EQ(g_ProjectModified.load(), 0);
}

// F105 is ticked but read-only, so it causes no request and still ends white, because skipping is
// not a failure. F112 is refused by the drive and turns yellow.
TEST_F(InverterListPageTest, DownloadHandsOverTheRowsWordsAndColoursTheResult) {
  std::vector<std::optional<uint16_t>> words(16, uint16_t{0});
  words[0] = 1234;
  words[2] = 5000;
  words[3] = 50;
  auto page = Page(words);
  for (uint16_t a : {0x0100, 0x010B, 0x010C}) drive_.SetRegister(a, 0);
  drive_.RefuseWrites(0x010C, 3);
  Check(*page, {"F100", "F105", "F111", "F112"});
  // Colour and list entry as an earlier edit would leave them. The successful download clears the
  // colour, but the code stays on the modified list.
  page->list().SetValueColour(Row(*page, "F100"), kCellGreen);
  page->list().AddModified(QStringLiteral("F100"));
  auto plan = page->PrepareDownload(Facts());
  ASSERT_TRUE(plan);
  EXPECT_EQ(g_ParamDownloadMode.load(), 1);
  // For a download the same global carries the value text as shown, so the word 5000 of F111
  // appears as 50.00.
  EXPECT_EQ(g_TransferSlots[2], "50.00");
  const RunResult r = Run(*plan);
  EXPECT_EQ(Requests(), (std::vector<Request>{Write(0x0100, 1234), Write(0x010B, 5000), Write(0x010C, 50)}))
      << Describe(Requests());
  page->FinishDownload(*plan, r);
  auto& l = page->list();
  EXPECT_EQ(l.ValueColour(Row(*page, "F100")), kCellWhite);
  EXPECT_EQ(l.ValueColour(Row(*page, "F105")), kCellWhite);
  EXPECT_EQ(l.ValueColour(Row(*page, "F112")), kCellYellow);
  EXPECT_EQ(l.ModifiedCodes(), QStringList{QStringLiteral("F100")});  // a download keeps them
  EXPECT_EQ(g_ParamDownloadMode.load(), 0);
}

// F111 and F112 both lack a value, and the message names F111, the first of them, by putting the
// code directly before the text. The refusal also takes down the download mark, which was raised
// beforehand.
TEST_F(InverterListPageTest, ADownloadWithARowWithoutValueTransfersNothingAndNamesTheFirst) {
  std::vector<std::optional<uint16_t>> words(16, uint16_t{0});
  words[2] = std::nullopt;
  words[3] = std::nullopt;
  auto page = Page(words);
  Check(*page, {"F100", "F111", "F112"});
  g_ParamDownloadMode = 1;
  EXPECT_FALSE(page->PrepareDownload(Facts()));
  EXPECT_EQ(Texts(), QStringList{U("F111输入值无效！")});
  EXPECT_EQ(g_ParamDownloadMode.load(), 0);
  g_LanguageType = 1;
  EXPECT_FALSE(page->PrepareDownload(Facts()));
  EXPECT_EQ(recorder_->last().text, QStringLiteral("F111Input value is invalid!"));
  EXPECT_TRUE(Requests().empty());
}

// PrepareDownload lets abc through, because the row is not without a value. The job's check of the
// whole batch then catches it, with the same message as for a missing word, so the valid F100 is
// not written.
TEST_F(InverterListPageTest, ATextThatCannotBeReadStopsTheDownloadBeforeItsFirstWrite) {
  auto page = Page();
  drive_.SetRegister(0x0100, 0);
  Check(*page, {"F100", "F111"});
  page->list().SetValueText(Row(*page, "F111"), QStringLiteral("abc"));
  auto plan = page->PrepareDownload(Facts());
  ASSERT_TRUE(plan);
  const RunResult r = Run(*plan);
  EXPECT_EQ(r.end, RunEnd::Closed);
  EXPECT_TRUE(Requests().empty());
  EXPECT_EQ(Texts(), QStringList{U("此数据为无效数据!")});
  page->FinishDownload(*plan, r);
  EXPECT_EQ(page->list().ValueColour(Row(*page, "F100")), kCellWhite);
}

// ---- editing -----------------------------------------------------------------------

TEST_F(InverterListPageTest, RowsThatMustNotBeEditedAreRefusedWithoutATick) {
  auto page = Page();
  for (const char* code : {"F105", "F900", "FD00", "H005"}) {
    SCOPED_TRACE(code);
    EXPECT_FALSE(page->BeginEdit(Row(*page, code)));
    EXPECT_FALSE(page->list().Checked(Row(*page, code)));
  }
  EXPECT_FALSE(page->BeginEdit(99));
  // A running comparison refuses the edit too, but after the row has been ticked, unlike the rows
  // above, whose own rule turns them down before the tick. Neither refusal shows a message.
  page->comparing = true;
  EXPECT_FALSE(page->BeginEdit(Row(*page, "F100")));
  EXPECT_TRUE(page->list().Checked(Row(*page, "F100")));
  EXPECT_TRUE(recorder_->messages().empty());
}

// The limits of F113 are taken from other parameters: the minimum is F112's value, 500 shown as
// 5.00, and the maximum F111's, 5000 shown as 50.00.
TEST_F(InverterListPageTest, TheNumericEditorGetsLinkedRangesFromTheValuesNowHeldEvenWhenFilteredOut) {
  NewProject(200);
  std::vector<std::optional<uint16_t>> words(16, uint16_t{0});
  words[2] = 5000;  // F111 50.00
  words[3] = 500;   // F112 5.00
  auto page = Page(words);
  auto req = page->BeginEdit(Row(*page, "F113"));
  ASSERT_TRUE(req);
  EXPECT_EQ(req->kind, 1);
  EXPECT_EQ(req->input.minimum, "5.00");
  EXPECT_EQ(req->input.maximum, "50.00");
  EXPECT_TRUE(page->list().Checked(Row(*page, "F113")));
}

TEST_F(InverterListPageTest, FixedAndMotorRangesFollowTheDrive) {
  auto page = Page();
  // The drive data is set after the page was opened, so the ranges have to be worked out in
  // BeginEdit and not kept from opening.
  g_DriveVoltageClass = 3;
  g_DriveRatedPower = 45.0;
  auto f153 = page->BeginEdit(Row(*page, "F153"));
  ASSERT_TRUE(f153);
  EXPECT_EQ(f153->input.minimum, "800");
  EXPECT_EQ(f153->input.maximum, "6000");
  g_DriveRatedPower = 15.5;
  auto f806 = page->BeginEdit(Row(*page, "F806"));
  ASSERT_TRUE(f806);
  // With one decimal the maximum has to fit a 16-bit word: 6553 becomes 65530, while 6554 would
  // become 65540 and overflow.
  EXPECT_EQ(f806->input.maximum, "6553");
  EXPECT_EQ(f806->input.decimals, 1);
}

TEST_F(InverterListPageTest, AnAcceptedEditGoesIntoRowAndSlotOnceAndACancelledOneChangesNothing) {
  std::vector<std::optional<uint16_t>> words(16, uint16_t{0});
  words[2] = std::nullopt;
  auto page = Page(words);
  const int row = Row(*page, "F111");
  auto req = page->BeginEdit(row);
  ASSERT_TRUE(req);
  EXPECT_FALSE(req->input.hasValue);
  // A default outcome is not accepted, which is how a cancelled editor reports back.
  EditOutcome cancelled;  // Cancel: nothing
  page->FinishEdit(*req, cancelled);
  EXPECT_EQ(page->list().Cell(row, 3), "-");
  EXPECT_EQ(ImageWord(2), std::nullopt);
  EXPECT_EQ(g_ProjectModified.load(), 0);

  // The editor rounds where the table's decimals end: 12.345 becomes 12.35 and is stored as the
  // word 1235.
  const EditOutcome ok = params::inverter::NumberEditor(req->input).Ok(QStringLiteral("12.345"));
  ASSERT_TRUE(ok.close && ok.accepted);
  page->FinishEdit(*req, ok);
  // Finishing the same edit twice must not list the code a second time.
  page->FinishEdit(*req, ok);
  EXPECT_EQ(page->list().Cell(row, 3), "12.35");
  EXPECT_EQ(ImageWord(2), uint16_t{1235});
  EXPECT_EQ(page->list().ValueColour(row), kCellGreen);
  EXPECT_EQ(page->list().ModifiedCodes(), QStringList{QStringLiteral("F111")});
  EXPECT_EQ(g_ProjectModified.load(), 1);
  // The marks are indexed by row, and an accepted edit leaves 1 in the row's mark.
  EXPECT_EQ(g_RowMarks[static_cast<std::size_t>(row)].load(), 1);
}

// The option, bit and digit editors opened on a row without value and
// cancelled: the row, its slot and the project stay as they were (opening
// an editor writes nothing).
TEST_F(InverterListPageTest, CancelledEditorsOfEveryKindOnARowWithoutValueChangeNothing) {
  struct Case {
    const char* code;
    int slot;
    int kind;
  };
  // The kind selects the editor: 2 opens the option editor, 4 the bit editor and 6 the digit
  // editor. The slot is where the row's missing value sits in the image.
  const Case cases[] = {{"F106", 5, 2}, {"F131", 6, 4}, {"FE00", 14, 6}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    std::vector<std::optional<uint16_t>> words(16, uint16_t{0});
    words[static_cast<std::size_t>(c.slot)] = std::nullopt;
    g_ProjectModified = 0;
    auto page = Page(words);
    const int row = Row(*page, c.code);
    auto req = page->BeginEdit(row);
    ASSERT_TRUE(req);
    EXPECT_EQ(req->kind, c.kind);
    EXPECT_FALSE(req->input.hasValue);
    // What the dialogs build when they open.
    if (c.kind == 2) {
      [[maybe_unused]] const params::inverter::OptionEditor option(req->input);
    } else if (c.kind == 4) {
      [[maybe_unused]] const params::inverter::BitEditor bits(c.kind, req->input);
    } else {
      [[maybe_unused]] const params::inverter::DigitEditor digits(req->input);
    }
    page->FinishEdit(*req, EditOutcome{});
    EXPECT_EQ(page->list().Cell(row, 3), "-");
    EXPECT_EQ(ImageWord(c.slot), std::nullopt);
    EXPECT_EQ(page->list().ValueColour(row), kCellWhite);
    EXPECT_TRUE(page->list().ModifiedCodes().isEmpty());
    EXPECT_EQ(g_ProjectModified.load(), 0);
  }
}

// On this model the value of FA34 sets the unit and the decimals of the pressure rows. The word
// 1234 of FA29 reads 123.4 in %, 12.34 in Mpa and 1234 in psi; the stored word stays the same and
// the way it is shown changes.
TEST_F(InverterListPageTest, Model104ShowsPressuresInTheUnitFa34HoldsAndAgainAfterItChanges) {
  NewProject(104);
  std::vector<std::optional<uint16_t>> words(16, uint16_t{0});
  words[10] = 505;   // FA03
  words[11] = 1234;  // FA29
  words[12] = 0;     // FA34: %
  words[15] = 7;     // H005
  auto page = Page(words);
  auto& l = page->list();
  const int fa03 = Row(*page, "FA03"), fa29 = Row(*page, "FA29"), fa34 = Row(*page, "FA34");
  EXPECT_EQ(l.Cell(fa29, 3), "123.4");
  EXPECT_EQ(l.Cell(fa29, 4), "0.0");
  EXPECT_EQ(l.Cell(fa29, 6), "%");

  auto req = page->BeginEdit(fa34);
  ASSERT_TRUE(req);
  EXPECT_EQ(req->kind, 2);
  params::inverter::OptionEditor editor(req->input);
  // Editing FA34 has to redraw the other pressure rows as well, although their own values were not
  // touched. For FA29 this includes the limits, which move to two decimals with the value.
  page->FinishEdit(*req, editor.Ok(1));  // MPa
  EXPECT_EQ(l.Cell(fa34, 3), "1");
  EXPECT_EQ(l.Cell(fa29, 3), "12.34");
  EXPECT_EQ(l.Cell(fa29, 4), "0.00");
  EXPECT_EQ(l.Cell(fa29, 5), "100.00");
  EXPECT_EQ(l.Cell(fa29, 6), "Mpa");
  EXPECT_EQ(l.Cell(fa03, 3), "5.05");
  EXPECT_EQ(l.Cell(fa03, 4), "0.0");  // FA03 keeps its stored limits
  EXPECT_EQ(l.Cell(fa03, 6), "Mpa");
  EXPECT_EQ(ImageWord(11), uint16_t{1234});  // the words stay
  // The editor of a pressure parameter works in the unit's decimals.
  auto fa03Edit = page->BeginEdit(fa03);
  ASSERT_TRUE(fa03Edit);
  // The editor has to use the decimals the cell shows, or a typed 5.05 would not turn back into
  // the word 505.
  EXPECT_EQ(fa03Edit->input.decimals, 2);

  // An upload that brings another unit shows them in it.
  drive_.SetRegister(0x0A22, 3);  // psi
  // The last two digits of a code are decimal: 29 is 0x1D, so this is FA29.
  drive_.SetRegister(0x0A1D, 1234);
  // Sets the tick of every row, because BeginEdit ticked FA34 and FA03 above; a tick left on FA03
  // would put it into the upload too.
  for (int r = 0; r < l.RowCount(); ++r) l.SetChecked(r, r == fa29 || r == fa34);
  auto plan = page->PrepareUpload(Facts());
  ASSERT_TRUE(plan);
  page->FinishUpload(*plan, Run(*plan));
  EXPECT_EQ(l.Cell(fa34, 3), "3");
  EXPECT_EQ(l.Cell(fa29, 3), "1234");
  EXPECT_EQ(l.Cell(fa29, 6), "psi");
  // FA03 was not part of the upload, yet it is shown again in the new unit, without decimals.
  EXPECT_EQ(l.Cell(fa03, 3), "505");
}

// Without a value in FA34 there is no unit to show, so the pressure rows, H005 among them, leave
// the minimum and unit cells empty. F111 is not a pressure and keeps its Hz.
TEST_F(InverterListPageTest, Model104WithFa34WithoutValueShowsNoPressureLimitsOrUnit) {
  NewProject(104);
  std::vector<std::optional<uint16_t>> words(16, uint16_t{0});
  words[12] = std::nullopt;
  auto page = Page(words);
  for (const char* code : {"FA03", "FA29", "H005"}) {
    const int row = Row(*page, code);
    EXPECT_TRUE(page->list().Cell(row, 4).isEmpty()) << code;
    EXPECT_TRUE(page->list().Cell(row, 6).isEmpty()) << code;
  }
  EXPECT_EQ(page->list().Cell(Row(*page, "F111"), 6), "Hz");
}

// ---- the I/O panel ---------------------------------------------------------------------

TEST_F(InverterListPageTest, ThePanelReadsTwelveRegistersOnceAndLightsItsLampsByModel) {
  struct Case {
    uint16_t model;
    uint16_t di, dout;
    std::array<bool, 11> lamps;
  } cases[] = {
      {100, 0x0081, 0x0001, {true, false, false, false, false, false, false, true, true, false, false}},
      {200, 0x0081, 0x0001, {true, false, false, false, false, false, false, true, false, false, true}},
      {200, 0x0000, 0x0006, {false, false, false, false, false, false, false, false, true, true, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.model);
    NewProject(c.model);
    drive_.ClearRequests();
    // The block starts at 0x100B: the input and output words come first, then the two analog
    // inputs, and the analog outputs in the last two places. Outputs are held in tenths, so 1000
    // shows 100.0 and 5 shows 0.5. The inputs are shown as unsigned whole numbers, up to 65535.
    std::vector<uint16_t> regs(12, 0);
    regs[0] = c.di;
    regs[1] = c.dout;
    regs[2] = 65535;
    regs[3] = 12;
    regs[10] = 1000;
    regs[11] = 5;
    drive_.SetRegisters(0x100B, regs);
    auto page = Page();
    const auto panel = page->ReadPanel();
    ASSERT_TRUE(panel);
    // One request covers the block, so lamps and analog values come from the same reading.
    EXPECT_EQ(Requests(), std::vector<Request>{Read(0x100B, 12)});
    EXPECT_EQ(panel->lamps, c.lamps);
    EXPECT_EQ(panel->ai1, "65535");
    EXPECT_EQ(panel->ai2, "12");
    EXPECT_EQ(panel->ao1, "100.0");
    EXPECT_EQ(panel->ao2, "0.5");
  }
  // Without a connected drive the panel gives no state and sends nothing, rather than waiting for
  // a read to fail.
  g_DriveConnected = 0;
  drive_.ClearRequests();
  EXPECT_FALSE(Page()->ReadPanel());
  EXPECT_TRUE(Requests().empty());
  EXPECT_FALSE(params::inverter::LampShown(2487, 101));
  EXPECT_TRUE(params::inverter::LampShown(2486, 107));
  EXPECT_FALSE(params::inverter::LampShown(2488, 107));
}

}  // namespace
