// The jog and home-return pages in the real Velmora under an X server, as
// rows (e2e/support/PageRows.h): the home-return parameters uploaded and
// downloaded inside the Po505 bracket, its Servo ON and a homing run to its
// completed text; each module's Servo ON refused while another holds the
// servo; the motor turning only while FWD JOG or REV JOG is held (drivesim's
// status and speed registers), stopping at the release and when the button
// loses the focus; closing the jog page with the servo on leaves the drive
// off. One program run per language on the VT31 (model 0, port 2); the
// VN26 (model 2, port 32, Chinese only) for the home-return parameters.
#include "e2e/support/PageRows.h"
#include "pages/catalogue/model/Catalogue.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {
namespace motion_rows {

using e2e::Clicked;
using e2e::kDownloaded;
using e2e::Keys;
using e2e::kUploaded;
using e2e::PageAt;
using e2e::Read;
using e2e::Row;
using e2e::Said;
using e2e::Typed;
using e2e::Write;

// Each text is a pair, Chinese then English, and d.Pick chooses between them, so the same rows
// serve the runs in both languages.
const Said kMotion{"运动控制", "Motion control"};
const Said kTools{"调试工具", "Commissioning tools"};
const Said kHomeTitle{"原点回归", "Home return"};
const Said kJogTitle{"点动", "Jog"};
const Said kPositionTitle{"多段位置", "Multi-step position"};
const PageAt kHome{{kMotion, kHomeTitle}, {}, "CSORFormView"};
const PageAt kJog{{kTools, kJogTitle}, {}, "CSJogFormView"};
const PageAt kPosition{{kMotion, kPositionTitle}, {}, "CSMPFormView"};

const Said kJogHolds{"请关闭点动模块的'伺服ON'状态！", "Please close JOG module's 'Servo ON' status!"};
const Said kHomeHolds{"请关闭原点回归模块的'伺服ON'状态！", "Please close Home return module's 'Servo ON' status!"};
const Said kServoOnText{"伺服ON", "Servo ON"};
const Said kServoOffText{"伺服OFF", "Servo OFF"};
const Said kFound{"原点已找到！", "Homing completed!"};
const Said kNotStarted{"未开始寻找原点!", "Not starting searching home!"};

// Drive registers that the rows read back directly. In the status word, bit 0x0004 is checked for
// a turning motor and bit 0x1000 for a finished homing run; the speed register is signed, so a
// reader must cast it to int16_t before comparing.
constexpr uint16_t kStatus = 0x03B0;
constexpr uint16_t kRotating = 0x0004;
constexpr uint16_t kMotorSpeed = 0x0388;

// Waits until drive register `address` & `mask` holds `value` (a write the
// page queued reaches the drive after the press returned).
bool RegisterBecomes(e2e::PageDriver& d, uint16_t address, uint16_t mask, uint16_t value) {
  // The mask is applied to the register and not to `value`, so `value` must lie inside the mask:
  // with mask 0xFF and value 0, a register holding 0x0100 passes, while a value of 0x0100 could
  // never match.
  return e2e::WaitFor([&] { return (d.cloud().Register(d.launch().port, address) & mask) == value; });
}

// Waits for `line` among the requests since `mark`; its index there.
std::size_t WaitLine(e2e::PageDriver& d, std::size_t mark, const std::string& line, const char* what) {
  // Every poll fetches the lines afresh and sets `at` again, so the result is the first match,
  // counted from `mark` and not from the start of the log. It can index another LinesSince result
  // only if that was taken with the same mark.
  std::size_t at = 0;
  d.user().Wait(QString::fromUtf8(what), [&] {
    const std::vector<std::string> got = d.cloud().LinesSince(mark);
    const auto it = std::find(got.begin(), got.end(), line);
    at = static_cast<std::size_t>(it - got.begin());
    return it != got.end();
  });
  return at;
}

// These two rows belong together. The download types just two fields and sends the rest as the
// upload left them on the page, for example 200 as C8, 30 as 1E and 10000 as 2710.
void HomeParameterRows(std::vector<Row>& rows) {
  // Po119 1321, Po120 500, Po121 200, Po122 30, Po123 -5 (low word first),
  // Po125 2, Po128 100, Po129 10000.
  rows.push_back(Row("home return: upload in one read of eleven")
                     .On(kHome)
                     .Drive({{0x0077, {0x1321, 500, 200, 30, 0xFFFB, 0xFFFF, 2, 0, 0, 100, 10000}}})
                     .Press(Clicked("2153"))
                     .Says(kUploaded)
                     .Sends({Read("77", 11)})
                     .Shows({{"2145", "500"}, {"2147", "200"}, {"2148", "30"}, {"2149", "-5"}, {"2151", "10000"}}));
  // Register addresses are the Po numbers in hexadecimal: Po505 is 1F9 and Po120 is 78. The
  // bracket writes 0 to Po505 first and 1 last, with the parameters between. Po123 takes two
  // registers, low word first: -70000 is 0xFFFEEE90, so 7B gets EE90 and 7C gets FFFE. Po125 (7D)
  // goes out right after Po119, ahead of the lower addresses.
  rows.push_back(Row("home return: download one register at a time inside the Po505 bracket")
                     .Drive({{0x01F9, {1}}})
                     .Enter({Typed("2145", "600"), Typed("2149", "-70000")})
                     .Press(Clicked("2154"))
                     .Says(kDownloaded)
                     .Sends({Read("1F9"), Write("1F9", "0"), Write("77", "1321"), Write("7D", "2"), Write("78", "258"),
                             Write("79", "C8"), Write("7A", "1E"), Write("7B", "EE90"), Write("7C", "FFFE"),
                             Write("80", "64"), Write("81", "2710"), Write("1F9", "1")})
                     .DriveHolds({{0x0078, 600}, {0x007B, 0xEE90}, {0x007C, 0xFFFE}, {0x01F9, 1}}));
}

// The rows hand the servo's state on to each other: switched on, used for homing, still held when
// the jog page is refused, switched off, then on again for the close. Moving or dropping one
// changes what the next finds.
void HomingRows(std::vector<Row>& rows) {
  // Po004 is preset to 1, so the page reads it and goes straight on to the servo write; no write
  // to register 4 is expected.
  rows.push_back(Row("home return: Servo ON, Po004 already set")
                     .Drive({{0x0004, {1}}})
                     .Press(Clicked("1957"))
                     .Sends({Read("3B0"), Read("4"), Write("64", "1")})
                     .DriveHolds({{0x0064, 1}}));
  // The press itself accounts for just the read of Po505 and the write of 3 to Po125. The run goes
  // on after that, so its result is checked in the After step.
  rows.push_back(Row("home return: homing to completion")
                     .Press(Clicked("1960"))
                     .Sends({Read("1F9"), Write("7D", "3")})
                     .After([](e2e::PageDriver& d) {
                       // This wait comes first because the checks below it read the page and the
                       // drive once, without waiting, and would fail while the run is still under
                       // way.
                       d.user().WaitText(QStringLiteral("1964"), d.Pick(kFound));
                       EXPECT_EQ(d.user().Text(QStringLiteral("1959")), d.Pick(kServoOnText));
                       EXPECT_NE(d.cloud().Register(d.launch().port, kStatus) & 0x1000, 0) << "homed";
                       EXPECT_EQ(d.cloud().Register(d.launch().port, 0x0064) & 0xFF, 1) << "the servo stays on";
                     }));
  // The empty Sends is half of the check: the refusal must come from the program itself, without a
  // request to the drive.
  rows.push_back(Row("jog: Servo ON refused while home return holds the servo")
                     .On(kJog)
                     .Press(Clicked("1942"))
                     .Says(kHomeHolds)
                     .Sends({}));
  // Besides the servo register, this checks that switching off puts the homing text back from
  // completed to not started.
  rows.push_back(Row("home return: Servo OFF")
                     .On(kHome)
                     .Press(Clicked("1958"))
                     .Sends({Write("64", "0")})
                     .DriveHolds({{0x0064, 0}})
                     .Shows({{"1959", kServoOffText}, {"1964", kNotStarted}}));
  // Closed at once after Servo ON's writes, while the page still waits out
  // their pause.
  rows.push_back(Row("home return: closing the page with the servo on switches it off")
                     .Press(Clicked("1957"))
                     .Sends({Read("3B0"), Read("4"), Write("64", "1")})
                     .ClosesPages()
                     .After([](e2e::PageDriver& d) {
                       const int port = d.launch().port;
                       // The mark is taken just before the close because the Servo OFF row has
                       // already sent this same write; an older mark could let that one satisfy
                       // the wait.
                       const std::size_t mark = d.cloud().Mark();
                       d.user().CloseTab(QStringLiteral("MdiTabs"), d.Pick(kHomeTitle));
                       WaitLine(d, mark, Write("64", "0").Line(port), "the servo off at the close");
                       EXPECT_TRUE(RegisterBecomes(d, 0x0064, 0xFF, 0)) << "the drive is off";
                     }));
}

// Starts with the servo released by the home return rows. Jog then holds it from its Servo ON row
// to the close in the last row, and the refusals and both motor rows depend on that.
void JogRows(std::vector<Row>& rows) {
  rows.push_back(Row("jog: the speed typed")
                     .On(kJog)
                     .Enter({Typed("1291", "1250")})
                     .Press(Keys("Tab"))
                     .Sends({})
                     .Shows({{"1291", "1250"}}));
  // Jog switches the servo on through register 63 and not 64 as home return does. Register 0x0229
  // reading 1 is the sign of the jog mode that later rows check.
  rows.push_back(
      Row("jog: Servo ON").Press(Clicked("1942")).Sends({Read("3B0"), Write("63", "9")}).DriveHolds({{0x0229, 1}}));
  rows.push_back(Row("home return: Servo ON refused while jog holds the servo")
                     .On(kHome)
                     .Press(Clicked("1957"))
                     .Says(kJogHolds)
                     .Sends({}));
  // The multi-step position page asks for its Download before anything else.
  rows.push_back(Row("multi-step position: download while jog holds the servo")
                     .On(kPosition)
                     .Enter({Typed("2077", "1"), Typed("2078", "-5000")})
                     .Press(Clicked("1948"))
                     .Says(kDownloaded));
  // The same refusal as on the home return page, again with no request sent; the download in the
  // row before has to come first.
  rows.push_back(Row("multi-step position: Servo ON refused while jog holds the servo")
                     .Press(Clicked("1294"))
                     .Says(kJogHolds)
                     .Sends({}));
  // There is no Press here: the button must stay down while the drive is examined, so pressing,
  // checking and releasing are all done by hand in After.
  rows.push_back(
      Row("jog: the motor turns only while FWD JOG is held and stops at the release")
          .On(kJog)
          .After([](e2e::PageDriver& d) {
            const int port = d.launch().port;
            auto line = [port](const e2e::Request& r) { return r.Line(port); };
            const std::size_t mark = d.cloud().Mark();
            d.user().PressDown(QStringLiteral("1944"));
            // 4E2 is the 1250 typed in the first jog row. The speed is written before the command,
            // and the command 6 in register 63 is what starts the forward turn.
            EXPECT_EQ(d.cloud().WaitForLines(mark, 3),
                      (std::vector<std::string>{line(Read("229")), line(Write("32D", "4E2")), line(Write("63", "6"))}));
            EXPECT_NE(d.cloud().Register(port, kStatus) & kRotating, 0) << "turning while held";
            EXPECT_EQ(static_cast<int16_t>(d.cloud().Register(port, kMotorSpeed)), 1250);
            // A keep-alive repeats the command while the button stays down.
            EXPECT_EQ(d.cloud().WaitForLines(mark, 4).back(), line(Write("63", "6")));
            EXPECT_NE(d.cloud().Register(port, kStatus) & kRotating, 0) << "still turning";
            // The mouse button is let go over another control, not over FWD JOG, so the stop must
            // also work when the pointer has left the button.
            d.user().ReleaseAt(d.user().Control(QStringLiteral("1114")).center());
            // The stop is searched for and not expected at a fixed place, since an unknown number
            // of keep-alive repeats may come before it. The register checks below read once, so
            // they need this wait.
            WaitLine(d, mark, line(Write("63", "0")), "the stop at the release");
            EXPECT_EQ(d.cloud().Register(port, kStatus) & kRotating, 0) << "standing after the release";
            EXPECT_EQ(d.cloud().Register(port, kMotorSpeed), 0);
            // The next row relies on this: it presses REV JOG without switching the servo on
            // again.
            EXPECT_EQ(d.cloud().Register(port, 0x0229), 1) << "the servo stays on in the jog mode";
          }));
  // Takes over the open jog page and its servo from the row before, and ends by closing the page
  // so that the drive is left off.
  rows.push_back(
      Row("jog: REV JOG turns the other way and stops when the button loses the focus; closing switches the servo off")
          .ClosesPages()
          .After([](e2e::PageDriver& d) {
            const int port = d.launch().port;
            auto line = [port](const e2e::Request& r) { return r.Line(port); };
            const std::size_t mark = d.cloud().Mark();
            d.user().PressDown(QStringLiteral("1945"));
            // The speed is written as the same positive 4E2 as for forward; the direction lies in
            // the command alone, 7 in place of 6.
            EXPECT_EQ(d.cloud().WaitForLines(mark, 3),
                      (std::vector<std::string>{line(Read("229")), line(Write("32D", "4E2")), line(Write("63", "7"))}));
            EXPECT_NE(d.cloud().Register(port, kStatus) & kRotating, 0) << "turning while held";
            // Without the cast the register would read as 64286 (0xFB1E) and never equal -1250.
            EXPECT_EQ(static_cast<int16_t>(d.cloud().Register(port, kMotorSpeed)), -1250);
            // The focus goes on to the next control while the button is still down.
            d.user().Press(QStringLiteral("Tab"));
            // The index is kept as the starting point of the loop below, which uses the same mark.
            const std::size_t stopAt = WaitLine(d, mark, line(Write("63", "0")), "the stop at the focus loss");
            EXPECT_EQ(d.cloud().Register(port, kStatus) & kRotating, 0) << "standing after the focus loss";
            // The mouse button is still down after the focus loss, so it is released before the
            // tab is closed. This late release must not start the motor again, which the loop
            // below covers.
            d.user().ReleaseAt(d.user().Control(QStringLiteral("1114")).center());
            d.user().CloseTab(QStringLiteral("MdiTabs"), d.Pick(kJogTitle));
            // The close sends 2 to register 63, a different command from the 0 that merely stops
            // the motor. Waiting for it also makes sure the list fetched next reaches past the
            // release and the close.
            WaitLine(d, mark, line(Write("63", "2")), "the servo off at the close");
            // Nothing moved the motor after the stop.
            const std::vector<std::string> all = d.cloud().LinesSince(mark);
            // Begins one past the stop, because the commands before it are legitimate. Just the
            // two turning commands are ruled out; other requests may follow the stop.
            for (std::size_t k = stopAt + 1; k < all.size(); ++k) {
              EXPECT_NE(all[k], line(Write("63", "6"))) << k;
              EXPECT_NE(all[k], line(Write("63", "7"))) << k;
            }
            EXPECT_TRUE(RegisterBecomes(d, 0x0229, 0xFF, 0)) << "the drive left the jog mode";
            EXPECT_EQ(d.cloud().Register(port, kStatus) & kRotating, 0);
          }));
}

// The order matters, as the rows run one after another in one program: homing works with the
// parameters left by the first group, and jog can take the servo only after the homing rows have
// given it up.
std::vector<Row> Model0Rows() {
  std::vector<Row> rows;
  HomeParameterRows(rows);
  HomingRows(rows);
  JogRows(rows);
  return rows;
}

// Model 2: Po119 in decimal digits, Po123 and Po124 signed words, no Po129.
std::vector<Row> Model2Rows() {
  // Po119's 1321 is a plain decimal number here and goes out as 529, where model 0 holds 0x1321
  // and sends 1321.
  std::vector<Row> rows;
  rows.push_back(Row("model 2 home return: upload, Po123 and Po124 signed words")
                     .On(kHome)
                     .Drive({{0x0077, {1321, 500, 200, 30, 0xFFFB, 7, 2, 0, 0, 100}}})
                     .Press(Clicked("2153"))
                     .Says(kUploaded)
                     .Sends({Read("77", 11)})
                     .Shows({{"2145", "500"}, {"2149", "-5"}, {"2492", "7"}}));
  // Each value fits one signed word: -32000 is sent as 8300 in 7B and 12 as C in 7C, with no high
  // word. Nothing is written to 81, although the upload's read of eleven registers covers it.
  rows.push_back(Row("model 2 home return: download, Po123 and Po124 one word each")
                     .Drive({{0x01F9, {1}}})
                     .Enter({Typed("2149", "-32000"), Typed("2492", "12")})
                     .Press(Clicked("2154"))
                     .Says(kDownloaded)
                     .Sends({Read("1F9"), Write("1F9", "0"), Write("77", "529"), Write("7D", "2"), Write("78", "1F4"),
                             Write("79", "C8"), Write("7A", "1E"), Write("7B", "8300"), Write("7C", "C"),
                             Write("80", "64"), Write("1F9", "1")})
                     .DriveHolds({{0x007B, 0x8300}, {0x007C, 12}}));
  return rows;
}

}  // namespace motion_rows
}  // namespace

// Starts the program for one launch and plays a list of rows through the driver it gets back.
class MotionPagesEndToEnd : public e2e::PageRowsTest {
 protected:
  void Run(const e2e::Launch& launch, const std::vector<e2e::Row>& rows) {
    e2e::PageDriver& d = Start(launch, &pages::FindPage);
    // These page checks are made for model 0 alone, and before the rows, while no row has yet
    // switched a servo on or changed a parameter.
    if (launch.model == 0) {
      d.CheckEveryPage(motion_rows::kTools, {{motion_rows::kJogTitle, {{{}, "CSJogFormView"}}}}, 1);
      d.CheckEveryPage(motion_rows::kMotion, {{motion_rows::kHomeTitle, {{{}, "CSORFormView"}}}}, 1);
    }
    d.Run(rows);
  }
};

// The rows are built anew for each test, and each test has its own start, so no servo state or
// typed value passes from one language to the other through them.
TEST_F(MotionPagesEndToEnd, Model0InChinese) { Run(e2e::DemoVt31(e2e::kChinese), motion_rows::Model0Rows()); }

TEST_F(MotionPagesEndToEnd, Model0InEnglish) { Run(e2e::DemoVt31(e2e::kEnglish), motion_rows::Model0Rows()); }

// The VN26 works in Chinese only (an English start is refused).
TEST_F(MotionPagesEndToEnd, Model2InChinese) { Run(e2e::DemoVn26(e2e::kChinese), motion_rows::Model2Rows()); }
