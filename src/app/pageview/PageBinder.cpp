/*
 * Carries texts between a form's line edits and its page model and turns focus changes into
 * validation passes. The constructor looks up the edits once and watches their events, so the
 * model's fields must be added before it runs. BindCaption calls belong before Initialise, which
 * reads the bindings. After that, an edit losing focus leads to Commit, which reads the texts,
 * validates and writes them back.
 */
#include "app/pageview/PageBinder.h"

#include "controls/base/FormStyle.h"

#include <QApplication>
#include <QColor>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPalette>
#include <QTimer>
#include <QWidget>

namespace pageview {

PageBinder::PageBinder(QWidget* form, page::PageModel& model) : QObject(form), form_(form), model_(model) {
  kit::PaintWhite(form_);
  form_->setFocusPolicy(Qt::ClickFocus);
  form_->installEventFilter(this);
  for (int i = 0; i < model_.FieldCount(); ++i) {
    auto* edit = form_->findChild<QLineEdit*>(model_.Field(i).controlId);
    // A missing control is stored as null, which keeps positions here equal to the model's field
    // indexes.
    edits_.push_back(edit);
    if (edit) edit->installEventFilter(this);
  }
}

void PageBinder::BindCaption(const QString& labelId, int row) { captions_.emplace_back(labelId, row); }

QLineEdit* PageBinder::Edit(int field) const {
  if (field < 0 || field >= static_cast<int>(edits_.size())) return nullptr;
  return edits_[static_cast<std::size_t>(field)];
}

void PageBinder::Initialise() {
  model_.LoadCaptions();
  auto apply = [&](QLabel* label, int row) {
    label->setText(model_.Caption(row));
    kit::SetTextColour(label, kit::LabelColour());
  };
  // Without bindings the label id follows from the row: row 2 goes to label "1116".
  if (captions_.empty()) {
    for (int row = 0; row < model_.captions().size(); ++row) {
      if (auto* label = form_->findChild<QLabel*>(QString::number(1114 + row))) apply(label, row);
    }
  } else {
    for (const auto& [id, row] : captions_) {
      if (auto* label = form_->findChild<QLabel*>(id)) apply(label, row);
    }
  }
  // Has to come before Hint and WriteTexts are used for display, since WriteTexts copies whatever
  // texts the model holds.
  model_.Refresh();
  for (int i = 0; i < model_.FieldCount(); ++i) {
    if (QLineEdit* e = Edit(i)) e->setToolTip(model_.Hint(i));
  }
  WriteTexts();
}

void PageBinder::WriteTexts() {
  for (int i = 0; i < model_.FieldCount(); ++i) {
    if (QLineEdit* e = Edit(i)) e->setText(model_.Text(i));
  }
}

void PageBinder::ReadTexts() {
  for (int i = 0; i < model_.FieldCount(); ++i) {
    if (QLineEdit* e = Edit(i)) model_.SetText(i, e->text());
  }
}

void PageBinder::Commit() {
  // Tested before ReadTexts: a focus change during the message box would otherwise copy the edits'
  // old texts over those the running pass has restored.
  if (!model_.guard()) return;
  ReadTexts();
  int focus = -1;
  const std::optional<int> r = model_.ValidateGuarded(&focus);
  // Runs after a refusal too, so the restored text replaces the refused one on screen.
  WriteTexts();
  if (r && *r == 0 && focus >= 0) {
    if (QLineEdit* e = Edit(focus)) e->setFocus(Qt::OtherFocusReason);
  }
}

bool PageBinder::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::KeyPress: {
      auto* key = static_cast<QKeyEvent*>(event);
      // Returning true swallows the key before the edit or the form handles it.
      if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) return true;
      break;
    }
    case QEvent::FocusOut:
      if (watched != form_) {
        // Popup menus and window switches take the focus without the user
        // leaving the edit.
        auto* f = static_cast<QFocusEvent*>(event);
        if (f->reason() != Qt::PopupFocusReason && f->reason() != Qt::ActiveWindowFocusReason) Commit();
      }
      break;
    case QEvent::MouseButtonRelease:
      // Moving the focus away sends the edit a FocusOut with the mouse reason, which passes the
      // test above and commits.
      if (watched == form_) {
        if (auto* label = form_->findChild<QWidget*>(QStringLiteral("1114"))) {
          label->setFocusPolicy(Qt::ClickFocus);
          label->setFocus(Qt::MouseFocusReason);
        } else {
          form_->setFocus(Qt::MouseFocusReason);
        }
      }
      break;
    default:
      break;
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace pageview
