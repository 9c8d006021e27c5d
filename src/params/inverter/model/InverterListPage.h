#pragma once
// The inverter parameter list page (CIParaFormView) free of widgets: the
// table of the project's model, the page texts, the rows by the group
// filter, editing a row through its editor kind with the range rules, the
// upload and download commands around the batch transfer, and the I/O
// panel's read. The view shows what this holds and forwards clicks; the
// batch transfer itself runs in the transfer dialog.
//
//   params::inverter::InverterListPage page;
//   page.Open(db);                        // table, texts, image in line, fill
//   page.ShowGroup(10);                   // group "A"
//   if (auto edit = page.BeginEdit(row)) { ...dialog...; page.FinishEdit(*edit, outcome); }
//   if (auto plan = page.PrepareUpload(params::list::CurrentListFacts())) {
//     ...run plan->job in the dialog...; page.FinishUpload(*plan, result);
//   }

#include "params/inverter/model/InverterBatch.h"
#include "params/inverter/model/InverterTable.h"
#include "params/inverter/model/IoPanel.h"
#include "params/inverter/model/ParamEditors.h"
#include "params/list/model/ListLocks.h"
#include "params/list/model/ListPage.h"
#include "params/list/model/ParFile.h"
#include "params/list/model/ParamList.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

class CDbInterface;

namespace platform {
class SheetBook;
}

namespace comm {
class IRegisterLink;
}

namespace params::inverter {

inline constexpr char kPageTextKey[] = "IPARA";
inline constexpr int kPageTextRows = 46;

// The group filter of a list page: 0 the whole table, 1..16 one group,
// with the menu command and item of each.
struct GroupEntry {
  int filter;
  const char16_t* key;  // "" for the whole table
  int command;
  const char16_t* zh;
  const char16_t* en;
};
std::span<const GroupEntry> Groups();
// The group key of a filter value; empty (the whole table) for 0 and for
// values above 16.
QString GroupKey(int filter);
// The menu command that adds the checked rows to the user-defined list.
inline constexpr int kAddToUserDefinedCommand = 33027;

// The interlock orders of the list's transfers.
std::span<const list::ListLock> UploadLocks();
std::span<const list::ListLock> DownloadLocks();

// A row opened for editing.
struct EditRequest {
  int row = -1;
  int record = -1;
  int kind = 0;  // 1..6: CIParaSet1 .. CIParaSet6
  EditInput input;
};

// A transfer ready for the batch dialog.
struct TransferPlan {
  bool download = false;
  QString title;            // "参数上载" / "参数下载" ...
  std::vector<int> rows;    // the checked rows, in row order
  std::shared_ptr<list::BatchJob> job;
};

class InverterListPage : public list::ListPageBase<InverterTable> {
 public:
  // `link` nullptr: the active register link of the process. A new page
  // clears g_ParamDownloadMode.
  explicit InverterListPage(comm::IRegisterLink* link = nullptr);
  ~InverterListPage();

  // Set-up: the page texts, then the table the getter rule picks for the
  // project's model and language. A getter that fails shows
  // "读取功能码信息失败!" and leaves the page without rows (false); a model
  // or language without a table loads nothing, silently. Then the value
  // image is brought in line with the table and the rows are filled by the
  // page's group filter: `group` when the opener names one (it also
  // becomes the last group chosen), else the last group chosen on any
  // list page.
  bool Open(CDbInterface& db, std::optional<int> group = {});
  // The same with the records given.
  bool Open(std::vector<IPARA> records, std::optional<int> group = {});

  // ---- group filter -----------------------------------------------------------
  // The page's own filter; each open page keeps its own.
  int groupFilter() const { return groupFilter_; }
  // A group command: the page's filter, which also becomes the last group
  // chosen (the one a page opened without a group takes; the project reset
  // gives the whole table), then the rows filled again (checks and colours
  // go with the old rows).
  void ShowGroup(int filter);
  void Refill();  // by the page's filter

  // ---- save and list files ----------------------------------------------------
  // The Save command: the rows into the image, then the project saved to its
  // path. "数据保存成功！" and the modified flag cleared only when the save
  // succeeded (a failed save shows the project's own message).
  bool Save();
  // The list file of a mode (tag "InverterList").
  std::vector<uint8_t> ListFileBytes(list::ParMode mode) const;
  // A list file read whole: a refused one shows "文件格式错误，打开失败！" and
  // changes nothing (false). Otherwise its values go into the rows
  // (list::ApplyParEntries), "导入成功！", and the rows into the image.
  bool ImportListFile(std::span<const uint8_t> bytes);

  // The export command around its dialogs. Before the file dialog: the
  // modified mode without modified codes and the checked mode without a
  // checked row end with their messages (false).
  bool ExportAllowed(list::ParMode mode) const;
  // The save dialog's filter ("参数文件 (*.xls)|*.xls|..."), first entry the
  // preselected format: .xls in the project mode, .par in a run mode.
  QString ExportFilter() const;
  // The proposed file name without extension: the model's prefix, then
  // "参数表" / " Parameter List" numbered past the files in the folder.
  QString ProposedExportName(const QString& folder) const;
  // Writes the rows of the mode to `path`: .par (the list file) or .xls
  // (sheet "Parameters", the list's columns), by the extension in any case;
  // the folders are created, the file is replaced whole and stays writable.
  // "导出成功！" or the failure's message.
  bool ExportList(const QString& path, list::ParMode mode);
  // Reads `path` whole, by its extension: a list file (.par) or a sheet of
  // the export's layout (.xls, .xlsx), then as ImportListFile; a sheet
  // replaces the rows by the records of its codes. A file that cannot be
  // read or is refused shows its message and changes nothing.
  bool ImportList(const QString& path);
  // Compares the list with the sheet "Parameters" of a workbook, row by row
  // in order (cell 1 the code, cell 3 the value): each compared row shows
  // the sheet's value in the unit column and gets row mark 0, or 5 when the
  // texts differ. A code other than the row's ends it with
  // "导入的功能码<sheet>与功能码<list>不相符"; a sheet of fewer than four
  // columns with the format message (the rows before keep their results);
  // a workbook that cannot be read shows nothing. The image is not touched.
  // Returns the rows compared.
  int CompareWithSheet(const QString& path);

  // In a run mode a workbook without the export's sheet is read as a copy
  // stick's sheet: when the model its second row names is the project's,
  // its values go into the rows of their codes as a list file's do;
  // another model shows "数据和工程类型不匹配！..." and changes nothing. For
  // another model of the project's product line the question
  // "工程类型自动切换到%s?" follows; Yes leaves the switch pending
  // (TakeModelSwitch) for the caller, who switches the project and gives
  // the values to the list page of the new model (ApplyStickEntries).
  struct ModelSwitch {
    uint16_t model = 0;
    std::vector<list::ParEntry> entries;
  };
  std::optional<ModelSwitch> TakeModelSwitch() { return std::exchange(pendingSwitch_, std::nullopt); }
  // A copy stick's values into the rows of their codes, "导入成功！", then
  // the rows into the image.
  void ApplyStickEntries(const std::vector<list::ParEntry>& entries);

  // The sheet's column names in the language in use.
  QStringList SheetColumns() const;

  // The non-default listing runs (the double-click only ticks, the download
  // refuses).
  bool comparing = false;

  // The non-default listing (the hidden button 1931): the rows become the
  // records, of every group, whose value in the image, shown with the
  // record's decimals ("-" for no value), differs as text from the default:
  // the power-dependent default of its code under PowerKey() where the
  // table has one, else the record's. Reserved records, read-only ones
  // ("只读", "Read Only", "Read-only"), F100 and F105 are never listed.
  // Reads no register and changes neither the image nor the modified codes.
  // Returns the rows listed.
  int ListNonDefault();
  // The power-code key of the defaults: the text of F104's value in the
  // image when it is a key of the table; empty otherwise.
  QString PowerKey() const;

  // ---- editing ----------------------------------------------------------------
  // A double-click on a row: nullopt for a refused row (read-only, factory,
  // reserved, group "D": not even ticked), a row without editor, or while
  // the comparison runs (ticked). Otherwise the row is ticked and the
  // request carries the editor and its input (kind 1 with the range rules).
  std::optional<EditRequest> BeginEdit(int row);
  // The editor closed: an accepted value goes into the row and its slot, the
  // value cell turns green, the code joins the modified codes and the
  // project is modified. On model 104 a new pressure unit (FA34) shows the
  // sixteen pressure parameters in it.
  void FinishEdit(const EditRequest& request, const EditOutcome& outcome);

  // ---- transfers ---------------------------------------------------------------
  // The upload: interlocks in order, then the checked rows ("请选中需上载参数！"
  // when none).
  std::optional<TransferPlan> PrepareUpload(const list::ListFacts& facts);
  // A run that ended by itself rewrites the rows from the image: green for a
  // changed value, white for the same, yellow for a failed read.
  void FinishUpload(const TransferPlan& plan, const list::RunResult& result);
  // The download: interlocks, then the checked rows; a row without value
  // abandons it with its code + "输入值无效！"; none checked:
  // "请选中需下载参数！". Sets g_ParamDownloadMode for the dialog.
  std::optional<TransferPlan> PrepareDownload(const list::ListFacts& facts);
  // White for every row of a completed run, yellow for the failed ones.
  void FinishDownload(const TransferPlan& plan, const list::RunResult& result);

  // ---- the I/O panel (run mode) ---------------------------------------------------
  // One refresh of the panel; any thread. nullopt when not connected or the
  // read failed.
  std::optional<IoPanelState> ReadPanel();

  // The pressure unit the rows are shown in (model 104).
  std::optional<int> pressureUnit() const { return list_ ? list_->context().pressureUnit : std::nullopt; }

 private:
  list::ValueContext ContextFromImage() const;
  bool ImportStickSheet(const platform::SheetBook& book);
  void ShowPressureUnit(std::optional<int> unit);

  // The filter an opening takes, see Open.
  void TakeOpeningGroup(std::optional<int> group);

  std::optional<ModelSwitch> pendingSwitch_;
  int groupFilter_ = 0;
};

}  // namespace params::inverter
