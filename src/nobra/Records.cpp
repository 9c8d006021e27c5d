/*
 * Expands the two getter macro lists into one vector, each pair giving the Chinese entry and then
 * its English twin, and finds a getter's record kind by searching it.
 */
#include "nobra/ParameterGetters.h"

namespace nobra {

const std::vector<GetterName>& ParameterGetterNames() {
  // Built once, on the first call; the name pointers are string literals and stay valid.
  static const std::vector<GetterName> names = [] {
    std::vector<GetterName> v;
#define NOBRA_NAME_IPARA(ch, en)                    \
  v.push_back({#ch, RecordKind::Ipara, false, #en}); \
  v.push_back({#en, RecordKind::Ipara, true, #ch});
#define NOBRA_NAME_SPARA(ch, en)                    \
  v.push_back({#ch, RecordKind::Spara, false, #en}); \
  v.push_back({#en, RecordKind::Spara, true, #ch});
    NOBRA_IPARA_GETTERS(NOBRA_NAME_IPARA)
    NOBRA_SPARA_GETTERS(NOBRA_NAME_SPARA)
#undef NOBRA_NAME_IPARA
#undef NOBRA_NAME_SPARA
    return v;
  }();
  return names;
}

RecordKind ParameterGetterKind(const QString& name) {
  for (const GetterName& g : ParameterGetterNames()) {
    if (name == QLatin1String(g.name)) return g.kind;
  }
  return RecordKind::None;
}

}  // namespace nobra
