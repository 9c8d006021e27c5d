/*
 * Keeps the table behind the PLC monitoring page: a copy of g_PlcItems in points_, the text and
 * colour of the rows in rows_ and their check marks in checks_, all indexed by row. Changes to the
 * list go into g_PlcItems first and are then copied back into these members. A batch transfer runs
 * between PrepareRead and FinishRead or between PrepareWrite and FinishWrite, while StartStop has
 * Tick read the checked rows pass after pass. Where both locks are needed, PlcItemsMutex is taken
 * before checksMutex_, and the change callback runs after they are released.
 */
#include "monitor/plcdm/model/PlcMonitorPage.h"

#include "cloud/CloudSession.h"
#include "cloud/ConfigModels.h"
#include "cloud/DialogRequest.h"
#include "cloud/PlcConfigText.h"
#include "comm/CommSettings.h"
#include "comm/PlcTransfer.h"
#include "comm/core/CommTexts.h"
#include "core/AppGlobals.h"
#include "core/NumberText.h"
#include "core/RuntimeFlags.h"
#include "core/Say.h"
#include "monitor/plcdm/core/PlcText.h"
#include "monitor/plcdm/core/PlcValue.h"
#include "project/ProjectStore.h"

#include <cmath>

namespace monitor {

namespace {

using F = _Struct_PLCARRAY;

uint8_t Lang() { return g_LanguageType.load(); }

msg::Bilingual NotConnected() { return PlcText(commtext::kConnectPlc.zh, commtext::kConnectPlc.en); }
msg::Bilingual NotLoggedIn() { return PlcText(commtext::kLogInFirst.zh, commtext::kLogInFirst.en); }
msg::Bilingual Scanning() { return PlcText(commtext::kStopMonitoringShort.zh, commtext::kStopMonitoringShort.en); }
msg::Bilingual Downloading() { return PlcText(commtext::kSettingParameters.zh, commtext::kSettingParameters.en); }
msg::Bilingual NoAddress() { return PlcText("参数异常！", "Parameter is abnormal, please check!"); }
msg::Bilingual NothingChecked() { return PlcText("请选中数据！", "Please select the data!"); }

// A point's access text may be in either language, whatever language is set now, so both are
// compared.
bool IsReadOnly(const QString& access) { return access == u"只读" || access == u"Read-only"; }

}  // namespace

PlcMonitorPage::PlcMonitorPage(uint16_t model, PlcPointReader reader, ScanClock& clock)
    : model_(model), reader_(std::move(reader)), scan_(runtime::MonitorOwner::PlcMonitor, clock) {
  if (!reader_) reader_ = [](int index) { return ReadPlcItem(index); };
  // The last accepted period, which ValidatePeriod goes back to when an input is refused.
  periodCopy_ = g_SavedPageTexts[kPlcScanPeriodText];
  Reload();
}

PlcMonitorPage::~PlcMonitorPage() {
  // Cleared before StopScan, which calls Notify when it ends a running scan; the callback must not
  // reach an owner that is being torn down.
  alive_ = false;
  changed_ = nullptr;
  StopScan();
}

void PlcMonitorPage::Notify() {
  if (alive_ && changed_) changed_();
}

// The cells of a row in column order. The value column comes from rows_, not from the point,
// because the two differ during a write, when the point holds the text to send. Area and address
// share one cell, and a row out of range gives an empty list.
QStringList PlcMonitorPage::RowTexts(int row) const {
  if (row < 0 || row >= RowCount()) return {};
  const F& p = points_[static_cast<std::size_t>(row)];
  return {QString::number(row + 1), p[F::kName],    rows_[static_cast<std::size_t>(row)].shown,
          p[F::kDataType],          p[F::kArea] + p[F::kAddress],
          p[F::kAccess],            p[F::kUnit],    p[F::kMinimum],
          p[F::kMaximum],           p[F::kRemark]};
}

PlcCellColour PlcMonitorPage::Colour(int row) const {
  return row >= 0 && row < RowCount() ? rows_[static_cast<std::size_t>(row)].colour : PlcCellColour::Plain;
}

bool PlcMonitorPage::Checked(int row) const {
  // A scan pass reads the check marks too, so every access takes this lock. Distinct elements are
  // no exception: std::vector<bool> packs them into shared words.
  std::lock_guard lock(checksMutex_);
  return row >= 0 && row < static_cast<int>(checks_.size()) && checks_[static_cast<std::size_t>(row)];
}

void PlcMonitorPage::SetChecked(int row, bool checked) {
  {
    std::lock_guard lock(checksMutex_);
    if (row < 0 || row >= static_cast<int>(checks_.size())) return;
    checks_[static_cast<std::size_t>(row)] = checked;
  }
  Notify();
}

std::vector<int> PlcMonitorPage::CheckedRows() const {
  std::lock_guard lock(checksMutex_);
  std::vector<int> out;
  for (std::size_t i = 0; i < checks_.size(); ++i)
    if (checks_[i]) out.push_back(static_cast<int>(i));
  return out;
}

// Copies g_PlcItems into the page and brings rows_ and checks_ to the same length. The caller
// holds PlcItemsMutex and must not hold checksMutex_, which is taken here. With keepRowState,
// colours and check marks stay with their index, not with their point, so it suits appending or
// editing in place; the shown texts are always taken again from the current values.
void PlcMonitorPage::RebuildLocked(bool keepRowState) {
  points_ = g_PlcItems;
  std::vector<Row> rows(points_.size());
  for (std::size_t i = 0; i < points_.size(); ++i) {
    rows[i].shown = points_[i][F::kCurrentValue];
    if (keepRowState && i < rows_.size()) rows[i].colour = rows_[i].colour;
  }
  rows_ = std::move(rows);
  std::lock_guard lock(checksMutex_);
  if (keepRowState)
    checks_.resize(points_.size(), false);
  else
    checks_.assign(points_.size(), false);
}

void PlcMonitorPage::Reload() {
  {
    std::lock_guard lock(PlcItemsMutex());
    RebuildLocked(false);
  }
  Notify();
}

// Reloads only if another part of the program changed the list, and returns whether it did. The
// fields below kCurrentValue are compared; a different current value alone does not count, so
// colours and check marks survive it.
bool PlcMonitorPage::Resync() {
  {
    std::lock_guard lock(PlcItemsMutex());
    bool same = g_PlcItems.size() == points_.size();
    for (std::size_t i = 0; same && i < points_.size(); ++i) {
      for (int f = 0; same && f < F::kCurrentValue; ++f) same = g_PlcItems[i][f] == points_[i][f];
    }
    if (same) return false;
    RebuildLocked(false);
  }
  Notify();
  return true;
}

void PlcMonitorPage::CheckAll() {
  {
    std::lock_guard lock(checksMutex_);
    // Works as a toggle: with every row checked all marks are cleared, otherwise all are set, so a
    // partly checked table becomes fully checked first.
    const bool all = std::all_of(checks_.begin(), checks_.end(), [](bool c) { return c; });
    checks_.assign(checks_.size(), !all);
  }
  Notify();
}

void PlcMonitorPage::InvertChecks() {
  {
    std::lock_guard lock(checksMutex_);
    checks_.flip();
  }
  Notify();
}

// Returns true when the action must be dropped; the message has then been shown already.
bool PlcMonitorPage::RefuseWhileScanning() {
  if (!scan_.Running()) return false;
  Say(Scanning());
  return true;
}

bool PlcMonitorPage::CanAdd() {
  if (RefuseWhileScanning()) return false;
  std::size_t count = 0;
  {
    std::lock_guard lock(PlcItemsMutex());
    count = g_PlcItems.size();
  }
  // The bound applies to the count before adding, so the list can grow to one more than
  // kMaxPlcRowsBeforeAdd. Add repeats the same test under its own lock, since the list may have
  // changed while the new point was being entered.
  if (count > kMaxPlcRowsBeforeAdd) {
    Say(PlcText(commtext::kTooManyRows.zh, commtext::kTooManyRows.en));
    return false;
  }
  return true;
}

void PlcMonitorPage::Add(const _Struct_PLCARRAY& point) {
  {
    std::lock_guard lock(PlcItemsMutex());
    if (g_PlcItems.size() > kMaxPlcRowsBeforeAdd) return;
    F p = point;
    // A new point starts without a value, even if it was made from a copy of another one.
    p[F::kCurrentValue].clear();
    g_PlcItems.push_back(std::move(p));
    RebuildLocked(true);
  }
  g_ProjectModified = 1;
  Notify();
}

std::optional<int> PlcMonitorPage::EditTarget(int selectedRow) {
  if (RefuseWhileScanning()) return std::nullopt;
  if (selectedRow < 0 || selectedRow >= RowCount()) {
    // This message is Chinese in every language.
    if (Lang() <= 1) msg::Show({commtext::kSelectRowToEdit.Zh(), QStringLiteral("提示"), msg::kDefaultFlags, 0});
    return std::nullopt;
  }
  if (points_[static_cast<std::size_t>(selectedRow)][F::kName].isEmpty()) {
    Say(PlcText("数据异常！", "Data is abnormal, please check!"));
    return std::nullopt;
  }
  return selectedRow;
}

void PlcMonitorPage::ApplyEdit(int row, const _Struct_PLCARRAY& point) {
  {
    std::lock_guard lock(PlcItemsMutex());
    if (row < 0 || row >= static_cast<int>(g_PlcItems.size())) return;
    F& target = g_PlcItems[static_cast<std::size_t>(row)];
    // Copies the definition fields only; the point keeps its current value.
    for (int f = 0; f < F::kCurrentValue; ++f) target[f] = point[f];
    // The rebuild would replace the shown text with the point's current value, so the text is
    // saved first and put back afterwards.
    const QString shown = rows_[static_cast<std::size_t>(row)].shown;
    RebuildLocked(true);
    rows_[static_cast<std::size_t>(row)].shown = shown;
  }
  g_ProjectModified = 1;
  Notify();
}

bool PlcMonitorPage::Delete() {
  if (RefuseWhileScanning()) return false;
  const std::vector<int> checked = CheckedRows();
  if (checked.empty()) {
    Say(PlcText(commtext::kSelectRowsToDelete.zh, commtext::kSelectRowsToDelete.en));
    return false;
  }
  msg::Bilingual q = PlcText("是否删除选中行", "Delete selected line or not?", "提示",
                             msg::kYesNo | msg::kIconWarning | msg::kTaskModal);
  if (msg::Say(Lang(), q) != msg::kIdYes) return false;
  {
    // The rows are thinned out in step with the points before the rebuild, because RebuildLocked
    // keeps colours by index. With row 1 of 0, 1, 2 deleted, the old row 2 becomes row 1 and
    // brings its colour along.
    std::lock_guard lock(PlcItemsMutex());
    std::vector<Row> keptRows;
    std::vector<F> kept;
    for (std::size_t i = 0; i < g_PlcItems.size(); ++i) {
      if (std::find(checked.begin(), checked.end(), static_cast<int>(i)) != checked.end()) continue;
      kept.push_back(g_PlcItems[i]);
      if (i < rows_.size()) keptRows.push_back(rows_[i]);
    }
    g_PlcItems = std::move(kept);
    rows_ = std::move(keptRows);
    RebuildLocked(true);
    // RebuildLocked has released this lock again. Check marks it kept by index would now sit on
    // the wrong points, so all are cleared.
    std::lock_guard checksLock(checksMutex_);
    checks_.assign(points_.size(), false);
  }
  g_ProjectModified = 1;
  Notify();
  return true;
}

// Decides whether the value cell may be opened. Editing is refused without a message during a
// scan, whose results would overwrite the text, and for read-only points. An accepted row is
// checked at once, so the next write includes it.
bool PlcMonitorPage::BeginValueEdit(int row) {
  if (scan_.Running() || row < 0 || row >= RowCount()) return false;
  if (IsReadOnly(points_[static_cast<std::size_t>(row)][F::kAccess])) return false;
  SetChecked(row, true);
  return true;
}

// Takes over a typed value that the caller has already stored in g_PlcItems. The row turns green,
// the same colour as a value changed by a read.
void PlcMonitorPage::ValueEdited(int row) {
  if (row < 0 || row >= RowCount()) return;
  {
    std::lock_guard lock(PlcItemsMutex());
    if (row < static_cast<int>(g_PlcItems.size())) {
      points_[static_cast<std::size_t>(row)] = g_PlcItems[static_cast<std::size_t>(row)];
      rows_[static_cast<std::size_t>(row)].shown = g_PlcItems[static_cast<std::size_t>(row)][F::kCurrentValue];
    }
  }
  rows_[static_cast<std::size_t>(row)].colour = PlcCellColour::Green;
  g_ProjectModified = 1;
  Notify();
}

// Only the lower bound is tested here; the callers compare the row with the sizes of the lists
// they index.
std::optional<int> PlcMonitorPage::EntryRow(const QString& entry) {
  bool ok = false;
  const int row = entry.toInt(&ok);
  if (!ok || row < 0) return std::nullopt;
  return row;
}

// The conditions shared by reading and writing, tested in the order connection, login, scan; only
// the first that applies is reported.
bool PlcMonitorPage::TransferRefused(const runtime::Interlocks& facts, bool loggedIn) {
  if (!facts.driveConnected) {
    Say(NotConnected());
    return true;
  }
  if (!loggedIn) {
    Say(NotLoggedIn());
    return true;
  }
  if (facts.statusMonitorRunning || scan_.Running()) {
    Say(Scanning());
    return true;
  }
  return false;
}

std::optional<QStringList> PlcMonitorPage::PrepareRead(const runtime::Interlocks& facts, bool loggedIn) {
  if (TransferRefused(facts, loggedIn)) return std::nullopt;
  if (g_ParamDownloadMode.load() != 0) {
    Say(Downloading());
    return std::nullopt;
  }
  QStringList entries;
  for (int row : CheckedRows()) {
    const F& p = points_[static_cast<std::size_t>(row)];
    // One checked point without area and address refuses the whole read, not just its own row.
    if ((p[F::kArea] + p[F::kAddress]).isEmpty()) {
      Say(NoAddress());
      return std::nullopt;
    }
    entries.append(QString::number(row));
  }
  if (entries.isEmpty()) {
    Say(NothingChecked());
    return std::nullopt;
  }
  return entries;
}

// Turns the raw texts that the batch stored into shown texts, so it must run only once per read.
// For example, a float point of model 300 with decimals "2" arrives as "1095069859", the pattern
// 414570A3, and becomes "12.34". A second pass would take "12.34" for a pattern again. An
// incomplete run stored nothing, so its rows stay as they are.
void PlcMonitorPage::FinishRead(const QStringList& entries, bool completed, const QStringList& failed) {
  if (completed) {
    g_ProjectModified = 1;
    std::lock_guard lock(PlcItemsMutex());
    for (const QString& entry : entries) {
      const std::optional<int> row = EntryRow(entry);
      if (!row || *row >= RowCount() || *row >= static_cast<int>(g_PlcItems.size())) continue;
      Row& r = rows_[static_cast<std::size_t>(*row)];
      // A failed row keeps its former text and value; only the colour tells.
      if (failed.contains(entry)) {
        r.colour = PlcCellColour::Yellow;
        continue;
      }
      F& point = g_PlcItems[static_cast<std::size_t>(*row)];
      point[F::kCurrentValue] = PlcShownValue(point[F::kCurrentValue], point, model_);
      points_[static_cast<std::size_t>(*row)] = point;
      // Must come before the next assignment: white means that the value read equals the text
      // shown so far, green that it differs.
      r.colour = r.shown == point[F::kCurrentValue] ? PlcCellColour::White : PlcCellColour::Green;
      r.shown = point[F::kCurrentValue];
    }
  }
  Notify();
}

// Checks the shown texts of the checked rows and puts the texts to send into the points. When it
// returns entries, g_ParamDownloadMode is set, which blocks scans, reads and cloud transfers until
// FinishWrite clears it, so FinishWrite must follow even after a stopped run. refusedRow receives
// the row whose value was refused, or -1; an empty value is reported by message alone.
std::optional<QStringList> PlcMonitorPage::PrepareWrite(const runtime::Interlocks& facts, bool loggedIn,
                                                        int* refusedRow) {
  if (refusedRow) *refusedRow = -1;
  if (TransferRefused(facts, loggedIn)) return std::nullopt;
  // Every row is checked before any point changes.
  std::vector<std::pair<int, QString>> prepared;
  QStringList entries;
  for (int row : CheckedRows()) {
    const F& p = points_[static_cast<std::size_t>(row)];
    const QString& typed = rows_[static_cast<std::size_t>(row)].shown;
    const PlcWriteValue v = PreparePlcWrite(p, typed, model_);
    if (v.check != PlcWriteCheck::Ok && v.check != PlcWriteCheck::ReadOnly) {
      Say(PlcWriteMessage(v.check, p[F::kName]));
      if (refusedRow && v.check != PlcWriteCheck::EmptyValue) *refusedRow = row;
      return std::nullopt;
    }
    // A read-only row gets no text to send but still becomes an entry; the batch run passes over
    // it without counting it as failed.
    if (v.check == PlcWriteCheck::Ok) prepared.emplace_back(row, v.text);
    entries.append(QString::number(row));
  }
  if (entries.isEmpty()) {
    Say(NothingChecked());
    return std::nullopt;
  }
  {
    std::lock_guard lock(PlcItemsMutex());
    // For a float point of models 300-303 the current value now holds the pattern text,
    // "1095069859" for a typed 12.34, while the row goes on showing 12.34.
    for (const auto& [row, text] : prepared)
      if (row < static_cast<int>(g_PlcItems.size())) g_PlcItems[static_cast<std::size_t>(row)][F::kCurrentValue] = text;
  }
  g_ParamDownloadMode = 1;
  return entries;
}

// Ends what PrepareWrite began. The values are put back whether or not the run completed, because
// otherwise a pattern text would stay in the point as its value; colours change only after a
// completed run.
void PlcMonitorPage::FinishWrite(const QStringList& entries, bool completed, const QStringList& failed) {
  {
    std::lock_guard lock(PlcItemsMutex());
    for (const QString& entry : entries) {
      const std::optional<int> row = EntryRow(entry);
      if (!row || *row >= RowCount()) continue;
      Row& r = rows_[static_cast<std::size_t>(*row)];
      // The point keeps the value it shows, not the text that was sent.
      if (*row < static_cast<int>(g_PlcItems.size()))
        g_PlcItems[static_cast<std::size_t>(*row)][F::kCurrentValue] = r.shown;
      if (!completed) continue;
      if (failed.contains(entry))
        r.colour = PlcCellColour::Yellow;
      else if (!IsReadOnly(points_[static_cast<std::size_t>(*row)][F::kAccess]))
        r.colour = PlcCellColour::White;
    }
  }
  g_ParamDownloadMode = 0;
  Notify();
}

// Whole seconds to milliseconds: "5" gives 5000. The product is formed in 64 bits, since 32 bits
// would overflow from 2147484 seconds on.
std::chrono::milliseconds PlcMonitorPage::PeriodOf(const QString& text) {
  const int32_t seconds = TextToLong(text);
  // A period of 0 runs the passes back to back (the worker's shortest period).
  if (seconds <= 0) return std::chrono::milliseconds(1);
  return std::chrono::milliseconds(int64_t{seconds} * 1000);
}

PlcMonitorPage::ScanOutcome PlcMonitorPage::StartStop(const runtime::Interlocks& facts, bool loggedIn) {
  // Tested first, so that a running scan can be stopped even if the connection or the login has
  // been lost since.
  if (scan_.Running()) {
    StopScan();
    return ScanOutcome::Stopped;
  }
  if (!facts.driveConnected) {
    Say(NotConnected());
    return ScanOutcome::Refused;
  }
  if (!loggedIn) {
    Say(NotLoggedIn());
    return ScanOutcome::Refused;
  }
  if (g_ParamDownloadMode.load() != 0) {
    Say(Downloading());
    return ScanOutcome::Refused;
  }
  if (AnotherOwnerScans(runtime::MonitorOwner::PlcMonitor)) {
    Say(Scanning());
    return ScanOutcome::Refused;
  }
  const std::vector<int> checked = CheckedRows();
  for (int row : checked) {
    const F& p = points_[static_cast<std::size_t>(row)];
    if ((p[F::kArea] + p[F::kAddress]).isEmpty()) {
      Say(NoAddress());
      return ScanOutcome::Refused;
    }
  }
  if (checked.empty()) {
    Say(NothingChecked());
    return ScanOutcome::Refused;
  }
  // Must be reset before the start: Tick leaves its loop as soon as it sees the flag, and a value
  // left from the last stop would make the first pass read nothing.
  stopping_ = false;
  if (!scan_.Start(PeriodOf(g_SavedPageTexts[kPlcScanPeriodText]), [this](const ScanTick& t) { return Tick(t); }))
    return ScanOutcome::Refused;
  Notify();
  return ScanOutcome::Started;
}

void PlcMonitorPage::StopScan() {
  // Remembered before stopping, so that Notify runs only if a scan really ended.
  const bool was = scan_.Running();
  // Set before Stop, so that a pass under way ends after its current read instead of going through
  // all remaining points.
  stopping_ = true;
  scan_.Stop();
  if (was) Notify();
}

// One scan pass. It copies the checked points under the locks, reads them with the locks released,
// and changes no row itself: the results travel in the deliver function of the returned
// TickResult. Check marks are looked up anew on each pass, so rows checked or cleared during a
// scan count from the next pass on.
TickResult PlcMonitorPage::Tick(const ScanTick&) {
  struct Read {
    int row;
    std::optional<QString> text;  // nullopt: the read failed
  };
  // The checked points as they are now.
  std::vector<std::pair<int, F>> points;
  bool missingAddress = false;
  {
    std::lock_guard lock(PlcItemsMutex());
    std::lock_guard checksLock(checksMutex_);
    for (std::size_t i = 0; i < checks_.size() && i < g_PlcItems.size(); ++i) {
      if (!checks_[i]) continue;
      const F& p = g_PlcItems[i];
      if ((p[F::kArea] + p[F::kAddress]).isEmpty()) missingAddress = true;
      points.emplace_back(static_cast<int>(i), p);
    }
  }
  TickResult r;
  // The start made the same two checks, but the list and the marks can change while the scan runs.
  // The scan then ends itself and gives the reason.
  if (missingAddress || points.empty()) {
    r.stop = true;
    r.deliver = [this] { Notify(); };
    r.announce = [message = missingAddress ? NoAddress() : NothingChecked()] { Say(message); };
    return r;
  }
  std::vector<Read> reads;
  reads.reserve(points.size());
  for (const auto& [row, point] : points) {
    if (stopping_) break;
    const comm::OpResult result = reader_(row);
    std::optional<QString> text;
    if (result.ok()) text = PlcReadValueText(result.payload(), point, model_);
    // A failed read and a reply too short to decode both leave the text empty and so turn the row
    // yellow.
    reads.push_back({row, std::move(text)});
  }
  r.deliver = [this, reads = std::move(reads)] {
    {
      std::lock_guard lock(PlcItemsMutex());
      for (const Read& read : reads) {
        // The list may have become shorter between the read and the delivery.
        if (read.row >= RowCount() || read.row >= static_cast<int>(g_PlcItems.size())) continue;
        Row& row = rows_[static_cast<std::size_t>(read.row)];
        if (!read.text) {
          row.colour = PlcCellColour::Yellow;
          continue;
        }
        // PlcReadValueText has already applied the display rule, so unlike in FinishRead the text
        // is stored without a further conversion.
        g_PlcItems[static_cast<std::size_t>(read.row)][F::kCurrentValue] = *read.text;
        points_[static_cast<std::size_t>(read.row)][F::kCurrentValue] = *read.text;
        row.colour = row.shown == *read.text ? PlcCellColour::White : PlcCellColour::Green;
        row.shown = *read.text;
      }
    }
    Notify();
  };
  return r;
}

// Returns the text the period field should show: the typed one if accepted, otherwise the last
// accepted one. Empty input goes back to that one without a message.
QString PlcMonitorPage::ValidatePeriod(const QString& typed) {
  // A reference, so each assignment below changes the stored setting itself.
  QString& saved = g_SavedPageTexts[kPlcScanPeriodText];
  if (typed.isEmpty()) {
    saved = periodCopy_;
    return saved;
  }
  const std::optional<double> v = ParseNumberText(typed);
  // Rounded half up on the first decimal: 7200.4 is 7200, 7200.5 is 7201.
  const double rounded = v ? std::floor(std::trunc(*v * 10.0) / 10.0 + 0.5) : -1.0;
  if (!v || rounded < 0 || rounded > 7200) {
    saved = periodCopy_;
    Say(PlcText("扫描周期的输入值超限，请输入0～7200的数据！",
                "The Value of ScanTime is out of range,Data Range is :0～7200!"));
    return saved;
  }
  saved = typed;
  if (typed != periodCopy_) {
    g_ProjectModified = 1;
    periodCopy_ = typed;
  }
  // A running scan waits the new period from now on.
  scan_.SetPeriod(PeriodOf(typed));
  return saved;
}

// Replaces the whole list with the points of a file. The list changes only if the file was read
// successfully; an unknown extension returns false without a message, any other result is
// reported.
bool PlcMonitorPage::Import(const QString& path) {
  if (RefuseWhileScanning()) return false;
  PlcFileResult r = ImportPlcItems(path);
  if (r.status == PlcFileStatus::UnknownExtension) return false;
  if (r.ok()) {
    {
      std::lock_guard lock(PlcItemsMutex());
      g_PlcItems = std::move(r.points);
      RebuildLocked(false);
    }
    g_ProjectModified = 1;
    Notify();
  }
  Say(PlcImportMessage(r));
  return r.ok();
}

bool PlcMonitorPage::Export(const QString& path, const QStringList& sheetColumns) {
  std::vector<F> points;
  {
    std::lock_guard lock(PlcItemsMutex());
    // Works on a copy, so that the mutex is not held while the file is written.
    points = g_PlcItems;
  }
  const PlcFileResult r = ExportPlcItems(path, points, sheetColumns);
  if (r.status == PlcFileStatus::UnknownExtension) return false;
  Say(PlcExportMessage(r));
  return r.ok();
}

bool PlcMonitorPage::CloudRefusal(bool loggedIn, const QString& projectPath) {
  if (!loggedIn) {
    Say(NotLoggedIn());
    return true;
  }
  if (scan_.Running() || g_StatusMonitorRunning.load() != 0) {
    Say(Scanning());
    return true;
  }
  if (g_ParamDownloadMode.load() != 0) {
    Say(Downloading());
    return true;
  }
  // The configuration file is named after the project file.
  if (projectPath.trimmed().isEmpty() || cloud::ConfigFileName(projectPath) == QStringLiteral(".csv")) {
    Say(PlcText("请先保存工程！", "Please save the project first!"));
    return true;
  }
  return false;
}

bool PlcMonitorPage::UploadConfig(bool loggedIn, const QString& projectPath, cloud::IRequestRunner& runner) {
  if (CloudRefusal(loggedIn, projectPath)) return false;
  std::vector<F> points;
  {
    std::lock_guard lock(PlcItemsMutex());
    points = g_PlcItems;
  }
  const cloud::PlcConfigBuild text = cloud::BuildPlcConfigText(points, model_);
  if (!text.ok) {
    Say(text.Message());
    return false;
  }
  const QString name = cloud::ConfigFileName(projectPath);
  const cloud::CloudRequest request = cloud::SetConfigInfoRequest(g_UserName.get(), name, text.text);
  const QString failedZh = commtext::kConfigUploadFailed.Zh();
  const QString failedEn = commtext::kConfigUploadFailed.En();
  // The first answer's refusal is shown here: a file of the same name is a
  // question, not a failure.
  cloud::RequestResult r = cloud::RunRequest(runner, request, cloud::FormStyle(QString(), QString()));
  if (r.outcome == cloud::RequestOutcome::Refused) {
    // The server's message is the only sign of a name clash, so this text must match its wording.
    // Any other refusal is shown with the server's reason and ends the upload.
    if (!r.reply.msg.contains(QStringLiteral("同名的文件"))) {
      msg::Say(Lang(), failedZh + r.reply.msg, failedEn + r.reply.msg);
      return false;
    }
    msg::Bilingual q = PlcText("云端服务器已存在同名文件，是否覆盖?",
                               "A file with the same name already exists on the cloud server. Do you want to "
                               "overwrite it?",
                               "提示", msg::kYesNo | msg::kIconWarning | msg::kTaskModal);
    // The English box is shown without the warning icon.
    q.enFlags = msg::kYesNo | msg::kTaskModal;
    if (msg::Say(Lang(), q) != msg::kIdYes) return false;
    // The old file has to go first, since the same request was just refused because of its name.
    // The repeated request carries the failure texts, as no further question can follow.
    if (cloud::CloudDeleteConfigFile(name, runner) != 0) return false;
    r = cloud::RunRequest(runner, request, cloud::FormStyle(failedZh, failedEn));
  }
  // Also ends the upload when the first request failed without being refused.
  if (!r.accepted()) return false;
  Say(PlcText(commtext::kConfigUploaded.zh, commtext::kConfigUploaded.en));
  return true;
}

// Fetches the configuration stored under the project's name and, once the user agrees, replaces
// the list with it. A failed request, a "no" or a text that cannot be parsed leaves the current
// points untouched.
bool PlcMonitorPage::DownloadConfig(bool loggedIn, const QString& projectPath, cloud::IRequestRunner& runner) {
  if (CloudRefusal(loggedIn, projectPath)) return false;
  const cloud::RequestResult r = cloud::RunRequest(
      runner, cloud::GetConfigInfoRequest(g_UserName.get(), cloud::ConfigFileName(projectPath)),
      cloud::FormStyle(QStringLiteral("下载配置信息失败！"), QStringLiteral("Failed to download configuration information!")));
  if (!r.accepted()) return false;
  msg::Bilingual q = PlcText("配置下载成功，是否覆盖当前配置?",
                             "Configuration downloaded successfully. Do you want to overwrite the current "
                             "configuration?",
                             "提示", msg::kYesNo | msg::kIconWarning | msg::kTaskModal);
  q.enFlags = msg::kYesNo | msg::kTaskModal;
  if (msg::Say(Lang(), q) != msg::kIdYes) return false;
  // The whole text is read before the list changes.
  cloud::PlcConfigParse parsed = cloud::ParsePlcConfigText(r.reply.msg);
  if (!parsed.ok()) {
    Say(parsed.Message());
    return false;
  }
  {
    std::lock_guard lock(PlcItemsMutex());
    g_PlcItems = std::move(parsed.points);
    // The new points have nothing in common with the old rows, so colours and check marks start
    // afresh.
    RebuildLocked(false);
  }
  g_ProjectModified = 1;
  Notify();
  return true;
}

}  // namespace monitor
