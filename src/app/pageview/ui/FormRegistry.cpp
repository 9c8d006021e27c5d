/*
 * Maps form class names to factories and, optionally, to rules telling which device models show
 * the form. CreateForm looks up the factory and falls back to an empty form, while QueryClose and
 * LeavePage reach optional methods of a form through its meta-object, so forms need no common base
 * class.
 */
#include "app/pageview/ui/FormRegistry.h"

#include <QHash>
#include <QMetaObject>
#include <QPalette>
#include <QWidget>

namespace pageview {

namespace {
// A static inside the function is built on first use, so registrations do not depend on the
// initialisation order of source files.
QHash<QString, FormFactoryWithArgs>& Factories() {
  static QHash<QString, FormFactoryWithArgs> f;
  return f;
}
QHash<QString, FormModels>& Models() {
  static QHash<QString, FormModels> m;
  return m;
}
}  // namespace

void RegisterForm(const QString& formClass, FormFactory factory, FormModels models) {
  // Wraps the factory in one that ignores the open arguments, so the table holds a single type.
  RegisterForm(
      formClass,
      FormFactoryWithArgs([f = std::move(factory)](QWidget* parent, const FormOpenArgs&) { return f(parent); }),
      std::move(models));
}

void RegisterForm(const QString& formClass, FormFactoryWithArgs factory, FormModels models) {
  Factories().insert(formClass, std::move(factory));
  if (models) {
    Models().insert(formClass, std::move(models));
  } else {
    // Registering a class again without a rule must also drop the earlier rule, or the old
    // restriction would stay.
    Models().remove(formClass);
  }
}

bool FormShownFor(const QString& formClass, uint16_t model) {
  auto it = Models().constFind(formClass);
  return it == Models().constEnd() || (*it)(model);
}

bool HasForm(const QString& formClass) { return Factories().contains(formClass); }

bool QueryClose(QWidget* form) {
  if (!form || form->metaObject()->indexOfMethod("queryClose()") < 0) return true;
  // Stays true if the call fails, so the form may then close.
  bool mayClose = true;
  QMetaObject::invokeMethod(form, "queryClose", Qt::DirectConnection, Q_RETURN_ARG(bool, mayClose));
  return mayClose;
}

void LeavePage(QWidget* form) {
  if (!form || form->metaObject()->indexOfMethod("leavePage()") < 0) return;
  QMetaObject::invokeMethod(form, "leavePage", Qt::DirectConnection);
}

QWidget* CreateEmptyForm(const QString& formClass, QWidget* parent) {
  auto* w = new QWidget(parent);
  w->setObjectName(formClass);
  w->setProperty("emptyForm", true);
  // Without this a child widget does not paint the Window colour set below.
  w->setAutoFillBackground(true);
  QPalette p = w->palette();
  p.setColor(QPalette::Window, Qt::white);
  w->setPalette(p);
  return w;
}

QWidget* CreateForm(const QString& formClass, QWidget* parent, const FormOpenArgs& args) {
  auto it = Factories().constFind(formClass);
  if (it == Factories().constEnd()) return CreateEmptyForm(formClass, parent);
  QWidget* w = (*it)(parent, args);
  // A factory that returns null also ends in the empty form.
  if (!w) return CreateEmptyForm(formClass, parent);
  w->setObjectName(formClass);
  return w;
}

}  // namespace pageview
