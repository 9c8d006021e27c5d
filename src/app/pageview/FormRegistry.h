#pragma once
// Form classes by name. A page's container asks the registry for each form
// class of its layout ("CIParaFormView"); the subsystem that implements the
// form registers a factory under that name at start-up. A form without a
// factory opens as an empty form, so every page frame opens.

#include <QString>

#include <functional>

class QWidget;

namespace pageview {

using FormFactory = std::function<QWidget*(QWidget* parent)>;

void RegisterForm(const QString& formClass, FormFactory factory);
bool HasForm(const QString& formClass);

// The form's widget, its objectName set to the form class; the empty form
// when nothing is registered.
QWidget* CreateForm(const QString& formClass, QWidget* parent);

// Asks a form with unsaved work of its own whether it may close before the
// shell closes pages together: a form that declares the invokable method
// "bool queryClose()" answers it (and asks its user); every other form
// may close.
bool QueryClose(QWidget* form);

// The white form with nothing on it that stands in for an unregistered
// form class; its property "emptyForm" is true.
QWidget* CreateEmptyForm(const QString& formClass, QWidget* parent);

}  // namespace pageview
