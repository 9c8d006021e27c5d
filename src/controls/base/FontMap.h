#pragma once
// Font faces the dialogs name, mapped onto faces found on Linux: "Arial" to
// a metric-compatible sans, "宋体" and the other Chinese faces to Noto Sans CJK.

#include <QFont>
#include <QString>

// The installed family that stands in for the named one (the name itself
// when it needs no mapping).
QString MapFontFamily(const QString& family);

// A font of the given size in tenths of a point, like CreatePointFont.
QFont PointFont(int tenthsOfPoint, const QString& family);

// The dialog font of the programs: "宋体" at 9 points.
QFont DialogFont();
