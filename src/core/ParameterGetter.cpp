/*
 * Turns a drive's identity and a language into the name of the getter that loads its parameter
 * table. A switch per product line first gives the Chinese name; the getter table then confirms it
 * and supplies the English twin and the record kind, so a name the table lacks gives nullopt. The
 * overload without arguments feeds the same rule from the globals of the open project.
 */
#include "core/ParameterGetter.h"

#include "core/AppGlobals.h"
#include "core/DeviceModels.h"

namespace {

// Chinese name of the getter for an inverter model; empty when none.
QString InverterGetter(uint16_t code, uint16_t v, uint16_t s) {
  switch (code) {
    case 100:
      // The exact versions 517 and 516 and the range 520 to 531 are settled first. For other
      // versions the sub-version decides: version 532 with sub-version 5328 gives
      // GetIparaInfo_QX71, with 5327 GetIparaInfo_QX71_520.
      if (v == 517) return QStringLiteral("GetIparaInfo_QX71_517");
      if (v == 516) return QStringLiteral("GetIparaInfo_QX71_516");
      if (v >= 520 && v <= 531) return QStringLiteral("GetIparaInfo_QX71_520");
      return s >= 5328 ? QStringLiteral("GetIparaInfo_QX71") : QStringLiteral("GetIparaInfo_QX71_520");
    case 101: return QStringLiteral("GetIparaInfo_QB4L");
    case 102: return QStringLiteral("GetIparaInfo_QB4H");
    case 103: return v == 114 ? QStringLiteral("GetIparaInfo_RW18_114") : QStringLiteral("GetIparaInfo_RW18");
    case 104:
      if (v == 112) return QStringLiteral("GetIparaInfo_RM44_112");
      if (v >= 120) return QStringLiteral("GetIparaInfo_RM44");
      // Reached by versions 113 to 119 and also by those below 112.
      return QStringLiteral("GetIparaInfo_RM44_114");
    case 105: return QStringLiteral("GetIparaInfo_QX71P");
    case 106: return QStringLiteral("GetIparaInfo_RV90");
    case 107: return QStringLiteral("GetIparaInfo_QA2");
    case 200: return QStringLiteral("GetParaInfo_VT17Z");
    default: return {};
  }
}

QString ServoGetter(uint16_t code, uint16_t v) {
  switch (code) {
    // Only code 0 looks at the version: 110 gives the plain getter, 111 the _111 one.
    case 0: return v >= 111 ? QStringLiteral("GetSparaInfo_111") : QStringLiteral("GetSparaInfo");
    case 1: return QStringLiteral("GetParaInfo_VT31E");
    case 2: return QStringLiteral("GetParaInfo_VN26");
    default: return {};
  }
}

}  // namespace

std::optional<ParameterGetter> SelectParameterGetter(uint8_t productLine, uint16_t modelCode,
                                                     uint16_t version, uint16_t subVersion,
                                                     uint8_t language) {
  if (language > 1) return std::nullopt;
  if (devmodel::ProductLineOf(modelCode) != productLine) return std::nullopt;
  QString chinese;
  if (productLine == devmodel::kLineInverter) {
    chinese = InverterGetter(modelCode, version, subVersion);
  } else if (productLine == devmodel::kLineServo) {
    chinese = ServoGetter(modelCode, version);
  }
  // Empty here means a product line without a branch above, or a code its switch does not list.
  if (chinese.isEmpty()) return std::nullopt;
  // The one getter table holds each Chinese name with its English twin.
  for (const nobra::GetterName& g : nobra::ParameterGetterNames()) {
    // Rows of English getters are skipped, so g.twin is the English name and g.kind comes from the
    // Chinese row in both languages.
    if (!g.english && chinese == QLatin1String(g.name)) {
      return ParameterGetter{QString::fromLatin1(language == 0 ? g.name : g.twin), g.kind};
    }
  }
  return std::nullopt;
}

std::optional<ParameterGetter> SelectParameterGetter() {
  return SelectParameterGetter(g_ProductLine.load(), g_DeviceModelCode.load(), g_DriveSoftwareVersion.load(),
                               g_DriveSoftwareSubVersion.load(), g_LanguageType.load());
}
