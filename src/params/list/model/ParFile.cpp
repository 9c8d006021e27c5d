/*
 * Turns list rows into file bytes and back, in two formats: code and value pairs for .par files,
 * and bare value texts in row order for value lists. An export runs ParEntries and then ParBytes;
 * an import runs LoadParFile or ReadPar and then ApplyParEntries, which marks the rows that
 * changed. Both readers hand over their texts after the last one has been read, so a refused file
 * gives the caller nothing to apply.
 */
#include "params/list/model/ParFile.h"

#include "comm/core/CommTexts.h"
#include "core/AppGlobals.h"
#include "params/list/model/ParamList.h"
#include "platform/Archive.h"
#include "platform/FileIo.h"
#include "platform/MessageService.h"

#include <QByteArray>
#include <QHash>
#include <QSet>

namespace params::list {

std::vector<ParEntry> ParEntries(const ParamList& list, ParMode mode) {
  std::vector<ParEntry> out;
  const int valueColumn = list.table().ValueColumn();
  QSet<QString> modified;
  if (mode == ParMode::Modified)
    for (const QString& c : list.ModifiedCodes()) modified.insert(c);
  for (int row = 0; row < list.RowCount(); ++row) {
    bool take = false;
    switch (mode) {
      case ParMode::Modified: take = modified.contains(list.Code(row)); break;
      case ParMode::All: take = true; break;
      case ParMode::Checked: take = list.Checked(row); break;
    }
    if (take) out.push_back({list.Code(row), list.Cell(row, valueColumn)});
  }
  return out;
}

std::vector<uint8_t> ParBytes(const QString& tag, ParMode mode, const std::vector<ParEntry>& entries) {
  platform::ArchiveWriter w;
  w.WriteText(tag);
  w.WriteByte(static_cast<uint8_t>(mode));
  w.WriteInt32(static_cast<int32_t>(entries.size()));
  for (const ParEntry& e : entries) {
    w.WriteText(e.code);
    w.WriteText(e.value);
  }
  return w.bytes();
}

ParContent ReadPar(std::span<const uint8_t> bytes, const QString& tag) {
  ParContent out;
  if (bytes.size() > kMaxParBytes) {
    out.status = ParStatus::TooLarge;
    return out;
  }
  platform::ArchiveReader r(bytes);
  QString fileTag;
  uint8_t mode = 0;
  // The tests run in file order and stop at the first failure, so an empty file is WrongFormat,
  // not Truncated: it already fails at the tag.
  if (!r.ReadText(fileTag) || fileTag != tag || !r.ReadByte(mode) || mode < 1 || mode > 3) {
    out.status = ParStatus::WrongFormat;
    return out;
  }
  int32_t count = 0;
  if (!r.ReadInt32(count)) {
    out.status = ParStatus::Truncated;
    return out;
  }
  // A negative count has to go before the cast to size_t below, which would make it huge. After
  // that the size bound applies: a count of 100 with 150 bytes left exceeds 75 and is refused.
  if (count < 0) {
    out.status = ParStatus::WrongFormat;
    return out;
  }
  // Each entry takes at least two bytes (two empty narrow texts): a count
  // the bytes left cannot hold is refused before anything is reserved.
  if (static_cast<std::size_t>(count) > r.remaining() / 2) {
    out.status = ParStatus::Truncated;
    return out;
  }
  // Filled aside and moved into the result at the end, so a file that breaks off in its 40th entry
  // yields none of the first 39.
  std::vector<ParEntry> entries;
  entries.reserve(static_cast<std::size_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    ParEntry e;
    if (!r.ReadText(e.code) || !r.ReadText(e.value)) {
      out.status = ParStatus::Truncated;
      return out;
    }
    entries.push_back(std::move(e));
  }
  out.mode = mode;
  out.entries = std::move(entries);
  return out;
}

ParContent LoadParFile(const QString& path, const QString& tag, QString* readError) {
  QByteArray data;
  QString error;
  if (platform::ReadWholeFile(path, data, kMaxParBytes, &error) != platform::FileReadStatus::Ok) {
    if (readError) *readError = error;
    ParContent out;
    out.status = ParStatus::Truncated;
    return out;
  }
  return ReadPar(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(data.constData()),
                                          static_cast<std::size_t>(data.size())),
                 tag);
}

void SayParFormatError() {
  msg::Say(g_LanguageType.load(), commtext::kFileWrongFormat.Zh(),
           commtext::kFileWrongFormat.En());
}

int ApplyParEntries(ParamList& list, const std::vector<ParEntry>& entries) {
  const int valueColumn = list.table().ValueColumn();
  // The first row of each code, looked up once for the whole file.
  QHash<QString, int> firstRow;
  firstRow.reserve(list.RowCount());
  // Runs backwards so that the lowest row of a repeated code is written last and wins: for a code
  // in rows 3 and 7 the map ends with 3.
  for (int row = list.RowCount() - 1; row >= 0; --row) firstRow[list.Code(row)] = row;
  QHash<int, QString> before;
  int placed = 0;
  for (const ParEntry& e : entries) {
    const int row = firstRow.value(e.code, -1);
    if (row < 0) continue;
    // A code given twice is judged against the text the row showed before
    // the file, so a repeated changed value stays marked.
    const auto seen = before.constFind(row);
    // Has to be read before SetValueText overwrites the cell. With "10" shown and two entries of
    // "12", both are compared with "10"; comparing the second with the cell would turn it white.
    const QString old = seen != before.cend() ? *seen : list.Cell(row, valueColumn);
    if (seen == before.cend()) before.insert(row, old);
    list.SetValueText(row, e.value);
    // Texts are compared, not values: "5.0" over "5.00" counts as a change.
    if (e.value != old) {
      list.SetValueColour(row, kCellGreen);
      list.AddModified(e.code);
    } else {
      list.SetValueColour(row, kCellWhite);
      list.RemoveModified(e.code);
    }
    ++placed;
  }
  return placed;
}

// ---- value lists ----------------------------------------------------------------

std::vector<uint8_t> ValueListBytes(const QString& tag, const QStringList& texts) {
  platform::ArchiveWriter w;
  w.WriteText(tag);
  for (const QString& t : texts) w.WriteText(t);
  return w.bytes();
}

ValueListContent ReadValueList(std::span<const uint8_t> bytes, const QString& tag, int rows) {
  ValueListContent out;
  if (bytes.size() > kMaxParBytes) {
    out.status = ValueListStatus::TooLarge;
    return out;
  }
  platform::ArchiveReader r(bytes);
  QString fileTag;
  if (!r.ReadText(fileTag) || fileTag != tag) {
    out.status = ValueListStatus::WrongTag;
    return out;
  }
  // Every text takes at least one byte: more rows than bytes left cannot
  // be filled, whatever follows.
  if (rows < 0 || static_cast<std::size_t>(rows) > r.remaining()) {
    out.status = ValueListStatus::TooFew;
    return out;
  }
  // The byte test above is a lower bound; longer texts can still run out here, so the reads are
  // checked too.
  QStringList texts;
  texts.reserve(rows);
  for (int i = 0; i < rows; ++i) {
    QString t;
    if (!r.ReadText(t)) {
      out.status = ValueListStatus::TooFew;
      return out;
    }
    texts.push_back(std::move(t));
  }
  // ReadPar ignores trailing bytes, but here they mean the file was written for more rows. With
  // rows 0, a file holding the tag alone passes.
  if (!r.atEnd()) {
    out.status = ValueListStatus::TooMany;
    return out;
  }
  out.texts = std::move(texts);
  return out;
}

}  // namespace params::list
