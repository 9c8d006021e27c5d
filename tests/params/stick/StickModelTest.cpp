// The copy-stick page and the backup-and-restore dialog over the cloud
// stand-in with simulated drives, the stick's port on a pseudo-terminal and
// the built parameter database: settings while open and after, upload and
// download changing the simulated drive, the exact requests, every refusal
// with its message in both languages, files.
#include "params/stick/StickTestSupport.h"

#include "comm/CommSettings.h"
#include "core/AppGlobals.h"
#include "core/DeviceModels.h"
#include "core/RuntimeFlags.h"
#include "core/SystemSettings.h"
#include "platform/Sheet.h"
#include "project/CORVANProject.h"
#include "project/ProjectNames.h"
#include "support/DirectExchanges.h"

#include <QFile>

#include <condition_variable>
#include <optional>
#include <thread>

// The tests of this program run the copy stick's transfers on their main
// thread themselves; the page runs them on a worker.
VELMORA_TESTS_EXCHANGE_DIRECTLY();

namespace {

using stick::StickModel;
using Kind = stick::StickModel::Kind;

// Expected as the last message whenever opening the stick's port or probing it fails. The
// comparison is exact, so the mixed quote marks belong to the expected text.
const QString kReinsert = QStringLiteral(
    "请断开与设备的连接，重新插拔拷贝U盘，然后打开软件的'通信设置'窗口，在'COM口'"
    "栏选择拷贝U盘对应COM号后点击‘OK’，然后再打开"
    "此窗口进行尝试！");

// Helpers shared by the model tests. Most tests read the message list after each step, so the
// helpers that cause messages clear them themselves.
class StickModelTest : public sticktest::StickTest {
 protected:
  // The row whose code is `code`, or -1.
  static int RowOf(const StickModel& m, const QString& code) {
    for (std::size_t i = 0; i < m.rows().size(); ++i)
      if (m.rows()[i].code == code) return static_cast<int>(i);
    return -1;
  }
  // A model that has taken no data shows exactly 100 rows with blank code and value. Tests use
  // this to prove that a cancelled or unfinished transfer left the rows alone.
  static bool FreshRows(const StickModel& m) {
    if (m.rows().size() != 100) return false;
    for (const auto& r : m.rows())
      if (!r.code.isEmpty() || !r.value.isEmpty()) return false;
    return true;
  }
  // Writes a .par file of the rows and header words and imports it.
  void ImportPar(StickModel& m, const std::vector<stick::FileRow>& rows, const std::vector<uint16_t>& header) {
    // Each call overwrites the same file. An ASSERT that fails in here leaves only this helper,
    // not the calling test, so later failures in the test may stem from an import that never
    // happened. Clearing at the end drops the import's own success message, and the caller then
    // sees only what its next step says.
    const QString path = QString::fromStdString(dir_.file("in.par"));
    ASSERT_TRUE(stick::SaveStickParFile(path, rows, header).ok());
    ASSERT_TRUE(m.Import(path));
    ClearMessages();
  }
  // Ten words is the least a download accepts, and the drive type sits at index 1, where the
  // upload test also reads it.
  static std::vector<uint16_t> Header(uint16_t driveType) { return {3, driveType, 0, 0, 0, 0, 0, 0, 0, 0}; }
};

// ---- settings ----------------------------------------------------------------

TEST_F(StickModelTest, ThePageTakesTheStickSettingsAndGivesAllSixBack) {
  // Each of the six values differs from what the page sets on opening, for example 7 data bits
  // against 8 and 2 against 0 for parity, so a setting that is not swapped or not given back shows
  // up.
  g_StationAddress = 5;
  g_BaudRate = 19200;
  g_ParityIndex = 2;
  g_DataBits = 7;
  g_StopBits = 1;
  g_ProtocolMode = 0;
  auto m = Make(Kind::Page);
  ASSERT_TRUE(m->Open());
  EXPECT_EQ(g_StationAddress.load(), 1);
  EXPECT_EQ(g_BaudRate.load(), 9600u);
  EXPECT_EQ(g_ParityIndex.load(), 0);
  EXPECT_EQ(g_DataBits.load(), 8);
  EXPECT_EQ(g_StopBits.load(), 2);
  EXPECT_EQ(g_ProtocolMode.load(), 1);
  // A save meanwhile stores the project's own settings.
  const QString path = QString::fromStdString(dir_.file("p.vpj"));
  // The live globals hold the stick's values at this point, so the save has to take the ones put
  // aside at opening. The six are all different, which shows that C10 carries the protocol mode
  // (0), ahead of the data bits (7) and stop bits (1).
  ASSERT_TRUE(CZamrelDoc().OnSaveDocument(path));
  project::ProjectValues saved;
  ASSERT_EQ(CZamrelDoc::ReadFile(path, saved).status, project::LoadStatus::Loaded);
  EXPECT_EQ(saved.Integer(project::FieldId::C7), 5u);
  EXPECT_EQ(saved.Integer(project::FieldId::C8), 19200u);
  EXPECT_EQ(saved.Integer(project::FieldId::C9), 2u);
  EXPECT_EQ(saved.Integer(project::FieldId::C10), 0u);
  EXPECT_EQ(saved.Integer(project::FieldId::C11), 7u);
  EXPECT_EQ(saved.Integer(project::FieldId::C12), 1u);
  // Close alone gives the settings back; the model object still exists here.
  m->Close();
  EXPECT_EQ(g_StationAddress.load(), 5);
  EXPECT_EQ(g_BaudRate.load(), 19200u);
  EXPECT_EQ(g_ParityIndex.load(), 2);
  EXPECT_EQ(g_DataBits.load(), 7);
  EXPECT_EQ(g_StopBits.load(), 1);
  EXPECT_EQ(g_ProtocolMode.load(), 0);
  // After the page the save stores the live values again.
  g_BaudRate = 38400;
  ASSERT_TRUE(CZamrelDoc().OnSaveDocument(path));
  ASSERT_EQ(CZamrelDoc::ReadFile(path, saved).status, project::LoadStatus::Loaded);
  EXPECT_EQ(saved.Integer(project::FieldId::C8), 38400u);
  // Destroying a page that is already closed must not give the settings back again. The 38400 set
  // after Close is still expected below, where a second restore would bring back 19200.
  m.reset();
  // The dialog leaves the settings alone.
  auto d = Make(Kind::Dialog);
  ASSERT_TRUE(d->Open());
  EXPECT_EQ(g_BaudRate.load(), 38400u);
  EXPECT_TRUE(FreshRows(*d));
}

TEST_F(StickModelTest, TextsAndTitle) {
  auto m = Make(Kind::Page);
  m->Open();
  EXPECT_EQ(m->texts().size(), 30);
  EXPECT_EQ(m->Headings(), (QStringList{QStringLiteral("序号"), QStringLiteral("功能码"), QStringLiteral("数值")}));
  EXPECT_EQ(m->Title(), m->texts().value(0));
  m.reset();
  // The first page is destroyed before the project changes, so the new one reads its texts for the
  // new language when it opens.
  UseProject(100, 1, 1);
  m = Make(Kind::Page);
  m->Open();
  EXPECT_EQ(m->Headings(), (QStringList{QStringLiteral("SN"), QStringLiteral("Parameter"), QStringLiteral("Value")}));
  EXPECT_EQ(m->Title(), QStringLiteral("Copy stick operations"));
  // The title is worked out at each call, so the change shows on a page that is already open.
  g_RunMode = 0;
  EXPECT_EQ(m->Title(), QString());
}

// ---- upload and download -----------------------------------------------------

TEST_F(StickModelTest, PageUploadEditDownloadChangesTheDrive) {
  drivesim::Drive& drive = DriveAt(1, 100);
  // The register address is the group in the high byte and the number in the low byte: F112 gives
  // 0x01 and 12 = 0x0C. With two decimals a raw 29 is shown as "0.29".
  drive.SetRegister(0x010C, 29);  // F112, two decimals
  auto m = Make(Kind::Page);
  ASSERT_TRUE(m->Open());
  // Requests recorded so far are dropped, so the exact comparison below covers the upload alone.
  ClearLines();
  ASSERT_TRUE(sticktest::Upload(*m));
  EXPECT_EQ(runner_->seen.back().caption, QStringLiteral("参数上载"));
  EXPECT_EQ(runner_->seen.back().type, 4);
  EXPECT_EQ(Lines(),
            std::vector<std::string>{"POST /orvan/backupConf name=13800138000&dtuId=20240001&portId=1&filename="});
  EXPECT_TRUE(m->stickActive());
  // The stick is opened and probed once before the transfer runs, and it then counts as active.
  EXPECT_EQ(port_->opens, 1);
  EXPECT_EQ(port_->probes, 1);
  // Rows, addresses and values run in parallel: row i is written to addresses[i] with values[i].
  // An edit by row index relies on this order.
  EXPECT_EQ(m->rows().size(), m->image().addresses.size());
  EXPECT_GT(m->rows().size(), 150u);
  EXPECT_EQ(m->image().header.size(), 10u);
  EXPECT_EQ(m->image().header[1], 2500);
  const int f112 = RowOf(*m, QStringLiteral("F112"));
  ASSERT_GE(f112, 0);
  EXPECT_EQ(m->rows()[static_cast<std::size_t>(f112)].value, QStringLiteral("0.29"));
  // A sample is enough here. With more than 150 rows, a step of 41 compares at least the entries
  // 0, 41, 82 and 123 with the drive's registers.
  for (std::size_t i = 0; i < m->rows().size(); i += 41) {
    const uint16_t a = m->image().addresses[i];
    EXPECT_EQ(m->image().values[i], drive.Register(a)) << a;
  }
  EXPECT_EQ(Texts(), QStringList{QStringLiteral("参数备份成功！")});

  // Column 2 is the value column, after the serial number and the code. The text is turned into a
  // register value only at the download: "0.31" with two decimals becomes 31.
  m->SetRowText(f112, 2, QStringLiteral("0.31"));
  ClearMessages();
  ClearLines();
  ASSERT_TRUE(sticktest::Download(*m));
  EXPECT_EQ(drive.Register(0x010C), 31);
  EXPECT_EQ(runner_->seen.back().caption, QStringLiteral("参数下载"));
  EXPECT_EQ(runner_->seen.back().type, 3);
  // The download counts four bytes for each row, as much as one 16-bit address and one 16-bit
  // value take.
  EXPECT_EQ(m->image().byteCount, static_cast<int>(m->rows().size() * 4));
  ASSERT_EQ(Lines().size(), 1u);
  // Only the start of the request is compared, because the whole parameter set follows after
  // "csv=". Searching backwards from position 0 can match only at the very start.
  EXPECT_EQ(Lines()[0].rfind("POST /orvan/restore1 name=13800138000&dtuId=20240001&portId=1&csv=", 0), 0u);
  EXPECT_EQ(Texts(), QStringList{QStringLiteral("参数还原成功!")});
  // The stick stays active: no second probe.
  EXPECT_EQ(port_->probes, 1);
  // The port is opened again for each transfer, even though the probe is skipped while the stick
  // is active.
  EXPECT_EQ(port_->opens, 2);
}

// The cloud's servo backup carries the cam table and the built-in PLC
// program in use: their rows show, an edited cam word reaches the drive and
// the unchanged program is not loaded again.
TEST_F(StickModelTest, ServoImageCarriesTheCamTableAndPlcProgram) {
  UseProject(0, 2, 0);
  drivesim::Drive& drive = DriveAt(2, 0);
  // Registers 1200 and 1201 appear as the first two cam words and 3000 as the first program word.
  // The program word is shown as a plain decimal, so 0x1234 reads 4660.
  drive.SetRegister(1200, 100);
  drive.SetRegister(1201, 200);
  drive.SetRegister(3000, 0x1234);
  auto page = Make(Kind::Page);
  ASSERT_TRUE(page->Open());
  ASSERT_TRUE(sticktest::Upload(*page));
  // A missing row yields "(none)" instead of an index of -1, so the test fails with a readable
  // text rather than reading outside the rows.
  const auto value = [&](const char16_t* code) {
    const int row = RowOf(*page, QString::fromUtf16(code));
    return row < 0 ? QStringLiteral("(none)") : page->rows()[static_cast<std::size_t>(row)].value;
  };
  EXPECT_EQ(value(u"ECAM000"), QStringLiteral("100"));
  EXPECT_EQ(value(u"ECAM001"), QStringLiteral("200"));
  EXPECT_EQ(value(u"PLC000"), QStringLiteral("4660"));
  // This is the code shown for an address that has no name. None may appear, or the download would
  // refuse the whole image because of that row.
  for (const auto& r : page->rows()) EXPECT_NE(r.code, QStringLiteral("未识别"));
  page->SetRowText(RowOf(*page, QStringLiteral("ECAM001")), 2, QStringLiteral("250"));
  ClearLines();
  ASSERT_TRUE(sticktest::Download(*page));
  EXPECT_EQ(drive.Register(1201), 250);
  EXPECT_EQ(drive.Register(1200), 100);
  EXPECT_EQ(drive.Register(3000), 0x1234);
}

TEST_F(StickModelTest, ServoUploadShowsCompositeValuesAndDownloadsThem) {
  UseProject(0, 2, 1);
  drivesim::Drive& drive = DriveAt(2, 0);
  // The two bytes are separate values shown side by side: 0x0C is 12 and 0x22 is 34, which gives
  // "d 1234".
  drive.SetRegister(0x0001, 0x0C22);  // Po001, two-parameter
  drive.SetRegister(0x0071, 0xFFFF);  // Po113, signed
  auto page = Make(Kind::Page);
  ASSERT_TRUE(page->Open());
  ASSERT_TRUE(sticktest::Upload(*page));
  EXPECT_EQ(runner_->seen.back().caption, QStringLiteral("Parameter Upload"));
  EXPECT_EQ(page->rows()[static_cast<std::size_t>(RowOf(*page, QStringLiteral("Po001")))].value,
            QStringLiteral("d 1234"));
  // The page shows the raw word unsigned, so 0xFFFF reads 65535. The dialog further down shows the
  // same register as -1.
  EXPECT_EQ(page->rows()[static_cast<std::size_t>(RowOf(*page, QStringLiteral("Po113")))].value,
            QStringLiteral("65535"));
  for (const auto& r : page->rows()) EXPECT_NE(r.code, QStringLiteral("Unidentified"));
  // A space splits the two parts: 2 goes into the high byte and 3 into the low byte, giving
  // 0x0203.
  page->SetRowText(RowOf(*page, QStringLiteral("Po001")), 2, QStringLiteral("d 2 3"));
  ClearMessages();
  ASSERT_TRUE(sticktest::Download(*page));
  EXPECT_EQ(drive.Register(0x0001), 0x0203);
  EXPECT_EQ(runner_->seen.back().caption, QStringLiteral("Parameter Download"));
  EXPECT_EQ(Texts(), QStringList{QStringLiteral("Parameters restore successfully!")});
  // Closing the page disables the active stick: the port is opened once more.
  page.reset();
  EXPECT_EQ(port_->opens, 3);
  EXPECT_EQ(port_->disables, 1);

  // The dialog shows signed values signed and takes "-2" back.
  auto dlg = Make(Kind::Dialog);
  ASSERT_TRUE(dlg->Open());
  ASSERT_TRUE(sticktest::Upload(*dlg));
  EXPECT_EQ(runner_->seen.back().caption, QStringLiteral("Parameter Backup"));
  const int po113 = RowOf(*dlg, QStringLiteral("Po113"));
  EXPECT_EQ(dlg->rows()[static_cast<std::size_t>(po113)].value, QStringLiteral("-1"));
  // A negative text is stored as a 16-bit two's complement word, so -2 arrives in the drive as
  // 0xFFFE.
  dlg->SetRowText(po113, 2, QStringLiteral("-2"));
  ASSERT_TRUE(sticktest::Download(*dlg));
  EXPECT_EQ(runner_->seen.back().caption, QStringLiteral("Parameter Restore"));
  EXPECT_EQ(drive.Register(0x0071), 0xFFFE);
  // The dialog never touches the stick's port.
  EXPECT_EQ(port_->opens, 3);
}

TEST_F(StickModelTest, DialogWritesUpperCaseGroupsAndKeepsItsModel) {
  drivesim::Drive& drive = DriveAt(1, 100);
  // Group A and number 34 (0x22) make the address 0x0A22.
  drive.SetRegister(0x0A22, 2);  // FA34
  auto m = Make(Kind::Dialog);
  ASSERT_TRUE(m->Open());
  ASSERT_TRUE(sticktest::Upload(*m));
  EXPECT_EQ(runner_->seen.back().caption, QStringLiteral("参数备份"));
  EXPECT_GE(RowOf(*m, QStringLiteral("FA34")), 0);
  EXPECT_EQ(RowOf(*m, QStringLiteral("Fa34")), -1);
  ClearMessages();
  // Data of another drive type: refused naming it, nothing sent, the project stays.
  ImportPar(*m, {{QStringLiteral("F100"), QStringLiteral("1")}}, Header(2500));
  // The project changes after the import while the model stays open, so the match has to be
  // checked at the download and not when the data is read. The dialog refuses where the page could
  // follow the drive type, so the project's model must still be 101 afterwards.
  commdlgtest::UseProject(101, 1);
  ClearLines();
  EXPECT_FALSE(sticktest::Download(*m));
  EXPECT_EQ(Texts(), QStringList{QStringLiteral("数据和工程类型不匹配！当前数据属于QX71,请选择相应工程进行匹配！")});
  EXPECT_EQ(g_DeviceModelCode.load(), 101);
  EXPECT_TRUE(Lines().empty());
  ClearMessages();
  ImportPar(*m, {{QStringLiteral("F100"), QStringLiteral("1")}}, Header(1500));
  EXPECT_FALSE(sticktest::Download(*m));
  EXPECT_EQ(Texts(), QStringList{QStringLiteral("数据和工程类型不匹配！当前数据属于QX71,请选择相应工程进行匹配！")});
}

TEST_F(StickModelTest, ClosingTheTransferDialogWithoutATransferChangesNothing) {
  DriveAt(1, 100);
  // The runner now records the transfer dialog but ends it without starting anything, as when a
  // user closes it at once.
  runner_->start = false;
  for (Kind kind : {Kind::Page, Kind::Dialog}) {
    auto m = Make(kind);
    ASSERT_TRUE(m->Open());
    EXPECT_FALSE(sticktest::Upload(*m));
    EXPECT_TRUE(FreshRows(*m));
    // The header has to stay empty as well. A header left behind would let a later download pass
    // the completeness check without any uploaded data.
    EXPECT_TRUE(m->image().header.empty());
  }
  EXPECT_TRUE(Lines().empty());
}

// A model-104 project takes any first code; a servo project no "F" code; an
// inverter project of another model no code without "F".
TEST_F(StickModelTest, FirstCodeMustFitTheProject) {
  struct Case {
    uint16_t model;
    uint16_t driveType;
    const char* first;
    bool typeRefused;
  };
  // typeRefused marks the cases that must be stopped by the type message. The others have to be
  // refused with some other message.
  const Case cases[] = {{0, 11000, "F105", true},    {0, 11000, "f105", true},   {100, 2500, "Po001", true},
                        {104, 3600, "Po001", false}, {104, 3600, "F105", false}, {103, 3200, "x", false},
                        {0, 11000, "Po001", false},  {100, 2500, "F105", false}};
  for (const Case& c : cases) {
    UseProject(c.model, 1);
    auto m = Make(Kind::Dialog);
    m->Open();
    // The value "abc" is no number, so no case can reach the runner. Which message comes up then
    // tells which check stopped it, and it shows that the type check runs before the values are
    // converted.
    ImportPar(*m, {{QString::fromLatin1(c.first), QStringLiteral("abc")}}, Header(c.driveType));
    EXPECT_FALSE(sticktest::Download(*m));
    const QString typeMessage = QStringLiteral("当前数据与工程类型不匹配，请检查！");
    // This must stop the test when there is no message, because the next line reads the first one.
    ASSERT_EQ(Shown(), 1u) << c.model << c.first;
    EXPECT_EQ(Texts()[0] == typeMessage, c.typeRefused) << c.model << " " << c.first << " " << Texts()[0].toStdString();
    EXPECT_TRUE(runner_->seen.empty());
  }
}

TEST_F(StickModelTest, DownloadRefusalsSendNothing) {
  DriveAt(1, 100);
  auto m = Make(Kind::Page);
  ASSERT_TRUE(m->Open());
  // A fresh page.
  EXPECT_FALSE(sticktest::Download(*m));
  EXPECT_EQ(Texts(), QStringList{QStringLiteral("数据为空,请上载或导入数据！")});
  // Fewer than ten header words.
  ClearMessages();
  // Code and value are valid here, so the refusal can only come from the header. The page has none
  // of its own yet to fall back on.
  ImportPar(*m, {{QStringLiteral("F112"), QStringLiteral("1")}}, {});
  EXPECT_FALSE(sticktest::Download(*m));
  EXPECT_EQ(Texts(), QStringList{QStringLiteral("数据不完整,请重新上载或导入数据！")});
  // A value that is no number, one out of range, a code of no register.
  struct Case {
    const char16_t* code;
    const char16_t* value;
    const char16_t* zh;
    const char16_t* en;
  };
  // The limits are those of a 16-bit word after scaling by 100: 655.36 becomes 65536, one above
  // 65535, and -327.69 becomes -32769, one below -32768. Rows are counted from 1 in the message,
  // and the valid F100 takes row 1, so the bad code is in row 2.
  const Case cases[] = {
      {u"F112", u"abc", u"F112设定值超限,请检查！", u"Set value overruns, check again!F112"},
      {u"F112", u"655.36", u"F112设定值超限,请检查！", u"Set value overruns, check again!F112"},
      {u"F112", u"-327.69", u"F112设定值超限,请检查！", u"Set value overruns, check again!F112"},
      {u"未识别", u"1", u"第2行功能码无法识别,请检查！",
       u"The parameter code in row 2 is not recognised, check again!"},
      {u"", u"1", u"第2行功能码无法识别,请检查！", u"The parameter code in row 2 is not recognised, check again!"},
  };
  for (const Case& c : cases) {
    for (uint8_t lang : {uint8_t{0}, uint8_t{1}}) {
      g_LanguageType = lang;
      ImportPar(
          *m,
          {{QStringLiteral("F100"), QStringLiteral("1")}, {QString::fromUtf16(c.code), QString::fromUtf16(c.value)}},
          Header(2500));
      // The first row converts without trouble before the second is refused. Comparing with this
      // copy shows that the conversion does not leave a half-built address list or a new byte
      // count in the image.
      const stick::StickImage before = m->image();
      EXPECT_FALSE(sticktest::Download(*m));
      EXPECT_EQ(Texts(), QStringList{QString::fromUtf16(lang ? c.en : c.zh)});
      EXPECT_EQ(m->image().addresses, before.addresses);
      EXPECT_EQ(m->image().byteCount, before.byteCount);
    }
  }
  EXPECT_TRUE(runner_->seen.empty());
  EXPECT_TRUE(Lines().empty());
  // The mutex was let go every time.
  EXPECT_TRUE(link_->Mutex().try_lock());
  link_->Mutex().unlock();
}

// The page follows the image's model within its product line (3000 in a
// model-100 project is model 103 at version 120) and refuses the other line.
TEST_F(StickModelTest, PageFollowsTheDriveTypeWithinItsProductLine) {
  DriveAt(1, 100);
  // No transfer is started in this test. The runner still receives the prepared image, which is
  // what the last checks read.
  runner_->start = false;
  auto m = Make(Kind::Page);
  ASSERT_TRUE(m->Open());
  ImportPar(*m, {{QStringLiteral("Po001"), QStringLiteral("1")}}, Header(11000));
  EXPECT_FALSE(sticktest::Download(*m));
  EXPECT_EQ(Texts(), QStringList{QStringLiteral("数据和工程类型不匹配！当前数据属于VT31-G,请选择相应工程进行匹配！")});
  // The refusal has to come before the switch of model, so neither the model nor the product line
  // may have moved.
  EXPECT_EQ(g_DeviceModelCode.load(), 100);
  EXPECT_EQ(g_ProductLine.load(), 1);
  ClearMessages();
  ImportPar(*m, {{QStringLiteral("F112"), QStringLiteral("1.5")}}, Header(3000));
  g_ConnectedModelCode = 103;  // the stick holds a model-103 set
  // The result is ignored because the runner never starts the transfer. What counts is the
  // project's state and the image handed over.
  sticktest::Download(*m);
  EXPECT_EQ(g_DeviceModelCode.load(), 103);
  EXPECT_EQ(g_PrevDeviceModelCode.load(), 103);
  EXPECT_EQ(g_DriveSoftwareVersion.load(), 120);
  // The model-103 table gives F112 two decimals: "1.5" is 150.
  ASSERT_EQ(runner_->seen.size(), 1u);
  EXPECT_EQ(runner_->seen[0].image.values, std::vector<uint16_t>{150});
  EXPECT_EQ(runner_->seen[0].image.addresses, std::vector<uint16_t>{0x010C});
}

// The transfer dialog is modeless: an upload goes on once its dialog
// closed, the page holding the stick's port until then and refusing a
// second transfer meanwhile. A page or dialog that closes before its
// transfer dialog's end lets the port go at once; that end, coming later,
// touches nothing of it.
TEST_F(StickModelTest, TheTransfersEndMayComeLaterAndItsOwnerMayGoMeanwhile) {
  drivesim::Drive& drive = DriveAt(1, 100);
  drive.SetRegister(0x010C, 29);
  // From here the runner keeps the transfer dialog's end back until Complete is called, so the
  // test can look at the time in between.
  runner_->later = true;
  // The hold belongs to the thread that took it, so only an attempt from another thread can tell
  // whether the link is free. The lock is given back at once to leave the state as it was.
  const auto othersCanLock = [this] {
    bool locked = false;
    std::thread t([&] {
      locked = link_->Mutex().try_lock();
      if (locked) link_->Mutex().unlock();
    });
    t.join();
    return locked;
  };
  auto m = Make(Kind::Page);
  ASSERT_TRUE(m->Open());
  // An empty optional means that the callback has not run, which is different from one that ran
  // with false.
  std::optional<bool> uploaded, second;
  m->Upload([&](bool rebuilt) { uploaded = rebuilt; });
  ASSERT_TRUE(runner_->holding());
  EXPECT_FALSE(uploaded.has_value());
  EXPECT_TRUE(m->transferring());
  EXPECT_TRUE(FreshRows(*m)) << "the rows wait for the dialog's end";
  EXPECT_FALSE(othersCanLock()) << "the stick's port is held until then";
  // The second request is answered with false at once. It must not reach the runner or disturb the
  // first transfer, which still completes below.
  m->Upload([&](bool rebuilt) { second = rebuilt; });
  EXPECT_EQ(second, std::optional<bool>(false));
  EXPECT_EQ(runner_->seen.size(), 1u);
  ASSERT_TRUE(runner_->Complete());
  EXPECT_EQ(uploaded, std::optional<bool>(true));
  EXPECT_FALSE(m->transferring());
  EXPECT_EQ(m->rows()[static_cast<std::size_t>(RowOf(*m, QStringLiteral("F112")))].value, QStringLiteral("0.29"));
  EXPECT_TRUE(othersCanLock());

  for (Kind kind : {Kind::Page, Kind::Dialog}) {
    SCOPED_TRACE(kind == Kind::Page ? "page" : "dialog");
    auto owner = Make(kind);
    ASSERT_TRUE(owner->Open());
    std::optional<bool> ended;
    owner->Upload([&](bool rebuilt) { ended = rebuilt; });
    ASSERT_TRUE(runner_->holding());
    // The page holds the link during its transfer, the dialog does not, so the expected result
    // depends on the kind.
    EXPECT_EQ(othersCanLock(), kind == Kind::Dialog);
    owner.reset();
    EXPECT_TRUE(othersCanLock()) << "let go with the owner";
    // The runner still has an end to deliver although the owner is gone. The empty optional
    // afterwards shows that the owner's callback is not called.
    ASSERT_TRUE(runner_->Complete());
    EXPECT_FALSE(ended.has_value());
  }
  // A model closed (its view going) while its transfer waits: the same.
  auto closing = Make(Kind::Page);
  ASSERT_TRUE(closing->Open());
  std::optional<bool> ended;
  closing->Download([&](bool ok) { ended = ok; });
  EXPECT_FALSE(runner_->holding()) << "a fresh page has nothing to download";
  ImportPar(*closing, {{QStringLiteral("F112"), QStringLiteral("0.30")}}, Header(2500));
  closing->Download([&](bool ok) { ended = ok; });
  ASSERT_TRUE(runner_->holding());
  // The refused first download may have left its answer here. Clearing it means that a value found
  // after Complete could only come from the second download.
  ended.reset();
  // Close has to do the same as destruction, although the model object lives on and its late end
  // could still reach it.
  closing->Close();
  EXPECT_TRUE(othersCanLock());
  EXPECT_FALSE(closing->transferring());
  ASSERT_TRUE(runner_->Complete());
  EXPECT_FALSE(ended.has_value());
}

// ---- the stick's port ----------------------------------------------------------

TEST_F(StickModelTest, BusyLinkRefusesWithoutWaitingOnTheUiThread) {
  DriveAt(1, 100);
  // The services are filled by hand because the test needs its own short wait for the link.
  StickModel::Services s;
  s.db = db_.get();
  s.transfers = runner_.get();
  s.port = port_.get();
  s.profile = profile_.get();
  s.linkWait = std::chrono::milliseconds(50);  // the wait is what this test is about
  StickModel m(Kind::Page, s);
  ASSERT_TRUE(m.Open());
  std::mutex gate;
  std::condition_variable cv;
  bool locked = false, done = false;
  // This thread owns the link until told to finish. Between its start and the join only EXPECT
  // checks are used: a failing ASSERT would leave the test with the thread still joinable, and its
  // destructor ends the whole program.
  std::thread other([&] {
    std::lock_guard hold(link_->Mutex());
    std::unique_lock lock(gate);
    locked = true;
    cv.notify_all();
    cv.wait(lock, [&] { return done; });
  });
  {
    std::unique_lock lock(gate);
    // Waiting with a condition covers both a spurious wake-up and a signal given before this
    // thread began to wait.
    cv.wait(lock, [&] { return locked; });
  }
  const QString busy = QStringLiteral("正在进行其它通讯任务， 不允许下载！");
  EXPECT_FALSE(sticktest::Upload(m));
  m.Activate();
  EXPECT_EQ(Texts(), (QStringList{busy, busy}));
  // The link is taken before the port is opened, so a busy link leaves the port untouched.
  EXPECT_EQ(port_->opens, 0);
  EXPECT_TRUE(runner_->seen.empty());
  {
    std::lock_guard lock(gate);
    done = true;
  }
  cv.notify_all();
  // The other thread gives up the link as it ends. Without the join, the activation below could
  // still find it busy.
  other.join();
  ClearMessages();
  g_LanguageType = 1;
  m.Activate();
  EXPECT_EQ(Texts(), QStringList{QStringLiteral("Activate clone module successfully!")});
  EXPECT_TRUE(m.stickActive());
}

// The hold keeps every other thread off the link until it is let go; a
// failed set-up lets go at once.
TEST(LinkHold, HoldsTheMutexForOtherThreadsUntilReleased) {
  platform::RecursiveTimedMutex m;
  // The mutex is recursive, so the thread that holds it could lock it again. Only a second thread
  // gives a true answer.
  auto othersCanLock = [&m] {
    bool locked = false;
    std::thread t([&] {
      locked = m.try_lock();
      if (locked) m.unlock();
    });
    t.join();
    return locked;
  };
  stick::LinkHold hold;
  int setups = 0;
  // The set-up runs with the mutex taken, and 0 means success. The long wait is not used up
  // because nobody else holds the mutex.
  EXPECT_EQ(hold.Take(m, std::chrono::milliseconds(60000),
                      [&] {
                        ++setups;
                        return 0;
                      }),
            stick::LinkHold::Outcome::Held);
  EXPECT_TRUE(hold.held());
  EXPECT_FALSE(othersCanLock());
  hold.Release();
  EXPECT_FALSE(hold.held());
  EXPECT_TRUE(othersCanLock());
  // The same object can be used again after Release. Any hold taken for a set-up that returns an
  // error, here 8, must be gone when Take returns.
  EXPECT_EQ(hold.Take(m, std::chrono::milliseconds(60000),
                      [&] {
                        ++setups;
                        return 8;
                      }),
            stick::LinkHold::Outcome::SetupFailed);
  EXPECT_TRUE(othersCanLock());
  EXPECT_EQ(setups, 2);
}

TEST_F(StickModelTest, PortAndProbeFailuresAskToReinsertTheStick) {
  DriveAt(1, 100);
  auto m = Make(Kind::Page);
  ASSERT_TRUE(m->Open());
  g_ComPortName.set(QStringLiteral("/dev/velmora-no-such-port"));
  EXPECT_FALSE(sticktest::Upload(*m));
  // Two messages: the one for the port that does not open, then the request to reinsert the stick.
  ASSERT_EQ(Shown(), 2u);
  EXPECT_EQ(Texts().back(), kReinsert);
  EXPECT_FALSE(m->stickActive());
  ClearMessages();
  // The working port comes back first, so the next failure can only come from the probe.
  g_ComPortName.set(QString::fromStdString(pty_.slavePath()));
  g_ConnectedModelCode = 0;  // the stick answers for another drive type
  m->Activate();
  // Only the first and last message are fixed; the type refusal may be repeated in between.
  ASSERT_GE(Shown(), 2u);
  EXPECT_EQ(Texts().front(), QStringLiteral("当前工程与驱动器类型不匹配！"));
  EXPECT_EQ(Texts().back(), kReinsert);
  EXPECT_FALSE(m->stickActive());
  EXPECT_TRUE(runner_->seen.empty());
  EXPECT_TRUE(Lines().empty());
}

TEST_F(StickModelTest, ClosingAfterAnActivationDisablesTheStickOnce) {
  auto m = Make(Kind::Page);
  ASSERT_TRUE(m->Open());
  m->Activate();
  ASSERT_TRUE(m->stickActive());
  EXPECT_EQ(Texts(), QStringList{QStringLiteral("拷贝U盘激活成功！")});
  EXPECT_EQ(port_->disables, 0);
  m->Close();
  EXPECT_EQ(port_->disables, 1);
  EXPECT_FALSE(m->stickActive());
  // Closing has already sent the command and cleared the active state, so destruction must not
  // send it a second time.
  m.reset();
  EXPECT_EQ(port_->disables, 1);
  // Without an activation nothing is sent at close.
  auto again = Make(Kind::Page);
  again->Open();
  again.reset();
  EXPECT_EQ(port_->disables, 1);
}

TEST_F(StickModelTest, DialogDisableCommand) {
  auto m = Make(Kind::Dialog);
  m->Open();
  m->DisableStick();
  EXPECT_EQ(Texts(), QStringList{QStringLiteral("拷贝U盘关闭命令已发送！")});
  ClearMessages();
  g_ConnectedModelCode = 0;
  g_LanguageType = 1;
  m->DisableStick();
  // One command from the first call and three attempts from the failing one; refused attempts are
  // counted too.
  EXPECT_EQ(port_->disables, 4);
  ASSERT_EQ(Shown(), 5u);  // three refusals of the type guard, then the two texts
  EXPECT_EQ(Texts()[3], QStringLiteral("Copy stick disable command sending failed!"));
  EXPECT_TRUE(Texts()[4].startsWith(QStringLiteral("Please disconnect device and reinsert Copy Stick alone")));
}

// ---- tables --------------------------------------------------------------------

TEST_F(StickModelTest, AMissingTableIsReportedOnceAndValuesArePlain) {
  UseProject(200, 1);
  // A database without the tables: the getter fails.
  CDbInterface empty(QString::fromStdString(dir_.file("none.db")), QStringLiteral("x"));
  StickModel::Services s;
  s.db = &empty;
  s.transfers = runner_.get();
  // No port is given, since the dialog's transfers do not use the stick's port.
  s.profile = profile_.get();
  StickModel m(Kind::Dialog, s);
  // Open reports the failure, but the model stays usable: the import and the download below still
  // run on it.
  EXPECT_FALSE(m.Open());
  EXPECT_TRUE(m.tableFailed());
  EXPECT_EQ(Texts(), QStringList{QStringLiteral("读取功能码信息失败!")});
  // Fa34 would take two decimals from the model-200 list: without a table
  // it is a plain integer.
  ImportPar(m, {{QStringLiteral("Fa34"), QStringLiteral("1234")}, {QStringLiteral("F112"), QStringLiteral("0.29")}},
            Header(7000));
  runner_->start = false;
  EXPECT_FALSE(sticktest::Download(m));
  ASSERT_EQ(runner_->seen.size(), 1u);
  // With two decimals "1234" would become 123400, too large for a 16-bit register, and the
  // download would be refused. As plain integers the texts give 1234 and, with the fraction
  // dropped, 0 for "0.29".
  EXPECT_EQ(runner_->seen[0].image.values, (std::vector<uint16_t>{1234, 0}));
  EXPECT_EQ(runner_->seen[0].image.addresses, (std::vector<uint16_t>{0x0A22, 0x010C}));
  // The import helper has cleared the first report, so this shows that the download does not
  // repeat it.
  EXPECT_EQ(Shown(), 0u);
}

// ---- files ---------------------------------------------------------------------

TEST_F(StickModelTest, ParAndSheetRoundTripThroughTheModel) {
  drivesim::Drive& drive = DriveAt(1, 100);
  drive.SetRegister(0x010C, 29);
  auto m = Make(Kind::Page);
  ASSERT_TRUE(m->Open());
  ASSERT_TRUE(sticktest::Upload(*m));
  // Copies, so that the later comparisons do not depend on what the model does while exporting.
  const auto rows = m->rows();
  const auto header = m->image().header;
  ClearMessages();
  // The proposed folder is read from this profile entry, and the numbering looks at the files in
  // it.
  ASSERT_TRUE(profile_->WriteProfileString(QStringLiteral("Vek_DefaultPath"), QStringLiteral("UDC_ProjectPath"),
                                           QString::fromStdString(dir_.file("out"))));
  const stick::FileChoice ex = m->ExportChoice();
  EXPECT_EQ(ex.caption, QStringLiteral("参数表保存"));
  EXPECT_EQ(ex.filter, QStringLiteral("参数文件 (*.par)|*.par|参数文件 (*.xls)|*.xls||"));
  EXPECT_EQ(ex.proposedName, QStringLiteral("QX71拷贝U盘参数表1"));
  const QString par = QString::fromStdString(dir_.file("out/QX71拷贝U盘参数表1"));
  ASSERT_TRUE(m->Export(par));  // a name without extension takes the mode's first type
  EXPECT_TRUE(QFile::exists(par + QStringLiteral(".par")));
  EXPECT_EQ(m->ExportChoice().folder, QString::fromStdString(dir_.file("out")));
  // The number is the next free one: the export above has taken 1 in this folder, so 2 follows.
  EXPECT_EQ(m->ExportChoice().proposedName, QStringLiteral("QX71拷贝U盘参数表2"));
  EXPECT_EQ(Texts(), QStringList{QStringLiteral("导出成功！")});

  auto fresh = Make(Kind::Page);
  fresh->Open();
  ClearMessages();
  ASSERT_TRUE(fresh->Import(par + QStringLiteral(".par")));
  EXPECT_EQ(Texts(), QStringList{QStringLiteral("导入成功！")});
  EXPECT_EQ(fresh->rows(), rows);
  EXPECT_EQ(fresh->image().header, header);

  // Sheets need a driver on the machine. Without one this part is skipped and the test still
  // passes on the .par part.
  if (!platform::GetExcelDriverName().isEmpty()) {
    const QString xls = QString::fromStdString(dir_.file("out/list.xls"));
    ASSERT_TRUE(m->Export(xls));
    auto fromSheet = Make(Kind::Page);
    fromSheet->Open();
    ASSERT_TRUE(fromSheet->Import(xls));
    EXPECT_EQ(fromSheet->rows(), rows);
    EXPECT_EQ(fromSheet->image().header, header);
  }
}

TEST_F(StickModelTest, ABadFileChangesNothing) {
  DriveAt(1, 100);
  auto m = Make(Kind::Page);
  ASSERT_TRUE(m->Open());
  ImportPar(*m, {{QStringLiteral("F112"), QStringLiteral("1")}}, Header(2500));
  const auto rows = m->rows();
  // Code, value and drive type all differ from what the page holds, so even a partial import of
  // the shortened file would show in the rows or the header.
  const std::vector<uint8_t> good = stick::StickParBytes({{QStringLiteral("F113"), QStringLiteral("2")}}, Header(3000));
  const std::string cut(reinterpret_cast<const char*>(good.data()), good.size() - 3);
  ASSERT_TRUE(testsupport::WriteFileBytes(dir_.file("cut.par"), cut));
  EXPECT_FALSE(m->Import(QString::fromStdString(dir_.file("cut.par"))));
  EXPECT_EQ(Texts(), QStringList{QStringLiteral("文件不完整，未导入数据！")});
  EXPECT_EQ(m->rows(), rows);
  EXPECT_EQ(m->image().header, Header(2500));
  ClearMessages();
  // The length is passed explicitly because a plain C string would end at the first zero byte. The
  // escape stops after 03, since X is no hexadecimal digit.
  ASSERT_TRUE(testsupport::WriteFileBytes(dir_.file("tag.par"), std::string("\x03XYZ\0\0\0\0", 8)));
  g_LanguageType = 1;
  EXPECT_FALSE(m->Import(QString::fromStdString(dir_.file("tag.par"))));
  EXPECT_EQ(Texts(), QStringList{QStringLiteral("Failed to open file format error!")});
  ClearMessages();
  EXPECT_FALSE(m->Import(QString::fromStdString(dir_.file("missing.par"))));
  EXPECT_EQ(Texts(), QStringList{QStringLiteral("Target file does not exit, import data again!")});
  EXPECT_EQ(m->rows(), rows);
  // Nine header words keep the page's words and still succeed.
  ClearMessages();
  // The rows are replaced even though the header words are not taken, so afterwards the new row
  // stands with the old drive type.
  ImportPar(*m, {{QStringLiteral("F114"), QStringLiteral("3")}}, std::vector<uint16_t>(9, 1));
  EXPECT_EQ(m->image().header, Header(2500));
  EXPECT_EQ(m->rows().size(), 1u);
}

// The dialog proposes names in project mode, VN26 included, and lists .xls
// first; its .par messages speak English for a language other than 0.
TEST_F(StickModelTest, DialogFileChoices) {
  UseProject(2, 2);
  auto m = Make(Kind::Dialog);
  m->Open();
  ASSERT_TRUE(profile_->WriteProfileString(QStringLiteral("Vek_DefaultPath"), QStringLiteral("UDC_ProjectPath"),
                                           QString::fromStdString(dir_.path())));
  // The existing file takes number 1, which makes the dialog propose 2.
  ASSERT_TRUE(testsupport::WriteFileBytes(dir_.file("VN26拷贝U盘参数表1.xls"), "x"));
  const stick::FileChoice c = m->ExportChoice();
  EXPECT_EQ(c.proposedName, QStringLiteral("VN26拷贝U盘参数表2"));
  EXPECT_EQ(c.extension, QStringLiteral("xls"));
  EXPECT_EQ(c.filter, QStringLiteral("参数文件 (*.xls)|*.xls|参数文件 (*.par)|*.par||"));
  EXPECT_EQ(m->ImportChoice().caption, QStringLiteral("打开文件"));
  m.reset();
  auto page = Make(Kind::Page);
  page->Open();
  // For the same project the page leaves out the model name. That shorter name is not in the
  // folder yet, so its numbering starts at 1.
  EXPECT_EQ(page->ExportChoice().proposedName, QStringLiteral("拷贝U盘参数表1"));
  page.reset();
  auto d = Make(Kind::Dialog);
  d->Open();
  // The language changes after opening, so the message text has to be chosen at the import itself.
  g_LanguageType = 2;
  // A file with no rows and no header words is still complete and imports successfully. The lack
  // of data is noticed only at a download.
  ASSERT_TRUE(stick::SaveStickParFile(QString::fromStdString(dir_.file("a.par")), {}, {}).ok());
  ASSERT_TRUE(d->Import(QString::fromStdString(dir_.file("a.par"))));
  EXPECT_EQ(Texts(), QStringList{QStringLiteral("Import success!")});
}

}  // namespace
