/*
 * Gathers the inverter page descriptors into one table and hands it out as a read-only view, so a
 * caller can walk the pages without naming them.
 */
#include "pages/inverter/model/InverterPages.h"

namespace pages {

namespace {

// Holds addresses only, so no descriptor is copied. A new page reaches callers of Pages() once its
// address is added here.
const PageDescriptor* const kAllPages[] = {
    &inverter::kControlModePage,  &inverter::kOverloadPage,         &inverter::kPhaseLossPage,
    &inverter::kOverheatPage,     &inverter::kFreeStopPage,         &inverter::kZeroCurrentPage,
    &inverter::kOtherProtectionsPage, &inverter::kSpeedLoopPage,    &inverter::kTorqueReferencePage,
    &inverter::kBiasTorquePage,   &inverter::kMotoringLimitPage,    &inverter::kRegenLimitPage,
    &inverter::kAnalogInputPage,
    &inverter::kAnalogOutputPage,
    &inverter::kDigitalInputPage,
    &inverter::kDigitalOutputPage,
    &inverter::kRampPage,
    &inverter::kStartPage,
    &inverter::kStopPage,
    &inverter::kMultiStepPage,
    &inverter::kCommandSourcePage,
    &inverter::kFrequencySourcePage,
    &inverter::kFieldWeakeningPage,
    &inverter::kTorqueInputPage,
    &inverter::kControlPanelPage,
    &inverter::kRunControlPage,
    &inverter::kMotor1Page,
    &inverter::kMotor2Page,
    &inverter::kEncoder1Page,
    &inverter::kEncoder2Page,
    &inverter::kMotorSelectionPage,
    &inverter::kPressurePidPage,
    &inverter::kIdentificationPage,
};

}  // namespace

namespace inverter {

// The span takes its length from the array and stays valid after the call because the table has
// static storage.
std::span<const PageDescriptor* const> Pages() { return kAllPages; }

}  // namespace inverter

}  // namespace pages
