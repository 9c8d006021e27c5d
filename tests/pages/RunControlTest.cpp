// The run-control page over the fake drive: each button's requests, the
// run buttons' command-source reads and refusals, the texts of the reset
// and remote-control buttons, the DO2 pair by model, broadcast writes (and
// one that could not be sent), and the held jog buttons.
#include "PageTestSupport.h"

#include "pages/inverter/model/ControlPanel.h"

namespace rctest {
namespace {

using namespace pages;
using namespace pages::inverter;
using pagetest::Describe;
using pagetest::Facts;
using pagetest::Read;
using pagetest::Write;

// Sends button commands to the run-control page and compares the requests, messages, broadcasts
// and fault flag they leave behind. OpenPage makes the project first, since the page's commands
// depend on the project's model, and gives the page a broadcast writer that records address and
// value pairs. Fresh empties those records, so it runs after the page is opened and before a
// command. The page reads its mode from globals such as g_BroadcastMode and g_DriveFault, which a
// test sets between Fresh and the command.
class RunControlTest : public pagetest::PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    g_LanguageType = 1;
    drive_.SetUnknownReadsAsZero(true);
  }

  // The writer captures the fixture, so the page must not outlive it; the tests keep the page in a
  // local variable. It reads broadcastResult_ when it is called, so a test can change the result
  // after opening the page.
  std::unique_ptr<SettingPage> OpenPage(uint16_t model) {
    NewProject(model);
    auto page = Open("CISCFormView");
    page->SetBroadcastWriter([this](uint16_t a, uint16_t w) {
      broadcasts_.emplace_back(a, w);
      return broadcastResult_;
    });
    return page;
  }

  void Fresh() {
    drive_.ClearRequests();
    link_.Reset();
    broadcasts_.clear();
    // Destroys the old recorder before the new one is built. Assigning make_unique alone would
    // construct the second while the first still exists.
    recorder_.reset();
    recorder_ = std::make_unique<msg::MessageRecorder>();
  }

  std::vector<std::pair<uint16_t, uint16_t>> broadcasts_;
  // Returned to the page for a broadcast: 0 lets the command succeed, while 1 and 2 each lead to a
  // failure message.
  int broadcastResult_ = 0;
};

// The rows fill these fields by position, so their order matters. f200 and f202 go into registers
// 0x0200 and 0x0202 before the command; faultAfter is the expected g_DriveFault afterwards and
// defaults to false, so a row that keeps its fault has to say true.
struct RunControlCase {
  const char* name;
  int button;
  uint16_t f200 = 3, f202 = 2;
  bool fault = false;
  bool broadcast = false;
  std::vector<pagetest::Request> requests;
  QStringList messages;
  bool faultAfter = false;
  std::vector<std::pair<uint16_t, uint16_t>> broadcasts = {};
};

// F200 is read and judged before F202, so a refusal by F200 leaves one read and a refusal by F202
// leaves two. With F200 at 0x0102 the low byte is 2, which is refused just as a plain 2 is.
TEST_F(RunControlTest, EachButtonWritesItsRegisterAfterItsReads) {
  const QString f200 = QStringLiteral("The operation is not valid. Please modify the F200 settings!");
  const QString f202 = QStringLiteral("The operation is not valid. Please modify the F202 settings!");
  const RunControlCase cases[] = {
      {"forward run", kRcForwardRun, 3, 2, false, false, {Read(0x0200), Read(0x0202), Write(0x2000, 1)}, {}},
      {"forward run refused by F200", kRcForwardRun, 2, 2, false, false, {Read(0x0200)}, {f200}},
      {"forward run refused by F202", kRcForwardRun, 3, 1, false, false, {Read(0x0200), Read(0x0202)}, {f202}},
      {"only the low byte of F200 counts", kRcForwardRun, 0x0102, 2, false, false, {Read(0x0200)}, {f200}},
      {"reverse run with F202 1", kRcReverseRun, 3, 1, false, false, {Read(0x0200), Read(0x0202), Write(0x2000, 2)},
       {}},
      {"reverse run refused by F202 0", kRcReverseRun, 4, 0, false, false, {Read(0x0200), Read(0x0202)}, {f202}},
      {"decelerate to stop reads nothing", kRcDecelStop, 0, 0, false, false, {Write(0x2000, 3)}, {}},
      {"coast to stop", kRcCoastStop, 0, 0, false, false, {Write(0x2000, 4)}, {}},
      {"run writes 8 without a read", kRcRun, 0, 1, false, false, {Write(0x2000, 8)}, {}},
      {"a drive fault refuses nothing here", kRcForwardRun, 3, 2, true, false,
       {Read(0x0200), Read(0x0202), Write(0x2000, 1)}, {}, true},
      {"fault reset says it was sent and clears the fault", kRcFaultReset, 0, 0, true, false, {Write(0x2000, 9)},
       {QStringLiteral("The Reset command has been sent!")}, false},
      {"a broadcast reset says nothing and keeps the fault", kRcFaultReset, 0, 0, true, true, {}, {}, true,
       {{0x2000, 9}}},
      {"lock remote control", kRcRemoteLock, 0, 0, false, false, {Write(0x2001, 2)},
       {QStringLiteral("Remote control locked!")}},
      {"release remote control", kRcRemoteUnlock, 0, 0, false, false, {Write(0x2001, 1)},
       {QStringLiteral("Unlock Successfully，Please Connect Interver Again!")}},
      {"DO1 on", kRcDo1On, 0, 0, false, false, {Write(0x2005, 1)}, {}},
      {"DO1 off", kRcDo1Off, 0, 0, false, false, {Write(0x2005, 0)}, {}},
      {"DO2 on", kRcDo2On, 0, 0, false, false, {Write(0x2006, 1)}, {}},
      {"DO2 off", kRcDo2Off, 0, 0, false, false, {Write(0x2006, 0)}, {}},
      {"RLY on", kRcRelayOn, 0, 0, false, false, {Write(0x2007, 1)}, {}},
      {"RLY off", kRcRelayOff, 0, 0, false, false, {Write(0x2007, 0)}, {}},
      {"broadcast forward run reads through the cloud, writes to station 0", kRcForwardRun, 3, 2, false, true,
       {Read(0x0200), Read(0x0202)}, {}, false, {{0x2000, 1}}},
      {"broadcast DO1 on", kRcDo1On, 0, 0, false, true, {}, {}, false, {{0x2005, 1}}},
  };
  auto page = OpenPage(100);
  for (const RunControlCase& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    // Both registers and both flags are set for each row, even where the button reads nothing,
    // because one page and one drive serve the whole table and values would carry over.
    drive_.SetRegister(0x0200, c.f200);
    drive_.SetRegister(0x0202, c.f202);
    g_DriveFault = c.fault ? 1 : 0;
    g_BroadcastMode = c.broadcast ? 1 : 0;
    page->Command(Facts(), c.button);
    EXPECT_EQ(Describe(Requests()), Describe(c.requests));
    EXPECT_EQ(Texts(), c.messages);
    EXPECT_EQ(g_DriveFault.load() != 0, c.faultAfter);
    // In broadcast mode the write moves from the drive's request list to this one, while the
    // command-source reads stay there: a forward run leaves two reads and the pair 0x2000, 1.
    EXPECT_EQ(broadcasts_, c.broadcasts);
  }
}

TEST_F(RunControlTest, AFailedReadOrWriteSaysOnlyWhatItMust) {
  auto page = OpenPage(100);
  drive_.SetRegister(0x0200, 3);
  // A failed command-source read: the read's own box, then the page's.
  Fresh();
  // The count starts at 1, so the first transfer fails, which is the read of F200. It does not
  // reach the drive, hence the empty request list.
  link_.FailNextAt(1, comm::LinkStatus::Refused);
  EXPECT_EQ(page->Command(Facts(), kRcReverseRun), Outcome::Failed);
  EXPECT_TRUE(Requests().empty());
  ASSERT_FALSE(Texts().isEmpty());
  EXPECT_EQ(Texts().last(), QStringLiteral("Communication Error!"));
  // A refused write: the write's own message only (no run-state read).
  Fresh();
  drive_.RefuseWrites(0x2001, 4);
  page->Command(Facts(), kRcRemoteLock);
  // Unlike a failed link, a refused write does arrive at the drive and is listed.
  EXPECT_EQ(Describe(Requests()), Describe({Write(0x2001, 2)}));
  EXPECT_EQ(Texts().size(), 1);
  EXPECT_NE(Texts().value(0), QStringLiteral("Remote control locked!"));
  drive_.RefuseWrites(0x2001, 0);
}

// Both failures come from the writer's result and not from the link, so no request is expected.
// The fault flag stays at 1, as it also does after a broadcast reset that was sent.
TEST_F(RunControlTest, ABroadcastThatCouldNotBeSentSaysSo) {
  auto page = OpenPage(100);
  g_BroadcastMode = 1;
  const struct {
    int result;
    const char* message;
  } cases[] = {{2, "Not connected to serial port!"}, {1, "Serial port operation failed!"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    Fresh();
    broadcastResult_ = c.result;
    g_DriveFault = 1;
    EXPECT_EQ(page->Command(Facts(), kRcFaultReset), Outcome::Failed);
    EXPECT_EQ(Texts(), QStringList{QString::fromUtf8(c.message)});
    EXPECT_TRUE(Requests().empty());
    EXPECT_EQ(g_DriveFault.load(), 1);
  }
}

// Models 100, 104 and 200 have the button and write the same register 0x2006; on 104 just the
// caption differs. On 101 and 107 the command fails without a request.
TEST_F(RunControlTest, TheDo2PairIsRelay2On104AndAbsentOn101And107) {
  for (uint16_t model : {100, 101, 104, 107, 200}) {
    SCOPED_TRACE(model);
    auto page = OpenPage(model);
    Fresh();
    const Outcome o = page->Command(Facts(), kRcDo2On);
    const bool has = model != 101 && model != 107;
    EXPECT_EQ(o, has ? Outcome::Done : Outcome::Failed);
    EXPECT_EQ(Describe(Requests()), Describe(has ? std::vector<pagetest::Request>{Write(0x2006, 1)}
                                                 : std::vector<pagetest::Request>{}));
    const char* caption = nullptr;
    // Several plans may carry the same button for different models, so the caption comes from the
    // plan whose model set holds this one. A null caption means that no plan fits.
    for (const Plan& p : page->spec().commands) {
      if (p.button == kRcDo2On && p.models.Has(model)) caption = p.tip.en;
    }
    if (has) {
      ASSERT_NE(caption, nullptr);
      EXPECT_STREQ(caption, model == 104 ? "RLY2 Valid" : "DO2 Valid");
    } else {
      EXPECT_EQ(caption, nullptr);
    }
  }
}

// A held button is run here in its three steps, BeginHold, RunRegisters and Finish, once for the
// press and once for the release. The forward jog writes 5 and then 6 to 0x2000, the reverse jog
// 10 and then 11.
TEST_F(RunControlTest, EveryJogPressAndReleaseWrites) {
  auto page = OpenPage(100);
  const struct {
    int button;
    uint16_t press, release;
  } jogs[] = {{kRcForwardJog, 5, 6}, {kRcReverseJog, 10, 11}};
  for (const auto& j : jogs) {
    for (bool broadcast : {false, true}) {
      SCOPED_TRACE(j.button);
      Fresh();
      g_BroadcastMode = broadcast ? 1 : 0;
      // No state and no checks: a drive fault or a running scope stops nothing.
      LockFacts facts = Facts();
      facts.driveFault = true;
      facts.scopeRunning = true;
      for (bool release : {false, true}) {
        PlanRun run = page->BeginHold(facts, j.button, release);
        SettingPage::RunRegisters(run);
        EXPECT_EQ(page->Finish(run), Outcome::Done);
      }
      if (broadcast) {
        EXPECT_TRUE(Requests().empty());
        // Press and release each go out as a broadcast of their own, in that order, with the same
        // values as the direct writes.
        EXPECT_EQ(broadcasts_, (std::vector<std::pair<uint16_t, uint16_t>>{{0x2000, j.press}, {0x2000, j.release}}));
      } else {
        EXPECT_EQ(Describe(Requests()), Describe({Write(0x2000, j.press), Write(0x2000, j.release)}));
      }
      EXPECT_TRUE(Texts().isEmpty());
    }
  }
}

}  // namespace
}  // namespace rctest
