#pragma once
// Form classes by name. A page's container asks the registry for each form
// class of its layout ("CIParaFormView"); the subsystem that implements the
// form registers a factory under that name at start-up. A form without a
// factory opens as an empty form, so every page frame opens.

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

class QWidget;

namespace pageview {

// What the opener of a page hands its forms: the group a parameter list
// item names (none: the form's own choice).
struct FormOpenArgs {
  std::optional<int> groupFilter;
};

using FormFactory = std::function<QWidget*(QWidget* parent)>;
// A factory of a form that takes what its page was opened with.
using FormFactoryWithArgs = std::function<QWidget*(QWidget* parent, const FormOpenArgs& args)>;
// Whether a device model shows the form (its implementation knows).
using FormModels = std::function<bool(uint16_t model)>;

// `models` empty: every model shows the form.
void RegisterForm(const QString& formClass, FormFactory factory, FormModels models = {});
void RegisterForm(const QString& formClass, FormFactoryWithArgs factory, FormModels models = {});
bool HasForm(const QString& formClass);
// Whether `model` shows the form: a tabbed container leaves out the tabs
// of forms its model does not show. True for a form registered without
// models and for an unregistered one.
bool FormShownFor(const QString& formClass, uint16_t model);

// The form's widget, its objectName set to the form class; the empty form
// when nothing is registered.
QWidget* CreateForm(const QString& formClass, QWidget* parent, const FormOpenArgs& args = {});

// Asks a form with unsaved work of its own whether it may close before the
// shell closes pages together: a form that declares the invokable method
// "bool queryClose()" answers it (and asks its user); every other form
// may close.
bool QueryClose(QWidget* form);

// The leaving of a page's work, the one way every ending reaches a form (its
// page's or tab's close, Close All Windows and the project commands, the
// window's close, a quit, a lost display): a form that declares the
// invokable method "void leavePage()" cuts its work there (its sequence and
// its reads abandoned: a write on the line finishes, nothing of the work
// follows and nothing it says shows), lets a held press go and sends its
// close-time writes and take-backs as stops, whatever box, dialog or wait
// is up, and waits for none of it. The frame goes at once; what the work
// still needs (its write's reply, its take-back) its deletion waits for.
// Once per form: the form keeps it from running twice.
void LeavePage(QWidget* form);

// The white form with nothing on it that stands in for an unregistered
// form class; its property "emptyForm" is true.
QWidget* CreateEmptyForm(const QString& formClass, QWidget* parent);

}  // namespace pageview
