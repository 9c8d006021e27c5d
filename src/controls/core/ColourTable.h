#pragma once
// The colour picker's popup, free of widgets: the table of 40 named
// colours, the popup layout, which box a point or an arrow key leads to, and
// where the popup goes on the screen. Colours are COLORREF values
// (0x00BBGGRR); CLR_DEFAULT stands for the default colour.

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>

inline constexpr uint32_t CLR_DEFAULT = 0xFF000000;
constexpr uint32_t MakeColorRef(int r, int g, int b) {
  return static_cast<uint32_t>(r & 0xFF) | (static_cast<uint32_t>(g & 0xFF) << 8) | (static_cast<uint32_t>(b & 0xFF) << 16);
}

struct ColourTableEntry {
  uint32_t colour;
  const char* name;
};

inline constexpr int kColourCount = 40;
inline constexpr int kColourColumns = 8;
const std::array<ColourTableEntry, kColourCount>& ColourTable();

// Box indices besides the colour cells 0..39.
inline constexpr int kBoxNone = -1;
inline constexpr int kBoxCustom = -2;   // "More Colours..."
inline constexpr int kBoxDefault = -3;  // "Automatic"

struct ColourPopupLayout {
  int boxSize = 18;
  int margin = 2;
  int rows = 5;
  bool hasDefault = false;
  bool hasCustom = false;
  QSize size;          // the whole popup
  QRect defaultBox;    // client coordinates; empty without a default text
  QRect customBox;     // client coordinates; empty without a custom text
  int gridTop = 0;     // how far the grid moves down for the default box

  QRect CellRect(int index) const;
};

// Lays the popup out. An empty text size means that box is not shown (the
// caller passes an invalid QSize for an empty text).
ColourPopupLayout LayoutColourPopup(int boxSize, int margin, std::optional<QSize> defaultText,
                                    std::optional<QSize> customText);

// The box under a client point; nullopt when the point lies on no box (the
// hot box then stays as it is).
std::optional<int> ColourBoxAt(const ColourPopupLayout& layout, QPoint p);

// Box that holds the picker's colour when the popup opens.
int ChosenColourBox(uint32_t colour, bool hasDefault, bool hasCustom);

// Colour a box stands for: the table colour, CLR_DEFAULT for the default
// box, the initial colour for the more-colours box.
uint32_t ColourOfBox(int box, uint32_t initial);

enum class ArrowKey { Left, Right, Up, Down };
// Box the arrow key moves the hot box to.
int NavigateColourBox(int hot, ArrowKey key, bool hasDefault, bool hasCustom, int chosen);

// Where the popup goes: below the picker's lower left corner, kept on the
// screen, above the picker when it would pass the screen's bottom.
QRect PlaceColourPopup(const QRect& pickerOnScreen, QSize popup, const QRect& screen);
