/*
 * Maps requested face names onto installed families and builds fonts from the result. PointFont
 * passes its family through MapFontFamily, so DialogFont gets a mapped face too.
 */
#include "controls/base/FontMap.h"

#include <QFontDatabase>
#include <QStringList>

namespace {

QString FirstInstalled(const QStringList& candidates) {
  // Queried anew on each call; Qt's font database needs the GUI application object to exist first.
  const QStringList families = QFontDatabase::families();
  for (const auto& c : candidates)
    if (families.contains(c, Qt::CaseInsensitive)) return c;
  // With no candidate installed the first is still returned, which leaves the choice of a
  // substitute to Qt's font matching.
  return candidates.isEmpty() ? QString() : candidates.front();
}

}  // namespace

QString MapFontFamily(const QString& family) {
  static const QStringList chinese = {
      QStringLiteral("宋体"),     QStringLiteral("新宋体"),   QStringLiteral("黑体"),
      QStringLiteral("楷体"),     QStringLiteral("仿宋"),     QStringLiteral("微软雅黑"),
      QStringLiteral("SimSun"),   QStringLiteral("NSimSun"),  QStringLiteral("SimHei"),
      QStringLiteral("Microsoft YaHei"), QStringLiteral("MS Shell Dlg"), QStringLiteral("MS Shell Dlg 2")};
  static const QStringList latin = {QStringLiteral("Arial"), QStringLiteral("Tahoma"), QStringLiteral("Verdana")};
  if (chinese.contains(family, Qt::CaseInsensitive))
    return FirstInstalled({QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Sans SC"),
                           QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("DejaVu Sans")});
  if (latin.contains(family, Qt::CaseInsensitive))
    return FirstInstalled({QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
  return family;
}

QFont PointFont(int tenthsOfPoint, const QString& family) {
  QFont f(MapFontFamily(family));
  // Dividing by 10.0 keeps fractions: 95 gives 9.5 points, not 9.
  f.setPointSizeF(tenthsOfPoint / 10.0);
  return f;
}

QFont DialogFont() { return PointFont(90, QStringLiteral("宋体")); }
