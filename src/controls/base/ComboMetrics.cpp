/*
 * Turns client width, text width and language into row heights, character limits and text
 * positions by integer arithmetic alone, keeping no state.
 */
#include "controls/base/ComboMetrics.h"

namespace wecombo {

int BaseItemHeight(int language) { return language == 0 ? 16 : 20; }

int ItemHeight(int textWidth, int clientWidth, int language) {
  const int cx = textWidth;
  int w = clientWidth;
  if (cx < 2 * clientWidth) w -= 15;
  if (w < 1) w = 1;  // a combo narrower than its arrow
  int k = 2;
  // Counts down so that the largest exceeded multiple wins: with w 100, a text of 250 gives k = 3.
  for (int m = 9; m >= 2; --m) {
    if (cx > m * w) {
      k = m + 1;
      break;
    }
  }
  return BaseItemHeight(language) * k;
}

int FaceCharLimit(int clientWidth, int language) {
  return language == 0 ? clientWidth * 2 / 27 : clientWidth * 8 / 61;
}

int FaceWidthFor(int chars, int language) {
  if (chars <= 0) return 0;
  // The inverse of FaceCharLimit, rounded up.
  return language == 0 ? (chars * 27 + 1) / 2 : (chars * 61 + 7) / 8;
}

int FaceTextTop(int clientHeight) { return clientHeight == 24 ? 6 : 4; }

}  // namespace wecombo
