// The motor pages, the parameter identification and the pressure PID in the
// real Velmora under an X server, as rows (e2e/support/PageRows.h): one
// program run per model and language. On the demo drive (model 100) the
// motor 1 and 2 pages, the encoder tabs and the motor selection upload,
// refuse bad entries and download, and the drive holds what they show
// (both nibbles of FE00); a port of model 107 shows motor 1's reduced
// page; on model 200 the pressure PID uploads, refuses "-" and downloads,
// an identification started from its page ends by itself and reads back
// its results, and a Cancel stops the drive and leaves F800 at 0; a project
// saved, changed and opened again shows what was saved.
#include "e2e/support/PageRows.h"
#include "pages/catalogue/model/Catalogue.h"

#include <string>
#include <vector>

namespace {
namespace motor_rows {

using e2e::Chosen;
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
using e2e::kNoDash;
using e2e::kSettings;
using e2e::kUploaded;

// Each Said holds the Chinese text first and the English second, so one list of rows serves a run
// in either language. The tree folder and the page's first tab carry the same words but name
// different places.
const Said kMotorFolder{"电机参数", "Motor parameters"};
const Said kMotorTab{"电机参数", "Motor parameters"};
const Said kEncoderTab{"编码器参数", "Encoder parameters"};
// A typed value is range-checked when the focus leaves its field, so the rows with a bad entry
// press Tab instead of a page button.
const e2e::Act kLeave = Keys("Tab");

// A page is given by its tree path, its tab and the form expected there. Motor 1 and encoder 1
// share one path, so only the tab and the form tell them apart.
const PageAt kMotor1{{kSettings, kMotorFolder, {"电机1", "Motor 1"}}, kMotorTab, "CISMMPFormView1"};
const PageAt kEncoder1{{kSettings, kMotorFolder, {"电机1", "Motor 1"}}, kEncoderTab, "CISMEPFormView1"};
const PageAt kMotor2{{kSettings, kMotorFolder, {"电机2", "Motor 2"}}, kMotorTab, "CISMMPFormView2"};
// The empty braces mean no tab: the tree path alone leads to this page.
const PageAt kSelection{{kSettings, kMotorFolder, {"电机选择", "Motor selection"}}, {}, "CISMSFormView"};
const PageAt kIdentification{{{"系统监控", "System monitoring"}, {"参数辨识", "Parameter identification"}},
                             {},
                             "CSPIFormView"};
const PageAt kPressure{{kSettings, {"压力控制", "Pressure control"}}, {}, "CSPLFormView"};

// The demo drive: 15.0 kW, the low power class (ohm with three decimals).
std::vector<Row> Model100Rows() {
  // The order of the rows matters. They share one program run and one simulated drive, a row
  // without On continues on the page of the row before it, and registers and fields keep what
  // earlier rows left in them.
  std::vector<Row> rows;
  // A code's address is its group in the high byte and its number, in hex, in the low byte: F844
  // is 0x082C. The shown values check the scaling of the raw words: 75 reads as 7.5, 1234 at
  // 0x0806 as 1.234, 321 at 0x0808 as 3.21, and 100 at 0x082C as 10.0. F803 arrives as 303, which
  // is 30.3 and sets the limit for the next row.
  rows.push_back(Row("motor 1: upload")
                     .On(kMotor1)
                     .Drive({{0x0106, {0}},
                             {0x0800, {0, 75, 380, 303, 4, 1460, 1234, 2500, 321, 1505, 5000}},
                             {0x082C, {100}},
                             {0x0846, {1000, 500, 700, 500}}})
                     .Press(Clicked("1615"))
                     .Says(kUploaded)
                     .Sends({Read("106"), Read("800", 11), Read("82C"), Read("846", 4)})
                     .Shows({{"1509", "7.5"}, {"1618", "1.234"}, {"2051", "3.21"}, {"2055", "10.0"}}));
  // The upper limit is the uploaded F803, 30.3, so 31 is just too high. After the message the
  // field goes back to its last good value.
  rows.push_back(Row("motor 1: no-load current above the rated current")
                     .Enter({Typed("2055", "31")})
                     .Press(kLeave)
                     .Says({"F844的输入值超限，请输入0.1～F803的数据！",
                            "The Value of F844 is out of range,Data Range is :0.1～F803!"})
                     .Shows({{"2055", "10.0"}}));
  // With control mode 6 the words 0x0806 to 0x0809 and 0x082C, uploaded above, are not written,
  // and two of their fields are hidden. F800 to F803 go out as one block (0, 75, 380, 303), the
  // others singly: 5B4 is 1460 and 1388 is 5000.
  rows.push_back(Row("motor 1: PMSM downloads the synchronous data")
                     .Enter({Chosen("1617", {"6:永磁同步电机控制", "6:PMSM control"})})
                     .Press(Clicked("1616"))
                     .Says(kDownloaded)
                     .Sends({Codes("0800", "0000,004B,017C,012F"), Write("106", "6"), Write("805", "5B4"),
                             Write("80A", "1388"), Write("846", "3E8"), Write("847", "1F4"), Write("848", "2BC"),
                             Write("849", "1F4")})
                     .Hides({"1618", "2055"})
                     .DriveHolds({{0x0106, 6}, {0x0801, 75}}));
  // F851 is at 0x0833. No row has uploaded this tab, so the 1000 that comes back is the value the
  // page already held.
  rows.push_back(Row("encoder 1: a line count of 0")
                     .On(kEncoder1)
                     .Enter({Typed("1635", "0")})
                     .Press(kLeave)
                     .Says({"F851的输入值超限，请输入1～9999的数据！",
                            "The Value of F851 is out of range,Data Range is :1～9999!"})
                     .Shows({{"1635", "1000"}}));
  // The line count goes out in hex, 2048 as 800. A choice is written as the number before its
  // colon, here 1.
  rows.push_back(Row("encoder 1: download")
                     .Enter({Typed("1635", "2048"), Chosen("1627", {"1:反序", "1:Reverse sequence"})})
                     .Press(Clicked("1634"))
                     .Says(kDownloaded)
                     .Sends({Write("833", "800"), Write("836", "1")})
                     .DriveHolds({{0x0833, 2048}, {0x0836, 1}}));
  // FE00 packs two settings: in 0x61 the low nibble 1 selects motor 2 and the high nibble 6 is
  // that motor's control mode, which is why a field is hidden here. The later selection rows start
  // from this same word.
  rows.push_back(Row("motor 2: upload takes both nibbles of FE00")
                     .On(kMotor2)
                     .Drive({{0x0E00, {0x61, 75, 380, 303, 4, 1460, 1234, 2500, 321, 1505, 5000, 100}},
                             {0x0E46, {1000, 500, 700, 500}}})
                     .Press(Clicked("1770"))
                     .Says(kUploaded)
                     .Sends({Read("E00", 12), Read("800"), Read("E46", 4)})
                     .Shows({{"2064", "7.5"}, {"1721", "100.0"}})
                     .Hides({"1713"}));
  // The first word of the block must still be 0061. Writing only the control mode or only the
  // selection would wipe the other nibble.
  rows.push_back(Row("motor 2: download writes both nibbles")
                     .Press(Clicked("1705"))
                     .Says(kDownloaded)
                     .Sends({Codes("0E00", "0061,004B,017C,012F"), Write("800", "0"), Write("E05", "5B4"),
                             Write("E0A", "1388"), Write("E46", "3E8"), Write("E47", "1F4"), Write("E48", "2BC"),
                             Write("E49", "1F4")})
                     .DriveHolds({{0x0E00, 0x61}}));
  // The page reads the whole of FE00 but shows its low nibble only: 0x61 gives choice 1.
  rows.push_back(Row("motor selection: upload")
                     .On(kSelection)
                     .Press(Clicked("1654"))
                     .Says(kUploaded)
                     .Sends({Read("E00")})
                     .Shows({{"1680", {"1:电机2", "1:Motor 2"}}}));
  // Only the low nibble changes: 0x61 becomes 0x62, and the 6 above it survives.
  rows.push_back(Row("motor selection: download keeps motor 2's control mode")
                     .Enter({Chosen("1680", {"2:端子选择", "2:Selected by terminal"})})
                     .Press(Clicked("1679"))
                     .Says(kDownloaded)
                     .Sends({Write("E00", "62")})
                     .DriveHolds({{0x0E00, 0x62}}));
  // The project saved and opened again from the Project menu's recent
  // files: every page shows what it last held.
  rows.push_back(e2e::SavedFromToolBar("reopened project: saved from the tool bar"));
  // This edit comes after the save, so 9.9 must be gone once the project is opened again. Without
  // it the later check for 7.5 could not tell a reloaded project from one that had simply stayed
  // open.
  rows.push_back(Row("reopened project: motor 1's power changed without saving")
                     .On(kMotor1)
                     .Enter({Typed("1509", "9.9")})
                     .Press(kLeave)
                     .Shows({{"1509", "9.9"}}));
  rows.push_back(e2e::OpenedAgainFromRecentFiles("reopened project: opened again from the recent files"));
  // 7.5 instead of 9.9 proves the values came from the saved file. The control mode is the 6
  // chosen before the download, not the 0 first uploaded.
  rows.push_back(Row("reopened project: motor 1")
                     .On(kMotor1)
                     .Shows({{"1509", "7.5"}, {"1617", {"6:永磁同步电机控制", "6:PMSM control"}}, {"1525", "100.0"}}));
  rows.push_back(Row("reopened project: encoder 1").On(kEncoder1).Shows({{"1635", "2048"}}));
  rows.push_back(Row("reopened project: motor 2").On(kMotor2).Shows({{"2064", "7.5"}, {"1721", "100.0"}}));
  rows.push_back(
      Row("reopened project: motor selection").On(kSelection).Shows({{"1680", {"2:端子选择", "2:Selected by terminal"}}}));
  return rows;
}

// Motor 1 on model 107: the nameplate alone, five quiet writes, and "-"
// refused on a new project.
std::vector<Row> Model107Rows() {
  std::vector<Row> rows;
  // On a new project the fields still hold "-", so the download is refused with an empty list of
  // requests. The hidden fields are ones that model 100 can show.
  rows.push_back(Row("model 107 motor 1: reduced page refuses unseen data")
                     .On(kMotor1)
                     .Press(Clicked("1616"))
                     .Says(kNoDash)
                     .Sends({})
                     .Hides({"2011", "1618", "1525"}));
  // The page still reads all eleven words from F800, but not F844 or F870 as model 100 does. 5000
  // in the last word reads as 50.00.
  rows.push_back(Row("model 107 motor 1: upload")
                     .Drive({{0x0800, {0, 75, 380, 303, 4, 1460, 0, 0, 0, 0, 5000}}})
                     .Press(Clicked("1615"))
                     .Says(kUploaded)
                     .Sends({Read("106"), Read("800", 11)})
                     .Shows({{"1509", "7.5"}, {"2053", "50.00"}}));
  // Each word goes out in its own write, not in a block, and F800 is left out. The typed 11 is
  // scaled by ten to 110, hex 6E.
  rows.push_back(Row("model 107 motor 1: download")
                     .Enter({Typed("1509", "11")})
                     .Press(Clicked("1616"))
                     .Says(kDownloaded)
                     .Sends({Write("801", "6E"), Write("802", "17C"), Write("803", "12F"), Write("805", "5B4"),
                             Write("80A", "1388")})
                     .DriveHolds({{0x0801, 110}}));
  return rows;
}

std::vector<Row> Model200Rows() {
  std::vector<Row> rows;
  rows.push_back(Row("pressure PID: a new project's \"-\" refuses the download")
                     .On(kPressure)
                     .Press(Clicked("1758"))
                     .Says(kNoDash)
                     .Sends({}));
  // F760 is at 0x073C. The twelve words from 0x0723 end at 0x072E, whose 12 shows in field 1343.
  rows.push_back(Row("pressure PID: upload")
                     .Drive({{0x073C, {5}}, {0x0723, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}}})
                     .Press(Clicked("1757"))
                     .Says(kUploaded)
                     .Sends({Read("73C"), Read("723", 12)})
                     .Shows({{"1759", "5"}, {"1760", "1"}, {"1343", "12"}}));
  // The entry is read as decimal despite its leading zeros: "0099" goes out as 63, which is 99.
  rows.push_back(Row("pressure PID: download")
                     .Enter({Typed("1343", "0099")})
                     .Press(Clicked("1758"))
                     .Says(kDownloaded)
                     .Sends({Write("73C", "5"), Write("723", "1"), Write("724", "2"), Write("725", "3"),
                             Write("726", "4"), Write("727", "5"), Write("728", "6"), Write("729", "7"),
                             Write("72A", "8"), Write("72B", "9"), Write("72C", "A"), Write("72D", "B"),
                             Write("72E", "63")})
                     .DriveHolds({{0x072E, 99}}));
  rows.push_back(e2e::SavedFromToolBar("pressure PID: the project saved"));
  // As with motor 1, the unsaved 9 makes the return of the saved 5 a real test.
  rows.push_back(Row("pressure PID: F760 changed without saving")
                     .Enter({Typed("1759", "9")})
                     .Press(kLeave)
                     .Shows({{"1759", "9"}}));
  rows.push_back(e2e::OpenedAgainFromRecentFiles("pressure PID: the project opened again"));
  rows.push_back(Row("pressure PID: the saved values").On(kPressure).Shows({{"1759", "5"}, {"1343", "99"}}));
  // The identification: the check at 5 s, polls from 32 s; the drive
  // finishes at its third F800 read.
  rows.push_back(Row("identification: ends by itself and reads back")
                     .On(kIdentification)
                     .Press(Clicked("1800"))
                     .Says({"参数辨识完成！", "Parameter identification is completed!"})
                     .Sends({Read("1005"), Write("800", "1"), Write("2000", "1"), Read("1005"), Read("800"),
                             Read("1005"), Read("800"), Read("1005"), Read("800"), Read("80F", 3), Read("907", 4)}));
  // A finished identification can be started again with the same opening requests. This row leaves
  // it running, which the Cancel below needs.
  rows.push_back(Row("identification: started again")
                     .Press(Clicked("1800"))
                     .Sends({Read("1005"), Write("800", "1"), Write("2000", "1")}));
  // The stop, 3 to 0x2000, goes out before F800 is cleared. The list holds these two writes alone,
  // so Cancel has to come before the first timed check adds its reads.
  rows.push_back(Row("identification: Cancel stops the drive and resets F800")
                     .Press(Clicked("1802"))
                     .Sends({Write("2000", "3"), Write("800", "0")})
                     .DriveHolds({{0x0800, 0}}));
  return rows;
}

}  // namespace motor_rows
}  // namespace

// Each test starts the program for one model and language, with pages::FindPage to look up pages,
// then plays its rows from top to bottom.
class MotorPagesEndToEnd : public e2e::PageRowsTest {
 protected:
  void Run(const e2e::Launch& launch, const std::vector<e2e::Row>& rows) {
    e2e::PageDriver& d = Start(launch, &pages::FindPage);
    d.Run(rows);
  }
};

TEST_F(MotorPagesEndToEnd, Model100InChinese) {
  Run(e2e::DemoInverter(e2e::kChinese), motor_rows::Model100Rows());
}

// The same rows as in Chinese, with the second text of each pair expected on screen.
TEST_F(MotorPagesEndToEnd, Model100InEnglish) {
  Run(e2e::DemoInverter(e2e::kEnglish), motor_rows::Model100Rows());
}

TEST_F(MotorPagesEndToEnd, Model107InChinese) {
  Run(e2e::NamedPort(107, e2e::kChinese, 5, "QA2"), motor_rows::Model107Rows());
}

TEST_F(MotorPagesEndToEnd, Model200InChinese) {
  Run(e2e::NamedPort(200, e2e::kChinese, 4, "VT17-Z"), motor_rows::Model200Rows());
}

TEST_F(MotorPagesEndToEnd, Model200InEnglish) {
  Run(e2e::NamedPort(200, e2e::kEnglish, 4, "VT17-Z"), motor_rows::Model200Rows());
}
