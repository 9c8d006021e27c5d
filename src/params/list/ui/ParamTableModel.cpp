/*
 * Feeds a parameter list to a Qt table view and paints its cells. The model keeps no rows of its
 * own: reads go straight to the list behind `list_`, and a click on a check box goes back through
 * setData. The list reports changes through three callbacks that the constructor installs and the
 * destructor clears, so it must outlive the model. The delegate asks the model for colour, text
 * and alignment by role and draws them directly.
 */
#include "params/list/ui/ParamTableModel.h"

#include "controls/base/FormStyle.h"

#include <QApplication>
#include <QBrush>
#include <QPainter>

namespace paramsui {

ParamTableModel::ParamTableModel(params::list::ParamList& list, QStringList headings, std::vector<int> alignments,
                                 QObject* parent)
    : QAbstractTableModel(parent), list_(list), headings_(std::move(headings)), alignments_(std::move(alignments)) {
  // The two reset callbacks must come as a pair around a rebuild, since Qt expects every
  // beginResetModel to be closed by endResetModel.
  list_.onAboutToReset = [this] { beginResetModel(); };
  list_.onReset = [this] { endResetModel(); };
  list_.onRowsChanged = [this](int first, int last) {
    // Both corners are inclusive, so rows first to last are refreshed across all columns.
    emit dataChanged(index(first, 0), index(last, columnCount() - 1));
  };
}

ParamTableModel::~ParamTableModel() {
  // The callbacks capture `this`, so they must not outlast it. Destroy an old model before
  // building another over the same list; otherwise this would clear the new model's callbacks.
  list_.onAboutToReset = nullptr;
  list_.onReset = nullptr;
  list_.onRowsChanged = nullptr;
}

int ParamTableModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : list_.RowCount(); }

int ParamTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : list_.table().ColumnCount();
}

QVariant ParamTableModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || !list_.ValidRow(index.row())) return {};
  const int row = index.row(), col = index.column();
  switch (role) {
    case Qt::DisplayRole: return list_.Cell(row, col);
    case Qt::CheckStateRole:
      if (col == 0) return list_.Checked(row) ? Qt::Checked : Qt::Unchecked;
      return {};
    case Qt::BackgroundRole:
      // Other columns return an invalid variant, which the delegate takes as no fill.
      if (col == list_.table().ValueColumn()) return QBrush(kit::ColourOf(list_.ValueColour(row)));
      return {};
    case Qt::TextAlignmentRole: {
      // The unsigned cast turns a negative column into a huge index, so the one comparison covers
      // both ends.
      const auto c = static_cast<std::size_t>(col);
      const int a = c < alignments_.size() ? alignments_[c] : int{Qt::AlignLeft};
      return QVariant(a | Qt::AlignVCenter);
    }
    default: return {};
  }
}

bool ParamTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (role != Qt::CheckStateRole || index.column() != 0 || !list_.ValidRow(index.row())) return false;
  // No dataChanged is emitted here; the view learns of a change through the list's onRowsChanged.
  list_.SetChecked(index.row(), value.toInt() == Qt::Checked);
  return true;
}

Qt::ItemFlags ParamTableModel::flags(const QModelIndex& index) const {
  Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  if (index.column() == 0) f |= Qt::ItemIsUserCheckable;
  return f;
}

QVariant ParamTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal) return {};
  if (role == Qt::DisplayRole) return headings_.value(section);
  if (role == Qt::TextAlignmentRole) {
    const auto c = static_cast<std::size_t>(section);
    return QVariant((c < alignments_.size() ? alignments_[c] : int{Qt::AlignLeft}) | Qt::AlignVCenter);
  }
  return {};
}

void ParamCellDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const bool selected = (option.state & QStyle::State_Selected) != 0;
  const QPalette::ColorGroup group = (option.state & QStyle::State_Active) ? QPalette::Active : QPalette::Inactive;
  const QRect r = option.rect;
  if (selected) {
    // Selection takes precedence, so a selected value cell shows the highlight instead of its own
    // colour.
    p->fillRect(r, option.palette.brush(group, QPalette::Highlight));
  } else if (const QVariant bg = index.data(Qt::BackgroundRole); bg.isValid()) {
    p->fillRect(r, bg.value<QBrush>());
  }
  const QWidget* w = option.widget;
  QStyle* style = w ? w->style() : QApplication::style();
  int left = r.left() + 3;
  if (index.column() == 0) {
    // The check box where the item view looks for clicks on it.
    QStyleOptionViewItem opt(option);
    // Fills `opt` from the model, including the check state read below.
    initStyleOption(&opt, index);
    QStyleOptionViewItem check(opt);
    check.rect = style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, w);
    check.state = check.state & ~QStyle::State_HasFocus;
    check.state |= opt.checkState == Qt::Checked ? QStyle::State_On : QStyle::State_Off;
    style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &check, p, w);
    left = check.rect.right() + 5;
  }
  const QString text = index.data(Qt::DisplayRole).toString();
  if (text.isEmpty()) return;
  // For a cell spanning pixels 0 to 99 without a check box, left is 3 and the width 94, leaving
  // three pixels free on each side. A very narrow column gives width 0 instead of a negative one.
  const QRect textRect(left, r.top(), std::max(0, r.right() - 2 - left), r.height());
  const int align = index.data(Qt::TextAlignmentRole).toInt();
  p->setPen(option.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
  p->drawText(textRect, align ? align : int(Qt::AlignLeft | Qt::AlignVCenter),
              option.fontMetrics.elidedText(text, Qt::ElideRight, textRect.width()));
}

}  // namespace paramsui
