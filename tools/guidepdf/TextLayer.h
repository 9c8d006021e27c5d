#pragma once
// The text layer of a PDF that Qt's writer made: which characters a reader
// copies or finds for the glyphs on the page.
//
// Qt's writer gives each embedded font a ToUnicode map from glyph to
// character, taking for each glyph the lowest character the font's cmap maps
// to it. A CJK face that maps a Kangxi radical (U+2F00-U+2FDF) or a radical
// of the supplement (U+2E80-U+2EFF) to the glyph of a unified ideograph thus
// makes "工程" read as "⼯程". MendRadicals rewrites those maps so that such
// a glyph reads as the ideograph, unless the source text holds the radical
// itself.

#include <QByteArray>
#include <QList>
#include <QRawFont>
#include <QString>

namespace guidepdf {

// The font's PostScript name (the 'name' table's name 6), as the PDF's
// /BaseFont gives it; empty when the font has none.
QString PostScriptName(const QRawFont& font);

// Rewrites `pdf` in place. `faces` are the faces the document was set in;
// `source` the text it was set from. Returns an empty text, or what stops
// the rewrite (a PDF not in the writer's form, a font whose map gives a
// radical and that is none of `faces`).
QString MendRadicals(QByteArray& pdf, const QList<QRawFont>& faces, const QString& source);

}  // namespace guidepdf
