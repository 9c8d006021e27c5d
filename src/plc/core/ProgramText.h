#pragma once
// Program text files of the built-in PLC editor: text in code page 936,
// lines ended by CR LF.
//
// Reading gives the editor's text: every line of the file followed by CR LF,
// in the numbered view preceded by its number (every line of the file
// counted from 1, blank ones too) and one space.
//
// Storing takes the editor's text apart at runs of CR and LF, so blank
// lines are dropped; in the numbered view a line that begins with a digit
// 1-9 loses everything up to its first space and the white space after it
// (a line without a space keeps its text). Every line stored is followed by
// CR LF. The file is replaced atomically, and a text with a character code
// page 936 cannot hold is refused whole, naming its line.

#include "platform/MessageService.h"

#include <QString>
#include <QStringView>

#include <cstddef>

namespace plc {

// A line break character (CR or LF).
inline bool IsCrLf(QChar c) { return c == u'\r' || c == u'\n'; }

// The white space the C library's isspace knows.
inline bool IsCSpace(QChar c) {
  const char16_t u = c.unicode();
  return u == ' ' || u == '\t' || u == '\n' || u == '\v' || u == '\f' || u == '\r';
}

// Program files larger than this are refused unread.
inline constexpr std::size_t kMaxProgramFileBytes = std::size_t{8} << 20;

// The editor's text of a file's decoded text (CR LF, a lone LF or a lone CR
// end a line; an end without a line break ends the last line).
QString FormatProgramLines(QStringView fileText, bool numbered);

enum class ProgramReadStatus { Ok, Unreadable, TooLarge };

struct ProgramRead {
  ProgramReadStatus status = ProgramReadStatus::Unreadable;
  QString text;  // empty unless Ok
  bool ok() const { return status == ProgramReadStatus::Ok; }
};

// Reads the file at `path` (an empty path reads nothing) and formats it.
ProgramRead ReadProgramFile(const QString& path, bool numbered);

// The text to store of the editor's text.
QString PrepareProgramText(QStringView editorText, bool numbered);

enum class ProgramWriteStatus {
  Ok,
  Unencodable,  // a line holds a character code page 936 has no form for
  WriteFailed,  // the file could not be replaced
};

struct ProgramWrite {
  ProgramWriteStatus status = ProgramWriteStatus::Ok;
  int line = 0;            // Unencodable: the line of the editor's text, from 1
  QString detail;          // WriteFailed: the system's reason
  msg::Bilingual message;  // what to tell the user on failure
  bool ok() const { return status == ProgramWriteStatus::Ok; }
};

// Prepares the editor's text and replaces the file at `path` with it. On
// failure the file stays as it was.
ProgramWrite WriteProgramFile(const QString& path, QStringView editorText, bool numbered);

}  // namespace plc
