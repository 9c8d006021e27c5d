#pragma once
// The behaviour every setting page shares, free of widgets:
//  - captions: the page key's language rows, in list order, up to the
//    page's row limit (a missing row reads as an empty text);
//  - edits: each bound to a value (a global of the project) with its
//    parameter code, decimals and range; a validation pass commits the edit
//    texts in the page's order, refusing empty, non-numeric and
//    out-of-range texts with the exact range message;
//  - the interlock checks before an upload or download, in the family's
//    order, each with its message;
//  - the background colours of list rows by row mark;
//  - the modified flag of the project, set when a commit changed a value.
// Views bind their controls by objectName (the control id) to the fields of
// a model (app/pageview/PageBinder.h).

#include "core/Interlocks.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace page {

// The range message: Chinese code + "的输入值超限，请输入" + low + "～" +
// high + "的数据！", English "The Value of " + code + " is out of
// range,Data Range is :" + low + "～" + high + "!" (U+FF5E in both).
QString RangeMessageZh(const QString& code, const QString& low, const QString& high);
QString RangeMessageEn(const QString& code, const QString& low, const QString& high);

// Shows a page message in the language (0 Chinese, 1 English, other: none),
// caption "提示" / "Remind", flags 0x2040.
void SayPage(const QString& zh, const QString& en);

// How an edit's text becomes a number.
enum class Parse {
  Word,      // inverter integers: rounded to an integer (RoundTextToWord)
  Integer,   // servo integers: leading zeros stripped, then the integer
  Decimal,   // 1 to 3 decimals, rounded half up (RoundDecimalText)
};

// One edit of a page.
struct FieldSpec {
  QString controlId;   // objectName of the edit ("1887")
  QString code;        // parameter code in the range message ("Po213")
  Parse parse = Parse::Integer;
  int decimals = 0;    // 1..3 for Decimal
  // Inclusive bounds; a page whose bounds depend on the model passes a rule.
  double low = 0;
  double high = 0;
  std::function<std::pair<double, double>()> bounds;
  // The value the edit shows and commits to (a project global).
  std::function<double()> get;
  std::function<void(double)> set;
  QString unit;        // for the tooltip: "0.1ms"
};

// Interlock families and directions.
enum class Family { Servo, Inverter };
enum class Transfer { Upload, Download };

// Background colour (0xRRGGBB) of a list row with the mark.
uint32_t RowColour(uint8_t mark);

class PageModel {
 public:
  PageModel(QString pageKey, int captionRows);
  virtual ~PageModel() = default;

  const QString& pageKey() const { return pageKey_; }

  // Fills the captions from the application's language list.
  void LoadCaptions();
  // Caption row `i`; an empty text for a row the list did not deliver.
  QString Caption(int i) const { return captions_.value(i); }
  const QStringList& captions() const { return captions_; }

  // Fields, in the page's validation order.
  int AddField(FieldSpec spec);
  // Gives field `i` a refusal message of its own, shown instead of the
  // range message (empty: the range message again).
  void SetRangeMessage(int i, std::function<void()> say);
  int FieldCount() const { return static_cast<int>(fields_.size()); }
  const FieldSpec& Field(int i) const { return fields_.at(static_cast<std::size_t>(i)).spec; }
  int FieldIndex(const QString& controlId) const;  // -1 when none

  // The texts the edits show.
  QString Text(int i) const { return fields_.at(static_cast<std::size_t>(i)).text; }
  void SetText(int i, const QString& text) { fields_.at(static_cast<std::size_t>(i)).text = text; }

  // Initial update: every text from its value, the committed copies taken.
  void Refresh();
  // A value formatted as the edit shows it ("%d", "%.1f" ...).
  QString Format(int i, double value) const;
  // The tooltip: unit + " （low～high）".
  QString Hint(int i) const;
  std::pair<double, double> Bounds(int i) const;

  // The validation pass after an edit lost the focus. Walks the fields in
  // order: an empty text gets the value back and ends the pass; a text that
  // is not a number or out of range gets the value back, shows the range
  // message and ends the pass with 0 (`focusField` names the edit to focus);
  // a valid text sets the value and is reformatted. When any value changed
  // since the last commit, the copies follow and g_ProjectModified := 1.
  // Returns 1 unless a text was refused.
  int Validate(int* focusField = nullptr);
  // The guard: 1 while a validation may start (0 while one runs, so focus
  // changes caused by its own message box start none).
  bool guard() const { return guard_; }
  // Runs Validate under the guard; nullopt when the guard was down.
  std::optional<int> ValidateGuarded(int* focusField = nullptr);

  // The download check of the servo pages: every text non-empty ("输入值不能
  // 为空!") and in range (the range message); does not commit.
  bool CheckAllTexts(int* focusField = nullptr) const;

  // The interlocks of a family before a transfer, in order; the first that
  // fails shows its message and gives false: fault; for the servo family
  // either oscilloscope (not the IO trace), monitoring and IO forcing; then
  // a servo download checks the texts and an inverter download runs the
  // validation; last the connection. Without a snapshot the flags' now.
  bool CheckTransfer(Family family, Transfer transfer, const runtime::Interlocks& state);
  bool CheckTransfer(Family family, Transfer transfer) {
    return CheckTransfer(family, transfer, runtime::TakeInterlocks());
  }

 protected:
  // A number of the text by the field's parse rule (DECISIONS: text that is
  // not a number is refused); nullopt when it is not a number.
  std::optional<double> ParseText(int i, const QString& text) const;
  bool InRange(int i, double v) const;
  void SayRange(int i) const;

 private:
  struct FieldState {
    FieldSpec spec;
    QString text;
    double committed = 0;
    std::function<void()> rangeMessage;
  };
  QString pageKey_;
  int captionRows_;
  QStringList captions_;
  std::vector<FieldState> fields_;
  bool guard_ = true;
};

}  // namespace page
