#pragma once
// What a product line's list page model holds whatever the line: the
// register link of its transfers, the model code and page texts read at
// set-up, its table and the list engine over it, and the check commands.
// A line's page derives from it with its table type and adds its group
// filter, editing and transfers.

#include "params/list/model/ParamList.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <utility>

namespace comm {
class IRegisterLink;
}

namespace params::list {

template <class Table>
class ListPageBase {
 public:
  bool loaded() const { return list_ != nullptr; }
  const QStringList& texts() const { return texts_; }
  QString Text(int row) const { return texts_.value(row); }
  uint16_t model() const { return model_; }
  ParamList& list() { return *list_; }
  const ParamList& list() const { return *list_; }
  const Table& table() const { return *table_; }

  // The check-box commands over the rows shown.
  void CheckAll() {
    if (list_) list_->ToggleAll();
  }
  void InvertChecks() {
    if (list_) list_->InvertChecks();
  }

 protected:
  explicit ListPageBase(comm::IRegisterLink* link) : link_(link) {}
  ~ListPageBase() = default;

  // Replaces the table and the list over it (the old list goes first).
  void Load(std::unique_ptr<Table> table, ListProfile profile) {
    list_.reset();
    table_ = std::move(table);
    list_ = std::make_unique<ParamList>(*table_, profile);
  }

  comm::IRegisterLink* link_;
  uint16_t model_ = 0;
  QStringList texts_;
  std::unique_ptr<Table> table_;
  std::unique_ptr<ParamList> list_;
};

}  // namespace params::list
