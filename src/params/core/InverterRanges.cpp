// Linked ranges as data, one rule per line: codes | models | minimum from |
// maximum from. Models: "*" every model of the set, "a,b" only those, "!a,b"
// all but those. A minimum "X+" is at least 1.00, "X~" at least 0.1 on
// models 101, 102 and 104. "-" keeps the row's own limit. "F504..F518" is
// every code of that run.
#include "params/core/InverterRanges.h"

#include "params/core/InverterCodec.h"
#include "params/core/ValueScan.h"

#include <QHash>
#include <QStringList>

namespace params::inverter {

namespace {

// The raw string opens and closes with a line break; ParseRules skips the empty parts these leave.
// Every other line needs all four fields, because the parser reads them by index without a count
// check.
constexpr char16_t kModel200[] = uR"(
F111 | * | F113 | -
F112 | * | - | F113
F113 | * | F112 | F111
F400 | * | - | F402
F402 | * | F400 | -
F406 | * | - | F408
F408 | * | F406 | -
F412 | * | - | F414
F414 | * | F412 | -
F424 | * | - | F425
F425 | * | F424 | F111
F428 | * | - | F429
F429 | * | F428 | F111
)";

constexpr char16_t kModel106[] = uR"(
F111 | * | F113 | -
F112 | * | - | F113
F113 | * | F112 | F111
F751 | * | - | F734
F752 | * | - | F745
F827 | * | - | F810
F844 | * | - | F803
)";

// Serves each model except 200 and 106, so "*" here never reaches those two. A model field narrows
// a line further: F401 has a rule on 101 only, F413 on all these models but 102.
constexpr char16_t kOthers[] = uR"(
F111 | * | F113 | -
F112 | * | - | F113
F113 F124 F240 F252 F275 F307 F308 | * | F112 | F111
F140 | * | - | F142
F142 | * | F140 | F144
F144 | * | F142 | F146
F146 | * | F144 | F148
F148 | * | F146 | F150
F150 | * | F148 | F118
F155 | * | - | F111
F157 | 105 | - | F111
F234 | * | - | F111
F242 | * | F243 | F111
F243 | * | F112 | F242
F314 | * | F315 | -
F315 | * | - | F314
F400 | * | - | F402
F401 | 101 | - | F403
F402 | * | F400 | -
F403 | !102,103,104 | F401+ | -
F406 | * | - | F408
F407 | 101 | - | F409
F408 | * | F406 | -
F409 | !102,103,104 | F407+ | -
F412 | * | - | F414
F413 | !102 | - | F415
F414 | * | F412 | -
F415 | !102 | F413+ | -
F424 | * | - | F425
F425 | * | F424 | F111
F428 | * | - | F429
F429 | * | F428 | F111
F440 | * | - | F442
F441 | * | - | F443
F442 | * | F440 | -
F443 | * | F441+ | -
F446 | * | - | F442
F462 | * | F400 | F464
F463 | 101,104 | F401 | F465
F464 | * | F462 | F466
F465 | 101,104 | F463 | F467
F466 | * | F464 | F402
F467 | 101,104 | F465 | F403
F468 | * | F406 | F470
F469 | 101,104 | F407 | F471
F470 | * | F468 | F472
F471 | 101,104 | F469 | F473
F472 | * | F470 | F408
F473 | 101,104 | F471 | F409
F478 | * | F113 | F111
F504..F518 FA60 | * | F112 | F111
F608 | !101,107 | - | FC49
F660 | * | - | F661
F661 | * | F660 | -
F673 | * | - | F674
F674 | * | F673 | -
F817 | * | - | F818
F818 | * | F817 | F111
F844 | * | - | F803
FA03 | * | FA04 | FA50
FA04 | * | FA05 | FA03
FA05 | * | - | FA04
FA09 | * | F112~ | F111
FA12 | * | FA09 | F111
FA42 | * | FA09 | FA43
FA43 | * | FA42 | FA03
FA51 | * | FA52 | FA49
FA52 | * | - | FA51
FA55 | * | - | FA05
FC49 | * | F608 | -
FC50 | * | - | FC51
FC51 | * | FC50 | F111
FE11 | * | - | FE03
FE17 | * | - | F818
FE18 | * | FE17 | F111
)";

// The model condition stays as text and is tested at lookup, so one parsed set serves several
// models.
struct Rule {
  QString models;  // "*", "a,b" or "!a,b"
  LinkedRule rule;
};
using RuleSet = QHash<QString, Rule>;

// Turns a table into a hash with one entry per code. A later line for the same code replaces the
// earlier one, so a code cannot have different rules for different models within one table.
RuleSet ParseRules(const char16_t* source) {
  RuleSet set;
  const QString text = QString::fromUtf16(source);
  for (QStringView line : QStringView(text).split(u'\n', Qt::SkipEmptyParts)) {
    const auto f = line.split(u'|');
    Rule r;
    r.models = f[1].trimmed().toString();
    QString min = f[2].trimmed().toString();
    // The suffix is cut off before the text is stored, so "F401+" gives minAtLeastOne with minFrom
    // "F401", a plain code that can be looked up.
    if (min.endsWith(u'+')) {
      r.rule.minAtLeastOne = true;
      min.chop(1);
    } else if (min.endsWith(u'~')) {
      r.rule.minFloorTenth = true;
      min.chop(1);
    }
    if (min != u"-") r.rule.minFrom = min;
    const QString max = f[3].trimmed().toString();
    if (max != u"-") r.rule.maxFrom = max;
    for (QStringView code : f[0].split(u' ', Qt::SkipEmptyParts)) {
      const qsizetype run = code.indexOf(u"..");
      if (run < 0) {
        set.insert(code.toString(), r);
        continue;
      }
      const QStringView first = code.left(run), last = code.mid(run + 2);
      // Expands a run by counting the digits after the first two characters: "F504..F518" counts 4
      // to 18 and pads to two digits, giving F504, F505 and so on to F518. The prefix comes from
      // the first code alone, so both ends must share it.
      for (int n = first.mid(2).toInt(); n <= last.mid(2).toInt(); ++n)
        set.insert(first.left(2).toString() + QString::number(n).rightJustified(2, u'0'), r);
    }
  }
  return set;
}

bool ModelMatches(const QString& models, uint16_t model) {
  if (models == u"*") return true;
  const bool exclude = models.startsWith(u'!');
  const QStringList list = models.mid(exclude ? 1 : 0).split(u',');
  // Comparing with exclude inverts the result for "!" lists: "!102,103,104" contains 103, so 103
  // does not match, while 105 is absent and matches.
  return list.contains(QString::number(model)) != exclude;
}

bool AtMost(const QString& text, const char* limit) {
  return Compare(LeadingNumber(text), LeadingNumber(QString::fromLatin1(limit))) <= 0;
}

}  // namespace

// Each table is parsed once, on the first call. Models 200 and 106 use their own set with no
// fallback to the common one, so F400 has no rule on 106 although the common table lists it.
std::optional<LinkedRule> LinkedRuleFor(const QString& code, uint16_t model) {
  static const RuleSet m200 = ParseRules(kModel200);
  static const RuleSet m106 = ParseRules(kModel106);
  static const RuleSet others = ParseRules(kOthers);
  const RuleSet& set = model == 200 ? m200 : model == 106 ? m106 : others;
  const auto it = set.constFind(code);
  if (it == set.cend() || !ModelMatches(it->models, model)) return std::nullopt;
  LinkedRule r = it->rule;
  // Only the floor is dropped here, not the rule: FA09 on 105 still takes its minimum from F112.
  if (r.minFloorTenth && model != 101 && model != 102 && model != 104) r.minFloorTenth = false;
  return r;
}

// The power limits are inclusive on models 105 and 101 but exclusive on the others: 15 still gives
// "10000" on 101 with class 3, whereas 30 with class 2 already falls into the "8000" step.
QString F153Maximum(uint16_t model, int cls, double p) {
  if (model == 105) {
    if (cls != 3 || p <= 7.5) return QStringLiteral("16000");
    if (p <= 15) return QStringLiteral("10000");
    if (p <= 22) return QStringLiteral("8000");
    return QStringLiteral("4000");
  }
  if (model == 101) {
    if (cls != 3) return QStringLiteral("9000");
    return p <= 15 ? QStringLiteral("10000") : QStringLiteral("6000");
  }
  switch (cls) {
    case 0:
    case 1: return QStringLiteral("16000");
    case 2:
      if (p < 4) return QStringLiteral("16000");
      if (p < 30) return QStringLiteral("10000");
      if (p < 55) return QStringLiteral("8000");
      return QStringLiteral("4000");
    case 3:
      if (p < 7.5) return QStringLiteral("16000");
      // This exact match must come before the < 55 step, which would otherwise give 45 the value
      // "10000".
      if (p == 45.0) return QStringLiteral("6000");
      if (p < 55) return QStringLiteral("10000");
      if (p < 90) return QStringLiteral("8000");
      return QStringLiteral("4000");
    case 6: return QStringLiteral("4000");
    default: return QStringLiteral("2000");
  }
}

// Builds the range in layers, later ones overwriting earlier ones: the row's own values, pressure
// decimals, linked limits, fixed limits, then the motor triple. Models 200 and 106 stop after the
// linked limits.
EditRange NumericEditRange(const QString& code, const QString& rowMin, const QString& rowMax, int rowDecimals,
                           const EditContext& ctx) {
  EditRange r{rowMin, rowMax, rowDecimals};
  const uint16_t m = ctx.modelCode;
  if (m == 104 && IsPressureCode(code) && ctx.pressureUnit) {
    if (const auto d = PressureUnitDecimals(*ctx.pressureUnit)) r.decimals = *d;
  }
  if (const auto rule = LinkedRuleFor(code, m)) {
    // Calling an empty std::function throws, so a context without shownText counts as having no
    // such row, and the row's own limit stays.
    auto shown = [&](const QString& c) { return ctx.shownText ? ctx.shownText(c) : std::nullopt; };
    if (!rule->minFrom.isEmpty()) {
      if (const auto t = shown(rule->minFrom)) {
        r.minimum = *t;
        // The comparison includes equality, so a shown "1" also becomes "1.00"; "0.50" is raised
        // to "1.00" and "1.20" stays as shown.
        if (rule->minAtLeastOne && AtMost(*t, "1")) r.minimum = QStringLiteral("1.00");
        if (rule->minFloorTenth && Compare(LeadingNumber(*t), LeadingNumber(u"0.1")) < 0)
          r.minimum = QStringLiteral("0.1");
      }
    }
    if (!rule->maxFrom.isEmpty()) {
      if (const auto t = shown(rule->maxFrom)) r.maximum = *t;
    }
  }
  if (m != 200 && m != 106) {
    if (code == u"F611" && m == 103) {
      r.minimum = ctx.voltageClass <= 2 ? QStringLiteral("320") : QStringLiteral("600");
      r.maximum = QStringLiteral("2000");
    } else if (code == u"F732" && m >= 101 && m <= 104) {
      r.minimum = ctx.voltageClass <= 2 ? QStringLiteral("120") : QStringLiteral("300");
      r.maximum = QStringLiteral("1300");
    } else if (code == u"F153") {
      r.minimum = QStringLiteral("800");
      r.maximum = F153Maximum(m, ctx.voltageClass, ctx.ratedPower);
    }
    // Runs last because a triple replaces minimum, maximum and decimals together, whatever the
    // steps above chose.
    if (const auto t = MotorTripleFor(code, m, ctx.ratedPower)) {
      r.minimum = t->minimum;
      r.maximum = t->maximum;
      r.decimals = t->decimals;
    }
  }
  return r;
}

}  // namespace params::inverter
