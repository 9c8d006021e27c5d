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
// A picture shown on a bitmap button is held as the button shows it, its
// key-coloured pixels transparent (AddKeyed): a ground a level off the key
// colour shows as an opaque square, and fails as one.
//
// On a failure the drawn picture and a difference picture are written to
// <build>/test-output/pictures/<set>/ and named in the failure message.
// Drawn pictures found right are taken as the references on purpose with
// scripts/update-pictures (tests/pictures/README.md): with
// VELMORA_UPDATE_PICTURES=1 in the environment, ExpectPictures writes each
// picture that fails over its reference and removes each reference no
// picture is drawn for, instead of failing.

#include <QIcon>
#include <QImage>
#include <QString>

#include <set>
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
// Adds a picture of a bitmap button (drawn on the key colour) as the button
// shows it: every pixel of exactly the key colour transparent.
void AddKeyed(Pictures& pictures, const std::string& name, const QImage& image);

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
// A set may be a folder of folders ("Window/ServoZh").
void ExpectPictures(const std::string& set, const Pictures& pictures);

// The same, one picture at a time, for a test that draws many large
// pictures and keeps none: Expect holds each picture to its reference as it
// is drawn, ExpectEveryReferenceDrawn then checks that no reference of the
// set was left undrawn (nor any file or folder beside them).
class SetCheck {
 public:
  explicit SetCheck(std::string set);
  void Expect(const std::string& name, const QImage& image);
  void ExpectEveryReferenceDrawn();

 private:
  std::string set_;
  QString folder_, output_;
  bool updating_;
  std::set<std::string> files_;
  QImage reference_;
};

// Expects tests/pictures/<parent>/ to hold the folders of `sets` (names
// of its folders) and nothing else: a folder or file beside them is held by
// no test. Removed instead when updating.
void ExpectOnlySets(const std::string& parent, const std::set<std::string>& sets);

// Whether VELMORA_UPDATE_PICTURES=1 asks ExpectPictures to take the drawn
// pictures as the references.
bool Updating();

// Writes `image` as a PNG file at `path` in the fewest bytes Qt's writer
// gives without losing a level: a palette where it has 256 colours or fewer,
// no alpha channel where every pixel is opaque, the strongest compression.
bool SavePacked(const QImage& image, const QString& path);

}  // namespace picturecheck
