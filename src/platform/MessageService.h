#pragma once
// One service for every message box the program shows. Callers pass the
// message in both languages; the service picks one by the language byte
// (0 Chinese, 1 English, anything else shows nothing). A presenter shows it:
// a QMessageBox in the program, a recorder with scripted answers in tests.

#include <QString>

#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

namespace msg {

// Message box style bits, as the callers pass them.
enum Flags : uint32_t {
  kOk = 0x0000,
  kOkCancel = 0x0001,
  kAbortRetryIgnore = 0x0002,
  kYesNoCancel = 0x0003,
  kYesNo = 0x0004,
  kRetryCancel = 0x0005,
  kIconError = 0x0010,
  kIconQuestion = 0x0020,
  kIconWarning = 0x0030,
  kIconInformation = 0x0040,
  kDefButton2 = 0x0100,
  kTaskModal = 0x2000,
  kTopmost = 0x40000,
  kButtonMask = 0x000F,
  kIconMask = 0x00F0,
};

// Answers.
enum Answer : int { kNone = 0, kIdOk = 1, kIdCancel = 2, kIdAbort = 3, kIdRetry = 4, kIdIgnore = 5, kIdYes = 6, kIdNo = 7 };

inline constexpr uint32_t kDefaultFlags = kTaskModal | kIconInformation;  // 0x2040
// The warning box of the list pages' sheet and file commands.
inline constexpr uint32_t kSheetWarning = kTopmost | kTaskModal | kIconWarning;  // 0x42030
inline constexpr uint16_t kLangEnglishUs = 1033;

struct Message {
  QString text;
  QString caption;
  uint32_t flags = kDefaultFlags;
  uint16_t languageId = 0;  // 1033 for the English boxes
};

class IMessagePresenter {
 public:
  virtual ~IMessagePresenter() = default;
  // Shows the message and returns the answer.
  virtual int Present(const Message& m) = 0;
};

// Installs the presenter (not owned); nullptr restores the default, which
// only records the message and answers with the box's first button.
void SetPresenter(IMessagePresenter* presenter);
IMessagePresenter* Presenter();

// Shows one message as given.
int Show(const Message& m);

// While the program is being left, the messages of the work it abandons
// are not shown: Show presents nothing and answers as the box's way out
// (Cancel, No, Abort; OK for a box with OK alone). Any thread.
void SetLeaving(bool leaving);
bool Leaving();
// The answer of a box that is not shown while leaving.
int WayOut(uint32_t flags);

// Whether the messages the calling thread says now are the aftermath of
// work the user cut short (requests refused because a stop ended their
// sequence): Show presents nothing for them and answers as the box's way
// out, so that what ended the work is the one message the user sees. A
// real failure said before the cut took effect still shows. The owner of
// the drive sequences installs it; nullptr: every message shows.
void SetQuietCheck(bool (*check)());

// While it lives, the notices the calling thread shows (boxes whose only
// button is OK) are held in order instead of shown, each answered OK: the
// work that says them goes on at once (a start that failed takes back what
// it set before its failure's box is up). A box that asks (any other
// buttons) shows what is held first, then itself. Release (and the
// destructor) shows what is held, to the enclosing holder where there is
// one. A notice that would not show now (leaving, the quiet check) is
// dropped as Show drops it. Any thread; not copyable.
class HeldNotices {
 public:
  HeldNotices();
  ~HeldNotices();
  HeldNotices(const HeldNotices&) = delete;
  HeldNotices& operator=(const HeldNotices&) = delete;
  void Release();
  // What is held, handed to the caller (to show elsewhere with Show); the
  // holder holds nothing then.
  std::vector<Message> Take();

 private:
  friend int Show(const Message& m);
  HeldNotices* outer_;
  std::vector<Message> held_;
};

// Texts of one message in both languages, with the flags and captions of
// each box. The defaults are the common information box: Chinese caption
// "提示", English caption "Remind", flags 0x2040 in both.
struct Bilingual {
  QString zh;
  QString en;
  uint32_t zhFlags = kDefaultFlags;
  uint32_t enFlags = kDefaultFlags;
  QString zhCaption = QStringLiteral("提示");
  QString enCaption = QStringLiteral("Remind");
};

// A message in both languages with the Chinese box's caption; both boxes
// take `flags` and the English one reads "Remind".
inline Bilingual MakeBilingual(const QString& zh, const QString& en, const char* zhCaption = "提示",
                               uint32_t flags = kDefaultFlags) {
  Bilingual b;
  b.zh = zh;
  b.en = en;
  b.zhCaption = QString::fromUtf8(zhCaption);
  b.zhFlags = flags;
  b.enFlags = flags;
  return b;
}

// Shows `b` in `language` (0 Chinese, 1 English). Any other language value
// shows nothing and returns kNone.
int Say(uint8_t language, const Bilingual& b);

// Shortcut for the common information box.
int Say(uint8_t language, const QString& zh, const QString& en);

// Records every message and answers from a script: the test's view of the
// message boxes. Answers are taken in order; when the script is empty the
// default answer is used (the first button of the box unless set).
class MessageRecorder : public IMessagePresenter {
 public:
  MessageRecorder();  // installs itself
  ~MessageRecorder() override;  // restores the previous presenter
  MessageRecorder(const MessageRecorder&) = delete;
  MessageRecorder& operator=(const MessageRecorder&) = delete;

  int Present(const Message& m) override;

  void Answer(int answer);              // queue one answer
  void SetDefaultAnswer(int answer);    // answer when the queue is empty; 0 = first button
  std::vector<Message> messages() const;
  std::size_t count() const;
  Message last() const;                 // empty Message when none was shown
  QStringList texts() const;
  void Clear();

 private:
  mutable std::mutex mutex_;
  std::vector<Message> messages_;
  std::deque<int> answers_;
  int defaultAnswer_ = 0;
  IMessagePresenter* previous_ = nullptr;
};

// The answer a box gives when the user takes its first button.
int FirstButton(uint32_t flags);

}  // namespace msg
