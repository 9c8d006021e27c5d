#pragma once
// The catalogue of every setting page: the inverter and the servo families.

#include "pages/engine/model/PageDescriptor.h"

#include <span>
#include <string_view>

namespace pages {

// Every page descriptor, the inverter family first.
std::span<const PageDescriptor* const> AllPages();
// The descriptor of a form class; nullptr when none.
const PageDescriptor* FindPage(std::string_view formClass);

}  // namespace pages
