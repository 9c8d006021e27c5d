/*
 * Turns a fault's text form into a Fault and tests a request path against one. The text is cut at
 * commas: the first item names the kind, the later ones are split at their first "=", so a msg may
 * hold "=" but no comma. The first bad item ends the parse with a reason.
 */
#include "cloudsim/Faults.h"

#include "cloudsim/FormCodec.h"

#include <sstream>

namespace cloudsim {

std::optional<Fault> ParseFault(const std::string& text, std::string* error) {
  auto fail = [&](const std::string& why) -> std::optional<Fault> {
    if (error) *error = why;
    return std::nullopt;
  };
  std::istringstream in(text);
  std::string item;
  Fault f;
  bool first = true;
  while (std::getline(in, item, ',')) {
    if (first) {
      first = false;
      if (item == "slow") f.kind = FaultKind::Slow;
      else if (item == "hang") f.kind = FaultKind::Hang;
      else if (item == "http500") f.kind = FaultKind::Http500;
      else if (item == "nonjson") f.kind = FaultKind::NonJson;
      else if (item == "refuse") f.kind = FaultKind::Refuse;
      else if (item == "truncate") f.kind = FaultKind::Truncate;
      else return fail("unknown fault \"" + item + "\"");
      continue;
    }
    const std::size_t eq = item.find('=');
    if (eq == std::string::npos) return fail("expected key=value, got \"" + item + "\"");
    const std::string key = item.substr(0, eq), value = item.substr(eq + 1);
    if (key == "ms") {
      // One hour at most; ParseDecimal also refuses signs, so a negative time or count cannot be
      // entered.
      const auto v = ParseDecimal(value, 3600000);
      if (!v) return fail("bad ms \"" + value + "\"");
      f.ms = static_cast<int>(*v);
    } else if (key == "count") {
      const auto v = ParseDecimal(value, 1000000);
      if (!v) return fail("bad count \"" + value + "\"");
      f.count = static_cast<int>(*v);
    } else if (key == "path") {
      f.path = value;
    } else if (key == "msg") {
      f.message = value;
    } else {
      return fail("unknown key \"" + key + "\"");
    }
  }
  // Only an empty text gets here with first still set, since getline then yields no item.
  if (first) return fail("empty fault");
  // An explicit ms=0 gets the 2000 too; a Hang keeps its 0, which stands for the server's bound.
  if (f.kind == FaultKind::Slow && f.ms == 0) f.ms = 2000;
  return f;
}

bool FaultMatches(const Fault& fault, const std::string& requestPath) {
  if (fault.path.empty()) return true;
  if (fault.path == requestPath) return true;
  // Compares the whole rest after the slash, so "orvan/scanPort" matches "/orvan/scanPort" but
  // "orvan/scan" does not.
  return !requestPath.empty() && requestPath[0] == '/' && requestPath.compare(1, std::string::npos, fault.path) == 0;
}

}  // namespace cloudsim
