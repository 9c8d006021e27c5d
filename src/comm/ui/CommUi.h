#pragma once
// Small pieces the communication dialogs share: labels in the dialogs' blue,
// a white background, the bilingual pick of a text, and the page texts of a
// language key.

#include <QColor>
#include <QLabel>
#include <QString>
#include <QStringList>
#include <QWidget>

namespace commui {

// RGB(68, 114, 210): the labels' text colour (COLORREF 0xD27244).
inline QColor LabelColour() { return QColor(0x44, 0x72, 0xD2); }

QLabel* MakeLabel(QWidget* parent, const char* id, const QString& text = QString());
void PaintWhite(QWidget* w);
// `zh` for language 0, `en` for 1, an empty text for any other value.
QString Pick(const char* zh, const char* en);
// The texts of a language key (the program's language list), padded with
// empty texts to `count`.
QStringList PageTexts(const QString& key, int limit, int count);

}  // namespace commui
