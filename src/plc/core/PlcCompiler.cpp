/*
 * Turns a PLC program or value text into a string of four-digit hex words plus an aligned listing,
 * in one pass and with no state kept between calls. CompileFile checks the size, reads and decodes
 * the source, hands the text to CompileText and writes the image only when that succeeds.
 * CompileText cuts lines and words, applies the instruction and operand checks to the first two
 * words, then lets TranslateWord append the code of each word and advance the register counter.
 * The first bad word ends the run, and the failure result carries no partial image or listing.
 */
#include "plc/core/PlcCompiler.h"

#include "plc/core/InstructionTable.h"
#include "plc/core/ProgramText.h"
#include "platform/FileIo.h"
#include "platform/TextCodec.h"

#include <QFileInfo>
#include <QStringView>

#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

namespace plc {

namespace {

// Listing lines put the source text at this column when address and code
// are shorter.
constexpr qsizetype kListingColumn = 51;

bool IsFactory(CompileVariant v) { return v != CompileVariant::Program; }

// Accepts ASCII digits alone, unlike QChar::isDigit, because ReadNumber computes a digit's value
// by subtracting '0'.
bool IsDigit(QChar c) { return c.unicode() >= '0' && c.unicode() <= '9'; }

bool IsHexDigit(QChar c) {
  const char16_t u = c.unicode();
  return (u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F');
}

// Exactly four digits are required because the image has no separators: a word of three or five
// digits would shift every word after it.
bool IsHexWord(QStringView w) {
  if (w.size() != 4) return false;
  for (QChar c : w)
    if (!IsHexDigit(c)) return false;
  return true;
}

// A position past the end gives the null character, so a test such as At(w, 1) != u'L' also holds
// for the lone letter P, which then counts as a number word.
QChar At(QStringView w, qsizetype i) { return i < w.size() ? w[i] : QChar(); }

// The line's words: white space trimmed at both ends, then cut at each space
// with the white space after it. A tab inside the text stays in its word.
void SplitWords(QStringView line, std::vector<QStringView>& words) {
  // The words are views into the caller's text, which must outlive them. "AB", tab, "D1" stays one
  // word; with a space before the tab it gives two, since the cut comes at the space and the tab
  // after it is skipped.
  words.clear();
  qsizetype b = 0, e = line.size();
  while (b < e && line[b].isSpace()) ++b;
  while (e > b && line[e - 1].isSpace()) --e;
  while (b < e) {
    qsizetype sp = b;
    while (sp < e && line[sp] != u' ') ++sp;
    words.push_back(line.mid(b, sp - b));
    b = sp;
    while (b < e && line[b].isSpace()) ++b;
  }
}

// The number after a letter, read the C library's way: leading white space,
// an optional sign, digits up to the first other character; no digits give
// 0. Magnitudes that cannot be a 32-bit value are clamped just past that
// range, so callers see them as out of range.
int64_t ReadNumber(QStringView text) {
  qsizetype i = 0;
  while (i < text.size() && IsCSpace(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
  // Capping after each digit keeps the next v * 10 + 9 below 2^37, so a digit string of whatever
  // length cannot overflow the 64-bit total.
  constexpr int64_t kCap = int64_t{1} << 33;
  int64_t v = 0;
  for (; i < text.size() && IsDigit(text[i]); ++i) {
    v = v * 10 + (text[i].unicode() - '0');
    if (v > kCap) v = kCap;
  }
  return negative ? -v : v;
}

constexpr char16_t kLowerHex[] = u"0123456789abcdef";
constexpr char16_t kUpperHex[] = u"0123456789ABCDEF";

void AppendHex4(QString& out, uint16_t v, const char16_t* digits) {
  // The highest four bits come first and leading zeros are kept, so 10 becomes 000a and each call
  // adds exactly one image word.
  const QChar c[4] = {QChar(digits[(v >> 12) & 0xF]), QChar(digits[(v >> 8) & 0xF]), QChar(digits[(v >> 4) & 0xF]),
                      QChar(digits[v & 0xF])};
  out.append(c, 4);
}

void AppendDecimal4(QString& out, int v) {
  QString s = QString::number(v);
  for (qsizetype k = s.size(); k < 4; ++k) out.append(u'0');
  out.append(s);
}

struct Texts {
  QString zhPrefix, enPrefix;
};

Texts CheckTexts(CompileVariant v) {
  switch (v) {
    case CompileVariant::Program:
      return {QStringLiteral("第"), QStringLiteral("Parameter error in ")};
    case CompileVariant::FactoryPlcFile:
      return {QStringLiteral("内置PLC文件 第"), QStringLiteral("SPLC file parameter error in ")};
    case CompileVariant::FactoryValueFile:
      return {QStringLiteral("自定义出厂值文件 第"), QStringLiteral("Custom factory value file parameter error in ")};
  }
  return {};
}

// Builds a fresh result, so whatever was translated before the bad word is dropped. The Chinese
// text tells an instruction error from a data error; the English text is the same for both and
// relies on the quoted word.
CompileResult CheckFailure(CompileVariant v, CompileStatus status, int line, QStringView word) {
  CompileResult r;
  r.status = status;
  r.line = line;
  r.word = word.toString();
  const Texts t = CheckTexts(v);
  const QString n = QString::number(line);
  const QString what = status == CompileStatus::InstructionError ? QStringLiteral("功能码") : QStringLiteral("数据");
  r.message.zh = t.zhPrefix + n + QStringLiteral("行") + what + r.word + QStringLiteral("有错误,请修正后再编译！");
  r.message.en = t.enPrefix + n + QStringLiteral(" line:") + r.word + QStringLiteral(" compile after modification!");
  r.message.zhCaption = QStringLiteral("错误");
  return r;
}

CompileResult UnreadableFailure(CompileVariant v) {
  CompileResult r;
  r.status = CompileStatus::SourceUnreadable;
  r.message = SourceUnreadableMessage(v);
  return r;
}

// First letters of the operands the operand check accepts.
bool IsOperandLetter(QChar c, bool factory) {
  const char16_t u = c.unicode();
  return u == 'B' || u == 'D' || u == 'R' || u == 'N' || u == 'P' || u == 'L' || (factory && u == 'H');
}

// A first word that lets its line skip the operand check.
bool SkipsOperandCheck(QStringView first, bool factory) {
  const QChar c = first[0];
  const char16_t u = c.unicode();
  // The test looks at the letter alone, so a mnemonic that begins with one of these letters would
  // skip the operand check too; its operands are then judged only by TranslateWord.
  if (u == '#' || u == 'B' || u == 'D' || u == 'R' || u == 'N') return true;
  if (factory && u == 'H') return true;
  // Words beginning with PL or LD are treated as instructions rather than numbers, so their second
  // word is still checked.
  if (u == 'P') return At(first, 1) != u'L';
  if (u == 'L') return At(first, 1) != u'D';
  return false;
}

bool PassesOperandCheck(QStringView second, bool factory) {
  if (second[0] == u'#') return true;
  if (!IsOperandLetter(second[0], factory)) return false;
  // Only the characters are tested, not the form or range of the number: D, D-5 and D1/2 all pass.
  // ReadNumber later gives 0 for the first and stops at the slash in the last, reading 1.
  for (qsizetype i = 1; i < second.size(); ++i) {
    const QChar c = second[i];
    if (!(IsDigit(c) || c == u'-' || c == u'.' || c == u'/')) return false;
  }
  return true;
}

// Translates one word into `code`; false when it would not make whole image
// words. `commentStarts` is set when the word begins a comment.
bool TranslateWord(QStringView word, CompileVariant variant, int& counter, QString& address, QString& code,
                   bool& commentStarts) {
  // The table lookup must come before the letter tests, or a mnemonic starting with such a letter
  // would be read as a number. When a line holds several mnemonics, the address left for the
  // listing is that of the last one.
  if (const Instruction* ins = FindInstruction(word)) {
    address.clear();
    AppendDecimal4(address, counter);
    AppendHex4(code, ins->opcode, kUpperHex);
    ++counter;
    return true;
  }
  const char16_t first = word[0].unicode();
  if (first == '#') {
    commentStarts = true;
    return true;
  }
  // These letters win over plain hex: D012 is the decimal number 12 and is written as 000c, not as
  // the hex word d012.
  if (first == 'B' || first == 'D' || first == 'R' || first == 'N' || (first == 'P' && At(word, 1) != u'L')) {
    const int64_t v = ReadNumber(word.mid(1));
    // Negative values wrap by adding 65536: -1 gives ffff and -65536 gives 0000. Numbers capped by
    // ReadNumber also fall outside this range and are refused.
    if (v < -65536 || v > 65535) return false;
    AppendHex4(code, static_cast<uint16_t>(v < 0 ? v + 65536 : v), kLowerHex);
    ++counter;
    return true;
  }
  // In the factory PLC file an H operand passes the operand check but is not taken here; it falls
  // through to the last test and fails, as H is no hex digit.
  if (first == 'H' && variant == CompileVariant::FactoryValueFile) {
    const QStringView digits = word.mid(1);
    if (!IsHexWord(digits)) return false;
    for (QChar c : digits) code.append(c.toLower());
    ++counter;
    return true;
  }
  if (first == 'L' && At(word, 1) != u'D') {
    const int64_t v = ReadNumber(word.mid(1));
    if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) return false;
    // The low half goes first: L65538 is 00010002 in hex and is written as 0002 then 0001. It
    // fills two registers, so the counter moves by two.
    const uint32_t u = static_cast<uint32_t>(static_cast<int32_t>(v));
    AppendHex4(code, static_cast<uint16_t>(u & 0xFFFF), kLowerHex);
    AppendHex4(code, static_cast<uint16_t>(u >> 16), kLowerHex);
    counter += 2;
    return true;
  }
  // Any other word goes into the image as it stands, so it must be one word.
  if (!IsHexWord(word)) return false;
  code.append(word);
  ++counter;
  return true;
}

// Converts one character to one character, so the padding computed from the lengths of address and
// code stays right.
void AppendUpper(QString& out, QStringView text) {
  for (QChar c : text) out.append(c.toUpper());
}

}  // namespace

msg::Bilingual SourceUnreadableMessage(CompileVariant variant) {
  msg::Bilingual b;
  switch (variant) {
    case CompileVariant::Program:
      b.zh = QStringLiteral("请保存程序后再编译！");
      b.en = QStringLiteral("Compile after saving program!");
      break;
    case CompileVariant::FactoryPlcFile:
      b.zh = QStringLiteral("读取内置PLC文件失败！");
      b.en = QStringLiteral("Fail to read SPLC file!");
      break;
    case CompileVariant::FactoryValueFile:
      b.zh = QStringLiteral("读取自定义出厂值文件失败！");
      b.en = QStringLiteral("Fail to read Custom factory value file!");
      break;
  }
  return b;
}

// The start value reaches only the addresses in the listing; the image itself holds none, so
// whoever loads it must know this register for the variant.
int StartAddress(CompileVariant variant) { return variant == CompileVariant::FactoryValueFile ? 5501 : 3000; }

QString ImageFileName(CompileVariant variant) {
  switch (variant) {
    case CompileVariant::Program:
      return QStringLiteral("ServoPLC.hex");
    case CompileVariant::FactoryPlcFile:
      return QStringLiteral("ServoPLC1.hex");
    case CompileVariant::FactoryValueFile:
      return QStringLiteral("ServoPLC2.hex");
  }
  return {};
}

// The name is fixed for each variant, so two sources in one folder compiled as the same variant
// share one image file and the later compile replaces the earlier image.
QString ImagePathFor(const QString& sourcePath, CompileVariant variant) {
  return QFileInfo(sourcePath).absolutePath() + u'/' + ImageFileName(variant);
}

CompileResult CompileText(const QString& source, CompileVariant variant) {
  const bool factory = IsFactory(variant);
  const bool checkInstructions = variant != CompileVariant::FactoryValueFile;
  const QStringView text(source);

  int counter = StartAddress(variant);
  int lineNumber = 0;
  QString address, image, listing, code;
  std::vector<QStringView> words;

  qsizetype pos = 0;
  const qsizetype n = text.size();
  while (pos < n) {
    while (pos < n && IsCrLf(text[pos])) ++pos;
    if (pos >= n) break;
    qsizetype end = pos;
    while (end < n && !IsCrLf(text[end])) ++end;
    const QStringView line = text.mid(pos, end - pos);
    pos = end;
    // A line of only spaces or tabs is counted here before it is skipped, while an empty line is
    // swallowed with the line ends and gets no number. Reported line numbers can therefore be
    // lower than those in an editor.
    ++lineNumber;

    SplitWords(line, words);
    if (words.empty()) continue;

    const QStringView first = words[0];
    if (checkInstructions && first[0] != u'#' && !FindInstruction(first))
      return CheckFailure(variant, CompileStatus::InstructionError, lineNumber, first);
    // Only the second word is checked here. A mnemonic followed by 1234 is refused, but 1234 as a
    // third word goes straight to TranslateWord, which takes it as four hex digits.
    if (!SkipsOperandCheck(first, factory) && words.size() > 1 && !PassesOperandCheck(words[1], factory))
      return CheckFailure(variant, CompileStatus::DataError, lineNumber, words[1]);

    code.clear();
    for (QStringView w : words) {
      bool comment = false;
      if (!TranslateWord(w, variant, counter, address, code, comment))
        return CheckFailure(variant, CompileStatus::DataError, lineNumber, w);
      if (comment) break;
    }
    // A line that holds only a comment adds nothing to the image or the listing, though its number
    // has been used.
    if (code.isEmpty()) continue;

    // The image keeps the case TranslateWord chose, upper for opcodes and lower for numbers; only
    // the listing is upper-cased.
    image.append(code);
    AppendUpper(listing, address);
    AppendUpper(listing, code);
    // A 4-character address and 8 characters of code get 39 spaces. When the two already fill 51
    // characters or more, the source text follows with no space.
    for (qsizetype k = address.size() + code.size(); k < kListingColumn; ++k) listing.append(u' ');
    AppendUpper(listing, line);
    listing.append(QStringLiteral("\r\n"));
  }

  CompileResult r;
  r.image = std::move(image);
  r.listing = std::move(listing);
  return r;
}

CompileResult CompileFile(const QString& sourcePath, CompileVariant variant) {
  if (sourcePath.isEmpty()) return UnreadableFailure(variant);
  const QFileInfo info(sourcePath);
  // The size is tested before loading so that an oversized file gets its own message; a failure of
  // the read below, which is given the same limit, is reported as unreadable.
  if (info.isFile() && static_cast<std::size_t>(info.size()) > kMaxSourceBytes) {
    CompileResult r;
    r.status = CompileStatus::SourceTooLarge;
    r.message.zh = QStringLiteral("源文件过大,无法编译！");
    r.message.en = QStringLiteral("The source file is too large to compile!");
    return r;
  }
  QByteArray bytes;
  if (platform::ReadWholeFile(sourcePath, bytes, kMaxSourceBytes) != platform::FileReadStatus::Ok)
    return UnreadableFailure(variant);

  CompileResult r = CompileText(platform::DecodeCp936(bytes).text, variant);
  if (!r.ok()) return r;

  const QString path = ImagePathFor(sourcePath, variant);
  QString error;
  // The image consists of hex digits alone, so Latin-1 stores one byte per character. A failed
  // write returns a new result without the image and listing already built.
  if (!platform::WriteFileAtomically(path, r.image.toLatin1(), &error)) {
    CompileResult f;
    f.status = CompileStatus::ImageWriteFailed;
    f.detail = error;
    f.message.zh = QStringLiteral("编译文件写入失败！\n") + path;
    f.message.en = QStringLiteral("Failed to write the compiled file!\n") + path;
    f.message.zhCaption = QStringLiteral("错误");
    return f;
  }
  // Set only after the write succeeded, so a path in the result means that the image file is in
  // place.
  r.imagePath = path;
  return r;
}

void ReportCompileFailure(uint8_t language, const CompileResult& result) {
  if (result.ok()) return;
  msg::Say(language, result.message);
}

}  // namespace plc
