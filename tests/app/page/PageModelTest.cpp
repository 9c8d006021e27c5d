/*
 * Checks a page model that holds one edit text per field, with the fields bound to plain doubles.
 * SetText changes the text alone; Validate carries it to the double through the field's setter,
 * and Refresh goes the other way through the getter. CheckTransfer puts the interlock and text
 * checks in front of an upload or download. A MessageRecorder catches what would be shown, so it
 * has to exist before the call under test. Language, modified flag, run flags and caption list are
 * process-wide, so a test sets those it depends on.
 */
#include "core/AppGlobals.h"
#include "core/LanguageTexts.h"
#include "core/RuntimeFlags.h"
#include "app/page/PageModel.h"
#include "platform/MessageService.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using page::PageModel;

// A page with a servo integer (0..30000), an inverter word (120..190) and a
// two-decimal value (0.00..10.00) bound to plain values.
struct TestPage {
  // The getters and setters capture this, so a TestPage must stay where it was built; those of a
  // copy would still read and write the first object's doubles.
  double servo = 100, word = 150, dec = 1.5;
  // The 3 is the number of captions the page takes: CaptionsByPageKey gets three although four
  // rows match.
  PageModel model{QStringLiteral("SMSCLOF"), 3};
  TestPage() {
    // The order of the AddField calls gives the indexes used in the tests: 0 is Po213, 1 is F801,
    // 2 is F802. The number after the parse kind is the count of decimals, so F802 shows 1.5 as
    // 1.50.
    model.AddField({QStringLiteral("1887"), QStringLiteral("Po213"), page::Parse::Integer, 0, 0, 30000, {},
                    [this] { return servo; }, [this](double v) { servo = v; }, QStringLiteral("0.1ms")});
    model.AddField({QStringLiteral("1888"), QStringLiteral("F801"), page::Parse::Word, 0, 120, 190, {},
                    [this] { return word; }, [this](double v) { word = v; }, QStringLiteral("%")});
    model.AddField({QStringLiteral("1889"), QStringLiteral("F802"), page::Parse::Decimal, 2, 0, 10, {},
                    [this] { return dec; }, [this](double v) { dec = v; }, QStringLiteral("s")});
    // Loads the three texts from the getters. A test that changes one text then has valid ones in
    // the other two, which the download checks need.
    model.Refresh();
  }
};

TEST(PageModel, RangeMessagesAreExact) {
  EXPECT_EQ(page::RangeMessageZh("Po213", "0", "30000"), QStringLiteral("Po213的输入值超限，请输入0～30000的数据！"));
  EXPECT_EQ(page::RangeMessageEn("Po213", "0", "30000"),
            QStringLiteral("The Value of Po213 is out of range,Data Range is :0～30000!"));
  // U+FF5E is the fullwidth tilde, easily mistaken for the ASCII one. Checking the code point
  // catches an editor or encoding that swaps it.
  EXPECT_EQ(page::RangeMessageEn("a", "b", "c").count(QChar(0xFF5E)), 1);
}

// A field with a refusal message of its own shows that one instead of the
// range message, also in the download check; the others keep theirs.
TEST(PageModel, AFieldsOwnRefusalMessage) {
  msg::MessageRecorder rec;
  g_LanguageType.store(1);
  TestPage p;
  p.model.SetRangeMessage(0, [] { msg::Say(1, QStringLiteral("zh"), QStringLiteral("own message")); });
  p.model.SetText(0, QStringLiteral("30001"));
  // 30001 is one above the upper bound. The result is 0 for a refused pass, and the field's text
  // goes back to the bound value, 100.
  EXPECT_EQ(p.model.Validate(), 0);
  EXPECT_EQ(rec.texts(), QStringList{QStringLiteral("own message")});
  EXPECT_EQ(p.model.Text(0), QStringLiteral("100"));
  p.model.SetText(0, QStringLiteral("-1"));
  EXPECT_FALSE(p.model.CheckAllTexts());
  EXPECT_EQ(rec.last().text, QStringLiteral("own message"));
  // Field 0 has to be valid again, because a pass stops at its first refusal and would not get as
  // far as field 1.
  p.model.SetText(0, QStringLiteral("5"));
  p.model.SetText(1, QStringLiteral("191"));
  EXPECT_EQ(p.model.Validate(), 0);
  EXPECT_EQ(rec.last().text, QStringLiteral("The Value of F801 is out of range,Data Range is :120～190!"));
  // A null callback takes the own message away, and the field falls back to the range message.
  p.model.SetRangeMessage(0, nullptr);
  p.model.SetText(0, QStringLiteral("30001"));
  EXPECT_EQ(p.model.Validate(), 0);
  EXPECT_EQ(rec.last().text, QStringLiteral("The Value of Po213 is out of range,Data Range is :0～30000!"));
}

// A pass takes the fields by index, commits each valid one at once and stops at the first it
// refuses; nothing is rolled back. With "12", "abc", "1.5" the servo becomes 12, the word is
// refused and shows 150 again, and the third text is not looked at. An empty text also ends the
// pass, but silently and with result 1.
TEST(PageModel, ValidationCommitsInOrder) {
  struct Case {
    const char* name;
    QStringList texts;
    int result;
    // Bound values after the pass. The word text 65656 is 65536 + 120, so cut to 16 bits it would
    // be 120 and pass the range 120..190; expecting 150 here proves that the range is checked on
    // the full number.
    double servo, word, dec;
    // Texts after the pass. A field that was reached is rewritten from its value, "0030" as "30",
    // while one behind the stop keeps what was typed, such as "1.5" or "99".
    QStringList shownTexts;
    // Index of the refused field, or -1 when the pass ended without a refusal.
    int focus;
    QString message;  // English
    // Counts for passes with result 1. Typing the value a field already has leaves the flag clear.
    bool modified;
  } cases[] = {
      {"all valid", {"0030", "150", "2.345"}, 1, 30, 150, 2.35, {"30", "150", "2.35"}, -1, "", true},
      {"bounds", {"30000", "190", "10.00"}, 1, 30000, 190, 10, {"30000", "190", "10.00"}, -1, "", true},
      {"unchanged", {"100", "150", "1.50"}, 1, 100, 150, 1.5, {"100", "150", "1.50"}, -1, "", false},
      {"word rounds", {"7", "149.5", "1.5"}, 1, 7, 150, 1.5, {"7", "150", "1.50"}, -1, "", true},
      {"above", {"30001", "150", "1.5"}, 0, 100, 150, 1.5, {"100", "150", "1.5"}, 0,
       "The Value of Po213 is out of range,Data Range is :0～30000!", false},
      {"not a number", {"12", "abc", "1.5"}, 0, 12, 150, 1.5, {"12", "150", "1.5"}, 1,
       "The Value of F801 is out of range,Data Range is :120～190!", true},
      {"word below before narrowing", {"12", "65656", "1.5"}, 0, 12, 150, 1.5, {"12", "150", "1.5"}, 1,
       "The Value of F801 is out of range,Data Range is :120～190!", true},
      {"empty ends the pass", {"5", "", "99"}, 1, 5, 150, 1.5, {"5", "150", "99"}, -1, "", true},
      {"decimal above", {"1", "150", "10.01"}, 0, 1, 150, 1.5, {"1", "150", "1.50"}, 2,
       "The Value of F802 is out of range,Data Range is :0.00～10.00!", true},
  };
  for (const Case& c : cases) {
    msg::MessageRecorder rec;
    g_LanguageType.store(1);
    // The flag outlives a case, so it is cleared here, or the "unchanged" row would see the mark
    // of the row before it.
    g_ProjectModified.store(0);
    TestPage p;
    for (int i = 0; i < 3; ++i) p.model.SetText(i, c.texts.at(i));
    int focus = -1;
    EXPECT_EQ(p.model.Validate(&focus), c.result) << c.name;
    EXPECT_DOUBLE_EQ(p.servo, c.servo) << c.name;
    EXPECT_DOUBLE_EQ(p.word, c.word) << c.name;
    // The typed 2.345 is rounded to two decimals, and 2.35 has no exact binary form, hence the
    // tolerance.
    EXPECT_NEAR(p.dec, c.dec, 1e-9) << c.name;
    QStringList shown;
    for (int i = 0; i < 3; ++i) shown << p.model.Text(i);
    EXPECT_EQ(shown, c.shownTexts) << c.name;
    EXPECT_EQ(focus, c.focus) << c.name;
    if (c.message.isEmpty()) {
      EXPECT_EQ(rec.count(), 0u) << c.name;
    } else {
      // An assertion, because last() below needs a recorded message.
      ASSERT_EQ(rec.count(), 1u) << c.name;
      EXPECT_EQ(rec.last().text, c.message) << c.name;
      EXPECT_EQ(rec.last().caption, QStringLiteral("Remind"));
    }
    // A refused pass that committed nothing leaves the flag as it was.
    EXPECT_EQ(g_ProjectModified.load() != 0, c.modified && c.result == 1) << c.name;
  }
}

TEST(PageModel, ChineseRangeMessageAndHints) {
  msg::MessageRecorder rec;
  g_LanguageType.store(0);
  TestPage p;
  p.model.SetText(0, QStringLiteral("-1"));
  EXPECT_EQ(p.model.Validate(), 0);
  ASSERT_EQ(rec.count(), 1u);
  EXPECT_EQ(rec.last().text, QStringLiteral("Po213的输入值超限，请输入0～30000的数据！"));
  EXPECT_EQ(rec.last().caption, QStringLiteral("提示"));
  EXPECT_EQ(rec.last().flags, 0x2040u);
  EXPECT_EQ(p.model.Hint(0), QStringLiteral("0.1ms （0～30000）"));
  // The bounds are written with the field's own decimals, so 0 and 10 read 0.00 and 10.00.
  EXPECT_EQ(p.model.Hint(2), QStringLiteral("s （0.00～10.00）"));

  // Another language value shows nothing, and the text is still refused.
  rec.Clear();
  // 7 is neither Chinese (0) nor English (1), so there is no text to show.
  g_LanguageType.store(7);
  p.model.SetText(0, QStringLiteral("40000"));
  EXPECT_EQ(p.model.Validate(), 0);
  EXPECT_EQ(rec.count(), 0u);
  EXPECT_EQ(p.servo, 100);
}

// The setter of a fourth field starts a second pass from inside the first one, which is the one
// place where the guard is certain to be taken.
TEST(PageModel, GuardStopsNestedValidation) {
  msg::MessageRecorder rec;
  g_LanguageType.store(1);
  TestPage p;
  // A nested validation (a focus change caused by the message box) while
  // one runs is not started.
  std::optional<int> nested;
  p.model.Field(0);
  page::FieldSpec spec;
  spec.controlId = QStringLiteral("x");
  spec.code = QStringLiteral("X1");
  spec.low = 0;
  spec.high = 10;
  double v = 1;
  spec.get = [&] { return v; };
  spec.set = [&](double n) {
    // Runs while the outer pass is committing this field. An empty optional means that the inner
    // pass was not started, as opposed to 0 for a refusal.
    nested = p.model.ValidateGuarded();
    v = n;
  };
  p.model.AddField(spec);
  p.model.Refresh();
  // The new field has index 3. Fields 0 to 2 keep their valid texts, so the pass gets this far and
  // calls the setter.
  p.model.SetText(3, QStringLiteral("5"));
  EXPECT_EQ(p.model.ValidateGuarded(), std::optional<int>(1));
  // The optional was empty from the start, so this proves something only together with v being 5
  // below, which shows that the setter ran.
  EXPECT_FALSE(nested.has_value());
  // True means free: the outer pass has given the guard back.
  EXPECT_TRUE(p.model.guard());
  EXPECT_EQ(v, 5);
}

// The first condition that applies gives the one message, in the order fault, either scope, either
// monitor, IO forcing, connection. The states combine several letters to prove it: "smo" reports
// the scope, "mo" the monitor, and "o", which also lacks the connection, the IO forcing.
TEST(PageModel, InterlocksInFamilyOrder) {
  g_LanguageType.store(1);
  // The facts of a case: f fault, s scope, a aux scope, t IO trace, m status
  // monitor, i IO monitor, o IO forcing, c connected.
  const auto state = [](const char* facts) {
    runtime::Interlocks l;
    const std::string f = facts;
    l.driveFault = f.find('f') != std::string::npos;
    l.scopeRunning = f.find('s') != std::string::npos;
    l.auxScopeRunning = f.find('a') != std::string::npos;
    l.ioTraceRunning = f.find('t') != std::string::npos;
    l.statusMonitorRunning = f.find('m') != std::string::npos;
    l.ioMonitorRunning = f.find('i') != std::string::npos;
    l.ioForceMode = f.find('o') != std::string::npos;
    l.driveConnected = f.find('c') != std::string::npos;
    return l;
  };
  struct Case {
    const char* name;
    page::Family family;
    page::Transfer transfer;
    runtime::Interlocks state;
    const char* message;  // empty: passes
  } cases[] = {
      {"fault first", page::Family::Servo, page::Transfer::Upload, state("fsmo"), "Mechanical malfunction!"},
      {"scope", page::Family::Servo, page::Transfer::Upload, state("smo"), "Please stop the oscilloscope first!"},
      {"aux scope", page::Family::Servo, page::Transfer::Upload, state("ai"), "Please stop the oscilloscope first!"},
      {"monitor", page::Family::Servo, page::Transfer::Download, state("mo"), "Please stop status monitoring!"},
      {"io monitor", page::Family::Servo, page::Transfer::Download, state("io"), "Please stop status monitoring!"},
      {"io force", page::Family::Servo, page::Transfer::Upload, state("o"), "Please exit the IO enforcement mode!"},
      {"connection", page::Family::Servo, page::Transfer::Upload, state(""), "Please Connect With drive!"},
      {"servo passes", page::Family::Servo, page::Transfer::Download, state("c"), ""},
      // The setting pages' scope check leaves the IO trace out.
      {"io trace ignored", page::Family::Servo, page::Transfer::Upload, state("tc"), ""},
      // The inverter family checks only the fault and the connection.
      {"inverter ignores scope", page::Family::Inverter, page::Transfer::Upload, state("smoc"), ""},
      {"inverter fault", page::Family::Inverter, page::Transfer::Download, state("fc"), "Mechanical malfunction!"},
  };
  for (const Case& c : cases) {
    msg::MessageRecorder rec;
    // A new page has valid texts, so the download rows are decided by the interlocks alone.
    TestPage p;
    // An empty message marks a row that has to pass, so the same column gives the expected result.
    EXPECT_EQ(p.model.CheckTransfer(c.family, c.transfer, c.state), *c.message == 0) << c.name;
    if (*c.message) {
      ASSERT_EQ(rec.count(), 1u) << c.name;
      EXPECT_EQ(rec.last().text, QString::fromUtf8(c.message)) << c.name;
    } else {
      EXPECT_EQ(rec.count(), 0u) << c.name;
    }
  }
}

// Leaving out the third argument makes CheckTransfer read the current run flags instead of a given
// state.
TEST(PageModel, WithoutASnapshotTheFlagsOfNowDecide) {
  g_LanguageType.store(1);
  runtime::ResetRuntimeState();
  g_DriveConnected.store(0);
  msg::MessageRecorder rec;
  TestPage p;
  // Another owner's scan still runs after the control panel stopped.
  runtime::SetMonitorRunning(runtime::MonitorOwner::PlcMonitor, true);
  // Starting and stopping one owner must not clear the other's scan, so the flags are kept per
  // owner and not as one shared switch.
  runtime::SetMonitorRunning(runtime::MonitorOwner::ControlPanel, true);
  runtime::SetMonitorRunning(runtime::MonitorOwner::ControlPanel, false);
  EXPECT_FALSE(p.model.CheckTransfer(page::Family::Servo, page::Transfer::Upload));
  EXPECT_EQ(rec.last().text, QStringLiteral("Please stop status monitoring!"));
  runtime::SetMonitorRunning(runtime::MonitorOwner::PlcMonitor, false);
  EXPECT_FALSE(p.model.CheckTransfer(page::Family::Servo, page::Transfer::Upload));
  EXPECT_EQ(rec.last().text, QStringLiteral("Please Connect With drive!"));
  g_DriveConnected.store(1);
  EXPECT_TRUE(p.model.CheckTransfer(page::Family::Servo, page::Transfer::Upload));
  // Two refusals gave two messages; the check that passed added none.
  EXPECT_EQ(rec.count(), 2u);
  // Leaves the drive disconnected for tests that run later in the process.
  g_DriveConnected.store(0);
}

TEST(PageModel, DownloadChecksTexts) {
  g_LanguageType.store(1);
  runtime::Interlocks ok;
  // The other facts are left at their defaults, which have to be clear, or an interlock would
  // refuse before the texts are looked at.
  ok.driveConnected = true;
  {
    msg::MessageRecorder rec;
    TestPage p;
    // The servo download refuses an empty text with a message, whereas Validate ends quietly on
    // one.
    p.model.SetText(1, QString());
    EXPECT_FALSE(p.model.CheckTransfer(page::Family::Servo, page::Transfer::Download, ok));
    EXPECT_EQ(rec.last().text, QStringLiteral("The input value is null!"));
  }
  {
    // The inverter download validates (and commits) first.
    msg::MessageRecorder rec;
    TestPage p;
    p.model.SetText(1, QStringLiteral("200"));
    EXPECT_FALSE(p.model.CheckTransfer(page::Family::Inverter, page::Transfer::Download, ok));
    EXPECT_EQ(rec.last().text, QStringLiteral("The Value of F801 is out of range,Data Range is :120～190!"));
    // The refusal put 150 back into the text, so a new value is typed. It passes and is committed,
    // which shows that this check writes to the bound values.
    p.model.SetText(1, QStringLiteral("121"));
    EXPECT_TRUE(p.model.CheckTransfer(page::Family::Inverter, page::Transfer::Download, ok));
    EXPECT_EQ(p.word, 121);
  }
}

TEST(PageModel, CaptionsByPageKey) {
  // Rows match on the exact, case-sensitive key; the longer SMSCLOFX does not count. Captions are
  // numbered by match and not by the row's own number, so "d" in row 5 is caption 3.
  std::vector<LCINFO> rows = {{0, "SMSCLOF", "a"}, {1, "smsclof", "x"}, {2, "SMSCLOF", "b"},
                              {3, "SMSCLOFX", "y"}, {4, "SMSCLOF", "c"}, {5, "SMSCLOF", "d"}};
  langtext::AppLanguageList().Set(rows);
  TestPage p;
  p.model.LoadCaptions();
  EXPECT_EQ(p.model.captions(), (QStringList{"a", "b", "c"}));
  PageModel more(QStringLiteral("SMSCLOF"), 6);
  more.LoadCaptions();
  EXPECT_EQ(more.Caption(3), QStringLiteral("d"));
  EXPECT_EQ(more.Caption(5), QString());  // missing rows read empty
  // The list is shared by the whole process and would otherwise keep these rows for later tests.
  langtext::AppLanguageList().Clear();
}

TEST(PageModel, RowColours) {
  const std::pair<uint8_t, uint32_t> cases[] = {{0, 0xFFFFFF}, {1, 0x2DF9A5}, {2, 0xB5F900}, {3, 0x2DF9A5},
                                                {4, 0xFFFFFF}, {5, 0xBD9CC8}, {6, 0xFFFFFF}, {255, 0xFFFFFF}};
  // The cast makes a failure print the mark as a number; a uint8_t would come out as a character.
  for (const auto& [mark, rgb] : cases) EXPECT_EQ(page::RowColour(mark), rgb) << int(mark);
}

}  // namespace
