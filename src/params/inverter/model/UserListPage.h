#pragma once
// The user-defined parameter list page (CIParaUDFormView) free of widgets:
// a free list of entries (function codes of the model's table or status
// and control registers) with a value to write and the value last read,
// the row commands, the downloads and uploads of the checked rows one row
// after the other, and the list's sheet files. The rows live as long as
// the page; nothing of them is saved with the project.
//
//   params::inverter::UserListPage page;
//   page.Open(db);                                   // 20 empty rows
//   page.AddParameterRow(u"F105", u"12.50");         // from the inverter list
//   if (auto t = page.PrepareDownload(params::list::CurrentListFacts())) {
//     page.Run(*t, [&](const UserRowResult& r) { ...post to the UI thread...; page.ApplyRowResult(r); });
//   }

#include "params/list/model/ListLocks.h"
#include "params/core/UserEntries.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

class CDbInterface;
struct IPARA;

namespace comm {
class IRegisterLink;
}

namespace params::inverter {

class InverterListPage;

inline constexpr char kUserPageTextKey[] = "IPARAUD";
inline constexpr int kUserPageTextRows = 19;
inline constexpr int kUserListStartRows = 20;

// The model prefix of the lists' proposed file names: the inverter models'
// names, nothing for any other code.
QString FileNamePrefix(uint16_t model);

// The interlocks of both transfers, in order.
std::span<const list::ListLock> UserListLocks();

// One row: the cells of columns 0-3, the check box and the background of
// the row (list::kCellWhite, kCellGreen after a write, kCellYellow after a
// failed read).
struct UserRow {
  QString number;
  QString entry;
  QString value;
  QString read;
  bool checked = false;
  uint32_t colour = 0xFFFFFF;
};

// The checked rows of a transfer, taken when it starts.
struct UserTransfer {
  struct Item {
    int row = -1;
    QString entry;
    QString value;
  };
  bool download = false;
  bool broadcast = false;  // g_BroadcastMode: downloads go to station 0 unanswered
  std::vector<Item> items;
  std::shared_ptr<const QHash<QString, QString>> codes;  // the table's codes and decimals
};

// What one row of a transfer came to.
struct UserRowResult {
  int row = -1;
  std::optional<QString> read;          // column 3 after a read
  std::optional<uint32_t> colour;       // the row's new background
};
using UserRowSink = std::function<void(const UserRowResult&)>;

// The serial broadcast write (SerialBroadcastWrite's arguments and result).
using BroadcastWriter = std::function<int(int regHi, int regLo, int valueHi, int valueLo)>;

class UserListPage {
 public:
  // `link` nullptr: the active register link of the process.
  explicit UserListPage(comm::IRegisterLink* link = nullptr);
  ~UserListPage();

  // Set-up: the page texts, 20 empty rows numbered from 0, then the table of
  // the project's model and language (inverter models only). A getter that
  // fails shows "读取功能码信息失败!"; every code entry then fails as an
  // invalid address (false).
  bool Open(CDbInterface& db);
  // The same with the records given.
  void Open(const std::vector<IPARA>& records);

  const QStringList& texts() const { return texts_; }
  // Column titles (rows 6-9 of the page texts).
  QStringList Columns() const;

  // ---- rows ---------------------------------------------------------------------
  int RowCount() const { return static_cast<int>(rows_.size()); }
  bool ValidRow(int row) const { return row >= 0 && row < RowCount(); }
  const UserRow& Row(int row) const { return rows_.at(static_cast<std::size_t>(row)); }
  QString Cell(int row, int column) const;
  // A cell edited in place (columns 0-3).
  void SetCell(int row, int column, const QString& text);
  void SetChecked(int row, bool checked);
  int CheckedCount() const;

  // Check all: with every row checked, clears all checks; otherwise checks
  // every row.
  void CheckAll();
  void InvertChecks();
  // Appends an empty row numbered by the former row count.
  void AddRow();
  // Inserts an empty row after `row` and numbers the rows from 0; the new
  // row's index, nullopt when `row` is no row.
  std::optional<int> InsertRowAfter(int row);
  bool DeleteRow(int row);
  int DeleteCheckedRows();
  // Appends a checked row with the code and value text, numbers from 0.
  void AddParameterRow(const QString& code, const QString& value);

  // ---- transfers -----------------------------------------------------------------
  // The download: interlocks, every row's background back to white, then the
  // checked rows ("请选择需要编辑的参数!" when none).
  std::optional<UserTransfer> PrepareDownload(const list::ListFacts& facts);
  // The upload: interlocks, broadcast mode refused, then the checked rows
  // ("请选择需要读取的参数!" when none).
  std::optional<UserTransfer> PrepareUpload(const list::ListFacts& facts);
  // Runs a transfer row by row on any thread: its messages through the
  // message service, each row's outcome through `sink` as soon as it is
  // known. A download stops at the first row it refuses or whose write
  // fails; an upload goes past failed reads (their rows turn yellow) and
  // ends with the partial-upload message when one failed.
  void Run(const UserTransfer& transfer, const UserRowSink& sink) const;
  // A row's outcome into the rows (UI thread).
  void ApplyRowResult(const UserRowResult& result);

  // The writer of broadcasts; the default is the serial link's.
  void SetBroadcastWriter(BroadcastWriter writer) { broadcast_ = std::move(writer); }

  // ---- sheet files ----------------------------------------------------------------
  // Column names of the sheet: the English names in English, else the
  // column titles.
  QStringList SheetColumns() const;
  // The proposed name of an export without extension: the model's prefix,
  // then "自定义参数表" / " UD Parameter List" numbered past the .xls files
  // in the folder.
  QString ProposedExportName(const QString& folder) const;
  // Writes the rows as the sheet "Parameters" (.xls or .xlsx, in any case;
  // another extension writes nothing and says so); the folders are created,
  // the file is replaced whole and stays writable. An empty list shows only
  // "导出数据为空!".
  bool ExportSheet(const QString& path);
  // Reads the sheet "Parameters" whole: the rows are replaced by its records,
  // numbered from 1. A file that cannot be read or lacks a column changes
  // nothing and shows its message.
  bool ImportSheet(const QString& path);

 private:
  void Renumber();
  void RunDownload(const UserTransfer& t, const UserRowSink& sink) const;
  void RunUpload(const UserTransfer& t, const UserRowSink& sink) const;

  comm::IRegisterLink* link_ = nullptr;
  BroadcastWriter broadcast_;
  QStringList texts_;
  std::vector<UserRow> rows_;
  std::shared_ptr<const QHash<QString, QString>> codes_;
};

// The checked rows of the inverter list as (code, value text), in list
// order; none: "请选中参数！".
std::vector<std::pair<QString, QString>> RowsForUserList(const InverterListPage& page);

}  // namespace params::inverter
