#pragma once
// Text codecs: UTF-8, UTF-16LE and code page 936 (GBK) to and from QString.
//
// Inside the program every text is a QString. Bytes come in as UTF-8 (cloud
// answers, ini files), UTF-16LE (the wide strings of archive files) or code
// page 936 (8-bit strings of files written by the Windows build). Decoders
// never fail hard: an invalid byte sequence is replaced by U+FFFD and the
// result says that the input was invalid and where the first fault was.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace platform {

inline constexpr char16_t kReplacementChar = u'\uFFFD';

struct DecodeResult {
  QString text;
  bool ok = true;                // false when the input held invalid bytes
  qsizetype errorOffset = -1;    // byte offset of the first invalid sequence
};

struct EncodeResult {
  QByteArray bytes;
  bool ok = true;                // false when a character had no encoding
  qsizetype errorIndex = -1;     // index (UTF-16 unit) of the first such character
};

// UTF-8, strict: overlong forms, surrogates (ED A0..BF ..), values above
// U+10FFFF, stray continuation bytes and sequences cut short are invalid.
// Each maximal ill-formed part becomes one U+FFFD. A leading byte-order mark
// is kept as U+FEFF (callers that want it gone strip it).
DecodeResult DecodeUtf8(QByteArrayView bytes);
bool IsValidUtf8(QByteArrayView bytes);
// Unpaired surrogates in `text` are written as U+FFFD (EF BF BD).
QByteArray EncodeUtf8(const QString& text);

// UTF-16 little-endian. Code units are taken verbatim (an unpaired surrogate
// stays as it is, so texts round-trip unchanged); an odd trailing byte is
// invalid and gives one U+FFFD.
DecodeResult DecodeUtf16Le(QByteArrayView bytes);
QByteArray EncodeUtf16Le(const QString& text);

// Code page 936 (GBK, with 0x80 = U+20AC) through iconv. An invalid lead or
// trail byte gives U+FFFD for the lead byte and decoding goes on with the
// next byte; a lead byte cut off at the end gives one U+FFFD. Characters
// without a code-page 936 form are encoded as '?'.
DecodeResult DecodeCp936(QByteArrayView bytes);
EncodeResult EncodeCp936(const QString& text);

// Conversion of server texts: the input is a zero-terminated UTF-8 text (it
// ends at the first NUL byte, if any). Valid UTF-8 gives its text; anything
// else gives an empty string.
QString Utf8ToCString(QByteArrayView utf8);
// The UTF-8 form of a text, without terminator; empty text gives empty bytes.
QByteArray CStringToUtf8(const QString& text);

}  // namespace platform
