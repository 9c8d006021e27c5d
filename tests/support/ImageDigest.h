#pragma once
// A short fingerprint of a picture's every pixel, to hold drawn pictures to
// the ones a table records: the size, the format and the colour of each
// pixel (as unpremultiplied ARGB) go into it; a null picture gives "null".

#include <QIcon>
#include <QImage>

#include <string>
#include <utility>
#include <vector>

namespace imagedigest {

std::string Digest(const QImage& image);

// The digests of every size an icon holds, smallest first, joined by "+".
std::string Digest(const QIcon& icon);

// One row of a table of pictures: a name and the digest it must give.
struct Row {
  const char* name;
  const char* digest;
};

// The pictures drawn now, by name, with their digests.
using Drawn = std::vector<std::pair<std::string, std::string>>;

// Expects the drawn pictures to be exactly the table's: each name with its
// digest, none missing and none more. On any difference it prints the table
// the drawn pictures give, to compare row by row.
void ExpectTable(const Drawn& drawn, const std::vector<Row>& table);

}  // namespace imagedigest
