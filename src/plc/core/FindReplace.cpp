#include "plc/core/FindReplace.h"

#include <algorithm>

namespace plc {

namespace {

bool IsWordBorder(QChar c) { return c == u'\n' || c == u'\r' || c == u' '; }

// The find text as compared: lower-cased once unless case matters.
QString Needle(QStringView what, bool matchCase) {
  QString n = what.toString();
  if (!matchCase)
    for (QChar& c : n) c = c.toLower();
  return n;
}

bool EqualAt(QStringView text, qsizetype p, QStringView needle, bool matchCase) {
  if (p < 0 || p + needle.size() > text.size()) return false;
  for (qsizetype i = 0; i < needle.size(); ++i) {
    const QChar c = matchCase ? text[p + i] : text[p + i].toLower();
    if (c != needle[i]) return false;
  }
  return true;
}

// Whether a match at `p` counts. `before` is the character in front of it
// (null at the start of the text), which the caller supplies because after
// a replacement it may come from the inserted text.
bool Counts(QStringView text, qsizetype p, qsizetype length, QChar before, bool atStart, bool wholeWord) {
  if (!wholeWord) return true;
  if (!atStart && !IsWordBorder(before)) return false;
  const qsizetype after = p + length;
  return after >= text.size() || IsWordBorder(text[after]);
}

// Searches down from `from` in `text`; the character before `from` is
// `beforeFrom` (none when `fromAtStart`).
qsizetype SearchDown(QStringView text, qsizetype from, QStringView needle, const FindOptions& o, QChar beforeFrom,
                     bool fromAtStart) {
  for (qsizetype p = std::max<qsizetype>(from, 0); p < text.size(); ++p) {
    if (!EqualAt(text, p, needle, o.matchCase)) continue;
    const bool atStart = p == from ? fromAtStart : false;
    const QChar before = p == from ? beforeFrom : text[p - 1];
    if (Counts(text, p, needle.size(), before, atStart, o.wholeWord)) return p;
  }
  return -1;
}

}  // namespace

qsizetype FindText(QStringView text, qsizetype start, QStringView what, const FindOptions& options) {
  if (what.isEmpty()) return -1;
  const QString needle = Needle(what, options.matchCase);
  if (options.down) {
    if (start < 0) start = 0;
    return SearchDown(text, start, needle, options, start > 0 && start <= text.size() ? text[start - 1] : QChar(),
                      start == 0);
  }
  for (qsizetype p = std::min(start, text.size() - 1); p >= 0; --p) {
    if (!EqualAt(text, p, needle, options.matchCase)) continue;
    if (Counts(text, p, needle.size(), p > 0 ? text[p - 1] : QChar(), p == 0, options.wholeWord)) return p;
  }
  return -1;
}

msg::Bilingual EndOfSearchMessage(bool down) {
  msg::Bilingual b;
  b.zh = down ? QStringLiteral("已经找到文件尾!") : QStringLiteral("已经找到文件头!");
  b.en = down ? QStringLiteral("File end found!") : QStringLiteral("File header found!");
  b.zhFlags = b.enFlags = msg::kIconQuestion | msg::kOk;
  return b;
}

FindReplaceModel::FindReplaceModel(QString text) : text_(std::move(text)) {}

void FindReplaceModel::setText(QString text) {
  text_ = std::move(text);
  selStart_ = selEnd_ = 0;
}

QStringView FindReplaceModel::selectedText() const { return QStringView(text_).mid(selStart_, selEnd_ - selStart_); }

void FindReplaceModel::setSelection(qsizetype start, qsizetype end) {
  start = std::clamp<qsizetype>(start, 0, text_.size());
  end = std::clamp<qsizetype>(end, 0, text_.size());
  selStart_ = std::min(start, end);
  selEnd_ = std::max(start, end);
}

void FindReplaceModel::report(bool down) const {
  if (reporter_) reporter_(EndOfSearchMessage(down));
}

bool FindReplaceModel::findNext() {
  if (find_.isEmpty()) return false;
  const qsizetype start = options_.down ? selEnd_ : selStart_ - find_.size();
  const qsizetype p = FindText(text_, start, find_, options_);
  if (p < 0) {
    report(options_.down);
    return false;
  }
  selStart_ = p;
  selEnd_ = p + find_.size();
  return true;
}

bool FindReplaceModel::selectionIsMatch() const {
  if (find_.isEmpty() || selEnd_ - selStart_ != find_.size()) return false;
  const QString needle = Needle(find_, options_.matchCase);
  if (!EqualAt(text_, selStart_, needle, options_.matchCase)) return false;
  return Counts(text_, selStart_, find_.size(), selStart_ > 0 ? text_[selStart_ - 1] : QChar(), selStart_ == 0,
                options_.wholeWord);
}

bool FindReplaceModel::replaceSelection() {
  if (selStart_ == selEnd_ || !selectionIsMatch()) return false;
  text_.replace(selStart_, selEnd_ - selStart_, replace_);
  selStart_ = selEnd_ = selStart_ + replace_.size();
  return true;
}

bool FindReplaceModel::replaceAndFindNext() {
  replaceSelection();
  return findNext();
}

ReplaceAllResult FindReplaceModel::replaceAll() {
  ReplaceAllResult result;
  if (find_.isEmpty()) {
    result.status = ReplaceAllStatus::EmptyFindText;
    return result;
  }
  FindOptions o = options_;
  o.down = true;
  const QString needle = Needle(find_, o.matchCase);
  const QStringView text(text_);

  // One pass over the text: `out` holds the finished part, `p` is where the
  // caret stands in the original text. The character before the caret is
  // the last one written, which may belong to the inserted text.
  QString out;
  qsizetype p = 0;
  qsizetype caret = 0;
  for (;;) {
    const qsizetype q = SearchDown(text, p, needle, o, out.isEmpty() ? QChar() : out.back(), out.isEmpty());
    if (q < 0) break;
    out.append(text.mid(p, q - p));
    out.append(replace_);
    caret = out.size();
    p = q + needle.size();
    ++result.count;
  }
  if (result.count > 0) {
    out.append(text.mid(p));
    text_ = std::move(out);
  }
  selStart_ = selEnd_ = caret;
  report(true);
  return result;
}

}  // namespace plc
