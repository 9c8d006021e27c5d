#pragma once
// Find and replace over the program editor's text, free of widgets: the
// editor view keeps its text and selection in a FindReplaceModel and runs
// the find dialog's requests through it.
//
// Searching down starts at the end of the selection, searching up at the
// start of the selection less the length of the find text; a match selects
// itself. Whole-word matches are bounded by CR, LF, a space, or the ends of
// the text (a tab is no border). Without match case both sides are compared
// lower-cased, character by character.

#include "platform/MessageService.h"

#include <QString>
#include <QStringView>

#include <functional>

namespace plc {

struct FindOptions {
  bool down = true;
  bool matchCase = false;
  bool wholeWord = false;
};

// Position of the first match of `what` in `text` met from `start` in the
// search direction (one candidate position at a time, each inside the text),
// or -1. An empty `what` finds nothing.
qsizetype FindText(QStringView text, qsizetype start, QStringView what, const FindOptions& options);

// The message that ends a search without a match: "已经找到文件尾!" /
// "File end found!" down, "已经找到文件头!" / "File header found!" up;
// question icon, OK button.
msg::Bilingual EndOfSearchMessage(bool down);

enum class ReplaceAllStatus {
  Done,          // every match from the start of the text on was replaced (possibly none)
  EmptyFindText, // refused: nothing to look for
};

struct ReplaceAllResult {
  ReplaceAllStatus status = ReplaceAllStatus::Done;
  qsizetype count = 0;  // matches replaced
};

class FindReplaceModel {
 public:
  // Called with the end-of-search message when a search finds nothing; the
  // view shows it (and keeps its find dialog disabled meanwhile).
  using Reporter = std::function<void(const msg::Bilingual&)>;

  explicit FindReplaceModel(QString text = QString());

  const QString& text() const { return text_; }
  // Replaces the text; the selection moves to its start.
  void setText(QString text);

  qsizetype selectionStart() const { return selStart_; }
  qsizetype selectionEnd() const { return selEnd_; }
  QStringView selectedText() const;
  // Clamped to the text; start and end are put in order.
  void setSelection(qsizetype start, qsizetype end);

  void setFindText(QString text) { find_ = std::move(text); }
  void setReplaceText(QString text) { replace_ = std::move(text); }
  const QString& findText() const { return find_; }
  const QString& replaceText() const { return replace_; }
  void setOptions(const FindOptions& options) { options_ = options; }
  const FindOptions& options() const { return options_; }

  void setReporter(Reporter reporter) { reporter_ = std::move(reporter); }

  // Selects the next match in the search direction. Without one the
  // selection stays, the end-of-search message is reported and the result
  // is false. An empty find text finds nothing and reports nothing.
  bool findNext();

  // Replaces the selection by the replace text when the selection is a
  // match of the find text (under match case and whole word); the caret
  // then stands after the inserted text. Returns whether it replaced.
  bool replaceSelection();

  // Replace, then find the next match.
  bool replaceAndFindNext();

  // Replaces every match from the start of the text on, searching down,
  // then reports the end of the text. Each search resumes after the text
  // just inserted, so a replace text holding the find text never loops.
  // An empty find text is refused: nothing changes, nothing is reported.
  ReplaceAllResult replaceAll();

 private:
  bool selectionIsMatch() const;
  void report(bool down) const;

  QString text_;
  qsizetype selStart_ = 0;
  qsizetype selEnd_ = 0;
  QString find_;
  QString replace_;
  FindOptions options_;
  Reporter reporter_;
};

}  // namespace plc
