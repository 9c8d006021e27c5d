// The real main window at 1280 x 800, in both languages: a project of every
// model the device dialog offers, every page its tree opens (each tab of
// it) and every dialog its menus open show or scroll to each control,
// and cut no caption.
//
// And each of them looks as its reference picture shows it
// (tests/pictures/Window/<case>/, tests/pictures/README.md): the page frame
// (each tab) and the dialog grabbed whole at rest (no drive sequence
// running, the caret steady, the tree pane of one width, the window
// active; a dialog as it opens, before it is active), in the program's own
// font (named faces: the locale does not choose them) at the pinned
// rendering. Each page tab and each dialog (at its first opening a model,
// with the dialogs the user dialog opens without the cloud) is held at
// every model of the case: a model that draws it as a model before it did
// shares that model's picture, so each picture is stored once. With a
// drive connected, in both languages and at every model: each setting page
// as its upload showed the drive's values, the window (a page with stops)
// while an upload waits, each page that scans the drive's status once its
// first refresh showed, the motor identification's waiting dialog; and,
// at the first model, the states the user works in (kWorkingStates: a
// monitor or trace running, a trace and a recording opened from files, the
// oscilloscope's cursors, a cam table's rows checked and its curve made,
// transfers held midway, a page the drive leaves unanswered, a program
// loaded, the run-mode choice, the DTU's devices from the cloud stand-in,
// the drive information read, the communication settings after Detect and
// Connect), and at the last model the user dialogs through a login and the
// requests of their buttons.
// Beside them the program's own message boxes as it shows them
// (kHeldBoxes), the tooltips where the pointer rests (kHeldTips) and the
// context menus a right click opens (kHeldContextMenus); every tip and
// drop-down list of each page, dialog and the window (HoldReach); and the
// states a choice of the user brings each page and dialog to where it
// shows otherwise (ExploreStates).
#include "app/model/Commands.h"
#include "app/model/DeviceChoice.h"
#include "app/model/PageKinds.h"
#include "app/pageview/ui/FormRegistry.h"
#include "app/program/ui/ProgramPages.h"
#include "app/ui/Dialogs.h"
#include "app/ui/MainFrame.h"
#include "app/ui/PageFrames.h"
#include "app/ui/ProjTreeView.h"
#include "cam/core/CamTable.h"
#include "cam/model/CamPage.h"
#include "cam/ui/CEcamFormView.h"
#include "cloud/CloudSession.h"
#include "cloud/CloudTransport.h"
#include "cloud/ui/CloudDialogs.h"
#include "cloudsim/CloudServer.h"
#include "cloudsim/Faults.h"
#include "cloudsim/Service.h"
#include "comm/CloudBackup.h"
#include "comm/CloudTunnel.h"
#include "comm/CommMessages.h"
#include "comm/transfer/TransferMessages.h"
#include "comm/SerialLink.h"
#include "comm/model/ComSettings.h"
#include "comm/model/Detection.h"
#include "comm/ui/CComSetDlg.h"
#include "comm/ui/CDlgDownLoad.h"
#include "comm/ui/CDriveInfoDlg.h"
#include "controls/CColourPicker.h"
#include "controls/CListCtrlEx.h"
#include "controls/CReportCtrl.h"
#include "controls/CTChart0.h"
#include "controls/ControlSetup.h"
#include "controls/base/CWEComboBox.h"
#include "controls/base/FormStyle.h"
#include "controls/base/ControlLanguage.h"
#include "comm/CommSettings.h"
#include "comm/RegisterLink.h"
#include "core/AppGlobals.h"
#include "core/Interlocks.h"
#include "core/DeviceModels.h"
#include "core/DriveSequence.h"
#include "core/RuntimeFlags.h"
#include "drivesim/Drive.h"
#include "drivesim/PtyServer.h"
#include "pages/engine/ui/RadioRow.h"
#include "pages/engine/ui/SettingForm.h"
#include "pages/servo/model/IoTerminal.h"
#include "params/inverter/ui/CIParaFormView.h"
#include "params/list/ui/BatchTransferDialog.h"
#include "params/list/ui/CIParaUpDlg.h"
#include "params/servo/ui/CSParaFormView.h"
#include "params/stick/ui/CUDCopyDlg.h"
#include "platform/MessageService.h"
#include "platform/Profile.h"
#include "platform/WorkerRunner.h"
#include "platform/ui/DialogRunner.h"
#include "platform/ui/QtMessagePresenter.h"
#include "plc/ui/CMenuEdit.h"
#include "plc/model/SplcPageModel.h"
#include "plc/ui/CSPLCFormView.h"
#include "scope/core/IoTraceFile.h"
#include "scope/core/SampleStore.h"
#include "scope/core/ScopeView.h"
#include "scope/core/WaveformFile.h"
#include "scope/ui/IoTraceForm.h"
#include "scope/ui/ScopeForm.h"
#include "scope/ui/ScopePlot.h"
#include "support/FakeDriveLink.h"
#include "support/FormDriver.h"
#include "support/HeldLink.h"
#include "support/MainWindowTest.h"
#include "support/PictureCheck.h"
#include "support/ServeUntil.h"
#include "support/ShownBox.h"
#include "support/UserReach.h"
#include "support/WidgetTestUtil.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QDialog>
#include <QDir>
#include <QDockWidget>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QHelpEvent>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStyleHints>
#include <QTabBar>
#include <QTest>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolTip>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <numbers>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

const QSize kScreen(1280, 800);
// The tree pane's width while pictures are taken: the widest the program
// gives it for a tree of the sweep (English model VT17-Z's), so that every
// page frame of a language has one size whatever its model's tree.
constexpr int kTreePaneWidth = 260;

// The dialogs a dialog opens by a button without the cloud, each held as a
// picture of its own: the user dialog's registration and lost password.
struct OpenedByButton {
  const char* dialog;
  int button;
  const char* name;
};
const OpenedByButton kOpenedByButton[] = {
    {"CUserSetDlg", 2495, "register"},
    {"CUserSetDlg", 2496, "lost password"},
};

// The page buttons that open a window of their own, each held as a
// picture where its page shows it: its dialog (by the dialog's name), or
// the colour popup of a colour picker (`dialog` empty); `first`, a button
// clicked before (0 none) that shows it, and `after` one that undoes it.
struct OpenedByPageButton {
  uint8_t line;  // the product line whose pages show it
  const char* form;
  int first;
  int button;
  const char* dialog;
  int after = 0;
  bool drive = false;  // opened with a drive connected (held with the drive's states)
};
const OpenedByPageButton kOpenedByPageButton[] = {
    // The oscilloscope's trigger settings, in capture mode.
    {devmodel::kLineServo, "CIOSCFormView", 1085, 1045, "CSOSCSetDlg", 1086},
    // An inverter's reads the drive's F153 first.
    {devmodel::kLineInverter, "CIOSCFormView", 1085, 1045, "CSOSCSetDlg", 1086, true},
    // The IO trace's automatic saving and a channel's colour.
    {devmodel::kLineInverter, "CIOSCIOFormView", 0, 1051, "COPSaveDlg"},
    {devmodel::kLineInverter, "CIOSCIOFormView", 0, 1181, ""},
    // The servo list's print preview.
    {devmodel::kLineServo, "CSParaFormView", 0, 1077, "CSParaPrePrintDlg"},
    // A monitored address added to the PLC monitor.
    {devmodel::kLinePlc, "CPlcDMFormView", 0, 2587, "CMDateAddDlg"},
    // The PLC editor's factory configuration.
    {devmodel::kLineServo, "CSPLCFormView", 0, 1095, "CFacFramDlg01"},
    // The servo list's upload of every parameter, once a drive is
    // connected (the checks inverted back after).
    {devmodel::kLineServo, "CSParaFormView", 1078, 1081, "CSParaUpDlg", 1083, true},
};

// The pages that scan the drive's status, each held after the first
// refresh of its scan has shown the drive's values and lamps: the page's
// Scan button, a value that refresh fills, and the inverter's run-state
// register, which reads 1 (running forward: its run lamps on).
struct ScannedPage {
  const char* stem;
  int scan;
  int value;
  std::optional<uint16_t> runState;
};
const ScannedPage kScannedPages[] = {
    {"SSS", 2163, 2155, std::nullopt},  // the servo system status: the current
    {"ISS", 1612, 2462, 0x1005},        // the inverter system status: the output frequency
    {"CP", 1844, 1876, 0x1005},         // the control panel's status monitor: the output frequency
};

// The pages whose start opens a watch dialog, each held as it opens: the
// motor identification's. The drive's run state reads 0 (stopped), or the
// start is refused.
struct WatchedStart {
  const char* stem;
  int start;
  uint16_t runState;  // the run state's register
  const char* dialog;
};
const WatchedStart kWatchedStarts[] = {
    {"SPI", 1800, 0x1005, "CTipDlg"},
};

// What a connected drive reads at every register it was not given: values
// on every page, every lamp of a bit 0 or 1 on.
constexpr uint16_t kDriveWord = 3;
// The registers that tell a drive's model, rating and version, which a
// connected drive reads as a simulated drive of the project's model does
// where a dialog names the drive.
constexpr uint16_t kIdentityRegisters[] = {0x0296, 0x0627, 0x0103, 0x0104, 0x0105, 0x0902};

// The serial ports the communication settings offer: a machine's own would
// make the list the machine's.
QStringList FixedPorts() { return {QStringLiteral("/dev/ttyS0"), QStringLiteral("/dev/ttyUSB0")}; }

// The states the user works in, each held once in each case of its
// product line, at the first model, with the demo drive connected: on the
// page of `stem` as "page <stem> <form class> <state>" after the page's
// drive states, or (no stem) a dialog of its own. The dialogs a state
// opens on the way are held as they open, as every dialog is.
enum class Work {
  IoMonitor,
  IoTrace,
  IoTraceFile,
  ScopeCursors,
  CamChecks,
  CamCurve,
  CamTransfer,
  ListTransfer,
  StickTransfers,
  SilentDrive,
  PlcProgram,
  RunModeDialog,
  DtuDevices,
  DriveInfo,
  LineFound,
  ParamEditors,
};
struct WorkingState {
  uint8_t line;
  const char* stem;  // the page the state is on; nullptr: none
  Work work;
};
const WorkingState kWorkingStates[] = {
    {devmodel::kLineServo, "SIOSet", Work::IoMonitor},       // the IO terminals' monitor, inputs and an output high
    {devmodel::kLineInverter, "IOSCIO", Work::IoTrace},      // the IO trace running, samples and times on screen
    {devmodel::kLineInverter, "IOSCIO", Work::IoTraceFile},  // that trace saved, then opened from its file
    {devmodel::kLineServo, "IOSC", Work::ScopeCursors},      // a recording opened from a file, its cursors on
    {devmodel::kLineServo, "ECAM", Work::CamChecks},         // a cam table of eight points, three rows checked
    {devmodel::kLineServo, "ECAM", Work::CamCurve},          // its curve made, a point's tip shown
    {devmodel::kLineServo, "ECAM", Work::CamTransfer},       // its download held at a known block
    {devmodel::kLineInverter, "IPara", Work::ListTransfer},  // the list's upload held at a known parameter
    {devmodel::kLineServo, "SPara", Work::ParamEditors},     // the lists' value editors, each kind
    {devmodel::kLineInverter, "IPara", Work::ParamEditors},
    {devmodel::kLineInverter, nullptr, Work::StickTransfers},  // Backup and Restore, each held at the cloud
    {devmodel::kLineServo, "SGA", Work::SilentDrive},          // an upload the drive leaves unanswered
    {devmodel::kLineInverter, "ICS", Work::SilentDrive},
    {devmodel::kLineServo, "SPLC", Work::PlcProgram},      // the PLC editor with a program imported
    {devmodel::kLineServo, nullptr, Work::RunModeDialog},  // the start-up's choice of the run mode
    {devmodel::kLineServo, nullptr, Work::DtuDevices},     // the DTU's devices as the cloud gives them
    {devmodel::kLineServo, nullptr, Work::DriveInfo},      // the drive information once read
    {devmodel::kLineInverter, nullptr, Work::DriveInfo},
    {devmodel::kLineServo, nullptr, Work::LineFound},  // the communication settings after Detect and Connect
    {devmodel::kLineInverter, nullptr, Work::LineFound},
};

// The message boxes held as the program shows them (a real box: its icon,
// its text and its buttons in the case's language), each once in each case
// of its product line, as "box <name>", the first time a step of the sweep
// says it; told by their text (which may follow a parameter's code).
struct HeldBox {
  uint8_t line;
  const char* name;
  msg::Bilingual (*message)();
};
const HeldBox kHeldBoxes[] = {
    // A notice (information, OK): the cam table's download ended.
    {devmodel::kLineServo, "download succeeded", comm::transfertext::DownloadSucceeded},
    // A question (warning, Yes and No): the checked rows of a cam table.
    {devmodel::kLineServo, "delete rows", cam::CamDeleteQuestion},
    // A failure (the upload of a page the drive left unanswered).
    {devmodel::kLineServo, "communication error", commtext::CommErrorCheck},
    {devmodel::kLineInverter, "communication error", commtext::CommErrorCheck},
    // An error (a cross in Chinese, the notice's icon in English): a trace
    // file that is empty.
    {devmodel::kLineInverter, "empty file", [] { return scope::IoLoadFailureText(scope::IoLoadStatus::Empty); }},
    // A notice of the communication settings' Connect.
    {devmodel::kLineServo, "connected", [] { return commtext::B(commtext::kConnectedAfterName); }},
    {devmodel::kLineInverter, "connected", [] { return commtext::B(commtext::kConnectedAfterName); }},
    // A question with Yes, No and Cancel (a question mark in Chinese, no
    // icon in English): a changed project is closed.
    {devmodel::kLineServo, "save project",
     [] {
       return msg::MakeBilingual(QStringLiteral("是否保存当前工程?"),
                                 QStringLiteral("Do you want to save the current project?"));
     }},
};

// The tooltips held as the user sees them where the pointer rests, at
// every model: a page control's (`form`'s control `id`) as "tip <form>
// <id>", or (no form) the main window's toolbar button of command `id` as
// "tip toolbar <id>".
struct HeldTip {
  uint8_t line;
  const char* form;
  int id;
};
const HeldTip kHeldTips[] = {
    {devmodel::kLineServo, nullptr, shell::cmd::kNewProject},
    {devmodel::kLineServo, "CSGAFormView", 2120},   // a setting's unit and range
    {devmodel::kLineServo, "CIOSCFormView", 1912},  // a picture button's caption
    {devmodel::kLineInverter, nullptr, shell::cmd::kNewProject},
    {devmodel::kLineInverter, "CICSFormView", 1683},    // a range named by other settings
    {devmodel::kLineInverter, "CIParaFormView", 1930},  // the list's tool button
    {devmodel::kLinePlc, nullptr, shell::cmd::kNewProject},
    {devmodel::kLinePlc, "CPlcDMFormView", 2587},
};

// The context menus a right click opens, held at every model as "context
// <form> <control>": on `form`'s control named `control` (its id, or its
// class where it has none), at its first row's height where it is a list.
struct HeldContextMenu {
  uint8_t line;
  const char* form;
  const char* control;
};
const HeldContextMenu kHeldContextMenus[] = {
    {devmodel::kLineServo, "CSParaFormView", "1112"},       // the servo parameter list's
    {devmodel::kLineServo, "CEcamFormView", "1000"},        // the cam table's list menu
    {devmodel::kLineServo, "CEcamFormView", "1001"},        // and its charts' menu
    {devmodel::kLineServo, "CSPLCFormView", "CMenuEdit"},   // the PLC editor's
    {devmodel::kLineServo, "CSGAFormView", "2120"},         // an edit's (Qt's own, in the language)
    {devmodel::kLineInverter, "CIParaFormView", "1922"},    // the inverter parameter list's
    {devmodel::kLineInverter, "CIParaUDFormView", "1007"},  // the user-defined list's
};

// The words of the servo IO monitor's read (0x038E-0x039D) that hold the
// input and output levels.
constexpr uint16_t kIoMonitorInputs = 0x039B;
constexpr uint16_t kIoMonitorOutputs = 0x039D;
// The IO trace's terminal registers: the inputs, the outputs.
constexpr uint16_t kTraceInputs = 0x100B;
constexpr uint16_t kTraceOutputs = 0x100C;
// The samples the IO trace shows, a time label under every tenth from the
// newest (the newest's beyond the page's right edge at this window size).
constexpr int kTraceSamples = 31;
// The samples of the oscilloscope's recording opened from a file.
constexpr int kWaveSamples = 300;
// Where the inverter list's upload is held: at its exchange after this many
// (counted from its start), when its dialog shows this far.
constexpr int kListTransferHeldAt = 40;
constexpr int kListTransferPercent = 7;

// The IO trace page as the program makes it, but on a clock of its own
// and polled only when the test asks, while this lives: the clock reads
// the next second from 09:30:00 of one day (local time: the same time of
// day on every machine) at each call, so that the start time and the
// samples' times are those of every run.
class ClockedIoTrace {
 public:
  ClockedIoTrace() {
    pageview::RegisterForm(QStringLiteral("CIOSCIOFormView"), [](QWidget* parent) -> QWidget* {
      auto next = std::make_shared<int64_t>(QDateTime(QDate(2024, 5, 20), QTime(9, 30)).toSecsSinceEpoch());
      return new scope::CIOSCIOFormView(
          g_DeviceModelCode.load(), parent, {}, {}, [next] { return (*next)++; }, false);
    });
  }
  ~ClockedIoTrace() { scope::RegisterIoTraceForms(); }
  ClockedIoTrace(const ClockedIoTrace&) = delete;
  ClockedIoTrace& operator=(const ClockedIoTrace&) = delete;
};

// Runs `undo` as it goes.
class Finally {
 public:
  explicit Finally(std::function<void()> undo) : undo_(std::move(undo)) {}
  ~Finally() { undo_(); }
  Finally(const Finally&) = delete;
  Finally& operator=(const Finally&) = delete;

 private:
  std::function<void()> undo_;
};

// Clicks the button `id` of `root` where the user can: shown and live.
bool ClickLive(const QWidget& root, int id) {
  auto* b = root.findChild<QAbstractButton*>(QString::number(id));
  if (!b || !b->isVisible() || !b->isEnabled()) return false;
  b->click();
  return true;
}

bool WriteText(const std::string& path, const char* text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  return static_cast<bool>(out);
}

// A drive connected to the program while it lives, behind a gate the test
// may arm (open at first).
struct ConnectedDrive {
  comm::FakeDriveLink drive;
  testsupport::HeldLink held{drive};
  comm::ScopedRegisterLink use{held};
  ConnectedDrive() {
    drive.SetUnknownReadsAs(kDriveWord);
    held.Open();
    g_DriveConnected.store(1);
    g_ConnectedModelCode.store(g_DeviceModelCode.load());
  }
  ~ConnectedDrive() {
    g_DriveConnected.store(0);
    g_ConnectedModelCode.store(1000);
  }
  ConnectedDrive(const ConnectedDrive&) = delete;
  ConnectedDrive& operator=(const ConnectedDrive&) = delete;
};

// The cloud stand-in with the demo account, DTU and ports, in-process on a
// loopback port chosen at run time, as the program's cloud while this
// lives; `loggedIn`: logged in as a login leaves the program. What the
// cloud dialogs choose (a DTU, its port: the drive connected) is put back
// after, so that the states after it keep their drive.
class CloudStandIn {
 public:
  explicit CloudStandIn(bool loggedIn)
      : server_(Options()),
        url_(g_CloudServerUrl.get()),
        dtu_{g_DtuId.get(), g_DtuName.get(), g_DtuPortId.get(), g_DtuPortProtocolText.get(), g_ModelRegisterText.get()},
        connected_(g_DriveConnected.load()),
        connectedModel_(g_ConnectedModelCode.load()) {
    started_ = server_.Start(0, &error_);
    g_CloudServerUrl.set(QString::fromStdString(server_.url()));
    if (!loggedIn) return;
    g_LoggedIn = 1;
    g_UserName.set(QString::fromLatin1(cloudsim::kDemoUser));
    g_UserPassword.set(QString::fromLatin1(cloudsim::kDemoPassword));
  }
  // The program's kept connection closed before the server stops (which
  // it would otherwise wait for).
  ~CloudStandIn() {
    g_LoggedIn = 0;
    g_UserName.set(QString());
    g_UserPassword.set(QString());
    cloud::ResetSharedTransport();
    g_CloudServerUrl.set(url_);
    g_DtuId.set(dtu_[0]);
    g_DtuName.set(dtu_[1]);
    g_DtuPortId.set(dtu_[2]);
    g_DtuPortProtocolText.set(dtu_[3]);
    g_ModelRegisterText.set(dtu_[4]);
    g_DriveConnected = connected_;
    g_ConnectedModelCode = connectedModel_;
  }
  CloudStandIn(const CloudStandIn&) = delete;
  CloudStandIn& operator=(const CloudStandIn&) = delete;
  bool started() const { return started_; }
  const std::string& error() const { return error_; }

 private:
  static cloudsim::ServerOptions Options() {
    cloudsim::ServerOptions options;
    options.demo = true;
    return options;
  }
  cloudsim::CloudServer server_;
  QString url_;
  std::array<QString, 5> dtu_;  // the DTU's id and name, its port, protocol and model register
  int connected_;
  uint16_t connectedModel_;
  std::string error_;
  bool started_ = false;
};

// Waits until no drive sequence runs (a page may start one as it opens,
// which greys its controls until it ends), then lets the views follow.
void AtRest(const std::string& where) {
  drive::DriveSequence& owner = drive::DriveSequence::Instance();
  if (owner.Busy()) {
    QEventLoop loop;
    QTimer bound;
    bound.setSingleShot(true);
    QObject::connect(&bound, &QTimer::timeout, &loop, [&loop, &where, &owner] {
      ADD_FAILURE() << where << ": a drive sequence still runs after a minute (" << owner.Running() << ")";
      loop.quit();
    });
    bound.start(60'000);
    auto alive = std::make_shared<bool>(true);
    owner.WhenIdle([&loop, alive] {
      if (*alive) loop.quit();
    });
    loop.exec();
    *alive = false;
  }
  QCoreApplication::processEvents();
}

// Lets the views follow what was done (queued calls, layouts, paints)
// without running a timer: what a timer would change comes at a time of
// its own, so a state is held before it (as a dialog is held as it opens).
void Settle() { QCoreApplication::sendPostedEvents(); }

// What the user cannot reach or read on `root`, one line each: hidden
// controls, cut captions, and lists whose face shortens their entry.
std::string Faults(const QWidget& root) {
  std::string lists;
  for (const CWEComboBox* box : root.findChildren<CWEComboBox*>()) {
    if (box->isVisibleTo(root.window()) && box->FaceText() != box->currentText())
      lists += box->objectName().toStdString() + " shows \"" + box->FaceText().toStdString() + "\" of \"" +
               box->currentText().toStdString() + "\"\n";
  }
  return form::Describe(form::HiddenControls(root, kScreen)) + form::Describe(form::CutCaptions(root)) + lists;
}

// The controls by which the user changes what the form `form` shows: a
// setting page's lists (or rows of radio buttons) that other controls of
// the page follow (shown, worded or pictured by their value, or the page's
// view chosen by it) and the buttons of its views; on other forms and on
// dialogs, every list, radio button and check box the user can change
// (reach::Choosers).
std::vector<QPointer<QWidget>> Choosers(QWidget& form) {
  auto* settings = qobject_cast<pagesui::SettingForm*>(&form);
  if (settings == nullptr) return reach::Choosers(form);
  std::vector<QPointer<QWidget>> out;
  const auto live = [&form](const QWidget* w) { return w && w->isVisibleTo(&form) && w->isEnabled(); };
  const pages::PageDescriptor& d = settings->spec();
  std::set<int> followed;
  for (const pages::ValueSpec& v : d.values) {
    followed.insert(v.showWhen.valueId);
    for (const pages::HintSpec& h : v.hints) followed.insert(h.when.valueId);
  }
  for (const pages::LabelSpec& l : d.labels) followed.insert(l.showWhen.valueId);
  for (const pages::PictureSpec& p : d.pictures) followed.insert(p.when.valueId);
  followed.insert(d.viewBy);
  followed.erase(0);
  for (int id : followed) {
    QWidget* control = form.findChild<QWidget*>(QString::number(id));
    if (auto* radios = qobject_cast<pagesui::RadioRow*>(control)) {
      for (int i = 0; i < radios->count(); ++i)
        if (live(radios->button(i))) out.emplace_back(radios->button(i));
    } else if (live(control)) {
      out.emplace_back(control);
    }
  }
  for (const pages::ViewSelector& v : d.viewSelectors) {
    QWidget* button = form.findChild<QWidget*>(QString::number(v.id));
    if (live(button)) out.emplace_back(button);
  }
  return out;
}

// The states one choice brings the form `form` to (reach::ExploreStates
// over Choosers); a view's button is undone by the first view's.
void ExploreStates(QWidget& form, const std::function<void()>& settle,
                   const std::function<void(const std::string& state)>& hold) {
  QAbstractButton* firstView = nullptr;
  if (auto* settings = qobject_cast<pagesui::SettingForm*>(&form); settings && !settings->spec().viewSelectors.empty())
    firstView = form.findChild<QAbstractButton*>(QString::number(settings->spec().viewSelectors.front().id));
  reach::ExploreStates(form, Choosers(form), settle, hold, firstView);
}

// What tells a picture from another drawn of the same view: its size and
// format and a 64-bit hash of its pixels (a hash that costs a fraction of
// a cryptographic digest: the sweep takes one of every picture it draws).
std::string Fingerprint(const QImage& image) {
  const auto row = static_cast<size_t>((image.width() * image.depth() + 7) / 8);
  size_t hash = 0;
  for (int y = 0; y < image.height(); ++y) hash = qHashBits(image.constScanLine(y), row, hash);
  return std::to_string(image.width()) + "x" + std::to_string(image.height()) + "/" +
         std::to_string(static_cast<int>(image.format())) + "/" + std::to_string(hash);
}

// A case's pictures, each view (a page's tab, a dialog) held at every model
// that draws it: under its name at the first model that draws it, and
// under "<name> model <code>" at a model that draws it otherwise than
// every model before it. A model that draws it as one before it did is
// held by that one's picture, so that the models' many like views are
// stored once.
class ModelPictures {
 public:
  explicit ModelPictures(const std::string& set) : check_(set) {}
  void SetModel(uint16_t code) { model_ = code; }
  // Whether the view `name` was held at this model already.
  bool Held(const std::string& name) const { return heldHere_.count({name, model_}) != 0; }
  void Hold(const std::string& name, const QImage& image) {
    if (!heldHere_.insert({name, model_}).second) return;
    std::vector<std::string>& drawn = drawn_[name];
    const std::string digest = Fingerprint(image);
    if (std::find(drawn.begin(), drawn.end(), digest) != drawn.end()) return;
    check_.Expect(drawn.empty() ? name : name + " model " + std::to_string(model_), image);
    drawn.push_back(digest);
  }
  // Holds what `draw` draws as `name`, unless a picture of `kind` told
  // from others by `key` was held already, at this model or one before it
  // (a list or the tips of one view in several states or at several
  // models, twin lists of one page): what is drawn alike is drawn once.
  // Nothing drawn (a null picture) holds none.
  void HoldDistinct(const std::string& kind, const QString& key, const std::string& name,
                    const std::function<QImage()>& draw) {
    if (!keys_.insert({kind, key}).second) return;
    const QImage image = draw();
    if (!image.isNull()) Hold(name, image);
  }
  void ExpectEveryReferenceDrawn() { check_.ExpectEveryReferenceDrawn(); }

 private:
  picturecheck::SetCheck check_;
  uint16_t model_ = 0;
  std::set<std::pair<std::string, uint16_t>> heldHere_;
  std::set<std::pair<std::string, QString>> keys_;
  std::map<std::string, std::vector<std::string>> drawn_;  // the fingerprints of each view's held pictures
};

// What the user reaches on `root` beyond the view itself, the view held
// as `view` ("page <stem> <form>", "dialog <class>") and in the state
// `state` (empty: as it opens): the tips where the pointer rests, stacked,
// as "tips <view><state>", and each drop-down list a user can open, with
// the face each entry shows picked, as "list <view> <control><state>";
// each held where it differs from what this model held of the view before.
void HoldReach(ModelPictures& pictures, QWidget& root, const std::string& view, const std::string& state = {}) {
  // A list dropped down takes the focus and the activation: both given
  // back after, so that what is drawn after draws as it does without it.
  const QPointer<QWidget> focused = QApplication::focusWidget();
  const QPointer<QWidget> active = QApplication::activeWindow();
  Finally restore([&] {
    if (focused) {
      focused->setFocus();
    } else if (QWidget* now = QApplication::focusWidget()) {
      now->clearFocus();
    }
    QApplication::setActiveWindow(active);
  });
  const std::vector<reach::TipPlace> tips = reach::TipPlaces(root);
  if (!tips.empty())
    pictures.HoldDistinct("tips " + view, reach::TipTexts(tips), "tips " + view + state,
                          [&tips] { return reach::Tips(tips); });
  int unnamed = 0;
  for (QComboBox* box : root.findChildren<QComboBox*>()) {
    if (!box->isVisibleTo(&root) || !box->isEnabled() || box->count() == 0) continue;
    const std::string control =
        box->objectName().isEmpty() ? "list#" + std::to_string(++unnamed) : box->objectName().toStdString();
    pictures.HoldDistinct("list " + view, reach::ListKey(*box), "list " + view + " " + control + state, [box] {
      return reach::Stack({reach::PickedFaces(*box), reach::DroppedList(*box)});
    });
  }
}

// The message boxes of kHeldBoxes of the case's line shown for real while
// it lives: each, the first time it comes, as the program's presenter shows
// it (a box run in place, in the window), held once shown, then closed.
// The recorder takes every message and gives every answer, as it does for
// the messages not shown.
class RealBoxes : public msg::IMessagePresenter {
 public:
  RealBoxes(msg::MessageRecorder& recorder, ModelPictures& pictures, uint8_t line)
      : recorder_(recorder), pictures_(pictures), line_(line), previous_(msg::Presenter()) {
    msg::SetPresenter(this);
  }
  ~RealBoxes() override { msg::SetPresenter(previous_); }
  RealBoxes(const RealBoxes&) = delete;
  RealBoxes& operator=(const RealBoxes&) = delete;

  int Present(const msg::Message& m) override {
    const int answer = recorder_.Present(m);
    const HeldBox* row = RowOf(m.text);
    if (row == nullptr) return answer;
    {
      std::lock_guard lock(mutex_);
      if (!held_.insert(row->name).second) return answer;
    }
    // Said on a worker, it is shown on the UI thread as the program shows
    // it.
    platform::RunOnUiThread([&] { pictures_.Hold(std::string("box ") + row->name, testsupport::ShownBox(m)); });
    return answer;
  }
  // Whether the box of kHeldBoxes `name` was held.
  bool Held(const std::string& name) const {
    std::lock_guard lock(mutex_);
    return held_.count(name) != 0;
  }

 private:
  const HeldBox* RowOf(const QString& text) const {
    for (const HeldBox& b : kHeldBoxes) {
      if (b.line != line_) continue;
      const msg::Bilingual said = b.message();
      const QString& t = g_LanguageType.load() == 1 ? said.en : said.zh;
      if (!t.isEmpty() && text.contains(t)) return &b;
    }
    return nullptr;
  }

  msg::MessageRecorder& recorder_;
  ModelPictures& pictures_;
  uint8_t line_;
  msg::IMessagePresenter* previous_;
  mutable std::mutex mutex_;
  std::set<std::string> held_;
};

// Every dialog that runs, modal or modeless, is shown at its own size and
// checked before the script answers it (rejected where nothing is queued);
// the first opening of each is held whole, with the dialogs it opens by a
// button.
class CheckedDialogs : public dlg::ScriptedDialogs {
 public:
  std::function<std::string()> where;
  ModelPictures* pictures = nullptr;
  int Run(QDialog& dialog) override {
    Check(dialog);
    dialog.hide();
    return ScriptedDialogs::Run(dialog);
  }
  void Show(QDialog& dialog) override {
    Check(dialog);
    ScriptedDialogs::Show(dialog);
  }
  int checked = 0;
  // Runs `open`, naming the dialog it opens as a dialog's button `name`
  // opens it ("dialog <class> <name>").
  void OpeningAs(const std::string& name, const std::function<void()>& open) {
    const std::string was = std::exchange(opening_, " " + name);
    open();
    opening_ = was;
  }

 private:
  void Check(QDialog& dialog) {
    // Shown and laid out without serving other events (a timer's dialog
    // would take this one's answer).
    dialog.show();
    if (dialog.layout() != nullptr) dialog.layout()->activate();
    const std::string faults = Faults(dialog);
    const std::string name = "dialog " + dialog.objectName().toStdString() + opening_;
    EXPECT_EQ(faults, "") << where() << ", " << name;
    ++checked;
    if (pictures && !pictures->Held(name)) {
      pictures->Hold(name, dialog.grab().toImage());
      HoldReach(*pictures, dialog, name);
      // Its states, where it is made otherwise than at every model before.
      if (explored_.insert({name, reach::Make(dialog)}).second)
        ExploreStates(dialog, Settle, [&](const std::string& state) {
          EXPECT_EQ(Faults(dialog), "") << where() << ", " << name << state;
          pictures->Hold(name + state, dialog.grab().toImage());
          HoldReach(*pictures, dialog, name, state);
        });
      for (const OpenedByButton& b : kOpenedByButton) {
        auto* button = dialog.findChild<QAbstractButton*>(QString::number(b.button));
        if (dialog.objectName() != QLatin1String(b.dialog) || !button || !button->isVisible()) continue;
        OpeningAs(b.name, [button] { button->click(); });
      }
    }
  }
  std::string opening_;                                // the name of a dialog a button opens
  std::set<std::pair<std::string, size_t>> explored_;  // the dialogs (and their make) whose states were held
};

// The commands of the menus that open a dialog of their own.
const int kDialogCommands[] = {
    shell::cmd::kCommSettings, shell::cmd::kLanguageSetting,  shell::cmd::kPermissionSetting,
    shell::cmd::kManualFrame,  shell::cmd::kDriveInformation, shell::cmd::kDeviceType,
    shell::cmd::kLogin,        shell::cmd::kDtuList,          shell::cmd::kCloudConfig,
    shell::cmd::kDtuSettings,  shell::cmd::kConfigList,       shell::cmd::kBackupRestore,
    shell::cmd::kAbout,
};

// The sweep's cases: a product line in a language, its pictures in
// tests/pictures/Window/<folder>/.
struct Case {
  int language;
  uint8_t line;
  const char* folder;
};

class WindowSweep : public testsupport::MainWindowTest {
 protected:
  CheckedDialogs dialogs;
  std::string at;  // the model and page being checked
  std::unique_ptr<ModelPictures> pictures;
  std::set<std::string> openedByPage;  // the windows page buttons opened
  uint8_t line_ = 0;                   // the product line swept
  std::unique_ptr<RealBoxes> boxes;    // the boxes held as they show
  QImage canvas;                       // the page pictures are drawn on
  int flashTime = 0;
  QFont font;

  void SetUp() override {
    MainWindowTest::SetUp();
    // Nothing the commands try reaches past this machine.
    qputenv("VELMORA_CLOUD", "http://127.0.0.1:9");
    dialogs.where = [this] { return at; };
    rec.SetDefaultAnswer(msg::kIdNo);
    // The program's font and the controls in its language, as its main sets
    // them.
    font = QApplication::font();
    QApplication::setFont(kit::UiFont());
    InstallVelmoraControlHooks();
    CComSetDlg::SetPortSource(FixedPorts);
    // A caret that does not blink: drawn in every picture of a focused edit.
    flashTime = QGuiApplication::styleHints()->cursorFlashTime();
    QGuiApplication::styleHints()->setCursorFlashTime(0);
  }

  void TearDown() override {
    MainWindowTest::TearDown();
    CComSetDlg::SetPortSource(nullptr);
    QGuiApplication::styleHints()->setCursorFlashTime(flashTime);
    SetControlLanguageSource(nullptr);
    QApplication::setFont(font);
  }

  // The page frame `f` as it shows its form now, at rest (or, `running`,
  // while a sequence of its own waits for the drive), held at each model
  // that draws it otherwise; `state` names a state a drive brought.
  void HoldPage(ui::CChildFrame& f, const std::string& state = {}, bool running = false) {
    if (!pictures) return;
    const std::string name = PageView(f) + state;
    if (pictures->Held(name)) return;
    if (!running) AtRest(at);
    // The window active, as the user has it: its focused control shows its
    // focus (a dialog's activation, handed on as the events come, may have
    // left another window active or none).
    QApplication::setActiveWindow(&frame());
    // Drawn as grab() draws it, on the last page's pixels where it has
    // their size.
    if (canvas.size() != f.size()) canvas = QImage(f.size(), QImage::Format_RGB32);
    canvas.fill(Qt::black);
    f.render(&canvas);
    pictures->Hold(name, canvas);
  }

  // The name of the view the page frame `f` shows: "page <stem> <form>".
  static std::string PageView(ui::CChildFrame& f) {
    const QWidget* form = f.activeForm();
    return "page " + f.stem().toStdString() + " " + (form ? form->objectName().toStdString() : std::string("none"));
  }

  // The tips and lists of the page's shown form (HoldReach).
  void HoldPageReach(ui::CChildFrame& f, const std::string& state = {}) {
    if (pictures && f.activeForm()) HoldReach(*pictures, *f.activeForm(), PageView(f), state);
  }

  // The states the user brings the page's shown form to by one choice
  // (ExploreStates), each checked as the page is and held as the page
  // ("page <stem> <form> <control> <entry>") with its tips and lists;
  // where the form is made otherwise (reach::Make) than at every model
  // before (a form made alike is brought to the same states).
  std::set<std::pair<std::string, size_t>> explored;
  void HoldPageStates(ui::CChildFrame& f) {
    QWidget* form = f.activeForm();
    if (!form || !pictures || !explored.insert({PageView(f), reach::Make(*form)}).second) return;
    ExploreStates(
        *form, [this] { drive::DriveSequence::Instance().Busy() ? AtRest(at) : Settle(); },
        [&](const std::string& state) {
          EXPECT_EQ(Faults(f), "") << at << "," << state;
          HoldPage(f, state);
          HoldPageReach(f, state);
        });
  }

  // The tooltip shown now, held as `name` and closed.
  void HoldShownTip(const std::string& name) {
    QWidget* tip = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->inherits("QTipLabel") && w->isVisible()) tip = w;
    ASSERT_NE(tip, nullptr) << at << ": no " << name;
    pictures->Hold(name, tip->grab().toImage());
    tip->close();
  }

  // The tooltip the pointer resting at `pos` of `w` shows, held as `name`.
  void HoldTip(QWidget& w, QPoint pos, const std::string& name) {
    if (pictures->Held(name)) return;
    QHelpEvent rest(QEvent::ToolTip, pos, w.mapToGlobal(pos));
    QApplication::sendEvent(&w, &rest);
    HoldShownTip(name);
    tipsHeld.insert(name);
  }
  std::set<std::string> tipsHeld;  // the tooltips of kHeldTips held

  // The context menu a right click at `pos` of `w` opens (the click sent
  // through the window, as the user's comes), held as `name` once it is
  // up, then closed; whether one opened (a model may offer none).
  bool HoldContextMenu(QWidget& w, QPoint pos, const std::string& name) {
    if (pictures->Held(name)) return true;
    bool held = false;
    const auto hold = [&] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      if (menu == nullptr || held) return;
      held = true;
      pictures->Hold(name, menu->grab().toImage());
      menu->close();
    };
    // The click gives the control the focus and its window the activation:
    // both given back after, so that the pages after it open as they do
    // without the click.
    const QPointer<QWidget> focused = QApplication::focusWidget();
    const QPointer<QWidget> active = QApplication::activeWindow();
    // A menu run in place is held from its own loop, one shown and left
    // up once the click is through.
    QTimer up;
    up.setInterval(0);
    QObject::connect(&up, &QTimer::timeout, hold);
    up.start();
    QTest::mouseClick(w.window()->windowHandle(), Qt::RightButton, {}, w.mapTo(w.window(), pos));
    hold();
    up.stop();
    if (focused) {
      focused->setFocus();
    } else if (QWidget* now = QApplication::focusWidget()) {
      now->clearFocus();
    }
    QApplication::setActiveWindow(active);
    ParkPointer();
    if (held) menusHeld.insert(name);
    return held;
  }
  std::set<std::string> menusHeld;  // the context menus held

  // The pointer off the window, where it is before any click: no control
  // shown later is drawn as under it.
  void ParkPointer() {
    QTest::mouseMove(frame().windowHandle(), QPoint(-20, -20));
    QCoreApplication::processEvents();
  }

  // The tooltips (kHeldTips) and context menus (kHeldContextMenus) of the
  // page's shown form.
  void HoldTipsAndMenus(ui::CChildFrame& f) {
    QWidget* form = f.activeForm();
    if (!form || !pictures) return;
    const std::string formName = form->objectName().toStdString();
    for (const HeldTip& t : kHeldTips) {
      if (t.line != line_ || !t.form || formName != t.form) continue;
      auto* control = form->findChild<QWidget*>(QString::number(t.id));
      ASSERT_TRUE(control && control->isVisible()) << at << ", tip of " << t.id;
      HoldTip(*control, control->rect().center(), "tip " + formName + " " + std::to_string(t.id));
    }
    for (const HeldContextMenu& c : kHeldContextMenus) {
      if (c.line != line_ || formName != c.form) continue;
      QWidget* control = form->findChild<QWidget*>(QLatin1String(c.control));
      for (QWidget* w : form->findChildren<QWidget*>())
        if (!control && w->inherits(c.control)) control = w;
      ASSERT_TRUE(control && control->isVisible()) << at << ", context menu of " << c.control;
      QPoint pos = control->rect().center();
      if (auto* list = qobject_cast<QAbstractScrollArea*>(control)) {
        control = list->viewport();
        pos = QPoint(control->width() / 2, 8);
      }
      HoldContextMenu(*control, pos, "context " + formName + " " + c.control);
    }
  }

  // The device dialog's model nodes of product line `line` a user of
  // `language` can choose.
  static QStringList Models(int language, uint8_t line) {
    QStringList out;
    std::function<void(const devmodel::TreeNode&)> leaves = [&](const devmodel::TreeNode& n) {
      for (const devmodel::TreeNode& c : n.children) leaves(c);
      if (!n.children.empty()) return;
      const std::optional<uint16_t> code = devmodel::ModelCodeForNodeText(n.text);
      if (code && devmodel::ProductLineOf(*code) == line) out << n.text;
    };
    leaves(shell::DeviceChoiceTree(false, static_cast<uint8_t>(language)));
    return out;
  }

  // Whether a connected drive brings the form something to hold: an
  // upload of its settings, a window one of its buttons opens.
  bool DriveFeeds(const QWidget& form) const {
    if (auto* settings = qobject_cast<const pagesui::SettingForm*>(&form);
        settings && !settings->spec().uploads.empty())
      return true;
    return std::any_of(std::begin(kOpenedByPageButton), std::end(kOpenedByPageButton),
                       [&](const OpenedByPageButton& b) {
                         return b.drive && b.line == line_ && form.objectName() == QLatin1String(b.form);
                       });
  }
  std::set<int> fedKinds;  // the node kinds of the model's pages a drive feeds

  // Every page of the open project's tree, each tab of it.
  int SweepPages() {
    fedKinds.clear();
    QList<QTreeWidgetItem*> items;
    for (QTreeWidgetItemIterator it(frame().tree()); *it; ++it) items << *it;
    int pages = 0;
    for (QTreeWidgetItem* item : items) {
      const CProjTreeNode* n = ui::CProjTreeView::NodeOf(item);
      if (!n || shell::IsFolderKind(n->m_nKind)) continue;
      const std::string model = at;
      at = model + ", page \"" + item->text(0).toStdString() + "\"";
      frame().tree()->OpenItemPage(item);
      QCoreApplication::processEvents();
      ui::CChildFrame* f = nullptr;
      for (ui::CChildFrame* page : frame().Pages())
        if (page->kind() == n->m_nKind) f = page;
      if (f == nullptr) {
        ADD_FAILURE() << at << " did not open";
        at = model;
        continue;
      }
      ++pages;
      // A form nobody registered would open empty and pass unseen.
      const QList<QWidget*> forms = f->forms();
      for (QWidget* form : forms) EXPECT_FALSE(form->property("emptyForm").toBool()) << at;
      if (std::any_of(forms.begin(), forms.end(), [this](QWidget* form) { return DriveFeeds(*form); }))
        fedKinds.insert(n->m_nKind);
      // Each tab of each tab control in turn (a hidden tab's controls are
      // not shown).
      EXPECT_EQ(Faults(*f), "") << at;
      HoldPage(*f);
      HoldPageReach(*f);
      OpenByPageButtons(*f);
      HoldTipsAndMenus(*f);
      HoldPageStates(*f);
      for (QTabWidget* tabs : f->findChildren<QTabWidget*>()) {
        for (int i = 1; i < tabs->count(); ++i) {
          tabs->setCurrentIndex(i);
          QCoreApplication::processEvents();
          EXPECT_EQ(Faults(*f), "") << at << ", tab " << tabs->tabText(i).toStdString();
          HoldPage(*f);
          HoldPageReach(*f);
          OpenByPageButtons(*f);
          HoldTipsAndMenus(*f);
          HoldPageStates(*f);
        }
      }
      f->close();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      QCoreApplication::processEvents();
      at = model;
    }
    return pages;
  }

  // The whole window as the model's project shows it with its tree's first
  // two pages open (their tab titles below them), at the case's first
  // model (`whole`); its tree pane and each menu of its menu bar opened at
  // every model. The recent files are named as the user's folder would
  // give them, not by this run's temporary folder.
  void HoldWindow(bool whole) {
    if (!pictures) return;
    QList<QTreeWidgetItem*> opened;
    for (QTreeWidgetItemIterator it(frame().tree()); *it && opened.size() < 2; ++it) {
      const CProjTreeNode* n = ui::CProjTreeView::NodeOf(*it);
      if (n && !shell::IsFolderKind(n->m_nKind)) opened << *it;
    }
    for (QTreeWidgetItem* item : opened) {
      frame().tree()->OpenItemPage(item);
      QCoreApplication::processEvents();
    }
    EXPECT_EQ(frame().Pages().size(), opened.size()) << at;
    AtRest(at);
    QApplication::setActiveWindow(&frame());
    if (whole) pictures->Hold("window", frame().grab().toImage());
    pictures->Hold("tree", frame().treePane()->grab().toImage());

    platform::RecentFileList& recent = app->recent();
    const QStringList entries = recent.entries();
    const QString projects = ProjectsPath();
    recent.Clear();
    for (auto e = entries.rbegin(); e != entries.rend(); ++e)
      recent.Add(QString(*e).replace(projects, QStringLiteral("/home/user/projects")));
    frame().ReloadMainMenu();
    QMenuBar* bar = frame().menuBar();
    int index = 0;
    for (QAction* a : bar->actions()) {
      QMenu* menu = a->menu();
      if (!menu) continue;
      menu->popup(bar->mapToGlobal(bar->actionGeometry(a).bottomLeft()));
      QCoreApplication::processEvents();
      EXPECT_TRUE(menu->isVisible()) << at << ", menu " << a->text().toStdString();
      pictures->Hold("menu " + std::to_string(++index), menu->grab().toImage());
      menu->hide();
      QCoreApplication::processEvents();
    }
    EXPECT_GT(index, 0) << at << ": no menu";
    // The toolbar's tips; the tab titles' menu, on the last page's.
    for (const HeldTip& t : kHeldTips) {
      if (t.line != line_ || t.form) continue;
      QWidget* button = nullptr;
      for (QToolBar* toolbar : frame().findChildren<QToolBar*>())
        if (QWidget* w = toolbar->widgetForAction(frame().Action(t.id))) button = w;
      ASSERT_TRUE(button && button->isVisible()) << at << ", toolbar button " << t.id;
      HoldTip(*button, button->rect().center(), "tip toolbar " + std::to_string(t.id));
    }
    // Every toolbar button's tip; the tree's items' and the tab titles'.
    std::vector<reach::TipPlace> toolbarTips;
    for (QToolBar* toolbar : frame().findChildren<QToolBar*>()) {
      const std::vector<reach::TipPlace> tips = reach::TipPlaces(*toolbar);
      toolbarTips.insert(toolbarTips.end(), tips.begin(), tips.end());
    }
    EXPECT_FALSE(toolbarTips.empty()) << at;
    pictures->HoldDistinct("tips toolbar", reach::TipTexts(toolbarTips), "tips toolbar",
                           [&toolbarTips] { return reach::Tips(toolbarTips); });
    HoldReach(*pictures, *frame().treePane(), "tree");
    auto* area = frame().findChild<QMdiArea*>();
    auto* tabs = area ? area->findChild<QTabBar*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
    ASSERT_TRUE(tabs && tabs->count() > 0) << at;
    HoldReach(*pictures, *tabs, "tab");
    EXPECT_TRUE(HoldContextMenu(*tabs, tabs->tabRect(tabs->count() - 1).center(), "context tab")) << at;
    recent.Clear();
    for (auto e = entries.rbegin(); e != entries.rend(); ++e) recent.Add(*e);
    frame().ReloadMainMenu();
    frame().CloseAllDocuments();
    QCoreApplication::processEvents();
  }

  // Opens a tree node's page of `model` (named so in `at`) with the drive
  // connected, once it is at rest; its frame.
  ui::CChildFrame* OpenPageWithDrive(QTreeWidgetItem* item, const std::string& model) {
    at = model + ", page \"" + item->text(0).toStdString() + "\" with a drive";
    frame().tree()->OpenItemPage(item);
    QCoreApplication::processEvents();
    AtRest(at);
    return frame().ActivePage();
  }

  // What a drive brings to the pages of the open project, each held: every
  // setting page as its first upload from a drive whose every register
  // reads kDriveWord shows it, with every lamp of the page on; the whole
  // window while the first page's upload waits for the drive (the page's
  // controls greyed, the window's Stop live), and each page that has a
  // stop while its upload waits (its stops live). Then, at the case's
  // first model (`working`), on the pages still open, the working states
  // of the line (kWorkingStates), and those of no page. At the models
  // after it, a page a drive feeds nothing (no upload, no window of its
  // buttons) is not opened again.
  void HoldDriveStates(bool working) {
    ConnectedDrive connected;
    testsupport::HeldLink& held = connected.held;
    std::optional<ClockedIoTrace> clocked;
    if (line_ == devmodel::kLineInverter) clocked.emplace();
    QList<QTreeWidgetItem*> items;
    for (QTreeWidgetItemIterator it(frame().tree()); *it; ++it) items << *it;
    for (QTreeWidgetItem* item : items) {
      const CProjTreeNode* n = ui::CProjTreeView::NodeOf(item);
      if (!n || shell::IsFolderKind(n->m_nKind) || (!working && fedKinds.count(n->m_nKind) == 0)) continue;
      const std::string model = at;
      ui::CChildFrame* f = OpenPageWithDrive(item, model);
      ASSERT_NE(f, nullptr) << at;
      QList<QTabWidget*> tabs = f->findChildren<QTabWidget*>();
      const int views = tabs.isEmpty() ? 1 : tabs.front()->count();
      for (int i = 0; i < views; ++i) {
        if (!tabs.isEmpty()) tabs.front()->setCurrentIndex(i);
        QCoreApplication::processEvents();
        OpenByPageButtons(*f, true);
        auto* form = qobject_cast<pagesui::SettingForm*>(f->activeForm());
        if (!form || form->spec().uploads.empty()) continue;
        const int upload = form->spec().uploads.front().button;
        const bool stops = std::any_of(form->spec().commands.begin(), form->spec().commands.end(),
                                       [](const pages::Plan& p) { return p.stop; });
        // The whole window at the first page with an upload; the page alone
        // at each page that has a stop.
        if (!heldRunning || stops) {
          held.Arm();
          const int before = held.arrived();
          ASSERT_TRUE(form->StartTransfer(upload)) << at;
          ASSERT_TRUE(held.WaitArrived(before + 1)) << at;
          QCoreApplication::processEvents();
          frame().UpdateCommandUi();
          QApplication::setActiveWindow(&frame());
          if (heldRunning) {
            HoldPage(*f, " running", true);
          } else {
            pictures->Hold("window running", frame().grab().toImage());
            heldRunning = true;
          }
          held.Open();
          form->WaitForTransfer();
        } else {
          ASSERT_TRUE(form->StartTransfer(upload)) << at;
          form->WaitForTransfer();
        }
        AtRest(at);
        EXPECT_EQ(form->lastOutcome(), pages::Outcome::Done) << at;
        pages::SettingPage& page = form->page();
        for (const pages::LampSpec& lamp : form->spec().lamps) {
          if (!page.LampOn(lamp.id)) continue;
          page.SetValue(lamp.valueId,
                        static_cast<double>(static_cast<uint32_t>(page.Value(lamp.valueId)) | (1u << lamp.bit)));
          EXPECT_EQ(page.LampOn(lamp.id), std::optional<bool>(true)) << at << ", lamp " << lamp.id;
        }
        form->Refresh();
        QCoreApplication::processEvents();
        HoldPage(*f, " drive");
      }
      for (const WorkingState& w : kWorkingStates)
        if (working && w.line == line_ && w.stem && f->stem() == QLatin1String(w.stem) && brought.insert(w.work).second)
          Bring(w.work, f, connected);
      f->close();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      QCoreApplication::processEvents();
      at = model;
    }
    for (const WorkingState& w : kWorkingStates)
      if (working && w.line == line_ && !w.stem && brought.insert(w.work).second) Bring(w.work, nullptr, connected);
  }
  bool heldRunning = false;  // the window held while an upload waits
  std::set<Work> brought;    // the working states held

  void Bring(Work work, ui::CChildFrame* f, ConnectedDrive& connected) {
    switch (work) {
      case Work::IoMonitor: return HoldIoMonitor(*f, connected.drive);
      case Work::IoTrace: return HoldIoTrace(*f, connected.drive);
      case Work::IoTraceFile: return HoldIoTraceFile(*f);
      case Work::ScopeCursors: return HoldScopeCursors(*f);
      case Work::CamChecks: return HoldCamChecks(*f);
      case Work::CamCurve: return HoldCamCurve(*f);
      case Work::CamTransfer: return HoldCamTransfer(*f, connected.held);
      case Work::ListTransfer: return HoldListTransfer(*f, connected.held);
      case Work::StickTransfers: return HoldStickTransfers();
      case Work::SilentDrive: return HoldSilentDrive(*f, connected.held);
      case Work::PlcProgram: return HoldPlcProgram(*f);
      case Work::RunModeDialog: return OpenRunModeDialog();
      case Work::DtuDevices: return HoldDtuDevices();
      case Work::DriveInfo: return HoldDriveInfo(connected.drive);
      case Work::LineFound: return HoldLineFound(connected.drive);
      case Work::ParamEditors: return OpenParamEditors(*f);
    }
  }

  // The IO terminal page's monitor once its first reading showed: DI1 and
  // DI3 high, DO2 high (their fields orange, the others green), the
  // command values read; then Exit.
  void HoldIoMonitor(ui::CChildFrame& f, comm::FakeDriveLink& drive) {
    namespace io = pages::servo::io;
    drive.SetRegister(kIoMonitorInputs, 0x05);
    drive.SetRegister(kIoMonitorOutputs, 0x02);
    // The pages after this one read what every register reads.
    Finally restore([&drive] {
      drive.SetRegister(kIoMonitorInputs, kDriveWord);
      drive.SetRegister(kIoMonitorOutputs, kDriveWord);
    });
    QWidget& form = *f.activeForm();
    ASSERT_TRUE(ClickLive(form, io::kMonitorButton)) << at << ": Monitor";
    EXPECT_TRUE(ServeUntil([&] { return !form::Text(form, io::kPositionCommandId).isEmpty(); }))
        << at << ": the monitor showed no reading";
    EXPECT_EQ(g_IoMonitorRunning.load(), 1) << at;
    HoldPage(f, " monitoring");
    ASSERT_TRUE(ClickLive(form, io::kExitButton)) << at << ": Exit";
    EXPECT_TRUE(ServeUntil([] { return g_IoMonitorRunning.load() == 0; })) << at << ": the monitor still runs";
  }

  // The IO trace running (on ClockedIoTrace's clock) with kTraceSamples
  // samples on screen, read from the drive poll by poll: its inputs and
  // outputs step at rates of their own, a time label under every tenth
  // sample, the start time shown; then Stop.
  void HoldIoTrace(ui::CChildFrame& f, comm::FakeDriveLink& drive) {
    auto* view = qobject_cast<scope::CIOSCIOFormView*>(f.activeForm());
    ASSERT_NE(view, nullptr) << at;
    scope::IoTracePage& trace = view->page();
    // A project that names no serial port: the terminals are read through
    // the register link.
    const QString port = g_ComPortName.get();
    g_ComPortName.set(QString());
    Finally restore([port, &drive] {
      g_ComPortName.set(port);
      drive.SetRegister(kTraceInputs, kDriveWord);
      drive.SetRegister(kTraceOutputs, kDriveWord);
    });
    const std::size_t said = rec.count();
    ASSERT_TRUE(ClickLive(*view, 1177)) << at << ": Start";
    EXPECT_TRUE(ServeUntil([&] { return !trace.starting(); })) << at;
    ASSERT_TRUE(trace.running()) << at << ": " << (rec.count() != said ? rec.last().text.toStdString() : "");
    for (int k = 0; k < kTraceSamples; ++k) {
      drive.SetRegister(kTraceInputs, static_cast<uint16_t>(((k ^ (k >> 1)) & 0x1F) | (k % 7 < 3 ? 0x80 : 0)));
      drive.SetRegister(kTraceOutputs, static_cast<uint16_t>(k / 4 & 7));
      trace.PollTick();
      trace.WaitForPoll();
      ASSERT_TRUE(ServeUntil([&] { return trace.store().Count() == static_cast<std::size_t>(k + 1); }))
          << at << ": sample " << k;
    }
    HoldPage(f, " tracing");
    ASSERT_TRUE(ClickLive(*view, 1177)) << at << ": Stop";
    EXPECT_FALSE(trace.running()) << at;
  }

  // The IO trace just taken saved to a file, then opened from it, as the
  // page shows a trace it opened (its times those of the file, its bar
  // paging it); before it, an empty file refused.
  void HoldIoTraceFile(ui::CChildFrame& f) {
    auto* view = qobject_cast<scope::CIOSCIOFormView*>(f.activeForm());
    ASSERT_NE(view, nullptr) << at;
    const QString saved = QString::fromStdString(dir.file("trace.iovog"));
    dialogs.AnswerFile(saved);
    ASSERT_TRUE(ClickLive(*view, 1182)) << at << ": Save";
    ASSERT_TRUE(QFileInfo::exists(saved)) << at;
    const std::string empty = dir.file("empty.iovog");
    ASSERT_TRUE(WriteText(empty, ""));
    dialogs.AnswerFile(QString::fromStdString(empty));
    ASSERT_TRUE(ClickLive(*view, 1888)) << at << ": Import";
    EXPECT_TRUE(boxes->Held("empty file")) << at << ": " << rec.last().text.toStdString();
    dialogs.AnswerFile(saved);
    ASSERT_TRUE(ClickLive(*view, 1888)) << at << ": Import";
    EXPECT_EQ(view->page().store().Count(), static_cast<std::size_t>(kTraceSamples)) << at;
    HoldPage(f, " opened");
  }

  // The oscilloscope with a recording opened from a file (four channels
  // of kWaveSamples samples: a sine, a triangle, a square and a ramp) and
  // its cursors on, then the menu a right click on the plot opens while
  // they are. The page's own recording (none) and settings, saved first,
  // are opened again after, so that the pages after it show them.
  void HoldScopeCursors(ui::CChildFrame& f) {
    auto* view = qobject_cast<scope::CIOSCFormView*>(f.activeForm());
    ASSERT_NE(view, nullptr) << at;
    const QString before = QString::fromStdString(dir.file("before.vog"));
    dialogs.AnswerFile(before);
    ASSERT_TRUE(ClickLive(*view, 1048)) << at << ": Save waveform";
    Finally restore([this, view, before] {
      dialogs.AnswerFile(before);
      EXPECT_TRUE(ClickLive(*view, 1049)) << at << ": Import waveform";
    });
    scope::SampleStore recording(kWaveSamples + 1);
    const scope::SweepLayout layout{kWaveSamples, scope::kPlotLeft, scope::kPlotRight};
    recording.Assign(kWaveSamples, [&](int i, std::array<float, 4>& v, std::array<float, 4>& x) {
      const double turn = 2 * std::numbers::pi * i / 100.0;
      v = {static_cast<float>(0.5 * std::sin(turn)), static_cast<float>(std::abs(i % 80 - 40) - 20) / 100,
           i % 120 < 60 ? 0.3f : -0.3f, static_cast<float>(i % 150) / 300};
      x.fill(layout.XOf(i));
    });
    scope::WaveformSettings settings;
    settings.everDrawn = {1, 1, 1, 1};
    settings.start = {2024, 5, 20, 9, 30, 0};
    settings.startText = QStringLiteral("2024-05-20 09:30:00");
    const QString path = QString::fromStdString(dir.file("wave.vog"));
    ASSERT_EQ(scope::SaveWaveformFile(path, settings, recording), scope::SaveStatus::Ok) << at;
    dialogs.AnswerFile(path);
    ASSERT_TRUE(ClickLive(*view, 1049)) << at << ": Import waveform";
    ASSERT_EQ(view->page().store().Count(), kWaveSamples) << at << ": " << rec.last().text.toStdString();
    ASSERT_TRUE(ClickLive(*view, 1889)) << at << ": Cursors";
    HoldPage(f, " cursors");
    EXPECT_TRUE(HoldContextMenu(*view->plot(), view->plot()->rect().center(), "context CIOSCFormView cursors")) << at;
    ASSERT_TRUE(ClickLive(*view, 1889)) << at << ": Cursors";
  }

  // A cam table of eight points imported from a file, rows 2, 4 and 5
  // checked by their boxes.
  void HoldCamChecks(ui::CChildFrame& f) {
    auto* cam = qobject_cast<camui::CEcamFormView*>(f.activeForm());
    ASSERT_NE(cam, nullptr) << at;
    const std::string path = dir.file("cam.txt");
    ASSERT_TRUE(WriteText(path,
                          "0 0 0 \r\n100 20 0 \r\n200 80 0 \r\n300 180 0 \r\n400 320 0 \r\n"
                          "500 420 0 \r\n600 480 0 \r\n700 500 0 \r\n"));
    dialogs.AnswerFile(QString::fromStdString(path));
    cam->OnCommand(cam::kCmdImport);
    ListCtrlEx::CListCtrlEx* list = cam->list();
    ASSERT_EQ(list->GetItemCount(), 8) << at;
    for (int row : {1, 3, 4}) {
      const QRect cell = list->CellRectOf(row, 0);
      wtest::Press(list->viewport(), QPoint(cell.left() + 7 + cell.height() / 2, cell.center().y()));
      EXPECT_TRUE(cam->page().table().IsChecked(row)) << at << ", row " << row;
    }
    HoldPage(f, " checked");
  }

  // The cam table's curve made from its points, then the tip of the
  // acceleration chart's last point where the pointer rests on it; the
  // question a Delete of the checked rows asks (answered No) and the
  // dialog of Add Rows (cancelled).
  void HoldCamCurve(ui::CChildFrame& f) {
    auto* cam = qobject_cast<camui::CEcamFormView*>(f.activeForm());
    ASSERT_NE(cam, nullptr) << at;
    cam->OnCommand(cam::kCmdCurve);
    for (int i = 0; i < 3; ++i) ASSERT_GT(cam->chart(i)->pointCount(), 0) << at << ", chart " << i;
    HoldPage(f, " curve");
    CTChart0* chart = cam->chart(2);
    const QStringList probe = chart->tipProbe().split(u' ');
    ASSERT_EQ(probe.size(), 2) << at;
    const QPoint point(probe[0].toInt(), probe[1].toInt());
    QWidget* viewport = chart->childAt(point);
    ASSERT_NE(viewport, nullptr) << at;
    wtest::Move(viewport, viewport->mapFrom(chart, point), Qt::NoButton);
    EXPECT_TRUE(ServeUntil([] { return QToolTip::isVisible(); })) << at << ": no tip";
    HoldShownTip("tip CEcamFormView chart");
    cam->OnCommand(cam::kCmdDeleteChecked);
    EXPECT_TRUE(boxes->Held("delete rows")) << at;
    // The rows to add, asked for (and not given).
    cam->OnCommand(cam::kCmdAddRows);
    EXPECT_TRUE(dialogs.ran().contains(QStringLiteral("CAddItem"))) << at;
    EXPECT_EQ(cam->list()->GetItemCount(), 8) << at;
  }

  // The cam table's download held on the line at its third block of
  // points (the drive's run state, the start command and two blocks went
  // through): the transfer dialog shows how far it came, 64 %. Then it
  // ends.
  void HoldCamTransfer(ui::CChildFrame& f, testsupport::HeldLink& held) {
    auto* cam = qobject_cast<camui::CEcamFormView*>(f.activeForm());
    ASSERT_NE(cam, nullptr) << at;
    ASSERT_EQ(cam->list()->GetItemCount(), 8) << at;
    CDlgDownLoad::SetPauseFunction([](int) {});
    Finally restore([] { CDlgDownLoad::SetPauseFunction(nullptr); });
    dialogs.OnNextDialog([](QDialog&) { return dlg::kLeaveOpen; });
    cam->OnCommand(cam::kCmdDownload);
    QPointer<CDlgDownLoad> transfer;
    for (CDlgDownLoad* d : cam->findChildren<CDlgDownLoad*>())
      if (d->isVisible()) transfer = d;
    ASSERT_TRUE(transfer) << at << ": no transfer dialog";
    const int hold = held.arrived() + 5;
    held.ArmAt(hold);
    ASSERT_TRUE(ClickLive(*transfer, 1005)) << at << ": Start";
    EXPECT_TRUE(ServeUntil([&] { return held.arrived() >= hold && transfer->m_nPercent == 64; }))
        << at << ": " << int(transfer->m_nPercent) << " % at exchange " << held.arrived();
    pictures->Hold("dialog CDlgDownLoad transferring", transfer->grab().toImage());
    held.Open();
    EXPECT_TRUE(ServeUntil([&] { return !transfer || !transfer->isVisible(); })) << at << ": the transfer did not end";
    const msg::Bilingual done = comm::transfertext::DownloadSucceeded();
    EXPECT_EQ(rec.last().text, g_LanguageType.load() == 0 ? done.zh : done.en) << at;
  }

  // The inverter list's upload (every parameter) held on the line at a
  // known parameter: the batch transfer dialog shows how far it came. Then
  // it ends.
  void HoldListTransfer(ui::CChildFrame& f, testsupport::HeldLink& held) {
    auto* view = qobject_cast<paramsui::CIParaFormView*>(f.activeForm());
    ASSERT_NE(view, nullptr) << at;
    paramsui::BatchTransferDialog::SetReachabilityProbe([] { return true; });
    Finally restore([] { paramsui::BatchTransferDialog::SetReachabilityProbe(nullptr); });
    ASSERT_TRUE(ClickLive(*view, 1924)) << at << ": Check all";
    dialogs.OnNextDialog([](QDialog&) { return dlg::kLeaveOpen; });
    const std::size_t said = rec.count();
    ASSERT_TRUE(ClickLive(*view, 1930)) << at << ": Upload";
    QPointer<paramsui::CIParaUpDlg> transfer;
    for (paramsui::CIParaUpDlg* d : frame().findChildren<paramsui::CIParaUpDlg*>())
      if (d->isVisible()) transfer = d;
    ASSERT_TRUE(transfer) << at << ": no transfer dialog; "
                          << (rec.count() != said ? rec.last().text.toStdString() : "");
    const int hold = held.arrived() + kListTransferHeldAt;
    held.ArmAt(hold);
    ASSERT_TRUE(ClickLive(*transfer, 1227)) << at << ": Start";
    EXPECT_TRUE(ServeUntil([&] { return held.arrived() >= hold && transfer->progress() == kListTransferPercent; }))
        << at << ": " << transfer->progress() << " % at exchange " << held.arrived() - hold;
    pictures->Hold("dialog CIParaUpDlg transferring", transfer->grab().toImage());
    held.Open();
    EXPECT_TRUE(ServeUntil([&] { return !transfer || !transfer->isVisible(); })) << at << ": the upload did not end";
  }

  // Backup and Restore through the cloud stand-in (the demo DTU's port 1,
  // the QX71 there): its backup, then its restore, each held at the cloud
  // while the transfer dialog shows its first waiting text; the dialog
  // held once the backup filled it.
  void HoldStickTransfers() {
    cloudsim::ServerOptions options;
    options.demo = true;
    cloudsim::CloudServer server(options);
    std::string error;
    ASSERT_TRUE(server.Start(0, &error)) << error;
    comm::CloudTunnel tunnel(QString::fromStdString(server.url()));
    tunnel.SetTimeouts(30000, 120000);  // a held request does not time out
    CDlgDownLoad::SetTransferTargets(nullptr, &tunnel);
    CDlgDownLoad::SetPauseFunction([](int) {});
    comm::SetCloudUserNameSource([] { return QString::fromLatin1(cloudsim::kDemoUser); });
    const QString dtu = g_DtuId.get(), port = g_DtuPortId.get();
    g_DtuId.set(QString::fromLatin1(cloudsim::kDemoDtu));
    g_DtuPortId.set(QStringLiteral("1"));
    Finally restore([&server, dtu, port] {
      server.ReleaseHeld();
      comm::SetCloudUserNameSource(nullptr);
      CDlgDownLoad::SetTransferTargets(nullptr, nullptr);
      CDlgDownLoad::SetPauseFunction(nullptr);
      g_DtuId.set(dtu);
      g_DtuPortId.set(port);
    });
    dialogs.OnNextDialog([](QDialog&) { return dlg::kLeaveOpen; });
    frame().OnCommand(shell::cmd::kBackupRestore);
    QPointer<stickui::CUDCopyDlg> copy;
    for (stickui::CUDCopyDlg* d : frame().findChildren<stickui::CUDCopyDlg*>())
      if (d->isVisible()) copy = d;
    ASSERT_TRUE(copy) << at << ": no Backup and Restore";
    const struct {
      int button;
      const char* path;
      const char* name;
    } steps[] = {{1593, "orvan/backupConf", "dialog CDlgDownLoad backing up"},
                 {1594, "orvan/restore1", "dialog CDlgDownLoad restoring"}};
    for (const auto& step : steps) {
      cloudsim::Fault hold;
      hold.kind = cloudsim::FaultKind::Slow;
      hold.ms = 120000;
      hold.path = step.path;
      hold.count = 1;
      server.AddFault(hold);
      server.ClearRequestLines();
      dialogs.OnNextDialog([](QDialog&) { return dlg::kLeaveOpen; });
      const std::size_t said = rec.count();
      ASSERT_TRUE(ClickLive(*copy, step.button)) << at << ": " << step.name;
      QPointer<CDlgDownLoad> transfer;
      for (CDlgDownLoad* d : frame().findChildren<CDlgDownLoad*>())
        if (d->isVisible()) transfer = d;
      ASSERT_TRUE(transfer) << at << ": no transfer dialog; "
                            << (rec.count() != said ? rec.last().text.toStdString() : "");
      ASSERT_TRUE(ClickLive(*transfer, 1005)) << at << ": Start";
      // The waiting texts take turns, a second each: held at the first
      // (the second text alone shown).
      const auto shows = [&transfer](const char* id) {
        auto* text = transfer->findChild<QLabel*>(QLatin1String(id));
        return text && text->isVisibleTo(transfer);
      };
      const auto arrived = [&] {
        for (const std::string& line : server.RequestLines())
          if (line.find(step.path) != std::string::npos) return true;
        return false;
      };
      EXPECT_TRUE(ServeUntil([&] { return arrived() && !shows("2551") && shows("2552") && !shows("2553"); }))
          << at << ": " << step.name;
      pictures->Hold(step.name, transfer->grab().toImage());
      server.ReleaseHeld();
      EXPECT_TRUE(ServeUntil([&] { return !transfer || !transfer->isVisible(); })) << at << ": " << step.name;
      if (step.button == 1593) pictures->Hold("dialog CUDCopyDlg backed up", copy->grab().toImage());
    }

    copy->reject();
    EXPECT_TRUE(ServeUntil([&] { return !copy || !copy->isVisible(); })) << at;
  }

  // An upload of the page that the drive leaves unanswered: the error the
  // program says then.
  void HoldSilentDrive(ui::CChildFrame& f, testsupport::HeldLink& held) {
    auto* form = qobject_cast<pagesui::SettingForm*>(f.activeForm());
    ASSERT_TRUE(form && !form->spec().uploads.empty()) << at;
    held.Hold([](const comm::LinkRequest&) { return true; });
    ASSERT_TRUE(form->StartTransfer(form->spec().uploads.front().button)) << at;
    ASSERT_TRUE(ServeUntil([&] { return held.holding(); })) << at;
    held.TimeOut();
    EXPECT_TRUE(ServeUntil([&] { return boxes->Held("communication error"); }))
        << at << ": " << rec.last().text.toStdString();
    form->WaitForTransfer();
    AtRest(at);
  }

  // The PLC editor with a program imported from a file, and its find
  // dialog.
  void HoldPlcProgram(ui::CChildFrame& f) {
    auto* plc = qobject_cast<CSPLCFormView*>(f.activeForm());
    ASSERT_NE(plc, nullptr) << at;
    const std::string path = dir.file("program.txt");
    ASSERT_TRUE(WriteText(path, "LD X0\r\nOR M0\r\nANI X1\r\nOUT M0\r\nLD M0\r\nOUT Y0\r\nEND\r\n"));
    dialogs.AnswerFile(QString::fromStdString(path));
    ASSERT_TRUE(ClickLive(*plc, 1850)) << at << ": Import";
    EXPECT_TRUE(plc->editor()->toPlainText().contains(QStringLiteral("OUT Y0"))) << at;
    HoldPage(f, " program");
    // Its find dialog (a window of the page's own, shown beside it).
    plc->OnCommand(plc::kCmdFind);
    auto* find = plc->findChild<QDialog*>(QStringLiteral("FindDialog"));
    ASSERT_TRUE(find && find->isVisible()) << at << ": no find dialog";
    QCoreApplication::processEvents();
    pictures->Hold("dialog FindDialog", find->grab().toImage());
    HoldReach(*pictures, *find, "dialog FindDialog");
    find->close();
  }

  // The start-up's choice of the run mode, as it opens (no choice made).
  void OpenRunModeDialog() {
    ui::CRunModeDlg choice;
    dlg::Exec(choice);
    EXPECT_TRUE(dialogs.ran().contains(QStringLiteral("CRunModeDlg")));
  }

  // The DTU's device list as the cloud gives it: logged in to the cloud
  // stand-in as a login leaves it, the DTU list read from the cloud, the
  // demo DTU opened with its operation password, the DTU settings held
  // once they and the DTU's ports were read; then the dialog of a port to
  // add (cancelled).
  void HoldDtuDevices() {
    CloudStandIn cloud(true);
    ASSERT_TRUE(cloud.started()) << cloud.error();
    const QString dtu = QString::fromLatin1(cloudsim::kDemoDtu);
    bool held = false;
    dialogs.OnNextDialog([&](QDialog& d) {
      d.show();
      auto* list = form::Find<CReportCtrl>(d, 2497);
      EXPECT_EQ(list ? list->GetItemText(0, 2) : QString(), dtu) << at << ": the DTU list";
      if (list) wtest::DoubleClick(list->viewport(), list->RowRect(0).center());
      // The row opens once the list has taken the click.
      EXPECT_TRUE(ServeUntil([&] { return held; })) << at << ": " << dialogs.ran().join(u' ').toStdString();
      return QDialog::Rejected;
    });
    dialogs.OnNextDialog([](QDialog& d) {
      form::SetText(d, 2550, QString::fromLatin1(cloudsim::kDemoDtuPassword));
      form::Click(d, 1);
      return d.result();
    });
    dialogs.OnNextDialog([&](QDialog& d) {
      d.show();
      auto& settings = static_cast<cloudui::CDevInfoDlg&>(d);
      auto* ports = form::Find<CReportCtrl>(d, 2501);
      const auto read = [&] {
        return d.windowTitle().endsWith(settings.model().titleOkSuffix) && ports && !ports->GetItemText(0, 2).isEmpty();
      };
      EXPECT_TRUE(ServeUntil(read)) << at << ": " << d.windowTitle().toStdString();
      pictures->Hold("dialog CDevInfoDlg devices", d.grab().toImage());
      held = true;
      form::Click(d, 2503);  // a port to add: its dialog opens as every dialog does
      return QDialog::Rejected;
    });
    frame().OnCommand(shell::cmd::kDtuList);
    QCoreApplication::processEvents();
    EXPECT_TRUE(held) << at << ": " << dialogs.ran().join(u' ').toStdString();
  }

  // The value editors a double-click on a row of the parameter list opens,
  // each kind once (at the first row of its kind that opens one: a
  // read-only row opens none), held as it opens and closed without a
  // value.
  void OpenParamEditors(ui::CChildFrame& f) {
    std::function<int(int)> kindOf;
    std::function<void(int)> doubleClick;
    int rows = 0;
    if (auto* servo = qobject_cast<paramsui::CSParaFormView*>(f.activeForm())) {
      auto& page = servo->page();
      rows = page.list().RowCount();
      kindOf = [&page](int row) { return page.table().EditorKind(page.list().RecordOfCode(page.list().Code(row))); };
      doubleClick = [servo](int row) { servo->OnListDblClk(row); };
    } else if (auto* inverter = qobject_cast<paramsui::CIParaFormView*>(f.activeForm())) {
      auto& page = inverter->page();
      rows = page.list().RowCount();
      kindOf = [&page](int row) { return page.table().EditorKind(page.list().RecordOfCode(page.list().Code(row))); };
      doubleClick = [inverter](int row) { inverter->OnDblclkParamList(row); };
    }
    ASSERT_GT(rows, 0) << at;
    std::set<int> kinds, opened;
    for (int row = 0; row < rows; ++row) {
      const int kind = kindOf(row);
      if (kind <= 0 || opened.count(kind)) continue;
      kinds.insert(kind);
      const qsizetype before = dialogs.ran().size();
      doubleClick(row);
      if (dialogs.ran().size() > before) opened.insert(kind);
    }
    EXPECT_EQ(opened, kinds) << at;
    EXPECT_GE(opened.size(), 3u) << at;
  }

  // The user dialog through a login at the cloud stand-in (at the case's
  // last model: the login is remembered): the DTU list the login opens,
  // once its request filled it ("dialog CDtuInfoDlg listed"); the user
  // dialog logged in ("dialog CUserSetDlg logged in": the user and role
  // named, the password change offered, which opens as every dialog does);
  // and after the logout the registration's and the lost password's dialogs
  // once their code was sent ("dialog CUserLoginDlg <button> code sent":
  // the button gone, the countdown shown).
  void HoldAccount() {
    CloudStandIn cloud(false);
    ASSERT_TRUE(cloud.started()) << cloud.error();
    int held = 0;
    const auto hold = [&](QDialog& d, const std::string& name) {
      pictures->Hold(name, d.grab().toImage());
      ++held;
    };
    dialogs.OnNextDialog([&](QDialog& d) {
      d.show();
      form::SetText(d, 1772, QString::fromLatin1(cloudsim::kDemoUser));
      form::SetText(d, 1773, QString::fromLatin1(cloudsim::kDemoPassword));
      form::Click(d, 2494);
      EXPECT_EQ(g_LoggedIn.load(), 1) << at << ": " << rec.last().text.toStdString();
      hold(d, "dialog CUserSetDlg logged in");
      form::Click(d, 2541);
      form::Click(d, 2546);
      EXPECT_EQ(g_LoggedIn.load(), 0) << at << ": the logout";
      for (const OpenedByButton& b : kOpenedByButton)
        if (d.objectName() == QLatin1String(b.dialog)) dialogs.OpeningAs(b.name, [&] { form::Click(d, b.button); });
      return QDialog::Rejected;
    });
    dialogs.OnNextDialog([&](QDialog& d) {
      d.show();
      auto* list = form::Find<CReportCtrl>(d, 2497);
      EXPECT_EQ(list ? list->GetItemText(0, 2) : QString(), QString::fromLatin1(cloudsim::kDemoDtu)) << at;
      hold(d, "dialog CDtuInfoDlg listed");
      form::Click(d, 2498);  // a DTU to bind: its dialog opens as every dialog does
      return QDialog::Rejected;
    });
    dialogs.OnNextDialog([](QDialog&) { return QDialog::Rejected; });  // the DTU to bind
    dialogs.OnNextDialog([](QDialog&) { return QDialog::Rejected; });  // the password change
    // A new user's phone for the registration, the demo user's for the lost
    // password.
    for (const OpenedByButton& b : kOpenedByButton) {
      const QString phone = b.button == 2495 ? QStringLiteral("13912345678") : QString::fromLatin1(cloudsim::kDemoUser);
      dialogs.OnNextDialog([&, name = std::string(b.name), phone](QDialog& d) {
        d.show();
        form::SetText(d, 2535, phone);
        form::Click(d, 2540);
        EXPECT_TRUE(form::Find<QWidget>(d, 2540)->isHidden()) << at << ": " << rec.last().text.toStdString();
        hold(d, "dialog CUserLoginDlg " + name + " code sent");
        return QDialog::Rejected;
      });
    }
    frame().OnCommand(shell::cmd::kLogin);
    QCoreApplication::processEvents();
    EXPECT_EQ(held, 4) << at << ": " << dialogs.ran().join(u' ').toStdString();
  }

  // The drive information once its reads at the opening showed the drive's
  // model name and version (those of a simulated drive of the project's
  // model).
  void HoldDriveInfo(comm::FakeDriveLink& drive) {
    const auto sim = drivesim::MakeDrive(g_DeviceModelCode.load());
    for (uint16_t address : kIdentityRegisters) drive.SetRegister(address, sim->Register(address));
    Finally restore([&drive] {
      for (uint16_t address : kIdentityRegisters) drive.SetRegister(address, kDriveWord);
    });
    bool held = false;
    dialogs.OnNextDialog([&](QDialog& d) {
      d.show();
      static_cast<CDriveInfoDlg&>(d).WaitForRefresh();
      QCoreApplication::processEvents();
      pictures->Hold("dialog CDriveInfoDlg read", d.grab().toImage());
      held = true;
      return QDialog::Rejected;
    });
    frame().OnCommand(shell::cmd::kDriveInformation);
    QCoreApplication::processEvents();
    EXPECT_TRUE(held) << at << ": " << dialogs.ran().join(u' ').toStdString();
  }

  // The communication settings once Detect found the drive on its line (a
  // simulated drive of the project's model on a pseudo-terminal, at the
  // first settings a detection tries, reached under a name that is the
  // same at every run: a link in the test's folder, made the current
  // folder while it is used, named through /proc/self/cwd), held as
  // "dialog CComSetDlg detected"; then Connect, which
  // identifies the drive over the register link, says so (box "connected")
  // and closes the dialog. The project's serial settings are put back
  // after, the line closed.
  void HoldLineFound(comm::FakeDriveLink& drive) {
    const uint16_t model = g_DeviceModelCode.load();
    const comm::SerialSettings project = comm::SerialSettings::FromGlobals();
    const auto sim = drivesim::MakeDrive(model, project.station);
    drivesim::LineSettings settings;
    settings.baud = static_cast<int>(comm::DetectionBaudOrder(model)[0]);
    settings.strictLine = true;
    drivesim::PtyServer line(*sim, settings);
    std::string error;
    ASSERT_TRUE(line.Open(&error)) << error;
    line.Start();
    const QString name = QStringLiteral("/proc/self/cwd/sweep-line");
    ASSERT_TRUE(QFile::link(QString::fromStdString(line.slavePath()), QString::fromStdString(dir.file("sweep-line"))));
    const QString folder = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(QString::fromStdString(dir.path())));
    for (uint16_t address : kIdentityRegisters) drive.SetRegister(address, sim->Register(address));
    const int modified = g_ProjectModified.load();
    const uint16_t connectedModel = g_ConnectedModelCode.load();
    const int connected = g_DriveConnected.load();
    Finally restore([&] {
      comm::g_DriveLink.Close();
      project.ApplyToGlobals();
      g_ProjectModified = modified;
      g_ConnectedModelCode = connectedModel;
      g_DriveConnected = connected;
      for (uint16_t address : kIdentityRegisters) drive.SetRegister(address, kDriveWord);
      CComSetDlg::SetPortSource(FixedPorts);
      CComSetDlg::SetProbeWait(nullptr);
      QDir::setCurrent(folder);
    });
    CComSetDlg::SetPortSource([name] { return QStringList{QStringLiteral("/dev/ttyS0"), name}; });
    const uint32_t baud = comm::DetectionBaudOrder(model)[0];
    CComSetDlg::SetProbeWait([name, baud](const comm::SerialSettings& s) {
      return s.port == name && s.baud == baud && s.protocol == 1 ? 60000 : 20;
    });
    bool held = false;
    dialogs.OnNextDialog([&](QDialog& d) {
      d.show();
      auto& settingsDialog = static_cast<CComSetDlg&>(d);
      auto* ports = form::Find<QComboBox>(d, 1013);
      form::Choose(d, 1013, ports ? ports->findText(name) : -1);
      form::Click(d, 1009);
      EXPECT_TRUE(ServeUntil([&] { return !settingsDialog.workerRunning(); })) << at << ": the detection";
      QCoreApplication::processEvents();
      EXPECT_EQ(form::Text(d, 1014), QString::number(baud)) << at << ": " << form::Text(d, 1008).toStdString();
      pictures->Hold("dialog CComSetDlg detected", d.grab().toImage());
      held = true;
      QSignalSpy ended(&d, &QDialog::finished);
      form::Click(d, 1011);
      EXPECT_TRUE(ServeUntil([&] { return ended.count() == 1; })) << at << ": " << rec.last().text.toStdString();
      return d.result();
    });
    frame().OnCommand(shell::cmd::kCommSettings);
    QCoreApplication::processEvents();
    EXPECT_TRUE(held) << at << ": " << dialogs.ran().join(u' ').toStdString();
    EXPECT_TRUE(boxes->Held("connected")) << at << ": " << rec.last().text.toStdString();
  }

  // The pages of the open project that scan the drive's status or watch
  // it, each held with a drive connected: a scan after its first refresh,
  // a watch dialog as its start opens it.
  void HoldScansAndWatches() {
    QList<QTreeWidgetItem*> due;
    for (QTreeWidgetItemIterator it(frame().tree()); *it; ++it) {
      const CProjTreeNode* n = ui::CProjTreeView::NodeOf(*it);
      if (!n || shell::IsFolderKind(n->m_nKind)) continue;
      const std::string stem = shell::StemForKind(n->m_nKind, line_).toStdString();
      const bool scanned = std::any_of(std::begin(kScannedPages), std::end(kScannedPages),
                                       [&](const ScannedPage& p) { return stem == p.stem; });
      const bool watched = std::any_of(std::begin(kWatchedStarts), std::end(kWatchedStarts),
                                       [&](const WatchedStart& w) { return stem == w.stem; });
      if (scanned || watched) due << *it;
    }
    if (due.isEmpty()) return;
    ConnectedDrive connected;
    for (QTreeWidgetItem* item : due) {
      const std::string model = at;
      ui::CChildFrame* f = OpenPageWithDrive(item, model);
      ASSERT_NE(f, nullptr) << at;
      ASSERT_NE(f->activeForm(), nullptr) << at;
      const std::string stem = f->stem().toStdString();
      for (const ScannedPage& p : kScannedPages)
        if (stem == p.stem) HoldScanned(*f, connected.drive, p);
      for (const WatchedStart& w : kWatchedStarts)
        if (stem == w.stem) OpenWatch(*f->activeForm(), connected.drive, w);
      f->close();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      QCoreApplication::processEvents();
      at = model;
    }
  }

  // The page `p` after its scan's first refresh: its worker reads the
  // drive and hands what it read back to the page as an event, which shows
  // it (AtRest does not wait for it: a scan is no drive sequence); then the
  // scan stops, and the page keeps the values and lamps it showed.
  void HoldScanned(ui::CChildFrame& f, comm::FakeDriveLink& drive, const ScannedPage& p) {
    if (p.runState) drive.SetRegister(*p.runState, 1);
    QWidget& form = *f.activeForm();
    auto* scan = form.findChild<QAbstractButton*>(QString::number(p.scan));
    ASSERT_TRUE(scan && scan->isVisible() && scan->isEnabled()) << at << ", Scan " << p.scan;
    ASSERT_EQ(form::Text(form, p.value), QString()) << at << ": a value before the scan";
    const std::size_t said = rec.count();
    scan->click();
    EXPECT_TRUE(ServeUntil([&] { return !form::Text(form, p.value).isEmpty() || rec.count() != said; }))
        << at << ": the scan showed no value";
    EXPECT_EQ(rec.count(), said) << at << ": " << rec.last().text.toStdString();
    EXPECT_NE(form::Text(form, p.value).toDouble(), 0.0) << at << ": " << form::Text(form, p.value).toStdString();
    scan->click();
    EXPECT_FALSE(runtime::MonitorRunning(runtime::MonitorOwner::SystemStatus) ||
                 runtime::MonitorRunning(runtime::MonitorOwner::ControlPanel))
        << at << ": the scan did not stop";
    HoldPage(f, " scanned");
  }

  // The watch dialog the start `w` opens once its plan wrote the start
  // (held by the dialogs as it opens, then rejected).
  void OpenWatch(QWidget& form, comm::FakeDriveLink& drive, const WatchedStart& w) {
    drive.SetRegister(w.runState, 0);
    auto* start = form.findChild<QAbstractButton*>(QString::number(w.start));
    ASSERT_TRUE(start && start->isVisible() && start->isEnabled()) << at << ", start " << w.start;
    const QString name = QString::fromLatin1(w.dialog);
    const qsizetype before = dialogs.ran().count(name);
    const std::size_t said = rec.count();
    start->click();
    EXPECT_TRUE(ServeUntil([&] { return dialogs.ran().count(name) > before || rec.count() != said; }))
        << at << ": no " << w.dialog;
    EXPECT_GT(dialogs.ran().count(name), before) << at << ": " << rec.last().text.toStdString();
    AtRest(at);
  }

  // The windows the buttons of the page's shown form open (rejected as
  // they open), each held.
  void OpenByPageButtons(ui::CChildFrame& f, bool drive = false) {
    QWidget* form = f.activeForm();
    if (!form || !pictures) return;
    for (const OpenedByPageButton& b : kOpenedByPageButton) {
      if (b.line != line_ || b.drive != drive || form->objectName() != QLatin1String(b.form)) continue;
      if (b.first != 0) {
        auto* first = form->findChild<QAbstractButton*>(QString::number(b.first));
        // A model whose page does not offer it (an oscilloscope that only
        // streams has no capture mode) opens no such window.
        if (!first || !first->isVisible()) continue;
        ASSERT_TRUE(first->isEnabled()) << at << ", button " << b.first;
        first->click();
        QCoreApplication::processEvents();
      }
      auto* button = form->findChild<QAbstractButton*>(QString::number(b.button));
      ASSERT_NE(button, nullptr) << at << ", button " << b.button;
      ASSERT_TRUE(button->isVisible() && button->isEnabled()) << at << ", button " << b.button;
      const std::string name = std::string(b.dialog);
      if (name.empty()) {
        auto* picker = qobject_cast<CColourPicker*>(button);
        ASSERT_NE(picker, nullptr) << at << ", button " << b.button;
        QTest::mouseClick(picker, Qt::LeftButton, {}, QPoint(10, 10));
        CColourPopup* popup = picker->popup();
        ASSERT_TRUE(popup && popup->isVisible()) << at << ": no colour popup";
        pictures->Hold("popup colour", popup->grab().toImage());
        QTest::keyClick(popup, Qt::Key_Escape);
        QCoreApplication::processEvents();
        EXPECT_FALSE(picker->m_bPopupOpen) << at;
        openedByPage.insert("popup colour");
        continue;
      }
      const int before = dialogs.ran().count(QString::fromLatin1(b.dialog));
      button->click();
      // Some open as an event of their own, after the page's read.
      for (int i = 0; i < 3 && dialogs.ran().count(QString::fromLatin1(b.dialog)) == before; ++i) {
        AtRest(at);
        QCoreApplication::processEvents();
      }
      EXPECT_GT(dialogs.ran().count(QString::fromLatin1(b.dialog)), before)
          << at << ": button " << b.button << (rec.count() ? ": " + rec.last().text.toStdString() : "");
      openedByPage.insert(name);
      AtRest(at);
      if (b.after != 0) {
        auto* after = form->findChild<QAbstractButton*>(QString::number(b.after));
        ASSERT_NE(after, nullptr) << at << ", button " << b.after;
        after->click();
        QCoreApplication::processEvents();
      }
    }
  }

  void SweepMenuDialogs() {
    const int before = dialogs.checked;
    for (int command : kDialogCommands) {
      if (!frame().IsCommandEnabled(command)) continue;
      const std::string model = at;
      at = model + ", command " + std::to_string(command);
      frame().OnCommand(command);
      QCoreApplication::processEvents();
      frame().CloseAllDocuments();
      at = model;
    }
    EXPECT_GT(dialogs.checked, before) << at << ": no menu dialog opened";
  }

  void Sweep(const Case& c) {
    const int language = c.language;
    const uint8_t line = c.line;
    line_ = line;
    pictures = std::make_unique<ModelPictures>(std::string("Window/") + c.folder);
    dialogs.pictures = pictures.get();
    boxes = std::make_unique<RealBoxes>(rec, *pictures, line);
    // The page forms and dialog commands of the program, as it installs them.
    ASSERT_TRUE(Start(language, [this](CDbInterface* db, const QString& config) {
      programui::InstallPagesAndCommands(db, config, app->profile());
    }));
    frame().setGeometry(QRect(QPoint(0, 0), kScreen));
    frame().show();
    QCoreApplication::processEvents();
    ASSERT_EQ(frame().size(), kScreen);
    ParkPointer();
    auto* pane = frame().findChild<QDockWidget*>(QStringLiteral("32781"));
    ASSERT_NE(pane, nullptr);
    int pages = 0;
    const auto models = Models(language, line);
    ASSERT_FALSE(models.empty());
    for (const QString& node : models) {
      const uint16_t code = *devmodel::ModelCodeForNodeText(node);
      at = "model " + node.toStdString();
      pictures->SetModel(code);
      testsupport::NewProjectThroughDialogs(frame(), dialogs, ProjectsPath() + QStringLiteral("/m%1.vpj").arg(code),
                                            node);
      ASSERT_EQ(g_DeviceModelCode.load(), code) << at;
      EXPECT_LE(pane->width(), kTreePaneWidth) << at << ": the program widened the tree pane beyond the pictures'";
      frame().resizeDocks({pane}, {kTreePaneWidth}, Qt::Horizontal);
      QCoreApplication::processEvents();
      pages += SweepPages();
      HoldWindow(node == models.front());
      SweepMenuDialogs();
      if (line != devmodel::kLinePlc) HoldDriveStates(node == models.front());
      HoldScansAndWatches();
    }
    HoldAccount();
    EXPECT_GE(pages, static_cast<int>(models.size()));
    EXPECT_EQ(heldRunning, line != devmodel::kLinePlc) << "a page whose upload waits";
    for (const OpenedByPageButton& b : kOpenedByPageButton)
      if (b.line == line)
        EXPECT_TRUE(openedByPage.count(*b.dialog ? b.dialog : "popup colour")) << b.form << " " << b.button;
    for (const WorkingState& w : kWorkingStates)
      if (w.line == line) EXPECT_TRUE(brought.count(w.work)) << "working state " << static_cast<int>(w.work);
    for (const HeldBox& b : kHeldBoxes)
      if (b.line == line) EXPECT_TRUE(boxes->Held(b.name)) << "box " << b.name;
    for (const HeldTip& t : kHeldTips)
      if (t.line == line)
        EXPECT_TRUE(tipsHeld.count(std::string("tip ") + (t.form ? t.form : "toolbar") + " " + std::to_string(t.id)))
            << (t.form ? t.form : "toolbar") << " " << t.id;
    for (const HeldContextMenu& m : kHeldContextMenus)
      if (m.line == line)
        EXPECT_TRUE(menusHeld.count(std::string("context ") + m.form + " " + m.control)) << m.form << " " << m.control;
    // The boxes of the window's close are the recorder's alone.
    boxes.reset();
    pictures->ExpectEveryReferenceDrawn();
    // The menus' own dialogs were among those checked.
    for (const char* d : {"CAboutDlg", "CComSetDlg", "CManualFramDlg", "CDriveInfoDlg", "CUserSetDlg"})
      EXPECT_TRUE(dialogs.ran().contains(QLatin1String(d))) << d;
    // The motor identification's watch in inverter projects.
    EXPECT_EQ(dialogs.ran().contains(QLatin1String("CTipDlg")), line == devmodel::kLineInverter);
    // Backup and Restore (modeless) outside PLC projects.
    EXPECT_EQ(dialogs.ran().contains(QLatin1String("CUDCopyDlg")), line != devmodel::kLinePlc);
  }
};

const Case kServoZh{0, devmodel::kLineServo, "ServoZh"};
const Case kServoEn{1, devmodel::kLineServo, "ServoEn"};
const Case kInverterZh{0, devmodel::kLineInverter, "InverterZh"};
const Case kInverterEn{1, devmodel::kLineInverter, "InverterEn"};
const Case kPlcZh{0, devmodel::kLinePlc, "PlcZh"};
const Case* const kCases[] = {&kServoZh, &kServoEn, &kInverterZh, &kInverterEn, &kPlcZh};

TEST_F(WindowSweep, ServoProjectsInChinese) { Sweep(kServoZh); }
TEST_F(WindowSweep, ServoProjectsInEnglish) { Sweep(kServoEn); }
TEST_F(WindowSweep, InverterProjectsInChinese) { Sweep(kInverterZh); }
TEST_F(WindowSweep, InverterProjectsInEnglish) { Sweep(kInverterEn); }
TEST_F(WindowSweep, PlcProjectsInChinese) { Sweep(kPlcZh); }

// tests/pictures/Window/ holds the cases' folders and nothing else: a
// folder of a case no test sweeps is held by nothing.
TEST_F(WindowSweep, ProjectsFoldersAreTheCasesOnly) {
  std::set<std::string> folders;
  for (const Case* c : kCases) folders.insert(c->folder);
  picturecheck::ExpectOnlySets("Window", folders);
}

}  // namespace

// The program gives each page whose file dialogs remember their folder its
// own profile: a folder remembered there is where they open.
TEST_F(WindowSweep, FileDialogsOpenWhereTheProgramsProfileRemembers) {
  ASSERT_TRUE(Start(0, [this](CDbInterface* db, const QString& config) {
    programui::InstallPagesAndCommands(db, config, app->profile());
  }));
  const QString folder = ProjectsPath() + QStringLiteral("/traces");
  app->profile().WriteProfileString(QStringLiteral("Vek_DefaultPath"), QStringLiteral("IOSC_ProjectPath"), folder);
  scope::CIOSCFormView scopeView(0);
  EXPECT_EQ(scopeView.page().StartFolder().toStdString(), folder.toStdString()) << "oscilloscope";
  scope::CIOSCIOFormView ioView(0);
  EXPECT_EQ(ioView.page().StartFolder().toStdString(), folder.toStdString()) << "IO trace";
}
