/*
 * Turns a message's style bits into a QMessageBox, runs it and translates the pressed button back
 * into an answer code. Present moves the work to the UI thread, where ShowBox takes the buttons,
 * icon and default from StyleOf, sets the captions from ButtonText, runs the box in place and
 * passes the outcome to AnswerOf. These three helpers keep no state between calls.
 */
#include "platform/ui/QtMessagePresenter.h"

#include "platform/QtLanguage.h"
#include "platform/WorkerRunner.h"
#include "platform/ui/DialogRunner.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>

namespace msg {

BoxStyle StyleOf(uint32_t flags) {
  using B = QMessageBox;
  BoxStyle s;
  QList<B::StandardButton> order;
  switch (flags & kButtonMask) {
    case kOkCancel: order = {B::Ok, B::Cancel}; break;
    case kAbortRetryIgnore: order = {B::Abort, B::Retry, B::Ignore}; break;
    case kYesNoCancel: order = {B::Yes, B::No, B::Cancel}; break;
    case kYesNo: order = {B::Yes, B::No}; break;
    case kRetryCancel: order = {B::Retry, B::Cancel}; break;
    default: order = {B::Ok}; break;
  }
  for (auto b : order) s.buttons |= b;
  // Bits 8 and 9 hold the default button's position in the order listed above. With kYesNo, 0x100
  // gives 1 and so No, while 0x200 gives 2, past the end, and falls back to Yes.
  const int defIndex = (flags >> 8) & 0x3;
  s.defaultButton = order.value(defIndex < order.size() ? defIndex : 0);
  switch (flags & kIconMask) {
    case kIconError: s.icon = B::Critical; break;
    case kIconQuestion: s.icon = B::Question; break;
    case kIconWarning: s.icon = B::Warning; break;
    case kIconInformation: s.icon = B::Information; break;
    default: s.icon = B::NoIcon; break;
  }
  return s;
}

int AnswerOf(int standardButton) {
  switch (standardButton) {
    case QMessageBox::Ok: return kIdOk;
    case QMessageBox::Cancel: return kIdCancel;
    case QMessageBox::Abort: return kIdAbort;
    case QMessageBox::Retry: return kIdRetry;
    case QMessageBox::Ignore: return kIdIgnore;
    case QMessageBox::Yes: return kIdYes;
    case QMessageBox::No: return kIdNo;
    default: return kIdCancel;  // closed with Escape or the window's close button
  }
}

QString ButtonText(int standardButton, uint8_t language) {
  // These texts are lookup keys in Qt's QPlatformTheme translation context, so they must match
  // Qt's spelling exactly, the ampersands included.
  const char* source = nullptr;
  switch (standardButton) {
    case QMessageBox::Ok: source = "OK"; break;
    case QMessageBox::Cancel: source = "Cancel"; break;
    case QMessageBox::Abort: source = "Abort"; break;
    case QMessageBox::Retry: source = "Retry"; break;
    case QMessageBox::Ignore: source = "Ignore"; break;
    case QMessageBox::Yes: source = "&Yes"; break;
    case QMessageBox::No: source = "&No"; break;
    default: return {};
  }
  return platform::QtText(language, "QPlatformTheme", source);
}

namespace {

int ShowBox(const Message& m) {
  const BoxStyle s = StyleOf(m.flags);
  QMessageBox box(static_cast<QMessageBox::Icon>(s.icon), m.caption, m.text,
                  static_cast<QMessageBox::StandardButtons>(s.buttons), QApplication::activeWindow());
  box.setDefaultButton(static_cast<QMessageBox::StandardButton>(s.defaultButton));
  // The buttons speak the box's language: English for the English boxes,
  // Chinese for the others.
  const uint8_t language = m.languageId == 1033 ? 1 : 0;
  for (QAbstractButton* b : box.buttons())
    if (const QString text = ButtonText(box.standardButton(b), language); !text.isEmpty()) b->setText(text);
  // Run in place as every dialog is: the window's stop controls still take
  // their click under the box (a task-modal box is no different).
  dlg::RunInPlace(box);
  // Null when the run ended without a button, as when the dialog is rejected unshown; NoButton
  // then becomes kIdCancel, even in a box that has no Cancel button.
  QAbstractButton* pressed = box.clickedButton();
  return AnswerOf(pressed ? box.standardButton(pressed) : QMessageBox::NoButton);
}

}  // namespace

int QtMessagePresenter::Present(const Message& m) {
  // No widget can exist without an application, so the first button stands in as the answer.
  if (!qApp) return FirstButton(m.flags);
  int answer = kNone;
  // The lambda writes into this frame, so the call has to block until ShowBox is done.
  platform::RunOnUiThread([&] { answer = ShowBox(m); });
  return answer;
}

}  // namespace msg
