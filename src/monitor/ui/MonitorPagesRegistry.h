#pragma once
// Registers the forms of the alarm-record and system-status pages with the
// shell's form registry (CIARFormView, CISSFormView, CSSSFormView).

namespace monitorui {

void RegisterMonitorPages();

}  // namespace monitorui
