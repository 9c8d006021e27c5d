/*
 * Gives the communication dialogs their common look and language-dependent texts, reading the
 * language anew at each call.
 */
#include "comm/ui/CommUi.h"

#include "core/AppGlobals.h"
#include "core/LanguageTexts.h"

#include <QPalette>

namespace commui {

QLabel* MakeLabel(QWidget* parent, const char* id, const QString& text) {
  auto* l = new QLabel(text, parent);
  l->setObjectName(QString::fromLatin1(id));
  QPalette pal = l->palette();
  pal.setColor(QPalette::WindowText, LabelColour());
  l->setPalette(pal);
  l->setFocusPolicy(Qt::ClickFocus);
  return l;
}

void PaintWhite(QWidget* w) {
  QPalette pal = w->palette();
  pal.setColor(QPalette::Window, Qt::white);
  w->setPalette(pal);
  w->setAutoFillBackground(true);
}

QString Pick(const char* zh, const char* en) {
  switch (g_LanguageType.load()) {
    case 0: return QString::fromUtf8(zh);
    case 1: return QString::fromUtf8(en);
    default: return QString();
  }
}

// Refills the shared g_PageTexts, then pads a separate list, so the shared one keeps its length.
// Padding lets callers index up to count - 1; a longer list is returned uncut.
QStringList PageTexts(const QString& key, int limit, int count) {
  langtext::FillPageTexts(key, limit);
  QStringList t = g_PageTexts;
  while (t.size() < count) t << QString();
  return t;
}

}  // namespace commui
