// The multi-step speed and multi-step position pages in the real Velmora
// under an X server, as rows (e2e/support/PageRows.h): both pages laid out,
// the speeds uploaded, a bad speed refused with its code, downloaded inside
// the Po505 bracket; the position settings downloaded, then the run: Servo
// ON refused before a Download, a run that ends by itself (the drive leaves
// the mode after its one cycle), a run stopped by Stop, Servo OFF, and the
// page closed while the servo is on leaves the drive off. One program run
// per language on the VT31 (model 0, port 2); the VN26 (model 2, port 32,
// Chinese only) for the eight speeds.
#include "e2e/support/PageRows.h"
#include "pages/catalogue/model/Catalogue.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {
namespace multi_step_rows {

using e2e::Clicked;
using e2e::Codes;
using e2e::Keys;
using e2e::PageAt;
using e2e::Read;
using e2e::Row;
using e2e::Said;
using e2e::Typed;
using e2e::Write;
using e2e::kDownloaded;
using e2e::kUploaded;

const Said kMotion{"运动控制", "Motion control"};
const Said kSpeedTitle{"多段速度", "Multi-step speed"};
const Said kPositionTitle{"多段位置", "Multi-step position"};
const PageAt kSpeed{{kMotion, kSpeedTitle}, {}, "CSMSFormView"};
const PageAt kPosition{{kMotion, kPositionTitle}, {}, "CSMPFormView"};
const Said kLeftTheMode{"驱动器已退出多段位置模式！", "Driver has exited the multistage position mode!"};

const std::vector<e2e::SweepPage>& MultiStepPages() {
  static const std::vector<e2e::SweepPage> pages = {{kSpeedTitle, {{{}, "CSMSFormView"}}},
                                                    {kPositionTitle, {{{}, "CSMPFormView"}}}};
  return pages;
}

// Four-digit words of a block write.
std::string Words(const std::vector<unsigned>& words) {
  std::string out;
  char buf[8];
  for (unsigned w : words) {
    std::snprintf(buf, sizeof buf, "%04X", w);
    if (!out.empty()) out += ',';
    out += buf;
  }
  return out;
}
std::vector<unsigned> Times(std::size_t n, unsigned w) { return std::vector<unsigned>(n, w); }
std::vector<unsigned> Join(std::vector<unsigned> a, const std::vector<unsigned>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The servo's Po100 as the program would find it, read until it holds
// `value` (a switch-off the page's close queued reaches the drive first).
bool Po100Becomes(e2e::PageDriver& d, uint16_t value) {
  return e2e::WaitFor([&] { return (d.cloud().Register(d.launch().port, 0x0064) & 0xFF) == value; });
}

// The requests since `mark` other than the run-state poll's reads of
// Po100, once `n` of them came.
std::vector<std::string> WritesSince(e2e::PageDriver& d, std::size_t mark, std::size_t n) {
  const std::string poll = Read("64").Line(d.launch().port);
  for (std::size_t k = n;; ++k) {
    const std::vector<std::string> lines = d.cloud().WaitForLines(mark, k);
    std::vector<std::string> out;
    for (const std::string& l : lines) {
      if (l != poll) out.push_back(l);
    }
    if (out.size() >= n || lines.size() < k) return out;
  }
}

void SpeedRows(std::vector<Row>& rows) {
  rows.push_back(Row("multi-step speed: upload")
                     .On(kSpeed)
                     .Drive({{0x0071, {0xFF9C}}, {0x0072, {250}}, {0x006F, {300}}, {0x0075, {450}}, {0x0070, {1}}})
                     .Press(Clicked("1978"))
                     .Says(kUploaded)
                     .Sends({Read("71"), Read("72"), Read("73"), Read("6F"), Read("75"), Read("70")})
                     .Shows({{"1318", "-100"}, {"1319", "250"}, {"1950", "300"}, {"1330", "450"}}));
  rows.push_back(Row("multi-step speed: a speed beyond its range")
                     .Enter({Typed("1319", "32001")})
                     .Press(Keys("Tab"))
                     .Says({"Po114 请输入-32000～32000的数据！", "Po114 Plese input data, range:-32000～32000!"})
                     .Shows({{"1319", "250"}}));
  rows.push_back(Row("multi-step speed: download inside the Po505 bracket")
                     .Enter({Typed("1318", "-32000"), Typed("1950", "15000")})
                     .Press(Clicked("1953"))
                     .Says(kDownloaded)
                     .Sends({Read("1F9"), Write("1F9", "0"), Codes("006F", Words({15000, 1, 0x8300, 250, 3000})),
                             Write("75", "1C2"), Write("1F9", "1")})
                     .DriveHolds({{0x0071, 0x8300}, {0x006F, 15000}, {0x0070, 1}, {0x01F9, 1}}));
}

void PositionRows(std::vector<Row>& rows) {
  rows.push_back(Row("multi-step position: Servo ON before a Download")
                     .On(kPosition)
                     .Press(Clicked("1294"))
                     .Says({"请先点击‘参数下载’按钮配置参数！",
                            "Please click on the ‘Parameter Download’ button configuration parameters!"})
                     .Sends({}));
  // Two segments (the first row), one cycle.
  rows.push_back(
      Row("multi-step position: download")
          .Enter({Typed("2077", "1"), Typed("2078", "-5000")})
          .Press(Clicked("1948"))
          .Says(kDownloaded)
          .Sends({Read("1F9"), Write("1F9", "0"), Codes("0136", Words(Times(16, 100))),
                  Codes("014A", Words(Join(Times(8, 1000), {0}))),
                  Codes("015C", Words(Join({0x0200, 1, 0xEC78, 0xFFFF}, Times(22, 0)))), Write("1", "101"),
                  Write("77", "100"), Write("155", "0"), Write("1F9", "1")})
          .DriveHolds({{0x015C, 0x0200}, {0x015D, 1}, {0x0077, 0x0100}}));
  rows.push_back(Row("multi-step position: Servo ON")
                     .Press(Clicked("1294"))
                     .Sends({Read("1F9"), Write("4", "1"), Write("64", "1")})
                     .DriveHolds({{0x0064, 1}}));
  rows.push_back(Row("multi-step position: a run that ends by itself")
                     .Press(Clicked("1296"))
                     .Says(kLeftTheMode)
                     .Sends({Write("156", "1"), Write("2779", "0"), Read("64"), Read("64")}));
  rows.push_back(Row("multi-step position: Servo ON again without a new Download")
                     .Press(Clicked("1294"))
                     .Sends({Read("1F9"), Write("4", "1"), Write("64", "1")}));
  // Cycles without end: the run goes on until Stop.
  rows.push_back(Row("multi-step position: start a run without end")
                     .Drive({{0x015D, {0}}})
                     .Press(Clicked("1296"))
                     .Sends({Write("156", "1"), Write("2779", "0")}));
  // The poll may read Po100 around the press: the writes are checked apart.
  auto mark = std::make_shared<std::size_t>(0);
  rows.push_back(Row("multi-step position: Stop forces STOP, then takes it back")
                     .Before([mark](e2e::PageDriver& d) { *mark = d.cloud().Mark(); })
                     .Press(Clicked("1949"))
                     .After([mark](e2e::PageDriver& d) {
                       const int port = d.launch().port;
                       EXPECT_EQ(WritesSince(d, *mark, 2),
                                 (std::vector<std::string>{Write("2779", "200").Line(port), Write("2779", "0").Line(port)}));
                       EXPECT_EQ(d.cloud().Register(port, 0x0064) & 0xFF, 1) << "still on";
                     }));
  rows.push_back(Row("multi-step position: Servo OFF")
                     .Press(Clicked("1295"))
                     .Sends({Write("64", "0")})
                     .DriveHolds({{0x0064, 0}}));
  rows.push_back(Row("multi-step position: closing the page with the servo on switches it off")
                     .Press(Clicked("1294"))
                     .Sends({Read("1F9"), Write("4", "1"), Write("64", "1")})
                     .ClosesPages()
                     .After([](e2e::PageDriver& d) {
                       d.user().CloseTab(QStringLiteral("MdiTabs"), d.Pick(kPositionTitle));
                       EXPECT_TRUE(Po100Becomes(d, 0)) << "the drive is off after the close";
                     }));
}

std::vector<Row> Model0Rows() {
  std::vector<Row> rows;
  SpeedRows(rows);
  PositionRows(rows);
  return rows;
}

// Model 2: eight speeds, a second block at Po151.
std::vector<Row> Model2Rows() {
  std::vector<Row> rows;
  rows.push_back(Row("model 2 multi-step speed: upload, eleven reads")
                     .On(kSpeed)
                     .Drive({{0x009B, {0xFFFF}}, {0x0097, {700}}})
                     .Press(Clicked("1978"))
                     .Says(kUploaded)
                     .Sends({Read("71"), Read("72"), Read("73"), Read("97"), Read("98"), Read("99"), Read("9A"),
                             Read("9B"), Read("6F"), Read("75"), Read("70")})
                     .Shows({{"1321", "700"}, {"1325", "-1"}}));
  rows.push_back(Row("model 2 multi-step speed: download, two blocks")
                     .Enter({Typed("1323", "-2")})
                     .Press(Clicked("1953"))
                     .Says(kDownloaded)
                     .DriveHolds({{0x0099, 0xFFFE}, {0x0097, 700}, {0x009B, 0xFFFF}}));
  return rows;
}

}  // namespace multi_step_rows
}  // namespace

class MultiStepPagesEndToEnd : public e2e::PageRowsTest {
 protected:
  void Run(const e2e::Launch& launch, const std::vector<e2e::Row>& rows) {
    e2e::PageDriver& d = Start(launch, &pages::FindPage);
    if (launch.model == 0) d.CheckEveryPage(multi_step_rows::kMotion, multi_step_rows::MultiStepPages(), 2);
    d.Run(rows);
  }
};

TEST_F(MultiStepPagesEndToEnd, Model0InChinese) {
  Run(e2e::DemoVt31(e2e::kChinese), multi_step_rows::Model0Rows());
}

TEST_F(MultiStepPagesEndToEnd, Model0InEnglish) {
  Run(e2e::DemoVt31(e2e::kEnglish), multi_step_rows::Model0Rows());
}

// The VN26 works in Chinese only (an English start is refused).
TEST_F(MultiStepPagesEndToEnd, Model2InChinese) {
  Run(e2e::DemoVn26(e2e::kChinese), multi_step_rows::Model2Rows());
}
