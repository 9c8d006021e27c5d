// The check that finds exchanges with the drive on the UI thread: every
// entry of the serial link and the cloud tunnel reports a call on the UI
// thread with its caller, none on a worker or in a test's own direct scope;
// the test programs' reporter fails the test, the program's writes the file
// whole-program tests read.
#include "comm/CloudTunnel.h"
#include "comm/SerialLink.h"
#include "platform/UiExchangeCheck.h"
#include "support/TempDir.h"

#include <QFile>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

std::vector<platform::UiExchangeFinding>& Found() {
  static std::vector<platform::UiExchangeFinding> found;
  return found;
}

void Record(const platform::UiExchangeFinding& f) { Found().push_back(f); }

// Installs the recording reporter for the life of the object.
struct Recording {
  Recording() : previous(platform::SetUiExchangeReporter(&Record)) { Found().clear(); }
  ~Recording() { platform::SetUiExchangeReporter(previous); }
  platform::UiExchangeReporter previous;
};

comm::LinkRequest Read() {
  comm::LinkRequest q;
  q.function = 3;
  q.address = 0x0627;
  q.countOrValue = 1;
  return q;
}

struct Entry {
  const char* what;
  std::function<void()> call;
};

// Every entry of the two links; none of them reaches a drive (the port is
// closed, no DTU is chosen, the server's port takes no connection). Each
// call stays a frame of its own in an optimised build, the caller a finding
// names.
#define CALLER [&]() __attribute__((noinline))
std::vector<Entry> Entries(comm::CDriveLink& serial, comm::CloudTunnel& tunnel) {
  return {
      {"serial link request", CALLER { serial.Exchange(Read()); }},
      {"serial link request", CALLER { serial.WriteBlock(0x0100, {1, 2}); }},
      {"serial link request", CALLER { serial.Transact(MakeRequestPayload(1, 3, 0x0627, 1), 1, {}); }},
      {"serial link broadcast", CALLER { serial.SendOnly(MakeRequestPayload(0, 6, 0x2000, 1), 1); }},
      {"serial link stream poll", CALLER { serial.StreamPoll(Read(), 10); }},
      {"serial link receive", CALLER { serial.ReceiveRtu({}); }},
      {"cloud tunnel exchange", CALLER { tunnel.Exchange(Read()); }},
      {"cloud tunnel block write", CALLER { tunnel.WriteBlock(0x0100, {1}); }},
      {"cloud tunnel request", CALLER { tunnel.Get("orvan/plcData?dtuId=1", true); }},
      {"cloud tunnel request", CALLER { tunnel.PostForm("orvan/backupConf", {{"dtuId", "1"}}, true); }},
  };
}
#undef CALLER

TEST(UiExchangeCheck, EveryEntryOnTheUiThreadIsReportedWithItsCaller) {
  ASSERT_TRUE(platform::CallingThreadIsUiThread());
  comm::CDriveLink serial;
  comm::CloudTunnel tunnel(QStringLiteral("http://127.0.0.1:1"));
  tunnel.SetTimeouts(1000, 1000);
  const std::vector<Entry> entries = Entries(serial, tunnel);
  for (const Entry& e : entries) {
    Recording recording;
    e.call();
    ASSERT_EQ(Found().size(), 1u) << e.what;
    EXPECT_STREQ(Found()[0].what, e.what);
    // The caller named is this test's code (the entry's call in Entries),
    // outside the links, with its place.
    EXPECT_NE(Found()[0].caller.find("Entries"), std::string::npos)
        << e.what << ": " << Found()[0].caller << "\n" << Found()[0].stack;
    EXPECT_NE(Found()[0].caller.find("UiExchangeCheckTest.cpp:"), std::string::npos)
        << e.what << ": " << Found()[0].caller << "\n" << Found()[0].stack;
    EXPECT_NE(Found()[0].stack.find("EveryEntryOnTheUiThreadIsReportedWithItsCaller"), std::string::npos);
  }
}

TEST(UiExchangeCheck, WorkersAndDirectScopesAreNotReported) {
  comm::CDriveLink serial;
  comm::CloudTunnel tunnel(QStringLiteral("http://127.0.0.1:1"));
  tunnel.SetTimeouts(1000, 1000);
  const std::vector<Entry> entries = Entries(serial, tunnel);
  Recording recording;
  std::thread worker([&] {
    EXPECT_FALSE(platform::CallingThreadIsUiThread());
    for (const Entry& e : entries) e.call();
  });
  worker.join();
  {
    platform::DirectExchangeScope direct;
    for (const Entry& e : entries) e.call();
  }
  EXPECT_TRUE(Found().empty()) << Found().front().what << " " << Found().front().caller;
  // The scope ended: the UI thread is checked again.
  entries.front().call();
  EXPECT_EQ(Found().size(), 1u);
}

// The reporter the test programs' mains install turns an exchange on the UI
// thread into a failure of the running test, naming the caller.
TEST(UiExchangeCheck, TheTestProgramsFailTheTest) {
  comm::CDriveLink serial;
  EXPECT_NONFATAL_FAILURE(serial.Exchange(Read()),
                          "exchange with the drive on the UI thread (serial link request), called from");
  comm::CloudTunnel tunnel(QStringLiteral("http://127.0.0.1:1"));
  EXPECT_NONFATAL_FAILURE(tunnel.Exchange(Read()), "TheTestProgramsFailTheTest");
}

// The program's reporter, which whole-program tests switch on by the
// environment, writes each finding with its caller to the file named.
TEST(UiExchangeCheck, TheProgramWritesTheFindingsToTheFileNamed) {
  testsupport::TempDir dir;
  const std::string file = dir.path() + "/findings.txt";
  const platform::UiExchangeReporter before = platform::SetUiExchangeReporter(nullptr);
  ::setenv("VELMORA_UI_EXCHANGE_CHECK", file.c_str(), 1);
  ASSERT_TRUE(platform::InstallUiExchangeCheckFromEnvironment());
  ::unsetenv("VELMORA_UI_EXCHANGE_CHECK");
  comm::CDriveLink serial;
  std::thread worker([&] { serial.Exchange(Read()); });
  worker.join();
  EXPECT_FALSE(QFile::exists(QString::fromStdString(file))) << "a worker's exchange is no finding";
  serial.Exchange(Read());
  platform::SetUiExchangeReporter(before);
  QFile f(QString::fromStdString(file));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const std::string text = f.readAll().toStdString();
  EXPECT_NE(text.find("exchange with the drive on the UI thread: serial link request"), std::string::npos) << text;
  EXPECT_NE(text.find("called from"), std::string::npos) << text;
  EXPECT_NE(text.find("TheProgramWritesTheFindingsToTheFileNamed"), std::string::npos) << text;
  EXPECT_FALSE(platform::InstallUiExchangeCheckFromEnvironment()) << "switched on by the environment only";
}

}  // namespace
