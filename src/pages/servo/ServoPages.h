#pragma once
// The servo setting pages built on the setting-page engine.

#include "pages/engine/PageDescriptor.h"

#include <span>

namespace pages::servo {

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

// Every servo page descriptor, in no particular order.
std::span<const PageDescriptor* const> Pages();

}  // namespace pages::servo
