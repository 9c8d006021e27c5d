// The cam page's own behaviour over its table: a new page, the questions
// before closing and importing (and what a failed save does to them), the
// files it names, the project's modified flag left alone, the download's
// checks and the exact registers its values become, the curves drawn or
// refused, and the command ids and menus.
#include "cam/model/CamPage.h"

#include "cam/core/CamFile.h"
#include "comm/CommSettings.h"
#include "comm/transfer/LongTransfer.h"
#include "core/AppGlobals.h"
#include "core/Interlocks.h"
#include "core/RuntimeFlags.h"
#include "core/SharedTables.h"
#include "platform/MessageService.h"
#include "platform/Profile.h"
#include "support/FakeDriveLink.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <deque>

#include "support/DirectExchanges.h"

// The tests run the cam page's transfer on their main thread themselves.
VELMORA_TESTS_EXCHANGE_DIRECTLY();

namespace {

using cam::CamPage;
using cam::CamPoint;

// Answers the page's file dialogs from a script; records what was asked.
class ScriptedChooser : public cam::ICamFileChooser {
 public:
  // Records the request before looking at the script, so a dialog the test did not expect still
  // shows in asked. With no answer left it returns an empty path, the same value the tests use for
  // a cancelled dialog, so an unexpected dialog neither blocks nor names a file.
  QString Choose(const cam::CamFileChoice& c) override {
    asked.push_back(c);
    if (answers.empty()) return {};
    QString a = answers.front();
    answers.pop_front();
    return a;
  }
  // Used from the front, one for each dialog. An answer no dialog took stays for the next one, so
  // tests overwrite or clear the queue between steps.
  std::deque<QString> answers;
  std::vector<cam::CamFileChoice> asked;
};

// A file that cannot be opened reads as empty bytes, so comparing with non-empty bytes also fails
// when the file is not there.
QByteArray ReadAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Opening with WriteOnly replaces earlier content. The file is closed when f goes out of scope, so
// the page can read it as soon as this returns.
bool WriteAll(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

class CamPageFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    g_LanguageType = 0;
    // Starts at 1 so that a page clearing the flag would be noticed; TearDown sets it back to 0
    // because it is global and would reach later tests.
    g_ProjectModified = 1;  // another page's unsaved change
    recorder_.SetDefaultAnswer(0);
  }
  void TearDown() override { g_ProjectModified = 0; }
  // Only builds the name inside the temporary folder; nothing is created, so a path may point to a
  // file or folder that does not exist.
  QString Path(const char* name) const { return QString::fromStdString(dir_.file(name)); }
  QString ProfileFolder() const { return profile_.GetProfileString(g_ProfilePathSection, g_ProfileEcamPath); }

  // Must stay the first member: the initializer of profile_ asks it for a path. page_ comes last
  // because it is built from chooser_ and profile_, and so is destroyed before them. All of them
  // are constructed before SetUp runs.
  testsupport::TempDir dir_;
  platform::Profile profile_{QStringLiteral("Velmora"), QString::fromStdString(dir_.file("profile.ini"))};
  msg::MessageRecorder recorder_;
  ScriptedChooser chooser_;
  CamPage page_{chooser_, &profile_};
};

TEST_F(CamPageFixture, ANewPageHoldsTheOriginAndClosesWithoutAQuestion) {
  ASSERT_EQ(page_.table().Points(), (std::vector<CamPoint>{{0, 0, 0}}));
  EXPECT_TRUE(page_.filePath().isEmpty());
  EXPECT_FALSE(page_.changed());
  EXPECT_TRUE(page_.QueryClose());
  EXPECT_EQ(recorder_.count(), 0u);
  // Other pages' unsaved changes stay flagged.
  EXPECT_EQ(g_ProjectModified.load(), 1);
}

TEST_F(CamPageFixture, CloseQuestionAnswers) {
  struct Case {
    const char* name;
    int answer;
    const char* chosen;  // the save dialog's path ("" Cancel; "-" a folder that cannot take the file)
    bool closes;
    // The messages expected, in order. A failed save adds its own message after the question, and
    // the page then stays open.
    QStringList texts;
  };
  const QString q = QStringLiteral("是否保存当前数据");
  const QString failed = QStringLiteral("文件保存失败！");
  const Case cases[] = {
      {"cancel", msg::kIdCancel, "", false, {q}},
      {"no", msg::kIdNo, "", true, {q}},
      {"yes and saved", msg::kIdYes, "kept.ecam", true, {q}},
      {"yes, save dialog cancelled", msg::kIdYes, "", false, {q}},
      {"yes, save failed", msg::kIdYes, "-", false, {q, failed}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    recorder_.Clear();
    // A fresh page for each case, as an earlier case may have saved and named its file. The
    // chooser, recorder and profile are shared, hence the clearing around this line.
    CamPage page(chooser_, &profile_);
    // Gives the page a second row; a page without a file that holds one row would close without
    // asking.
    ASSERT_TRUE(page.table().AddRow().done);
    recorder_.Answer(c.answer);
    // The cancel and no cases never open the save dialog, so their answer would otherwise still be
    // queued for the next case.
    chooser_.answers.clear();
    const QString chosen = QString::fromLatin1(c.chosen);
    // The folder "missing" is never created, so the file cannot be opened for writing there. That
    // gives a real save failure without changing permissions.
    chooser_.answers.push_back(chosen == QLatin1String("-") ? Path("missing/kept.ecam")
                               : chosen.isEmpty()          ? QString()
                                                           : Path(c.chosen));
    EXPECT_EQ(page.QueryClose(), c.closes);
    EXPECT_EQ(recorder_.texts(), c.texts);
    ASSERT_GE(recorder_.count(), 1u);
    EXPECT_EQ(recorder_.messages()[0].flags, 0x2043u);
  }
}

// Closing does not depend on the changed flag alone. Adding three rows and deleting all checked
// ones leaves one row with changed() still true, yet nothing is asked as long as the page has no
// file.
TEST_F(CamPageFixture, RowsAddedAndRemovedAgainAskNothingWithoutAFile) {
  ASSERT_TRUE(page_.table().AddRows(3).done);
  EXPECT_TRUE(page_.changed());
  page_.table().CheckAll(true);
  ASSERT_TRUE(page_.table().DeleteCheckedRows().done);
  ASSERT_EQ(page_.rowCount(), 1);
  EXPECT_TRUE(page_.changed());
  EXPECT_TRUE(page_.QueryClose());
  EXPECT_EQ(recorder_.count(), 0u);
  // With a file named, the same table asks.
  chooser_.answers = {Path("one.ecam")};
  ASSERT_TRUE(page_.SaveAs());
  ASSERT_TRUE(page_.table().AddRow().done);
  page_.table().CheckAll(true);
  ASSERT_TRUE(page_.table().DeleteCheckedRows().done);
  recorder_.Answer(msg::kIdCancel);
  EXPECT_FALSE(page_.QueryClose());
  // The recorder is not cleared in this test, so a count of one also shows that the successful
  // SaveAs gave no message.
  EXPECT_EQ(recorder_.count(), 1u);
}

TEST_F(CamPageFixture, ExportOfANewPageWritesEightBytesAndNamesTheFile) {
  chooser_.answers = {Path("cam1.rev.ecam")};
  ASSERT_TRUE(page_.SaveAs());
  // Each value is followed by a space and the row ends with CR LF: three digits, three spaces and
  // two line-end bytes make the eight.
  EXPECT_EQ(ReadAll(Path("cam1.rev.ecam")), QByteArray("0 0 0 \r\n"));
  ASSERT_EQ(chooser_.asked.size(), 1u);
  EXPECT_TRUE(chooser_.asked[0].save);
  EXPECT_EQ(chooser_.asked[0].title, QStringLiteral("另存为"));
  EXPECT_EQ(chooser_.asked[0].filter, QStringLiteral("数据文件(*.ecam)"));
  EXPECT_EQ(page_.filePath(), Path("cam1.rev.ecam"));
  // Only the last suffix is cut: "cam1.rev.ecam" gives "cam1.rev", not "cam1".
  EXPECT_EQ(page_.fileTitle(), QStringLiteral("cam1.rev"));
  EXPECT_EQ(page_.windowTitle(), QStringLiteral("OrvanECAM-cam1.rev"));
  EXPECT_EQ(ProfileFolder(), QString::fromStdString(dir_.path()) + QLatin1Char('/'));
  // The next dialog starts there.
  chooser_.answers = {QString()};
  page_.Import();
  EXPECT_EQ(chooser_.asked.back().folder, ProfileFolder());
  EXPECT_EQ(g_ProjectModified.load(), 1);
}

TEST_F(CamPageFixture, ExportThenImportGivesTheSameTable) {
  // Both 32-bit limits and a negative slave in the first row, so a narrower type or a lost sign on
  // the way through the text file would show.
  const std::vector<CamPoint> table = {{0, -7, 3}, {10, 2147483647, -2147483648}, {2147483647, -5, 9}};
  page_.table().Points() = table;
  chooser_.answers = {Path("round.ecam")};
  ASSERT_TRUE(page_.SaveAs());
  CamPage other(chooser_, &profile_);
  chooser_.answers = {Path("round.ecam")};
  ASSERT_TRUE(other.Import());
  EXPECT_EQ(other.table().Points(), table);
  EXPECT_FALSE(other.changed());
  EXPECT_EQ(other.windowTitle(), QStringLiteral("OrvanECAM-round"));
  EXPECT_EQ(recorder_.last().text, QStringLiteral("导入成功！"));
  EXPECT_EQ(chooser_.asked.back().title, QStringLiteral("打开数据"));
  EXPECT_FALSE(chooser_.asked.back().save);
}

TEST_F(CamPageFixture, ARefusedFileChangesNothingOfThePage) {
  chooser_.answers = {Path("good.ecam")};
  page_.table().Points().push_back({100, 1, 0});
  // Rows pushed straight into Points() bypass the table's own row commands, so the flag is set by
  // hand. Without it, the check after SaveAs could not show that saving clears the flag.
  page_.table().SetChanged(true);
  ASSERT_TRUE(page_.SaveAs());
  EXPECT_FALSE(page_.changed());
  const QString folder = ProfileFolder();
  // The bad file lies in another folder on purpose; in the same one, a wrongly updated profile
  // folder would look unchanged.
  QDir().mkpath(Path("elsewhere"));
  // The first row is valid and only the second is not, so a reader that filled the table row by
  // row would leave traces in the page.
  ASSERT_TRUE(WriteAll(Path("elsewhere/bad.ecam"), "0 0 0 \r\n5 x 0 \r\n"));
  chooser_.answers = {Path("elsewhere/bad.ecam")};
  recorder_.Clear();
  EXPECT_FALSE(page_.Import());
  EXPECT_EQ(recorder_.count(), 1u);
  EXPECT_EQ(page_.table().Points(), (std::vector<CamPoint>{{0, 0, 0}, {100, 1, 0}}));
  EXPECT_EQ(page_.filePath(), Path("good.ecam"));
  EXPECT_EQ(page_.windowTitle(), QStringLiteral("OrvanECAM-good"));
  EXPECT_EQ(ProfileFolder(), folder);
  // So the next Save still writes the table's own file and nothing else.
  page_.table().Points().push_back({200, 2, 0});
  // The chooser's queue is empty here, so a Save that opened a dialog would get an empty path
  // instead of quietly succeeding.
  ASSERT_TRUE(page_.Save());
  EXPECT_EQ(ReadAll(Path("elsewhere/bad.ecam")), QByteArray("0 0 0 \r\n5 x 0 \r\n"));
  EXPECT_EQ(ReadAll(Path("good.ecam")), QByteArray("0 0 0 \r\n100 1 0 \r\n200 2 0 \r\n"));
}

TEST_F(CamPageFixture, ImportAsksFirstAndStopsWhenTheTableCouldNotBeKept) {
  chooser_.answers = {Path("named.ecam")};
  ASSERT_TRUE(page_.SaveAs());
  ASSERT_TRUE(WriteAll(Path("other.ecam"), "0 1 0 \r\n50 2 0 \r\n"));
  ASSERT_TRUE(page_.table().AddRow().done);
  // Later steps compare with this count to prove that the open dialog was not reached.
  const std::size_t asked = chooser_.asked.size();

  // Cancel: nothing else happens, no dialog.
  recorder_.Clear();
  recorder_.Answer(msg::kIdCancel);
  EXPECT_FALSE(page_.Import());
  EXPECT_EQ(recorder_.texts(), QStringList{QStringLiteral("是否保存当前数据?")});
  EXPECT_EQ(chooser_.asked.size(), asked);
  EXPECT_TRUE(page_.changed());

  // Yes with a file that can no longer be written: the import stops.
  ASSERT_TRUE(QFile::remove(Path("named.ecam")));
  // A folder cannot be opened as a file for writing, so the save behind Yes fails although the
  // path is still the page's own.
  ASSERT_TRUE(QDir().mkpath(Path("named.ecam")));  // a folder where the file was
  recorder_.Clear();
  recorder_.Answer(msg::kIdYes);
  // Not used by this import, which stops before its dialog. It stays queued and answers the import
  // after No below.
  chooser_.answers = {Path("other.ecam")};
  EXPECT_FALSE(page_.Import());
  EXPECT_EQ(recorder_.texts(), (QStringList{QStringLiteral("是否保存当前数据?"), QStringLiteral("文件保存失败！")}));
  EXPECT_EQ(chooser_.asked.size(), asked);
  EXPECT_EQ(page_.rowCount(), 2);

  // No: the file is read.
  recorder_.Clear();
  recorder_.Answer(msg::kIdNo);
  EXPECT_TRUE(page_.Import());
  EXPECT_EQ(page_.table().Points(), (std::vector<CamPoint>{{0, 1, 0}, {50, 2, 0}}));
  EXPECT_EQ(page_.filePath(), Path("other.ecam"));
  EXPECT_FALSE(page_.changed());
  EXPECT_EQ(g_ProjectModified.load(), 1);
}

// Several cases set two facts at once, so the message shows which check comes first: a drive fault
// before the scope, and the auxiliary scope and the status monitor each before IO force mode.
TEST_F(CamPageFixture, DownloadChecksInTheirOrder) {
  struct Case {
    runtime::Interlocks facts;
    const char* text;  // nullptr: the transfer runs
  };
  runtime::Interlocks faultAndScope;
  faultAndScope.driveFault = true;
  faultAndScope.scopeRunning = true;
  runtime::Interlocks aux;
  aux.auxScopeRunning = true;
  aux.ioForceMode = true;
  runtime::Interlocks monitor;
  monitor.statusMonitorRunning = true;
  monitor.ioForceMode = true;
  runtime::Interlocks io;
  io.ioMonitorRunning = true;
  runtime::Interlocks force;
  force.ioForceMode = true;
  runtime::Interlocks motion;  // nothing the page checks
  motion.jogOrTuneRunning = true;
  const Case cases[] = {
      {faultAndScope, "驱动器故障！"},
      {aux, "请先停止示波器！"},
      {monitor, "请先停止监控扫描！"},
      {io, "请先停止监控扫描！"},
      {force, "请先退出IO强制模式！"},
      {motion, nullptr},
  };
  for (const Case& c : cases) {
    recorder_.Clear();
    std::array<int32_t, 900> values{};
    // A value no transfer gives, so a refused download can be seen to leave the byte count
    // untouched.
    int bytes = -1;
    const bool runs = page_.Download(c.facts, values, bytes);
    EXPECT_EQ(runs, c.text == nullptr);
    if (c.text) {
      EXPECT_EQ(recorder_.texts(), QStringList{QString::fromUtf8(c.text)});
      EXPECT_EQ(bytes, -1);
    } else {
      EXPECT_EQ(recorder_.count(), 0u);
      // The origin alone is one master and one slave, two 32-bit values of four bytes each.
      EXPECT_EQ(bytes, 8);
    }
  }
}

std::vector<uint16_t> Registers(const comm::FakeDriveLink::Request& r) { return r.values; }

// The page's values through the cam transfer into an in-memory drive.
std::vector<comm::FakeDriveLink::Request> Transfer(CamPage& page) {
  // Run before the globals below are set and again after the job, so that this transfer's settings
  // do not carry over to other tests.
  ResetCommSettings();
  g_ProtocolMode = 1;  // the serial register link
  g_DeviceModelCode = 0;  // a servo project with its drive connected
  g_ConnectedModelCode = 0;
  comm::TransferInput in;
  in.type = 1;
  // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that returns
  // a value.
  EXPECT_TRUE(page.Download(runtime::Interlocks{}, in.camValues, in.byteCount));
  comm::FakeDriveLink drive;
  drive.SetUnknownReadsAsZero(true);
  struct QuietView : comm::ITransferView {
    void SetProgress(int) override {}
    void SetPaused() override {}
    void SetAnimationTexts(const QString&, const QString&, const QString&) override {}
    void SetAnimationRunning(bool) override {}
  } view;
  comm::CloudTunnel tunnel(QStringLiteral("http://127.0.0.1:1"));
  // The view, drive and tunnel are declared before the job and so outlive it; keep that order.
  comm::TransferJob job(in, view, drive, tunnel, comm::DriveConstants{});
  // The job's pauses return at once, so the test does not wait in real time.
  job.SetPause([](int) {});
  const auto out = job.Run();
  EXPECT_EQ(out.result, 0);
  ResetCommSettings();
  std::vector<comm::FakeDriveLink::Request> writes;
  for (const auto& r : drive.Requests()) {
    // Reads are dropped, so the indexes in the tests below count writes only.
    if (r.kind != comm::FakeDriveLink::Request::Kind::Read) writes.push_back(r);
  }
  return writes;
}

TEST_F(CamPageFixture, DownloadedRegistersOfTheOriginAlone) {
  const auto w = Transfer(page_);
  ASSERT_EQ(w.size(), 3u);
  EXPECT_EQ(w[0].address, 0x04AF);
  EXPECT_EQ(Registers(w[0]), std::vector<uint16_t>{1});
  EXPECT_EQ(w[1].address, 0x04B0);
  // Four registers for a point: master, then slave, each as two 16-bit words.
  EXPECT_EQ(Registers(w[1]), (std::vector<uint16_t>{0, 0, 0, 0}));
  EXPECT_EQ(w[2].address, 0x03F7);
  EXPECT_EQ(Registers(w[2]), (std::vector<uint16_t>{1, 0, 1}));
}

TEST_F(CamPageFixture, DownloadedRegistersOfSevenPointsAndNoThirdValue) {
  auto& pts = page_.table().Points();
  // The second point goes out as 100000 = 0x000186A0, words 0x86A0 and 0x0001, and -5 =
  // 0xFFFFFFFB, words 0xFFFB and 0xFFFF. The later masters are smaller, so this also shows that
  // the download keeps the table's order instead of sorting.
  pts = {{0, 0, 77}, {100000, -5, 88}};
  for (int i = 2; i < 7; ++i) pts.push_back({i * 1000, i, 99});
  const auto w = Transfer(page_);
  ASSERT_EQ(w.size(), 5u);
  EXPECT_EQ(w[1].address, 0x04B0);
  EXPECT_EQ(w[2].address, 0x04BA);
  EXPECT_EQ(w[3].address, 0x04C4);
  // Seven points of four registers are 28, sent as 10, 10 and 8, with addresses rising by 0x0A. A
  // block may split a point: the third has its master in the first block and its slave in the
  // second. With the third values there would be 42 registers.
  EXPECT_EQ(w[1].values.size(), 10u);
  EXPECT_EQ(w[2].values.size(), 10u);
  EXPECT_EQ(w[3].values.size(), 8u);
  // The second point at 0x04B4 ... 0x04B7, low words first.
  EXPECT_EQ(std::vector<uint16_t>(w[1].values.begin() + 4, w[1].values.begin() + 8),
            (std::vector<uint16_t>{0x86A0, 0x0001, 0xFFFB, 0xFFFF}));
  // The first value follows the number of points: 7 here, 1 for the origin alone.
  EXPECT_EQ(Registers(w[4]), (std::vector<uint16_t>{7, 0, 1}));
}

TEST_F(CamPageFixture, CurvesAreRefusedOrDrawnIntoTheThreeCharts) {
  // Four points: the count message; the charts keep what they had.
  page_.charts().Reset();
  page_.table().Points() = {{0, 0, 0}, {100, 100, 0}, {200, 400, 0}, {300, 900, 0}};
  page_.CreateCurve(true);
  EXPECT_EQ(recorder_.texts(), QStringList{QStringLiteral("绘制曲线最少需要5个凸轮点！")});
  // Two points are the flat line left by Reset, so the refused curve did not touch the chart.
  EXPECT_EQ(page_.charts().at(0).SeriesAt(0)->points().size(), 2u);

  page_.table().Points().push_back({400, 1600, 0});
  page_.CreateCurve(false);
  for (int i = 0; i < cam::CamCharts::kCount; ++i) {
    const chart::ChartModel& c = page_.charts().at(i);
    ASSERT_EQ(c.SeriesCount(), 1);
    // One point for each unit of master from 0 to 400, both ends included, so index 50 below is
    // master 50.
    EXPECT_EQ(c.SeriesAt(0)->points().size(), 401u);
    EXPECT_EQ(c.ShownRange(chart::Axis::Horizontal), std::make_pair(0.0, 400.0));
    EXPECT_EQ(c.axis(chart::Axis::Vertical).labelArea, 35);
  }
  const chart::ChartPoint& p = page_.charts().at(0).SeriesAt(0)->points()[50];
  EXPECT_EQ(p.y, 75);
  EXPECT_EQ(page_.charts().at(0).SeriesAt(0)->CaptionOf(50), QStringLiteral("X:50.00000 \nY:75.00000"));
  EXPECT_EQ(p.colour, 0x0000FFu);
  EXPECT_EQ(page_.charts().at(1).SeriesAt(0)->points()[0].colour, 0xFF00FFu);

  page_.CreateCurve(true);
  // The curve is series 0 and the five rings follow in table order, so series 3 belongs to the
  // third point, (200, 400).
  EXPECT_EQ(page_.charts().at(0).SeriesCount(), 6);
  // A ring shows the text of its cam point.
  EXPECT_EQ(page_.charts().at(0).SeriesAt(3)->CaptionOf(0), QStringLiteral("X:200.00000 \nY:400.00000"));
  page_.charts().ZoomIn();
  page_.charts().Restore();
  const auto [lo, hi] = page_.charts().at(2).ShownRange(chart::Axis::Horizontal);
  // Restore returns to the labelled curve's range, not to 0 to 400: rings widen each side by 0.005
  // of the last master, and 0.005 * 400 = 2.
  EXPECT_DOUBLE_EQ(lo, -2);
  EXPECT_DOUBLE_EQ(hi, 402);
}

TEST(CamPageCommands, EverySecondIdRunsItsFirst) {
  const std::pair<int, int> pairs[] = {
      {32801, 32858}, {32821, 32859}, {32820, 32860}, {32819, 32861}, {32818, 32862}, {32817, 32863},
      {32816, 32864}, {32815, 32865}, {32814, 32866}, {32813, 32867}, {32812, 32869}, {32837, 32870},
      {32836, 32872}, {32835, 32873}, {32834, 32874}, {32833, 32875}, {32832, 32876}, {32831, 32877},
      {32830, 32878},
  };
  for (const auto& [first, second] : pairs) {
    // A first id maps to itself, so callers may pass either id without knowing which kind they
    // have.
    EXPECT_EQ(cam::CommandOf(first), first);
    EXPECT_EQ(cam::CommandOf(second), first);
  }
  // The second ids skip 32868 and 32871; an id that belongs to no command gives 0.
  EXPECT_EQ(cam::CommandOf(32868), 0);
  EXPECT_EQ(cam::CommandOf(32871), 0);
}

TEST(CamPageCommands, MenusHoldTheirItemsAndSeparatorsInOrder) {
  QStringList list, chartItems;
  // A separator is written as "|" behind its item, before the joining comma. One string comparison
  // then covers texts, order, number of items and separators; this menu is checked in English, the
  // chart menu in Chinese.
  for (const cam::CamMenuItem& m : cam::ListMenu()) {
    list << QString::fromUtf8(m.en) + (m.separatorAfter ? QStringLiteral("|") : QString());
  }
  for (const cam::CamMenuItem& m : cam::ChartMenu()) {
    chartItems << QString::fromUtf8(m.zh) + (m.separatorAfter ? QStringLiteral("|") : QString());
  }
  EXPECT_EQ(list.join(QLatin1Char(',')),
            QStringLiteral("Edit|,Add single row,Add multi-row,Delete number-selected row,All numbers selected,"
                           "Clear numbers selected|,Import,Export|,Curve creation,Curve creation(no label)|,Download"));
  EXPECT_EQ(chartItems.join(QLatin1Char(',')),
            QStringLiteral("放大\tPgUp,缩小\tPgDn|,左移\t←,右移\t→,上移\t↑,下移\t↓|,恢复,清空"));
}

}  // namespace
