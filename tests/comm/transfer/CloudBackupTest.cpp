// Backup and restore of a parameter image through the cloud stand-in: the
// requests, the image round trip into the simulated drive, the transfer's
// messages and animation, and every failure.
#include "support/CommDlgTestSupport.h"

#include "core/RuntimeFlags.h"
#include "comm/CloudBackup.h"
#include "support/FakeDriveLink.h"
#include "comm/ResultCodes.h"
#include "comm/transfer/LongTransfer.h"
#include "comm/transfer/ParamImageText.h"
#include "platform/HttpClient.h"
#include "support/TempDir.h"

#include <algorithm>

namespace {

using comm::TransferInput;
using comm::TransferJob;
using commdlgtest::RecordingView;

// Runs transfers whose backup and restore requests go through the cloud tunnel to the simulated
// server and drive. The results are therefore checked against the simulated drive's registers and
// the server's request lines, while fake_ only fills the job's register link.
class CloudBackupTest : public commdlgtest::CloudDlgTest {
 protected:
  // Without a tunnel argument the fixture's own is used; a test passes another to reach a dead
  // server. The pause is replaced by an empty function so that no run waits.
  comm::TransferOutput Run(TransferInput in, comm::CloudTunnel* tunnel = nullptr) {
    TransferJob job(std::move(in), view_, fake_, tunnel ? *tunnel : *tunnel_);
    job.SetPause([](int) {});
    return job.Run();
  }
  TransferInput Backup() {
    TransferInput in;
    in.type = 4;
    return in;
  }
  comm::FakeDriveLink fake_;
  RecordingView view_;
};

TEST_F(CloudBackupTest, BackupThenRestoreRoundTrip) {
  drivesim::Drive& drive = DriveAt(1, 100);
  // The name source is global, so it is removed right after the run and ahead of the first ASSERT,
  // which could leave the test early. The restore further down then sends an empty name.
  comm::SetCloudUserNameSource([] { return QStringLiteral("13800138000"); });
  const auto out = Run(Backup());
  comm::SetCloudUserNameSource(nullptr);
  ASSERT_EQ(out.result, 0);
  EXPECT_EQ(LastLine(), "POST /orvan/backupConf name=13800138000&dtuId=20240001&portId=1&filename=");
  ASSERT_TRUE(out.imageRead);
  EXPECT_EQ(out.header.size(), 10u);
  EXPECT_EQ(out.header[1], 2500);
  EXPECT_EQ(out.dataModel, 100);
  ASSERT_GT(out.addresses.size(), 150u);  // more than one block
  ASSERT_EQ(out.addresses.size(), out.values.size());
  // Every 37th entry is compared with the drive, which samples all blocks of the image without a
  // check per register.
  for (std::size_t k = 0; k < out.addresses.size(); k += 37)
    EXPECT_EQ(out.values[k], drive.Register(out.addresses[k])) << out.addresses[k];
  EXPECT_EQ(Texts(), QStringList{QStringLiteral("参数备份成功！")});
  EXPECT_EQ(view_.animationTexts(), (QStringList{QStringLiteral("数据备份中,请等待."), QStringLiteral("数据备份中,请等待.."),
                                                  QStringLiteral("数据备份中,请等待...")}));
  // The animation is switched on once and off once, so a finished run does not leave it going.
  EXPECT_EQ(view_.animation(), (std::vector<bool>{true, false}));

  // Change two values and write the image back.
  TransferInput in;
  in.type = 3;
  in.header = out.header;
  in.addresses = out.addresses;
  in.values = out.values;
  const uint16_t a0 = in.addresses[3], a1 = in.addresses[200];
  in.values[3] = static_cast<uint16_t>(in.values[3] + 1);
  in.values[200] = static_cast<uint16_t>(in.values[200] + 2);
  // Four bytes an entry, the size of its address word and value word together. The job compares
  // this claim with the lists before it sends.
  in.byteCount = static_cast<int>(in.addresses.size() * 4);
  ClearMessages();
  ClearLines();
  const auto restored = Run(in);
  ASSERT_EQ(restored.result, 0);
  EXPECT_EQ(drive.Register(a0), in.values[3]);
  EXPECT_EQ(drive.Register(a1), in.values[200]);
  EXPECT_EQ(Texts(), QStringList{QStringLiteral("参数还原成功!")});
  // The image text is hex bytes separated by blanks, high byte first, so the first header word 0
  // starts it with "00 ".
  const std::string line = LastLine();
  EXPECT_EQ(line.rfind("POST /orvan/restore1 name=&dtuId=20240001&portId=1&csv=", 0), 0u) << line.substr(0, 80);
  // The image text travels percent-encoded: blanks as %20, line ends as %0A.
  EXPECT_NE(line.find("csv=00%20"), std::string::npos);
  EXPECT_NE(line.find("%0A02%2058%20"), std::string::npos);
}

TEST_F(CloudBackupTest, TheRestoreSendsTheTextItIsGivenAndTheBackupReturnsTheServers) {
  drivesim::Drive& drive = DriveAt(1, 100);
  // Used without a TransferJob: no view and no animation, just a code and the image text. On
  // success it also shows no message, which the last check of this test proves; the success texts
  // come from the job.
  comm::CloudBackup backup(*tunnel_);
  const comm::CloudBackup::BackupResult saved = backup.Backup();
  ASSERT_EQ(saved.code, 0);
  const auto parsed = comm::ParseParamImageText(saved.text);
  ASSERT_TRUE(parsed.ok());
  ASSERT_GT(parsed.image.addresses.size(), 3u);
  const uint16_t address = parsed.image.addresses[3];
  const uint16_t before = drive.Register(address);
  EXPECT_EQ(parsed.image.values[3], before);

  // The same text sent back: the drive gets what it had; a changed one
  // changes the drive.
  drive.SetRegister(address, static_cast<uint16_t>(before + 5));
  ClearLines();
  // The register was just moved to before + 5, so a restore that did nothing would fail the next
  // check.
  ASSERT_EQ(backup.Restore(saved.text), 0);
  EXPECT_EQ(drive.Register(address), before);
  EXPECT_EQ(LastLine().rfind("POST /orvan/restore1 name=&dtuId=20240001&portId=1&csv=", 0), 0u);
  std::vector<uint16_t> values = parsed.image.values;
  values[3] = static_cast<uint16_t>(before + 9);
  // Formatting can fail, hence the check before the result is dereferenced. The header is copied
  // because the formatter takes a vector; the byte count again is four per value.
  const auto changed = comm::FormatParamImageText(std::vector<uint16_t>(parsed.image.header.begin(), parsed.image.header.end()),
                                                  parsed.image.addresses, values,
                                                  static_cast<int>(values.size() * 4));
  ASSERT_TRUE(changed);
  ASSERT_EQ(backup.Restore(*changed), 0);
  EXPECT_EQ(drive.Register(address), before + 9);
  EXPECT_EQ(Shown(), 0u);
}

TEST_F(CloudBackupTest, BackupOfAnotherModelKeepsNothing) {
  DriveAt(1, 100);
  // The drive's data stays that of model 100 while the project becomes 101. The run gets past the
  // project and drive guard, whose message would be a different one, and stops at the check of the
  // received data, so imageRead stays false.
  commdlgtest::UseProject(101, 1);
  const auto out = Run(Backup());
  EXPECT_EQ(out.result, comm::kTransferStopped);
  EXPECT_FALSE(out.imageRead);
  EXPECT_EQ(Texts(),
            QStringList{QStringLiteral("数据和工程类型不匹配！当前数据属于QX71,请选择相应工程进行匹配！")});
  g_LanguageType = 1;
  ClearMessages();
  Run(Backup());
  EXPECT_EQ(Texts(), QStringList{QStringLiteral(
                         "Data and project types do not match! The current data belongs to QX71, please choose the "
                         "project to match!")});
}

TEST_F(CloudBackupTest, ServoBackup) {
  DriveAt(2, 0);
  commdlgtest::UseProject(0, 2);
  const auto out = Run(Backup());
  ASSERT_EQ(out.result, 0);
  // Model code 0 is also what an untouched number would hold, so header word 1 is the stronger
  // sign that a servo image arrived: 11000 here against 2500 for model 100.
  EXPECT_EQ(out.header[1], 11000);
  EXPECT_EQ(out.dataModel, 0);
}

TEST_F(CloudBackupTest, GuardsAndServerFailures) {
  DriveAt(1, 100);
  // No DTU: nothing sent.
  g_DtuId.set(QString());
  EXPECT_EQ(Run(Backup()).result, rc::kFailed);
  g_DtuId.set(commdlgtest::kDtu);
  // Project and drive differ.
  g_ConnectedModelCode = 0;
  EXPECT_EQ(Run(Backup()).result, rc::kFailed);
  g_ConnectedModelCode = 100;
  EXPECT_EQ(Texts(), (QStringList{QStringLiteral("请连接驱动器！"), QStringLiteral("当前工程与驱动器类型不匹配！")}));
  // Both guards return before a request is made, so the server has seen no line at all.
  EXPECT_TRUE(Lines().empty());

  ClearMessages();
  server_->AddFault({cloudsim::FaultKind::Refuse, 0, "DTU离线", "orvan/backupConf", "", 1});
  // Called without a job, yet its message is among the texts checked below: CloudBackup reports
  // its own failures and appends the server's text to them. The returned image text stays empty.
  const comm::CloudBackup::BackupResult refused = comm::CloudBackup(*tunnel_).Backup();
  EXPECT_EQ(refused.code, rc::kFailed);
  EXPECT_TRUE(refused.text.isEmpty());
  server_->AddFault({cloudsim::FaultKind::NonJson, 0, "", "orvan/backupConf", "", 1});
  EXPECT_EQ(Run(Backup()).result, rc::kFailed);
  EXPECT_EQ(Texts(), (QStringList{QStringLiteral("通讯失败！DTU离线"), QStringLiteral("服务器数据解析错误！")}));

  ClearMessages();
  // Nothing listens on this port, so the connection itself fails. That gives kUnreachable,
  // distinct from the kFailed of a server that answers badly.
  comm::CloudTunnel closed(QStringLiteral("http://127.0.0.1:%1").arg(commdlgtest::ClosedPort()));
  EXPECT_EQ(Run(Backup(), &closed).result, rc::kUnreachable);
  EXPECT_EQ(Texts(), QStringList{QStringLiteral("无法建立HTTP链接！")});
}

TEST_F(CloudBackupTest, RefusedRestoreKeepsItsText) {
  DriveAt(1, 100);
  TransferInput in;
  in.type = 3;
  // Ten header words as in a real backup. Word 1 holds 2500, or 0x09C4, which shows up as "09 C4"
  // in the request checked below.
  in.header = std::vector<uint16_t>(10, 0);
  in.header[1] = 2500;
  in.addresses = {0x0627};  // the model register is protected
  in.values = {1};
  in.byteCount = 4;
  const auto out = Run(in);
  EXPECT_EQ(out.result, rc::kFailed);
  ASSERT_EQ(Shown(), 1u);
  // Only the start is compared, since the rest of the message is the server's own text.
  EXPECT_TRUE(Texts()[0].startsWith(QStringLiteral("通讯失败！")));
  // The image went out as its text: header words 0 and 2500 first.
  EXPECT_NE(LastLine().find("&csv=00%2000%2009%20C4%20"), std::string::npos) << LastLine().substr(0, 100);
  EXPECT_EQ(view_.animationTexts()[2], QStringLiteral("数据还原中,请等待..."));

  // An image that does not hold what it claims is not sent.
  ClearMessages();
  ClearLines();
  // Eight bytes claim two entries, but the lists hold one. The mismatch is found before any
  // request is made.
  in.byteCount = 8;
  EXPECT_EQ(Run(in).result, comm::kTransferStopped);
  EXPECT_EQ(Texts(), QStringList{QStringLiteral("备份数据异常！")});
  EXPECT_TRUE(Lines().empty());
}

}  // namespace

namespace {

// A download end to end: the block writes as the cloud server gets them and
// the registers of the simulated servo drive behind the DTU.
TEST_F(CloudBackupTest, PlcProgramThroughTheCloud) {
  drivesim::Drive& servo = DriveAt(2, 0);
  commdlgtest::UseProject(0, 2);
  testsupport::TempDir dir;
  std::string hex;
  // Twelve words 0x0100 to 0x010B, each as four hex digits without separators, which is the only
  // layout the image reader accepts.
  for (int k = 0; k < 12; ++k) hex += QStringLiteral("%1").arg(0x0100 + k, 4, 16, QLatin1Char('0')).toStdString();
  ASSERT_TRUE(testsupport::WriteFileBytes(dir.file("ServoPLC.hex"), hex));
  TransferInput in;
  in.type = 2;
  in.plcImagePath = QString::fromStdString(dir.file("ServoPLC.hex"));
  // The tunnel is passed twice: as the register link, so that block writes become writeCodes
  // requests, and as the cloud tunnel the constructor also wants.
  TransferJob job(in, view_, *tunnel_, *tunnel_);
  job.SetPause([](int) {});
  ASSERT_EQ(job.Run().result, 0) << Texts().join(u'|').toStdString() << " " << (Lines().empty() ? "" : Lines().back());
  // Addresses are hex throughout, padded or not: address=64 is the run state register 0x0064. The
  // twelve words go out ten at a time, so the second block starts at 0x0BB8 + 10 = 0x0BC2. The
  // word count, 000C, is written last.
  const std::vector<std::string> expected = {
      "GET /orvan/scanPort dtuId=20240001&portId=2&isRead=true&dataType=10&isRtu=true&address=64&length=1",
      "GET /orvan/writeCodes dtu=20240001&port=2&address=04AF&value=0001",
      "GET /orvan/writeCodes dtu=20240001&port=2&address=0BB8&value=0100,0101,0102,0103,0104,0105,0106,0107,0108,0109",
      "GET /orvan/writeCodes dtu=20240001&port=2&address=0BC2&value=010A,010B",
      "GET /orvan/writeCodes dtu=20240001&port=2&address=0496&value=0001",
      "GET /orvan/writeCodes dtu=20240001&port=2&address=0495&value=000C",
  };
  EXPECT_EQ(Lines(), expected);
  EXPECT_EQ(servo.Register(0x0BB8), 0x0100);
  // The last word lands at 0x0BC2 + 1, the second register of the second block.
  EXPECT_EQ(servo.Register(0x0BC3), 0x010B);
  EXPECT_EQ(servo.Register(0x0495), 12);
  EXPECT_EQ(Texts(), QStringList{QStringLiteral("参数下载成功!")});

  // An enabled servo counts as running: nothing is written.
  ClearLines();
  ClearMessages();
  servo.SetRegister(0x0064, 1);
  TransferJob again(in, view_, *tunnel_, *tunnel_);
  EXPECT_EQ(again.Run().result, rc::kDriveRunning);
  // The one request is the read of the run state; not even the start command follows it.
  EXPECT_EQ(Lines().size(), 1u);
  EXPECT_EQ(Texts(), QStringList{QStringLiteral("设备正在运行，请停机后再下载！")});
}

}  // namespace
