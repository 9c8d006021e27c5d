/*
 * Converts between the parallel address and value words of a stick image and the code and value
 * texts of list rows. RowsOfImage goes one way and PairsOfRows the other; both pick servo or
 * inverter naming from the TextRules and pass the row position along for inverter codes. A round
 * trip therefore needs the same rules and an unchanged row order.
 */
#include "params/stick/model/StickRows.h"

#include "comm/transfer/ParamImageText.h"

#include <algorithm>

namespace stick {

namespace ps = params::stick;

namespace {

// For example 899, 1000 and 4999 stay, while 900, 999 and 5000 go.
bool KeptServoAddress(uint16_t a) { return a < 5000 && (a < 900 || a > 999); }

QString CodeText(uint16_t address, int row, const TextRules& r) {
  return r.servo ? ps::ServoCodeText(address, r.language)
                 : ps::InverterCodeText(address, r.modelCode, row, r.upperCaseGroup, r.language);
}

std::optional<uint16_t> AddressOf(const QString& code, int row, const TextRules& r) {
  return r.servo ? ps::ServoAddressOf(code) : ps::InverterAddressOf(code, r.modelCode, row);
}

}  // namespace

void DropServoGaps(std::vector<uint16_t>& addresses, std::vector<uint16_t>& values) {
  const std::size_t n = std::min(addresses.size(), values.size());
  std::size_t kept = 0;
  // Compacts in place: kept never runs ahead of i, so no unread pair is overwritten. Addresses 10,
  // 950, 1000 become 10, 1000 with kept at 2, and the resizes then cut the leftovers along with
  // any surplus of the longer vector.
  for (std::size_t i = 0; i < n; ++i) {
    if (!KeptServoAddress(addresses[i])) continue;
    addresses[kept] = addresses[i];
    values[kept] = values[i];
    ++kept;
  }
  addresses.resize(kept);
  values.resize(kept);
}

std::vector<StickRow> RowsOfImage(const std::vector<uint16_t>& addresses, const std::vector<uint16_t>& values,
                                  const TextRules& rules) {
  const std::size_t n = std::min(addresses.size(), values.size());
  std::vector<StickRow> rows;
  rows.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    StickRow row;
    // The code text comes first because the value text is made with it.
    row.code = CodeText(addresses[i], static_cast<int>(rows.size()), rules);
    const ps::StickValue v = ps::ShowValue(values[i], row.code, rules.table);
    row.value = v.text;
    row.kept = v;
    rows.push_back(std::move(row));
  }
  return rows;
}

RowsToPairs PairsOfRows(const std::vector<StickRow>& rows, const TextRules& rules) {
  RowsToPairs out;
  out.addresses.reserve(rows.size());
  out.values.reserve(rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const StickRow& row = rows[i];
    const int r = static_cast<int>(i);
    const std::optional<uint16_t> address = AddressOf(row.code, r, rules);
    // A refusal returns a fresh result, so the pairs gathered from earlier rows are not handed out
    // with it.
    if (!address) {
      RowsToPairs bad;
      bad.status = RowsToPairs::Status::BadCode;
      bad.row = r;
      bad.code = row.code;
      return bad;
    }
    // A row made from an image passes its kept word along with the text; a row without one, such
    // as those of EmptyRows, is read from its text alone.
    const ps::ParsedValue v = row.kept ? ps::ValueOfRow(row.value, *row.kept, row.code, rules.table)
                                       : ps::ParseValue(row.value, row.code, rules.table);
    if (v.status != ps::ValueStatus::Ok) {
      RowsToPairs bad;
      bad.status = RowsToPairs::Status::BadValue;
      bad.row = r;
      bad.code = row.code;
      return bad;
    }
    out.addresses.push_back(*address);
    out.values.push_back(v.word);
  }
  return out;
}

uint16_t ModelOfDriveType(uint16_t word) { return comm::BackupModelCode(word); }

std::vector<StickRow> EmptyRows(int count) {
  // A negative count gives an empty list; cast directly to size_t it would turn into an enormous
  // size.
  return std::vector<StickRow>(static_cast<std::size_t>(std::max(count, 0)));
}

}  // namespace stick
