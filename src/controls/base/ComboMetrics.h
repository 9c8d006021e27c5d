#pragma once
// Geometry of the owner-drawn combo box, free of widgets.

namespace wecombo {

// Base item height: 16 pixels in Chinese (language 0), 20 otherwise.
int BaseItemHeight(int language);

// Height of a list item whose text measures `textWidth` pixels in a combo
// whose client area is `clientWidth` wide: the base height times the number
// of lines the text needs plus one, at least 2 and at most 10.
int ItemHeight(int textWidth, int clientWidth, int language);

// How many characters of the selected text the closed face shows.
int FaceCharLimit(int clientWidth, int language);
// The narrowest client width whose face shows `chars` characters.
int FaceWidthFor(int chars, int language);

// Top of the face text: 6 in a combo exactly 24 pixels high, else 4.
int FaceTextTop(int clientHeight);
inline constexpr int kFaceTextLeft = 4;

// Arrow frames in the arrow strip.
inline constexpr int kArrowNormal = 0;
inline constexpr int kArrowHot = 1;
inline constexpr int kArrowPressed = 2;
inline constexpr int kArrowDisabled = 3;
inline constexpr int kArrowFrameWidth = 16;
inline constexpr int kArrowStripWidth = 64;
inline constexpr int kArrowStripHeight = 24;

// The arrow state follows the mouse: hover over the arrow button gives the
// hot frame, hover elsewhere a state the next paint turns into normal unless
// the list is open, leaving gives normal.
class ArrowState {
 public:
  int state() const { return state_; }
  void Hover(bool overArrowButton) { state_ = overArrowButton ? kArrowHot : kArrowPressed; }
  void Leave() { state_ = kArrowNormal; }
  // The frame a paint draws; the open list shows the pressed frame.
  int ForPaint(bool listOpen) {
    if (listOpen) state_ = kArrowPressed;
    else if (state_ != kArrowHot) state_ = kArrowNormal;
    return state_;
  }

 private:
  int state_ = kArrowNormal;
};

}  // namespace wecombo
