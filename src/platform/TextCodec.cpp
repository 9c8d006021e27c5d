/*
 * Converts between QString and bytes in UTF-8, UTF-16LE and code page 936. UTF-8 and UTF-16LE are
 * handled by plain loops, while code page 936 goes through iconv with UTF-16LE as the form in
 * between, so both of its functions build on the UTF-16LE ones. Faulty input is replaced and
 * conversion carries on where it can, with the result keeping the position of the first fault. No
 * state outlives a call.
 */
#include "platform/TextCodec.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

namespace platform {

namespace {

// Expects a code point up to U+10FFFF that is no surrogate, which the byte ranges in DecodeUtf8
// ensure. Above U+FFFF it writes a pair: U+1F600 less 0x10000 is 0xF600, whose upper bits 0x3D
// give D83D and lower ten bits 0x200 give DE00.
void AppendCodePoint(QString& out, char32_t cp) {
  if (cp < 0x10000) {
    out.append(QChar(static_cast<char16_t>(cp)));
  } else {
    cp -= 0x10000;
    out.append(QChar(static_cast<char16_t>(0xD800 + (cp >> 10))));
    out.append(QChar(static_cast<char16_t>(0xDC00 + (cp & 0x3FF))));
  }
}

// Later faults leave the offset alone, so it stays that of the first one.
void MarkError(DecodeResult& r, qsizetype offset) {
  if (r.ok) {
    r.ok = false;
    r.errorOffset = offset;
  }
}

// Owns one iconv descriptor. A descriptor keeps shift state and must not be
// shared between threads, so each conversion opens its own.
class Iconv {
 public:
  explicit Iconv(iconv_t cd) : cd_(cd) {}
  ~Iconv() {
    if (valid()) iconv_close(cd_);
  }
  // Two owners of one descriptor would close it twice, so copying is ruled out.
  Iconv(const Iconv&) = delete;
  Iconv& operator=(const Iconv&) = delete;
  // iconv_open reports failure as -1 cast to the handle type, not as null.
  bool valid() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
  iconv_t get() const { return cd_; }

 private:
  iconv_t cd_;
};

// glibc knows code page 936 as "CP936" (an alias of GBK); "GBK" is the
// fallback name for other iconv builds.
iconv_t OpenCp936(bool toCp936) {
  const char* names[] = {"CP936", "GBK"};
  for (const char* name : names) {
    // The byte order is named explicitly because plain "UTF-16" may bring a byte order mark into
    // the output.
    iconv_t cd = toCp936 ? iconv_open(name, "UTF-16LE") : iconv_open("UTF-16LE", name);
    if (cd != reinterpret_cast<iconv_t>(-1)) return cd;
  }
  return reinterpret_cast<iconv_t>(-1);
}

}  // namespace

DecodeResult DecodeUtf8(QByteArrayView bytes) {
  DecodeResult r;
  const auto* s = reinterpret_cast<const uint8_t*>(bytes.data());
  const qsizetype n = bytes.size();
  // Each byte yields at most one UTF-16 unit (four bytes give a pair), so this reservation is
  // enough.
  r.text.reserve(n);
  qsizetype i = 0;
  while (i < n) {
    const uint8_t b = s[i];
    if (b < 0x80) {
      r.text.append(QChar(static_cast<char16_t>(b)));
      ++i;
      continue;
    }
    int need = 0;
    // These bounds apply to the second byte only; narrowing them is enough to exclude the forms
    // named below.
    uint8_t lo = 0x80, hi = 0xBF;
    char32_t cp = 0;
    if (b >= 0xC2 && b <= 0xDF) {
      need = 1;
      cp = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
      need = 2;
      cp = b & 0x0F;
      if (b == 0xE0) lo = 0xA0;   // no overlong forms
      if (b == 0xED) hi = 0x9F;   // no surrogates
    } else if (b >= 0xF0 && b <= 0xF4) {
      need = 3;
      cp = b & 0x07;
      if (b == 0xF0) lo = 0x90;   // no overlong forms
      if (b == 0xF4) hi = 0x8F;   // nothing above U+10FFFF
    } else {
      // Stray continuation bytes end up here, as do C0 and C1, which could only start overlong
      // forms, and F5 to FF, which would exceed U+10FFFF.
      MarkError(r, i);
      r.text.append(QChar(kReplacementChar));
      ++i;
      continue;
    }
    qsizetype j = i + 1;
    bool good = true;
    for (int k = 0; k < need; ++k, ++j) {
      const uint8_t lower = k == 0 ? lo : 0x80;
      const uint8_t upper = k == 0 ? hi : 0xBF;
      if (j >= n || s[j] < lower || s[j] > upper) {
        good = false;
        break;
      }
      // Each continuation byte adds six bits: E2 82 AC goes from 2 to 0x82 to 0x20AC.
      cp = (cp << 6) | (s[j] & 0x3F);
    }
    if (good) {
      AppendCodePoint(r.text, cp);
    } else {
      // The bytes read so far form one maximal ill-formed part.
      MarkError(r, i);
      r.text.append(QChar(kReplacementChar));
    }
    // On a fault j stands on the byte that did not fit, which is then read afresh: E2 82 41 gives
    // one U+FFFD and "A". As j is at least i + 1, the loop always advances.
    i = j;
  }
  return r;
}

bool IsValidUtf8(QByteArrayView bytes) { return DecodeUtf8(bytes).ok; }

QByteArray EncodeUtf8(const QString& text) {
  QByteArray out;
  out.reserve(text.size());
  const qsizetype n = text.size();
  for (qsizetype i = 0; i < n; ++i) {
    char32_t cp = text.at(i).unicode();
    // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. A high surrogate at the end of the
    // text or without a low one after it falls through to the replacement.
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < n && text.at(i + 1).isLowSurrogate()) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (text.at(i + 1).unicode() - 0xDC00);
      ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      cp = kReplacementChar;
    }
    if (cp < 0x80) {
      out.append(static_cast<char>(cp));
    } else if (cp < 0x800) {
      out.append(static_cast<char>(0xC0 | (cp >> 6)));
      out.append(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      out.append(static_cast<char>(0xE0 | (cp >> 12)));
      out.append(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.append(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      out.append(static_cast<char>(0xF0 | (cp >> 18)));
      out.append(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      out.append(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.append(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }
  return out;
}

DecodeResult DecodeUtf16Le(QByteArrayView bytes) {
  DecodeResult r;
  const auto* s = reinterpret_cast<const uint8_t*>(bytes.data());
  const qsizetype units = bytes.size() / 2;
  r.text.resize(units);
  QChar* out = r.text.data();
  for (qsizetype i = 0; i < units; ++i) {
    out[i] = QChar(static_cast<char16_t>(s[2 * i] | (s[2 * i + 1] << 8)));
  }
  if (bytes.size() % 2 != 0) {
    // With 5 bytes, two units are decoded and the fault is reported at offset 4.
    MarkError(r, bytes.size() - 1);
    r.text.append(QChar(kReplacementChar));
  }
  return r;
}

QByteArray EncodeUtf16Le(const QString& text) {
  QByteArray out(text.size() * 2, Qt::Uninitialized);
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t u = text.at(i).unicode();
    // Writing the low byte first by hand keeps the result independent of the machine's byte order.
    // No byte order mark is added.
    out[2 * i] = static_cast<char>(u & 0xFF);
    out[2 * i + 1] = static_cast<char>(u >> 8);
  }
  return out;
}

DecodeResult DecodeCp936(QByteArrayView bytes) {
  DecodeResult r;
  Iconv conv(OpenCp936(false));
  if (!conv.valid()) {
    // No converter on this system: ASCII passes, everything else is marked.
    for (qsizetype i = 0; i < bytes.size(); ++i) {
      const auto b = static_cast<uint8_t>(bytes[i]);
      if (b < 0x80) {
        r.text.append(QChar(static_cast<char16_t>(b)));
      } else {
        MarkError(r, i);
        r.text.append(QChar(kReplacementChar));
      }
    }
    return r;
  }
  // Every byte gives at most one UTF-16 unit, so one buffer of twice the
  // input holds the whole result.
  std::vector<char> out(static_cast<size_t>(bytes.size()) * 2 + 4);
  // iconv takes a non-const pointer but does not write to its input.
  char* in = const_cast<char*>(bytes.data());
  size_t inLeft = static_cast<size_t>(bytes.size());
  char* outPtr = out.data();
  size_t outLeft = out.size();
  while (inLeft > 0) {
    // iconv advances the pointers and counts itself; any result but -1 means the whole input was
    // consumed.
    if (iconv(conv.get(), &in, &inLeft, &outPtr, &outLeft) != static_cast<size_t>(-1)) break;
    const int err = errno;
    if (err == E2BIG) break;  // cannot happen with the size above
    // iconv stops at the start of the faulty sequence, so the bytes left over give its offset.
    const qsizetype offset = bytes.size() - static_cast<qsizetype>(inLeft);
    MarkError(r, offset);
    if (outLeft < 2) break;
    *outPtr++ = static_cast<char>(kReplacementChar & 0xFF);
    *outPtr++ = static_cast<char>(kReplacementChar >> 8);
    outLeft -= 2;
    if (err != EILSEQ) break;  // EINVAL: a sequence cut off at the end
    ++in;                      // skip the offending byte, go on with the next
    --inLeft;
    // Puts the descriptor back into its initial state before converting resumes after the skipped
    // byte.
    iconv(conv.get(), nullptr, nullptr, nullptr, nullptr);
  }
  const DecodeResult units = DecodeUtf16Le(QByteArrayView(out.data(), outPtr - out.data()));
  r.text = units.text;
  return r;
}

EncodeResult EncodeCp936(const QString& text) {
  EncodeResult r;
  Iconv conv(OpenCp936(true));
  const QByteArray wide = EncodeUtf16Le(text);
  // Each failing character adds a '?', but only the first one sets the index.
  auto fail = [&r](qsizetype unitIndex) {
    if (r.ok) {
      r.ok = false;
      r.errorIndex = unitIndex;
    }
    r.bytes.append('?');
  };
  if (!conv.valid()) {
    for (qsizetype i = 0; i < text.size(); ++i) {
      const char16_t u = text.at(i).unicode();
      if (u < 0x80) {
        r.bytes.append(static_cast<char>(u));
      } else {
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) ++i;
        fail(i);
      }
    }
    return r;
  }
  // A character takes at most two bytes in code page 936.
  std::vector<char> out(static_cast<size_t>(wide.size()) + 4);
  char* in = const_cast<char*>(wide.data());
  size_t inLeft = static_cast<size_t>(wide.size());
  while (inLeft > 0) {
    // The buffer is reused from its start in every pass, since its contents are moved to the
    // result right after the call.
    char* outPtr = out.data();
    size_t outLeft = out.size();
    const size_t rc = iconv(conv.get(), &in, &inLeft, &outPtr, &outLeft);
    // errno is saved at once because the append below may allocate and change it.
    const int err = errno;
    // What was converted before the fault has to be stored first, or the '?' would land ahead of
    // it.
    r.bytes.append(out.data(), outPtr - out.data());
    if (rc != static_cast<size_t>(-1)) break;
    // The output was full but has just been emptied, so the next pass goes on from the same input
    // position.
    if (err == E2BIG) continue;
    // The character at `in` has no code-page 936 form (or is an unpaired
    // surrogate): write '?' and skip it, a surrogate pair as one.
    const qsizetype unit = (wide.size() - static_cast<qsizetype>(inLeft)) / 2;
    fail(unit);
    qsizetype skip = 1;
    // For "a", U+1F600, "b" the wide form has 8 bytes; the fault leaves 6, so the unit is (8 - 6)
    // / 2 = 1. Both surrogates are skipped and 2 bytes remain for "b".
    if (unit + 1 < text.size() && text.at(unit).isHighSurrogate() && text.at(unit + 1).isLowSurrogate()) skip = 2;
    // The minimum keeps the unsigned count of remaining bytes from wrapping below 0.
    const size_t skipBytes = std::min(inLeft, static_cast<size_t>(skip) * 2);
    in += skipBytes;
    inLeft -= skipBytes;
    iconv(conv.get(), nullptr, nullptr, nullptr, nullptr);
  }
  return r;
}

QString Utf8ToCString(QByteArrayView utf8) {
  const qsizetype nul = utf8.indexOf('\0');
  if (nul >= 0) utf8 = utf8.first(nul);
  DecodeResult r = DecodeUtf8(utf8);
  // One invalid byte drops the whole text instead of returning it with replacement characters.
  // Bytes after the first NUL are cut off beforehand and have no influence.
  if (!r.ok) return QString();
  return r.text;
}

// A NUL inside the text is encoded as a zero byte, so Utf8ToCString would return such a text only
// up to that point.
QByteArray CStringToUtf8(const QString& text) { return EncodeUtf8(text); }

}  // namespace platform
