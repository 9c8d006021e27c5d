/*
 * Holds ini text as a list of lines, so comments and lines it cannot interpret survive an edit.
 * Parse decodes bytes into lines, and each lookup classifies them afresh, so there is no index to
 * keep in step with edits. ToBytes joins the lines again as UTF-8. At file level, each read loads
 * the whole file anew, and each write runs load, edit and replace under one process-wide mutex.
 */
#include "platform/IniFile.h"

#include "platform/TextCodec.h"

#include <cstdint>
#include <mutex>

namespace platform {

namespace {

bool IsBlank(QChar c) {
  const char16_t u = c.unicode();
  return u == u' ' || u == u'\t' || u == u'\r' || u == u'\v' || u == u'\f' || u == 0x1A;
}

QStringView Trimmed(QStringView s) {
  qsizetype b = 0, e = s.size();
  while (b < e && IsBlank(s[b])) ++b;
  while (e > b && IsBlank(s[e - 1])) --e;
  return s.sliced(b, e - b);
}

bool SameName(QStringView a, QStringView b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

enum class LineKind { Other, Section, Key };

// The views point into the string given to Classify and hold only while it lives unchanged.
struct LineInfo {
  LineKind kind = LineKind::Other;
  QStringView name;
  QStringView value;      // keys: the value, blanks and quotes removed
  qsizetype valueAt = 0;  // keys: where the written value starts (after '=' and blanks)
};

// For the line Key = "a b" the name is Key, valueAt is 6 (the opening quote) and value is a b
// without the quotes. Comments, blank lines and lines without a name before "=" stay Other.
LineInfo Classify(const QString& line) {
  LineInfo info;
  // An overlong line is invisible to lookups but stays in the document and is written back.
  if (line.size() > IniDocument::kMaxLineLength) return info;
  const QStringView t = Trimmed(line);
  if (t.isEmpty() || t.front() == u';') return info;
  if (t.front() == u'[') {
    const QStringView inner = t.sliced(1);
    // The last bracket closes the name, so [a]b] names a]b; without one, the rest of the line is
    // the name.
    const qsizetype close = inner.lastIndexOf(u']');
    info.kind = LineKind::Section;
    info.name = Trimmed(close >= 0 ? inner.first(close) : inner);
    return info;
  }
  const qsizetype eq = line.indexOf(u'=');
  if (eq < 0) return info;
  const QStringView name = Trimmed(QStringView(line).first(eq));
  if (name.isEmpty()) return info;
  info.kind = LineKind::Key;
  info.name = name;
  qsizetype v = eq + 1;
  while (v < line.size() && IsBlank(line[v])) ++v;
  info.valueAt = v;
  QStringView value = Trimmed(QStringView(line).sliced(v));
  // The size test keeps a lone quote from counting as both ends. Only one matching pair goes, and
  // blanks inside it stay.
  if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front()) {
    value = value.sliced(1, value.size() - 2);
  }
  info.value = value;
  return info;
}

bool HasLineBreak(const QString& s) { return s.contains(u'\n') || s.contains(u'\r'); }

DecodeResult DecodeUtf16Be(QByteArrayView bytes) {
  QByteArray swapped(bytes.size(), Qt::Uninitialized);
  for (qsizetype i = 0; i + 1 < bytes.size(); i += 2) {
    swapped[i] = bytes[i + 1];
    swapped[i + 1] = bytes[i];
  }
  // The loop leaves out an unpaired last byte; without this copy it would be uninitialized memory.
  if (bytes.size() % 2) swapped[bytes.size() - 1] = bytes[bytes.size() - 1];
  return DecodeUtf16Le(swapped);
}

// Serialises read-modify-write cycles of every ini file in this process.
std::mutex& WriteMutex() {
  static std::mutex m;
  return m;
}

}  // namespace

// Reads an optional sign and the digits up to the first other character: "12abc" gives 12, "abc"
// gives 0.
int ParseProfileInt(QStringView text) {
  const QStringView t = Trimmed(text);
  qsizetype i = 0;
  bool negative = false;
  if (i < t.size() && (t[i] == u'+' || t[i] == u'-')) {
    negative = t[i] == u'-';
    ++i;
  }
  uint32_t value = 0;  // wraps modulo 2^32, as stored files expect
  for (; i < t.size() && t[i] >= u'0' && t[i] <= u'9'; ++i) {
    value = value * 10u + static_cast<uint32_t>(t[i].unicode() - u'0');
  }
  // Unsigned arithmetic keeps overflow defined: "4294967295" comes out as -1, and for "-5" the
  // wrapped 4294967291 converts to -5.
  if (negative) value = 0u - value;
  return static_cast<int32_t>(value);
}

// ---- IniDocument -----------------------------------------------------------

IniDocument IniDocument::Parse(QByteArrayView bytes) {
  IniDocument doc;
  QString text;
  if (bytes.startsWith("\xEF\xBB\xBF")) {
    doc.utf8Bom_ = true;
    text = DecodeUtf8(bytes.sliced(3)).text;
  } else if (bytes.startsWith("\xFF\xFE")) {
    text = DecodeUtf16Le(bytes.sliced(2)).text;
  } else if (bytes.startsWith("\xFE\xFF")) {
    text = DecodeUtf16Be(bytes.sliced(2)).text;
  } else {
    // Without a mark the bytes count as UTF-8 if they decode without error; otherwise the same
    // bytes are decoded again as code page 936.
    DecodeResult r = DecodeUtf8(bytes);
    text = r.ok ? std::move(r.text) : DecodeCp936(bytes).text;
  }
  // A byte-order mark repeated after the first one is not content either.
  qsizetype start = 0;
  while (start < text.size() && text[start] == QChar(0xFEFF)) ++start;

  // The first line's ending decides for the whole document, so mixed endings are written back as
  // one kind.
  const qsizetype firstLf = text.indexOf(u'\n', start);
  if (firstLf > start && text[firstLf - 1] == u'\r') doc.eol_ = QStringLiteral("\r\n");

  qsizetype pos = start;
  while (pos < text.size()) {
    qsizetype lf = text.indexOf(u'\n', pos);
    const qsizetype next = lf < 0 ? text.size() : lf + 1;
    if (lf < 0) lf = text.size();
    qsizetype end = lf;
    while (end > pos && text[end - 1] == u'\r') --end;
    doc.lines_.append(text.sliced(pos, end - pos));
    pos = next;
  }
  return doc;
}

// Names compare without regard to case or outer blanks, and the first match wins: lookups do not
// consult a later section of the same name.
qsizetype IniDocument::FindSection(const QString& section) const {
  const QStringView want = Trimmed(section);
  for (qsizetype i = 0; i < lines_.size(); ++i) {
    const LineInfo info = Classify(lines_[i]);
    if (info.kind == LineKind::Section && SameName(info.name, want)) return i;
  }
  return -1;
}

qsizetype IniDocument::SectionEnd(qsizetype header) const {
  for (qsizetype i = header + 1; i < lines_.size(); ++i) {
    if (Classify(lines_[i]).kind == LineKind::Section) return i;
  }
  return lines_.size();
}

qsizetype IniDocument::FindKey(qsizetype header, const QString& key) const {
  const QStringView want = Trimmed(key);
  const qsizetype end = SectionEnd(header);
  for (qsizetype i = header + 1; i < end; ++i) {
    const LineInfo info = Classify(lines_[i]);
    if (info.kind == LineKind::Key && SameName(info.name, want)) return i;
  }
  return -1;
}

// Keeps an absent key apart from an empty one: "k=" gives an empty string, a missing k gives
// nullopt.
std::optional<QString> IniDocument::Find(const QString& section, const QString& key) const {
  const qsizetype header = FindSection(section);
  if (header < 0) return std::nullopt;
  const qsizetype line = FindKey(header, key);
  if (line < 0) return std::nullopt;
  return Classify(lines_[line]).value.toString();
}

QString IniDocument::GetString(const QString& section, const QString& key, const QString& def) const {
  if (auto v = Find(section, key)) return *v;
  qsizetype n = def.size();
  while (n > 0 && def[n - 1] == u' ') --n;
  return def.first(n);
}

// An empty value counts as missing here, but text without leading digits, such as "abc", gives 0
// rather than def.
int IniDocument::GetInt(const QString& section, const QString& key, int def) const {
  const auto v = Find(section, key);
  if (!v || v->isEmpty()) return def;
  return ParseProfileInt(*v);
}

QStringList IniDocument::SectionNames() const {
  QStringList names;
  for (const QString& line : lines_) {
    const LineInfo info = Classify(line);
    if (info.kind != LineKind::Section) continue;
    bool seen = false;
    for (const QString& n : names) seen = seen || SameName(n, info.name);
    if (!seen) names.append(info.name.toString());
  }
  return names;
}

QStringList IniDocument::KeyNames(const QString& section) const {
  QStringList names;
  const qsizetype header = FindSection(section);
  if (header < 0) return names;
  const qsizetype end = SectionEnd(header);
  for (qsizetype i = header + 1; i < end; ++i) {
    const LineInfo info = Classify(lines_[i]);
    if (info.kind != LineKind::Key) continue;
    bool seen = false;
    for (const QString& n : names) seen = seen || SameName(n, info.name);
    if (!seen) names.append(info.name.toString());
  }
  return names;
}

// The two characters taken off the limit are the brackets: the longest allowed name gives a header
// one short of kMaxLineLength.
bool IniDocument::IsValidSectionName(const QString& section) {
  const QStringView t = Trimmed(section);
  return !t.isEmpty() && !HasLineBreak(section) && t.size() < kMaxLineLength - 2;
}

// A leading "[" or ";" would make Classify take the line for a header or a comment, and an "="
// would end the name early.
bool IniDocument::IsValidKeyName(const QString& key) {
  const QStringView t = Trimmed(key);
  return !t.isEmpty() && !HasLineBreak(key) && !key.contains(u'=') && t.front() != u'[' && t.front() != u';' &&
         t.size() < kMaxLineLength;
}

bool IniDocument::IsValidValue(const QString& value) {
  return !HasLineBreak(value) && value.size() < kMaxLineLength;
}

bool IniDocument::SetString(const QString& section, const QString& key, const QString& value) {
  if (!IsValidSectionName(section) || !IsValidKeyName(key) || !IsValidValue(value)) return false;
  const QString sectionName = Trimmed(section).toString();
  const QString keyName = Trimmed(key).toString();
  const qsizetype header = FindSection(sectionName);
  if (header < 0) {
    if (!lines_.isEmpty() && !Trimmed(lines_.last()).isEmpty()) lines_.append(QString());
    lines_.append(QLatin1Char('[') + sectionName + QLatin1Char(']'));
    lines_.append(keyName + QLatin1Char('=') + value);
    return true;
  }
  const qsizetype line = FindKey(header, keyName);
  if (line >= 0) {
    const QString& old = lines_[line];
    // Everything before the old value stays, spelling and spacing included: Key = "x" set to y
    // becomes Key = y, the old quotes going with the value.
    const QString replaced = old.first(Classify(old).valueAt) + value;
    if (replaced.size() >= kMaxLineLength) return false;  // would no longer read back
    lines_[line] = replaced;
    return true;
  }
  // The new key goes after the last key, above trailing blanks and comments, or right below the
  // header if there is none. With the header at 0, keys at 1 and 2 and a blank line at 3, it lands
  // at 3.
  qsizetype insertAt = header + 1;
  const qsizetype end = SectionEnd(header);
  for (qsizetype i = header + 1; i < end; ++i) {
    if (Classify(lines_[i]).kind == LineKind::Key) insertAt = i + 1;
  }
  lines_.insert(insertAt, keyName + QLatin1Char('=') + value);
  return true;
}

bool IniDocument::RemoveKey(const QString& section, const QString& key) {
  const qsizetype header = FindSection(section);
  if (header < 0) return false;
  const qsizetype line = FindKey(header, key);
  if (line < 0) return false;
  lines_.removeAt(line);
  return true;
}

// Removes all sections of this name, comments inside them included. The search starts over each
// time because removal shifts the indexes.
bool IniDocument::RemoveSection(const QString& section) {
  bool removed = false;
  for (qsizetype header = FindSection(section); header >= 0; header = FindSection(section)) {
    const qsizetype end = SectionEnd(header);
    lines_.remove(header, end - header);
    removed = true;
  }
  return removed;
}

// Each line gets the line break, the last one too. Only a UTF-8 mark is written again; other input
// encodings come out as unmarked UTF-8.
QByteArray IniDocument::ToBytes() const {
  QString text;
  for (const QString& line : lines_) {
    text += line;
    text += eol_;
  }
  QByteArray out = utf8Bom_ ? QByteArray("\xEF\xBB\xBF") : QByteArray();
  out += EncodeUtf8(text);
  return out;
}

// ---- IniFile ---------------------------------------------------------------

IniFile::IniFile(QString path) : path_(std::move(path)) {}

// Any status but Ok leaves doc empty, which makes the getters below fall back to their defaults.
FileReadStatus IniFile::Load(IniDocument& doc, QString* error) const {
  QByteArray bytes;
  const FileReadStatus status = ReadWholeFile(path_, bytes, kMaxFileBytes, error);
  doc = status == FileReadStatus::Ok ? IniDocument::Parse(bytes) : IniDocument();
  return status;
}

QString IniFile::GetString(const QString& section, const QString& key, const QString& def) const {
  IniDocument doc;
  Load(doc);
  return doc.GetString(section, key, def);
}

int IniFile::GetInt(const QString& section, const QString& key, int def) const {
  IniDocument doc;
  Load(doc);
  return doc.GetInt(section, key, def);
}

QStringList IniFile::SectionNames() const {
  IniDocument doc;
  Load(doc);
  return doc.SectionNames();
}

QStringList IniFile::KeyNames(const QString& section) const {
  IniDocument doc;
  Load(doc);
  return doc.KeyNames(section);
}

// The lock spans load and write, so a concurrent update in this process is not lost. It is not
// recursive: edit must not call Update or a method that does.
bool IniFile::Update(const std::function<bool(IniDocument&)>& edit, QString* error) {
  std::lock_guard<std::mutex> lock(WriteMutex());
  IniDocument doc;
  // Stopping here keeps a file that could not be read from being overwritten; any other status
  // short of Ok goes on with an empty document.
  if (Load(doc, error) == FileReadStatus::Failed) return false;
  // An edit that returns false has nothing to write, which counts as success.
  if (!edit(doc)) return true;
  return WriteFileAtomically(path_, doc.ToBytes(), error);
}

bool IniFile::WriteString(const QString& section, const QString& key, const QString& value, QString* error) {
  if (!IniDocument::IsValidSectionName(section) || !IniDocument::IsValidKeyName(key) ||
      !IniDocument::IsValidValue(value)) {
    if (error) *error = QStringLiteral("section, key or value cannot be written to an ini file");
    return false;
  }
  // Update returns true when the edit declines, so the refusal is carried out separately.
  bool refused = false;
  const bool ok = Update(
      [&](IniDocument& doc) {
        refused = !doc.SetString(section, key, value);
        return !refused;
      },
      error);
  if (refused && error) *error = QStringLiteral("the line for this key would be too long");
  return ok && !refused;
}

bool IniFile::WriteInt(const QString& section, const QString& key, int value, QString* error) {
  return WriteString(section, key, QString::number(value), error);
}

// Succeeds without writing when the key is not there.
bool IniFile::DeleteKey(const QString& section, const QString& key, QString* error) {
  return Update([&](IniDocument& doc) { return doc.RemoveKey(section, key); }, error);
}

bool IniFile::DeleteSection(const QString& section, QString* error) {
  return Update([&](IniDocument& doc) { return doc.RemoveSection(section); }, error);
}

}  // namespace platform
