// The IO trace's reads against a simulated drive on a pseudo-terminal,
// through the program's serial link: the terminal bytes in RTU and ASCII,
// a run whose samples follow the drive's terminals, and a drive that
// refuses the reads three times in a row ending the polls.
#include "scope/model/IoTracePage.h"
#include "scope/support/IoTraceStart.h"

#include "comm/CommSettings.h"
#include "comm/RegisterOps.h"
#include "comm/SerialLink.h"
#include "core/AppGlobals.h"
#include "core/RuntimeFlags.h"
#include "drivesim/Drive.h"
#include "drivesim/PtyServer.h"
#include "platform/MessageService.h"
#include "platform/UiExchangeCheck.h"
#include "project/ProjectNames.h"
#include "project/ProjectStore.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace scope;

// Milliseconds the link waits for the first byte and between bytes of a reply; the whole reply
// gets twice this, 60000 ms.
constexpr int kIoTraceSerialLongMs = 30000;

// Runs each test once per framing over a real open, serve and read path. Members are destroyed in
// reverse order, so the server goes before the drive it serves, and TearDown closes the link
// before either.
class IoTraceSerial : public ::testing::TestWithParam<drivesim::Framing> {
 protected:
  msg::MessageRecorder messages;
  std::unique_ptr<drivesim::Drive> drive;
  std::unique_ptr<drivesim::PtyServer> server;

  void SetUp() override {
    // Pauses asked for through this hook return at once, so they add no time to the test.
    comm::SetPauseFunction([](int) {});
    const bool ascii = GetParam() == drivesim::Framing::Ascii;
    g_LanguageType = 0;
    g_DeviceModelCode = 100;
    g_ConnectedModelCode = 100;
    g_ProductLine = 1;
    g_DriveConnected = 1;
    // The link's mode must match the framing given to the server below: 0 goes with ASCII, 1 with
    // RTU.
    g_ProtocolMode = ascii ? 0 : 1;
    g_BaudRate = 57600;
    g_ParityIndex = 0;
    g_DataBits = 8;
    g_StopBits = 1;
    g_StationAddress = 1;
    drive = drivesim::MakeDrive(100, 1);
    drivesim::LineSettings s;
    s.framing = GetParam();
    s.baud = 57600;
    s.dataBits = 8;
    server = std::make_unique<drivesim::PtyServer>(*drive, s);
    std::string error;
    ASSERT_TRUE(server->Open(&error)) << error;
    server->Start();
    // The terminal's path is known only after Open, so the port name is set here, before the link
    // opens it.
    g_ComPortName.set(QString::fromStdString(server->slavePath()));
    ASSERT_TRUE(comm::g_DriveLink.Open()) << comm::g_DriveLink.LastError().toStdString();
    // Long waits keep a slow test machine from turning a good reply into a time-out. Refused reads
    // are still quick, since the drive answers them.
    comm::g_DriveLink.SetReplyWaitAdjust([](comm::ReplyWait w) {
      w.firstByteMs = kIoTraceSerialLongMs;
      w.totalMs = 2 * kIoTraceSerialLongMs;
      w.gapMs = kIoTraceSerialLongMs;
      return w;
    });
    TheIoTraceStore().Reset();
  }
  // The link, port name and pause function are globals that outlive the fixture, so they are put
  // back for the tests that follow.
  void TearDown() override {
    comm::g_DriveLink.SetReplyWaitAdjust(nullptr);
    comm::g_DriveLink.Close();
    g_ComPortName.set(QString());
    comm::SetPauseFunction(nullptr);
  }
};

// Register 0x100B holds the inputs and 0x100C the outputs. Inputs 0x81 set channels 0 and 7;
// output bit 2 of 0x04 lands on channel 8 + 2 = 10.
TEST_P(IoTraceSerial, ReadsTheTerminals) {
  drive->SetRegister(0x100B, 0x0081);
  drive->SetRegister(0x100C, 0x0004);
  IoReading r;
  {
    const platform::DirectExchangeScope direct;  // the poll worker's reader, run by the test
    r = ReadIoTerminals();
  }
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.inputs, 0x81);
  EXPECT_EQ(r.outputs, 0x04);
  const IoBits bits = DecodeIoTerminals(r.inputs, r.outputs, 100);
  EXPECT_TRUE(IoBit(bits, 0));
  EXPECT_TRUE(IoBit(bits, 7));
  EXPECT_FALSE(IoBit(bits, 8));
  EXPECT_FALSE(IoBit(bits, 9));
  EXPECT_TRUE(IoBit(bits, 10));
}

TEST_P(IoTraceSerial, RunFollowsTheDrive) {
  // The empty reader leaves the page to read through the serial link, and the test makes each poll
  // itself with PollTick.
  IoTracePage page(100, {}, [] { return true; }, [] { return int64_t{1700000000}; }, false);
  ASSERT_TRUE(scopetest::StartRun(page));
  const uint16_t inputs[] = {0x01, 0x03, 0x00};
  for (uint16_t in : inputs) {
    drive->SetRegister(0x100B, in);
    drive->SetRegister(0x100C, in == 0x03 ? 0x02 : 0x00);
    page.PollTick();
    // The read must be finished before the next turn changes the registers, or a sample could mix
    // two steps.
    page.WaitForPoll();
  }
  ASSERT_EQ(page.store().Count(), 3u);
  EXPECT_EQ(page.store().Bits(0), IoBits(0x01));
  // Output bit 1 becomes channel 9, so inputs 0x03 with outputs 0x02 are stored as 0x203.
  EXPECT_EQ(page.store().Bits(1), IoBits(0x03 | 1 << 9));
  EXPECT_EQ(page.store().Bits(2), IoBits(0));

  // Refused reads: the third in a row ends the polls with the time-out.
  drivesim::Fault f;
  f.mode = drivesim::FaultMode::Exception;
  f.exceptionCode = 2;
  drive->SetFault(f);
  for (int i = 0; i < 3; ++i) {
    page.PollTick();
    page.WaitForPoll();
  }
  // The time-out ends only the polling: the run stays open until Stop, the three good samples
  // remain, and one message is shown for all three failures.
  EXPECT_FALSE(page.polling());
  EXPECT_TRUE(page.running());
  ASSERT_EQ(messages.count(), 1u);
  EXPECT_EQ(messages.last().text, QStringLiteral("通讯超时，请检查"));
  EXPECT_EQ(page.store().Count(), 3u);
  page.Stop();
}

INSTANTIATE_TEST_SUITE_P(Framings, IoTraceSerial,
                         ::testing::Values(drivesim::Framing::Rtu, drivesim::Framing::Ascii));

}  // namespace
