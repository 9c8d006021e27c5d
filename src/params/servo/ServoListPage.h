#pragma once
// The servo parameter list page (CSParaFormView) free of widgets: the table
// of the project's model, the page texts, the rows by the group filter with
// checks and green marks kept by code across filters, editing a row through
// its editor kind, and the interlocks of the list's transfers. The view
// shows what this holds and forwards clicks.
//
//   params::servo::ServoListPage page;
//   page.Open(db);                        // table, texts, image in line, fill
//   page.ShowGroup(3);                    // group "Pos"
//   if (auto edit = page.BeginEdit(row)) { ...editor...; page.FinishEdit(*edit, value); }

#include "params/list/ListLocks.h"
#include "params/list/ParamList.h"
#include "params/servo/ServoTable.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <span>
#include <vector>

class CDbInterface;

namespace params::servo {

inline constexpr char kPageTextKey[] = "SPARA";
inline constexpr int kPageTextRows = 21;

// The group filter: 0..8 one group, 9 the whole table, with the menu
// command and item of each.
inline constexpr int kAllGroups = 9;
struct GroupEntry {
  int filter;
  const char16_t* key;  // "" for the whole table
  int command;
  const char16_t* zh;
  const char16_t* en;
};
// In menu order (the whole table first).
std::span<const GroupEntry> Groups();
// The group key of a filter value; empty (the whole table) for 9 and for
// values outside 0..9.
QString GroupKey(int filter);

// The interlock order of Upload, Compare and Download alike.
std::span<const list::LockRow> TransferLocks();

// A row opened for editing.
struct EditRequest {
  int row = -1;
  int record = -1;
  int kind = 1;  // 1..3: CSParaSet1 .. CSParaSet3
  QString code;
  QString valueText;
  std::optional<uint32_t> value;  // the value the row holds (nullopt: none)
};

class ServoListPage {
 public:
  ServoListPage();
  ~ServoListPage();

  // Set-up: the page texts, then the table the getter rule picks for the
  // project's model and language. A getter that fails shows
  // "读取功能码信息失败!" and leaves the page without rows (false); a model
  // or language without a table loads nothing, silently. Then the value
  // image is brought in line with the table and every group is shown.
  bool Open(CDbInterface& db);
  // The same with the records given.
  bool Open(std::vector<SPARA> records);

  bool loaded() const { return list_ != nullptr; }
  const QStringList& texts() const { return texts_; }
  QString Text(int row) const { return texts_.value(row); }
  uint16_t model() const { return model_; }
  int groupFilter() const { return filter_; }
  list::ParamList& list() { return *list_; }
  const list::ParamList& list() const { return *list_; }
  const ServoTable& table() const { return *table_; }

  // ---- group filter and checks --------------------------------------------
  // The rows of another group; checks and green marks follow their codes.
  void ShowGroup(int filter);
  void CheckAll();
  void InvertChecks();

  // ---- editing --------------------------------------------------------------
  // A double-click on a row: nullopt for a read-only row ("只读" / "read
  // only": not even ticked) or a row whose code has no record. Otherwise the
  // row is ticked and the request carries the editor kind and the value.
  std::optional<EditRequest> BeginEdit(int row);
  // The editor closed with OK and `value`: the value goes into the row and
  // its slot (a 16-bit kind into bytes 1 and 0), the cell turns green, the
  // code joins the modified codes and the project is modified.
  void FinishEdit(const EditRequest& request, uint32_t value);

  // Every row back into the image; a row whose text cannot be read for its
  // kind is refused with its code + "输入值无效！" and leaves its slot as it
  // was. True when every row was read.
  bool WriteListToImage();

 private:
  list::ValueContext Context() const;

  uint16_t model_ = 0;
  int filter_ = kAllGroups;
  QStringList texts_;
  std::unique_ptr<ServoTable> table_;
  std::unique_ptr<list::ParamList> list_;
};

}  // namespace params::servo
