#include "pages/PageTestSupport.h"

namespace pagetest {

// Language rows "<key>:<row>" for every row of every page key.
std::vector<LCINFO> LanguageRows() {
  std::vector<LCINFO> rows;
  for (const pages::PageDescriptor* p : pages::AllPages()) {
    if (p->textKey == nullptr) continue;
    for (int i = 0; i < p->rows; ++i) {
      LCINFO r;
      r.key = QString::fromUtf8(p->textKey);
      r.text = QStringLiteral("%1:%2").arg(r.key).arg(i);
      rows.push_back(r);
    }
  }
  return rows;
}

// The facts of a connected drive with nothing running.
pages::LockFacts Facts() {
  pages::LockFacts f;
  f.driveConnected = true;
  return f;
}

}  // namespace pagetest
