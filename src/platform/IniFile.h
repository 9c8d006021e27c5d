#pragma once
// Ini files with the behaviour of the Windows profile functions
// (GetPrivateProfileString, GetPrivateProfileInt, WritePrivateProfileString).
//
// Reading
//  - A missing file, section or key gives the caller's default. A key that is
//    present with an empty value gives "" (the default is not used), except
//    for GetInt, where an empty value also gives the default.
//  - Section and key names compare without regard to case. Blanks (space,
//    tab, CR, VT, FF, Ctrl-Z) around names and values are ignored; a value
//    enclosed in a matching pair of '"' or '\'' loses the pair.
//  - "[name]" starts a section (the name runs to the last ']'; without one,
//    to the end of the line). A line whose first non-blank is ';' is a
//    comment. "name=value" is a key (split at the first '='). Anything else,
//    keys before the first section and lines longer than kMaxLineLength are
//    kept on rewrite but are not entries.
//  - When a section or key occurs twice, the first one counts.
//  - Trailing blanks of a string default are dropped, as the profile
//    function does.
//  - GetInt reads like GetPrivateProfileInt: leading blanks, an optional
//    sign, then decimal digits up to the first non-digit, taken modulo 2^32
//    ("12abc" -> 12, "abc" -> 0, "+7" -> 7, "-5" -> -5, "0x10" -> 0,
//    "4294967297" -> 1). The 32-bit result is returned as a signed int.
//  - Text encodings: UTF-8 with or without BOM, UTF-16LE and UTF-16BE with
//    BOM; bytes that are not valid UTF-8 are read as code page 936.
//
// Writing
//  - Changes one line (or inserts one) and keeps every other section, key,
//    comment, blank line and their order; a changed key keeps its spelling
//    and the spacing around its '='. A new key goes after the last key of its
//    section, a new section at the end of the file.
//  - The file is created when missing and replaced atomically. The result is
//    UTF-8 (with a BOM only when the file had one) with the file's own line
//    ends (LF for a new file).
//  - Names and values with line breaks, empty names, key names with '=' or
//    starting with '[' or ';' are refused (they would change other entries).
//  - A file that exists but cannot be read (or exceeds kMaxFileBytes) is not
//    overwritten: the write fails.

#include "platform/FileIo.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <functional>
#include <optional>

namespace platform {

// Parses like GetPrivateProfileInt (see above); `text` is the value as read.
int ParseProfileInt(QStringView text);

// The parsed text of one ini file, line by line.
class IniDocument {
 public:
  static constexpr qsizetype kMaxLineLength = 65536;

  IniDocument() = default;
  // Decodes (see above) and splits into lines.
  static IniDocument Parse(QByteArrayView bytes);

  // The value of the first matching key, or nullopt when there is none.
  std::optional<QString> Find(const QString& section, const QString& key) const;
  QString GetString(const QString& section, const QString& key, const QString& def = QString()) const;
  int GetInt(const QString& section, const QString& key, int def) const;
  // Names as written in the file, first occurrences only, in file order.
  QStringList SectionNames() const;
  QStringList KeyNames(const QString& section) const;

  // False (and no change) for names or values that cannot be written.
  bool SetString(const QString& section, const QString& key, const QString& value);
  // Removes the first matching key of the first matching section; false
  // when there was none.
  bool RemoveKey(const QString& section, const QString& key);
  // Removes every section of that name with all its lines; false when there
  // was none.
  bool RemoveSection(const QString& section);

  static bool IsValidSectionName(const QString& section);
  static bool IsValidKeyName(const QString& key);
  static bool IsValidValue(const QString& value);

  // UTF-8 bytes of the whole file.
  QByteArray ToBytes() const;
  const QStringList& lines() const { return lines_; }

 private:
  // Index of the header line of the first matching section, or -1.
  qsizetype FindSection(const QString& section) const;
  // End (exclusive) of the section whose header is at `header`.
  qsizetype SectionEnd(qsizetype header) const;
  qsizetype FindKey(qsizetype header, const QString& key) const;

  QStringList lines_;
  QString eol_ = QStringLiteral("\n");
  bool utf8Bom_ = false;
};

class IniFile {
 public:
  // Larger files are neither read nor overwritten.
  static constexpr std::size_t kMaxFileBytes = std::size_t{4} << 20;

  explicit IniFile(QString path);
  const QString& path() const { return path_; }

  // Every call reads the file as it is now.
  QString GetString(const QString& section, const QString& key, const QString& def = QString()) const;
  int GetInt(const QString& section, const QString& key, int def) const;
  QStringList SectionNames() const;
  QStringList KeyNames(const QString& section) const;

  // False for names or values IniDocument::SetString refuses, or when the
  // file cannot be read or written.
  bool WriteString(const QString& section, const QString& key, const QString& value, QString* error = nullptr);
  // Writes the decimal text of `value`.
  bool WriteInt(const QString& section, const QString& key, int value, QString* error = nullptr);
  // Succeed also when there was nothing to remove (the file is then left
  // alone).
  bool DeleteKey(const QString& section, const QString& key, QString* error = nullptr);
  bool DeleteSection(const QString& section, QString* error = nullptr);

  // Reads the file, lets `edit` change it and, when `edit` returns true,
  // writes it back once (false: nothing to write). Writers in this process
  // are serialised. Fails when the existing file cannot be read (then
  // `edit` is not called) or the file cannot be written.
  bool Update(const std::function<bool(IniDocument&)>& edit, QString* error = nullptr);

  // The file's document; a missing file gives an empty one (NotFound).
  FileReadStatus Load(IniDocument& doc, QString* error = nullptr) const;

 private:
  QString path_;
};

}  // namespace platform
