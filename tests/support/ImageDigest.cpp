/*
 * Turns pictures into short hash strings and holds a set of them to a recorded table. An icon's
 * digest is built from the image digest of each of its sizes, and the table check works on
 * finished strings, reporting through gtest without ending the test.
 */
#include "support/ImageDigest.h"

#include <QCryptographicHash>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace imagedigest {

std::string Digest(const QImage& image) {
  if (image.isNull()) return "null";
  const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
  QCryptographicHash hash(QCryptographicHash::Sha1);
  // The format comes from the source image, not the converted copy, so equal colours stored in two
  // formats give different digests.
  const QByteArray head = QByteArray::number(image.width()) + 'x' + QByteArray::number(image.height()) + '/' +
                          QByteArray::number(static_cast<int>(image.format()));
  hash.addData(head);
  for (int y = 0; y < argb.height(); ++y)
    hash.addData(QByteArrayView(reinterpret_cast<const char*>(argb.constScanLine(y)), argb.width() * 4));
  return hash.result().toHex().left(16).toStdString();
}

std::string Digest(const QIcon& icon) {
  QList<QSize> sizes = icon.availableSizes();
  std::sort(sizes.begin(), sizes.end(), [](QSize a, QSize b) { return a.width() < b.width(); });
  std::string out;
  for (const QSize& s : sizes) {
    if (!out.empty()) out += '+';
    out += Digest(icon.pixmap(s).toImage());
  }
  return out.empty() ? "null" : out;
}

void ExpectTable(const Drawn& drawn, const std::vector<Row>& table) {
  std::map<std::string, std::string> want;
  for (const Row& r : table) EXPECT_TRUE(want.emplace(r.name, r.digest).second) << "twice in the table: " << r.name;
  // The count catches rows that were never drawn, which the loop cannot see: two matching pictures
  // against three rows still end as a difference.
  bool same = drawn.size() == table.size();
  for (const auto& [name, digest] : drawn) {
    const auto it = want.find(name);
    if (it == want.end()) {
      ADD_FAILURE() << "not in the table: " << name << " " << digest;
      same = false;
    } else if (it->second != digest) {
      ADD_FAILURE() << name << ": drawn " << digest << ", the table holds " << it->second;
      same = false;
    }
  }
  EXPECT_EQ(drawn.size(), table.size());
  if (same) return;
  std::string rows;
  // Each line has the form of a Row initializer.
  for (const auto& [name, digest] : drawn) rows += "    {\"" + name + "\", \"" + digest + "\"},\n";
  ADD_FAILURE() << "the pictures drawn now:\n" << rows;
}

}  // namespace imagedigest
