#pragma once
// The classic system colours the drawn controls paint with, so every
// control looks the same on every desktop theme.

#include <QColor>

namespace syscolor {

inline QColor BtnFace() { return QColor(240, 240, 240); }
inline QColor BtnText() { return QColor(0, 0, 0); }
inline QColor BtnShadow() { return QColor(160, 160, 160); }
inline QColor BtnHighlight() { return QColor(255, 255, 255); }
inline QColor DarkShadow() { return QColor(105, 105, 105); }
inline QColor Light3D() { return QColor(227, 227, 227); }
inline QColor Window() { return QColor(255, 255, 255); }
inline QColor WindowText() { return QColor(0, 0, 0); }
inline QColor Highlight() { return QColor(0, 120, 215); }
inline QColor HighlightText() { return QColor(255, 255, 255); }
inline QColor HotLight() { return QColor(0, 102, 204); }
inline QColor GrayText() { return QColor(109, 109, 109); }

// A COLORREF (0x00BBGGRR) as a colour.
inline QColor FromColorRef(unsigned v) { return QColor(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF); }
inline unsigned ToColorRef(const QColor& c) {
  return static_cast<unsigned>(c.red()) | (static_cast<unsigned>(c.green()) << 8) | (static_cast<unsigned>(c.blue()) << 16);
}

}  // namespace syscolor
