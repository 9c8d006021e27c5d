#pragma once
// The project tree: one root named after the device, the folders and page
// nodes of the project's model, labelled with the "FuncTree" language rows.
// Double-clicking a page node opens its page or brings it to the front.

#include "app/model/PageKinds.h"
#include "app/model/TreeShape.h"
#include "app/pageview/ui/FormRegistry.h"

#include <QPointer>
#include <QStringList>
#include <QTreeWidget>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class CDbInterface;

namespace ui {
class CChildFrame;
}

// One tree item's node.
struct CProjTreeNode {
  int m_nKind = -1;   // -1 plain folder, 0 root, 1-8 and 112 folders, page kinds
  QString label;
  int row = -1;       // FuncTree row of the label (-1 for the root)
  int m_bOpened = 0;  // set when the node's page was opened
  QPointer<ui::CChildFrame> m_pDoc;  // the page the node opened
  shell::Shortcut shortcut = shell::Shortcut::None;
};

namespace ui {

class CProjTreeView : public QTreeWidget {
 public:
  // Makes a page frame for a template and kind, its forms given `args` (the
  // main frame adds it to the page area); nullptr when it could not be made.
  using PageFactory = std::function<CChildFrame*(const shell::PageTemplate&, int kind, const QString& label,
                                                 const pageview::FormOpenArgs& args)>;
  using PageActivator = std::function<void(CChildFrame*)>;

  explicit CProjTreeView(QWidget* parent = nullptr);
  ~CProjTreeView() override;

  void SetPageFactory(PageFactory f) { factory_ = std::move(f); }
  void SetPageActivator(PageActivator f) { activator_ = std::move(f); }

  // Reloads the language list of the project's product line and builds the
  // tree of the project's model. False (tree empty) when the language list
  // cannot be read.
  bool BuildTree(CDbInterface& db);
  void ClearTree();

  // Opens or activates the page of an item (nullptr does nothing).
  void OpenItemPage(QTreeWidgetItem* item);
  // Opens the page of the label through its template as a page of `kind`,
  // with the group its target presets; nullptr when no template belongs to
  // the label.
  CChildFrame* OpenPageByLabel(const QString& label, int kind);

  // The width at which every item shows its whole label (collapsed ones
  // too), with the tree's frame and a vertical scroll bar.
  int WholeLabelsWidth() const;

  QTreeWidgetItem* ShortcutItem(shell::Shortcut s) const;
  // The first item whose node has the kind; nullptr when none.
  QTreeWidgetItem* ItemOfKind(int kind) const;
  static CProjTreeNode* NodeOf(const QTreeWidgetItem* item);
  const QStringList& labelTable() const { return labels_; }

 protected:
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  QTreeWidgetItem* AddItem(QTreeWidgetItem* parent, const shell::TreeItemSpec& spec);

  QStringList labels_;
  std::vector<std::unique_ptr<CProjTreeNode>> nodes_;
  std::map<shell::Shortcut, QTreeWidgetItem*> shortcuts_;
  PageFactory factory_;
  PageActivator activator_;
};

}  // namespace ui
