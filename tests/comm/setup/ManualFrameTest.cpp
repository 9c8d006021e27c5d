// The manual frame dialog's behaviour: the range checks of its fields, the
// stations of sequence and custom scans, the radix, and the log lines of
// real frames through the cloud stand-in, exactly as the dialog writes them.
#include "support/CommDlgTestSupport.h"

#include "core/RuntimeFlags.h"
#include "comm/LegacyBuffers.h"
#include "comm/RegisterOps.h"
#include "comm/ResultCodes.h"
#include "comm/FrameCodec.h"
#include "comm/core/ModbusFrame.h"
#include "comm/model/ManualFrameModel.h"

#include <QRegularExpression>

namespace {

using comm::ManualFrameModel;
using Field = comm::ManualFrameModel::Field;

// Fills the fields by position (address, data, start, end, period, list), so a change to the
// member order of Fields would silently shift the values in the tests below. The list has a
// default because the field checks here do not turn on it.
ManualFrameModel::Fields F(const char* a, const char* d, const char* s, const char* e, const char* p,
                           const char* l = "1,2,3") {
  return {QString::fromUtf8(a), QString::fromUtf8(d), QString::fromUtf8(s), QString::fromUtf8(e),
          QString::fromUtf8(p), QString::fromUtf8(l)};
}

TEST(ManualFrame, Defaults) {
  ManualFrameModel m;
  const auto f = m.StoredTexts();
  EXPECT_EQ(f.address, QStringLiteral("1000"));
  EXPECT_EQ(f.data, QStringLiteral("1"));
  EXPECT_EQ(f.start, QStringLiteral("1"));
  EXPECT_EQ(f.end, QStringLiteral("1"));
  EXPECT_EQ(f.period, QStringLiteral("2000"));
  EXPECT_EQ(f.list, QStringLiteral("1,2,3"));
  EXPECT_TRUE(m.sequenceScan);
  EXPECT_FALSE(m.customScan);
}

// Radix 0 reads the data field as hexadecimal, radix 1 as decimal: "10000" is 65536 in the first
// and refused, and "FF" is no number in the second. Leading zeros do not count against a value, as
// "00FFFF" and "0360000" pass. Stations are rounded before the range check: 255.5 becomes 256 and
// is refused, while 254.5 stays within 255.
TEST(ManualFrame, ValidationOfEachField) {
  struct C {
    ManualFrameModel::Fields f;
    int radix;
    Field refused;
    // The expected message, or null in rows whose fields are accepted; the loop then compares no
    // text.
    const char* zh;
  } cases[] = {
      {F("10000", "1", "1", "1", "2000"), 0, Field::Address, "地址的输入值超限，请输入0000～FFFF的数据！"},
      {F("00FFFF", "1", "1", "1", "2000"), 0, Field::None, nullptr},
      {F("-1", "1", "1", "1", "2000"), 0, Field::Address, "地址的输入值超限，请输入0000～FFFF的数据！"},
      {F("1", "10000", "1", "1", "2000"), 0, Field::Data, "长度/数据的输入值超限，请输入0000～FFFF的数据！"},
      {F("1", "65536", "1", "1", "2000"), 1, Field::Data, "长度/数据的输入值超限，请输入0～65535的数据！"},
      {F("1", "FF", "1", "1", "2000"), 1, Field::Data, "长度/数据的输入值超限，请输入0～65535的数据！"},
      {F("1", "65535", "1", "1", "2000"), 1, Field::None, nullptr},
      {F("1", "1", "256", "1", "2000"), 0, Field::Start, "起始站号的输入值超限，请输入0～255的数据！"},
      {F("1", "1", "65536", "1", "2000"), 0, Field::Start, "起始站号的输入值超限，请输入0～255的数据！"},
      {F("1", "1", "255.5", "1", "2000"), 0, Field::Start, "起始站号的输入值超限，请输入0～255的数据！"},
      {F("1", "1", "254.5", "1", "2000"), 0, Field::None, nullptr},
      {F("1", "1", "1", "300", "2000"), 0, Field::End, "结束站号的输入值超限，请输入0～255的数据！"},
      {F("1", "1", "1", "1", "999"), 0, Field::Period, "扫描周期输入值超限，请输入1000～360000的数据！"},
      {F("1", "1", "1", "1", "360001"), 0, Field::Period, "扫描周期输入值超限，请输入1000～360000的数据！"},
      {F("1", "1", "1", "1", "0360000"), 0, Field::None, nullptr},
  };
  for (const C& c : cases) {
    ManualFrameModel m;
    m.radix = c.radix;
    // Validate may rewrite the texts it is given, so it works on a copy and the row stays as
    // written for the failure output.
    auto fields = c.f;
    const auto r = m.Validate(fields);
    EXPECT_EQ(r.field, c.refused) << c.f.address.toStdString() << " " << c.f.data.toStdString() << " "
                                  << c.f.start.toStdString();
    EXPECT_EQ(r.ok, c.refused == Field::None);
    if (c.zh) {
      EXPECT_EQ(r.message.zh, QString::fromUtf8(c.zh));
    }
  }
}

// Fields are checked in the order address, data, start, end, period, and each is stored as soon as
// it passes. A refusal therefore undoes nothing: the fields before it keep their new values, and
// the ones after it keep their old ones.
TEST(ManualFrame, ValidationStoresUpToTheRefusal) {
  ManualFrameModel m;
  // Only the end station is out of range. The period of 5000 would pass, so its staying at 2000
  // below shows that the checks stopped at the end station.
  auto f = F("1A2B", "0010", "3.6", "300", "5000");
  const auto r = m.Validate(f);
  EXPECT_EQ(r.field, Field::End);
  EXPECT_EQ(m.address, 0x1A2B);
  EXPECT_EQ(m.data, 0x10);
  EXPECT_EQ(m.startStation, 4);
  EXPECT_EQ(f.start, QStringLiteral("4"));  // rounded and written back
  EXPECT_EQ(m.endStation, 1);               // refused: stays
  EXPECT_EQ(m.scanPeriod, 2000);            // after the refusal: not looked at
  // An empty field gets its stored text back and nothing else happens.
  auto e = F("", "1", "999", "1", "2000");
  // The empty address ends the pass at once: the start station 999 is out of range, yet it is
  // neither refused nor changed. A true `ok` together with `restored` therefore does not mean that
  // the later fields were checked.
  const auto r2 = m.Validate(e);
  EXPECT_TRUE(r2.ok);
  EXPECT_TRUE(r2.restored);
  EXPECT_EQ(e.address, QStringLiteral("1A2B"));
  EXPECT_EQ(e.start, QStringLiteral("999"));
}

// Unlike Validate, this check leaves the model as it was. An empty text counting as 0 is in range
// for the address, data and stations, but is below the period's minimum of 1000, so an empty
// period is refused.
TEST(ManualFrame, CheckBeforeSending) {
  ManualFrameModel m;
  EXPECT_TRUE(m.CheckFields(F("", "", "", "", "1000")).ok);  // empty counts as 0
  EXPECT_EQ(m.CheckFields(F("1", "1", "1", "1", "")).field, Field::Period);
  EXPECT_EQ(m.CheckFields(F("1", "1", "256", "1", "1000")).field, Field::Start);
  EXPECT_EQ(m.address, 0x1000);  // nothing stored
}

// The scan runs from start to end with both included, in whichever direction leads there, then
// begins again at the start. The runs to 255 and down to 0 guard the edges, where one step too
// many would leave the station range.
TEST(ManualFrame, SequenceScanStations) {
  struct C {
    int s, e;
    std::vector<int> stations;
  } cases[] = {
      {3, 5, {3, 4, 5, 3, 4}},
      {5, 3, {5, 4, 3, 5, 4}},
      {250, 255, {250, 251, 252, 253, 254, 255, 250}},
      {2, 0, {2, 1, 0, 2}},
      {7, 7, {7, 7}},
  };
  for (const C& c : cases) {
    ManualFrameModel m;
    m.startStation = static_cast<uint16_t>(c.s);
    m.endStation = static_cast<uint16_t>(c.e);
    // An empty list is accepted here because a sequence scan does not use it; the custom scan
    // below refuses the same text.
    ASSERT_TRUE(m.StartScan(QString()).ok);
    std::vector<int> got;
    for (std::size_t k = 0; k < c.stations.size(); ++k) got.push_back(m.NextStation(true));
    EXPECT_EQ(got, c.stations) << c.s << "-" << c.e;
  }
}

// The list is walked by position, not by value, so a station listed twice is visited twice: after
// the last 7 the walk wraps to the first 7, and then 44 follows.
TEST(ManualFrame, CustomScanStations) {
  ManualFrameModel m;
  m.sequenceScan = false;
  m.customScan = true;
  ASSERT_TRUE(m.StartScan(QStringLiteral("7,44,7")).ok);
  std::vector<int> got;
  for (int k = 0; k < 5; ++k) got.push_back(m.NextStation(true));
  EXPECT_EQ(got, (std::vector<int>{7, 44, 7, 7, 44}));
  // Refused lists: empty tokens, stations beyond 255 (no wrap to another
  // station), anything but digits, more than 300 entries.
  for (const char* bad : {"1,2,", ",1", "1,,2", "", "7,300,7", "1,a", "1, 2"}) {
    const auto r = m.StartScan(QString::fromUtf8(bad));
    EXPECT_FALSE(r.ok) << bad;
    EXPECT_EQ(r.message.zh, QStringLiteral("自定义扫描序列错误！"));
  }
  QStringList many;
  // The remainder keeps the stations within 0 to 255, so that only the number of entries can
  // decide whether the list is refused.
  for (int k = 0; k < 300; ++k) many << QString::number(k % 256);
  EXPECT_TRUE(m.StartScan(many.join(u',')).ok);
  many << QStringLiteral("1");
  EXPECT_FALSE(m.StartScan(many.join(u',')).ok);
  // A list that was refused leaves the last good one.
  EXPECT_EQ(m.customStations().size(), 300u);
}

// The returned text is the data value in the chosen radix. The case of the hex digits is pinned
// too: lower case on the switch from decimal, upper case when hex is chosen again.
TEST(ManualFrame, Radix) {
  ManualFrameModel m;
  m.data = 255;
  EXPECT_EQ(m.ChangeRadix(1), QStringLiteral("255"));
  EXPECT_EQ(m.ChangeRadix(0), QStringLiteral("ff"));
  EXPECT_EQ(m.ChangeRadix(0), QStringLiteral("FF"));
  EXPECT_EQ(m.ChangeRadix(7), QStringLiteral("FF"));  // other values count as 0
}

// Milliseconds are padded with spaces to three places, not with zeros as the other parts are: 42
// gives " 42", and the 6 used in the log tests gives "  6".
TEST(ManualFrame, TimeStamp) {
  const QDateTime t(QDate(2024, 3, 9), QTime(7, 5, 4, 42));
  EXPECT_EQ(ManualFrameModel::TimeStamp(t), QStringLiteral("[2024-03-09 07:05:04: 42] Send  >   "));
}

class ManualFrameLogTest : public commdlgtest::CloudDlgTest {
 protected:
  // Register 0x0001 gets a value that shows up in a logged reply as 12 34. The base set-up runs
  // first, since the drive is added to what it prepares.
  void SetUp() override {
    CloudDlgTest::SetUp();
    DriveAt(1, 100).SetRegister(0x0001, 0x1234);
  }
  // One frame as the dialog sends and logs it.
  QString Line(ManualFrameModel& m, uint8_t station) {
    // A fixed time makes the whole log line comparable as text.
    const QString stamp = ManualFrameModel::TimeStamp(QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5, 6)));
    comm::RegisterOps ops(*tunnel_, ManualFrameModel::SendOptions());
    const comm::OpResult r =
        m.function == 1 ? ops.SendManualWriteFrame(m.address >> 8, m.address & 0xFF, m.data >> 8, m.data & 0xFF, station)
                        : ops.SendManualReadFrame(m.address >> 8, m.address & 0xFF, m.data >> 8, m.data & 0xFF, station);
    // Read once, so that the line's format and both buffer snapshots go by the same protocol. The
    // snapshots are taken after the send, when the buffers hold this exchange.
    const uint8_t protocol = g_ProtocolMode.load();
    result_ = r.code;
    return comm::ManualLogLine(ManualFrameModel::LogHead(stamp, r), protocol, r.code, comm::TxBufferSnapshot(protocol, 8),
                               comm::RxBufferSnapshot(protocol, m.ReplyLength()));
  }
  // Result code of the last Line call; it starts at -1 so that a check for 0 cannot pass before a
  // frame was sent.
  int result_ = -1;
};

QString Hex(const std::vector<uint8_t>& b) { return comm::HexText(b); }

TEST_F(ManualFrameLogTest, RtuReadAnsweredAndUnanswered) {
  ManualFrameModel m;
  m.address = 0x0001;
  m.data = 2;
  const auto request = BuildRtuFrame(MakeRequestPayload(1, 3, 0x0001, 2));
  // Station, function, byte count 4 (two registers of two bytes), then 0x1234 and the next
  // register's 0; the CRC is appended below.
  const uint8_t reply[] = {0x01, 0x03, 0x04, 0x12, 0x34, 0x00, 0x00};
  EXPECT_EQ(Line(m, 1), QStringLiteral("[2024-01-02 03:04:05:  6] Send  >   ") +
                            Hex(std::vector<uint8_t>(request.begin(), request.end())) + QStringLiteral("  ----->  ") +
                            Hex(AppendRtuCrc(reply, sizeof reply)) + QStringLiteral("\r\n"));
  EXPECT_EQ(result_, 0);
  // Station 9 has no drive: no answer.
  const auto request9 = BuildRtuFrame(MakeRequestPayload(9, 3, 0x0001, 2));
  // The request is logged even when the exchange fails; only the reply's part is replaced by the
  // text.
  EXPECT_EQ(Line(m, 9), QStringLiteral("[2024-01-02 03:04:05:  6] Send  >   ") +
                            Hex(std::vector<uint8_t>(request9.begin(), request9.end())) +
                            QStringLiteral("  ----->  No response!\r\n"));
  EXPECT_NE(result_, 0);
}

TEST_F(ManualFrameLogTest, AsciiWriteAndTcp) {
  ManualFrameModel m;
  m.function = 1;
  m.address = 0x0002;
  m.data = 0x0010;
  // Set before Line, which takes the protocol from this global.
  g_ProtocolMode = 0;
  const QString line = Line(m, 1);
  EXPECT_EQ(result_, 0);
  // ":" + the request's digits + LRC + "/x0D/x0A", then the 6 reply bytes and the two LRC digits' values.
  const QRegularExpression re(QStringLiteral(
      "^\\[2024-01-02 03:04:05:  6\\] Send  >   :010600020010E7/x0D/x0A  ----->  010600020010([0-9A-F]{4})\\r\\n$"));
  EXPECT_TRUE(re.match(line).hasMatch()) << line.toStdString();
  // The LRC is the two's complement of the byte sum: 01+06+00+02+00+10 is 19, which gives E7.
  EXPECT_EQ(line.right(6), QStringLiteral("0E07\r\n"));  // LRC E7 as the digit values 0E and 07

  // In this mode the line has another form: no time stamp at its head and no arrow before a reply.
  g_ProtocolMode = 2;
  m.function = 0;
  const QString tcp = Line(m, 1);
  EXPECT_TRUE(tcp.startsWith(QStringLiteral("Send> "))) << tcp.toStdString();
  EXPECT_TRUE(tcp.endsWith(QStringLiteral("\r\n")));
  EXPECT_EQ(tcp.indexOf(QStringLiteral("----->")), -1);
}

TEST_F(ManualFrameLogTest, OnlyTheDialogsOptionKeepsTheLrcDigitsOfAnAsciiReply) {
  g_ProtocolMode = 0;
  const std::vector<uint8_t> decoded = {0x01, 0x06, 0x00, 0x02, 0x00, 0x10};
  struct Case {
    comm::OpOptions options;
    // The receive buffer's first 8 bytes: six decoded ones, then the places of the two LRC digits,
    // which read 0 without the option.
    std::vector<uint8_t> kept;
  } cases[] = {
      {comm::OpOptions{}, {0x01, 0x06, 0x00, 0x02, 0x00, 0x10, 0x00, 0x00}},
      {ManualFrameModel::SendOptions(), {0x01, 0x06, 0x00, 0x02, 0x00, 0x10, 0x0E, 0x07}},
  };
  for (const Case& c : cases) {
    comm::RegisterOps ops(*tunnel_, c.options);
    const comm::OpResult r = ops.SendManualWriteFrame(0x00, 0x02, 0x00, 0x10, 1);
    ASSERT_EQ(r.code, 0);
    EXPECT_EQ(r.reply, decoded) << "the result holds the decoded reply either way";
    EXPECT_EQ(comm::RxBufferSnapshot(0, 8), c.kept) << c.options.keepAsciiLrc;
  }
  // Operations without the dialog's option keep nothing more.
  comm::RegisterOps plain(*tunnel_);
  // Runs right after the case that left 0E 07 in the buffer, so the zeros also show that digits
  // kept by an earlier operation do not linger.
  ASSERT_EQ(plain.SendManualWriteFrame(0x00, 0x02, 0x00, 0x10, 1).code, 0);
  EXPECT_EQ(comm::RxBufferSnapshot(0, 8), cases[0].kept);
}

}  // namespace
