/*
 * Joins the inverter and servo page lists into one list of pointers, and serves it whole or
 * searched by form class.
 */
#include "pages/catalogue/model/Catalogue.h"

#include "pages/inverter/model/InverterPages.h"
#include "pages/servo/model/ServoPages.h"

#include <vector>

namespace pages {

namespace {

const std::vector<const PageDescriptor*>& Joined() {
  // Built once, on the first call, and not changed afterwards, so a span from AllPages keeps
  // pointing at valid elements.
  static const std::vector<const PageDescriptor*> all = [] {
    std::vector<const PageDescriptor*> v;
    for (const PageDescriptor* p : inverter::Pages()) v.push_back(p);
    for (const PageDescriptor* p : servo::Pages()) v.push_back(p);
    return v;
  }();
  return all;
}

}  // namespace

std::span<const PageDescriptor* const> AllPages() { return Joined(); }

const PageDescriptor* FindPage(std::string_view formClass) {
  for (const PageDescriptor* p : Joined()) {
    if (formClass == p->formClass) return p;
  }
  return nullptr;
}

}  // namespace pages
