#pragma once
// What the servo setting pages share: their interlocks, the two kinds of
// edit (member texts rebuilt from the value, saved texts that keep "-"
// until a value is known), two- and three-way lists, and the steps of their
// transfers (plain single reads, servo writes that stop at the first
// failure with the communication message).

#include "pages/engine/model/Locks.h"
#include "pages/engine/model/PageDescriptor.h"

namespace pages::servo {

// An edit whose text is rebuilt from its value: whole numbers, leading
// zeros dropped before the parse ("0050" -> "50").
constexpr ValueSpec MemberEdit(int id, const char* code, project::FieldId field, double low, double high,
                               UnitHint unit) {
  return Edit(id, code, field, 0, low, high, unit)
      .Shows(Format::Fixed, Parse::Integer)
      .Normalized(Normalize::StripZeros);
}

// An edit whose text is also kept as saved page text `saved` ("-" until a
// value is typed, read or loaded); the text is tidied by the signed rule.
constexpr ValueSpec SavedEdit(int id, const char* code, project::FieldId field, int saved, double low,
                              double high, UnitHint unit) {
  return Edit(id, code, field, 0, low, high, unit)
      .Shows(Format::Fixed, Parse::Integer)
      .Saved(saved)
      .Normalized(Normalize::Signed);
}

// The range and tooltip unit of a value that more than one page shows
// (the gain adjustment page and a loop tab), written once.
struct SharedRange {
  int low, high;
  UnitHint unit;
};
inline constexpr SharedRange kPo105Range{1, 20000, Unit("0.01ms")};
inline constexpr SharedRange kPo106Range{1, 20000, Unit("0.01ms")};
inline constexpr SharedRange kPo107Range{0, 1000, Unit("N/A")};
inline constexpr SharedRange kPo108Range{1, 30000, Unit("0.01ms")};
inline constexpr SharedRange kPo303Range{0, 1000, Unit("N/A")};
inline constexpr SharedRange kPo326Range{1, 32000, Unit("0.01ms")};
// Shown by the multi-step speed page and the speed ramp and speed arrival tabs.
inline constexpr SharedRange kPo111Range{1, 15000, Unit("ms")};
inline constexpr SharedRange kPo117Range{0, 30000, Unit("0.1r/min")};

// The largest value of a signed 32-bit pair the pages take (its smallest
// is the negative: -2147483647).
inline constexpr double kPairMax = 2147483647;
// The tooltip of a signed pair that writes its upper bound with the sign.
inline constexpr Text2 kSignedPairHint = Same("N/A （{low}～+{high}）");
// The range message of an edit that does not name its code.
inline constexpr Text2 kRangeMessageWithoutCode{"输入值超限，请输入{low}～{high}的数据！",
                                                "The Value is out of range,Data Range is :{low}～{high}!"};

constexpr ValueSpec MemberEdit(int id, const char* code, project::FieldId field, const SharedRange& r) {
  return MemberEdit(id, code, field, r.low, r.high, r.unit);
}
constexpr ValueSpec SavedEdit(int id, const char* code, project::FieldId field, int saved, const SharedRange& r) {
  return SavedEdit(id, code, field, saved, r.low, r.high, r.unit);
}

// A list of caption rows stored as its entry value: a stored value no entry
// has shows the first entry, no selection stores the first entry's value.
constexpr ValueSpec RowList(int id, const char* code, project::FieldId field, std::span<const ListEntry> entries) {
  return List(id, code, field, ListSpec{entries, 0, 0});
}

// One plain read of `count` registers (a 32-bit pair: count 2).
constexpr Step PlainRead(uint16_t address, int count = 1) { return Read(address, count, Io::Plain); }

// Servo writes of `count` consecutive registers, one request each; the
// first failure ends the plan with "通讯错误，请检查！".
constexpr Step ServoWrite(uint16_t address, int count = 1) { return Write(Io::Servo, address, count, Fail::CommError); }

// The common heads of the servo transfers: the servo interlocks in their
// order (the connection is its own step, after the entries were checked).
constexpr Step ServoLocks() { return Locks(kServoPageLocks); }

// Tree kinds of the page-open flags these pages' frames clear on close.
inline constexpr int kControlModeKind = 49;
inline constexpr int kPositionLoopKind = 50;
inline constexpr int kSpeedLoopKind = 51;
inline constexpr int kTorqueLoopKind = 52;
inline constexpr int kFullClosedLoopKind = 85;
inline constexpr int kHighSpeedCounterKind = 91;

}  // namespace pages::servo
