// The curve pages of model 106 in the real Velmora under an X server, as
// rows (e2e/support/PageRows.h), one program run per language on the demo
// DTU's RV90: both pages open with their curves drawn, upload (without a
// redraw), refuse an out-of-range entry with its message, download (the
// drive holds the words, FB00/FB30/FB60 read 1), a colour key shows its
// curve alone and Update shows all again with the edited values, resting
// the mouse on a point shows its coordinates, and a reopened project keeps
// the values. The chart's state is read from the properties its control
// publishes.
#include "e2e/support/PageRows.h"
#include "pages/catalogue/model/Catalogue.h"

#include <QDir>

#include <cstdio>
#include <string>
#include <vector>

namespace {
namespace curve_rows {

using e2e::Clicked;
using e2e::Codes;
using e2e::Keys;
using e2e::PageAt;
using e2e::PageDriver;
using e2e::Read;
using e2e::Row;
using e2e::Said;
using e2e::Typed;
using e2e::Write;
using e2e::kDownloaded;
using e2e::kSettings;
using e2e::kUploaded;

const PageAt kField{{kSettings, {"电机弱磁曲线", "Field-weakening curve"}}, {}, "IMWMCFormView"};
const PageAt kTorque{{kSettings, {"转矩调试曲线", "Torque tuning curve"}}, {}, "CITACFormView"};

std::string HexWords(const std::vector<uint16_t>& values) {
  std::string out;
  for (uint16_t v : values) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%04X", v);
    out += (out.empty() ? "" : ",") + std::string(buf);
  }
  return out;
}

std::vector<uint16_t> Run29(int first) {
  std::vector<uint16_t> out;
  for (int i = 1; i <= 29; ++i) out.push_back(static_cast<uint16_t>(first + i));
  return out;
}

// Waits until the chart control `chart` publishes `value` as `key`.
void ChartShows(PageDriver& d, const char* chart, const char* key, const QString& value) {
  d.user().Wait(QStringLiteral("chart %1 %2 = %3").arg(QLatin1String(chart), QLatin1String(key), value),
                [&] { return d.user().Property(QLatin1String(chart), QLatin1String(key)) == value; });
}
std::function<void(PageDriver&)> SeriesShown(const char* chart, int count) {
  return [chart, count](PageDriver& d) { ChartShows(d, chart, "seriesCount", QString::number(count)); };
}
// The first curve's points begin with `start`.
std::function<void(PageDriver&)> FirstLineStarts(const char* chart, int count, QString start) {
  return [chart, count, start](PageDriver& d) {
    ChartShows(d, chart, "seriesCount", QString::number(count));
    const QString line = d.user().Property(QLatin1String(chart), QStringLiteral("firstLine"));
    EXPECT_TRUE(line.startsWith(start)) << line.toStdString();
  };
}
// The mouse rests on the last point of series 2: its caption shows.
std::function<void(PageDriver&)> RestShows(const char* chart, QString caption) {
  return [chart, caption](PageDriver& d) {
    const QStringList at = d.user().Property(QLatin1String(chart), QStringLiteral("tipProbe")).split(QLatin1Char(' '));
    ASSERT_EQ(at.size(), 2);
    // No click: a press hides the tip, and it would come after the tip
    // showed on a machine that is slow to aim.
    d.user().RestAt(QLatin1String(chart), QPoint(at[0].toInt(), at[1].toInt()));
    ChartShows(d, chart, "tipText", caption);
    // A picture of the page with the tip to the screenshots folder.
    const QString shots = qEnvironmentVariable("VELMORA_BIN_DIR") + QStringLiteral("/../screenshots");
    QDir().mkpath(shots);
    d.user().SaveScreen(QStringLiteral("%1/velmora-curve-%2-%3.png")
                            .arg(shots, QLatin1String(chart),
                                 d.launch().language == e2e::kEnglish ? QStringLiteral("en") : QStringLiteral("zh")));
  };
}

void FieldRows(std::vector<Row>& rows) {
  const std::vector<uint16_t> excitation = Run29(100), forward = Run29(330), reverse = Run29(260);
  rows.push_back(Row("field weakening: opens with its three curves drawn")
                     .On(kField)
                     .Shows({{"2324", "1.40"}, {"2353", "5.00"}, {"2447", "0.30"}, {"3101", "250"}})
                     .After(FirstLineStarts("2413", 93, QStringLiteral("0.00,0.00 250.00,1.40"))));
  rows.push_back(
      Row("field weakening: upload, not drawn")
          .Drive(
              {{0x0B00, {0}}, {0x0B01, excitation}, {0x0B1E, {0}}, {0x0B1F, forward}, {0x0B3C, {0}}, {0x0B3D, reverse}})
          .Press(Clicked("2382"))
          .Says(kUploaded)
          .Sends({Read("B01", 16), Read("B11", 13), Read("B1F", 16), Read("B2F", 13), Read("B3D", 16), Read("B4D", 13)})
          .Shows({{"2324", "1.01"}, {"2352", "1.29"}, {"2353", "3.31"}, {"2447", "2.89"}})
          .After(FirstLineStarts("2413", 93, QStringLiteral("0.00,0.00 250.00,1.40"))));
  rows.push_back(Row("field weakening: FB01 above 3.00 refused")
                     .Enter({Typed("2324", "3.5")})
                     .Press(Keys("Tab"))
                     .Says({"FB01的输入值超限，请输入0.00～3.00的数据！",
                            "The Value of FB01 is out of range,Data Range is :0.00～3.00!"})
                     .Shows({{"2324", "1.01"}}));
  std::vector<uint16_t> written = excitation;
  written[0] = 225;
  rows.push_back(Row("field weakening: download with its start words")
                     .Enter({Typed("2324", "2.25")})
                     .Press(Clicked("2383"))
                     .Says(kDownloaded)
                     .Sends({Codes("0B01", HexWords(written)), Write("B00", "1"), Codes("0B1F", HexWords(forward)),
                             Write("B1E", "1"), Codes("0B3D", HexWords(reverse)), Write("B3C", "1")})
                     .DriveHolds({{0x0B00, 1}, {0x0B1E, 1}, {0x0B3C, 1}, {0x0B01, 225}, {0x0B59, 289}}));
  rows.push_back(Row("field weakening: the forward key shows its curve alone")
                     .Press(Clicked("2417"))
                     .After(FirstLineStarts("2413", 31, QStringLiteral("0.00,0.00 250.00,3.31"))));
  rows.push_back(Row("field weakening: Update shows all three with the edited values")
                     .Press(Clicked("2384"))
                     .After(FirstLineStarts("2413", 93, QStringLiteral("0.00,0.00 250.00,2.25"))));
  rows.push_back(Row("field weakening: resting on a point shows its coordinates")
                     .After(RestShows("2413", QStringLiteral("X:250.00 \nY:2.25"))));
}

void TorqueRows(std::vector<Row>& rows) {
  rows.push_back(Row("torque curves: open with both inputs drawn")
                     .On(kTorque)
                     .Shows({{"2392", "0.10"}, {"2391", "10.00"}})
                     .After(FirstLineStarts("2414", 6, QStringLiteral("0.10,0.00 10.00,1.00"))));
  rows.push_back(Row("torque curves: upload, not drawn")
                     .Drive({{0x0400, {20, 5, 950, 90, 25, 300, 10, 15, 900, 80, 30, 250}},
                             {0x043C, {1, 0, 300, 40, 500, 60, 800, 85, 200, 45, 400, 65, 700, 95}}})
                     .Press(Clicked("2394"))
                     .Says(kUploaded)
                     .Sends({Read("400", 12), Read("43C", 14)})
                     .Shows({{"2392", "0.20"},
                             {"2398", "2.5"},
                             {"2412", "0.95"},
                             {"2385", {"1:三插入点折线", "1:Line through the three inserted points"}}})
                     .After(SeriesShown("2414", 6)));
  rows.push_back(Row("torque curves: F402 above 10.00 refused")
                     .Enter({Typed("2391", "12")})
                     .Press(Keys("Tab"))
                     .Says({"F402的输入值超限，请输入0.00～10.00的数据！",
                            "The Value of F402 is out of range,Data Range is :0.00～10.00!"})
                     .Shows({{"2391", "9.50"}}));
  rows.push_back(Row("torque curves: download of both blocks")
                     .Enter({Typed("2390", "0.29")})
                     .Press(Clicked("2393"))
                     .Says(kDownloaded)
                     .Sends({Codes("0400", "0014,001D,03B6,005A,0019,012C,000A,000F,0384,0050,001E,00FA"),
                             Codes("043C", "0001,0000,012C,0028,01F4,003C,0320,0055,00C8,002D,0190,0041,02BC,005F")})
                     .DriveHolds({{0x0401, 29}, {0x043C, 1}}));
  rows.push_back(Row("torque curves: the AI2 key shows AI2 alone")
                     .Press(Clicked("2449"))
                     .After(FirstLineStarts("2414", 3, QStringLiteral("0.10,0.15 9.00,0.80"))));
  rows.push_back(Row("torque curves: Update shows AI1 through its inserted points")
                     .Press(Clicked("2415"))
                     .After(FirstLineStarts("2414", 9, QStringLiteral("0.20,0.29 3.00,0.40 5.00,0.60"))));
  rows.push_back(Row("torque curves: resting on a marker shows its point")
                     .After(RestShows("2414", QStringLiteral("X:3.00 \nY:0.40"))));
}

// Saved from the tool bar, changed without saving, opened again from the
// recent files declining to save: the pages show the saved values.
void ReopenedRows(std::vector<Row>& rows) {
  rows.push_back(e2e::SavedFromToolBar("curves: saved from the tool bar"));
  rows.push_back(Row("curves: FB02 changed without saving")
                     .On(kField)
                     .Enter({Typed("2325", "2.5")})
                     .Press(Keys("Tab"))
                     .Shows({{"2325", "2.50"}}));
  rows.push_back(e2e::OpenedAgainFromRecentFiles("curves: opened again from the recent files"));
  rows.push_back(Row("curves: the saved field-weakening values")
                     .On(kField)
                     .Shows({{"2324", "2.25"}, {"2325", "1.02"}, {"2447", "2.89"}})
                     .After(FirstLineStarts("2413", 93, QStringLiteral("0.00,0.00 250.00,2.25"))));
  rows.push_back(Row("curves: the saved torque values")
                     .On(kTorque)
                     .Shows({{"2390", "0.29"},
                             {"2398", "2.5"},
                             {"2385", {"1:三插入点折线", "1:Line through the three inserted points"}}}));
}

std::vector<Row> Rows() {
  std::vector<Row> rows;
  FieldRows(rows);
  TorqueRows(rows);
  ReopenedRows(rows);
  return rows;
}

// The demo DTU's RV90 (model 106); its name chooses port 5.
e2e::Launch Rv90(int language) { return {106, language, 5, "RV90", {}, {}}; }

}  // namespace curve_rows
}  // namespace

class CurvePagesEndToEnd : public e2e::PageRowsTest {};

TEST_F(CurvePagesEndToEnd, Model106InChinese) {
  Start(curve_rows::Rv90(e2e::kChinese), &pages::FindPage).Run(curve_rows::Rows());
}

TEST_F(CurvePagesEndToEnd, Model106InEnglish) {
  Start(curve_rows::Rv90(e2e::kEnglish), &pages::FindPage).Run(curve_rows::Rows());
}
