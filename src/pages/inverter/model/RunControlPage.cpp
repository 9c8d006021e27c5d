// The run-control page: sixteen command buttons writing the drive's control
// registers (the control word 0x2000, remote control 0x2001, the outputs
// 0x2005-0x2007), two of them held (jog). The run buttons read the command
// sources first; nothing else is checked (the register operations test the
// connection) and no jog state is kept: every press and release writes.
#include "pages/inverter/model/ControlPanel.h"
#include "pages/inverter/model/InverterPages.h"

namespace pages::inverter {

namespace run_control_page {
namespace {

// The steps run in list order, so each check follows the read of the register it judges, and the
// write of 1 to the control word comes last. Moving the write up would send the run command before
// F200 and F202 had been looked at.
constexpr Step kForwardSteps[] = {
    ReadVariable(0x0200, kF200Variable), RefuseIf(StartSourceRefuses, kF200Refused),
    ReadVariable(0x0202, kF202Variable), RefuseIf(ForwardRefused, kF202Refused),
    WriteWord(Io::Broadcast, kControlWord, 1),
};
// Differs from the forward list in two places only: the F202 check is ReverseRefused and the word
// written is 2. The F200 check is shared, so a change to it affects both directions.
constexpr Step kReverseSteps[] = {
    ReadVariable(0x0200, kF200Variable), RefuseIf(StartSourceRefuses, kF200Refused),
    ReadVariable(0x0202, kF202Variable), RefuseIf(ReverseRefused, kF202Refused),
    WriteWord(Io::Broadcast, kControlWord, 2),
};
// No source is read before a stop, so the word goes out whatever F200 and F202 hold.
constexpr Step kDecelSteps[] = {WriteWord(Io::Broadcast, kControlWord, 3)};
constexpr Step kCoastSteps[] = {WriteWord(Io::Broadcast, kControlWord, 4)};
constexpr Step kRunSteps[] = {WriteWord(Io::Broadcast, kControlWord, 8)};
// The hook reports on the write, so it has to stay behind it in the list.
constexpr Step kResetSteps[] = {WriteWord(Io::Broadcast, kControlWord, 9), Hook(ResetSentSaid)};
// The remote control register takes 2 to lock and 1 to unlock, not the 1 and 0 used by the outputs
// below.
constexpr Step kLockSteps[] = {WriteWord(Io::Broadcast, 0x2001, 2), Hook(RemoteLockedSaid)};
constexpr Step kUnlockSteps[] = {WriteWord(Io::Broadcast, 0x2001, 1), Hook(RemoteUnlockedSaid)};
// Each output has its own register with 1 for on and 0 for off, so switching one writes nothing to
// the other two.
constexpr Step kDo1On[] = {WriteWord(Io::Broadcast, 0x2005, 1)};
constexpr Step kDo1Off[] = {WriteWord(Io::Broadcast, 0x2005, 0)};
constexpr Step kDo2On[] = {WriteWord(Io::Broadcast, 0x2006, 1)};
constexpr Step kDo2Off[] = {WriteWord(Io::Broadcast, 0x2006, 0)};
constexpr Step kRelayOn[] = {WriteWord(Io::Broadcast, 0x2007, 1)};
constexpr Step kRelayOff[] = {WriteWord(Io::Broadcast, 0x2007, 0)};

// The two sets must not overlap, because both serve the register 0x2006 and the same pair of
// buttons. Model 104 falls in the second set only, models 101 and 107 in neither.
constexpr Models kDo2Models = Except(101, 104, 107);
constexpr Models kRly2Models = Only(104);

// Plan members not set here keep their defaults. The steps are held as a span, which doesn't copy
// them, so the array passed in must outlive the plan; the namespace-scope tables above do.
constexpr Plan Command(int button, std::span<const Step> steps, Text2 caption, Models models = kAnyModel) {
  Plan p;
  p.button = button;
  p.steps = steps;
  p.tip = caption;
  p.models = models;
  return p;
}

// Builds on Command and then sets the stop flag. It takes no model set, so a stop plan applies to
// any model.
constexpr Plan Stop(int button, std::span<const Step> steps, Text2 caption) {
  Plan p = Command(button, steps, caption);
  p.stop = true;
  return p;
}

// The DO2 buttons are listed twice with different captions, and the model set picks the row. Model
// 100 gets "DO2 Valid", model 104 gets "RLY2 Valid" with the same steps, and model 101 matches
// neither row.
constexpr Plan kCommands[] = {
    Command(kRcForwardRun, kForwardSteps, kCaptionForwardRun),
    Command(kRcReverseRun, kReverseSteps, kCaptionReverseRun),
    Stop(kRcDecelStop, kDecelSteps, kCaptionDecelStop),
    Stop(kRcCoastStop, kCoastSteps, kCaptionCoastStop),
    Command(kRcRun, kRunSteps, kCaptionRun),
    Command(kRcFaultReset, kResetSteps, kCaptionFaultReset),
    Command(kRcRemoteLock, kLockSteps, Text2{"锁定远程控制", "LOCK"}),
    Command(kRcRemoteUnlock, kUnlockSteps, Text2{"解除远程控制", "UNLOCK"}),
    Command(kRcDo1On, kDo1On, Text2{"DO1有效", "DO1 Valid"}),
    Command(kRcDo1Off, kDo1Off, Text2{"DO1无效", "DO1 INValid"}),
    Command(kRcDo2On, kDo2On, Text2{"DO2有效", "DO2 Valid"}, kDo2Models),
    Command(kRcDo2On, kDo2On, Text2{"RLY2有效", "RLY2 Valid"}, kRly2Models),
    Command(kRcDo2Off, kDo2Off, Text2{"DO2无效", "DO2 INValid"}, kDo2Models),
    Command(kRcDo2Off, kDo2Off, Text2{"RLY2无效", "RLY2 INValid"}, kRly2Models),
    Command(kRcRelayOn, kRelayOn, Text2{"RLY有效", "RLY Valid"}),
    Command(kRcRelayOff, kRelayOff, Text2{"RLY无效", "RLY INValid"}),
};

// A jog needs both halves: 5 on press and 6 on release for forward, 10 and 11 for reverse. The
// release word differs per direction, so the pairs can't be swapped.
constexpr Step kForwardJogPress[] = {WriteWord(Io::Broadcast, kControlWord, 5)};
constexpr Step kForwardJogRelease[] = {WriteWord(Io::Broadcast, kControlWord, 6)};
constexpr Step kReverseJogPress[] = {WriteWord(Io::Broadcast, kControlWord, 10)};
constexpr Step kReverseJogRelease[] = {WriteWord(Io::Broadcast, kControlWord, 11)};
constexpr HoldSpec kHolds[] = {
    {kRcForwardJog, kForwardJogPress, kForwardJogRelease, {}, kCaptionForwardJog, kCaptionForwardJog},
    {kRcReverseJog, kReverseJogPress, kReverseJogRelease, {}, kCaptionReverseJog, kCaptionReverseJog},
};

constexpr LabelSpec kLabels[] = {Title(1114, 0)};
// One picture, shown above both columns.
constexpr PictureSpec kPictures[] = {{2262, "Inverter", "ISC", false}, {2263, "Inverter", "ISC", false}};

// The drive commands on the left, remote control and outputs on the right,
// in pairs.
constexpr GroupSpec kGroups[] = {Group(1, 0, 0), Group(2, 0, 1)};
// The pictures fill row 0 of both groups across two columns, so the buttons start in row 1. The
// DO2 buttons have one cell each although two commands share them.
constexpr CellSpec kCells[] = {
    PictureAt(2262, 1, 0, 0).Span(1, 2),  PictureAt(2263, 2, 0, 0).Span(1, 2),
    ControlAt(kRcForwardRun, 1, 1, 0),    ControlAt(kRcReverseRun, 1, 1, 1),
    ControlAt(kRcDecelStop, 1, 2, 0),     ControlAt(kRcCoastStop, 1, 2, 1),
    ControlAt(kRcRun, 1, 3, 0),           ControlAt(kRcFaultReset, 1, 3, 1),
    ControlAt(kRcForwardJog, 1, 4, 0),    ControlAt(kRcReverseJog, 1, 4, 1),
    ControlAt(kRcRemoteLock, 2, 1, 0),    ControlAt(kRcRemoteUnlock, 2, 1, 1),
    ControlAt(kRcDo1On, 2, 2, 0),         ControlAt(kRcDo1Off, 2, 2, 1),
    ControlAt(kRcDo2On, 2, 3, 0),         ControlAt(kRcDo2Off, 2, 3, 1),
    ControlAt(kRcRelayOn, 2, 4, 0),       ControlAt(kRcRelayOff, 2, 4, 1),
};

}  // namespace
}  // namespace run_control_page

// Designated initializers must follow the order in which PageDescriptor declares its members. This
// page sets no values, uploads or downloads, only commands and holds.
const PageDescriptor kRunControlPage{.formClass = "CISCFormView",
                                     .textKey = "ISC",
                                     .rows = 17,
                                     .dialogTemplate = 399,
                                     .labels = run_control_page::kLabels,
                                     .commands = run_control_page::kCommands,
                                     .commitsOnEdit = false,
                                     .openFlagKind = 119,
                                     .pictures = run_control_page::kPictures,
                                     .groups = run_control_page::kGroups,
                                     .cells = run_control_page::kCells,
                                     .holds = run_control_page::kHolds,
                                     .buttonSize = {84, 32}};

}  // namespace pages::inverter
