/*
 * Names, saves, loads and exports the oscilloscope's recordings and tells the user how each
 * attempt ended. Saving gathers globals, settings and view state into a WaveformSettings and
 * writes it with the sample store; importing runs the same way backwards and then lays the samples
 * out again for the present plot. Export turns the samples into text rows spread over sheets.
 * Saving, importing and exporting do nothing while busy_ reports sampling or when the path is
 * empty.
 */
#include "scope/model/OscFiles.h"

#include "comm/core/CommTexts.h"
#include "core/AppGlobals.h"
#include "core/LanguageTexts.h"
#include "core/RuntimeFlags.h"
#include "core/Say.h"
#include "platform/MessageService.h"
#include "platform/Profile.h"
#include "platform/Sheet.h"
#include "project/ProjectNames.h"
#include "scope/core/ScopeTexts.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <array>
#include <span>
#include <vector>

namespace scope {

namespace {

// A model not listed gives an empty prefix, so the default name then starts with the text that
// follows it.
const char* FilePrefix(uint16_t model) {
  switch (model) {
    case 0:
    case 1:
    case 2: return "VT31-G";
    case 100: return "QX71";
    case 101: return "QB4L";
    case 102: return "QB4H";
    case 103: return "RW18";
    case 104: return "RM44";
    case 105: return "QX71-P";
    case 106: return "RV90";
    case 107: return "QA2";
    case 200: return "VT17-Z";
    default: return "";
  }
}

}  // namespace

// Falls back to a subfolder of the user's documents when there is no profile or nothing is stored
// yet. The folder is only named here, not created.
QString OscFiles::StartFolder() const {
  QString folder;
  if (profile_)
    folder = profile_->GetProfileString(QStringLiteral("Vek_DefaultPath"), QStringLiteral("IOSC_ProjectPath"));
  if (folder.isEmpty())
    folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + QStringLiteral("/Velmora");
  return folder;
}

// Stores the folder part alone: choosing /a/b/x.vog keeps /a/b. Section and key must stay the same
// as in StartFolder, or the folder is not found again.
void OscFiles::RememberFolder(const QString& chosenPath) {
  if (!profile_ || chosenPath.isEmpty()) return;
  profile_->WriteProfileString(QStringLiteral("Vek_DefaultPath"), QStringLiteral("IOSC_ProjectPath"),
                               QFileInfo(chosenPath).absolutePath());
}

QString OscFiles::DefaultFileName(FileKind kind, const QString& folder) const {
  QString prefix = QString::fromLatin1(FilePrefix(settings_.model()));
  const uint16_t model = settings_.model();
  const bool servo = model <= 2;
  // Models 0 to 2 get the real-time mark on all three kinds, model 100 on all but pictures, the
  // others on none; in capture mode it is left out altogether.
  const bool realTimeSuffix = !settings_.captureMode() && (servo || (model == 100 && kind != FileKind::Picture));
  if (realTimeSuffix) prefix += langtext::Pick(QStringLiteral("实时"), QStringLiteral(" Real"));
  QString base, ext;
  switch (kind) {
    case FileKind::Waveform:
      base = langtext::Pick(QStringLiteral("示波器文件"), QStringLiteral(" Oscilloscope File"));
      ext = QStringLiteral(".vog");
      break;
    case FileKind::Sheet:
      base = langtext::Pick(QStringLiteral("波形数据表"), QStringLiteral(" Wave Date List"));
      ext = QStringLiteral(".xls");
      break;
    case FileKind::Picture:
      base = langtext::Pick(QStringLiteral("示波器图片"), QStringLiteral(" Oscilloscope Picture"));
      ext = QStringLiteral(".bmp");
      break;
  }
  // Takes the lowest free number: with 1 and 3 present the name gets 2. The name is not reserved,
  // so it holds only for the folder's content at this moment.
  for (int n = 1;; ++n) {
    const QString name = prefix + base + QString::number(n) + ext;
    if (!QFileInfo::exists(QDir(folder).filePath(name))) return name;
  }
}

// Only the waveform kind has an import title; for the other two `save` makes no difference.
QString OscFiles::FileTitle(FileKind kind, bool save) const {
  switch (kind) {
    case FileKind::Waveform:
      return save ? langtext::Pick(QStringLiteral("示波器文件保存"), QStringLiteral("Oscilloscope Files saves as"))
                  : langtext::Pick(QStringLiteral("导入示波器文件"), QStringLiteral("Inport the oscilloscope file"));
    case FileKind::Sheet:
      return langtext::Pick(QStringLiteral("波形数据表保存"), QStringLiteral("Wave Data List saves as"));
    case FileKind::Picture:
      return langtext::Pick(QStringLiteral("示波器截图保存"), QStringLiteral("Oscilloscope screenshot saves as"));
  }
  return {};
}

QString OscFiles::FileFilter(FileKind kind, bool save) const {
  switch (kind) {
    case FileKind::Waveform:
      return save ? QStringLiteral("(*.vog)")
                  : langtext::Pick(QStringLiteral("示波器文件 (*.vog)"), QStringLiteral("Oscilloscope (*.vog)"));
    case FileKind::Sheet:
      return langtext::Pick(QStringLiteral("波形数据文件 (*.xls)"), QStringLiteral("Wave Date File (*.xls)"));
    case FileKind::Picture: return QStringLiteral("BMP Files (*.bmp)");
  }
  return {};
}

// Counterpart of ApplySettings: a field added to one needs its line in the other, or it is lost
// between saving and importing.
WaveformSettings OscFiles::CurrentSettings() const {
  WaveformSettings s;
  s.pollPeriodMs = g_ScopePollPeriodMs;
  s.triggerSampleTime = g_ScopeTriggerSampleTime;
  s.triggerObject = g_ScopeTriggerObject;
  s.triggerValue = g_ScopeTriggerValue;
  s.triggerMode = g_ScopeTriggerMode;
  for (int k = 1; k <= kChannels; ++k) {
    s.everDrawn[OscViewState::Index(k)] = view_.everDrawn[OscViewState::Index(k)] ? 1 : 0;
    s.objects[OscViewState::Index(k)] = static_cast<uint32_t>(settings_.Object(k));
    s.scaleIndex[OscViewState::Index(k)] = settings_.ScaleIndex(k);
  }
  const QDateTime start = recording_.startTime();
  // Without a valid start time s.start keeps its initial value; otherwise it holds year, month,
  // day, hour, minute and second in the order ApplySettings reads them.
  if (start.isValid()) {
    const QDate d = start.date();
    const QTime t = start.time();
    s.start = {static_cast<uint16_t>(d.year()), static_cast<uint16_t>(d.month()),  static_cast<uint16_t>(d.day()),
               static_cast<uint16_t>(t.hour()), static_cast<uint16_t>(t.minute()), static_cast<uint16_t>(t.second())};
  }
  s.startText = recording_.startText();
  // The slider's position: a stored index beyond the table would make a
  // file no reader takes.
  s.timeGainIndex = settings_.timeGainIndex();
  s.zeroY = view_.zeroY;
  s.captureMode = settings_.captureMode() ? 1 : 0;
  return s;
}

// Called only after a file has loaded completely; it overwrites the globals, the view and the
// settings without any check for a running capture, which ImportWaveform has made before.
void OscFiles::ApplySettings(const WaveformSettings& s) {
  g_ScopePollPeriodMs = s.pollPeriodMs;
  g_ScopeTriggerSampleTime = s.triggerSampleTime;
  g_ScopeTriggerObject = s.triggerObject;
  g_ScopeTriggerValue = s.triggerValue;
  g_ScopeTriggerMode = s.triggerMode;
  for (int k = 1; k <= kChannels; ++k) {
    view_.everDrawn[OscViewState::Index(k)] = s.everDrawn[OscViewState::Index(k)] != 0;
    settings_.SetObject(k, static_cast<int>(s.objects[OscViewState::Index(k)]));
    settings_.SetScaleIndex(k, s.scaleIndex[OscViewState::Index(k)]);
  }
  g_ScopeTimeGainIndex = static_cast<uint32_t>(s.timeGainIndex);
  g_ScopeCaptureMode = s.captureMode;
  view_.zeroY = s.zeroY;
  const QDate d(s.start[0], s.start[1], s.start[2]);
  const QTime t(s.start[3], s.start[4], s.start[5]);
  // Numbers that form no real date or time, such as month 0 or hour 24, give a null start time,
  // while the start text is kept as the file has it.
  recording_.Loaded(s.startText, d.isValid() && t.isValid() ? QDateTime(d, t) : QDateTime());
}

bool OscFiles::SaveWaveform(const QString& path) {
  if (busy_() || path.isEmpty()) return false;
  const SaveStatus status = SaveWaveformFile(path, CurrentSettings(), store_);
  msg::Say(status == SaveStatus::Ok ? SaveSuccessText() : SaveFailureText(status));
  return status == SaveStatus::Ok;
}

bool OscFiles::ImportWaveform(const QString& path) {
  if (busy_() || path.isEmpty()) return false;
  WaveformSettings s;
  // The file's settings go into a local first, so the page's settings stay untouched unless the
  // load succeeds.
  const LoadStatus status = LoadWaveformFile(path, settings_.family(), s, store_);
  if (status != LoadStatus::Ok) {
    const msg::Bilingual text = LoadFailureText(status);
    // Some refusals have no text and end silently, but the import still reports false.
    if (!text.zh.isEmpty()) msg::Say(text);
    return false;
  }
  // Must come before the layout below, because the imported time gain and capture mode have to be
  // in force when the layout is taken.
  ApplySettings(s);
  form_.ShowValues();
  // The recording's x positions follow this plot and its time gain.
  const SweepLayout layout = settings_.Layout();
  view_.lastSweep = store_.Relayout(layout.samplesPerSweep, layout.left, layout.right);
  view_.page = 0;
  view_.sweepBarEnabled = true;
  // Zoom and shift belonged to the recording shown before and would distort the view of the new
  // one.
  view_.ResetZoomAndShift();
  // The controls follow the recording's mode: a capture leaves channel 4 out.
  view_.shown[3] = !settings_.captureMode();
  msg::Say(LoadSuccessText());
  g_ProjectModified.store(1);
  return true;
}

bool OscFiles::ExportSheet(const QString& path) {
  if (busy_() || path.isEmpty()) return false;
  const int n = store_.Count();
  if (n < 1) {
    msg::Say(ScopeText(commtext::kExportEmpty.zh, commtext::kExportEmpty.en));
    return false;
  }
  // The ending is compared without regard to case, so .XLS passes too; other endings are refused
  // before any rows are built.
  if (QFileInfo(path).suffix().compare(QStringLiteral("xls"), Qt::CaseInsensitive) != 0) {
    msg::Say(ScopeText(commtext::kFileNotWritten.zh, commtext::kFileNotWritten.en));
    return false;
  }
  if (platform::GetExcelDriverName().isEmpty()) {
    msg::Say(ScopeText(commtext::kNoExcel.zh, commtext::kNoExcel.en));
    return false;
  }
  QStringList header = {QStringLiteral("SN"), QStringLiteral("Time(ms)")};
  for (int k = 1; k <= kChannels; ++k)
    header << QStringLiteral("CH%1:").arg(k) + settings_.ObjectName(settings_.Object(k));
  const bool capture = settings_.captureMode();
  // Milliseconds between two samples. The real-time period is cut to its low 16 bits before it is
  // used.
  const double step = capture ? CaptureMsPerSample(settings_.family(), g_ScopeTriggerSampleTime)
                              : static_cast<double>(static_cast<uint16_t>(g_ScopePollPeriodMs));
  // One row per sample; a sheet holds at most 65535 of them, the rest go
  // on to further sheets.
  constexpr int kRowsPerSheet = platform::kXlsMaxRows - 1;
  std::vector<platform::SheetContent> sheets;
  std::array<std::span<const float>, kChannels> values;
  for (int k = 0; k < kChannels; ++k) values[static_cast<std::size_t>(k)] = store_.Values(k);
  double t = 0.0;
  std::vector<QStringList> rows;
  for (int i = 0; i < n; ++i) {
    // In capture mode the time starts over every 1000 samples: with a step of 0.5, row 999 reads
    // 500.00 and row 1000 reads 0.50. In real-time mode it runs on through the whole export.
    if (capture && i % 1000 == 0) t = 0.0;
    // Added before the row is written, so the first row shows one step and not zero: a period of
    // 20 gives 20.00, 40.00, 60.00.
    t += step;
    QStringList row;
    row.reserve(6);
    row << QString::number(i) << QString::asprintf("%.2f", t);
    for (int k = 0; k < kChannels; ++k)
      row << QString::asprintf("%.2f",
                               static_cast<double>(values[static_cast<std::size_t>(k)][static_cast<std::size_t>(i)]));
    rows.push_back(std::move(row));
    // A sheet is closed when full or at the last sample. 70000 samples give one sheet of 65535
    // rows and "Wave Datas 2" with 4465; serial numbers continue across sheets. When the last
    // sample also fills a sheet, both conditions meet in one pass and no empty sheet follows.
    if (static_cast<int>(rows.size()) == kRowsPerSheet || i == n - 1) {
      const QString name =
          sheets.empty() ? QStringLiteral("Wave Datas") : QStringLiteral("Wave Datas %1").arg(sheets.size() + 1);
      sheets.push_back(platform::SheetContent::FromTexts(name, header, rows));
      rows.clear();
    }
  }
  // Asked before writing, since afterwards the file may exist either way; it only chooses between
  // the "not replaced" and "not written" messages.
  const bool existed = QFileInfo::exists(path);
  if (!platform::WriteXls(path, sheets)) {
    msg::Say(existed ? ScopeText(commtext::kFileNotReplaced.zh, commtext::kFileNotReplaced.en)
                : ScopeText(commtext::kFileNotWritten.zh, commtext::kFileNotWritten.en));
    return false;
  }
  msg::Say(ScopeText(commtext::kExportDone.zh, commtext::kExportDone.en));
  return true;
}

}  // namespace scope
