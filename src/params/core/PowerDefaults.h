#pragma once
// The power-dependent default texts of the inverter parameters (rated
// current and power, motor data, times that grow with the frame): a table
// by power-code key (the F104 value, "100".."109", "200".."204",
// "300".."318", "400") and function code, built from data/power-defaults.tsv,
// which the build compiles in. The non-default listing compares a value
// with this default where the table has one and with the record's default
// otherwise.

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace params::inverter {

// Whether `key` is one of the table's power-code keys.
bool IsPowerKey(const QString& key);
// The default text of `code` under `key`; nullopt when the key is no key
// of the table or it holds no entry for that code.
std::optional<QString> LookupDefaultText(const QString& key, const QString& code);

// The table's keys in its order, and its codes.
QStringList PowerKeys();
QStringList PowerDefaultCodes();

// The table read from the text of data/power-defaults.tsv ('#' lines are
// comments; a header "key", codes...; then one row per key with as many
// cells). False, and nothing kept, for a text of another shape.
struct PowerDefaultTable {
  QStringList keys;
  QStringList codes;
  std::vector<QStringList> rows;  // rows[k][c]: key k, code c; empty: no entry
};
bool ParsePowerDefaults(const QString& text, PowerDefaultTable& out);

}  // namespace params::inverter
