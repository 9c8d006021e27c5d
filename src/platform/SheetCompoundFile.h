#pragma once
// OLE2 compound file (version 3, 512-byte sectors) holding one stream, as
// the container of an .xls workbook. Used by the sheet writer.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstdint>

namespace platform::sheet {

// Sector chain end mark, and the size below which a stream lives in the
// mini stream.
inline constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;
inline constexpr std::uint32_t kMiniStreamCutoff = 4096;

// Builds a compound file whose root storage holds the single stream
// `streamName` (at most 31 UTF-16 units) with `data`. Streams shorter than
// 4096 bytes are padded with zero bytes to that size, so the stream lives in
// regular sectors and no mini stream is needed. The file table grows into
// extra (DIFAT) sectors for large streams. Returns an empty array when the
// name is too long or the data too large for the format (2 GiB).
QByteArray BuildCompoundFile(const QString& streamName, QByteArrayView data);

}  // namespace platform::sheet
