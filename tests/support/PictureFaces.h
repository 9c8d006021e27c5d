#pragma once
// The faces the test programs draw in: the fonts that scripts/setup
// installs, each named, and no other. tests/support/fonts.conf gives the
// font database these files only, whatever else the machine has installed,
// and makes each generic family (sans-serif, serif, monospace, and the faces
// that draw what a face lacks) one of them; the test mains check, before the
// first test, that every one is there.

#include <span>
#include <string>
#include <vector>

namespace testsupport {

struct NamedFamily {
  const char* family;
  std::vector<const char*> styles;
  const char* package;  // the Debian package that installs it
};

// Every family of the font files the tests draw with, and their styles.
std::span<const NamedFamily> NamedFamilies();

// One line for each named family and style the application's font database
// lacks, naming the package that installs it; empty when all are there.
// Needs the application object.
std::string MissingFaces();

// Fails the program's run, before its first test, where MissingFaces()
// names one (the test mains of programs that draw call it).
void CheckNamedFacesFirst();

}  // namespace testsupport
