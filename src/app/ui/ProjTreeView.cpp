/*
 * Builds the project tree for the current product line and device model, and opens a node's page
 * when it is double-clicked. Items carry raw addresses of nodes owned by nodes_, so both are built
 * and cleared together. A double-click leads from the item to its node, then by the node's label
 * to a page template, and from there to the page factory. The frame's destroy callback points back
 * at the node, so it must be taken off before the node is freed.
 */
#include "app/ui/ProjTreeView.h"

#include "core/AppGlobals.h"
#include "core/LanguageTexts.h"
#include "core/RuntimeFlags.h"
#include "project/CORVANProject.h"
#include "project/ProjectValues.h"
#include "app/model/PageKinds.h"
#include "app/model/ShellGlobals.h"
#include "app/ui/Icons.h"
#include "app/ui/PageFrames.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTreeWidgetItemIterator>

#include <algorithm>

namespace ui {

namespace {
constexpr int kNodeRole = Qt::UserRole + 1;
}

CProjTreeView::CProjTreeView(QWidget* parent) : QTreeWidget(parent) {
  setObjectName(QStringLiteral("CProjTreeView"));
  setHeaderHidden(true);
  setColumnCount(1);
  setIconSize(QSize(16, 16));
  setRootIsDecorated(true);
  setExpandsOnDoubleClick(true);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setUniformRowHeights(true);
}

CProjTreeView::~CProjTreeView() {
  // Pages that outlive the tree must not reach its nodes.
  for (auto& n : nodes_) {
    if (n->m_pDoc) n->m_pDoc->SetOnDestroyed({});
  }
}

// Reads back the address stored under kNodeRole; an item without one gives nullptr. The node stays
// owned by nodes_, so the pointer must not be kept past ClearTree.
CProjTreeNode* CProjTreeView::NodeOf(const QTreeWidgetItem* item) {
  if (!item) return nullptr;
  return reinterpret_cast<CProjTreeNode*>(item->data(0, kNodeRole).value<quintptr>());
}

QTreeWidgetItem* CProjTreeView::AddItem(QTreeWidgetItem* parent, const shell::TreeItemSpec& spec) {
  auto node = std::make_unique<CProjTreeNode>();
  node->m_nKind = spec.kind;
  node->row = spec.row;
  // A label row the language texts lack shows as an empty label.
  node->label = labels_.value(spec.row);
  node->shortcut = spec.shortcut;
  auto* item = new QTreeWidgetItem(parent, QStringList{node->label});
  // The whole label also where a narrow pane cuts it.
  item->setToolTip(0, node->label);
  item->setIcon(0, TreeImage(spec.image));
  // The address stays good when nodes_ grows or takes the node over, because moving a unique_ptr
  // does not move its object.
  item->setData(0, kNodeRole, QVariant::fromValue(reinterpret_cast<quintptr>(node.get())));
  if (spec.shortcut != shell::Shortcut::None) shortcuts_[spec.shortcut] = item;
  nodes_.push_back(std::move(node));
  for (const shell::TreeItemSpec& child : spec.children) AddItem(item, child);
  if (!spec.children.empty()) item->setExpanded(true);
  return item;
}

bool CProjTreeView::BuildTree(CDbInterface& db) {
  // The old tree goes before the load, so a failed load leaves no items, while labels_ keeps its
  // earlier rows.
  ClearTree();
  const uint8_t line = g_ProductLine.load();
  langtext::LanguageList& list = langtext::AppLanguageList();
  if (!list.Load(db, line, g_LanguageType.load())) return false;

  labels_ = langtext::PageTexts(QStringLiteral("FuncTree"), shell::FuncTreeRowLimit(line));

  auto root = std::make_unique<CProjTreeNode>();
  root->m_nKind = 0;
  root->label = g_DeviceName;
  auto* top = new QTreeWidgetItem(this, QStringList{root->label});
  top->setToolTip(0, root->label);
  top->setIcon(0, TreeImage(0));
  top->setData(0, kNodeRole, QVariant::fromValue(reinterpret_cast<quintptr>(root.get())));
  nodes_.push_back(std::move(root));
  for (const shell::TreeItemSpec& spec : shell::TreeFor(g_DeviceModelCode.load(), line, g_RunMode.load() != 0)) {
    AddItem(top, spec);
  }
  top->setExpanded(true);
  return true;
}

// Callbacks are taken off first because they hold raw node pointers, then the items go before the
// nodes they point to. Open pages stay open but no longer report to the tree.
void CProjTreeView::ClearTree() {
  for (auto& n : nodes_) {
    if (n->m_pDoc) n->m_pDoc->SetOnDestroyed({});
  }
  clear();
  nodes_.clear();
  shortcuts_.clear();
  g_pProject->m_PageMap.clear();
}

// With an indentation of 20, an item two levels below the root has depth 3: a 100 pixel label
// needs 3 * 20 + 16 + 4 + 100 + 12 = 192, before the frame and scroll bar are added.
int CProjTreeView::WholeLabelsWidth() const {
  const QFontMetrics fm(font());
  int widest = 0;
  for (QTreeWidgetItemIterator it(const_cast<CProjTreeView*>(this)); *it; ++it) {
    int depth = rootIsDecorated() ? 1 : 0;
    for (const QTreeWidgetItem* p = (*it)->parent(); p != nullptr; p = p->parent()) ++depth;
    // Indentation, the icon and its gap, the label and the item's margins.
    const int width = depth * indentation() + iconSize().width() + 4 + fm.horizontalAdvance((*it)->text(0)) + 12;
    widest = std::max(widest, width);
  }
  return widest + 2 * frameWidth() + verticalScrollBar()->sizeHint().width();
}

QTreeWidgetItem* CProjTreeView::ShortcutItem(shell::Shortcut s) const {
  auto it = shortcuts_.find(s);
  return it == shortcuts_.end() ? nullptr : it->second;
}

QTreeWidgetItem* CProjTreeView::ItemOfKind(int kind) const {
  QTreeWidgetItemIterator it(const_cast<CProjTreeView*>(this));
  for (; *it; ++it) {
    const CProjTreeNode* n = NodeOf(*it);
    if (n && n->m_nKind == kind) return *it;
  }
  return nullptr;
}

// Node marks and open flags are left to OpenItemPage, so a direct caller gets a frame the tree
// does not track.
CChildFrame* CProjTreeView::OpenPageByLabel(const QString& label, int kind) {
  const std::optional<shell::LabelTarget> target =
      shell::TargetForLabel(labels_, label, g_ProductLine.load(), g_DeviceModelCode.load());
  if (!target) return nullptr;
  const shell::PageTemplate* tmpl = shell::TemplateByTitle(target->title);
  if (!tmpl || !factory_) return nullptr;
  pageview::FormOpenArgs args;
  if (target->groupFilter) args.groupFilter = *target->groupFilter;
  CChildFrame* frame = factory_(*tmpl, kind, label, args);
  if (!frame) return nullptr;
  frame->setWindowTitle(label);
  return frame;
}

void CProjTreeView::OpenItemPage(QTreeWidgetItem* item) {
  if (!item) return;
  setCurrentItem(item);
  CProjTreeNode* node = NodeOf(item);
  if (!node) return;
  const int kind = node->m_nKind;
  if (!shell::IsFlaggedPageKind(kind)) return;

  // Kind 19 is tracked per node, so several of its nodes can have pages open at once. Other kinds
  // share one flag per kind.
  if (kind == 19) {
    if (node->m_bOpened && node->m_pDoc) {
      if (activator_) activator_(node->m_pDoc);
      return;
    }
    node->m_bOpened = 1;
    CChildFrame* frame = OpenPageByLabel(node->label, kind);
    node->m_pDoc = frame;
    if (!frame) {
      node->m_bOpened = 0;
      return;
    }
    g_PageOpenParaList.store(1);
    g_pProject->m_PageMap.insert(node->label, node);
    frame->SetOnDestroyed([node, label = node->label] {
      node->m_bOpened = 0;
      node->m_pDoc = nullptr;
      // Another node with the same label may have taken over the entry; it is removed only while
      // it still names this node.
      if (g_pProject->m_PageMap.value(label) == node) g_pProject->m_PageMap.remove(label);
    });
    return;
  }

  std::atomic<int>* flag = runtime::PageOpenFlag(kind);
  // If another node of this kind opened the page, m_pDoc is null here and nothing happens.
  if (flag->load() != 0) {
    if (node->m_pDoc && activator_) activator_(node->m_pDoc);
    return;
  }
  node->m_bOpened = 1;
  CChildFrame* frame = OpenPageByLabel(node->label, kind);
  node->m_pDoc = frame;
  if (frame) {
    // Set only once a frame exists, so a failed opening can be tried again. The frame clears the
    // flag itself when it closes.
    flag->store(1);
    frame->SetOnDestroyed([node] { node->m_pDoc = nullptr; });
  }
}

void CProjTreeView::mouseDoubleClickEvent(QMouseEvent* event) {
  // The base class runs first, so folders still expand or collapse. A double-click beside the
  // items gives nullptr, which OpenItemPage ignores.
  QTreeWidget::mouseDoubleClickEvent(event);
  OpenItemPage(itemAt(event->position().toPoint()));
}

}  // namespace ui
