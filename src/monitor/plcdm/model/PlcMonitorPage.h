#pragma once
// The model of the PLC data monitor page, free of widgets. The page lists
// the data points of g_PlcItems, one row per point in list order, with a
// check mark, the value it shows and the colour of its value cell. The
// rows follow the list: every command that changes g_PlcItems does so under
// PlcItemsMutex() and rebuilds the rows in the same step, and Reload takes
// the list again after someone else changed it (a project load, the cloud
// data-point dialog).
//
// Read once and Write run through the batch transfer dialog (the view runs
// it): Prepare* checks every checked row first and gives the batch entries,
// Finish* applies the dialog's outcome. The scan runs on the monitors' scan
// worker: each pass snapshots the checked points under the lock, reads them
// one by one off the UI thread and hands texts and colours to the UI thread.
// While a scan runs, every command that changes the list or talks to the
// PLC is refused with "请先停止监控扫描！".

#include "cloud/CloudTransport.h"
#include "core/Interlocks.h"
#include "core/PlcItems.h"
#include "comm/RegisterOps.h"
#include "monitor/plcdm/core/PlcItemFile.h"
#include "monitor/scan/ScanWorker.h"
#include "platform/MessageService.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

namespace monitor {

// The value cell's background.
enum class PlcCellColour { Plain, Green, White, Yellow };

// Index of the scan period text in g_SavedPageTexts.
inline constexpr int kPlcScanPeriodText = 104;
// At most this many points; Add refuses once the list holds more than
// kMaxPlcRowsBeforeAdd.
inline constexpr std::size_t kMaxPlcRowsBeforeAdd = 10000;

// Reads one point (its index in g_PlcItems); the program's is ReadPlcItem.
using PlcPointReader = std::function<comm::OpResult(int index)>;

class PlcMonitorPage {
 public:
  // `reader` empty: ReadPlcItem. `reader` and `clock` must outlive the page.
  // The owner is the calling thread (the UI thread).
  explicit PlcMonitorPage(uint16_t model, PlcPointReader reader = {}, ScanClock& clock = SteadyScanClock());
  ~PlcMonitorPage();
  PlcMonitorPage(const PlcMonitorPage&) = delete;
  PlcMonitorPage& operator=(const PlcMonitorPage&) = delete;

  uint16_t model() const { return model_; }
  // Runs on the UI thread whenever rows, checks or colours changed.
  void SetOnChanged(std::function<void()> changed) { changed_ = std::move(changed); }

  // Rows (UI thread).
  int RowCount() const { return static_cast<int>(rows_.size()); }
  // The ten list columns: serial number, name, shown value, data type,
  // area + address, access, unit, minimum, maximum, remark.
  QStringList RowTexts(int row) const;
  PlcCellColour Colour(int row) const;
  bool Checked(int row) const;
  void SetChecked(int row, bool checked);
  std::vector<int> CheckedRows() const;
  // Takes g_PlcItems again (rows, values; checks and colours cleared).
  void Reload();
  // Reloads when someone else changed the points (their count or any field
  // but the current value), as a project load or the cloud data-point
  // dialog does; true when it did.
  bool Resync();

  void CheckAll();      // all, or none when all are checked
  void InvertChecks();

  bool scanning() const { return scan_.Running(); }

  // Add: false with "行数超限！" when the list is full, or while scanning.
  bool CanAdd();
  void Add(const _Struct_PLCARRAY& point);
  // Edit of the first selected row (-1: none): the row to edit, or nullopt
  // after its message.
  std::optional<int> EditTarget(int selectedRow);
  // Fields 0-9 of the row from `point`; its value stays.
  void ApplyEdit(int row, const _Struct_PLCARRAY& point);
  // Delete of the checked rows after the question (Yes deletes).
  bool Delete();

  // Value edit (double-click): whether the row may be edited; checks it.
  bool BeginValueEdit(int row);
  // The editor stored a new value text in field 10 of the row's point.
  void ValueEdited(int row);

  // Read once. The entries for the transfer dialog ("%d" of each checked
  // row), or nullopt after a refusal's message.
  std::optional<QStringList> PrepareRead(const runtime::Interlocks& facts, bool loggedIn);
  // The dialog's end: `completed` its completion flag, `failed` its failed
  // entries. The transferred points' texts (decoded by the dialog) get the
  // shown form; cells turn white, green or yellow.
  void FinishRead(const QStringList& entries, bool completed, const QStringList& failed);

  // Write. Every checked row is checked before anything changes; a refusal
  // gives nullopt after its message and, when it names a row, `refusedRow`.
  // On success field 10 of each written point holds the text to send until
  // FinishWrite, and g_ParamDownloadMode is 1.
  std::optional<QStringList> PrepareWrite(const runtime::Interlocks& facts, bool loggedIn, int* refusedRow = nullptr);
  // Field 10 holds the shown value again; cells white (read-only rows keep
  // theirs) and failed ones yellow; g_ParamDownloadMode 0.
  void FinishWrite(const QStringList& entries, bool completed, const QStringList& failed);

  // Start/Stop of the scan. Started: true when a scan now runs.
  enum class ScanOutcome { Stopped, Started, Refused };
  ScanOutcome StartStop(const runtime::Interlocks& facts, bool loggedIn);
  void StopScan();
  // The wait between passes of a period text: its leading integer in
  // seconds (0: passes follow each other).
  static std::chrono::milliseconds PeriodOf(const QString& text);

  // The period edit lost its focus: `typed` checked against 0..7200 (the
  // number rounded half up on its first decimal). Returns the text the edit
  // shows afterwards (g_SavedPageTexts[104]).
  QString ValidatePeriod(const QString& typed);

  // Files. Import refuses while scanning; a refused file changes nothing.
  // Both show their result messages.
  bool Import(const QString& path);
  bool Export(const QString& path, const QStringList& sheetColumns);

  // Cloud. `projectPath` is the open project's file (empty: never saved);
  // the configuration file is named after it. Upload asks before it replaces
  // a file of the same name (deleting it, then sending again); Download asks
  // before it replaces the list, and replaces it only when the whole text
  // was read. Both show their messages; true when the list went up or came
  // down.
  bool UploadConfig(bool loggedIn, const QString& projectPath, cloud::IRequestRunner& runner = cloud::DirectRunner());
  bool DownloadConfig(bool loggedIn, const QString& projectPath,
                      cloud::IRequestRunner& runner = cloud::DirectRunner());

 private:
  // The locks Read once and Write share, in their order: a connected
  // drive, a login, no scan; the first that holds is said. True: refused.
  bool TransferRefused(const runtime::Interlocks& facts, bool loggedIn);

  struct Row {
    QString shown;  // column 2
    PlcCellColour colour = PlcCellColour::Plain;
  };
  bool RefuseWhileScanning();
  bool CloudRefusal(bool loggedIn, const QString& projectPath);
  void RebuildLocked(bool keepRowState);  // PlcItemsMutex() held
  TickResult Tick(const ScanTick& tick);  // scan worker
  void Notify();
  static std::optional<int> EntryRow(const QString& entry);

  const uint16_t model_;
  PlcPointReader reader_;
  std::function<void()> changed_;
  // The rows' points as last taken from g_PlcItems (UI thread).
  std::vector<_Struct_PLCARRAY> points_;
  std::vector<Row> rows_;
  // Check marks: the UI thread changes them, a scan pass reads them.
  mutable std::mutex checksMutex_;
  std::vector<bool> checks_;
  QString periodCopy_;
  std::atomic<bool> stopping_{false};
  std::atomic<bool> alive_{true};
  // Last: it stops before anything its ticks use goes.
  ScanWorker scan_;
};

}  // namespace monitor
