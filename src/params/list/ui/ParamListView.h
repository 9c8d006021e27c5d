#pragma once
// The pieces both parameter-list pages build their list from: the table
// view, its model over the list engine, the column widths and the list's
// place below the command buttons.

#include "params/list/ui/ParamArt.h"

#include <QStringList>

#include <map>
#include <memory>
#include <span>
#include <vector>

class CButtonST;
class QAbstractItemModel;
class QTableView;
class QWidget;

namespace params::list {
class ParamList;
}

namespace paramsui {

// A command button of a list page: its control id, picture and tooltip row.
struct ListButtonSpec {
  int id;
  ListGlyph glyph;
  int tipRow;
};
// The row of small command buttons above a list, from `x` 32 pixels apart,
// each 28 x 28 with its picture and the tooltip of its row of `tips` (none
// for an empty text); by control id.
std::map<int, CButtonST*> MakeListButtonRow(QWidget* page, std::span<const ListButtonSpec> specs,
                                            const QStringList& tips, int x);

// The list view of `page`, named by control id `id`: whole rows selected one
// at a time, no editing in place, a grid, rows of the page font's height + 6,
// value cells painted by ParamCellDelegate, its context menu asked for by
// signal.
QTableView* MakeParamListView(QWidget* page, int id);

// Sets on `view` a ParamTableModel over `list`, or the columns without rows
// when `list` is nullptr; `model` owns it (the view lets go of the old one
// first).
void AttachListModel(QTableView* view, std::unique_ptr<QAbstractItemModel>& model, params::list::ParamList* list,
                     const QStringList& headings, const std::vector<int>& alignments);

// Column c gets widths[c], never less than its heading needs.
void SizeListColumns(QTableView* view, const QStringList& headings, const std::vector<int>& widths);

// The list fills `page` below the command buttons: from 31 pixels down, 41
// above 96 dpi, 51 above 120 dpi, or 92 with `runModeTop` (the run mode's
// large buttons and panel).
void LayoutListByDpi(QWidget* page, QTableView* list, bool runModeTop);

}  // namespace paramsui
