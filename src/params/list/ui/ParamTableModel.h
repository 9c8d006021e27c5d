#pragma once
// The rows of a parameter list (params::list::ParamList) as a table model for
// a QTableView: the cell texts, the check box of column 0, the value cell's
// colour, the column headings and alignments. The engine tells the model
// when rows are rebuilt or change; the view draws only the rows in sight,
// so the largest table fills at once.

#include "params/list/model/ParamList.h"

#include <QAbstractTableModel>
#include <QStringList>
#include <QStyledItemDelegate>

#include <vector>

namespace paramsui {

class ParamTableModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  // `alignments`: one Qt::Alignment per column (left when missing).
  ParamTableModel(params::list::ParamList& list, QStringList headings, std::vector<int> alignments,
                  QObject* parent = nullptr);
  ~ParamTableModel() override;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  params::list::ParamList& list() { return list_; }

 private:
  params::list::ParamList& list_;
  QStringList headings_;
  std::vector<int> alignments_;
};

// Draws the cells of a parameter list: the value colour, the check box of
// column 0 and the text, elided, without the general item layout (the list
// shows thousands of rows and repaints often).
class ParamCellDelegate : public QStyledItemDelegate {
  Q_OBJECT
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

}  // namespace paramsui
