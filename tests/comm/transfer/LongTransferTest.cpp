// The long transfers against the in-memory drive: the exact register
// blocks of each download, progress, stop between blocks, the drive check,
// every failure of a block write and its messages, the data files checked
// before anything is sent; and backup and restore against the cloud
// stand-in.
#include "support/CommDlgTestSupport.h"

#include "core/RuntimeFlags.h"
#include "support/FakeDriveLink.h"
#include "comm/ResultCodes.h"
#include "comm/transfer/LongTransfer.h"
#include "comm/transfer/ParamImageText.h"
#include "comm/transfer/TransferMessages.h"
#include "support/TempDir.h"

#include <functional>

#include "support/DirectExchanges.h"

// The tests run the long transfers, the cloud backup and the PLC data
// requests on their main thread themselves.
VELMORA_TESTS_EXCHANGE_DIRECTLY();

namespace {

using comm::FakeDriveLink;
using comm::TransferInput;
using comm::TransferJob;
using Req = comm::FakeDriveLink::Request;
using commdlgtest::RecordingView;

// Builds the request the fake drive is expected to have recorded for a register read; Block does
// the same for a block write. Both leave the other fields at their defaults.
Req Read(uint16_t address, uint16_t count) {
  Req r;
  r.kind = Req::Kind::Read;
  r.address = address;
  r.countOrValue = count;
  return r;
}

Req Block(uint16_t address, std::vector<uint16_t> values) {
  Req r;
  r.kind = Req::Kind::Block;
  r.address = address;
  r.values = std::move(values);
  return r;
}

// Writes requests as text, one a line, so that a failed comparison prints both sequences readably.
// Read(0x0064, 1) becomes "R 0064 n1", and a block of EE90 and FFFE at 0x04BA becomes "B 04BA EE90
// FFFE".
std::string Dump(const std::vector<Req>& rs) {
  std::string s;
  char buf[32];
  for (const Req& r : rs) {
    std::snprintf(buf, sizeof buf, "%s %04X", r.kind == Req::Kind::Read ? "R" : r.kind == Req::Kind::Write ? "W" : "B",
                  r.address);
    s += buf;
    if (r.kind == Req::Kind::Read) s += " n" + std::to_string(r.countOrValue);
    for (uint16_t v : r.values) {
      std::snprintf(buf, sizeof buf, " %04X", v);
      s += buf;
    }
    s += "\n";
  }
  return s;
}

// A view that asks its job to stop once the progress reaches a value.
class StoppingView : public RecordingView {
 public:
  explicit StoppingView(int at) : at_(at) {}
  // Records first, so the value that triggers the stop is still in the list. The test is >=
  // because progress moves in jumps and may pass over an exact value.
  void SetProgress(int percent) override {
    RecordingView::SetProgress(percent);
    if (percent >= at_) stop_.Request();
  }
  // Must be given to the job with SetStop before Run, or the request made here reaches nobody.
  const comm::TransferStop& stop() const { return stop_; }

 private:
  int at_;
  comm::TransferStop stop_;
};

// Runs jobs directly against the in-memory drive. Requests are read back from drive_, messages
// from the base fixture, and waits from pauses_.
class LongTransferTest : public commdlgtest::CommDlgTest {
 protected:
  void SetUp() override {
    CommDlgTest::SetUp();
    commdlgtest::UseProject(0);
    // Registers a test did not set read as zero instead of failing, and 0x0064 is set to 0, a
    // stopped drive, so the check ahead of a download passes unless a test changes it.
    drive_.SetUnknownReadsAsZero(true);
    drive_.SetRegister(0x0064, 0);
  }
  // The input is taken by value, so a test can alter its own copy and start another job. The job
  // keeps using the view and this fixture, so both must outlive it. Pauses are noted in
  // milliseconds instead of being waited for.
  TransferJob Job(TransferInput in, comm::ITransferView& view, comm::DriveConstants k = {}) {
    TransferJob job(std::move(in), view, drive_, tunnel_, k);
    job.SetPause([this](int ms) { pauses_.push_back(ms); });
    return job;
  }
  std::string File(const std::string& name, const std::string& content) {
    const std::string p = dir_.file(name);
    // EXPECT and not ASSERT, since a fatal assertion needs a function that returns void.
    EXPECT_TRUE(testsupport::WriteFileBytes(p, content));
    return p;
  }
  // Four lower case digits a word and nothing between them, as the image reader requires.
  static std::string HexText(const std::vector<uint16_t>& words) {
    std::string s;
    char buf[8];
    for (uint16_t w : words) {
      std::snprintf(buf, sizeof buf, "%04x", w);
      s += buf;
    }
    return s;
  }

  FakeDriveLink drive_;
  // A job needs a tunnel, but the downloads tested here send their blocks through drive_, so this
  // address only has to be well formed.
  comm::CloudTunnel tunnel_{QStringLiteral("http://127.0.0.1:1")};
  RecordingView view_;
  std::vector<int> pauses_;
  testsupport::TempDir dir_;
};

TEST_F(LongTransferTest, CamTableOfThreePoints) {
  TransferInput in;
  in.type = 1;
  // Three points of two int32 values, 24 bytes in all. Each value is sent as two words, low word
  // first: 70000 is 0x00011170 and goes out as 1170 0001, -70000 is 0xFFFEEE90 and goes out as
  // EE90 FFFE.
  const int32_t values[6] = {258, -1, 70000, 2, 3, -70000};
  std::copy(values, values + 6, in.camValues.begin());
  in.byteCount = 24;
  TransferJob job = Job(in, view_);
  const auto out = job.Run();
  EXPECT_TRUE(out.ran);
  EXPECT_EQ(out.result, 0);
  // Twelve words make one block of ten and one of two, and the second starts at 0x04B0 + 10 =
  // 0x04BA. The closing block at 0x03F7 begins with the number of points.
  const std::vector<Req> expected = {
      Read(0x0064, 1),
      Block(0x04AF, {0x0001}),
      Block(0x04B0, {0x0102, 0x0000, 0xFFFF, 0xFFFF, 0x1170, 0x0001, 0x0002, 0x0000, 0x0003, 0x0000}),
      Block(0x04BA, {0xEE90, 0xFFFE}),
      Block(0x03F7, {3, 0, 1}),
  };
  EXPECT_EQ(Dump(drive_.Requests()), Dump(expected));
  // T = 84, K = 40.
  EXPECT_EQ(view_.progress(), (std::vector<int>{23, 47, 71, 76, 100, 100}));
  EXPECT_EQ(pauses_, std::vector<int>{800});
  EXPECT_EQ(Texts(), QStringList{QStringLiteral("参数下载成功!")});
}

TEST_F(LongTransferTest, CamTableWithoutPointsWritesOnlyTheStartCommand) {
  TransferInput in;
  in.type = 0;  // any other type is a cam table
  TransferJob job = Job(in, view_);
  EXPECT_EQ(job.Run().result, 0);
  // With no points there is no data block, no closing block, no pause and no success message,
  // though the result is still 0.
  EXPECT_EQ(Dump(drive_.Requests()), Dump({Read(0x0064, 1), Block(0x04AF, {1})}));
  EXPECT_EQ(Shown(), 0u);
  EXPECT_TRUE(pauses_.empty());
}

TEST_F(LongTransferTest, FullCamTableTakes180Blocks) {
  TransferInput in;
  in.type = 1;
  for (int k = 0; k < 900; ++k) in.camValues[static_cast<std::size_t>(k)] = k;
  // A point is two int32 values, or 8 bytes, so 900 values are 3600 bytes. They make 1800 words,
  // hence 180 blocks of ten.
  in.byteCount = 3600;
  TransferJob job = Job(in, view_);
  EXPECT_EQ(job.Run().result, 0);
  const auto rs = drive_.Requests();
  // The run state check, the start command, the data blocks and the closing block. Data therefore
  // sits at indexes 2 to 181, and index 182 is the closing block.
  ASSERT_EQ(rs.size(), 1u + 1u + 180u + 1u);
  EXPECT_EQ(rs[2].address, 0x04B0);
  EXPECT_EQ(rs[181].address, 0x04B0 + 179 * 10);
  EXPECT_EQ(rs[182].values, (std::vector<uint16_t>{450, 0, 1}));
  // A cam table that claims more than 450 points, or half a point, is refused.
  drive_.ClearRequests();
  // 3608 / 8 is 451 points, and 12 / 8 leaves half a point. Neither gets as far as the run state
  // check.
  in.byteCount = 3608;
  EXPECT_EQ(Job(in, view_).Run().result, comm::kTransferStopped);
  in.byteCount = 12;
  EXPECT_EQ(Job(in, view_).Run().result, comm::kTransferStopped);
  EXPECT_TRUE(drive_.Requests().empty());
}

TEST_F(LongTransferTest, RunningDriveAndAFailedDriveCheck) {
  TransferInput in;
  in.byteCount = 8;
  drive_.SetRegister(0x0064, 0x0201);  // low byte 1: running
  EXPECT_EQ(Job(in, view_).Run().result, rc::kDriveRunning);
  EXPECT_EQ(Texts(), QStringList{QStringLiteral("设备正在运行，请停机后再下载！")});
  EXPECT_EQ(drive_.Requests().size(), 1u);

  // An exception reply is no answer about the run state: nothing is sent.
  ClearMessages();
  drive_.ClearRequests();
  drive_.SetRegister(0x0064, 0);
  // Affects just the next exchange, which is the run state read. The drive did answer, so that
  // read is still counted as a request and one message appears.
  drive_.ExceptionNext(2);
  EXPECT_EQ(Job(in, view_).Run().result, rc::kFailed);
  EXPECT_EQ(Texts(), QStringList{QStringLiteral("通讯异常！")});
  EXPECT_EQ(drive_.Requests().size(), 1u);

  ClearMessages();
  drive_.ClearRequests();
  drive_.FailNext(comm::LinkStatus::Unreachable);
  EXPECT_EQ(Job(in, view_).Run().result, rc::kUnreachable);
  // Two layers speak here: first the link says why it failed, then the transfer shows the text for
  // its result code. An exception reply above brings only the second.
  EXPECT_EQ(Texts(), (QStringList{QStringLiteral("无法建立HTTP链接！"), QStringLiteral("通讯异常！")}));
  // The failure happens before the drive is reached, so unlike the exception reply it leaves no
  // recorded request.
  EXPECT_TRUE(drive_.Requests().empty());
}

TEST_F(LongTransferTest, PlcProgramBlocksAndClosingRegisters) {
  std::vector<uint16_t> words;
  for (uint16_t k = 0; k < 11; ++k) words.push_back(static_cast<uint16_t>(0xA000 + k));
  TransferInput in;
  in.type = 2;
  // The line end after the last digit is allowed and does not count as data.
  in.plcImagePath = QString::fromStdString(File("ServoPLC.hex", HexText(words) + "\r\n"));
  TransferJob job = Job(in, view_);
  EXPECT_EQ(job.Run().result, 0);
  // Eleven words make blocks of ten and one. Register 0x0496 then gets 1 and 0x0495 the word
  // count. The count comes last, so the drive does not get it unless every block before it went
  // through.
  const std::vector<Req> expected = {
      Read(0x0064, 1),
      Block(0x04AF, {1}),
      Block(0x0BB8, std::vector<uint16_t>(words.begin(), words.begin() + 10)),
      Block(0x0BC2, {words[10]}),
      Block(0x0496, {1}),
      Block(0x0495, {11}),
  };
  EXPECT_EQ(Dump(drive_.Requests()), Dump(expected));
  // 44 digits: T = 22 + 60 = 82, K = 40.
  EXPECT_EQ(view_.progress(), (std::vector<int>{24, 48, 73, 75, 100, 100}));
  EXPECT_EQ(Texts(), QStringList{QStringLiteral("参数下载成功!")});
}

TEST_F(LongTransferTest, EmptyProgramStillWritesTheClosingRegisters) {
  TransferInput in;
  in.type = 2;
  in.plcImagePath = QString::fromStdString(File("empty.hex", ""));
  EXPECT_EQ(Job(in, view_).Run().result, 0);
  // An empty file is a valid image of no words, so the count register is set to 0 rather than left
  // with its old value.
  EXPECT_EQ(Dump(drive_.Requests()),
            Dump({Read(0x0064, 1), Block(0x04AF, {1}), Block(0x0496, {1}), Block(0x0495, {0})}));
}

TEST_F(LongTransferTest, BadImageFilesAreRefusedBeforeAnythingIsSent) {
  // The area holds 2000 words. The fourth row is one word over, the fifth far over, and both get
  // the same message. The third row has eleven digits, which leaves a word incomplete.
  struct C {
    std::string content;
    int result;
    const char* message;
  } cases[] = {
      {"00010002000g", comm::kTransferStopped, "数据文件含有非十六进制字符，下载已取消！"},
      {"0001 0002", comm::kTransferStopped, "数据文件含有非十六进制字符，下载已取消！"},
      {"00010002000", comm::kTransferStopped, "数据文件长度不是4的整数倍，下载已取消！"},
      {std::string(4 * 2001, 'a'), comm::kTransferStopped, "数据文件超出驱动器存储区，下载已取消！"},
      {std::string(4 * 2000 + 8192, 'a'), comm::kTransferStopped, "数据文件超出驱动器存储区，下载已取消！"},
  };
  for (const C& c : cases) {
    ClearMessages();
    TransferInput in;
    in.type = 2;
    in.plcImagePath = QString::fromStdString(File("bad.hex", c.content));
    EXPECT_EQ(Job(in, view_).Run().result, c.result);
    EXPECT_EQ(Texts(), QStringList{QString::fromUtf8(c.message)}) << c.content.substr(0, 20);
  }
  ClearMessages();
  TransferInput in;
  in.type = 2;
  // No path and a missing file each have a result of their own, while the faults in a file's
  // content share kTransferStopped and differ only in their message.
  EXPECT_EQ(Job(in, view_).Run().result, comm::kTransferPathEmpty);
  in.plcImagePath = QString::fromStdString(dir_.file("missing.hex"));
  EXPECT_EQ(Job(in, view_).Run().result, comm::kTransferFileUnreadable);
  EXPECT_EQ(Texts(), (QStringList{QStringLiteral("PLC程序文件路径为空,请先选择程序文件！"),
                                  QStringLiteral("PLC程序文件无法访问！")}));
  // Covers all runs above at once: files are read before the drive is asked for its run state, so
  // a bad file costs no traffic.
  EXPECT_TRUE(drive_.Requests().empty());
  // A full area is accepted.
  in.plcImagePath = QString::fromStdString(File("full.hex", std::string(4 * 2000, '1')));
  EXPECT_EQ(Job(in, view_).Run().result, 0);
}

TEST_F(LongTransferTest, StopBetweenBlocks) {
  TransferInput in;
  in.type = 1;
  // Ten points are 40 words. The start command alone stands at 40 * 100 / 140 = 28, below the 42
  // that triggers the stop.
  in.byteCount = 80;  // 10 points: four blocks
  // T = 140: the first block brings the progress to (20 + 40) * 100 / 140 = 42.
  StoppingView view(42);
  TransferJob job = Job(in, view);
  job.SetStop(view.stop());
  const auto out = job.Run();
  EXPECT_TRUE(out.ran);
  // A stop is not an error: the result says stopped, the view is told through its paused call, and
  // no message appears. The points already written stay, but without a closing block.
  EXPECT_EQ(out.result, comm::kTransferStopped);
  const auto rs = drive_.Requests();
  ASSERT_EQ(rs.size(), 3u);  // check, start, one block; no end block
  EXPECT_EQ(rs[2].address, 0x04B0);
  EXPECT_EQ(view.paused(), 1);
  EXPECT_EQ(Shown(), 0u);
}

TEST_F(LongTransferTest, StopBeforeTheWorkerStarts) {
  TransferInput in;
  in.byteCount = 8;
  TransferJob job = Job(in, view_);
  // Requested before Run, so the job gives up without touching the drive. ran stays false, which
  // tells this case from a stop in mid-transfer, where it is true; the view is told in both.
  job.RequestStop();
  const auto out = job.Run();
  EXPECT_FALSE(out.ran);
  EXPECT_EQ(out.result, comm::kTransferStopped);
  EXPECT_EQ(view_.paused(), 1);
  EXPECT_TRUE(drive_.Requests().empty());
}

// Passes everything to the drive but fails block write number `failAt`.
class FailingBlockLink : public comm::IRegisterLink {
 public:
  // failAt counts from 1 over block writes only. Reads pass through uncounted, so the run state
  // check still works. The counter belongs to the object, so each run needs a new link.
  FailingBlockLink(FakeDriveLink& drive, int failAt, comm::LinkStatus status)
      : drive_(drive), failAt_(failAt), status_(status) {}
  comm::LinkReply Exchange(const comm::LinkRequest& r) override { return drive_.Exchange(r); }
  comm::BlockReply WriteBlock(uint16_t start, const std::vector<uint16_t>& values) override {
    // The failing write is not forwarded, so the drive records only what came before it.
    if (++blocks_ == failAt_) {
      comm::BlockReply b;
      b.status = status_;
      // Set for each status, but the expected texts include it for Refused alone: the other
      // messages must not pick up the server's text.
      b.serverMsg = QStringLiteral("写入失败");
      return b;
    }
    return drive_.WriteBlock(start, values);
  }

 private:
  FakeDriveLink& drive_;
  int failAt_;
  comm::LinkStatus status_;
  int blocks_ = 0;
};

// Each failure shows two messages, the first chosen by link status and the second by the result
// code. Different statuses may share a code: NoTarget, Unreadable and Refused all end in 2 and
// differ only in the first message.
TEST_F(LongTransferTest, EachFailureOfABlockWriteAndItsMessages) {
  struct C {
    comm::LinkStatus status;
    int result;
    QStringList texts;
  } cases[] = {
      {comm::LinkStatus::NoTarget, 2, {QStringLiteral("请连接驱动器！"), QStringLiteral("通讯异常！")}},
      {comm::LinkStatus::Unreachable, 80, {QStringLiteral("无法建立HTTP链接！"), QStringLiteral("通讯异常！")}},
      {comm::LinkStatus::Unreadable, 2, {QStringLiteral("服务器数据解析错误！"), QStringLiteral("通讯异常！")}},
      {comm::LinkStatus::Refused, 2, {QStringLiteral("网络异常，请重试！写入失败"), QStringLiteral("通讯异常！")}},
      {comm::LinkStatus::NoReply, 1, {QStringLiteral("网络异常，请重试！"), QStringLiteral("通讯超时！")}},
      {comm::LinkStatus::SendFailed, 5, {QStringLiteral("网络异常，请重试！"), QStringLiteral("数据发送错误！")}},
      {comm::LinkStatus::ReadFailed, 6,
       {QStringLiteral("网络异常，请重试！"),
        QStringLiteral("计算机接收数据错误，通讯失败！\r\n请请检查通讯口、通讯线路或者重新启动计算机。")}},
      {comm::LinkStatus::CheckFailed, 7,
       {QStringLiteral("网络异常，请重试！"), QStringLiteral("接收数据CRC校验错误，通讯失败！")}},
      {comm::LinkStatus::LineError, 11,
       {QStringLiteral("网络异常，请重试！"), QStringLiteral("接收数据帧错误或者奇偶校验错误，通讯失败！")}},
      {comm::LinkStatus::Overflow, 12, {QStringLiteral("网络异常，请重试！"), QStringLiteral("通讯异常！")}},
      {comm::LinkStatus::PortClosed, 13,
       {QStringLiteral("网络异常，请重试！"), QStringLiteral("指定的通讯口尚未打开，通讯失败！")}},
  };
  for (int failAt : {1, 2, 3}) {  // start command, first data block, end block
    for (const C& c : cases) {
      SCOPED_TRACE(std::string(comm::LinkStatusName(c.status)) + " at block write " + std::to_string(failAt));
      ClearMessages();
      drive_.ClearRequests();
      FailingBlockLink link(drive_, failAt, c.status);
      TransferInput in;
      // Two points are eight words, a single data block. That makes the third block write the
      // closing one, as the loop over failAt assumes.
      in.byteCount = 16;
      TransferJob job(in, view_, link, tunnel_);
      job.SetPause([](int) {});
      EXPECT_EQ(job.Run().result, c.result);
      EXPECT_EQ(Texts(), c.texts);
      // Nothing is written after the failing block.
      EXPECT_EQ(drive_.Requests().size(), static_cast<std::size_t>(failAt));
    }
  }
}

TEST_F(LongTransferTest, FactoryConfigurationInThreeStages) {
  const std::vector<uint16_t> program = {0x0000, 0x0001, 0x0116};
  std::vector<uint16_t> values;
  for (uint16_t k = 0; k < 11; ++k) values.push_back(static_cast<uint16_t>(100 + k));
  TransferInput in;
  in.type = 5;
  in.includePlc = in.includeValues = in.includeCam = true;
  in.plcImagePath = QString::fromStdString(File("ServoPLC1.hex", HexText(program)));
  in.valueImagePath = QString::fromStdString(File("ServoPLC2.hex", HexText(values)));
  // The third number of each line is read but not sent: the expected cam block holds just 1, 2, 3
  // and 4 as low and high words.
  in.camFilePath = QString::fromStdString(File("f.ecam", "1 2 0 \n3 4 0 \n"));
  comm::DriveConstants k;
  // Values unlike the defaults, so the expected blocks prove that the job writes the constants it
  // was given.
  k.factoryUnlockWord = 0x1234;
  k.factoryMarkerWord = 0xA55A;
  EXPECT_EQ(Job(in, view_, k).Run().result, 0);
  // The program and cam stages each begin with their own run state check and start command. The
  // value stage has neither: it writes the unlock word to 0x0350 and the marker word to 0x157C,
  // then the values from 0x157D, with the second block at 0x157D + 10 = 0x1587.
  const std::vector<Req> expected = {
      Read(0x0064, 1), Block(0x04AF, {1}), Block(0x0BB8, program), Block(0x0496, {1}), Block(0x0495, {3}),
      Block(0x0350, {0x1234}), Block(0x157C, {0xA55A}),
      Block(0x157D, std::vector<uint16_t>(values.begin(), values.begin() + 10)), Block(0x1587, {values[10]}),
      Read(0x0064, 1), Block(0x04AF, {1}), Block(0x04B0, {1, 0, 2, 0, 3, 0, 4, 0}), Block(0x03F7, {2, 0, 1}),
  };
  EXPECT_EQ(Dump(drive_.Requests()), Dump(expected));
  EXPECT_EQ(pauses_, (std::vector<int>{500, 800}));
  // One success message for the whole transfer, not one a stage.
  EXPECT_EQ(Texts(), QStringList{QStringLiteral("参数下载成功!")});
  // Stage A (12 digits: T = 66), stage B (44 digits: T = 62), stage C, the end.
  EXPECT_EQ(view_.progress(), (std::vector<int>{30, 60, 69, 32, 64, 64, 67, 20, 50, 100, 100}));
}

TEST_F(LongTransferTest, FactoryValuesAloneRunNoDriveCheck) {
  TransferInput in;
  in.type = 5;
  in.includeValues = true;
  in.valueImagePath = QString::fromStdString(File("v.hex", "00050006"));
  EXPECT_EQ(Job(in, view_).Run().result, 0);
  // No run state read comes first, and the job built without constants writes the default words.
  EXPECT_EQ(Dump(drive_.Requests()),
            Dump({Block(0x0350, {comm::kDefaultFactoryUnlockWord}), Block(0x157C, {comm::kDefaultFactoryMarkerWord}),
                  Block(0x157D, {5, 6})}));
  // No stage: only the end.
  drive_.ClearRequests();
  ClearMessages();
  // With no stage selected the job still ends as a success, message included, without a single
  // request.
  TransferInput none;
  none.type = 5;
  EXPECT_EQ(Job(none, view_).Run().result, 0);
  EXPECT_TRUE(drive_.Requests().empty());
  EXPECT_EQ(Texts(), QStringList{QStringLiteral("参数下载成功!")});
}

// All selected files are checked before the first stage starts, so a good program is not sent when
// the value or cam file behind it is bad. Otherwise the drive would be left half configured.
TEST_F(LongTransferTest, FactoryFilesAreAllCheckedFirst) {
  struct C {
    bool plc, values, cam;
    std::string program, valueImage, camText;
    QString message;
  } cases[] = {
      {true, true, false, "0001", "", "", QStringLiteral("PLC程序文件路径为空,请先选择程序文件！")},
      {true, true, false, "0001", "zz", "", QStringLiteral("数据文件含有非十六进制字符，下载已取消！")},
      {true, false, true, "0001", "", "1 2 \n3 \n", QStringLiteral("数据文件第2行格式错误，下载已取消！")},
      {false, true, true, "", "0001", "1 x \n", QStringLiteral("数据文件第1行格式错误，下载已取消！")},
  };
  for (const C& c : cases) {
    ClearMessages();
    TransferInput in;
    in.type = 5;
    in.includePlc = c.plc;
    in.includeValues = c.values;
    in.includeCam = c.cam;
    // An empty text in the table means that the path stays unset. That is how the first row gets
    // the message about an empty path for its value image.
    if (!c.program.empty()) in.plcImagePath = QString::fromStdString(File("p.hex", c.program));
    if (!c.valueImage.empty()) in.valueImagePath = QString::fromStdString(File("v.hex", c.valueImage));
    if (!c.camText.empty()) in.camFilePath = QString::fromStdString(File("c.ecam", c.camText));
    // Only failure is checked here, because the rows end with different codes; the message tells
    // them apart.
    EXPECT_NE(Job(in, view_).Run().result, 0);
    EXPECT_EQ(Texts(), QStringList{c.message});
    EXPECT_TRUE(drive_.Requests().empty());
  }
  // A missing cam file.
  ClearMessages();
  TransferInput in;
  in.type = 5;
  in.includeCam = true;
  in.camFilePath = QString::fromStdString(dir_.file("none.ecam"));
  // A missing cam file ends in kTransferStopped with its message already shown, unlike a missing
  // program file, which has its own code.
  EXPECT_EQ(Job(in, view_).Run().result, comm::kTransferStopped);
  EXPECT_EQ(Texts(), QStringList{QStringLiteral("数据文件读取失败！")});
}

TEST_F(LongTransferTest, WriteFailureEndsTheTransferWithWhatWasWritten) {
  // 25 words need three blocks, at 0x0BB8, 0x0BC2 and 0x0BCC. Refusing the second shows that the
  // third is not tried.
  std::vector<uint16_t> words(25, 7);
  TransferInput in;
  in.type = 2;
  in.plcImagePath = QString::fromStdString(File("p.hex", HexText(words)));
  drive_.RefuseWrites(0x0BC2, 4);  // the second block
  drive_.SetServerMsg(QStringLiteral(" x"));
  EXPECT_EQ(Job(in, view_).Run().result, rc::kFailed);
  const auto rs = drive_.Requests();
  // Run state check, start command, first block and the refused one. The fake drive records a
  // refused write as well, since it did arrive.
  ASSERT_EQ(rs.size(), 4u);
  EXPECT_EQ(rs[3].address, 0x0BC2);
  // Nothing is rolled back: the first block stays in the drive. The missing word count shows that
  // the closing registers were not reached.
  EXPECT_EQ(drive_.Register(0x0BB8), 7);
  EXPECT_FALSE(drive_.HasRegister(0x0495));
  // The server's text is appended as it is, with its leading blank.
  EXPECT_EQ(Texts(), (QStringList{QStringLiteral("网络异常，请重试！ x"), QStringLiteral("通讯异常！")}));
}

// Result codes with a text of their own. In Chinese the caption depends on the code, in English it
// is the same for each row. Codes 3 and 4 share one text.
TEST(TransferMessages, TheErrorTable) {
  struct C {
    int code;
    const char* zh;
    const char* caption;
    const char* en;
  } cases[] = {
      {1, "通讯超时！", "提示", "Communication timeout!"},
      {3, "设备响应错误，通讯失败！", "提示", "The equipment response error,Communication Failed!"},
      {4, "设备响应错误，通讯失败！", "提示", "The equipment response error,Communication Failed!"},
      {5, "数据发送错误！", "错误", "Data transmission errors!"},
      {6, "计算机接收数据错误，通讯失败！\r\n请请检查通讯口、通讯线路或者重新启动计算机。", "提示",
       "The Computer receiving data error,Communication Failed!\r\n Please check the communication port & the "
       "communication line or restart your computer."},
      {7, "接收数据CRC校验错误，通讯失败！", "提示", "The CRC Check of received data is error,Communication Failed!"},
      {11, "接收数据帧错误或者奇偶校验错误，通讯失败！", "提示",
       "The Parity Check of received data is error,Communication Failed!"},
      {13, "指定的通讯口尚未打开，通讯失败！", "错误", "Specified communication port does not open,Communication Failed!"},
      {15, "设备硬件版本不匹配，请更新固件！", "提示",
       "The equipment hardware version does not match,Please update the firmware!"},
      {17, "设备正在运行，请停机后再下载！", "提示", "The equipment is running, please stop and then download!"},
      {18, "PLC程序文件路径为空,请先选择程序文件！", "提示", "PLC program file path is empty, please select the program file"},
      {19, "PLC程序文件无法访问！", "提示", "PLC program file cannot be accessed!"},
  };
  // There is no fixture here, so the test collects the messages itself. Clearing before each call
  // keeps an earlier message from passing as the new one.
  msg::MessageRecorder rec;
  for (uint8_t lang : {uint8_t{0}, uint8_t{1}}) {
    g_LanguageType = lang;
    for (const C& c : cases) {
      rec.Clear();
      comm::ShowTransferError(c.code);
      ASSERT_EQ(rec.count(), 1u) << c.code;
      const msg::Message m = rec.last();
      EXPECT_EQ(m.text, QString::fromUtf8(lang == 0 ? c.zh : c.en)) << c.code;
      EXPECT_EQ(m.caption, lang == 0 ? QString::fromUtf8(c.caption) : QStringLiteral("Remind"));
      EXPECT_EQ(m.flags, 0x2040u);
    }
    // Codes without a row still show the general text, so a failure does not go by in silence.
    for (int code : {2, 8, 9, 10, 12, 14, 16, 20, 80}) {
      rec.Clear();
      comm::ShowTransferError(code);
      EXPECT_EQ(rec.last().text, lang == 0 ? QStringLiteral("通讯异常！") : QStringLiteral("Communication Error!"));
    }
  }
  rec.Clear();
  g_LanguageType = 0;
  // Code 0 is success and shows nothing. A language other than 0 and 1 shows nothing either, even
  // for a code that has a text.
  comm::ShowTransferError(0);
  g_LanguageType = 2;
  comm::ShowTransferError(6);
  EXPECT_EQ(rec.count(), 0u);
  // The language is global and would otherwise carry over into the tests that run later.
  g_LanguageType = 0;
}

// ProbeLink compares the project with the connected drive using the stored codes alone, which is
// why the request list is still empty at the end. A mismatch shows the guard's own message and
// then the general one for kFailed.
TEST_F(LongTransferTest, ProbeLinkIsTheTypeGuard) {
  comm::RegisterOps ops(drive_);
  EXPECT_EQ(comm::ProbeLink(ops), 0);
  g_ConnectedModelCode = 1;
  EXPECT_EQ(comm::ProbeLink(ops), rc::kFailed);
  EXPECT_EQ(Texts(), (QStringList{QStringLiteral("当前工程与驱动器类型不匹配！"), QStringLiteral("通讯异常！")}));
  g_ProductLine = 2;  // a PLC project passes with any drive
  EXPECT_EQ(comm::ProbeLink(ops), 0);
  EXPECT_TRUE(drive_.Requests().empty());
}

}  // namespace

namespace {

TEST(DriveConstants, DefaultsAndIniOverrides) {
  testsupport::TempDir dir;
  const QString ini = QString::fromStdString(dir.file("config.ini"));
  // No file: the defaults.
  auto k = comm::ReadDriveConstants(ini);
  EXPECT_EQ(k.factoryUnlockWord, comm::kDefaultFactoryUnlockWord);
  EXPECT_EQ(k.factoryMarkerWord, comm::kDefaultFactoryMarkerWord);
  EXPECT_EQ(k.paramWriteEnableWord, comm::kDefaultParamWriteEnableWord);
  ASSERT_TRUE(testsupport::WriteFileBytes(
      dir.file("config.ini"), "[Drive]\nFactoryUnlockWord=0x5AA5\nFactoryMarkerWord=4660\nParamWriteEnableWord=0x00A7\n"));
  k = comm::ReadDriveConstants(ini);
  EXPECT_EQ(k.factoryUnlockWord, 0x5AA5);
  EXPECT_EQ(k.factoryMarkerWord, 4660);
  // The write-enable word is its own key: it does not follow the unlock word.
  EXPECT_EQ(k.paramWriteEnableWord, 0x00A7);
  // Values that are no word keep the defaults.
  for (const char* bad : {"65536", "-1", "0x", "0x1G", "12a", " "}) {
    // The whole file is replaced on each pass, so no good value from an earlier one can remain.
    ASSERT_TRUE(testsupport::WriteFileBytes(dir.file("config.ini"),
                                            std::string("[Drive]\nFactoryUnlockWord=") + bad + "\n"));
    EXPECT_EQ(comm::ReadDriveConstants(ini).factoryUnlockWord, comm::kDefaultFactoryUnlockWord) << bad;
  }
}

}  // namespace
