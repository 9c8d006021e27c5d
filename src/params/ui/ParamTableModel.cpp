/*
 * Shows a ParamList in a Qt table view without keeping a copy of its rows. Reads go straight to
 * the list, and a tick in column 0 is written back to it. News travels the other way through three
 * callbacks the model installs in the list, which it turns into Qt's reset and dataChanged
 * signals. Only headings and alignments are the model's own.
 */
#include "params/ui/ParamTableModel.h"

#include "controls/base/FormStyle.h"

#include <QBrush>

namespace paramsui {

ParamTableModel::ParamTableModel(params::list::ParamList& list, QStringList headings, std::vector<int> alignments,
                                 QObject* parent)
    : QAbstractTableModel(parent), list_(list), headings_(std::move(headings)), alignments_(std::move(alignments)) {
  // The list must call these two as a pair around its change, since Qt expects each
  // beginResetModel to be closed by endResetModel. Each callback is a single slot, so a second
  // model on the same list would take the place of the first.
  list_.onAboutToReset = [this] { beginResetModel(); };
  list_.onReset = [this] { endResetModel(); };
  list_.onRowsChanged = [this](int first, int last) {
    emit dataChanged(index(first, 0), index(last, columnCount() - 1));
  };
}

// The callbacks hold `this`, so they are cleared before the model goes; the list must therefore
// outlive the model.
ParamTableModel::~ParamTableModel() {
  list_.onAboutToReset = nullptr;
  list_.onReset = nullptr;
  list_.onRowsChanged = nullptr;
}

// A valid parent is a cell, and cells of a flat table have no children.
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
      // An invalid value, unlike Unchecked, makes the view draw no check box.
      return {};
    case Qt::BackgroundRole:
      if (col == list_.table().ValueColumn()) return QBrush(kit::ColourOf(list_.ValueColour(row)));
      return {};
    case Qt::TextAlignmentRole: {
      const auto c = static_cast<std::size_t>(col);
      // Columns beyond the given alignments fall back to left.
      const int a = c < alignments_.size() ? alignments_[c] : int{Qt::AlignLeft};
      return QVariant(a | Qt::AlignVCenter);
    }
    default: return {};
  }
}

bool ParamTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (role != Qt::CheckStateRole || index.column() != 0 || !list_.ValidRow(index.row())) return false;
  // Qt::Checked is 2, so a partial check (1) counts as not checked.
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

}  // namespace paramsui
