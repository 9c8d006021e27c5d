// The trigger settings dialog's rules: minimum sample time from F153,
// divisors and tooltips per object, the checks when an edit loses the focus
// and at OK, Cancel and the modified flag.

#include "scope/core/TriggerSettingsRules.h"

#include <gtest/gtest.h>

namespace {

using namespace scope;

// The expected minimum follows 100000 / F153 rounded up. The servo has a fixed minimum of 1,
// whatever F153 says.
TEST(TriggerSettings, MinimumSampleTime) {
  const TriggerVariant inv = TriggerVariantOf(CaptureFamily::Inverter);
  struct Case {
    std::optional<uint16_t> f153;
    uint16_t min;
  };
  // 1000 divides evenly into 100; 999 gives 100.1 and must become 101, and 65535 gives 1.53 and
  // must become 2, so a fraction is never cut off. Zero and an absent reading both count as 800,
  // which gives 125.
  const Case cases[] = {{800, 125}, {0, 125}, {std::nullopt, 125}, {1000, 100}, {999, 101}, {65535, 2}};
  // A failure prints 0 both for F153 = 0 and for an absent reading, so the label alone does not
  // tell those two rows apart.
  for (const Case& c : cases) EXPECT_EQ(MinTriggerSampleTime(inv, c.f153), c.min) << c.f153.value_or(0);
  EXPECT_EQ(MinTriggerSampleTime(TriggerVariantOf(CaptureFamily::Servo), 800), 1);
}

TEST(TriggerSettings, DivisorsAndTooltips) {
  const TriggerVariant inv = TriggerVariantOf(CaptureFamily::Inverter);
  const TriggerVariant servo = TriggerVariantOf(CaptureFamily::Servo);
  struct Case {
    int object, divisor;
    const char* tooltip;
  };
  // The range in each tooltip is 32000 / divisor: 100 gives 320, 10 gives 3200, 1 gives 32000.
  // Object 30 lies past the inverter's 23 entries and must fall back to N/A with divisor 1.
  const Case cases[] = {
      {0, 100, "0.01Hz （-320～320）"}, {1, 10, "0.1A （-3200～3200）"},   {2, 1, "V （-32000～32000）"},
      {3, 10, "0.1V （-3200～3200）"},  {5, 1, "N/A （-32000～32000）"},   {8, 10, "0.1% （-3200～3200）"},
      {9, 10, "0.1% （-3200～3200）"},  {10, 10, "0.1kW （-3200～3200）"}, {11, 1, "rpm/min （-32000～32000）"},
      {12, 1, "℃ （-32000～32000）"},   {15, 10, "0.1% （-3200～3200）"},  {22, 1, "PU （-32000～32000）"},
      {30, 1, "N/A （-32000～32000）"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TriggerValueDivisor(inv, c.object), c.divisor) << c.object;
    EXPECT_EQ(TriggerUnitTooltip(inv, c.object), QString::fromUtf8(c.tooltip)) << c.object;
  }
  // On the servo the fraction sits in the unit text alone: the range stays at the full 32000 even
  // for 0.1rpm and 0.001V.
  EXPECT_EQ(TriggerUnitTooltip(servo, 3), QStringLiteral("0.1rpm （-32000～32000）"));
  EXPECT_EQ(TriggerUnitTooltip(servo, 9), QStringLiteral("0.001V （-32000～32000）"));
  EXPECT_EQ(TriggerValueDivisor(servo, 0), 1);
  // Rows and counts of the variants.
  EXPECT_EQ(inv.textRows, 65);
  EXPECT_EQ(servo.textRows, 81);
  QStringList rows;
  // Each row's text is its own index, so an entry's text tells which row it was taken from.
  for (int i = 0; i < 81; ++i) rows.push_back(QString::number(i));
  EXPECT_EQ(TriggerObjectItems(servo, rows, 2, 1)[8], "8:Reserve");
  EXPECT_EQ(TriggerObjectItems(servo, rows, 1, 0)[9], QStringLiteral("9:保留"));
  EXPECT_EQ(TriggerObjectItems(servo, rows, 0, 0)[8], "60");
  EXPECT_EQ(TriggerObjectItems(inv, rows, 100, 0).size(), 23);
  EXPECT_EQ(TriggerObjectItems(inv, rows, 100, 0)[0], "32");
  EXPECT_EQ(TriggerObjectItems(inv, QStringList{}, 100, 0)[5], "");  // missing rows read empty
}

// Object 0 has divisor 100, so the stored 5000 opens as 50 and OK multiplies it back. The stored
// sample time 10 is below the minimum of 125 and is raised on opening; the total time shown is ten
// times that.
TEST(TriggerSettings, InverterOpensInTheUnitShownAndScalesBack) {
  TriggerSettings stored;
  stored.sampleTime = 10;
  stored.triggerObject = 0;
  stored.triggerValue = 5000;
  stored.triggerMode = 1;
  TriggerSettingsModel m(CaptureFamily::Inverter, stored, 800);
  EXPECT_EQ(m.sampleTimeText, "125");
  EXPECT_EQ(m.totalTimeText, "1250");
  EXPECT_EQ(m.valueText, "50");
  EXPECT_EQ(m.sampleTimeTooltip(), QStringLiteral("N/A （125～3200）"));
  EXPECT_TRUE(m.valueEnabled());
  // OK unchanged: 5000 again; the raised sample time counts as a change.
  TriggerSettingsModel::OkResult r = m.Ok();
  EXPECT_TRUE(r.closed);
  EXPECT_EQ(m.settings().triggerValue, 5000);
  EXPECT_FALSE(r.modified);  // 125 was the opened value already
  // Cancel after edits restores the drive-unit value.
  TriggerSettingsModel c(CaptureFamily::Inverter, stored, 800);
  c.valueText = "-3";
  EXPECT_FALSE(c.LeaveEdit().has_value());
  // LeaveEdit stores the number as typed, still in the unit shown. The factor 100 is applied only
  // by OK, so between the two calls the settings do not hold a drive-unit value.
  EXPECT_EQ(c.settings().triggerValue, -3);
  c.Cancel();
  EXPECT_EQ(c.settings().triggerValue, 5000);
  // Cancel goes back to the state after opening, so the sample time stays at the raised 125 and
  // does not return to 10.
  EXPECT_EQ(c.settings().sampleTime, 125);
  // The entry range follows the divisor: 320 x 100 fits, 321 does not.
  TriggerSettingsModel k(CaptureFamily::Inverter, stored, 800);
  k.valueText = "321";
  const auto refusal = k.LeaveEdit();
  ASSERT_TRUE(refusal.has_value());
  EXPECT_EQ(refusal->focus, 1070);
  EXPECT_EQ(refusal->message.zh, QStringLiteral("触发数值输入值超限，请输入-320～320的数据！"));
  // A refused edit gets the last accepted text back.
  EXPECT_EQ(k.valueText, "50");
  k.valueText = "320";
  r = k.Ok();
  EXPECT_TRUE(r.closed);
  EXPECT_TRUE(r.modified);
  EXPECT_EQ(k.settings().triggerValue, 32000);
}

// The servo takes values undivided, so 35 shows as 35, and its total time is 100 times the sample
// time: 10 gives 1000, 200 gives 20000.
TEST(TriggerSettings, ChecksOfTheEdits) {
  TriggerSettings stored;
  stored.triggerObject = 0;
  stored.triggerValue = 35;
  TriggerSettingsModel m(CaptureFamily::Servo, stored, std::nullopt);
  EXPECT_EQ(m.valueText, "35");
  EXPECT_EQ(m.totalTimeText, "1000");
  EXPECT_FALSE(m.valueEnabled());  // mode 0
  m.modeSelection = 1;
  EXPECT_TRUE(m.valueEnabled());
  m.modeSelection = 3;  // beyond the servo's modes
  EXPECT_FALSE(m.valueEnabled());
  m.modeSelection = 1;

  struct Case {
    QString sample, value;
    int focus;  // 0 accepted
    QString sampleAfter, valueAfter;
  };
  // Only the edit at fault is reset; the other keeps its text. 1066 is the sample time's edit,
  // 1070 the value's. The limits 3200 and -32000 are themselves accepted, accepted text is
  // rewritten without leading zeros, and 1e3 is refused although it denotes a number in range.
  const Case cases[] = {
      {"", "7", 0, "10", "7"},              // refilled silently
      {"10", "", 0, "10", "35"},
      {"00200", "-007", 0, "200", "-7"},
      {"3201", "1", 1066, "10", "1"},
      {"abc", "1", 1066, "10", "1"},
      {"0", "1", 1066, "10", "1"},
      {"3200", "32001", 1070, "3200", "35"},
      {"3200", "1e3", 1070, "3200", "35"},
      {"3200", "-32000", 0, "3200", "-32000"},
  };
  for (const Case& c : cases) {
    // A new model for each row keeps a value accepted in one row from becoming the fallback of the
    // next.
    TriggerSettingsModel t(CaptureFamily::Servo, stored, std::nullopt);
    t.sampleTimeText = c.sample;
    t.valueText = c.value;
    const auto refusal = t.LeaveEdit();
    EXPECT_EQ(refusal ? refusal->focus : 0, c.focus) << c.sample.toStdString() << "/" << c.value.toStdString();
    EXPECT_EQ(t.sampleTimeText, c.sampleAfter) << c.sample.toStdString();
    EXPECT_EQ(t.valueText, c.valueAfter) << c.value.toStdString();
  }
  TriggerSettingsModel t(CaptureFamily::Servo, stored, std::nullopt);
  t.sampleTimeText = "3201";
  EXPECT_EQ(t.LeaveEdit()->message.en, "The Value is out of range,Data Range is :1～3200!");
  t.sampleTimeText = "200";
  EXPECT_FALSE(t.LeaveEdit().has_value());
  EXPECT_EQ(t.totalTimeText, "20000");

  // OK refuses a value out of range: "0" shown, 0 stored, still open.
  TriggerSettingsModel o(CaptureFamily::Servo, stored, std::nullopt);
  o.valueText = "32001";
  // OK is called without LeaveEdit before it, so it meets the bad text itself. It puts 0 in place,
  // where LeaveEdit would bring back 35.
  const auto r = o.Ok();
  EXPECT_FALSE(r.closed);
  ASSERT_TRUE(r.message.has_value());
  EXPECT_EQ(r.message->zh, QStringLiteral("触发数值输入范围为-32000～32000！请重新输入！"));
  EXPECT_EQ(o.valueText, "0");
  EXPECT_EQ(o.settings().triggerValue, 0);
  const auto again = o.Ok();
  EXPECT_TRUE(again.closed);
  EXPECT_TRUE(again.modified);  // 35 became 0
  // Object and mode changes mark the project modified.
  TriggerSettingsModel s(CaptureFamily::Servo, stored, std::nullopt);
  s.modeSelection = 2;
  const auto mode = s.Ok();
  EXPECT_TRUE(mode.modified);
  EXPECT_EQ(s.settings().triggerMode, 2);
  TriggerSettingsModel u(CaptureFamily::Servo, stored, std::nullopt);
  // The counterpart to the mode change: an untouched dialog closes without marking the project.
  EXPECT_FALSE(u.Ok().modified);
}

}  // namespace
