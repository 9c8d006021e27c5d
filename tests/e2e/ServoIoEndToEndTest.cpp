// The servo IO terminal page in the real Velmora under an X server, as rows
// (e2e/support/PageRows.h), one program run per language on the demo port 2
// (model 0): the page laid out on the new project; the assignment uploaded
// (signal names beside the lists) and downloaded inside its bracket word;
// the monitor showing the drive's command values and refusing the page's
// upload; forcing moving the drive's outputs and inputs; Exit releasing
// them.
#include "e2e/support/PageRows.h"
#include "pages/catalogue/model/Catalogue.h"

#include <string>
#include <vector>

namespace {
namespace servo_io_rows {

using e2e::Clicked;
using e2e::Codes;
using e2e::PageAt;
using e2e::Read;
using e2e::Row;
using e2e::Said;
using e2e::Write;
using e2e::kDownloaded;
using e2e::kUploaded;

// Holds the Chinese text first and the English second, the order used for the messages and
// captions in the rows below too.
const Said kTerminals{"端子配置", "Terminals"};
const Said kIoTerminals{"IO端子配置", "IO terminals"};
const PageAt kIoPage{{kTerminals, kIoTerminals}, {}, "CSIOSetFormView"};
const std::vector<e2e::SweepPage> kIoPages = {{kIoTerminals, {{{}, "CSIOSetFormView"}}}};
constexpr int kPort = 2;

// Waits until the drive's register holds `value`.
std::function<void(e2e::PageDriver&)> DriveComesTo(uint16_t address, uint16_t value) {
  // The address and value are copied into the closure, since it may run after this function has
  // returned; the rows below call it at once with their own driver.
  return [address, value](e2e::PageDriver& d) {
    // The address is printed in hexadecimal and the value in decimal, so a wait for 0x0020 at
    // 0x2779 is named "register 2779 at 32".
    d.user().Wait(QStringLiteral("register %1 at %2").arg(address, 0, 16).arg(value),
                  [&d, address, value] { return d.cloud().Register(kPort, address) == value; });
  };
}

// The rows run as one sequence on one page: the first opens it, the download sends the codes the
// upload brought in, and the monitor started in the third row must still run for the refusal and
// for the entry into forcing. Moving a row changes what the later ones find.
std::vector<Row> Rows() {
  std::vector<Row> rows;
  // One read of 19 registers from 0x0197 ends at 0x01A9, so it covers both blocks set here: eight
  // from 0x0197 and five from 0x01A5.
  rows.push_back(Row("IO terminals: upload, signal names beside the lists")
                     .On(kIoPage)
                     .Drive({{0x0197, {0x0100, 0x0105, 0x000E, 0x000D, 0x0101, 0x0106, 0x0104, 0x0105}},
                             {0x01A5, {0x0100, 0x0102, 0x0108, 0x0109, 0x0106}}})
                     .Press(Clicked("1292"))
                     .Says(kUploaded)
                     .Sends({Read("197", 19)})
                     .Shows({{"1251", "SON-I"}, {"1252", "SD-S2"}, {"1286", "OL-W"}, {"1288", "ALM"}}));
  // 0x01F9 starts at 1, is written 0 before the codes and 1 after them. The codes are those of the
  // upload, so 0x0198 holds the second of the first block (0x0105) and 0x01A7 the third of the
  // second (0x0108).
  rows.push_back(Row("IO terminals: download inside the bracket word")
                     .Drive({{0x01F9, {1}}})
                     .Press(Clicked("1940"))
                     .Says(kDownloaded)
                     .Sends({Read("1F9"), Write("1F9", "0"),
                             Codes("0197", "0100,0105,000E,000D,0101,0106,0104,0105"),
                             Codes("01A5", "0100,0102,0108,0109,0106"), Write("1F9", "1")})
                     .DriveHolds({{0x0198, 0x0105}, {0x01A7, 0x0108}, {0x01F9, 1}}));
  // The words 65535, 65535 must show as -1 and 25, 0 as 25, which fits a signed 32-bit value with
  // its low word first.
  rows.push_back(Row("IO monitor: the drive's command values")
                     .Before([](e2e::PageDriver& d) {
                       // Status registers: the drive's own commands reach them.
                       for (const char* c : {"set 0x0396 65535", "set 0x0397 65535", "set 0x0398 25", "set 0x0399 0"})
                         d.cloud().DriveCommand(kPort, c);
                     })
                     .Press(Clicked("1249"))
                     .Shows({{"1241", "-1"}, {"1242", "25"}}));
  rows.push_back(Row("IO monitor: the page's upload refused meanwhile")
                     .Press(Clicked("1292"))
                     .Says({"请先停止IO状态监控扫描！", "Please stop IO status monitoring!"}));
  rows.push_back(Row("IO forcing: entered from the monitor, force buttons shown")
                     .Press(Clicked("1250"))
                     .Shows({{"1268", {"有效", "Valid"}}, {"1241", ""}}));
  rows.push_back(Row("IO forcing: DO2 forced on moves the drive's output")
                     .Press(Clicked("1268"))
                     .Shows({{"1268", {"无效", "Invalid"}}})
                     .After([](e2e::PageDriver& d) {
                       // DO2 is bit 1, hence 0x02; the wait comes first because the output is read
                       // just once after it.
                       DriveComesTo(0x2778, 0x02)(d);
                       EXPECT_EQ(d.cloud().Register(kPort, 0x039D) & 0x02, 0x02);
                     }));
  rows.push_back(Row("IO forcing: DI2's function (SD-S2, code 5) forced moves the drive's input")
                     .Press(Clicked("1298"))
                     .After([](e2e::PageDriver& d) {
                       // The force register goes by function code, not by terminal: code 5 gives 1
                       // << 5 = 0x0020. The input register goes by terminal, so DI2 appears there
                       // as bit 1.
                       DriveComesTo(0x2779, 0x0020)(d);
                       EXPECT_EQ(d.cloud().Register(kPort, 0x039B) & 0x02, 0x02);
                     }));
  rows.push_back(Row("IO forcing: Exit releases every force register")
                     .Press(Clicked("1941"))
                     .Hides({"1268", "1298"})
                     .After([](e2e::PageDriver& d) {
                       // The earlier rows left 0x20 here and 0x02 in 0x2778, so both zeros show a
                       // real release.
                       DriveComesTo(0x2779, 0)(d);
                       EXPECT_EQ(d.cloud().Register(kPort, 0x2778), 0);
                       EXPECT_EQ(d.cloud().Register(kPort, 0x277A), 0);
                       EXPECT_EQ(d.cloud().Register(kPort, 0x278A), 0);
                     }));
  return rows;
}

}  // namespace servo_io_rows
}  // namespace

class ServoIoEndToEnd : public e2e::PageRowsTest {
 protected:
  void Run(const e2e::Launch& launch) {
    e2e::PageDriver& d = Start(launch, &pages::FindPage);
    // Checks the page's layout before the rows put any values into it.
    d.CheckEveryPage(servo_io_rows::kTerminals, servo_io_rows::kIoPages, 1);
    d.Run(servo_io_rows::Rows());
  }
};

TEST_F(ServoIoEndToEnd, Model0InChinese) { Run(e2e::DemoVt31(e2e::kChinese)); }

TEST_F(ServoIoEndToEnd, Model0InEnglish) { Run(e2e::DemoVt31(e2e::kEnglish)); }
