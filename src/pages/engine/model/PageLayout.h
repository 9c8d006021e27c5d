#pragma once
// A page's layout for one model, resolved from its descriptor's groups and
// cells: every control the model shows at a row and column of a grid (the
// page body or a group), a field's caption, then its value with the unit
// right after it, on one row, a
// group's title on its first row across its columns. The one view builds
// its grids from it; tests read it to tell what stands beside what.

#include "pages/engine/model/PageDescriptor.h"

#include <vector>

namespace pages {

struct Placement {
  enum class What : uint8_t {
    Label,    // a label of the page (caption, unit label, heading, group title)
    Value,    // a value's control
    Lamp,     // a lamp
    Picture,  // a picture control
    Unit,     // the unit and range of value `id` (its hint) as a text of the view
    Control,  // a control the view makes (command, link, extension), where the view has it
  };
  What what = What::Label;
  int id = 0;
  int group = 0;  // 0: the page body
  int row = 0, col = 0, rowSpan = 1, colSpan = 1;
  // Stands right after the value of its cell (a field's unit), in that
  // value's column.
  bool trailing = false;
  // Stands at the right end of its cell (CellSpec::AtRight).
  bool atRight = false;
};

struct PageLayout {
  // The groups the model shows, each after the group it stands in.
  std::vector<GroupSpec> groups;
  std::vector<Placement> items;
  // Title labels, shown beside the transfer buttons.
  std::vector<int> titles;
  // Controls of the page (ControlIds order) that no cell places, and
  // controls that cells place more than once.
  std::vector<int> unplaced;
  std::vector<int> twice;

  const Placement* Find(Placement::What what, int id) const;
  const GroupSpec* GroupOf(int number) const;
};

// The value control `id` as the model's page has it (the first of its
// rows whose models hold `model`); nullptr when none.
const ValueSpec* ActiveValue(const PageDescriptor& spec, uint16_t model, int id);

PageLayout LayOut(const PageDescriptor& spec, uint16_t model);

}  // namespace pages
