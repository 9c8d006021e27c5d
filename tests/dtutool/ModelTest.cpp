// The dialogs' models against the simulated DTU: reading into the fields,
// writing them back, rebooting, the operation password, connecting.
#include "dtusim/DtuSim.h"
#include "dtutool/core/DtuConnector.h"
#include "dtutool/core/DtuGlobals.h"
#include "dtutool/core/DtuIdModel.h"
#include "dtutool/core/TessfigModel.h"
#include "dtutool/LinkWaits.h"
#include "platform/MessageService.h"
#include "support/TempDir.h"

#include <QFile>
#include <QSignalSpy>
#include <QTimer>

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

using Bytes = std::vector<uint8_t>;
using dtu::CTessfigModel;
using dtusim::Fault;
using dtutest::kLongWaitMs;
using dtutest::Patient;

namespace {

QString Path(const dtusim::DtuSim& sim) { return QString::fromStdString(sim.slavePath()); }

// A read reply with chosen fields, the rest as the simulated DTU holds them.
Bytes ReadReplyBytes(uint8_t model, uint8_t workMode, uint8_t ipMode, uint8_t baudIndex, uint8_t transfer,
            const std::string& account = "", const std::string& password = "") {
  Bytes c = {0x55, 0xBB, model, 1, 2, workMode, ipMode, 10, 1, 2, 3, 255, 255, 255, 0, 10, 1, 2, 254};
  for (char ch : std::string("ID000001")) c.push_back(static_cast<uint8_t>(ch));
  for (char ch : std::string("111111")) c.push_back(static_cast<uint8_t>(ch));
  c.insert(c.end(), {baudIndex, 1, 2, transfer, 8});
  if (model == 1) {
    // The length goes out as one byte, so a text must stay within 255 characters.
    c.push_back(static_cast<uint8_t>(account.size()));
    c.insert(c.end(), account.begin(), account.end());
    c.push_back(static_cast<uint8_t>(password.size()));
    c.insert(c.end(), password.begin(), password.end());
  }
  return dtusim::Frame(c);
}

// Holds a dialog model whose link is open on the simulated DTU and marked as connected. The model
// keeps a reference to the link, so the link is declared before it and outlives it.
class DtuModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_ToolLanguage = 0;
    // Set before InitDialog, which opens the start-up port named here.
    qputenv("TESSFIG_PORT", sim.slavePath().c_str());
    model.InitDialog();
    link.Close();  // whatever the start-up port was
    // A read opens the port again by this name, so it has to name the simulator's port even though
    // the link is opened directly below.
    g_DtuComPortName = Path(sim);
    ASSERT_TRUE(link.Open(g_DtuComPortName));
    link.SetTimingAdjust(Patient);
    // Set by hand, as no handshake is made here; without it reads, writes and reboots are refused.
    g_DtuConnected = 1;
  }
  void TearDown() override { g_ToolLanguage = 0; }
  // A fault without an answer runs into the table's waits; any other gets
  // its answer however long the simulator takes.
  void SetFault(Fault f) {
    sim.SetFault(f);
    link.SetTimingAdjust(f == Fault::NoAnswer ? CDtuLink::TimingAdjust() : Patient);
  }

  // The payload of the last write the DTU received.
  Bytes LastWrite() {
    // Searched from the newest request back. A write starts with 0x55 0xAA and the model, and ends
    // in two check bytes; what lies between is the payload. More than five bytes means that there
    // is one. The result is empty if no write was logged.
    const auto r = sim.requests();
    for (auto it = r.rbegin(); it != r.rend(); ++it)
      if (it->size() > 5 && (*it)[0] == 0x55 && (*it)[1] == 0xAA) return Bytes(it->begin() + 3, it->end() - 2);
    return {};
  }

  dtusim::DtuSim sim;
  CDtuLink link;
  CTessfigModel model{link};
  msg::MessageRecorder messages;
};

}  // namespace

TEST_F(DtuModelTest, StartValues) {
  EXPECT_EQ(model.transfer.Text(), QStringLiteral("RTU"));
  EXPECT_EQ(model.parity.Text(), QStringLiteral("无校验"));
  EXPECT_EQ(model.baud.Text(), QStringLiteral("9600"));
  EXPECT_EQ(model.dataBits.Text(), QStringLiteral("8"));
  EXPECT_EQ(model.stopBits.Text(), QStringLiteral("1"));
  EXPECT_EQ(model.ipMode.Text(), QStringLiteral("静态"));
  // The work modes are named after the model of the DTU, so both entries stay blank until one has
  // been read.
  EXPECT_EQ(model.workMode.items, (QStringList{QString(), QString()}));
  EXPECT_EQ(model.ip, QStringLiteral("192.168.1.100"));
  EXPECT_EQ(model.mask, QStringLiteral("255.255.255.0"));
  EXPECT_EQ(model.gateway, QStringLiteral("192.168.1.1"));
  EXPECT_TRUE(model.IpFieldsVisible());
  EXPECT_TRUE(model.deviceModel.isEmpty());
  EXPECT_EQ(messages.count(), 0u);  // a failed start-up open says nothing
}

TEST_F(DtuModelTest, ReadFillsTheFields) {
  int changed = 0;
  // Called from within OnRead, so the count seen here is the one at the moment the fields are
  // filled.
  model.FieldsChanged = [&] {
    ++changed;
    EXPECT_EQ(messages.count(), 0u);  // the fields show before the message
  };
  model.OnRead();
  ASSERT_EQ(messages.count(), 1u);
  EXPECT_EQ(messages.last().text, QStringLiteral("参数读取成功！"));
  EXPECT_EQ(messages.last().caption, QStringLiteral("提示"));
  EXPECT_EQ(changed, 1);
  EXPECT_EQ(model.deviceModel, QStringLiteral("LW9-W"));
  EXPECT_EQ(model.dtuId, QStringLiteral("DTU00017"));
  EXPECT_EQ(model.operationPassword, QStringLiteral("123456"));
  EXPECT_EQ(model.firmware, QStringLiteral("1.02"));
  EXPECT_EQ(model.workMode.items, (QStringList{QStringLiteral("WIFI"), QStringLiteral("RJ45")}));
  EXPECT_EQ(model.workMode.Text(), QStringLiteral("WIFI"));
  EXPECT_EQ(model.ip, QStringLiteral("192.168.0.50"));
  EXPECT_EQ(model.gateway, QStringLiteral("192.168.0.1"));
  EXPECT_EQ(model.wifiAccount, QStringLiteral("plant-ap"));
  EXPECT_EQ(model.wifiPassword, QStringLiteral("secret12"));
  // The WiFi model offers no TCP; the decoding cases show it for the 4G model.
  EXPECT_EQ(model.transfer.items, (QStringList{QStringLiteral("ASCII"), QStringLiteral("RTU")}));
  EXPECT_EQ(model.transfer.Text(), QStringLiteral("RTU"));
  // Kept for later requests, which carry the model in their third byte.
  EXPECT_EQ(g_DtuModel.load(), 1);
}

// Takes readouts straight into the fields, without the link. Values outside a list fall back: work
// modes 0 and 3 to the first entry, transfer 4 to RTU, baud index 7 to 9600. Transfer 3 is TCP on
// the 4G model and RTU on the WiFi model.
TEST_F(DtuModelTest, DecodingCases) {
  struct Case {
    const char* name;
    Bytes reply;
    QString deviceModel;
    QString work;
    QString transfer;
    QString baud;
    bool ipVisible;
    uint32_t baudRate;
  } cases[] = {
      {"work mode 0", ReadReplyBytes(2, 0, 1, 3, 2), "LW9-GS", "GPRS", "RTU", "9600", true, 9600},
      {"work mode 3", ReadReplyBytes(2, 3, 1, 3, 2), "LW9-GS", "GPRS", "RTU", "9600", true, 9600},
      {"work mode 2", ReadReplyBytes(2, 2, 1, 3, 2), "LW9-GS", "RJ45", "RTU", "9600", true, 9600},
      {"ip dynamic", ReadReplyBytes(2, 1, 2, 3, 2), "LW9-GS", "GPRS", "RTU", "9600", false, 9600},
      {"4G TCP", ReadReplyBytes(3, 2, 1, 3, 3), "LW9-4G", "4G", "TCP", "9600", true, 9600},
      {"4G transfer 4", ReadReplyBytes(3, 1, 1, 3, 4), "LW9-4G", "4G", "RTU", "9600", true, 9600},
      {"4G ASCII", ReadReplyBytes(3, 1, 1, 3, 1), "LW9-4G", "4G", "ASCII", "9600", true, 9600},
      {"WiFi TCP", ReadReplyBytes(1, 1, 1, 3, 3, "a", "b"), "LW9-W", "WIFI", "RTU", "9600", true, 9600},
      {"baud 1200", ReadReplyBytes(2, 1, 1, 0, 2), "LW9-GS", "GPRS", "RTU", "1200", true, 1200},
      {"baud 57600", ReadReplyBytes(2, 1, 1, 6, 2), "LW9-GS", "GPRS", "RTU", "57600", true, 57600},
      {"baud index 7", ReadReplyBytes(2, 1, 1, 7, 2), "LW9-GS", "GPRS", "RTU", "9600", true, 9600},
      {"unknown model", ReadReplyBytes(9, 1, 1, 3, 2), "未识别", "", "RTU", "9600", true, 9600},
  };
  // One model object takes all cases in turn, so each also has to replace what the one before it
  // left.
  for (const Case& c : cases) {
    const auto r = dtu::DecodeReadReply(c.reply);
    ASSERT_TRUE(r) << c.name;
    model.ApplyReadout(*r);
    EXPECT_EQ(model.deviceModel, c.deviceModel) << c.name;
    EXPECT_EQ(model.workMode.Text(), c.work) << c.name;
    EXPECT_EQ(model.transfer.Text(), c.transfer) << c.name;
    EXPECT_EQ(model.baud.Text(), c.baud) << c.name;
    EXPECT_EQ(model.IpFieldsVisible(), c.ipVisible) << c.name;
    // The rate is kept as a number besides the list's text, and has to follow the same fallback.
    EXPECT_EQ(g_DtuBaudRate.load(), c.baudRate) << c.name;
    // ReadReplyBytes sends the same parity byte for every case, so the text is the same
    // throughout.
    EXPECT_EQ(model.parity.Text(), QStringLiteral("偶校验")) << c.name;
  }
  // Left by the last case, the unknown model: its work modes turn blank again and do not keep the
  // names of the model before.
  EXPECT_EQ(model.workMode.items, (QStringList{QString(), QString()}));
}

TEST_F(DtuModelTest, EmptyWifiTextsKeepWhatTheEditsHeld) {
  model.wifiAccount = QStringLiteral("kept");
  model.wifiPassword = QStringLiteral("old");
  // The account comes with length 0 and leaves its field alone; the password comes with three
  // characters and replaces the old one.
  model.ApplyReadout(*dtu::DecodeReadReply(ReadReplyBytes(1, 1, 1, 3, 2, "", "new")));
  EXPECT_EQ(model.wifiAccount, QStringLiteral("kept"));
  EXPECT_EQ(model.wifiPassword, QStringLiteral("new"));
}

// The connection is checked before the lock is asked for. The test holds the lock during the call,
// so the message below can only come from that earlier check.
TEST_F(DtuModelTest, ReadRefusedWhileNotConnectedTakesNoLock) {
  g_DtuConnected = 0;
  std::unique_lock held(link.m_Lock);  // a read that waited for it would fail after 1 s
  model.OnRead();
  ASSERT_EQ(messages.count(), 1u);
  EXPECT_EQ(messages.last().text, QStringLiteral("请连接DTU！"));
  EXPECT_EQ(sim.requestCount(), 0u);
}

TEST_F(DtuModelTest, FailedReadChangesNothing) {
  // A good read first, so that the fields hold values a failed one could spoil.
  model.OnRead();
  const QString id = model.dtuId;
  const QString ip = model.ip;
  messages.Clear();
  sim.SetFault(Fault::WrongLength);
  int changed = 0;
  model.FieldsChanged = [&] { ++changed; };
  // The DTU now holds another ID and address, so any part of the damaged reply that was taken over
  // would show.
  dtusim::Settings s = sim.settings();
  s.id = "OTHER001";
  s.ip[3] = 99;
  sim.SetSettings(s);
  model.OnRead();
  ASSERT_EQ(messages.count(), 1u);
  EXPECT_EQ(messages.last().text, QStringLiteral("通讯错误，请检查！"));
  EXPECT_EQ(model.dtuId, id);
  EXPECT_EQ(model.ip, ip);
  EXPECT_EQ(changed, 0);
}

// The fixture's link is already open, yet the read opens the port anew by its name. The open
// reports its own reason first, the read adds its general error, and the connection counts as
// lost.
TEST_F(DtuModelTest, ReadWhoseReopenFailsReportsBoth) {
  g_DtuComPortName = QStringLiteral("/dev/no-such-dtu-port");
  model.OnRead();
  EXPECT_EQ(messages.texts(), (QStringList{QStringLiteral("指定的通讯口不存在"), QStringLiteral("通讯错误，请检查！")}));
  EXPECT_EQ(g_DtuConnected.load(), 0);
}

// The same read as OnRead, but the outcome is returned and not shown, whether it succeeds or
// fails.
TEST_F(DtuModelTest, ReadAfterConnectIsSilent) {
  EXPECT_TRUE(model.ReadAfterConnect());
  EXPECT_EQ(messages.count(), 0u);
  EXPECT_EQ(model.deviceModel, QStringLiteral("LW9-W"));
  SetFault(Fault::NoAnswer);
  EXPECT_FALSE(model.ReadAfterConnect());
  EXPECT_EQ(messages.count(), 0u);
}

// Reading and writing use different conversions between the DTU's codes and the lists' entries.
// Sending back unchanged what was read proves that the two agree. ID and operation password are
// not compared, as the write does not carry them.
TEST_F(DtuModelTest, ReadThenWriteBackLeavesTheDtuAsItWas) {
  const dtusim::Settings before = sim.settings();
  model.OnRead();
  model.OnWrite();
  EXPECT_EQ(messages.last().text, QStringLiteral("参数设置成功,重启DTU生效！"));
  const dtusim::Settings after = sim.settings();
  EXPECT_EQ(after.workMode, before.workMode);
  EXPECT_EQ(Bytes(after.ip, after.ip + 4), Bytes(before.ip, before.ip + 4));
  EXPECT_EQ(Bytes(after.mask, after.mask + 4), Bytes(before.mask, before.mask + 4));
  EXPECT_EQ(after.baudIndex, before.baudIndex);
  EXPECT_EQ(after.parity, before.parity);
  EXPECT_EQ(after.transferMode, before.transferMode);
  EXPECT_EQ(after.wifiAccount, before.wifiAccount);
  EXPECT_EQ(after.wifiPassword, before.wifiPassword);
}

TEST_F(DtuModelTest, WriteSendsTheDialogsFields) {
  model.OnRead();
  model.workMode.Select(1);
  model.ipMode.Select(1);  // dynamic: the hidden IP fields are still sent
  model.ip = QStringLiteral("10.20.30.40");
  model.mask = QStringLiteral("255.0.0.0");
  model.gateway = QStringLiteral("10.0.0.1");
  model.baud.Select(5);
  model.stopBits.Select(1);
  model.parity.Select(1);
  model.dataBits.Select(0);
  model.transfer.Select(0);
  model.wifiAccount = QStringLiteral("net");
  model.wifiPassword = QStringLiteral("k1");
  model.OnWrite();
  // Entry 1 of the work and IP modes goes out as 2 and entry 0 of the transfer as 1, while the
  // baud list sends its index, 5. Entry 0 of the data bits is sent as the number 7. The texts
  // follow, each behind its length: 3 and "net", 2 and "k1".
  EXPECT_EQ(LastWrite(), (Bytes{2, 2, 10, 20, 30, 40, 255, 0, 0, 0, 10, 0, 0, 1, 5, 2, 1, 1, 7, 3, 'n', 'e', 't', 2,
                               'k', '1'}));
}

TEST_F(DtuModelTest, WriteOfTheWifiModelWithEmptyTexts) {
  model.OnRead();
  model.wifiAccount.clear();
  model.wifiPassword.clear();
  model.OnWrite();
  const Bytes p = LastWrite();
  // 19 fixed bytes and two lengths of 0. Emptied texts are sent as empty, whereas an empty text in
  // a readout leaves the field as it was.
  ASSERT_EQ(p.size(), 21u);
  EXPECT_EQ(p[19], 0);
  EXPECT_EQ(p[20], 0);
}

TEST_F(DtuModelTest, WriteOfOtherModelsIgnoresTheWifiTexts) {
  for (uint8_t m : {2, 3}) {
    dtusim::Settings s;
    s.model = m;
    sim.SetSettings(s);
    model.OnRead();
    model.wifiAccount = QStringLiteral("ignored");
    model.OnWrite();
    // The fixed part alone: no texts and no length bytes for them either.
    EXPECT_EQ(LastWrite().size(), 19u) << int(m);
    EXPECT_EQ(messages.last().text, QStringLiteral("参数设置成功,重启DTU生效！"));
  }
}

TEST_F(DtuModelTest, TcpOnTheWifiModelIsWrittenAsRtu) {
  // Transfer 3 is TCP, which this model's list does not have, so the readout selects RTU.
  model.ApplyReadout(*dtu::DecodeReadReply(ReadReplyBytes(1, 1, 1, 3, 3, "a", "b")));
  model.OnWrite();
  const Bytes p = LastWrite();
  ASSERT_GE(p.size(), 19u);
  // Byte 17 is the transfer; 2 stands for RTU, so the 3 that was read is not sent back.
  EXPECT_EQ(p[17], 2);
}

TEST_F(DtuModelTest, WifiTextsBeyondTheirAreaAreNotSent) {
  model.OnRead();
  sim.ClearLog();
  model.wifiAccount = QString(30, QLatin1Char('a'));
  model.wifiPassword = QString(10, QLatin1Char('b'));
  // The two texts share 39 characters: 30 and 10 make 40, one too many, so the room left is -1.
  EXPECT_EQ(model.WifiRoomLeft(), -1);
  model.OnWrite();
  EXPECT_EQ(messages.last().text, QStringLiteral("WIFI账户和WIFI密码合计不能超过39个字符！"));
  // Refused before anything reaches the link.
  EXPECT_EQ(sim.requestCount(), 0u);
  model.wifiPassword.chop(1);
  EXPECT_EQ(model.WifiRoomLeft(), 0);
  model.OnWrite();
  // Exactly full is still sent: 19 fixed bytes, two lengths and 39 characters.
  EXPECT_EQ(LastWrite().size(), 60u);
}

TEST_F(DtuModelTest, WriteAndRebootMessages) {
  struct Case {
    int connected;
    Fault fault;
    QString zh;
    QString en;
  } writes[] = {
      {0, Fault::None, "请连接DTU！", "Please Connect With DTU!"},
      {1, Fault::None, "参数设置成功,重启DTU生效！", "Parameter settings successfully,Restart DTU effect!"},
      {1, Fault::NoAnswer, "通讯错误，请检查！", "Communication Error!"},
  };
  for (uint8_t lang : {0, 1}) {
    g_ToolLanguage = lang;
    for (const Case& c : writes) {
      // Set for each case, as the first one of every round leaves the flag at 0.
      g_DtuConnected = c.connected;
      SetFault(c.fault);
      model.OnWrite();
      EXPECT_EQ(messages.last().text, lang == 0 ? c.zh : c.en);
      // The busy mark has to be taken back on every way out, the refusal and the failed
      // transaction included.
      EXPECT_EQ(model.writeBusy, 0);
    }
  }
  Case reboots[] = {
      {0, Fault::None, "请连接DTU！", "Please Connect With DTU!"},
      {1, Fault::None, "DTU重启命令成功发送！", "DTU reboot command sent successfully!"},
      {1, Fault::Echo, "通讯错误，请检查！", "Communication Error!"},
  };
  for (uint8_t lang : {0, 1}) {
    g_ToolLanguage = lang;
    for (const Case& c : reboots) {
      // Cleared for each case so that the count below covers this reboot alone.
      sim.ClearLog();
      g_DtuConnected = c.connected;
      SetFault(c.fault);
      model.OnReboot();
      EXPECT_EQ(messages.last().text, lang == 0 ? c.zh : c.en);
      // None when refused, one when answered well, three when every attempt fails. The failing
      // case uses an echo, which is answered, so no request can be logged late and upset the
      // count.
      EXPECT_EQ(sim.requestCount(), c.connected == 0 ? 0u : c.fault == Fault::None ? 1u : 3u);
    }
  }
}

TEST_F(DtuModelTest, IpTexts) {
  EXPECT_EQ(dtu::ParseIpOctets(QStringLiteral("1.2.3.4")), (std::array<uint8_t, 4>{1, 2, 3, 4}));
  // An octet left blank reads as 0, so four parts are found here: 1, nothing, 3, nothing.
  EXPECT_EQ(dtu::ParseIpOctets(QStringLiteral("1..3.")), (std::array<uint8_t, 4>{1, 0, 3, 0}));
  // Values above 255, a fifth part and letters are refused as a whole; no octets come back.
  EXPECT_FALSE(dtu::ParseIpOctets(QStringLiteral("1.2.3.256")));
  EXPECT_FALSE(dtu::ParseIpOctets(QStringLiteral("1.2.3.4.5")));
  EXPECT_FALSE(dtu::ParseIpOctets(QStringLiteral("a.b.c.d")));
  const uint8_t id[] = {'A', 'B', 0, 'C'};
  // The text ends at the first zero byte, so the 'C' behind it is dropped although the length
  // covers it.
  EXPECT_EQ(dtu::BytesText(id, 4), QStringLiteral("AB"));
}

// --- Operation password --------------------------------------------------------

TEST_F(DtuModelTest, PasswordDialogStartsWithTheFactoryPassword) {
  dtu::CDtuIdModel pw(link);
  // Stale values, to show that InitDialog sets both the password and the busy mark anew.
  pw.password = QStringLiteral("999999");
  pw.busy = 1;
  pw.InitDialog();
  EXPECT_EQ(pw.password, QStringLiteral("123456"));
  EXPECT_EQ(pw.busy, 0);
}

TEST_F(DtuModelTest, SetPassword) {
  dtu::CDtuIdModel pw(link);
  pw.InitDialog();
  pw.password = QStringLiteral("246810");
  pw.SendPassword();
  EXPECT_EQ(messages.last().text, QStringLiteral("用户操作密码设置成功！"));
  // Read from the simulator itself, so the password was not only acknowledged but stored.
  EXPECT_EQ(sim.settings().password, "246810");
  EXPECT_EQ(pw.busy, 0);
}

TEST_F(DtuModelTest, PasswordRefusals) {
  dtu::CDtuIdModel pw(link);
  pw.InitDialog();
  // Too short, too long and empty; the last has six characters, so its length is right and only
  // the letter that is no digit can have it refused.
  const QString bad[] = {QStringLiteral("12345"), QStringLiteral("1234567"), QStringLiteral(""),
                         QStringLiteral("12345\u00e9")};
  for (const QString& p : bad) {
    pw.password = p;
    pw.SendPassword();
    EXPECT_EQ(messages.last().text, QStringLiteral("用户操作密码数据异常,请检查！")) << p.toStdString();
  }
  // Well formed, so the refusal that follows is due to the connection alone.
  pw.password = QStringLiteral("123123");
  g_DtuConnected = 0;
  pw.SendPassword();
  EXPECT_EQ(messages.last().text, QStringLiteral("请连接DTU！"));
  // Counts over all the tries so far: neither a malformed password nor a missing connection sends
  // anything.
  EXPECT_EQ(sim.requestCount(), 0u);
  g_DtuConnected = 1;
  // A good frame whose third byte does not confirm the command. It counts as a failed attempt, so
  // the link tries three times before the error is shown.
  sim.SetReplyOverride([](const Bytes&) { return dtusim::Frame({0x55, 0xEE, 0x02}); });
  pw.SendPassword();
  EXPECT_EQ(messages.last().text, QStringLiteral("通讯错误，请检查！"));
  EXPECT_EQ(sim.requestCount(), 3u);
  EXPECT_EQ(sim.settings().password, "123456");
}

TEST(DtuFactoryPassword, FromConfigOrDefault) {
  testsupport::TempDir dir;
  const QString ini = QString::fromStdString(dir.file("config.ini"));
  // The file does not exist yet, so the default applies.
  EXPECT_EQ(dtu::DtuFactoryOperationPassword(ini), QStringLiteral("123456"));
  struct Case {
    const char* value;
    // Only six digits are accepted, with blanks around them removed; five digits or letters give
    // the default.
    const char* expected;
  } cases[] = {{"888888", "888888"}, {"12345", "123456"}, {"abcdef", "123456"}, {" 000001 ", "000001"}};
  for (const Case& c : cases) {
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(QByteArray("[Drive]\nDtuFactoryPassword=") + c.value + "\n");
    // Closing writes out the buffered text; the function opens the file by its path and would
    // otherwise find it incomplete.
    f.close();
    EXPECT_EQ(dtu::DtuFactoryOperationPassword(ini), QString::fromLatin1(c.expected)) << c.value;
  }
}

// --- Connecting --------------------------------------------------------------------

TEST(DtuPorts, InitialSelection) {
  // The longer name stands first on purpose: "COM10" begins with "COM1" and is met first, so index
  // 0 is chosen although the exact name is at 1.
  const QStringList ports = {QStringLiteral("COM10"), QStringLiteral("COM1")};
  EXPECT_EQ(dtu::InitialPortIndex(ports, QStringLiteral("COM1")), 0);  // prefix match
  // Case does not matter.
  EXPECT_EQ(dtu::InitialPortIndex(ports, QStringLiteral("com1")), 0);
  EXPECT_EQ(dtu::InitialPortIndex({QStringLiteral("/dev/ttyUSB1"), QStringLiteral("/dev/ttyS0")},
                                  QStringLiteral("/dev/ttyS0")),
            1);
  // A port that is not in the list selects the first entry; an empty list has nothing to select
  // and gives -1.
  EXPECT_EQ(dtu::InitialPortIndex(ports, QStringLiteral("/dev/gone")), 0);
  EXPECT_EQ(dtu::InitialPortIndex({}, QStringLiteral("COM1")), -1);
}

TEST(DtuPorts, TheStartedPortStandsFirstOnce) {
  const QString pts = QStringLiteral("/dev/pts/4"), usb = QStringLiteral("/dev/ttyUSB0"),
                s0 = QStringLiteral("/dev/ttyS0");
  struct Case {
    QStringList machine;
    QString started;
    QStringList items;
  } cases[] = {
      {{s0, usb}, {}, {s0, usb}},        // none given: the machine's list as it is
      {{s0, usb}, pts, {pts, s0, usb}},  // a pseudo-terminal the machine does not list
      {{s0, usb}, usb, {usb, s0}},       // a listed port moves to the front
      {{}, pts, {pts}},                  // no serial port on the machine
  };
  // The last case matters for a machine without ports: the started one is offered even when the
  // machine's own list is empty.
  for (const Case& c : cases) EXPECT_EQ(dtu::PortItems(c.machine, c.started), c.items) << c.started.toStdString();
}

// The link is left closed here, as DtuConnector::Begin opens it on the port it is given.
class DtuConnectorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetDtuGlobals();
    g_ToolLanguage = 0;
    link.SetTimingAdjust(Patient);
  }
  // Handshakes that get no answer run into the table's waits.
  void NoAnswer() {
    sim.SetFault(Fault::NoAnswer);
    // An empty adjustment leaves the table's waits as they are, so the three attempts end in a
    // time-out without the long waits of the fixture.
    link.SetTimingAdjust(nullptr);
  }
  dtusim::DtuSim sim;
  CDtuLink link;
  msg::MessageRecorder messages;
};

TEST_F(DtuConnectorTest, ConnectsOnAWorker) {
  dtusim::Settings s;
  s.model = 2;
  sim.SetSettings(s);
  dtu::DtuConnector c(link);
  // Watches the outcome, which carries the handshake's result code and then the model.
  QSignalSpy spy(&c, &dtu::DtuConnector::finished);
  ASSERT_EQ(c.Begin(Path(sim)), dtu::DtuConnector::Start::Started);
  EXPECT_EQ(g_DtuComPortName, Path(sim));
  EXPECT_EQ(c.Begin(Path(sim)), dtu::DtuConnector::Start::Busy);  // one worker at a time
  // Waiting runs the event loop, and the worker's outcome is delivered through it. Until then the
  // connector counts as running, or at least its outcome has not been handed over.
  ASSERT_TRUE(spy.wait(2 * kLongWaitMs));
  EXPECT_EQ(spy.at(0).at(0).toInt(), 0);
  EXPECT_EQ(spy.at(0).at(1).toInt(), 2);
  EXPECT_TRUE(c.succeeded());
  EXPECT_FALSE(c.IsRunning());
  EXPECT_EQ(g_DtuConnected.load(), 1);
  EXPECT_EQ(g_DtuModel.load(), 2);
  EXPECT_EQ(sim.requestCount(), 1u);
  EXPECT_EQ(messages.count(), 0u);  // the dialog says "连接成功！"
}

TEST_F(DtuConnectorTest, FailedHandshake) {
  // Marked as connected beforehand, to show that a failed handshake takes the mark back.
  g_DtuConnected = 1;
  NoAnswer();
  dtu::DtuConnector c(link);
  QSignalSpy spy(&c, &dtu::DtuConnector::finished);
  ASSERT_EQ(c.Begin(Path(sim)), dtu::DtuConnector::Start::Started);
  ASSERT_TRUE(spy.wait(2 * kLongWaitMs));
  EXPECT_EQ(spy.at(0).at(0).toInt(), dtu::kNoAnswer);
  EXPECT_EQ(g_DtuConnected.load(), 0);
  ASSERT_EQ(messages.count(), 1u);
  EXPECT_EQ(messages.last().text, QStringLiteral("通讯超时!请检查!"));
  // A bad check shows nothing.
  sim.SetFault(Fault::BadCrc);
  link.SetTimingAdjust(Patient);
  // The same connector can start again once its outcome has been delivered, on a link that was
  // already open.
  ASSERT_EQ(c.Begin(Path(sim)), dtu::DtuConnector::Start::Started);
  ASSERT_TRUE(spy.wait(2 * kLongWaitMs));
  EXPECT_EQ(spy.at(1).at(0).toInt(), dtu::kSendFailed);
  // Still the one message from the time-out above.
  EXPECT_EQ(messages.count(), 1u);
}

TEST_F(DtuConnectorTest, PortThatCannotOpenStartsNoWorker) {
  g_DtuConnected = 1;
  dtu::DtuConnector c(link);
  EXPECT_EQ(c.Begin(QStringLiteral("/dev/no-such-dtu-port")), dtu::DtuConnector::Start::OpenFailed);
  EXPECT_FALSE(c.IsRunning());
  // Differs from CDtuLink::OpenAndReport, which clears the mark when the open fails.
  EXPECT_EQ(g_DtuConnected.load(), 1);  // keeps its value
  EXPECT_FALSE(link.IsOpen());
  // An empty name is told apart from a port that fails to open.
  EXPECT_EQ(c.Begin(QString()), dtu::DtuConnector::Start::EmptyName);
}

TEST_F(DtuConnectorTest, CancelWhileTheHandshakeRuns) {
  // The DTU holds its answer to the first handshake (no handshake reply)
  // until the UI thread, waiting in Cancel, lets it go.
  struct Hold {
    std::mutex m;
    std::condition_variable cv;
    bool released = false;
    void Release() {
      {
        std::lock_guard lock(m);
        released = true;
      }
      cv.notify_all();
    }
    // Lets the simulator's answer go even if a fatal assertion leaves the test early; otherwise
    // its handler would wait for good.
    ~Hold() { Release(); }
  } hold;
  sim.SetReplyOverride([&](const Bytes&) -> std::optional<Bytes> {
    std::unique_lock lock(hold.m);
    hold.cv.wait(lock, [&] { return hold.released; });
    // Two bytes that make no valid reply, so this attempt fails and, without the cancel, a second
    // request would follow.
    return Bytes{0x01, 0x02};
  });
  g_DtuConnected = 1;
  dtu::DtuConnector c(link);
  QSignalSpy spy(&c, &dtu::DtuConnector::finished);
  ASSERT_EQ(c.Begin(Path(sim)), dtu::DtuConnector::Start::Started);
  // Makes sure the handshake is under way, so that Cancel meets a worker waiting for its answer
  // and not one yet to start.
  ASSERT_TRUE(sim.WaitForRequests(1, kLongWaitMs));
  // Due only once the event loop runs again, which first happens inside Cancel. The answer is thus
  // held until the cancel has begun, and the test also shows that Cancel keeps handling events
  // while it waits for the worker.
  QTimer::singleShot(0, [&] { hold.Release(); });
  c.Cancel();
  EXPECT_FALSE(c.IsRunning());
  EXPECT_EQ(sim.requestCount(), 1u);  // no attempt after the cancel
  EXPECT_EQ(g_DtuConnected.load(), 0);
  // Gives an outcome still queued its chance to arrive, so that the two counts of 0 mean
  // something.
  QCoreApplication::processEvents();
  EXPECT_EQ(spy.count(), 0);
  EXPECT_EQ(messages.count(), 0u);
}

TEST_F(DtuConnectorTest, DestroyedWhileTheWorkerRuns) {
  NoAnswer();
  {
    dtu::DtuConnector c(link);
    ASSERT_EQ(c.Begin(Path(sim)), dtu::DtuConnector::Start::Started);
    // The connector goes out of scope in the middle of a handshake, with the link and the
    // simulator still alive behind it.
    ASSERT_TRUE(sim.WaitForRequests(1, kLongWaitMs));
  }
  QCoreApplication::processEvents();  // the queued outcome goes nowhere
  EXPECT_EQ(messages.count(), 0u);
}
