#pragma once
// Whole-file reads with a size bound and atomic whole-file writes.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstddef>
#include <functional>

namespace platform {

enum class FileReadStatus {
  Ok,
  NotFound,  // no file at that path (a missing folder counts too)
  Failed,    // exists but cannot be read: a folder, no permission, too large, I/O error
};

// Reads the regular file at `path` whole. Files larger than `maxBytes` are
// refused without reading them. Never blocks on a FIFO or device.
FileReadStatus ReadWholeFile(const QString& path, QByteArray& out, std::size_t maxBytes,
                         QString* error = nullptr);

// Replaces the file at `path` with `data` so that readers see either the old
// or the new content, never a mix: the data goes to a new file in the same
// folder, is flushed to disk (fsync) and renamed over the target. On failure
// the old file is untouched and the temporary file is removed. A symbolic
// link is followed, so the file it names is replaced and the link stays. An
// existing file keeps its permission bits; a new one gets 0666 less umask.
bool WriteFileAtomically(const QString& path, QByteArrayView data, QString* error = nullptr);

// The same with the content made piece by piece, so that a large file is
// never held whole in memory: `produce` hands each piece, in order, to the
// writer it is given and returns true when it gave them all. The writer
// returns false once a write failed; `produce` then returns false, and so
// does a `produce` that gives up by itself. Either way the old file stays.
using PieceWriter = std::function<bool(QByteArrayView)>;
bool WriteFileAtomicallyInPieces(const QString& path, const std::function<bool(const PieceWriter&)>& produce,
                                 QString* error = nullptr);

}  // namespace platform
