// The jog buttons of the control panel and the run-control page over the
// fake drive: whatever the press did (written, refused by the start source,
// the oscilloscope or a fault, its read or write failed, no drive), its
// release writes the end-of-jog value while the drive is connected, in
// both write modes; the exact requests in order, broadcasts in their place.
#include "PageTestSupport.h"

#include "comm/ResultCodes.h"
#include "pages/engine/model/HoldPlans.h"
#include "pages/inverter/model/ControlPanel.h"
#include "support/ServeUntil.h"

#include <cstdio>
#include <mutex>
#include <string>

namespace jogreleasetest {
namespace {

using namespace pages;
using namespace pages::inverter;
using pagetest::Facts;

const QString kF200 = QStringLiteral("The operation is not valid. Please modify the F200 settings!");
const QString kScope = QStringLiteral("Please stop the oscilloscope first!");
const QString kFault = QStringLiteral("Mechanical malfunction!");
const QString kConnect = QStringLiteral("Please Connect With drive!");
const QString kF200Unread = QStringLiteral("Communication fail,please re-try");
const QString kAny = QStringLiteral("*");

class JogReleaseTest : public pagetest::PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    g_LanguageType = 1;
    drive_.SetUnknownReadsAsZero(true);
  }
  void TearDown() override {
    holds_.reset();
    panel_.reset();
    page_.reset();
    g_BroadcastMode = 0;
    PageTest::TearDown();
  }

  void OpenPage(bool controlPanel) {
    holds_.reset();
    panel_.reset();
    page_.reset();
    NewProject(100);
    page_ = Open(controlPanel ? "CCPFormView" : "CISCFormView");
    if (controlPanel) {
      panel_ = std::make_unique<ControlPanel>(*page_);
      page_->SetExtension(panel_.get());
    }
    // Called on the hold worker; a sent broadcast is kept with the number
    // of addressed requests before it.
    page_->SetBroadcastWriter([this](uint16_t address, uint16_t word) {
      std::lock_guard lock(mutex_);
      if (failBroadcasts_ > 0) {
        --failBroadcasts_;
        return rc::kNoReply;
      }
      broadcasts_.push_back({drive_.RequestCount(), address, word});
      return rc::kOk;
    });
    holds_ = std::make_unique<PageHolds>(*page_, [this](const PageHolds::Told& t) { told_.push_back(t); },
                                         [this] { return facts_; });
  }

  void Fresh() {
    drive_.ClearRequests();
    link_.Reset();
    {
      std::lock_guard lock(mutex_);
      broadcasts_.clear();
      failBroadcasts_ = 0;
    }
    told_.clear();
    recorder_.reset();
    recorder_ = std::make_unique<msg::MessageRecorder>();
  }

  // What reached the drive, in order: addressed requests and broadcasts.
  std::vector<std::string> Sent() {
    std::lock_guard lock(mutex_);
    const std::vector<pagetest::Request> requests = Requests();
    std::vector<std::string> sent;
    std::size_t b = 0;
    for (std::size_t i = 0; i <= requests.size(); ++i) {
      for (; b < broadcasts_.size() && broadcasts_[b].before == i; ++b) {
        sent.push_back(Broadcast(broadcasts_[b].address, broadcasts_[b].word));
      }
      if (i < requests.size()) {
        const pagetest::Request& r = requests[i];
        sent.push_back(r.kind == pagetest::Request::Kind::Read ? Read(r.address) : Write(r.address, r.countOrValue));
      }
    }
    return sent;
  }

  static std::string Read(uint16_t address) { return Text("read", address, -1); }
  static std::string Write(uint16_t address, int word) { return Text("write", address, word); }
  static std::string Broadcast(uint16_t address, int word) { return Text("broadcast", address, word); }
  static std::string Text(const char* kind, uint16_t address, int word) {
    char b[48];
    if (word < 0) std::snprintf(b, sizeof b, "%s %04X", kind, address);
    else std::snprintf(b, sizeof b, "%s %04X := %d", kind, address, word);
    return b;
  }

  struct SentBroadcast {
    std::size_t before;
    uint16_t address, word;
  };

  std::unique_ptr<SettingPage> page_;
  std::unique_ptr<ControlPanel> panel_;
  std::unique_ptr<PageHolds> holds_;
  LockFacts facts_ = Facts();
  std::vector<PageHolds::Told> told_;
  std::mutex mutex_;
  std::vector<SentBroadcast> broadcasts_;
  int failBroadcasts_ = 0;
};

// How a press ends, and what each page sends for it and its release.
struct JogRow {
  const char* name;
  bool forward;
  uint16_t f200 = 3;
  std::function<void(LockFacts&)> facts = nullptr;
  bool failF200Read = false;   // the panel's command-source read fails
  bool failStart = false;      // the jog's start is not sent (the link or the serial port fails)
  bool panelReads, panelStarts, panelStops;
  QString panelSays;           // its last message: "" none at all, "*" any
  bool controlStarts, controlStops;
  bool controlSays = false;    // the run-control page says something
};

TEST_F(JogReleaseTest, EveryReleaseWritesTheEndOfJogWhateverItsPressDid) {
  const auto scope = [](LockFacts& f) { f.scopeRunning = true; };
  const auto fault = [](LockFacts& f) { f.driveFault = true; };
  const auto noDrive = [](LockFacts& f) { f.driveConnected = false; };
  const JogRow rows[] = {
      {"forward written", true, 3, nullptr, false, false, true, true, true, "", true, true},
      {"reverse written", false, 3, nullptr, false, false, true, true, true, "", true, true},
      {"forward refused by F200", true, 2, nullptr, false, false, true, false, true, kF200, true, true},
      {"reverse refused by F200", false, 0x0102, nullptr, false, false, true, false, true, kF200, true, true},
      {"refused while the oscilloscope runs", true, 3, scope, false, false, false, false, true, kScope, true, true},
      {"refused for a drive fault", false, 3, fault, false, false, false, false, true, kFault, true, true},
      {"F200 unread", true, 3, nullptr, true, false, false, false, true, kF200Unread, true, true},
      {"the start's write failed", false, 3, nullptr, false, true, true, false, true, kAny, false, true, true},
      // The panel checks the connection first; the run-control page leaves
      // it to the register operations, which reach the drive here.
      {"no drive", true, 3, noDrive, false, false, false, false, false, kConnect, true, true},
  };
  for (const bool controlPanel : {true, false}) {
    OpenPage(controlPanel);
    for (const bool broadcast : {false, true}) {
      for (const JogRow& row : rows) {
        SCOPED_TRACE(std::string(controlPanel ? "control panel, " : "run control, ") +
                     (broadcast ? "broadcast, " : "addressed, ") + row.name);
        Fresh();
        g_BroadcastMode = broadcast ? 1 : 0;
        drive_.SetRegister(0x0200, row.f200);
        facts_ = Facts();
        if (row.facts) row.facts(facts_);
        g_DriveConnected = facts_.driveConnected ? 1 : 0;
        const uint16_t start = row.forward ? 5 : 10, stop = row.forward ? 6 : 11;
        if (controlPanel && row.failF200Read) link_.FailNextAt(1, comm::LinkStatus::Unreachable);
        if (row.failStart) {
          if (broadcast) {
            std::lock_guard lock(mutex_);
            failBroadcasts_ = 1;
          } else {
            link_.FailNextAt(controlPanel ? 2 : 1, comm::LinkStatus::Unreachable);
          }
        }
        const int button = controlPanel ? (row.forward ? kCpForwardJog : kCpReverseJog)
                                        : (row.forward ? kRcForwardJog : kRcReverseJog);

        holds_->Press(button, facts_);
        ASSERT_TRUE(holds_->held());
        ASSERT_TRUE(ServeUntil([&] { return told_.size() >= 1; }));
        ASSERT_TRUE(holds_->Release(hold::LetGo::ButtonUp));
        ASSERT_TRUE(ServeUntil([&] { return told_.size() >= 2; }));
        EXPECT_FALSE(holds_->busy());

        const auto word = [&](uint16_t value) { return broadcast ? Broadcast(0x2000, value) : Write(0x2000, value); };
        std::vector<std::string> expected;
        const bool reads = controlPanel && row.panelReads;
        const bool starts = controlPanel ? row.panelStarts : row.controlStarts;
        const bool stops = controlPanel ? row.panelStops : row.controlStops;
        if (reads) expected.push_back(Read(0x0200));
        if (starts) expected.push_back(word(start));
        if (stops) expected.push_back(word(stop));
        EXPECT_EQ(Sent(), expected);

        ASSERT_TRUE(told_.back().release);
        EXPECT_EQ(told_.back().ending, stops ? Ending::Written : Ending::NotConnected);
        const QStringList texts = Texts();
        const QString says = controlPanel ? row.panelSays : (row.controlSays ? kAny : QString());
        if (says.isEmpty()) {
          EXPECT_TRUE(texts.isEmpty()) << texts.join(QStringLiteral(" | ")).toStdString();
        } else {
          ASSERT_FALSE(texts.isEmpty());
          if (says != kAny) {
            EXPECT_EQ(texts.last(), says);
          }
        }
        if (controlPanel) {
          EXPECT_FALSE(panel_->jogActive());
          // Addressed, the release leaves the stopped pattern, or the
          // connection pattern without a drive.
          if (!broadcast) {
            EXPECT_EQ(static_cast<uint32_t>(page_->Value(kCpLampWord)),
                      PatternBits(stops ? Pattern::S : Pattern::C));
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace jogreleasetest
