#pragma once
// Language texts: the language list of the product line and language (LCINFO
// rows of the parameter database), the texts of a page key, the "System"
// rows the main frame applies, and the choice between a Chinese and an
// English text. UI thread only.

#include "nobra/Records.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

class CDbInterface;

// Scratch array of the page or dialog being set up: the texts of its page
// key, in list order, index 0 first. Emptied before each fill.
extern QStringList g_PageTexts;

namespace langtext {

inline constexpr int kSystemRowLimit = 18;
inline constexpr int kAddDevRowLimit = 4;

// The getter name of the language list: "GetILCInfo_CH"/"GetILCInfo_EG" for
// the inverter product line (1), "GetSLCInfo_CH"/"GetSLCInfo_EG" for every
// other line; empty for a language other than 0 and 1.
QString LanguageListGetter(uint8_t productLine, uint8_t language);

// The application's language list (m_pLangList): empty and
// not loaded until a load succeeds, and again after a failed load.
class LanguageList {
 public:
  // Drops the list, then loads the list of the product line and language.
  // A failed load shows "读取语言对照表失败!" / "Failed to read the language
  // table!" and leaves the list empty and not loaded; a language other than 0
  // and 1 loads nothing and shows nothing.
  bool Load(CDbInterface& db, uint8_t productLine, uint8_t language);
  void Set(std::vector<LCINFO> rows);  // a list loaded elsewhere
  void Clear();
  bool loaded() const { return loaded_; }
  const std::vector<LCINFO>& rows() const { return rows_; }

 private:
  std::vector<LCINFO> rows_;
  bool loaded_ = false;
};

// The one list of the program.
LanguageList& AppLanguageList();

// Pure fill: empties `out`, appends the texts of the rows whose key equals
// `key` exactly (case-sensitive, whole string) in list order, stopping after
// `limit` texts (limit <= 0: no limit). Then pads `out` with empty texts up
// to `limit`, so that an index below the limit always reads a text (empty
// for a missing row). Returns the number of rows found.
int FillPageTexts(const std::vector<LCINFO>& list, const QString& key, int limit, QStringList& out);

// The same into g_PageTexts from the application's list; a list that is not
// loaded gives only empty texts.
int FillPageTexts(const QString& key, int limit);

// The texts of a page or dialog: the first `rows` texts of the key from the
// application's list, index 0 first, a missing row an empty text (rows <= 0:
// every text of the key). Leaves them in g_PageTexts as the fill does.
QStringList PageTexts(const QString& key, int rows);

// The text of a form in the language: Chinese for 0, English for any other
// value (the language dialog at start-up, with the language not yet chosen,
// reads English). Messages go through the message service instead, which
// shows nothing for a value other than 0 and 1.
QString Pick(uint8_t language, const QString& zh, const QString& en);
// The same in the language in use (g_LanguageType); any thread may ask.
QString Pick(const QString& zh, const QString& en);
// UTF-8 texts, as the views write them.
QString Pick(const char* zh, const char* en);

// One toolbar tooltip from the "System" rows.
struct ToolbarTip {
  int row;       // row index 2..17
  int command;   // command id of the button
  int toolbar;   // 129 standard, 464 special, 465 system
  QString text;
};

// The "System" rows as the main frame applies them: row 0 titles the
// project-tree pane, row 1 is not used, rows 2-17 are toolbar tooltips.
struct SystemTexts {
  QString treePaneTitle;
  std::vector<ToolbarTip> tips;  // always 16 entries, rows 2..17 in order
  int rowsFound = 0;
};

// Fills g_PageTexts with the "System" rows (at most 18), maps them, and
// empties g_PageTexts again.
SystemTexts ReadSystemTexts();
// The mapping alone, from texts already filled (missing rows give empty texts).
SystemTexts MapSystemTexts(const QStringList& texts);

}  // namespace langtext
