// The motor parameter tuning page in the real Velmora under an X server,
// driven as a user drives it, as rows (e2e/support/PageRows.h): the page
// laid out, a new project's dashes refusing the download, upload, the
// download after the write-enable word (blocks on model 0, single writes on
// model 2), an angle identification to its completed message, an inertia
// identification whose motor turns only while FWD Tuning is held and stops
// when the button loses the focus, and closing the page during the run
// switching the servo off. One program run per language: model 2 on the
// demo port 32 in Chinese, model 0 on port 2 in English.
#include "e2e/support/PageRows.h"
#include "pages/catalogue/model/Catalogue.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {
namespace tuning_rows {

using e2e::AnyCodes;
using e2e::AnyWrite;
using e2e::Chosen;
using e2e::Clicked;
using e2e::PageAt;
using e2e::Read;
using e2e::Row;
using e2e::Said;
using e2e::Typed;
using e2e::Write;

const Said kTools{"调试工具", "Commissioning tools"};
const Said kTuningTitle{"电机参数整定", "Motor parameter tuning"};
const PageAt kTuning{{kTools, kTuningTitle}, {}, "CSPSFormView"};
const std::vector<e2e::SweepPage> kToolPages = {{kTuningTitle, {{{}, "CSPSFormView"}}}};
const Said kStopped{"已停止!", "Has stopped!"};

constexpr uint16_t kStatus = 0x03B0;
constexpr uint16_t kRotating = 0x0004;

e2e::Requests DownloadWrites(uint16_t model) {
  e2e::Requests r{Write("350", "1")};
  if (model == 2) {
    r.push_back(Write("259", "32"));
    for (const char* a : {"25A", "25B", "25C", "25D", "25E", "25F", "260", "263", "264", "268", "26A", "8", "9", "E",
                          "F", "10"}) {
      r.push_back(AnyWrite(a));
    }
  } else {
    for (const char* a : {"0259", "0263", "0268", "026A", "0008", "000E"}) r.push_back(AnyCodes(a));
  }
  r.push_back(AnyWrite("339"));
  return r;
}

std::vector<Row> Rows(uint16_t model) {
  std::vector<Row> rows;
  rows.push_back(Row("tuning: a new project's dashes refuse the download")
                     .On(kTuning)
                     .OpeningSends({Read("D")})
                     .Press(Clicked("1863"))
                     .Says(e2e::kNoDash)
                     .Sends({})
                     .Shows({{"1853", "-"}, {"2209", "100"}, {"2211", "1000"}}));
  rows.push_back(Row("tuning: upload by three reads, the inertia ratio with the second")
                     .Drive({{0x0259, {27}}, {0x000D, {120}}})
                     .Press(Clicked("1974"))
                     .Says(e2e::kUploaded)
                     .Sends({Read("259", 19), Read("8", 9), Read("339", 1)})
                     .Shows({{"1853", "27"}, {"1118", "120%"}}));
  rows.push_back(Row("tuning: download after the write-enable word, So-25 last")
                     .Enter({Typed("Ho001", "50")})
                     .Press(Clicked("1863"))
                     .Says(e2e::kDownloaded)
                     .Sends(DownloadWrites(model))
                     .DriveHolds({{0x0259, 50}, {0x0350, 1}}));
  rows.push_back(Row("tuning: an angle identification to its completed message")
                     .Enter({Chosen("1355", {"1:静态角度识别", "1:Static identification"})})
                     .Press(Clicked("1749"))
                     .Says({"学习完成！", "Complete the study!"})
                     .Sends({Read("3B0"), Read("229"), Write("339", "1"), Write("63", "9"), Read("229"), Read("229"),
                             Read("229"), Read("339"), Write("8", "0"), Write("339", "0")})
                     .Shows({{"2291", kStopped}, {"1355", {"0:不进行角度识别", "0:No angle identification"}}}));
  rows.push_back(Row("tuning: Servo ON for an inertia identification")
                     .Enter({Chosen("1358", {"1:离线惯量识别", "1:Offline identification"})})
                     .Press(Clicked("1749"))
                     .Sends({Read("3B0"), Read("229"), Write("8", "1"), Write("63", "9")})
                     .DriveHolds({{0x0229, 1}}));
  rows.push_back(
      Row("tuning: the motor turns while FWD Tuning is held, stops on focus loss; closing switches the servo off")
          .ClosesPages()
          .After([](e2e::PageDriver& d) {
            const int port = d.launch().port;
            auto line = [port](const e2e::Request& r) { return r.Line(port); };
            const std::size_t mark = d.cloud().Mark();
            d.user().PressDown(QStringLiteral("1751"));
            // The test-mode check, then the first move command a period later with the ratio read.
            EXPECT_EQ(d.cloud().WaitForLines(mark, 3),
                      (std::vector<std::string>{line(Read("229")), line(Write("63", "6")), line(Read("D"))}));
            EXPECT_NE(d.cloud().Register(port, kStatus) & kRotating, 0) << "turning while held";
            // The focus goes on to the next control while the button is still down.
            d.user().Press(QStringLiteral("Tab"));
            const std::string stop = line(Write("63", "0"));
            std::size_t stopAt = 0;
            d.user().Wait(QStringLiteral("the stop"), [&] {
              const std::vector<std::string> got = d.cloud().LinesSince(mark);
              const auto it = std::find(got.begin(), got.end(), stop);
              stopAt = static_cast<std::size_t>(it - got.begin());
              return it != got.end();
            });
            d.user().ReleaseAt(d.user().Control(QStringLiteral("1114")).center());
            // The stand-in logs a request as it arrives, before the drive took it.
            d.user().Wait(QStringLiteral("the motor standing after the stop"),
                          [&] { return (d.cloud().Register(port, kStatus) & kRotating) == 0; });
            d.user().CloseTab(QStringLiteral("MdiTabs"), d.Pick(kTuningTitle));
            const std::string off = line(Write("63", "2"));
            d.user().Wait(QStringLiteral("the servo off"), [&] {
              const std::vector<std::string> got = d.cloud().LinesSince(mark);
              return std::find(got.begin(), got.end(), off) != got.end();
            });
            // Nothing moved the motor after the stop: the servo-off alone followed it.
            const std::vector<std::string> all = d.cloud().LinesSince(mark);
            EXPECT_EQ(std::vector<std::string>(all.begin() + static_cast<std::ptrdiff_t>(stopAt) + 1, all.end()),
                      std::vector<std::string>{off});
            d.user().Wait(QStringLiteral("the drive out of its tuning mode"),
                          [&] { return d.cloud().Register(port, 0x0229) == 0; });
          }));
  return rows;
}

}  // namespace tuning_rows
}  // namespace

class TuningPageEndToEnd : public e2e::PageRowsTest {
 protected:
  void Run(const e2e::Launch& launch) {
    e2e::PageDriver& d = Start(launch, &pages::FindPage);
    d.CheckEveryPage(tuning_rows::kTools, tuning_rows::kToolPages, 1);
    d.Run(tuning_rows::Rows(launch.model));
  }
};

TEST_F(TuningPageEndToEnd, Model2InChinese) { Run(e2e::DemoVn26(e2e::kChinese)); }

TEST_F(TuningPageEndToEnd, Model0InEnglish) { Run(e2e::DemoVt31(e2e::kEnglish)); }
