#pragma once
// Pages as data: the page templates (title, frame, container and form
// classes), the page kinds with their page-open flags, the tab sets of the
// containers, and the tables that turn a project-tree label into a template.
//
// The class names are kept as names: a page frame's objectName is its frame
// class ("CChildFrameIPara"), its container's the view class ("CIParaView")
// and each form's its form class ("CIParaFormView"), which the form registry
// (app/pageview/ui/FormRegistry.h) maps to the widget that implements it.

#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <optional>
#include <vector>

namespace shell {

// One page template.
struct PageTemplate {
  int resourceId;        // string and icon resource of the template
  QString stem;          // "IPara"
  QString title;         // "变频功能码列表": the key by which a label finds it
  QString meaning;       // English description, for logs and the README
  QString frameClass;    // "CChildFrameIPara"
  QString viewClass;     // "CIParaView"
  QList<int> kinds;      // page kinds it serves
};

// The 41 page templates in registration order (the project template is not
// among them).
const std::vector<PageTemplate>& PageTemplates();
const PageTemplate* TemplateByTitle(const QString& title);
const PageTemplate* TemplateByStem(const QString& stem);

// Kinds below 17, 112 and -1 are folders; the page kinds are 17..129 as the
// table of page-open flags lists them, plus 89 (a kind that opens nothing).
bool IsFolderKind(int kind);
// True for the 42 kinds with a page-open flag.
bool IsFlaggedPageKind(int kind);

// The stem of the page a kind opens in a product line (kinds 19 and 33 have
// one page per line); empty for kinds without a page (89, 120, 122, 123).
QString StemForKind(int kind, uint8_t productLine);

// The template title that a label row of the tree's label table opens, by
// product line and model code, with the group filter that row sets (model
// 200's list groups); nullopt for rows that open nothing (folder rows and
// rows missing from the table). An empty title opens nothing either.
struct LabelTarget {
  QString title;
  std::optional<uint8_t> groupFilter;
};
std::optional<LabelTarget> TargetForLabelRow(int row, uint8_t productLine, uint16_t modelCode);

// The label's target: the rows are compared in the table's order and the
// first row whose text equals the label decides. nullopt when no row of the
// table matches or the row opens nothing.
std::optional<LabelTarget> TargetForLabel(const QStringList& labelTable, const QString& label,
                                          uint8_t productLine, uint16_t modelCode);

// One tab of a tabbed container.
struct TabSpec {
  QString formClass;  // "CIBPDTFormView"
  int dialogTemplate; // 452
  int captionRow;     // row of the container's key in the language texts
  int icon;           // index into the 32 x 32 tab icon strip
};

// What a container holds for a product line and model: one form over its
// client area, or a tab control with the tabs of its key.
struct ContainerLayout {
  QString singleForm;         // form class when there are no tabs
  int singleFormTemplate = 0; // its dialog template
  QString key;                // language key of the tab captions
  int rowLimit = 0;
  std::vector<TabSpec> tabs;
  bool tabbed() const { return singleForm.isEmpty(); }
};
ContainerLayout LayoutFor(const QString& stem, uint8_t productLine, uint16_t modelCode);

// Page frames that lose their system menu and boxes in a run mode.
bool FrameIsFixedInRunMode(const QString& stem);

}  // namespace shell
