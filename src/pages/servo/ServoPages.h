#pragma once
// The servo setting pages built on the setting-page engine.

#include "pages/engine/PageDescriptor.h"

#include <span>

namespace pages::servo {

// Every servo page descriptor, in no particular order.
std::span<const PageDescriptor* const> Pages();

}  // namespace pages::servo
