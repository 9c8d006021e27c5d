// The built-in PLC program and factory configuration downloads, run by the
// long-transfer code, into a simulated servo drive: through the cloud
// stand-in's relay and on a pseudo-terminal. The drive ends up holding the
// images word for word; a stopped download leaves the program it held, and
// guard words it does not know make it refuse the factory values.
#include "support/CommDlgTestSupport.h"

#include "comm/CommMessages.h"
#include "comm/RegisterOps.h"
#include "comm/ResultCodes.h"
#include "comm/SerialLink.h"
#include "comm/transfer/DriveConstants.h"
#include "comm/transfer/LongTransfer.h"
#include "comm/transfer/TransferMessages.h"
#include "drivesim/ProgramMemory.h"
#include "drivesim/PtyServer.h"
#include "project/ProjectStore.h"
#include "support/TempDir.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

using comm::TransferInput;
using comm::TransferJob;
using commdlgtest::RecordingView;

const QString kSucceeded = QStringLiteral("参数下载成功!");

// Words that cover both ends of the range and every digit.
std::vector<uint16_t> SpreadWords(std::size_t n, uint32_t seed) {
  std::vector<uint16_t> w;
  for (std::size_t i = 0; i < n; ++i) {
    seed = seed * 1103515245u + 12345u;
    w.push_back(i % 7 == 3 ? 0xFFFF : i % 7 == 5 ? 0x0000 : static_cast<uint16_t>(seed >> 8));
  }
  return w;
}

// The image text: four digits a word, opcodes in upper case and operands in
// lower case as the compiler writes them (here: every other word).
std::string HexText(const std::vector<uint16_t>& words) {
  std::string s;
  char buf[8];
  for (std::size_t i = 0; i < words.size(); ++i) {
    std::snprintf(buf, sizeof buf, i % 2 ? "%04x" : "%04X", words[i]);
    s += buf;
  }
  return s;
}

// Asks its job to stop once the progress reaches a value.
class StoppingView : public RecordingView {
 public:
  explicit StoppingView(int at) : at_(at) {}
  void SetProgress(int percent) override {
    RecordingView::SetProgress(percent);
    if (percent >= at_) stop_.Request();
  }
  const comm::TransferStop& stop() const { return stop_; }

 private:
  int at_;
  comm::TransferStop stop_;
};

class LoadTransferTest : public commdlgtest::CloudDlgTest {
 protected:
  void SetUp() override {
    CloudDlgTest::SetUp();
    commdlgtest::UseProject(0, 2);
    servo_ = &DriveAt(2, 0);
  }
  QString File(const std::string& name, const std::string& content) {
    const std::string p = dir_.file(name);
    EXPECT_TRUE(testsupport::WriteFileBytes(p, content));
    return QString::fromStdString(p);
  }
  int Run(const TransferInput& in, comm::ITransferView& view, comm::IRegisterLink& link,
          comm::DriveConstants k = {}, const comm::TransferStop& stop = {}) {
    TransferJob job(in, view, link, *tunnel_, k);
    job.SetPause([](int) {});
    job.SetStop(stop);
    return job.Run().result;
  }
  int Run(const TransferInput& in, comm::DriveConstants k = {}) { return Run(in, view_, *tunnel_, k); }
  TransferInput Program(const std::vector<uint16_t>& words) {
    TransferInput in;
    in.type = 2;
    in.plcImagePath = File("ServoPLC.hex", HexText(words));
    return in;
  }
  TransferInput Factory(const std::vector<uint16_t>& program, const std::vector<uint16_t>& values) {
    TransferInput in;
    in.type = 5;
    in.includePlc = in.includeValues = true;
    in.plcImagePath = File("ServoPLC1.hex", HexText(program));
    in.valueImagePath = File("ServoPLC2.hex", HexText(values));
    return in;
  }

  drivesim::Drive* servo_ = nullptr;
  RecordingView view_;
  testsupport::TempDir dir_;
};

TEST_F(LoadTransferTest, ProgramsAreStoredWordForWord) {
  struct C {
    const char* what;
    std::vector<uint16_t> words;
  } cases[] = {
      {"LD B1 / MOVWDR D-1 R5 / END", {0x0000, 0x0001, 0x0116, 0xFFFF, 0x0005, 0x004B}},
      {"one whole block", SpreadWords(10, 1)},
      {"blocks and a rest", SpreadWords(123, 2)},
      {"an empty program replaces the one before", {}},
      {"the whole program area", SpreadWords(comm::kPlcProgramWords, 3)},
  };
  for (const C& c : cases) {
    SCOPED_TRACE(c.what);
    ClearMessages();
    EXPECT_EQ(Run(Program(c.words)), 0) << Texts().join(u'|').toStdString();
    EXPECT_EQ(Texts(), QStringList{kSucceeded});
    EXPECT_EQ(servo_->StoredPlcProgram(), c.words);
    EXPECT_EQ(servo_->Register(0x0495), c.words.size());
  }
}

TEST_F(LoadTransferTest, FactoryConfigurationStoresProgramAndValues) {
  const std::vector<uint16_t> program = SpreadWords(15, 4);
  const std::vector<uint16_t> values = SpreadWords(comm::kFactoryValueWords, 5);
  TransferInput in = Factory(program, values);
  // The cam part comes last and starts a load of its own: it leaves both
  // images alone.
  in.includeCam = true;
  in.camFilePath = File("f.ecam", "1 2 0 \n3 4 0 \n");
  EXPECT_EQ(Run(in), 0) << Texts().join(u'|').toStdString();
  EXPECT_EQ(Texts(), QStringList{kSucceeded});
  EXPECT_EQ(servo_->StoredPlcProgram(), program);
  EXPECT_EQ(servo_->StoredFactoryValues(), values);
  EXPECT_EQ(servo_->Register(0x03F7), 2);  // the cam table's points

  // A second configuration replaces both.
  const std::vector<uint16_t> program2 = SpreadWords(3, 6), values2 = SpreadWords(22, 7);
  ClearMessages();
  EXPECT_EQ(Run(Factory(program2, values2)), 0);
  EXPECT_EQ(servo_->StoredPlcProgram(), program2);
  EXPECT_EQ(servo_->StoredFactoryValues(), values2);
}

TEST_F(LoadTransferTest, DriveAndProgramAgreeOnTheDefaultGuardWords) {
  EXPECT_EQ(drivesim::kFactoryUnlockWord, comm::kDefaultFactoryUnlockWord);
  EXPECT_EQ(drivesim::kFactoryMarkerWord, comm::kDefaultFactoryMarkerWord);
}

TEST_F(LoadTransferTest, GuardWordsTheDriveDoesNotKnowAreRefused) {
  struct C {
    const char* what;
    uint16_t unlock, marker;  // configured in the program; the drive expects 0x5AA5, 0x1234
    int exception;            // 0: accepted
  } cases[] = {
      {"both as the drive expects", 0x5AA5, 0x1234, 0},
      {"the default words", comm::kDefaultFactoryUnlockWord, comm::kDefaultFactoryMarkerWord, 1},
      {"wrong unlock word", 0x5AA4, 0x1234, 1},
      {"wrong marker word", 0x5AA5, 0x1235, 2},
  };
  servo_->SetFactoryGuardWords(0x5AA5, 0x1234);
  uint32_t seed = 8;
  for (const C& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<uint16_t> values = SpreadWords(12, ++seed);
    const std::vector<uint16_t> held = servo_->StoredFactoryValues();
    const uint16_t first = servo_->Register(0x157D);
    ClearMessages();
    ClearLines();
    TransferInput in;
    in.type = 5;
    in.includeValues = true;
    in.valueImagePath = File("ServoPLC2.hex", HexText(values));
    comm::DriveConstants k;
    k.factoryUnlockWord = c.unlock;
    k.factoryMarkerWord = c.marker;
    const int r = Run(in, k);
    if (c.exception == 0) {
      EXPECT_EQ(r, 0);
      EXPECT_EQ(Texts(), QStringList{kSucceeded});
      EXPECT_EQ(servo_->StoredFactoryValues(), values);
      continue;
    }
    EXPECT_EQ(r, rc::kFailed);
    // The marker is refused with the drive's exception, and no value follows it.
    const QStringList texts = Texts();
    ASSERT_FALSE(texts.isEmpty());
    EXPECT_TRUE(texts.front().startsWith(commtext::BlockRefusedTransfer().zh)) << texts.front().toStdString();
    EXPECT_TRUE(texts.front().contains(QStringLiteral("@157C 异常码 (exception) %1").arg(c.exception)))
        << texts.front().toStdString();
    EXPECT_FALSE(texts.contains(kSucceeded));
    EXPECT_NE(LastLine().find("address=157C"), std::string::npos) << LastLine();
    EXPECT_EQ(servo_->StoredFactoryValues(), held);
    EXPECT_EQ(servo_->Register(0x157D), first);
  }
}

TEST_F(LoadTransferTest, AStoppedDownloadLeavesTheProgramTheDriveHeld) {
  const std::vector<uint16_t> held = SpreadWords(30, 9), next = SpreadWords(50, 10);
  ASSERT_EQ(Run(Program(held)), 0);
  // 200 digits: T = 160; the second block reports (40 + 40) x 100 / 160 = 50.
  StoppingView stopping(50);
  EXPECT_EQ(Run(Program(next), stopping, *tunnel_, {}, stopping.stop()), comm::kTransferStopped);
  EXPECT_EQ(servo_->Register(0x0BB8 + 19), next[19]);  // two blocks went out
  EXPECT_EQ(servo_->Register(0x0BB8 + 20), held[20]);
  EXPECT_EQ(servo_->StoredPlcProgram(), held);
  // Started again (a new stop request), the whole download goes through.
  EXPECT_EQ(Run(Program(next)), 0);
  EXPECT_EQ(servo_->StoredPlcProgram(), next);
}

// On a serial line, one register a request, in both framings.
class SerialLoadTransferTest : public LoadTransferTest, public ::testing::WithParamInterface<uint8_t> {};

TEST_P(SerialLoadTransferTest, ProgramAndValuesOverAPseudoTerminal) {
  auto drive = drivesim::MakeDrive(0, 1);
  ASSERT_TRUE(drive);
  drivesim::LineSettings line;
  line.framing = GetParam() == 0 ? drivesim::Framing::Ascii : drivesim::Framing::Rtu;
  line.baud = 115200;
  drivesim::PtyServer server(*drive, line);
  std::string error;
  ASSERT_TRUE(server.Open(&error)) << error;
  server.Start();
  g_ProtocolMode = GetParam();
  g_BaudRate = 115200;
  g_StationAddress = 1;
  g_ComPortName.set(QString::fromStdString(server.slavePath()));
  comm::CDriveLink link;
  // Replies that must come get long waits: a busy machine cannot make them fail.
  link.SetReplyWaitAdjust([](comm::ReplyWait w) {
    w.firstByteMs = 30000;
    w.totalMs = 60000;
    return w;
  });
  ASSERT_TRUE(link.Open()) << link.LastError().toStdString();

  const std::vector<uint16_t> program = SpreadWords(23, 11), values = SpreadWords(14, 12);
  EXPECT_EQ(Run(Factory(program, values), view_, link), 0) << Texts().join(u'|').toStdString();
  EXPECT_EQ(drive->StoredPlcProgram(), program);
  EXPECT_EQ(drive->StoredFactoryValues(), values);

  // A marker the drive does not expect: its exception reply ends the transfer.
  drive->SetFactoryGuardWords(comm::kDefaultFactoryUnlockWord, 0x4242);
  ClearMessages();
  TransferInput in = Factory(program, SpreadWords(5, 13));
  in.includePlc = false;
  EXPECT_EQ(Run(in, view_, link), rc::kFailed);
  ASSERT_FALSE(Texts().isEmpty());
  EXPECT_EQ(Texts().front(), commtext::BlockRefusedTransfer().zh);
  EXPECT_EQ(drive->StoredFactoryValues(), values);
  link.Close();
}

INSTANTIATE_TEST_SUITE_P(Framings, SerialLoadTransferTest, ::testing::Values(uint8_t{1}, uint8_t{0}));

}  // namespace
