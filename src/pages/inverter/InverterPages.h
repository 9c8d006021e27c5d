#pragma once
// The inverter setting pages built on the setting-page engine, and the
// catalogue of every page descriptor the program registers.

#include "pages/engine/PageSpec.h"

#include <span>
#include <string_view>

namespace pages::inverter {

extern const PageSpec kControlModePage;       // CIMSCFormView
extern const PageSpec kOverloadPage;          // CIMSPTOLFormView
extern const PageSpec kPhaseLossPage;         // CIMSPTPLFormView
extern const PageSpec kOverheatPage;          // CIMSPTOHFormView
extern const PageSpec kFreeStopPage;          // CIMSPTSWFormView
extern const PageSpec kZeroCurrentPage;       // CIMSPTZCDFormView
extern const PageSpec kOtherProtectionsPage;  // CIMSPTOPFormView
extern const PageSpec kSpeedLoopPage;         // CIMSSRFormView
extern const PageSpec kTorqueReferencePage;   // CIMSTCTGFormView
extern const PageSpec kBiasTorquePage;        // CIMSTCDMGFormView
extern const PageSpec kMotoringLimitPage;     // CIMSTCETLFormView
extern const PageSpec kRegenLimitPage;        // CIMSTCRTLFormView
extern const PageSpec kAnalogInputPage;       // CIIOSetAIFormView
extern const PageSpec kAnalogOutputPage;      // CIIOSetAOFormView
extern const PageSpec kDigitalInputPage;      // CIIOSetDIFormView
extern const PageSpec kDigitalOutputPage;     // CIIOSetDOFormView
extern const PageSpec kRampPage;              // CIBPDTFormView
extern const PageSpec kStartPage;             // CIBPSPFormView
extern const PageSpec kStopPage;              // CIBPSDPFormView
extern const PageSpec kMultiStepPage;         // CIMSFormView
extern const PageSpec kCommandSourcePage;     // CICSFormView
extern const PageSpec kFrequencySourcePage;   // CIFSFormView

}  // namespace pages::inverter

namespace pages {

// Every page descriptor, in no particular order.
std::span<const PageSpec* const> AllPages();
// The descriptor of a form class; nullptr when none.
const PageSpec* FindPage(std::string_view formClass);

}  // namespace pages
