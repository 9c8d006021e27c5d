// The real Velmora in a 1280 x 800 main window, in both languages, where
// pages no longer fit and scroll: wheel turns with the pointer resting on
// the command-source page's two-/three-wire list, never clicked, scroll the
// page and change neither the list nor, after a download, the drive; the
// control panel's command, jog and scan buttons at their set sizes; the
// Communication Setting station list's rows of a plain list's height with
// each number centred in its row; the servo gain page's download buttons
// in view over their groups without scrolling the page sideways; the
// oscilloscope page of a servo and an inverter project scrolled sideways,
// a click on its bar at a time, until each of its channel lists, the servo
// page's speed unit list, the mode options, the sample period edit with its
// unit and Run stands whole in view, none of their texts cut. Each saves a picture of the screen to
// the screenshots folder.
#include "e2e/support/PageRows.h"
#include "pages/catalogue/model/Catalogue.h"

#include <QImage>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using e2e::Clicked;
using e2e::kDownloaded;
using e2e::kSettings;
using e2e::kUploaded;
using e2e::PageAt;
using e2e::Row;

const QRect kSmallWindow(0, 0, 1280, 800);

const PageAt kCommandSource{{kSettings, {"命令源", "Command source"}}, {}, "CICSFormView"};
const PageAt kPanel{{{"状态监控", "Status monitoring"}, {"系统状态监控", "System status monitor"}}, {}, "CCPFormView"};
const PageAt kGain{{{"设备", "Device"}, {"增益调整", "Gain adjustment"}}, {}, "CSGAFormView"};
const QString kTerminalMode = QStringLiteral("1678");  // F208

class SmallWindowEndToEnd : public e2e::PageRowsTest {
 protected:
  e2e::PageDriver& StartSmall(const e2e::Launch& launch) {
    e2e::PageDriver& d = Start(launch, &pages::FindPage);
    user().PlaceWindow(QStringLiteral("CMainFrame"), kSmallWindow);
    return d;
  }

  void WheelOverAListNeverClicked(e2e::PageDriver& d);
  void ControlPanelButtons(e2e::PageDriver& d);
  void StationRows(e2e::PageDriver& d);
  void GainButtonsInView(e2e::PageDriver& d);
  // `speedUnit`: the page has the speed unit list (servo drives).
  void ScopeControlsReached(e2e::PageDriver& d, bool speedUnit);
};

void SmallWindowEndToEnd::WheelOverAListNeverClicked(e2e::PageDriver& d) {
  e2e::User& u = d.user();
  // F200-F202, F208 "0", F124-F126.
  d.Run(Row("command source: upload")
            .On(kCommandSource)
            .Drive({{0x0200, {1, 2, 3}}, {0x0208, {0}}, {0x0118, {1250, 150, 300}}})
            .Press(Clicked("1681"))
            .Says(kUploaded));
  const QString mode = u.Text(kTerminalMode);
  ASSERT_TRUE(mode.startsWith(QStringLiteral("0:"))) << mode.toStdString();
  const int top = u.Control(kTerminalMode).top();

  // Two notches down with the pointer resting on the list: the page
  // scrolls (the list moves up under the pointer) and the list keeps its
  // entry.
  u.TurnWheel(kTerminalMode, 2);
  u.Wait(QStringLiteral("the wheel taken"), [&] {
    const std::optional<QRect> at = u.Where(kTerminalMode);
    return (at && at->top() < top) || u.Text(kTerminalMode) != mode;
  });
  EXPECT_LT(u.Where(kTerminalMode)->top(), top) << "the page did not scroll";
  EXPECT_EQ(u.Text(kTerminalMode), mode);
  d.SaveScreen(QStringLiteral("wheel-CICSFormView"));

  // Back up with the wheel where the pointer rests, then a download: the
  // drive keeps its mode.
  const int scrolled = u.Where(kTerminalMode)->top();
  u.TurnWheel(kTerminalMode, -2);
  u.Wait(QStringLiteral("the page scrolled back"), [&] {
    const std::optional<QRect> at = u.Where(kTerminalMode);
    return (at && at->top() > scrolled) || u.Text(kTerminalMode) != mode;
  });
  EXPECT_EQ(u.Text(kTerminalMode), mode);
  d.Run(Row("command source: download after the wheel")
            .Press(Clicked("1682"))
            .Says(kDownloaded)
            .DriveHolds({{0x0208, 0}}));
  EXPECT_EQ(u.Text(kTerminalMode), mode);
}

void SmallWindowEndToEnd::ControlPanelButtons(e2e::PageDriver& d) {
  d.Run(Row("panel: shown").On(kPanel));
  e2e::User& u = d.user();
  struct Sized {
    const char* id;
    int width, height;  // pixels
  };
  // Forward, reverse, decelerate to stop, coast to stop, run, fault reset
  // and Scan at 84 x 32 dialog units, the two jog buttons at 83 x 30 (a
  // dialog unit 1.5 pixels across, 1.625 down).
  const Sized buttons[] = {{"1812", 126, 52}, {"1813", 126, 52}, {"1814", 126, 52},
                           {"1815", 126, 52}, {"1816", 126, 52}, {"1817", 126, 52},
                           {"1844", 126, 52}, {"1818", 125, 49}, {"1819", 125, 49}};
  for (const Sized& b : buttons) {
    const std::optional<QRect> at = u.Where(QLatin1String(b.id));
    ASSERT_TRUE(at.has_value()) << b.id;
    EXPECT_EQ(std::make_pair(at->width(), at->height()), std::make_pair(b.width, b.height)) << b.id;
    EXPECT_FALSE(u.Cut(QLatin1String(b.id)).has_value()) << b.id;
  }
  d.SaveScreen(QStringLiteral("small-CCPFormView"));
}

void SmallWindowEndToEnd::StationRows(e2e::PageDriver& d) {
  e2e::User& u = d.user();
  const QString dialog = QStringLiteral("CComSetDlg");
  const QString menu = d.Pick({"设置(S)", "Setting(S)"});
  u.ClickEntry(QStringLiteral("MenuBar"), menu);
  u.ClickEntry(menu, d.Pick({"通信设置", "Communication Setting"}));
  u.Wait(QStringLiteral("the communication settings"),
         [&] { return u.Windows().contains(dialog) || u.MessageShown().has_value(); });
  if (u.MessageShown()) {
    EXPECT_EQ(u.Answer(), d.Pick({"本机没有串口！", "No serial port!"}));
  }
  u.WaitWindow(dialog);
  const QString station = QStringLiteral("1012");
  const QString chosen = u.Text(station);
  u.Click(station);
  // Rows of the open list away from the chosen one (drawn white).
  const QString a = chosen == QStringLiteral("5") ? QStringLiteral("6") : QStringLiteral("5");
  const QString b = chosen == QStringLiteral("7") ? QStringLiteral("8") : QStringLiteral("7");
  const QRect rowA = u.EntryRect(station, a);
  const QRect rowB = u.EntryRect(station, b);
  // The base height of a list row is 16 pixels in Chinese and 20 in English;
  // a plain row is one line of text high with a little room, far below two
  // base heights.
  const int twoLines = d.launch().language == e2e::kEnglish ? 40 : 32;
  EXPECT_LT(rowA.height(), twoLines);
  EXPECT_EQ(rowA.height(), rowB.height());
  EXPECT_EQ(rowB.top() - rowA.top(), 2 * rowA.height());

  // The number is drawn in the middle of its row: as much room above its
  // ink as below (within two pixels; digits have no descent).
  // The rows' ink: the first and last pixel row with a dark pixel at the
  // left of the row (-1, -1 for none).
  const auto inkOf = [](const QImage& screen, const QRect& row) {
    int top = -1, bottom = -1;
    for (int y = row.top(); y <= row.bottom(); ++y) {
      for (int x = row.left(); x < row.left() + 40 && x <= row.right(); ++x) {
        if (qGray(screen.pixel(x, y)) < 110) {
          if (top < 0) top = y;
          bottom = y;
          break;
        }
      }
    }
    return std::make_pair(top, bottom);
  };
  // The list is painted a moment after it opened: the screen is taken once
  // both rows hold ink, and the same ink in two screens one after the other.
  const QString shot = workDir() + QStringLiteral("/station-list.png");
  QImage screen;
  std::pair<int, int> lastA{-1, -1}, lastB{-1, -1};
  u.Wait(QStringLiteral("the open list painted"), [&] {
    if (!u.SaveScreen(shot)) return false;
    screen = QImage(shot);
    if (screen.isNull()) return false;
    const auto inkA = inkOf(screen, rowA), inkB = inkOf(screen, rowB);
    const bool painted = inkA.first >= 0 && inkB.first >= 0 && inkA == lastA && inkB == lastB;
    lastA = inkA;
    lastB = inkB;
    return painted;
  });
  d.SaveScreen(QStringLiteral("station-list"));
  ASSERT_FALSE(screen.isNull());
  for (const QRect& row : {rowA, rowB}) {
    const auto [top, bottom] = inkOf(screen, row);
    ASSERT_GE(top, 0) << "no number drawn in row " << row.top();
    const int above = top - row.top();
    const int below = row.bottom() - bottom;
    EXPECT_LE(std::abs(above - below), 3)
        << "ink rows " << top << ".." << bottom << " of " << row.top() << ".." << row.bottom();
  }
  u.Press(QStringLiteral("Escape"));
  u.Click(QStringLiteral("2"));
  u.WaitWindowGone(dialog);
}

void SmallWindowEndToEnd::GainButtonsInView(e2e::PageDriver& d) {
  d.Run(Row("gain: shown").On(kGain));
  e2e::User& u = d.user();
  const QRect frame = u.Control(QStringLiteral("pageScroll"));
  const QRect body = u.Control(QStringLiteral("pageBody"));
  // Nothing to scroll sideways: the body starts at the frame's left edge
  // and ends within it.
  EXPECT_EQ(body.left(), frame.left());
  EXPECT_LE(body.right(), frame.right());
  // Each download beside its group (the rigidity group 1, the gain group 2):
  // at most a few pixels from its frame, over its top right corner, and
  // whole in view.
  const struct {
    const char* button;
    const char* group;
  } pairs[] = {{"2137", "group1"}, {"2138", "group2"}};
  for (const auto& p : pairs) {
    SCOPED_TRACE(p.button);
    const QRect button = u.Control(QLatin1String(p.button));
    const QRect group = u.Control(QLatin1String(p.group));
    EXPECT_TRUE(frame.contains(button)) << "frame " << frame.left() << ".." << frame.right() << ", button "
                                        << button.left() << ".." << button.right();
    const int gapAcross = std::max({0, group.left() - button.right(), button.left() - group.right()});
    const int gapDown = std::max({0, group.top() - button.bottom(), button.top() - group.bottom()});
    EXPECT_LE(gapAcross, 16) << "button " << button.left() << ".." << button.right() << ", group " << group.left()
                             << ".." << group.right();
    EXPECT_LE(gapDown, 16) << "button " << button.top() << ".." << button.bottom() << ", group " << group.top() << ".."
                           << group.bottom();
  }
  d.SaveScreen(QStringLiteral("small-CSGAFormView"));
}

void SmallWindowEndToEnd::ScopeControlsReached(e2e::PageDriver& d, bool speedUnit) {
  e2e::User& u = d.user();
  u.OpenTreePage({d.Pick({"设备", "Device"}), d.Pick({"实时示波器", "Real-time oscilloscope"})});
  const QString run = d.Pick({"运行", "Run"});
  EXPECT_EQ(u.WaitText(QStringLiteral("1171"), run), run);
  const QString page = QStringLiteral("formScroll");
  const QString across = QStringLiteral("formScrollAcross");
  const QRect area = u.Control(page);
  // The page is wider than the window: it scrolls sideways, and only so.
  ASSERT_TRUE(u.Shown(across));
  const QRect bar = u.Control(across);
  EXPECT_GE(bar.top(), area.top());
  EXPECT_LE(bar.bottom(), area.bottom());
  QRect view = area;
  view.setBottom(bar.top() - 1);
  auto value = [&] { return u.Property(across, QStringLiteral("value")).toInt(); };
  const int last = u.Property(across, QStringLiteral("maximum")).toInt();
  EXPECT_GT(last, 0);
  // The four channel lists, the speed unit's caption and list, the two mode
  // options, the sample period's caption, edit and unit, and Run.
  std::vector<const char*> ids = {"1162", "1163", "1164", "1165"};
  if (speedUnit) ids.insert(ids.end(), {"1129", "1170"});
  ids.insert(ids.end(), {"1085", "1086", "1118", "1169", "1130", "1171"});
  for (const char* id : ids) {
    SCOPED_TRACE(id);
    const QString name = QLatin1String(id);
    auto inView = [&] {
      const std::optional<QRect> at = u.Where(name);
      return at && view.contains(*at);
    };
    // A click on the bar right of its handle pages right, until the
    // control is in view or the page at its right end.
    while (!inView() && value() < last) {
      const int before = value();
      u.ClickAt(across, QPoint(bar.width() - bar.height() * 3 / 2, bar.height() / 2));
      u.Wait(QStringLiteral("the page scrolled"), [&] { return value() != before; });
    }
    const std::optional<QRect> at = u.Where(name);
    ASSERT_TRUE(at.has_value());
    EXPECT_TRUE(view.contains(*at)) << "view " << view.left() << ".." << view.right() << ", control " << at->left()
                                    << ".." << at->right();
    EXPECT_FALSE(u.Cut(name).has_value()) << u.Cut(name).value_or(QString()).toStdString();
  }
  d.SaveScreen(QStringLiteral("small-CIOSCFormView"));
}

TEST_F(SmallWindowEndToEnd, WheelInChinese) {
  WheelOverAListNeverClicked(StartSmall(e2e::DemoInverter(e2e::kChinese)));
}

TEST_F(SmallWindowEndToEnd, WheelInEnglish) {
  WheelOverAListNeverClicked(StartSmall(e2e::DemoInverter(e2e::kEnglish)));
}

TEST_F(SmallWindowEndToEnd, ControlPanelInChinese) {
  ControlPanelButtons(StartSmall(e2e::DemoInverter(e2e::kChinese)));
}

TEST_F(SmallWindowEndToEnd, ControlPanelInEnglish) {
  ControlPanelButtons(StartSmall(e2e::DemoInverter(e2e::kEnglish)));
}

TEST_F(SmallWindowEndToEnd, StationListInChinese) { StationRows(StartSmall(e2e::DemoInverter(e2e::kChinese))); }

TEST_F(SmallWindowEndToEnd, StationListInEnglish) { StationRows(StartSmall(e2e::DemoInverter(e2e::kEnglish))); }

TEST_F(SmallWindowEndToEnd, ServoGainInChinese) { GainButtonsInView(StartSmall(e2e::DemoVt31(e2e::kChinese))); }

TEST_F(SmallWindowEndToEnd, ServoGainInEnglish) { GainButtonsInView(StartSmall(e2e::DemoVt31(e2e::kEnglish))); }

TEST_F(SmallWindowEndToEnd, ServoScopeInChinese) { ScopeControlsReached(StartSmall(e2e::DemoVt31(e2e::kChinese)), true); }

TEST_F(SmallWindowEndToEnd, ServoScopeInEnglish) { ScopeControlsReached(StartSmall(e2e::DemoVt31(e2e::kEnglish)), true); }

TEST_F(SmallWindowEndToEnd, InverterScopeInChinese) {
  ScopeControlsReached(StartSmall(e2e::DemoInverter(e2e::kChinese)), false);
}

TEST_F(SmallWindowEndToEnd, InverterScopeInEnglish) {
  ScopeControlsReached(StartSmall(e2e::DemoInverter(e2e::kEnglish)), false);
}

}  // namespace
