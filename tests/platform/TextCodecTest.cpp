/*
 * Checks the conversions between QString and bytes in UTF-8, UTF-16LE and code page 936, with
 * chosen edge cases and a sweep over the double-byte codes. The decoders put U+FFFD in place of
 * bad bytes, go on, and report the first bad offset with ok false; Utf8ToCString returns an empty
 * string instead. EncodeCp936 writes '?' and reports the position, while EncodeUtf8 substitutes
 * without a report. Valid cases run in both directions, so encoding must restore the exact bytes.
 */
#include "platform/TextCodec.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace platform;

namespace {

// Takes ints so that values above 0x7F can be listed without a narrowing error where char is
// signed. Zero bytes are kept, which a plain C string would not allow.
QByteArray Octets(std::initializer_list<int> v) {
  QByteArray out;
  for (int b : v) out.append(static_cast<char>(b));
  return out;
}

// Built unit by unit: QString::fromUtf16 would drop a leading U+FEFF.
QString U(const char16_t* s) {
  // Counts up to the terminating zero, so U+0000 cannot be passed this way; the case that needs it
  // appends QChar(0) itself.
  qsizetype n = 0;
  while (s[n]) ++n;
  return QString(reinterpret_cast<const QChar*>(s), n);
}

std::string Hex(const QByteArray& b) { return b.toHex(' ').toStdString(); }

// ---- UTF-8 -----------------------------------------------------------------

TEST(Utf8, ValidTextDecodesAndEncodesBack) {
  // Most cases sit on the edges of a sequence length: C2 80 is the lowest two-byte code, and DF BF
  // the highest, (0x1F << 6) | 0x3F = 0x7FF.
  struct Case {
    QByteArray bytes;
    QString text;
  } cases[] = {
      {Octets({}), QString()},
      {Octets({'A', 'b', 0}), QString(QStringLiteral("Ab")) + QChar(0)},
      {Octets({0xC2, 0x80}), U(u"\u0080")},
      {Octets({0xDF, 0xBF}), U(u"\u07FF")},
      {Octets({0xE0, 0xA0, 0x80}), U(u"\u0800")},
      {Octets({0xE4, 0xBD, 0xA0, 0xE5, 0xA5, 0xBD}), U(u"你好")},
      {Octets({0xEF, 0xBB, 0xBF, 'x'}), U(u"\uFEFFx")},  // a BOM is content here
      {Octets({0xEF, 0xBF, 0xBD}), U(u"\uFFFD")},
      {Octets({0xF0, 0x90, 0x80, 0x80}), U(u"\U00010000")},
      {Octets({0xF0, 0x9F, 0x98, 0x80}), U(u"\U0001F600")},
      {Octets({0xF4, 0x8F, 0xBF, 0xBF}), U(u"\U0010FFFF")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Hex(c.bytes));
    const DecodeResult r = DecodeUtf8(c.bytes);
    // EF BF BD is a valid U+FFFD and decodes with ok true, so only ok tells a replacement from a
    // real character, not a search of the text.
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.errorOffset, -1);
    EXPECT_EQ(r.text, c.text);
    EXPECT_TRUE(IsValidUtf8(c.bytes));
    EXPECT_EQ(EncodeUtf8(c.text), c.bytes);
  }
}

TEST(Utf8, InvalidSequencesAreReplacedAndReported) {
  // The number of U+FFFD depends on how far a sequence was still possible. E4 BD is a good
  // beginning, so the cut-off pair becomes one. After E0 the byte 80 is not allowed, so E0 is
  // replaced alone and each 80 again as a stray. The offset names the start of the bad sequence,
  // not the byte where it broke.
  struct Case {
    QByteArray bytes;
    QString text;
    qsizetype errorOffset;
  } cases[] = {
      {Octets({0x80}), U(u"\uFFFD"), 0},                                  // stray continuation
      {Octets({'a', 0xBF, 'b'}), U(u"a\uFFFDb"), 1},
      {Octets({0xC0, 0x80}), U(u"\uFFFD\uFFFD"), 0},                      // overlong NUL
      {Octets({0xC1, 0xBF}), U(u"\uFFFD\uFFFD"), 0},
      {Octets({0xE0, 0x80, 0x80}), U(u"\uFFFD\uFFFD\uFFFD"), 0},          // overlong 3-byte
      {Octets({0xED, 0xA0, 0x80}), U(u"\uFFFD\uFFFD\uFFFD"), 0},          // surrogate D800
      {Octets({0xF0, 0x80, 0x80, 0x80}), U(u"\uFFFD\uFFFD\uFFFD\uFFFD"), 0},
      {Octets({0xF4, 0x90, 0x80, 0x80}), U(u"\uFFFD\uFFFD\uFFFD\uFFFD"), 0},  // above U+10FFFF
      {Octets({0xF5, 0x80}), U(u"\uFFFD\uFFFD"), 0},
      {Octets({0xFE, 0xFF}), U(u"\uFFFD\uFFFD"), 0},
      {Octets({'x', 0xE4, 0xBD}), U(u"x\uFFFD"), 1},                      // cut off at the end: one U+FFFD
      {Octets({0xE4, 0xBD, 'y'}), U(u"\uFFFDy"), 0},                      // cut short before ASCII
      {Octets({0xF0, 0x9F, 0x98}), U(u"\uFFFD"), 0},
      {Octets({'o', 'k', 0xE4, 0xBD, 0xA0, 0xFF}), U(u"ok你\uFFFD"), 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Hex(c.bytes));
    const DecodeResult r = DecodeUtf8(c.bytes);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.errorOffset, c.errorOffset);
    EXPECT_EQ(r.text, c.text);
    EXPECT_FALSE(IsValidUtf8(c.bytes));
  }
}

TEST(Utf8, UnpairedSurrogatesEncodeAsReplacementCharacter) {
  QString lone = QStringLiteral("a");
  lone.append(QChar(0xD800));
  // Keeps the two surrogates apart; side by side, D800 DC00 would be a valid pair for U+10000.
  lone.append(QChar('b'));
  lone.append(QChar(0xDC00));
  EXPECT_EQ(EncodeUtf8(lone), Octets({'a', 0xEF, 0xBF, 0xBD, 'b', 0xEF, 0xBF, 0xBD}));
}

TEST(Utf8ToCString, ValidTextOnlyElseEmpty) {
  // An empty result can mean empty or invalid input. Only bytes before the first NUL are judged,
  // which is why FF behind it does no harm.
  struct Case {
    QByteArray bytes;
    QString text;
  } cases[] = {
      {Octets({}), QString()},
      {QByteArray("登录失败"), U(u"登录失败")},
      {QByteArray("user not found"), U(u"user not found")},
      {Octets({'o', 'k', 0xC3}), QString()},               // cut off: empty, not "ok"
      {Octets({0xC4, 0xE3, 0xBA, 0xC3}), QString()},       // GBK bytes are not UTF-8
      {Octets({'a', 'b', 0, 0xFF}), U(u"ab")},             // ends at the first NUL
      {Octets({0xF0, 0x9F, 0x98, 0x80}), U(u"\U0001F600")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Hex(c.bytes));
    EXPECT_EQ(Utf8ToCString(c.bytes), c.text);
  }
  EXPECT_EQ(CStringToUtf8(U(u"端口1")), QByteArray("端口1"));
  EXPECT_TRUE(CStringToUtf8(QString()).isEmpty());
}

// ---- UTF-16LE ----------------------------------------------------------------

TEST(Utf16Le, UnitsRoundTripVerbatim) {
  QString text = U(u"A你\U0001F600");
  text.append(QChar(0xDC00));  // unpaired surrogate survives
  const QByteArray bytes = EncodeUtf16Le(text);
  // U+1F600 becomes the pair D83D DE00, each unit stored low byte first, and no byte order mark is
  // added.
  EXPECT_EQ(bytes, Octets({0x41, 0x00, 0x60, 0x4F, 0x3D, 0xD8, 0x00, 0xDE, 0x00, 0xDC}));
  const DecodeResult r = DecodeUtf16Le(bytes);
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.text, text);
}

TEST(Utf16Le, OddByteCountIsReported) {
  // The first two bytes form "A"; the one left over at offset 2 becomes a single U+FFFD.
  const DecodeResult r = DecodeUtf16Le(Octets({0x41, 0x00, 0x42}));
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.errorOffset, 2);
  EXPECT_EQ(r.text, U(u"A\uFFFD"));
}

// ---- Code page 936 -------------------------------------------------------------

TEST(Cp936, DecodesGbkText) {
  struct Case {
    QByteArray bytes;
    QString text;
  } cases[] = {
      {Octets({}), QString()},
      {QByteArray("COM1"), U(u"COM1")},
      {Octets({0xC4, 0xE3, 0xBA, 0xC3}), U(u"你好")},
      {Octets({0xB9, 0xA4, 0xB3, 0xCC, 0xCE, 0xC4, 0xBC, 0xFE}), U(u"工程文件")},
      {Octets({0x80}), U(u"\u20AC")},                         // the euro sign of code page 936
      {Octets({0x81, 0x40}), U(u"\u4E02")},                   // GBK extension area
      {Octets({'a', 0xCB, 0xC5, 0xB7, 0xFE, 'b'}), U(u"a伺服b")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Hex(c.bytes));
    const DecodeResult r = DecodeCp936(c.bytes);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.text, c.text);
    const EncodeResult e = EncodeCp936(c.text);
    EXPECT_TRUE(e.ok);
    EXPECT_EQ(e.bytes, c.bytes);
  }
}

TEST(Cp936, InvalidBytesAreReplacedAndDecodingGoesOn) {
  // Only the lead byte is replaced when its trail byte does not fit, and decoding resumes at that
  // trail byte, so ordinary text after an error is not swallowed.
  struct Case {
    QByteArray bytes;
    QString text;
    qsizetype errorOffset;
  } cases[] = {
      {Octets({0xFF}), U(u"\uFFFD"), 0},
      {Octets({'a', 0xFF, 'b'}), U(u"a\uFFFDb"), 1},
      {Octets({0x81, 0x20}), U(u"\uFFFD "), 0},         // bad trail byte: the space is kept
      {Octets({'x', 0xC4}), U(u"x\uFFFD"), 1},          // lead byte cut off at the end
      {Octets({0xC4, 0xE3, 0xFF, 0xBA, 0xC3}), U(u"你\uFFFD好"), 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Hex(c.bytes));
    const DecodeResult r = DecodeCp936(c.bytes);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.errorOffset, c.errorOffset);
    EXPECT_EQ(r.text, c.text);
  }
}

TEST(Cp936, CharactersWithoutCodeBecomeQuestionMarks) {
  // The index counts units of the source text, not output bytes: the Thai letter is at 1 although
  // two bytes precede its '?'. A surrogate pair gives one '?', not two.
  struct Case {
    QString text;
    QByteArray bytes;
    qsizetype errorIndex;
  } cases[] = {
      {U(u"a\U0001F600b"), QByteArray("a?b"), 1},            // outside the basic plane: one '?'
      {U(u"\uD55C\uAE00"), QByteArray("??"), 0},            // Hangul syllables
      {U(u"你\u0E01"), Octets({0xC4, 0xE3, '?'}), 1},             // Thai
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.toStdString());
    const EncodeResult e = EncodeCp936(c.text);
    EXPECT_FALSE(e.ok);
    EXPECT_EQ(e.errorIndex, c.errorIndex);
    EXPECT_EQ(e.bytes, c.bytes);
  }
  QString lone = QStringLiteral("x");
  lone.append(QChar(0xD800));
  const EncodeResult e = EncodeCp936(lone);
  EXPECT_FALSE(e.ok);
  EXPECT_EQ(e.bytes, QByteArray("x?"));
}

TEST(Cp936, EveryDoubleByteCodeDecodesWithoutCrashAndRoundTripsWhenValid) {
  // The whole two-byte space: valid codes must encode back to themselves.
  int valid = 0;
  for (int lead = 0x81; lead <= 0xFE; ++lead) {
    for (int trail = 0x40; trail <= 0xFE; ++trail) {
      const QByteArray bytes = Octets({lead, trail});
      const DecodeResult r = DecodeCp936(bytes);
      // Unassigned pairs are skipped only after decoding, so the decoder still has to survive each
      // of the 126 * 191 = 24066 combinations.
      if (!r.ok || r.text.size() != 1) continue;
      ++valid;
      const EncodeResult e = EncodeCp936(r.text);
      ASSERT_TRUE(e.ok) << Hex(bytes);
      ASSERT_EQ(e.bytes, bytes) << Hex(bytes);
    }
  }
  // Without this count, a decoder that rejected every pair would pass, since the loop would then
  // check nothing.
  EXPECT_GT(valid, 21000);  // GBK defines 21886 two-byte codes
}

}  // namespace
