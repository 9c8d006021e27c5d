/*
 * Converts between program files and the text shown in the editor, with or without line numbers.
 * Reading goes through FormatProgramLines, which keeps every line; storing goes through
 * ForEachStoredLine, which drops empty lines and strips the numbers again. PrepareProgramText and
 * WriteProgramFile share that walk, so both see the same lines. Nothing is written until the whole
 * text has been encoded.
 */
#include "plc/core/ProgramText.h"

#include "platform/FileIo.h"
#include "platform/TextCodec.h"

#include <QFileInfo>

namespace plc {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// One line of the text to store and the line of the editor's text it came from.
template <class Visit>
void ForEachStoredLine(QStringView text, bool numbered, Visit&& visit) {
  const qsizetype n = text.size();
  qsizetype pos = 0;
  int line = 1;  // line of the editor's text at `pos`
  while (pos < n) {
    // A run of line ends: count the lines it ends (CR LF is one end).
    while (pos < n && IsCrLf(text[pos])) {
      if (text[pos] == u'\r' && pos + 1 < n && text[pos + 1] == u'\n') ++pos;
      ++pos;
      ++line;
    }
    if (pos >= n) break;
    qsizetype end = pos;
    while (end < n && !IsCrLf(text[end])) ++end;
    QStringView piece = text.mid(pos, end - pos);
    // The piece cannot be empty here, as the run of line ends was skipped. "12 AB D1" becomes "AB
    // D1"; a line typed without its number, such as "1234 D1", loses 1234 in the same way.
    if (numbered && piece[0].unicode() >= '1' && piece[0].unicode() <= '9') {
      const qsizetype space = piece.indexOf(u' ');
      if (space >= 0) {
        qsizetype b = space;
        while (b < piece.size() && IsCSpace(piece[b])) ++b;
        // Indentation after the number goes too. A line holding just a number and a space becomes
        // empty but is still visited, so it is stored as a blank line.
        piece = piece.mid(b);
      }
    }
    visit(piece, line);
    pos = end;
  }
}

}  // namespace

QString FormatProgramLines(QStringView fileText, bool numbered) {
  QString out;
  out.reserve(fileText.size() + fileText.size() / 8 + 16);
  const qsizetype n = fileText.size();
  qsizetype pos = 0;
  int line = 0;
  while (pos < n) {
    qsizetype end = pos;
    while (end < n && !IsCrLf(fileText[end])) ++end;
    ++line;
    if (numbered) {
      out.append(QString::number(line));
      out.append(u' ');
    }
    out.append(fileText.mid(pos, end - pos));
    out.append(kCrLf);
    // Without this step the LF of a CR LF pair would produce an extra blank line and push all
    // later numbers up by one.
    if (end < n && fileText[end] == u'\r' && end + 1 < n && fileText[end + 1] == u'\n') ++end;
    pos = end + 1;
  }
  return out;
}

ProgramRead ReadProgramFile(const QString& path, bool numbered) {
  ProgramRead r;
  // The status starts as Unreadable, so the early returns here and after a failed read need not
  // set it.
  if (path.isEmpty()) return r;
  const QFileInfo info(path);
  if (info.isFile() && static_cast<std::size_t>(info.size()) > kMaxProgramFileBytes) {
    r.status = ProgramReadStatus::TooLarge;
    return r;
  }
  QByteArray bytes;
  if (platform::ReadWholeFile(path, bytes, kMaxProgramFileBytes) != platform::FileReadStatus::Ok) return r;
  r.status = ProgramReadStatus::Ok;
  r.text = FormatProgramLines(platform::DecodeCp936(bytes).text, numbered);
  return r;
}

QString PrepareProgramText(QStringView editorText, bool numbered) {
  QString out;
  out.reserve(editorText.size() + 2);
  ForEachStoredLine(editorText, numbered, [&out](QStringView piece, int) {
    out.append(piece);
    out.append(kCrLf);
  });
  return out;
}

ProgramWrite WriteProgramFile(const QString& path, QStringView editorText, bool numbered) {
  ProgramWrite w;
  QByteArray bytes;
  bytes.reserve(editorText.size() + 2);
  ForEachStoredLine(editorText, numbered, [&](QStringView piece, int line) {
    // The walk cannot be stopped from inside, so later lines are passed over once one has failed;
    // this keeps the first bad line in w.line.
    if (w.status != ProgramWriteStatus::Ok) return;
    const platform::EncodeResult e = platform::EncodeCp936(piece.toString());
    if (!e.ok) {
      w.status = ProgramWriteStatus::Unencodable;
      w.line = line;
      return;
    }
    bytes.append(e.bytes);
    bytes.append("\r\n", 2);
  });
  // Returning before the write is what leaves the old file untouched when a character cannot be
  // encoded.
  if (w.status == ProgramWriteStatus::Unencodable) {
    const QString n = QString::number(w.line);
    w.message.zh = QStringLiteral("程序第") + n + QStringLiteral("行含有无法保存的字符,程序未保存！");
    w.message.en = QStringLiteral("Line ") + n +
                   QStringLiteral(" of the program holds a character that cannot be saved; the program was not saved!");
    return w;
  }
  QString error;
  if (!platform::WriteFileAtomically(path, bytes, &error)) {
    w.status = ProgramWriteStatus::WriteFailed;
    w.detail = error;
    w.message.zh = QStringLiteral("程序保存失败！\n") + path;
    w.message.en = QStringLiteral("Failed to save the program!\n") + path;
  }
  return w;
}

}  // namespace plc
