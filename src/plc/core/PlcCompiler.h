#pragma once
// The compiler of the built-in PLC: a one-pass, line-by-line translator of a
// program text into a register image (four hexadecimal digits per 16-bit
// word, no separators, no line end) and a listing.
//
// One algorithm, three variants:
//   Program          the editor page's program      words from register 3000  "ServoPLC.hex"
//   FactoryPlcFile   the factory PLC program        words from register 3000  "ServoPLC1.hex"
//   FactoryValueFile the factory value file         words from register 5501  "ServoPLC2.hex"
// The value file skips the instruction check and takes H words (hex as is).
//
// Source text: lines cut at runs of CR and LF (blank lines are not counted);
// words separated by spaces (a tab is part of a word). A line passes the
// instruction check when its first word is a mnemonic or begins with "#",
// and the operand check when its second word is a lettered number. Words
// translate as: mnemonic -> opcode "%04X"; B D R N P<not L> n -> the 16-bit
// value in four lower-case digits (-65536..65535, negatives in two's
// complement); L<not D> n -> 32-bit value, low word first; H (value file)
// -> the digits lower-cased; "#" -> the rest of the line is a comment; any
// other word as it stands.
//
// Every word written must form whole image words: a value out of range, a
// long constant beyond 32 bits, an H word of other than four hex digits or
// an untranslated word that is not four hex digits fails the compile with
// the data message naming that word.

#include "platform/MessageService.h"

#include <QString>

#include <cstddef>

namespace plc {

enum class CompileVariant { Program, FactoryPlcFile, FactoryValueFile };

// Register of the first image word: 3000 for the PLC programs, 5501 for the
// factory values.
int StartAddress(CompileVariant variant);
// File name of the image, written beside the source file.
QString ImageFileName(CompileVariant variant);

enum class CompileStatus {
  Ok,
  SourceUnreadable,  // the source file cannot be opened
  SourceTooLarge,    // the source file is larger than kMaxSourceBytes
  InstructionError,  // first word neither a mnemonic nor a comment
  DataError,         // an operand fails its check or does not make whole words
  ImageWriteFailed,  // the image file could not be written
};

// Source files larger than this are refused unread.
inline constexpr std::size_t kMaxSourceBytes = std::size_t{8} << 20;

struct CompileResult {
  CompileStatus status = CompileStatus::Ok;
  QString image;       // the image text (success only)
  QString listing;     // upper-cased listing, CR LF after every line (success only)
  QString imagePath;   // the image file written (CompileFile success only)
  int line = 0;        // InstructionError, DataError: line number counted without blank lines
  QString word;        // InstructionError, DataError: the offending word
  QString detail;      // ImageWriteFailed: the system's reason
  msg::Bilingual message;  // what to tell the user on failure; empty texts on success
  bool ok() const { return status == CompileStatus::Ok; }
};

// Translates a program text. Never touches files.
CompileResult CompileText(const QString& source, CompileVariant variant);

// Reads the source file (code page 936), translates it and, when the text is
// sound, replaces the image file beside it atomically. On any failure no
// image file is changed and imagePath stays empty, so the caller keeps the
// path it recorded before.
CompileResult CompileFile(const QString& sourcePath, CompileVariant variant);

// The path of the variant's image beside `sourcePath`.
QString ImagePathFor(const QString& sourcePath, CompileVariant variant);

// The message of a source that cannot be read: "请保存程序后再编译！" for the
// program, the file's own message for the factory variants.
msg::Bilingual SourceUnreadableMessage(CompileVariant variant);

// Shows the failure message of `result` in `language` (0 Chinese, 1 English;
// any other value shows nothing); nothing for a success.
void ReportCompileFailure(uint8_t language, const CompileResult& result);

}  // namespace plc
