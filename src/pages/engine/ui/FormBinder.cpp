/*
 * Keeps a form's widgets and a SettingPage in step, with the control id as the key between them.
 * Bind records a widget and wires its signals; from then on typed text and list choices flow into
 * the page, and Refresh carries the page's state back to the widgets. The event filter turns a
 * focus loss into Commit, which reads the edits, runs the page's check and shows the result. Two
 * flags guard the loop: refreshing_ mutes the signals Refresh sets off itself, and committing_
 * keeps a second pass from starting inside the first.
 */
#include "pages/engine/ui/FormBinder.h"

#include "controls/base/CDrawEdit.h"
#include "controls/base/FormKit.h"
#include "pages/engine/ui/RadioRow.h"

#include <QColor>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPalette>
#include <QWidget>

namespace pagesui {

namespace {

// Lamps may share an id across models, so the page's model has to match too; null means the id is
// no lamp here.
const pages::LampSpec* LampOf(const pages::SettingPage& page, int id) {
  for (const pages::LampSpec& l : page.spec().lamps) {
    if (l.id == id && l.models.Has(page.model())) return &l;
  }
  return nullptr;
}

}  // namespace

// The page is held by reference and must outlive the binder. The filter on the form itself serves
// the background clicks.
FormBinder::FormBinder(QWidget* form, pages::SettingPage& page, Scope scope)
    : QObject(form), form_(form), page_(page), scope_(scope) {
  kit::PaintWhite(form_);
  form_->installEventFilter(this);
}

void FormBinder::Bind(int id, QWidget* control) {
  // The first binding of an id stays; a second would connect its signals twice. Null is ignored,
  // so BindFound can pass on a failed search.
  if (!control || controls_.count(id)) return;
  controls_[id] = control;
  if (auto* edit = qobject_cast<QLineEdit*>(control)) {
    edit->installEventFilter(this);
    const QString hint = page_.Hint(id);
    if (!hint.isEmpty()) {
      if (auto* drawn = qobject_cast<CDrawEdit*>(edit)) {
        drawn->AttachTipText(hint);
      } else {
        edit->setToolTip(hint);
      }
    }
    connect(edit, &QLineEdit::textChanged, this, [this, id](const QString& t) {
      // The setText in Refresh raises this signal too; without the flag the page would get its own
      // text back as typing.
      if (!refreshing_) page_.SetText(id, t);
    });
  } else if (auto* box = qobject_cast<QComboBox*>(control)) {
    // Qt sends activated for a user's choice, not when code changes the index, so filling the box
    // does not select.
    connect(box, &QComboBox::activated, this, [this, id](int index) {
      if (refreshing_ || (busy_ && busy_())) return;
      // Edits go into the page before the selection, because Refresh then shows the page's texts
      // over whatever they held.
      ReadTexts();
      page_.Select(id, index);
      Refresh();
      emit changed();
    });
  } else if (auto* radios = qobject_cast<RadioRow*>(control)) {
    connect(radios, &RadioRow::chosen, this, [this, id](int index) {
      if (refreshing_ || (busy_ && busy_())) return;
      ReadTexts();
      page_.Select(id, index);
      Refresh();
      emit changed();
    });
  } else if (auto* label = qobject_cast<QLabel*>(control)) {
    if (!LampOf(page_, id)) kit::SetTextColour(label, kit::LabelColour());
  }
}

void FormBinder::BindFound() {
  for (int id : page_.ControlIds()) Bind(id, kit::FindControl(form_, id));
}

QWidget* FormBinder::Control(int id) const {
  const auto it = controls_.find(id);
  return it == controls_.end() ? nullptr : it->second;
}

void FormBinder::Refresh() {
  refreshing_ = true;
  for (const auto& [id, w] : controls_) {
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
      const QString t = page_.Text(id);
      // Setting an equal text would still move the cursor and drop the selection.
      if (e->text() != t) e->setText(t);
    } else if (auto* box = qobject_cast<QComboBox*>(w)) {
      // Filled again only when it shows something else: an open drop-down
      // stays open through a refresh that changes nothing.
      const QStringList items = page_.Items(id);
      const int selection = page_.Selection(id);
      // The equal count is checked first, so itemText(k) stays within the box.
      bool same = box->count() == items.size() && box->currentIndex() == selection;
      for (int k = 0; same && k < items.size(); ++k) same = box->itemText(k) == items[k];
      if (!same) kit::FillCombo(box, items, selection);
    } else if (auto* radios = qobject_cast<RadioRow*>(w)) {
      radios->Show(page_.Items(id), page_.Selection(id));
    } else if (auto* l = qobject_cast<QLabel*>(w)) {
      l->setText(page_.Text(id));
      if (const pages::LampSpec* lamp = LampOf(page_, id)) {
        const std::optional<bool> on = page_.LampOn(id);
        QPalette pal = l->palette();
        // A lamp whose state is not known shows its off colour.
        pal.setColor(QPalette::Window, QColor::fromRgb(on.value_or(false) ? lamp->onColor : lamp->offColor));
        l->setPalette(pal);
      }
    }
    if (scope_ == Scope::States) {
      w->setVisible(page_.Visible(id));
      w->setEnabled(page_.Enabled(id));
    }
  }
  refreshing_ = false;
}

void FormBinder::ReadTexts() {
  for (const auto& [id, w] : controls_) {
    if (auto* e = qobject_cast<QLineEdit*>(w)) page_.SetText(id, e->text());
  }
}

std::optional<pages::Pass> FormBinder::Commit() {
  // A refusal's message box takes the focus from the edit the user moved
  // to: that focus loss comes while this pass waits for the box and is
  // passed over, before its stale edit texts could overwrite the restored one.
  if (refreshing_ || committing_ || (busy_ && busy_())) return std::nullopt;
  committing_ = true;
  ReadTexts();
  // An empty result means no check ran: no refresh follows and changed() is not sent.
  const std::optional<pages::Pass> pass = page_.FocusLost();
  committing_ = false;
  if (!pass) return pass;
  Refresh();
  // Comes after Refresh, so that selectAll marks the text now shown; a later setText would clear
  // the selection.
  if (*pass == pages::Pass::Refused && page_.focus() != 0) {
    if (QWidget* w = Control(page_.focus())) {
      w->setFocus(Qt::OtherFocusReason);
      if (auto* e = qobject_cast<QLineEdit*>(w)) e->selectAll();
    }
  }
  emit changed();
  return pass;
}

bool FormBinder::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::KeyPress: {
      auto* key = static_cast<QKeyEvent*>(event);
      // Returning true ends the key press here, before the edit can act on it or pass it to its
      // parent.
      if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) return true;
      break;
    }
    case QEvent::FocusOut:
      // The form is watched as well, but it holds no text of its own, so its focus loss commits
      // nothing.
      if (watched != form_) {
        // Popup menus and window switches take the focus without the user
        // leaving the edit.
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason) Commit();
      }
      break;
    case QEvent::MouseButtonRelease:
      if (watched == form_ && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && form_->isEnabled()) {
        QWidget* sink = kit::FindControl(form_, 1114);
        if (!sink) sink = form_;
        sink->setFocusPolicy(Qt::ClickFocus);
        // Taking the focus makes an edit lose it for a mouse reason, which the FocusOut case above
        // turns into a Commit.
        sink->setFocus(Qt::MouseFocusReason);
      }
      break;
    default:
      break;
  }
  // Focus and mouse events are observed, not consumed: the widget still handles them itself.
  return QObject::eventFilter(watched, event);
}

}  // namespace pagesui
