#pragma once
// The servo setting pages built on the setting-page engine.

#include "pages/engine/model/PageDescriptor.h"

#include <span>

namespace pages::servo {

// Speed-loop tabs.
extern const PageDescriptor kSpeedRampPage;            // CSMSSRDTFormView
extern const PageDescriptor kZeroClampPage;            // CSMSSRZCFormView
extern const PageDescriptor kTorqueFeedForwardPage;    // CSMSSRTFFormView
extern const PageDescriptor kSpeedArrivalPage;         // CSMSSRSAFormView
extern const PageDescriptor kSpeedFilterPage;          // CSMSSRSFFormView
// Torque-loop tabs and the servo control-mode form.
extern const PageDescriptor kTorqueRisePage;           // CSMSCLOFFormView
extern const PageDescriptor kTorqueLimitPage;          // CSMSCLLIFormView
extern const PageDescriptor kSpeedLimitPage;           // CSMSCLSIFormView
extern const PageDescriptor kTorqueRangePage;          // CSMSCLSOFormView
extern const PageDescriptor kServoControlModePage;     // CSMSCFormView
// Full closed loop.
extern const PageDescriptor kFullClosedLoopPage;       // CSFCLFormView
// Position-loop tabs.
extern const PageDescriptor kCommandSourcePage;        // CSMSPRIGFormView
extern const PageDescriptor kElectronicGearPage;       // CSMSPREGFormView
extern const PageDescriptor kPositionFilterPage;       // CSMSPRPCFFormView
extern const PageDescriptor kPositionFeedForwardPage;  // CSMSPRSFFormView
extern const PageDescriptor kPulseClearPage;           // CSMSPRCPFormView
// Fault and protection tabs.
extern const PageDescriptor kServoMotorOverloadPage;     // CSMSPTFormView
extern const PageDescriptor kServoStopModePage;          // CSMSPTSMFormView
extern const PageDescriptor kServoOvertravelPage;        // CSMSPTSPFormView
extern const PageDescriptor kServoPhaseLossPage;         // CSMSPTLPFormView
extern const PageDescriptor kServoBrakingResistorPage;   // CSMSPTRBFormView
extern const PageDescriptor kServoBrakePage;             // CSMSPTBOFormView

extern const PageDescriptor kServoGainPage;  // CSGAFormView
extern const PageDescriptor kServoGantryPage;   // CLMSyncFormView
extern const PageDescriptor kServoCounterPage;  // CSHSCFormView
extern const PageDescriptor kServoFixedLengthPage;  // CSILFormView
extern const PageDescriptor kServoIoPage;  // CSIOSetFormView
extern const PageDescriptor kServoTuningPage;       // CSPSFormView
extern const PageDescriptor kMultiStepSpeedPage;     // CSMSFormView
extern const PageDescriptor kMultiStepPositionPage;  // CSMPFormView
// Motion pages.
extern const PageDescriptor kServoJogPage;         // CSJogFormView
extern const PageDescriptor kServoHomeReturnPage;  // CSORFormView

// Every servo page descriptor, in no particular order.
std::span<const PageDescriptor* const> Pages();

}  // namespace pages::servo
