/*
 * Holds the popup's fixed palette and works out its geometry, hit testing and keyboard movement,
 * keeping no state between calls except that constant table. LayoutColourPopup comes first;
 * CellRect and ColourBoxAt then read the same layout, one turning an index into a rectangle and
 * the other a point back into an index. The functions pass boxes around as one int, 0 to 39 for
 * cells and negative for the text boxes or none. ChosenColourBox turns a colour into such a box,
 * NavigateColourBox moves it, and ColourOfBox turns it back.
 */
#include "controls/core/ColourTable.h"

#include <algorithm>

const std::array<ColourTableEntry, kColourCount>& ColourTable() {
  // Built on the first call and kept for the rest of the program. An entry's position is its box
  // index: "Red" is entry 16, so it sits in row 2, column 0, and moving an entry moves its cell.
  static const std::array<ColourTableEntry, kColourCount> table = {{
      {MakeColorRef(0, 0, 0), "Black"},
      {MakeColorRef(165, 42, 0), "Brown"},
      {MakeColorRef(0, 64, 64), "Dark Olive Green"},
      {MakeColorRef(0, 85, 0), "Dark Green"},
      {MakeColorRef(0, 0, 94), "Dark Teal"},
      {MakeColorRef(0, 0, 139), "Dark blue"},
      {MakeColorRef(75, 0, 130), "Indigo"},
      {MakeColorRef(40, 40, 40), "Dark grey"},
      {MakeColorRef(139, 0, 0), "Dark red"},
      {MakeColorRef(255, 104, 32), "Orange"},
      {MakeColorRef(139, 139, 0), "Dark yellow"},
      {MakeColorRef(0, 147, 0), "Green"},
      {MakeColorRef(56, 142, 142), "Teal"},
      {MakeColorRef(0, 0, 255), "Blue"},
      {MakeColorRef(123, 123, 192), "Blue-grey"},
      {MakeColorRef(102, 102, 102), "Grey - 40"},
      {MakeColorRef(255, 0, 0), "Red"},
      {MakeColorRef(255, 173, 91), "Light orange"},
      {MakeColorRef(50, 205, 50), "Lime"},
      {MakeColorRef(60, 179, 113), "Sea green"},
      {MakeColorRef(127, 255, 212), "Aqua"},
      {MakeColorRef(125, 158, 192), "Light blue"},
      {MakeColorRef(128, 0, 128), "Violet"},
      {MakeColorRef(127, 127, 127), "Grey - 50"},
      {MakeColorRef(255, 192, 203), "Pink"},
      {MakeColorRef(255, 215, 0), "Gold"},
      {MakeColorRef(255, 255, 0), "Yellow"},
      {MakeColorRef(0, 255, 0), "Bright green"},
      {MakeColorRef(64, 224, 208), "Turquoise"},
      {MakeColorRef(192, 255, 255), "Skyblue"},
      {MakeColorRef(72, 0, 72), "Plum"},
      {MakeColorRef(192, 192, 192), "Light grey"},
      {MakeColorRef(255, 228, 225), "Rose"},
      {MakeColorRef(210, 180, 140), "Tan"},
      {MakeColorRef(255, 255, 224), "Light yellow"},
      {MakeColorRef(152, 251, 152), "Pale green "},
      {MakeColorRef(175, 238, 238), "Pale turquoise"},
      {MakeColorRef(104, 131, 139), "Pale blue"},
      {MakeColorRef(230, 230, 250), "Lavender"},
      {MakeColorRef(255, 255, 255), "White"},
  }};
  return table;
}

QRect ColourPopupLayout::CellRect(int index) const {
  if (index < 0 || index >= kColourCount) return {};
  const int col = index % kColourColumns, row = index / kColourColumns;
  // With box size 18, margin 2 and no default box, index 9 is column 1, row 1, at (20, 20).
  return QRect(col * boxSize + margin, row * boxSize + margin + gridTop, boxSize, boxSize);
}

ColourPopupLayout LayoutColourPopup(int boxSize, int margin, std::optional<QSize> defaultText,
                                    std::optional<QSize> customText) {
  ColourPopupLayout l;
  l.boxSize = boxSize;
  l.margin = margin;
  // Rounds up, so a count that is no multiple of the columns gets a last, partly filled row: 40
  // gives 5 rows, 41 would give 6.
  l.rows = kColourCount / kColourColumns + (kColourCount % kColourColumns ? 1 : 0);
  l.hasDefault = defaultText.has_value();
  l.hasCustom = customText.has_value();
  int width = kColourColumns * boxSize + 2 * margin;
  int height = l.rows * boxSize + 2 * margin;
  if (l.hasDefault || l.hasCustom) {
    const QSize d = defaultText.value_or(QSize(0, 0)), c = customText.value_or(QSize(0, 0));
    // Both text boxes take the larger of the two texts, so they come out equally high; an absent
    // text counts as 0 by 0.
    const int textW = std::max(d.width(), c.width()) + 2 * margin;
    const int textH = std::max(d.height(), c.height()) + 4 * margin + 2;
    if (l.hasDefault) {
      width = std::max(width, textW);
      // (margin, margin) to (width - margin, 2 margin + textH)
      l.defaultBox = QRect(QPoint(margin, margin), QPoint(width - margin - 1, 2 * margin + textH - 1));
      height += l.defaultBox.height() + 2 * margin;
      // With margin 2 and a text 13 high, textH is 23, the default box covers rows 2 to 26 (height
      // 25) and the grid moves down by 27.
      l.gridTop = l.defaultBox.height() + margin;
    }
    if (l.hasCustom) {
      width = std::max(width, textW);
      // Here height already counts the grid and any default box, so the custom box starts below
      // both.
      l.customBox = QRect(QPoint(margin, height), QPoint(width - margin - 1, height + margin + textH - 1));
      height += l.customBox.height() + 2 * margin;
    }
    // A default box made before the custom text widened the popup spans the
    // final width as well.
    if (l.hasDefault) l.defaultBox.setRight(width - margin - 1);
  }
  l.size = QSize(width, height);
  return l;
}

std::optional<int> ColourBoxAt(const ColourPopupLayout& l, QPoint p) {
  if (l.hasCustom && l.customBox.contains(p)) return kBoxCustom;
  if (l.hasDefault && l.defaultBox.contains(p)) return kBoxDefault;
  const int x = p.x() - l.margin, y = p.y() - l.margin - l.gridTop;
  // Must come before the division: -1 / 18 is 0 in C++, so a point just left of or above the grid
  // would count as column or row 0.
  if (x < 0 || y < 0) return std::nullopt;
  const int col = x / l.boxSize, row = y / l.boxSize;
  if (col >= kColourColumns || row >= l.rows) return std::nullopt;
  const int index = row * kColourColumns + col;
  if (index >= kColourCount) return std::nullopt;
  return index;
}

int ChosenColourBox(uint32_t colour, bool hasDefault, bool hasCustom) {
  // No table colour has the top byte set, so without a default box CLR_DEFAULT matches no cell and
  // ends as the custom box or none.
  if (colour == CLR_DEFAULT && hasDefault) return kBoxDefault;
  const auto& t = ColourTable();
  for (int i = 0; i < kColourCount; ++i)
    if (t[static_cast<size_t>(i)].colour == colour) return i;
  return hasCustom ? kBoxCustom : kBoxNone;
}

uint32_t ColourOfBox(int box, uint32_t initial) {
  if (box >= 0 && box < kColourCount) return ColourTable()[static_cast<size_t>(box)].colour;
  if (box == kBoxDefault) return CLR_DEFAULT;
  // Reached by the custom box and by kBoxNone alike, so a popup without a hot box leaves the
  // colour as it was.
  return initial;
}

int NavigateColourBox(int hot, ArrowKey key, bool hasDefault, bool hasCustom, int chosen) {
  constexpr int kLast = kColourCount - 1;
  const int D = hasDefault ? kBoxDefault : kBoxNone;
  const int M = hasCustom ? kBoxCustom : kBoxNone;
  // Picks the first box that is present; c is returned unchecked, so it must be a box that exists,
  // such as a cell.
  auto first = [](int a, int b, int c) { return a != kBoxNone ? a : b != kBoxNone ? b : c; };
  if (hot == kBoxNone || (hot == kBoxDefault && !hasDefault) || (hot == kBoxCustom && !hasCustom) ||
      hot >= kColourCount || hot < kBoxDefault) {
    // Nothing hot yet: the arrows start from the box of the current colour.
    return chosen != kBoxNone ? chosen : 0;
  }
  // The boxes form a ring: default, cells 0 to 39, custom, then default again. Absent boxes are
  // skipped, so Up from the default box reaches cell 39 when there is no custom box.
  if (hot == kBoxDefault) {
    switch (key) {
      case ArrowKey::Left:
      case ArrowKey::Up:
        return first(M, kLast, kLast);
      case ArrowKey::Right:
      case ArrowKey::Down:
        return 0;
    }
  }
  if (hot == kBoxCustom) {
    switch (key) {
      case ArrowKey::Left:
      case ArrowKey::Up:
        return kLast;
      case ArrowKey::Right:
      case ArrowKey::Down:
        return first(D, 0, 0);
    }
  }
  switch (key) {
    case ArrowKey::Left:
      return hot > 0 ? hot - 1 : first(D, M, kLast);
    case ArrowKey::Right:
      return hot < kLast ? hot + 1 : first(M, D, 0);
    case ArrowKey::Up:
      return hot >= kColourColumns ? hot - kColourColumns : first(D, M, kLast);
    case ArrowKey::Down:
      // Down keeps the column inside the grid (3 to 11) but leaves it from the last row: 35 goes
      // to the custom box, else the default box, else cell 0.
      return hot + kColourColumns < kColourCount ? hot + kColourColumns : first(M, D, 0);
  }
  return hot;
}

QRect PlaceColourPopup(const QRect& picker, QSize popup, const QRect& screen) {
  QRect r(QPoint(picker.left(), picker.bottom() + 1), popup);
  if (r.right() > screen.right()) r.moveRight(screen.right());
  // Tested after the right edge so that the left edge wins when the popup is wider than the
  // screen.
  if (r.left() < screen.left()) r.moveLeft(screen.left());
  if (r.bottom() > screen.bottom()) r.moveBottom(picker.top() - 1);
  return r;
}
