/*
 * Carries code and value rows, plus a block of 16-bit header words, between memory and two file
 * forms: a binary archive (.par) and a spreadsheet. Import and export pick the form by the path's
 * extension. Each step reports through a FileContent: a failure carries a status, sometimes with a
 * detail, and no rows, while success is the default status. ImportMessage and ExportMessage then
 * turn that status into the text to show. The writer and reader of each form depend on the same
 * field order and names, so they have to change together.
 */
#include "params/stick/model/StickFiles.h"

#include "comm/core/CommTexts.h"
#include "params/core/ValueScan.h"
#include "platform/Archive.h"
#include "platform/FileIo.h"
#include "platform/Sheet.h"

#include <QDir>
#include <QFileInfo>

namespace stick {

namespace {

// First text of each .par file. The reader compares it exactly, so another tag would turn existing
// files into WrongFormat.
const QString kTag = QStringLiteral("UDC");
// The largest sensible file: every row of kMaxFileRows with two long texts
// stays far below.
constexpr std::size_t kMaxParBytes = std::size_t{64} << 20;
constexpr uint32_t kErrorBox = msg::kTaskModal | msg::kIconError;  // 0x2010

FileContent Status(FileStatus s, QString detail = {}) {
  FileContent r;
  r.status = s;
  r.detail = std::move(detail);
  return r;
}

msg::Bilingual Text(const QString& zh, const QString& en, const char* zhCaption = "提示",
                    uint32_t flags = msg::kDefaultFlags) {
  return msg::MakeBilingual(zh, en, zhCaption, flags);
}

// Takes what follows the last dot, in its own case: "a.b.par" gives "par". Without a dot the
// result is empty, which import and export report as UnknownExtension.
QString Extension(const QString& path) {
  const qsizetype dot = path.lastIndexOf(u'.');
  return dot < 0 ? QString() : path.mid(dot + 1);
}

// A path that ends in a slash has no file name and is refused. mkpath also succeeds when the
// folder already exists.
bool MakeFolder(const QString& path) {
  const QFileInfo info(path);
  if (path.isEmpty() || info.fileName().isEmpty()) return false;
  return QDir().mkpath(info.absolutePath());
}

// A header word of a sheet: an integer -32768..65535 (negatives wrap).
std::optional<uint16_t> HeaderWord(const QString& text) {
  const auto n = params::ScanNumber(text, false);
  if (!n) return std::nullopt;
  const auto v = params::Scaled(*n, 0);
  if (!v || *v < -32768 || *v > 65535) return std::nullopt;
  // Keeps the low 16 bits: -1 becomes 65535 and -32768 becomes 32768, while 65536 was refused
  // above.
  return static_cast<uint16_t>(*v & 0xFFFF);
}

}  // namespace

// ---- .par --------------------------------------------------------------------

std::vector<uint8_t> StickParBytes(const std::vector<FileRow>& rows, const std::vector<uint16_t>& header) {
  // The layout is tag, row count, a code and value text per row, word count, words. ReadStickPar
  // reads in exactly this order, and both counts must precede their data because the reader sizes
  // its loops by them.
  platform::ArchiveWriter w;
  w.WriteText(kTag);
  w.WriteDword(static_cast<uint32_t>(rows.size()));
  for (const FileRow& r : rows) {
    w.WriteText(r.code);
    w.WriteText(r.value);
  }
  w.WriteDword(static_cast<uint32_t>(header.size()));
  for (uint16_t word : header) w.WriteWord(word);
  return w.bytes();
}

// Stops at the first field that does not fit and returns only a status, so a caller never gets
// part of a list. Bytes after the last header word are not looked at.
FileContent ReadStickPar(std::span<const uint8_t> bytes) {
  platform::ArchiveReader r(bytes);
  QString tag;
  if (!r.ReadText(tag) || tag != kTag) return Status(FileStatus::WrongFormat);
  uint32_t n = 0;
  if (!r.ReadDword(n)) return Status(FileStatus::Truncated, r.error().reason);
  // The count comes from the file, so it is limited here before it sets the size of the reserve
  // below.
  if (n > kMaxFileRows) return Status(FileStatus::TooMany);
  // Every text takes at least one byte.
  if (std::size_t{n} * 2 > r.remaining()) return Status(FileStatus::Truncated);
  FileContent out;
  out.rows.reserve(n);
  for (uint32_t i = 0; i < n; ++i) {
    FileRow row;
    if (!r.ReadText(row.code) || !r.ReadText(row.value)) return Status(FileStatus::Truncated, r.error().reason);
    out.rows.push_back(std::move(row));
  }
  uint32_t m = 0;
  if (!r.ReadDword(m)) return Status(FileStatus::Truncated, r.error().reason);
  // A word takes two bytes, so 10 words need 20. This count has no limit of its own; checking it
  // against the remaining bytes keeps a damaged one from sizing the vector.
  if (std::size_t{m} * 2 > r.remaining()) return Status(FileStatus::Truncated);
  std::vector<uint16_t> words(m);
  for (uint16_t& w : words)
    if (!r.ReadWord(w)) return Status(FileStatus::Truncated, r.error().reason);
  // A block of any other length is read and dropped: the import still succeeds, with an empty
  // header.
  if (m == kHeaderWords) out.header = std::move(words);
  return out;
}

FileContent LoadStickParFile(const QString& path) {
  QByteArray data;
  QString error;
  switch (platform::ReadWholeFile(path, data, kMaxParBytes, &error)) {
    case platform::FileReadStatus::NotFound: return Status(FileStatus::NoFile);
    case platform::FileReadStatus::Failed: return Status(FileStatus::Unreadable, error);
    case platform::FileReadStatus::Ok: break;
  }
  // The span only views data, which has to live until ReadStickPar has copied the texts and words
  // out.
  return ReadStickPar(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(data.constData()),
                                               static_cast<std::size_t>(data.size())));
}

FileContent SaveStickParFile(const QString& path, const std::vector<FileRow>& rows,
                             const std::vector<uint16_t>& header) {
  if (!MakeFolder(path)) return Status(FileStatus::BadPath);
  const std::vector<uint8_t> bytes = StickParBytes(rows, header);
  QString error;
  if (!platform::WriteFileAtomically(
          path, QByteArrayView(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size())),
          &error))
    return Status(FileStatus::WriteFailed, error);
  return {};
}

// ---- sheet -------------------------------------------------------------------

QString SheetTableName(uint8_t language) {
  // 1 selects English, any other value Chinese. The name is used for saving and for finding the
  // table again.
  return language == 1 ? QStringLiteral("ParameterList") : QStringLiteral("参数表");
}

// ReadStickSheet picks fields by their place in this list: 1 is the code, 2 the value, 3 the
// header word. The order matters as much as the wording.
QStringList SheetColumns(uint8_t language) {
  if (language == 1)
    return {QStringLiteral("SN"), QStringLiteral("Parameter"), QStringLiteral("Value"), QStringLiteral("Para")};
  return {QStringLiteral("序号"), QStringLiteral("功能码"), QStringLiteral("数值"), QStringLiteral("参数")};
}

FileContent SaveStickSheet(const QString& path, const std::vector<FileRow>& rows, const std::vector<uint16_t>& header,
                           const QStringList& headings, uint8_t language) {
  // An empty list and a missing driver are refused before MakeFolder, so neither leaves a new
  // folder behind.
  if (rows.empty()) return Status(FileStatus::EmptyList);
  if (platform::GetExcelDriverName().isEmpty()) return Status(FileStatus::NoSheetService);
  if (!MakeFolder(path)) return Status(FileStatus::BadPath);
  // Takes at most three of the caller's headings and pads a shorter list, so that the header
  // word's heading always comes fourth, above its data.
  QStringList columns = headings.mid(0, 3);
  while (columns.size() < 3) columns.push_back(QString());
  // The same wording as the last entry of SheetColumns, by which the reader asks for this column.
  columns.push_back(language == 1 ? QStringLiteral("Para") : QStringLiteral("参数"));
  const bool tenWords = header.size() == kHeaderWords;
  std::vector<QStringList> data;
  data.reserve(rows.size());
  for (std::size_t r = 0; r < rows.size(); ++r) {
    // The header has no table of its own: word r goes into the fourth cell of row r, so a first
    // word of 5 puts "5" in the first row. Later rows get "0", as does every row when the header's
    // length is not kHeaderWords. A list shorter than the header carries only its first words.
    const QString word = tenWords && r < kHeaderWords ? QString::number(header[r]) : QStringLiteral("0");
    data.push_back({QString::number(r + 1), rows[r].code, rows[r].value, word});
  }
  const platform::SheetStatus s =
      platform::WriteXls(path, {platform::SheetContent::FromTexts(SheetTableName(language), columns, data)});
  if (!s) return Status(FileStatus::WriteFailed, s.message);
  return {};
}

FileContent LoadStickSheet(const QString& path, uint8_t language) {
  if (platform::GetExcelDriverName().isEmpty()) return Status(FileStatus::NoSheetService);
  platform::SheetBook book;
  if (const platform::SheetStatus loaded = platform::SheetBook::Load(path, book); !loaded)
    return Status(FileStatus::NoSheet, loaded.message);
  return ReadStickSheet(book, language);
}

FileContent ReadStickSheet(const platform::SheetBook& book, uint8_t language) {
  // The table and fields of the language, else those of the other one.
  const uint8_t other = language == 1 ? 0 : 1;
  platform::SheetTable table;
  uint8_t used = language;
  // The Excel driver's naming puts "$" after a worksheet's name, so the table is looked up as
  // "ParameterList$" although it is written without the sign.
  platform::SheetStatus found = book.Table(SheetTableName(language) + u'$', table);
  // The second lookup does not overwrite found, so if both fail the message is the one for the
  // current language. used records which language matched, since the column names must come from
  // the same one.
  if (!found && book.Table(SheetTableName(other) + u'$', table).ok()) {
    used = other;
    found = platform::SheetStatus::Ok();
  }
  if (!found) return Status(FileStatus::SheetError, found.message);
  // Counted before Select, so an oversized sheet is refused without copying its records.
  if (static_cast<std::size_t>(table.DataRowCount()) > kMaxFileRows) return Status(FileStatus::TooMany);
  std::vector<QStringList> records;
  if (const platform::SheetStatus s = table.Select(SheetColumns(used), records); !s)
    return Status(FileStatus::SheetError, s.message);
  FileContent out;
  out.rows.reserve(records.size());
  std::vector<uint16_t> header;
  for (std::size_t r = 0; r < records.size(); ++r) {
    const QStringList& rec = records[r];
    // The running number in field 0 is ignored; rows keep the order of the records. value() gives
    // an empty text for a missing cell.
    out.rows.push_back({rec.value(1), rec.value(2)});
    if (r < kHeaderWords) {
      const auto word = HeaderWord(rec.value(3));
      // One bad word among the first kHeaderWords rows refuses the whole sheet. The detail names
      // column and row counted from 1: r = 2 in an English sheet gives " Para 3".
      if (!word)
        return Status(FileStatus::SheetError, QStringLiteral(" %1 %2").arg(SheetColumns(used).value(3)).arg(r + 1));
      header.push_back(*word);
    }
  }
  // A sheet with fewer than kHeaderWords rows gives a header just as short, whereas a .par file
  // gives either a full header or none.
  out.header = std::move(header);
  return out;
}

// ---- dispatch and messages ---------------------------------------------------

FileContent ImportStickFile(const QString& path, uint8_t language) {
  const QString ext = Extension(path);
  // The spellings are compared exactly, so each accepted one has to be listed.
  if (ext == u"xls" || ext == u"XLS" || ext == u"xlsx") return LoadStickSheet(path, language);
  if (ext == u"par") return LoadStickParFile(path);
  return Status(FileStatus::UnknownExtension);
}

FileContent ExportStickFile(const QString& path, const std::vector<FileRow>& rows, const std::vector<uint16_t>& header,
                            const QStringList& headings, uint8_t language) {
  const QString ext = Extension(path);
  // Narrower than the import: only lower-case "xls" and "par" are written.
  if (ext == u"xls") return SaveStickSheet(path, rows, header, headings, language);
  if (ext == u"par") return SaveStickParFile(path, rows, header);
  return Status(FileStatus::UnknownExtension);
}

// Only SheetError adds the detail to its text. A status without a case here, such as
// UnknownExtension, gives an empty message.
msg::Bilingual ImportMessage(const FileContent& r) {
  switch (r.status) {
    case FileStatus::Ok: return Text(commtext::kImportDone.Zh(), commtext::kImportDone.En());
    case FileStatus::NoFile:
      return Text(commtext::kTargetFileMissingStick.Zh(), commtext::kTargetFileMissingStick.En(), "错误", kErrorBox);
    case FileStatus::Unreadable:
      return Text(commtext::kFileUnreadableStick.Zh(), commtext::kFileUnreadableStick.En(), "系统错误",
                  kErrorBox);
    case FileStatus::WrongFormat:
      return Text(commtext::kFileWrongFormat.Zh(), commtext::kFileWrongFormat.En());
    case FileStatus::Truncated:
      return Text(commtext::kFileIncomplete.Zh(), commtext::kFileIncomplete.En());
    case FileStatus::TooMany:
      return Text(QStringLiteral("文件行数超限，未导入数据！"),
                  QStringLiteral("The file holds too many rows; nothing was imported!"));
    case FileStatus::NoSheetService:
      return Text(commtext::kNoExcelDriverStick.Zh(), commtext::kNoExcelDriverStick.En(), "提示",
                  msg::kSheetWarning);
    case FileStatus::NoSheet:
      return Text(commtext::kSheetUnopened.Zh(), commtext::kSheetUnopened.En(), "提示", msg::kSheetWarning);
    case FileStatus::SheetError:
      return Text(commtext::kSheetError.Zh() + r.detail, commtext::kSheetError.En() + r.detail, "提示",
                  msg::kSheetWarning);
    default: return {};
  }
}

// Handles the statuses the two save paths return; the others, UnknownExtension among them, give an
// empty message.
msg::Bilingual ExportMessage(const FileContent& r) {
  switch (r.status) {
    case FileStatus::Ok: return Text(commtext::kExportDoneStick.Zh(), commtext::kExportDoneStick.En());
    case FileStatus::EmptyList: return Text(commtext::kExportEmpty.Zh(), commtext::kExportEmpty.En());
    case FileStatus::NoSheetService:
      return Text(commtext::kNoExcel.Zh(), commtext::kNoExcel.En());
    case FileStatus::BadPath:
      return Text(commtext::kFileWrongPathStick.Zh(), commtext::kFileWrongPathStick.En(), "错误", kErrorBox);
    case FileStatus::WriteFailed:
      return Text(commtext::kFileNotWrittenStick.Zh(), commtext::kFileNotWrittenStick.En(), "系统错误", kErrorBox);
    default: return {};
  }
}

// Tries 1, 2, 3 and so on until exists says no: if 1 and 2 are taken, the name ends in 3. The
// extension is added only for the question, not to the returned name. Without an exists function
// the first name is returned at once.
QString ProposedExportName(const QString& prefix, uint8_t language, const QString& extension,
                           const std::function<bool(const QString&)>& exists) {
  const QString stem =
      prefix + (language == 1 ? QStringLiteral(" Copy Stick Parameter List") : QStringLiteral("拷贝U盘参数表"));
  constexpr int kLastNumber = 1000000;
  for (int n = 1; n < kLastNumber; ++n) {
    const QString name = stem + QString::number(n);
    if (!exists || !exists(name + u'.' + extension)) return name;
  }
  // Reached when 1 to 999999 are all taken; this last name is returned without asking exists.
  return stem + QString::number(kLastNumber);
}

// Each entry is a description and a pattern, both closed by "|", and one more "|" ends the list,
// so the result finishes with "||". parFirst only swaps the two entries.
QString FileFilter(bool parFirst, uint8_t language) {
  const QString kind = language == 1 ? QStringLiteral("Parameter File") : QStringLiteral("参数文件");
  const QString par = kind + QStringLiteral(" (*.par)|*.par|");
  const QString xls = kind + QStringLiteral(" (*.xls)|*.xls|");
  return (parFirst ? par + xls : xls + par) + u'|';
}

}  // namespace stick
