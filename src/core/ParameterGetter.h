#pragma once
// The rule that picks the parameter-table getter of the parameter database
// for a drive: by product line, model code, firmware version, sub-version and
// language. Every place that loads a parameter table uses it.

#include "nobra/ParameterGetters.h"

#include <QString>

#include <cstdint>
#include <optional>

struct ParameterGetter {
  QString name;             // the getter's name, e.g. "GetIparaInfo_QX71_EG_516"
  nobra::RecordKind kind;   // Ipara for inverter tables, Spara for servo tables
  bool operator==(const ParameterGetter&) const = default;
};

// nullopt when the combination has no table: PLC models, codes outside the
// rule, a model code that does not belong to the product line, or a language
// other than 0 (Chinese) and 1 (English).
std::optional<ParameterGetter> SelectParameterGetter(uint8_t productLine, uint16_t modelCode,
                                                     uint16_t version, uint16_t subVersion,
                                                     uint8_t language);

// The same for the open project (g_ProductLine, g_DeviceModelCode,
// g_DriveSoftwareVersion, g_DriveSoftwareSubVersion, g_LanguageType).
std::optional<ParameterGetter> SelectParameterGetter();
