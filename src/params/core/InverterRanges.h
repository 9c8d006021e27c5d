#pragma once
// The range the inverter numeric editor offers for a parameter: limits taken
// from other parameters' current values (by model), fixed limits by voltage
// class and rated power, the motor parameters' triples and the pressure
// decimals of model 104.

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

namespace params::inverter {

struct LinkedRule {
  QString minFrom;            // code whose current value is the minimum; empty: own minimum
  QString maxFrom;            // code whose current value is the maximum; empty: own maximum
  bool minAtLeastOne = false; // minimum at least "1.00"
  bool minFloorTenth = false; // a minimum below 0.1 gives "0.1" (FA09 on 101, 102, 104)
};

// The linked-range rule of a code on a model, if any.
std::optional<LinkedRule> LinkedRuleFor(const QString& code, uint16_t modelCode);

// The maximum of F153 by model, voltage class and rated power (kW).
QString F153Maximum(uint16_t modelCode, int voltageClass, double ratedPower);

struct EditContext {
  uint16_t modelCode = 0;
  int voltageClass = 0;
  double ratedPower = 0.0;
  std::optional<int> pressureUnit;  // model 104: the FA34 value
  // The text a parameter shows now (the first row with that code), or
  // nullopt when the list has no such row.
  std::function<std::optional<QString>(const QString& code)> shownText;
};

struct EditRange {
  QString minimum;
  QString maximum;
  int decimals = 0;
};

// The range and decimals the numeric editor works with for a row showing
// `rowMin`..`rowMax` with `rowDecimals`.
EditRange NumericEditRange(const QString& code, const QString& rowMin, const QString& rowMax, int rowDecimals,
                           const EditContext& ctx);

}  // namespace params::inverter
