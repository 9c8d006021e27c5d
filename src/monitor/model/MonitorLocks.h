#pragma once
// The interlocks of the monitor pages' buttons, each an ordered list of
// checks over one snapshot of the interlock facts: the first check that
// holds refuses the operation with its message.
//
// The status pages' lists guard starting a scan only; stopping one is
// never refused. A start is also refused while another owner's status scan
// runs (the control panel, the PLC data monitor), since each owner keeps
// its own entry and one page must not run over another's scan.

#include "core/Interlocks.h"
#include "platform/MessageService.h"

#include <optional>

namespace monitor {

// Read on the alarm-record page: drive fault, status monitoring, IO
// monitoring, IO forcing, oscilloscope or IO trace, no connection.
std::optional<msg::Bilingual> AlarmReadRefusal(const runtime::Interlocks& facts);

// Scan start on the inverter status page: oscilloscope or IO trace, then
// another owner's scan.
std::optional<msg::Bilingual> InverterScanRefusal(const runtime::Interlocks& facts, bool anotherOwnerScans);

// Scan start on the servo status page: either oscilloscope, IO monitoring,
// IO forcing, jog, tuning or homing, then another owner's scan.
std::optional<msg::Bilingual> ServoScanRefusal(const runtime::Interlocks& facts, bool anotherOwnerScans);

// Update of the servo system information: drive fault, either
// oscilloscope, IO monitoring, IO forcing.
std::optional<msg::Bilingual> SystemInfoRefusal(const runtime::Interlocks& facts);

// "驱动器故障！" / "Mechanical malfunction!"
msg::Bilingual DriveFaultMessage();

}  // namespace monitor
