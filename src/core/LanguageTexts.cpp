/*
 * Loads one language's rows from the parameter database into a single process-wide list and picks
 * page texts out of it by key. Load chooses the getter by product line and language and hands the
 * rows to Set; the fills then copy matching rows into g_PageTexts, from which PageTexts returns a
 * copy and ReadSystemTexts builds the main frame's texts. g_PageTexts is shared scratch, so a
 * caller must take its texts before the next fill replaces them.
 */
#include "core/LanguageTexts.h"

#include "core/AppGlobals.h"
#include "nobra/DbInterface.h"
#include "platform/MessageService.h"

#include <QDebug>

QStringList g_PageTexts;

namespace langtext {

QString LanguageListGetter(uint8_t productLine, uint8_t language) {
  if (language > 1) return {};
  const bool inverter = productLine == 1;
  if (language == 0) return inverter ? QStringLiteral("GetILCInfo_CH") : QStringLiteral("GetSLCInfo_CH");
  return inverter ? QStringLiteral("GetILCInfo_EG") : QStringLiteral("GetSLCInfo_EG");
}

bool LanguageList::Load(CDbInterface& db, uint8_t productLine, uint8_t language) {
  Clear();
  if (language > 1) return false;
  std::vector<LCINFO> rows;
  int ok;
  if (productLine == 1) {
    ok = language == 0 ? db.GetILCInfo_CH(rows) : db.GetILCInfo_EG(rows);
  } else {
    ok = language == 0 ? db.GetSLCInfo_CH(rows) : db.GetSLCInfo_EG(rows);
  }
  // Clear() has already run, so leaving here keeps the list empty and not loaded; the local rows
  // never reach Set().
  if (!ok) {
    db.FreeMemory(rows, kFreeLcinfo);
    qWarning().noquote() << (language == 0 ? QStringLiteral("读取中文语言对照表失败!")
                                           : QStringLiteral("读取英文语言对照表失败!"))
                         << db.LastError();
    msg::Bilingual b;
    b.zh = QStringLiteral("读取语言对照表失败!");
    b.en = QStringLiteral("Failed to read the language table!");
    b.zhFlags = msg::kIconError;
    msg::Say(language, b);
    return false;
  }
  Set(std::move(rows));
  return true;
}

void LanguageList::Set(std::vector<LCINFO> rows) {
  rows_ = std::move(rows);
  loaded_ = true;
}

void LanguageList::Clear() {
  // Swapping with a temporary also gives back the storage, which a plain clear() would keep
  // reserved.
  std::vector<LCINFO>().swap(rows_);
  loaded_ = false;
}

LanguageList& AppLanguageList() {
  static LanguageList list;
  return list;
}

int FillPageTexts(const std::vector<LCINFO>& list, const QString& key, int limit, QStringList& out) {
  out.clear();
  if (limit > 0) out.reserve(limit);
  int found = 0;
  for (const LCINFO& row : list) {
    if (limit > 0 && found >= limit) break;
    if (row.key == key) {
      out.append(row.text);
      ++found;
    }
  }
  while (limit > 0 && out.size() < limit) out.append(QString());
  // Counts real rows, not padding: one match with limit 4 returns 1 while `out` holds 4 texts.
  return found;
}

int FillPageTexts(const QString& key, int limit) {
  return FillPageTexts(AppLanguageList().rows(), key, limit, g_PageTexts);
}

QStringList PageTexts(const QString& key, int rows) {
  FillPageTexts(key, rows);
  return g_PageTexts;
}

QString Pick(uint8_t language, const QString& zh, const QString& en) { return language == 0 ? zh : en; }

QString Pick(const QString& zh, const QString& en) { return Pick(g_LanguageType.load(), zh, en); }

QString Pick(const char* zh, const char* en) { return Pick(QString::fromUtf8(zh), QString::fromUtf8(en)); }

SystemTexts MapSystemTexts(const QStringList& texts) {
  struct Button {
    int command, toolbar;
  };
  static constexpr Button buttons[16] = {
      {32771, 129}, {32772, 129}, {32774, 129}, {32773, 129}, {33036, 129}, {33037, 129},
      {33039, 129}, {57650, 129}, {57651, 129}, {33005, 464}, {32987, 464}, {32985, 464},
      {33004, 465}, {32986, 465}, {33023, 465}, {32984, 465},
  };
  SystemTexts s;
  // value() gives an empty text for an index past the end, so a short list needs no length check.
  s.treePaneTitle = texts.value(0);
  s.tips.reserve(16);
  for (int i = 0; i < 16; ++i) {
    // Button i reads row i + 2: command 32771 takes row 2 and the last one, 32984, takes row 17.
    const int row = i + 2;
    s.tips.push_back(ToolbarTip{row, buttons[i].command, buttons[i].toolbar, texts.value(row)});
  }
  return s;
}

SystemTexts ReadSystemTexts() {
  const int found = FillPageTexts(QStringLiteral("System"), kSystemRowLimit);
  SystemTexts s = MapSystemTexts(g_PageTexts);
  s.rowsFound = found;
  g_PageTexts.clear();
  return s;
}

}  // namespace langtext
