#include "controls/core/TypedListRules.h"

#include "core/NumberText.h"

#include <algorithm>
#include <cmath>

namespace ListCtrlEx {

DblClickAction DecideDoubleClick(const DblClickInput& in) {
  if (in.productLine == 2) {
    if (in.col < 0) return DblClickAction::EndQuietly;
    if (in.col != 2) return DblClickAction::ToggleCheckCol0;
    if (in.row >= in.plcItemCount) return DblClickAction::EndQuietly;
    if (!in.inside) return DblClickAction::HandBackNoRedraw;
    if (in.plcReadOnly) return DblClickAction::EndQuietly;
    return in.cellType == 4 ? DblClickAction::OpenEditor : DblClickAction::HandBack;
  }
  if (in.dtuListOpen) {
    if (in.row == 0 || in.col == 3) return DblClickAction::EndQuietly;
    if (!in.inside) return DblClickAction::HandBackNoRedraw;
    return in.cellType == 4 ? DblClickAction::SelectRowOnly : DblClickAction::HandBack;
  }
  if (in.copyStickOpen) {
    if (in.col != 2) return DblClickAction::EndQuietly;
    if (!in.inside) return DblClickAction::HandBackNoRedraw;
    return in.productLine == 0 ? DblClickAction::CopyStickServo : DblClickAction::CopyStickGeneral;
  }
  if (in.row == 0 || in.col == 3) return DblClickAction::EndQuietly;
  if (!in.inside) return DblClickAction::HandBackNoRedraw;
  return in.cellType == 4 ? DblClickAction::CamEditPoint : DblClickAction::HandBack;
}

QString KeepNumericChars(const QString& text) {
  QString out;
  for (QChar c : text) {
    const char16_t u = c.unicode();
    if ((u >= u'0' && u <= u'9') || u == u'.' || u == u'-') out.append(c);
  }
  return out;
}

bool IsNumericText(const QString& text) {
  if (text.isEmpty()) return false;
  int points = 0, digits = 0;
  for (int i = 0; i < text.size(); ++i) {
    const char16_t u = text[i].unicode();
    if (u >= u'0' && u <= u'9') {
      ++digits;
    } else if (u == u'.') {
      if (++points > 1) return false;
    } else if (u == u'-') {
      if (i != 0) return false;
    } else {
      return false;
    }
  }
  return digits > 0;
}

QString FloatRule(const QString& filtered) {
  if (filtered.isEmpty()) return QStringLiteral("0");
  const double v = TextToDouble(filtered);
  if (v > 65535.0) return QStringLiteral("65535");
  if (v + 32000.0 < 0.0) return QStringLiteral("-32000");
  if (!ParseNumberText(filtered)) return QString::number(v, 'g', 15);
  return filtered;
}

QString IntegerRule(const QString& filtered) {
  if (filtered.isEmpty()) return QStringLiteral("0");
  const int64_t n = TextToLong(filtered);
  if (n > 65535) return QStringLiteral("65535");
  if (n + 32000 < 0) return QStringLiteral("-32000");
  return QString::number(n);
}

bool IsFloatDataType(const QString& t) {
  return t == QStringLiteral("浮点数") || t == QStringLiteral("Floating point number");
}
bool IsReadOnlyAccess(const QString& a) { return a == QStringLiteral("只读") || a == QStringLiteral("Read-only"); }

QString PlcEditResult(const QString& text, bool floatPoint) {
  QString t = KeepNumericChars(text);
  if (floatPoint) return FloatRule(t);
  return IntegerRule(NormalizeSignedText(t));
}

bool CamDuplicateMaster(const std::vector<CamPoint>& pts, int row) {
  if (row < 0 || static_cast<size_t>(row) >= pts.size()) return false;
  const int32_t m = pts[static_cast<size_t>(row)].master;
  for (size_t i = 0; i < pts.size(); ++i)
    if (static_cast<int>(i) != row && pts[i].master == m) return true;
  return false;
}

bool CamOutOfOrder(const std::vector<CamPoint>& pts) {
  for (size_t i = 0; i + 1 < pts.size(); ++i)
    if (pts[i].master > pts[i + 1].master) return true;
  return false;
}

void SortCamPointsByMaster(std::vector<CamPoint>& pts, int n) {
  const auto count = static_cast<std::ptrdiff_t>(std::clamp<int64_t>(n, 0, static_cast<int64_t>(pts.size())));
  std::stable_sort(pts.begin(), pts.begin() + count,
                   [](const CamPoint& a, const CamPoint& b) { return a.master < b.master; });
}

QString CamCellText(const std::vector<CamPoint>& pts, int row, int col) {
  if (row < 0 || static_cast<size_t>(row) >= pts.size()) return {};
  const auto& p = pts[static_cast<size_t>(row)];
  switch (col) {
    case 0: return QString::number(row + 1);
    case 1: return QString::number(p.master);
    case 2: return QString::number(p.slave);
    case 3: return QString::number(p.third);
    default: return {};
  }
}

QString CamMessageText(CamMessage m) {
  switch (m) {
    case CamMessage::NegativeMaster: return QStringLiteral("主轴坐标需为正整数，请重新输入！");
    case CamMessage::MasterUsed: return QStringLiteral("主轴已存在该坐标，请重新输入！");
    case CamMessage::NotANumber: return QStringLiteral("请输入有效数字！");
    case CamMessage::DialogMasterUsed: return QStringLiteral("主轴已存在该坐标！");
    case CamMessage::NoSelection: return QStringLiteral("请选中待编辑数据！");
    case CamMessage::None: break;
  }
  return {};
}

namespace {
int32_t Truncate(double v) {
  if (std::isnan(v)) return 0;
  v = std::clamp(v, -2147483648.0, 2147483647.0);
  return static_cast<int32_t>(std::trunc(v));
}
QString StoredText(const std::vector<CamPoint>& pts, int row, int col) {
  if (col >= 0 && col <= 3) return CamCellText(pts, row, col);
  return QStringLiteral("0");
}
}  // namespace

CamEditOutcome CamEndEdit(std::vector<CamPoint>& pts, int row, int col, const QString& edited) {
  CamEditOutcome out;
  QString t = edited;
  const bool valid = IsNumericText(t);
  double v = TextToDouble(t);
  if (t.isEmpty()) {
    t = QStringLiteral("0");
    v = 0;
  } else if (v > 2147483647.0) {
    t = QStringLiteral("2147483647");
    v = 2147483647.0;
  } else if (v < -2147483648.0) {
    t = QStringLiteral("-2147483648");
    v = -2147483648.0;
  }
  if (row == 0) {
    out.cellText = QStringLiteral("0");
    return out;
  }
  const bool rowIn = row > 0 && static_cast<size_t>(row) < pts.size();
  if (!rowIn) {
    // No point behind the row: nothing to store, the cell keeps a plain zero.
    out.cellText = QStringLiteral("0");
    return out;
  }
  auto& p = pts[static_cast<size_t>(row)];
  if (col == 1 && v < 0) {
    out.cellText = QString::number(p.master);
    out.message = CamMessage::NegativeMaster;
    return out;
  }
  if (!valid) {
    out.cellText = StoredText(pts, row, col);
    out.message = CamMessage::NotANumber;
    return out;
  }
  if (col == 1) {
    const int32_t old = p.master;
    p.master = Truncate(v);
    if (CamDuplicateMaster(pts, row)) {
      p.master = old;
      out.cellText = QString::number(old);
      out.message = CamMessage::MasterUsed;
      return out;
    }
    out.modified = true;
    out.cellText = QString::number(p.master);
    if (CamOutOfOrder(pts)) {
      SortCamPointsByMaster(pts, static_cast<int>(pts.size()));
      out.refill = true;
    }
    return out;
  }
  if (col == 2) p.slave = Truncate(v);
  if (col == 3) p.third = Truncate(v);
  out.modified = col == 2 || col == 3;
  out.cellText = StoredText(pts, row, col);
  return out;
}

CamStoreOutcome StoreCamPoint(std::vector<CamPoint>& pts, int row, double master, double slave) {
  CamStoreOutcome out;
  if (row < 0 || static_cast<size_t>(row) >= pts.size()) return out;
  auto& p = pts[static_cast<size_t>(row)];
  const int32_t old = p.master;
  p.master = Truncate(master);
  if (CamDuplicateMaster(pts, row)) {
    p.master = old;
    out.message = CamMessage::DialogMasterUsed;
    return out;
  }
  p.slave = Truncate(slave);
  out.stored = true;
  if (CamOutOfOrder(pts)) {
    SortCamPointsByMaster(pts, static_cast<int>(pts.size()));
    out.refill = true;
  }
  return out;
}

}  // namespace ListCtrlEx
