#include "pages/inverter/InverterPages.h"

namespace pages {

namespace {

const PageSpec* const kAllPages[] = {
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
};

}  // namespace

std::span<const PageSpec* const> AllPages() { return kAllPages; }

const PageSpec* FindPage(std::string_view formClass) {
  for (const PageSpec* p : kAllPages) {
    if (formClass == p->formClass) return p;
  }
  return nullptr;
}

}  // namespace pages
