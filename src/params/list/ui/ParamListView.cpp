/*
 * Supplies the pieces a parameter-list page is put together from: the table view, its model,
 * column widths, geometry and the row of command buttons. The functions keep no state of their
 * own; the page holds the view and the model. AttachListModel has to run before SizeListColumns,
 * because a header has no sections to resize until a model is set.
 */
#include "params/list/ui/ParamListView.h"

#include "controls/base/CButtonST.h"
#include "controls/base/FormKit.h"
#include "core/RuntimeFlags.h"
#include "params/list/model/ParamList.h"
#include "params/list/ui/ParamTableModel.h"

#include <QHeaderView>
#include <QStandardItemModel>
#include <QStyle>
#include <QTableView>

#include <algorithm>

namespace paramsui {

QTableView* MakeParamListView(QWidget* page, int id) {
  auto* list = new QTableView(page);
  list->setObjectName(kit::IdName(id));
  list->setSelectionBehavior(QAbstractItemView::SelectRows);
  list->setSelectionMode(QAbstractItemView::SingleSelection);
  list->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list->setShowGrid(true);
  list->setWordWrap(false);
  list->verticalHeader()->hide();
  list->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  // The height follows the page's font, and the header mode is Fixed so that neither the user nor
  // the contents change it.
  list->verticalHeader()->setDefaultSectionSize(QFontMetrics(page->font()).height() + 6);
  list->horizontalHeader()->setHighlightSections(false);
  list->setItemDelegate(new ParamCellDelegate(list));
  list->setContextMenuPolicy(Qt::CustomContextMenu);
  return list;
}

// The view is detached first, since assigning to model destroys the old one. QTableView does not
// own its model, so the caller's pointer must live as long as the view uses it. Without a list an
// empty table still shows the headings.
void AttachListModel(QTableView* view, std::unique_ptr<QAbstractItemModel>& model, params::list::ParamList* list,
                     const QStringList& headings, const std::vector<int>& alignments) {
  view->setModel(nullptr);
  if (list) {
    model = std::make_unique<ParamTableModel>(*list, headings, alignments);
  } else {
    auto empty = std::make_unique<QStandardItemModel>(0, static_cast<int>(headings.size()));
    empty->setHorizontalHeaderLabels(headings);
    model = std::move(empty);
  }
  view->setModel(model.get());
}

void SizeListColumns(QTableView* view, const QStringList& headings, const std::vector<int>& widths) {
  QHeaderView* header = view->horizontalHeader();
  const QFontMetrics fm(header->font());
  const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
  for (int c = 0; c < static_cast<int>(widths.size()); ++c) {
    // A column never gets narrower than its heading: with a margin of 4, a heading 50 pixels wide
    // needs 58, so a given width of 40 becomes 58 and one of 90 stays.
    const int need = fm.horizontalAdvance(headings.value(c)) + 2 * margin;
    header->resizeSection(c, std::max(need, widths[static_cast<std::size_t>(c)]));
  }
}

void LayoutListByDpi(QWidget* page, QTableView* list, bool runModeTop) {
  int top = 31;
  if (runModeTop) {
    top = 92;
  } else if (g_ScreenDpi.load() > 120) {
    top = 51;
  } else if (g_ScreenDpi.load() > 96) {
    top = 41;
  }
  const QRect r = page->rect();
  // A page of 800 x 600 with top 31 gives a list of 791 x 567; the lower bound of 0 avoids
  // negative sizes while the page is still tiny.
  list->setGeometry(r.left(), top, std::max(0, r.width() - 9), std::max(0, r.height() - 2 - top));
}

std::map<int, CButtonST*> MakeListButtonRow(QWidget* page, std::span<const ListButtonSpec> specs,
                                            const QStringList& tips, int x) {
  std::map<int, CButtonST*> buttons;
  for (const ListButtonSpec& s : specs) {
    const QImage art = ListButtonBitmap(s.glyph, 22);
    CButtonST* b = kit::MakeButton(page, s.id, QString(), art, art, kit::ImagePlace::Above);
    if (!tips.value(s.tipRow).isEmpty()) b->AttachTipText(tips.value(s.tipRow));
    b->setGeometry(x, 1, 28, 28);
    // A step of 32 for buttons 28 wide leaves gaps of 4 pixels.
    x += 32;
    // Keyed by id, so the ids in specs must differ; a repeated one would replace the earlier
    // pointer while both buttons stay on the page.
    buttons[s.id] = b;
  }
  return buttons;
}

}  // namespace paramsui
