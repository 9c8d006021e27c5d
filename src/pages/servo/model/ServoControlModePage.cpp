// The servo variant of the control-mode kind: an empty form (no values, no
// transfers). No tree item leads to it; the kind keeps it.
#include "pages/servo/model/ServoPages.h"
#include "pages/servo/model/ServoPattern.h"

namespace pages::servo {

const PageDescriptor kServoControlModePage{
    .formClass = "CSMSCFormView",
    .textKey = nullptr,
    .rows = 0,
    .dialogTemplate = 390,
    .openFlagKind = kControlModeKind,
};

}  // namespace pages::servo
