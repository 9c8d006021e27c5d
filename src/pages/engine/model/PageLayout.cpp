/*
 * Turns a page descriptor into grid placements for one model. LayOut first settles which groups
 * appear, then turns cells into placements, trims wide spans, adds group titles and lastly reports
 * controls left out or placed twice. The order matters: cells need the final group list, titles
 * need the trimmed spans, and the report needs the titles among the items. The small lookups at
 * the top decide whether a label, lamp or picture exists for the model, and cells naming one that
 * doesn't are dropped.
 */
#include "pages/engine/model/PageLayout.h"

#include <algorithm>
#include <map>
#include <set>

namespace pages {

namespace {

bool HasLabel(const PageDescriptor& spec, uint16_t model, int id) {
  return std::any_of(spec.labels.begin(), spec.labels.end(),
                     [&](const LabelSpec& l) { return l.id == id && l.models.Has(model); });
}
// Tells a page title from an ordinary label; the unplaced check uses it, since page titles go to
// `titles` and need no cell.
bool IsTitle(const PageDescriptor& spec, uint16_t model, int id) {
  return std::any_of(spec.labels.begin(), spec.labels.end(),
                     [&](const LabelSpec& l) { return l.id == id && l.models.Has(model) && l.title; });
}
bool HasLamp(const PageDescriptor& spec, uint16_t model, int id) {
  return std::any_of(spec.lamps.begin(), spec.lamps.end(),
                     [&](const LampSpec& l) { return l.id == id && l.models.Has(model); });
}
bool HasPicture(const PageDescriptor& spec, uint16_t model, int id) {
  return std::any_of(spec.pictures.begin(), spec.pictures.end(),
                     [&](const PictureSpec& p) { return p.id == id && p.models.Has(model); });
}

}  // namespace

// The first match wins. The pointer aims into `items`, so it holds only until that vector changes.
const Placement* PageLayout::Find(Placement::What what, int id) const {
  for (const Placement& p : items) {
    if (p.what == what && p.id == id) return &p;
  }
  return nullptr;
}

const GroupSpec* PageLayout::GroupOf(int number) const {
  for (const GroupSpec& g : groups) {
    if (g.number == number) return &g;
  }
  return nullptr;
}

// Id 0 stands for no control and never matches, even if a row carries it.
const ValueSpec* ActiveValue(const PageDescriptor& spec, uint16_t model, int id) {
  for (const ValueSpec& v : spec.values) {
    if (v.id == id && id != 0 && v.models.Has(model)) return &v;
  }
  return nullptr;
}

PageLayout LayOut(const PageDescriptor& spec, uint16_t model) {
  PageLayout out;
  // Groups whose parent the model shows, parents first.
  std::set<int> shown{0};
  // Repeats passes until one adds nothing, so a child listed before its parent is taken in a later
  // pass. A group whose parent never appears stays out, and of several rows with one number the
  // first that fits the model is kept.
  for (bool added = true; added;) {
    added = false;
    for (const GroupSpec& g : spec.groups) {
      if (shown.count(g.number) || !g.models.Has(model) || !shown.count(g.parent)) continue;
      out.groups.push_back(g);
      shown.insert(g.number);
      added = true;
    }
  }
  // Both the row shift in `place` and the title placement further down ask this, so a row is freed
  // exactly when a title will fill it.
  auto titled = [&](int group) {
    const GroupSpec* g = out.GroupOf(group);
    return g != nullptr && g->title != 0 && HasLabel(spec, model, g->title);
  };
  for (const LabelSpec& l : spec.labels) {
    if (l.title && l.models.Has(model) &&
        std::find(out.titles.begin(), out.titles.end(), l.id) == out.titles.end()) {
      out.titles.push_back(l.id);
    }
  }

  // Cells, a group's rows below its title.
  auto place = [&](Placement::What what, int id, const CellSpec& c, int col, int colSpan, bool trailing = false) {
    Placement p;
    p.trailing = trailing;
    p.what = what;
    p.id = id;
    p.group = c.group;
    // In a titled group a cell at row 0 lands on row 1, leaving row 0 to the title.
    p.row = c.row + (titled(c.group) ? 1 : 0);
    p.col = col;
    p.rowSpan = c.rowSpan;
    p.colSpan = colSpan;
    p.atRight = c.atRight;
    out.items.push_back(p);
  };
  for (const CellSpec& c : spec.cells) {
    // Cells of a group that isn't shown are skipped, so their controls can turn up in `unplaced`.
    if (!c.models.Has(model) || !shown.count(c.group)) continue;
    switch (c.what) {
      // A field takes two columns whatever the cell's colSpan: at column 2, the caption stands in
      // 2, the value in 3 and the unit also in 3, marked trailing. A unit label wins over the
      // hint, and a list shows no hint.
      case Put::Field: {
        const ValueSpec* v = ActiveValue(spec, model, c.id);
        if (v == nullptr) break;
        if (v->caption != 0 && HasLabel(spec, model, v->caption)) place(Placement::What::Label, v->caption, c, c.col, 1);
        place(Placement::What::Value, c.id, c, c.col + 1, 1);
        if (v->unitLabel != 0 && HasLabel(spec, model, v->unitLabel)) {
          place(Placement::What::Label, v->unitLabel, c, c.col + 1, 1, true);
        } else if (v->kind != Kind::List && v->HasHint()) {
          place(Placement::What::Unit, c.id, c, c.col + 1, 1, true);
        }
        break;
      }
      case Put::Label:
        if (HasLabel(spec, model, c.id)) place(Placement::What::Label, c.id, c, c.col, c.colSpan);
        break;
      case Put::Value:
        if (ActiveValue(spec, model, c.id) != nullptr) place(Placement::What::Value, c.id, c, c.col, c.colSpan);
        break;
      case Put::Lamp:
        if (HasLamp(spec, model, c.id)) place(Placement::What::Lamp, c.id, c, c.col, c.colSpan);
        break;
      case Put::Picture:
        if (HasPicture(spec, model, c.id)) place(Placement::What::Picture, c.id, c, c.col, c.colSpan);
        break;
      case Put::Control: place(Placement::What::Control, c.id, c, c.col, c.colSpan); break;
    }
  }
  // A control spanning columns spans only those the group's other controls
  // use: a column nothing else stands in would hold room (its spacing)
  // for nothing.
  std::map<int, int> used;  // group -> columns its single-column controls and inner groups use
  for (const Placement& p : out.items) {
    if (p.colSpan == 1) used[p.group] = std::max(used[p.group], p.col + 1);
  }
  for (const GroupSpec& inner : out.groups) {
    if (inner.colSpan == 1) used[inner.parent] = std::max(used[inner.parent], inner.col + 1);
  }
  for (Placement& p : out.items) {
    const auto it = used.find(p.group);
    // With columns 0 and 1 used, a control at column 0 spanning 4 is cut to 2; one starting at
    // column 3 keeps a span of 1. A group without single-column content has no entry and keeps its
    // spans.
    if (p.colSpan > 1 && it != used.end() && p.col + p.colSpan > it->second) p.colSpan = std::max(1, it->second - p.col);
  }
  // Titles head their groups across every column the group uses.
  for (const GroupSpec& g : out.groups) {
    if (!titled(g.number)) continue;
    int columns = 1;
    for (const Placement& p : out.items) {
      if (p.group == g.number) columns = std::max(columns, p.col + p.colSpan);
    }
    for (const GroupSpec& inner : out.groups) {
      if (inner.parent == g.number) columns = std::max(columns, inner.col + inner.colSpan);
    }
    // Row and column stay at their default 0, the place the shifted cells left free.
    Placement p;
    p.what = Placement::What::Label;
    p.id = g.title;
    p.group = g.number;
    p.colSpan = columns;
    out.items.push_back(p);
  }
  // Group boxes are the frames of their groups.
  std::set<int> boxes;
  for (const GroupSpec& g : out.groups) {
    if (g.box != 0) boxes.insert(g.box);
  }

  // What the cells missed or placed twice (a label may head a group once
  // and caption nothing else).
  std::set<std::pair<int, int>> seen;
  std::set<int> placedIds;
  for (const Placement& p : out.items) {
    // A unit carries its value's id and would count as a second placement.
    if (p.what == Placement::What::Unit) continue;
    // Pictures are keyed apart, so a picture may share its id with another control without being
    // reported.
    if (!seen.insert({static_cast<int>(p.what == Placement::What::Picture), p.id}).second) out.twice.push_back(p.id);
    placedIds.insert(p.id);
  }
  std::set<int> listed;
  auto check = [&](int id) {
    // An id with several rows for the model is reported once at most.
    if (id == 0 || !listed.insert(id).second) return;
    if (!placedIds.count(id) && !boxes.count(id) && !IsTitle(spec, model, id)) out.unplaced.push_back(id);
  };
  // Controls never shown (read by a plan only, or not on this model's
  // page) need no place.
  for (const ValueSpec& v : spec.values) {
    if (v.models.Has(model) && !v.hidden && v.shownFor.Has(model)) check(v.id);
  }
  for (const LabelSpec& l : spec.labels) {
    if (l.models.Has(model) && !l.hidden) check(l.id);
  }
  for (const LampSpec& l : spec.lamps) {
    if (l.models.Has(model)) check(l.id);
  }
  return out;
}

}  // namespace pages
