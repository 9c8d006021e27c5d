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

#include "params/list/model/ListLocks.h"
#include "params/list/model/ListPage.h"
#include "params/list/model/ParamList.h"
#include "params/servo/model/ServoBatch.h"
#include "params/servo/model/ServoTable.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <span>
#include <vector>

class CDbInterface;

namespace comm {
class IRegisterLink;
}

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
std::span<const list::ListLock> TransferLocks();

// A row opened for editing.
struct EditRequest {
  int row = -1;
  int record = -1;
  int kind = 1;  // 1..3: CSParaSet1 .. CSParaSet3
  QString code;
  QString valueText;
  std::optional<uint32_t> value;  // the value the row holds (nullopt: none)
};

// A transfer ready for the batch dialog.
struct TransferPlan {
  bool download = false;
  bool compare = false;
  QString title;          // "参数上载" / "参数比较" / "参数下载" ...
  std::vector<int> rows;  // the checked rows, in row order
  std::shared_ptr<ServoBatchJob> job;
};

// One line of the comparison listing (CSParaCompare).
struct CompareRow {
  QString code;
  QString listText;   // the list's value text before the read
  QString driveText;  // the drive's value as the list would show it; empty when its read failed
  bool readFailed = false;
  bool same = false;
};
// "一致"/"Same", "不一致"/"Different" or "读取失败"/"Read failed".
QString VerdictText(const CompareRow& row, uint8_t language);

class ServoListPage : public list::ListPageBase<ServoTable> {
 public:
  // `link` nullptr: the active register link of the process. A page
  // clears g_ParamDownloadMode when it is made and when it goes.
  explicit ServoListPage(comm::IRegisterLink* link = nullptr);
  ~ServoListPage();

  // Set-up: the page texts, then the table the getter rule picks for the
  // project's model and language. A getter that fails shows
  // "读取功能码信息失败!" and leaves the page without rows (false); a model
  // or language without a table loads nothing, silently. Then the value
  // image is brought in line with the table and every group is shown.
  bool Open(CDbInterface& db);
  // The same with the records given.
  bool Open(std::vector<SPARA> records);

  int groupFilter() const { return filter_; }

  // ---- group filter ---------------------------------------------------------
  // The rows of another group; checks and green marks follow their codes.
  void ShowGroup(int filter);

  // ---- editing --------------------------------------------------------------
  // A double-click on a row. nullopt for a read-only row ("只读" /
  // "read only": not even ticked) or a row whose code has no record.
  // Otherwise the row is ticked and the request names the record (its
  // limits, size and signed flag are the editor's) and carries the editor
  // kind and the value.
  std::optional<EditRequest> BeginEdit(int row);
  // The editor closed with OK and `value`: the value goes into the row and
  // its slot (a 16-bit kind into bytes 1 and 0), the cell turns green, the
  // code joins the modified codes and the project is modified.
  void FinishEdit(const EditRequest& request, uint32_t value);

  // Every row back into the image; a row whose text cannot be read for its
  // kind is refused with its code + "输入值无效！" and leaves its slot as it
  // was. True when every row was read.
  bool WriteListToImage();

  // ---- transfers -------------------------------------------------------------
  // Upload, or with `compare` the comparison: the interlocks in
  // order, then the checked rows with a record ("请选中需上载参数！" /
  // "请选中需比较参数！" when none). The plan and its job keep the mode.
  std::optional<TransferPlan> PrepareUpload(const list::ListFacts& facts, bool compare = false);
  // An upload that ended by itself rewrites its rows from the image: green
  // for a changed value, white for the same, yellow for a failed read.
  // A comparison changes neither the list nor the image.
  void FinishUpload(const TransferPlan& plan, const list::RunResult& result);
  // The listing of a comparison that ended by itself (empty otherwise).
  std::vector<CompareRow> CompareRows(const TransferPlan& plan, const list::RunResult& result) const;
  // Download: the interlocks, then every checked row is read before the
  // image changes: a row without value abandons it with its code +
  // " 设定值无效！", a text malformed for its kind with its code +
  // "输入值无效！"; read-only rows are not written. The values go into the
  // image, the marked records into the job in table order; sets
  // g_ParamDownloadMode for the dialog.
  std::optional<TransferPlan> PrepareDownload(const list::ListFacts& facts);
  // White for every checked row of a run that ended by itself, So-49
  // unchecked whatever the end, yellow for the failed ones.
  void FinishDownload(const TransferPlan& plan, const list::RunResult& result);

 private:
  list::ValueContext Context() const;

  int filter_ = kAllGroups;
};

}  // namespace params::servo
