#pragma once
// The one Drive implementation: register storage laid out by the model's
// map, request execution, live behaviour and fault modes.

#include "drivesim/Drive.h"
#include "drivesim/Models.h"

#include <memory>

namespace drivesim::detail {

struct DefaultsTable;

std::unique_ptr<Drive> MakeSimDrive(const ModelSpec& spec, uint8_t station, const DefaultsTable* defaults);

}  // namespace drivesim::detail
