#pragma once
// Holds drawn pictures to reference pictures kept as PNG files under
// tests/pictures/<set>/, one file a picture, so that a reviewer can look at
// what is held.
//
// The comparison forgives what two machines' drawing of the same picture
// was measured to differ by and nothing more: every channel of every pixel
// (premultiplied) within 2 levels of the reference. A moved, missing or
// shortened line, a colour a few levels off, a wrong glyph, a missing or cut
// word and another size all fail.
//
// On a failure the drawn picture and a difference picture are written to
// <build>/test-output/pictures/<set>/ and named in the failure message; a
// drawn picture found right replaces its reference by a copy of that file.

#include <QIcon>
#include <QImage>

#include <string>
#include <vector>

namespace picturecheck {

// A picture drawn by the code under test and the name it is held under.
struct Picture {
  std::string name;
  QImage image;
};
using Pictures = std::vector<Picture>;

// Adds a picture. An icon of one size adds that picture under `name`; an
// icon of several sizes adds one picture per size, smallest first, as
// "<name>.0", "<name>.1", ...
void Add(Pictures& pictures, const std::string& name, const QImage& image);
void Add(Pictures& pictures, const std::string& name, const QIcon& icon);

// The file name a picture is held under: every run of characters other
// than ASCII letters, digits and dots becomes one '_' ("589 确定" gives
// "589_", "Help (default).1" gives "Help_default_.1"), plus ".png".
std::string FileName(const std::string& name);

// How `drawn` differs from `reference` beyond rounding; empty when the two
// are alike.
std::string Difference(const QImage& drawn, const QImage& reference);

// The reference faded to grey, with every pixel that differs marked: red
// where it fails the comparison, yellow where it is off by no more than
// rounding. Null when the sizes differ.
QImage DifferencePicture(const QImage& drawn, const QImage& reference);

// The folder of the reference pictures of `set` (a folder of
// tests/pictures).
std::string ReferenceFolder(const std::string& set);

// Expects every picture to match its reference in tests/pictures/<set>/ and
// every reference there to be drawn: none missing, none more, no name twice.
void ExpectPictures(const std::string& set, const Pictures& pictures);

}  // namespace picturecheck
