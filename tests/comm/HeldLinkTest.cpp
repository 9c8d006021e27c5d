// The tests' held link (support/HeldLink.h) stands in for the real links in
// the tests of the pages and the window, so it holds requests as they do: a
// read it holds is cut when a stop needs the line, in the very cases the
// serial link and the cloud tunnel cut theirs; a write it holds is never
// cut, the stop waits behind it; a held request let go is answered by the
// drive behind the link, one timed out by nobody.
#include "comm/CommTestSupport.h"

#include "comm/RegisterLink.h"
#include "comm/RegisterOps.h"
#include "core/DriveSequence.h"
#include "support/FakeDriveLink.h"
#include "support/HeldLink.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace heldlinktest {
namespace {

using comm::FakeDriveLink;
using testsupport::HeldLink;

class HeldLinkTest : public commtest::CommTest {};

TEST_F(HeldLinkTest, AStopCutsAHeldReadAsTheRealLinksDo) {
  constexpr int kWaitMs = 15000;
  for (const commtest::StopBehindReadCase& c : commtest::StopBehindReadCases()) {
    SCOPED_TRACE(std::string(c.name) + (c.stopPress ? ", a stop button" : ", a close-time write") + ", language " +
                 std::to_string(c.language));
    ClearMessages();
    FakeDriveLink drive;
    drive.SetRegister(0x0627, 2500);
    drive.SetRegister(0x010D, 1);
    HeldLink held(drive);
    held.Open();
    held.Hold(HeldLink::ReadOf(0x0627));
    commtest::StopBehindRead s;
    s.read = [&] { return comm::RegisterOps(held).ReadRegisters(0x06, 0x27, 1); };
    s.readArrived = [&] { return held.holding(); };
    s.stop = [&] { comm::RegisterOps(held).WriteRegister(0x01, 0x0D, 0x0F, 0xA0); };
    s.stopArrived = [&] { return drive.Register(0x010D) == 4000; };
    const commtest::StopBehindReadOutcome o = commtest::RunStopBehindRead(c, s, kWaitMs, [&] { held.Open(); });
    commtest::ExpectTheStopWentFirst(c, o);
    EXPECT_TRUE(held.cut());
    EXPECT_TRUE(Texts().isEmpty()) << Texts().join(" | ").toStdString();
  }
}

TEST_F(HeldLinkTest, AHeldWriteIsNeverCutAndATimedOutOneReachesNoDrive) {
  using comm::requests::Write;
  struct Case {
    const char* name;
    bool timeOut;  // else let go
    comm::LinkStatus status;
    std::vector<FakeDriveLink::Request> reached;
  };
  const Case cases[] = {{"let go", false, comm::LinkStatus::Ok, {Write(0x2000, 1), Write(0x2000, 4)}},
                        {"timed out", true, comm::LinkStatus::NoReply, {Write(0x2000, 4)}}};
  drive::DriveSequence& gate = drive::DriveSequence::Instance();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gate.ResetForTests();
    FakeDriveLink drive;
    drive.SetUnknownReadsAsZero(true);
    HeldLink held(drive);
    held.Open();
    held.Hold(HeldLink::WriteOf(0x2000, 1));
    // The write takes the line as the register operations take it.
    std::optional<comm::LinkReply> reply;
    std::thread writer([&] {
      const drive::Turn turn = gate.Enter(drive::Access::Write);
      comm::LinkRequest start;
      start.function = 6;
      start.address = 0x2000;
      start.countOrValue = 1;
      reply = held.Exchange(start);
    });
    ASSERT_TRUE(commtest::WaitFor([&] { return held.holding(); }, 60000));
    std::thread stopper([&] {
      drive::Sequence stop = gate.Stop("stop");
      stop.Bind([&] { comm::RegisterOps(held).WriteRegister(0x20, 0x00, 0x00, 0x04); })();
    });
    const bool stopWaits = commtest::WaitFor([&] { return gate.WaitingForLine() >= 1; }, 60000);
    const bool stillHeld = held.holding();
    if (c.timeOut) {
      held.TimeOut();
    } else {
      held.Open();
    }
    writer.join();
    stopper.join();
    EXPECT_TRUE(stopWaits) << "the stop did not wait behind the write";
    EXPECT_TRUE(stillHeld) << "the stop cut the write";
    EXPECT_FALSE(held.cut());
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(reply->status, c.status);
    EXPECT_FALSE(reply->interrupted);
    EXPECT_EQ(comm::requests::Describe(drive.Requests()), comm::requests::Describe(c.reached));
    gate.ResetForTests();
  }
}

}  // namespace
}  // namespace heldlinktest
