#pragma once
// The inverter setting pages built on the setting-page engine.

#include "pages/engine/model/PageDescriptor.h"

#include <span>

namespace pages::inverter {

extern const PageDescriptor kControlModePage;       // CIMSCFormView
extern const PageDescriptor kOverloadPage;          // CIMSPTOLFormView
extern const PageDescriptor kPhaseLossPage;         // CIMSPTPLFormView
extern const PageDescriptor kOverheatPage;          // CIMSPTOHFormView
extern const PageDescriptor kFreeStopPage;          // CIMSPTSWFormView
extern const PageDescriptor kZeroCurrentPage;       // CIMSPTZCDFormView
extern const PageDescriptor kOtherProtectionsPage;  // CIMSPTOPFormView
extern const PageDescriptor kSpeedLoopPage;         // CIMSSRFormView
extern const PageDescriptor kTorqueReferencePage;   // CIMSTCTGFormView
extern const PageDescriptor kBiasTorquePage;        // CIMSTCDMGFormView
extern const PageDescriptor kMotoringLimitPage;     // CIMSTCETLFormView
extern const PageDescriptor kRegenLimitPage;        // CIMSTCRTLFormView
extern const PageDescriptor kAnalogInputPage;       // CIIOSetAIFormView
extern const PageDescriptor kAnalogOutputPage;      // CIIOSetAOFormView
extern const PageDescriptor kDigitalInputPage;      // CIIOSetDIFormView
extern const PageDescriptor kDigitalOutputPage;     // CIIOSetDOFormView
extern const PageDescriptor kRampPage;              // CIBPDTFormView
extern const PageDescriptor kStartPage;             // CIBPSPFormView
extern const PageDescriptor kStopPage;              // CIBPSDPFormView
extern const PageDescriptor kMultiStepPage;         // CIMSFormView
extern const PageDescriptor kCommandSourcePage;     // CICSFormView
extern const PageDescriptor kFrequencySourcePage;   // CIFSFormView
extern const PageDescriptor kFieldWeakeningPage;    // IMWMCFormView
extern const PageDescriptor kTorqueInputPage;       // CITACFormView
extern const PageDescriptor kControlPanelPage;      // CCPFormView
extern const PageDescriptor kRunControlPage;        // CISCFormView
extern const PageDescriptor kMotor1Page;            // CISMMPFormView1
extern const PageDescriptor kMotor2Page;            // CISMMPFormView2
extern const PageDescriptor kEncoder1Page;          // CISMEPFormView1
extern const PageDescriptor kEncoder2Page;          // CISMEPFormView2
extern const PageDescriptor kMotorSelectionPage;    // CISMSFormView
extern const PageDescriptor kPressurePidPage;       // CSPLFormView
extern const PageDescriptor kIdentificationPage;    // CSPIFormView

// Every inverter page descriptor, in no particular order.
std::span<const PageDescriptor* const> Pages();

}  // namespace pages::inverter
