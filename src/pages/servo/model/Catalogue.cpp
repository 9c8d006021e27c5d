#include "pages/servo/model/ServoPages.h"

namespace pages::servo {

namespace {

// One entry per page; a page joins the program by being listed here.
const PageDescriptor* const kServoPages[] = {
    &kSpeedRampPage,
    &kZeroClampPage,
    &kTorqueFeedForwardPage,
    &kSpeedArrivalPage,
    &kSpeedFilterPage,
    &kTorqueRisePage,
    &kTorqueLimitPage,
    &kSpeedLimitPage,
    &kTorqueRangePage,
    &kServoControlModePage,
    &kFullClosedLoopPage,
    &kCommandSourcePage,
    &kElectronicGearPage,
    &kPositionFilterPage,
    &kPositionFeedForwardPage,
    &kPulseClearPage,
    &kServoMotorOverloadPage,
    &kServoStopModePage,
    &kServoOvertravelPage,
    &kServoPhaseLossPage,
    &kServoBrakingResistorPage,
    &kServoBrakePage,
    &kServoGainPage,
    &kServoGantryPage,
    &kServoCounterPage,
    &kServoFixedLengthPage,
    &kServoIoPage,
    &kServoTuningPage,
    &kMultiStepSpeedPage,
    &kMultiStepPositionPage,
    &kServoJogPage,
    &kServoHomeReturnPage,
    nullptr,
};

}  // namespace

std::span<const PageDescriptor* const> Pages() {
  // The list ends with a placeholder so that it is never empty.
  return std::span<const PageDescriptor* const>(kServoPages).first(std::size(kServoPages) - 1);
}

}  // namespace pages::servo
