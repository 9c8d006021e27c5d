// The range texts of every edit of every page (tooltip, conditional
// tooltips, the range message on focus loss and in a plan's check) against
// the table in range-texts.tsv beside this test: the texts each page shows,
// byte for byte. A bound that is not a number (another value, a project
// field, a rule) is taken as 777 (low) and 888 (high).
//
// VELMORA_WRITE_RANGE_TEXTS=<file> writes the table the pages make now.
#include "PageTestSupport.h"

#include "pages/engine/model/RangeTexts.h"

#include <QFile>
#include <QTextStream>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <set>
#include <string>

namespace {

using pages::Bound;
using pages::PageDescriptor;
using pages::TextPair;
using pages::ValueSpec;

double Sample(const Bound& b, double stand) {
  switch (b.from) {
    case Bound::From::Number: return b.number;
    case Bound::From::MaxOfValue: return std::max(b.number, stand);
    default: return stand;
  }
}

// One row of the table: "<form>\t<value index>\t<id>\t<code>\t<what>", the
// texts in Chinese and English.
using Table = std::map<std::string, std::pair<std::string, std::string>>;

void Add(Table& t, const PageDescriptor& page, std::size_t i, const char* what, const TextPair& texts) {
  if (texts.zh.isEmpty() && texts.en.isEmpty()) return;
  const ValueSpec& v = page.values[i];
  const std::string key = std::string(page.formClass) + '\t' + std::to_string(i) + '\t' + std::to_string(v.id) +
                          '\t' + v.code + '\t' + what;
  t[key] = {texts.zh.toStdString(), texts.en.toStdString()};
}

Table PagesTable() {
  Table t;
  for (const PageDescriptor* page : pages::AllPages()) {
    for (std::size_t i = 0; i < page->values.size(); ++i) {
      const ValueSpec& v = page->values[i];
      const double low = Sample(v.low, 777), high = Sample(v.high, 888);
      Add(t, *page, i, "hint", pages::HintTexts(v, page->values, low, high));
      for (std::size_t k = 0; k < v.hints.size(); ++k) {
        Add(t, *page, i, ("hint " + std::to_string(k)).c_str(), pages::HintTexts(v.hints[k], v, page->values, low, high));
      }
      if (v.kind != pages::Kind::Edit) continue;
      const TextPair focus = pages::RangeMessageTexts(v, page->values, low, high, false);
      const TextPair plan = pages::RangeMessageTexts(v, page->values, low, high, true);
      Add(t, *page, i, "message", focus);
      if (plan.zh != focus.zh || plan.en != focus.en) Add(t, *page, i, "plan message", plan);
    }
  }
  return t;
}

QString TablePath() {
  return qEnvironmentVariable("VELMORA_SOURCE_DIR") + QStringLiteral("/tests/pages/range-texts.tsv");
}

Table ReadTable(const QString& path) {
  Table t;
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return t;
  while (!f.atEnd()) {
    const QByteArray line = f.readLine();
    QList<QByteArray> cells = line.chopped(line.endsWith('\n') ? 1 : 0).split('\t');
    if (cells.size() != 7) continue;
    const std::string key = (cells[0] + '\t' + cells[1] + '\t' + cells[2] + '\t' + cells[3] + '\t' + cells[4]).toStdString();
    t[key] = {cells[5].toStdString(), cells[6].toStdString()};
  }
  return t;
}

TEST(RangeTexts, EveryPageShowsTheTextsOfTheTable) {
  const Table made = PagesTable();
  if (const char* out = std::getenv("VELMORA_WRITE_RANGE_TEXTS")) {
    QFile f(QString::fromUtf8(out));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    for (const auto& [key, texts] : made) {
      f.write((key + '\t' + texts.first + '\t' + texts.second + '\n').c_str());
    }
  }
  const Table expected = ReadTable(TablePath());
  ASSERT_GT(expected.size(), 500u) << TablePath().toStdString();
  for (const auto& [key, texts] : expected) {
    const auto it = made.find(key);
    if (it == made.end()) {
      ADD_FAILURE() << "no longer made: " << key;
      continue;
    }
    EXPECT_EQ(it->second.first, texts.first) << key;
    EXPECT_EQ(it->second.second, texts.second) << key;
  }
  for (const auto& [key, texts] : made) EXPECT_TRUE(expected.count(key)) << "not in the table: " << key;
}

// Whether `text` writes the number `n` (with any decimals up to three)
// against the range sign: "n～" (`before`) or "～n".
bool WritesBound(const QString& text, double n, bool before) {
  for (int d = 0; d <= 3; ++d) {
    const QString number = d == 0 ? QString::number(std::llround(n)) : QString::number(n, 'f', d);
    if (std::fabs(number.toDouble() - n) > 1e-9) continue;
    const QString written = before ? number + QStringLiteral("～") : QStringLiteral("～") + number;
    if (before ? text.endsWith(written) || text.contains(written) : text.contains(written)) {
      // "～10" inside "～100" is another number.
      const qsizetype at = text.indexOf(written) + written.size();
      if (before && (text.indexOf(written) == 0 || !text.at(text.indexOf(written) - 1).isDigit())) return true;
      if (!before && (at >= text.size() || !(text.at(at).isDigit() || text.at(at) == QLatin1Char('.')))) return true;
    }
  }
  return false;
}

// No descriptor writes a number bound in its own texts: tooltips and
// messages take the bounds from the range. Where a tooltip names other
// numbers than the range checked, the bound it does not name is written
// as "{low}" or "{high}".
// Pages whose texts still write their bounds (messages of their own wording
// with numbers, tooltips shared by name): none now.
const std::set<std::string> kStillWritten = {};

TEST(RangeTexts, NoDescriptorWritesANumberBoundInItsTexts) {
  std::vector<std::string> written;
  std::set<std::string> stillWriting;
  for (const PageDescriptor* page : pages::AllPages()) {
    for (const ValueSpec& v : page->values) {
      if (v.kind != pages::Kind::Edit) continue;
      std::vector<pages::Text2> own = {v.hint, v.message, v.downloadMessage, v.unit.note};
      for (const pages::HintSpec& h : v.hints) own.push_back(h.text);
      for (const pages::Text2& t : own) {
        for (const char* s : {t.zh, t.en}) {
          if (s == nullptr) continue;
          const QString text = QString::fromUtf8(s);
          const bool low = v.low.from == Bound::From::Number && WritesBound(text, v.low.number, true);
          const bool high = v.high.from == Bound::From::Number && WritesBound(text, v.high.number, false);
          if (!low && !high) continue;
          if (kStillWritten.count(page->formClass)) {
            stillWriting.insert(page->formClass);
          } else {
            written.push_back(std::string(page->formClass) + " " + v.code + ": " + s);
          }
        }
      }
    }
  }
  for (const std::string& w : written) ADD_FAILURE() << "writes a bound: " << w;
  // A page that no longer writes its bounds leaves the list.
  for (const std::string& form : kStillWritten) EXPECT_TRUE(stillWriting.count(form)) << form;
}

}  // namespace
