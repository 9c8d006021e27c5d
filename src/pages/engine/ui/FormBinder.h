#pragma once
// Ties the controls of a form to a page model (pages::SettingPage) by
// control id. The engine's own form (SettingForm) binds the controls it
// builds from a descriptor; a hand-made form (the oscilloscope's) builds its
// controls itself, names them by control id and lets the binder find those
// of its page model.
//
//  - labels show the page model's texts (caption rows or fixed texts),
//    edits their value texts and hints, lists (drop-downs or radio rows)
//    their entries and selection,
//    lamps their caption and colour;
//  - typing goes to the model; an edit losing the focus (not to a popup
//    menu or another window) runs the model's guarded validation, after
//    which the texts are shown again and a refused entry gets the focus
//    back; a list change selects in the model;
//  - Enter in an edit does nothing (no default button, no commit);
//  - a click on the form's background moves the focus to label "1114" (the
//    title), else to the form, which commits the edit being typed in.
//
// With Scope::States the binder also shows and enables the controls as the
// model says (the engine's form); with Scope::Texts (hand-made forms) the
// form keeps those states itself.

#include "pages/engine/model/SettingPage.h"

#include <QObject>

#include <functional>
#include <map>
#include <optional>

class QWidget;

namespace pagesui {

class FormBinder : public QObject {
  Q_OBJECT
 public:
  enum class Scope { Texts, States };

  // The binder is the form's child and lives as long as it.
  FormBinder(QWidget* form, pages::SettingPage& page, Scope scope = Scope::Texts);

  // Binds one control of the page (a value, label or lamp id).
  void Bind(int id, QWidget* control);
  // Binds every control of the page that the form holds under its id.
  void BindFound();
  // While `busy` says so, nothing is committed or selected (a transfer runs).
  void SetBusy(std::function<bool()> busy) { busy_ = std::move(busy); }

  // Texts, lists, lamps (and with Scope::States visibility and enabled
  // state) from the model; hints on the edits.
  void Refresh();
  // The edits' texts into the model.
  void ReadTexts();
  // The validation pass as a focus loss runs it: nullopt when none ran.
  std::optional<pages::Pass> Commit();

  QWidget* Control(int id) const;
  const std::map<int, QWidget*>& controls() const { return controls_; }

 signals:
  // A list selection or a validation pass changed the model.
  void changed();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* form_;
  pages::SettingPage& page_;
  Scope scope_;
  std::function<bool()> busy_;
  std::map<int, QWidget*> controls_;
  bool refreshing_ = false;
  bool committing_ = false;  // a pass runs (its message box may be up)
};

}  // namespace pagesui
