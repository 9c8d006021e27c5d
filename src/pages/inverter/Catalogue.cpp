/*
 * Keeps the addresses of the inverter page descriptors in one constant table and serves it in two
 * ways: the whole table as a span, or the single page whose form class equals a given name. Both
 * read the same static array, so the span stays valid for the whole run, and a page left out of
 * the table can be reached by neither.
 */
#include "pages/inverter/InverterPages.h"

namespace pages {

namespace {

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
    &inverter::kMotor1Page,
    &inverter::kMotor2Page,
    &inverter::kEncoder1Page,
    &inverter::kEncoder2Page,
    &inverter::kMotorSelectionPage,
    &inverter::kPressurePidPage,
    &inverter::kIdentificationPage,
};

}  // namespace

std::span<const PageDescriptor* const> AllPages() { return kAllPages; }

// Scans in table order and stops at the first exact, case-sensitive match; a name without a match
// gives nullptr, which the caller must test.
const PageDescriptor* FindPage(std::string_view formClass) {
  for (const PageDescriptor* p : kAllPages) {
    if (formClass == p->formClass) return p;
  }
  return nullptr;
}

}  // namespace pages
