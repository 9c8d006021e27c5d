/*
 * Builds the field table from ProjectFields.inc at compile time and answers lookups on it by id,
 * part, key, name, owner or parameter code. Compile-time checks hold the rows in file order, and
 * the lookups rely on that: Def indexes directly by FieldId, and BranchFields returns one unbroken
 * slice. Searches by text are linear, and those for a single field return the first match in file
 * order.
 */
#include "project/ProjectFields.h"

#include <algorithm>
#include <array>
#include <stdexcept>

namespace project {

namespace {

// The first letter of the position key decides the part; other letters, such as the C of "C7",
// mean the common part.
constexpr Branch BranchOfKey(const char* key) {
  switch (key[0]) {
    case 'S': return Branch::Servo;
    case 'V': return Branch::Inverter;
    case 'P': return Branch::Plc;
    default: return Branch::Common;
  }
}

// The FieldId enum expands the same rows, which keeps ids and indexes in step. A column added to
// PF has to be added to both macros.
constexpr std::array<FieldDef, kFieldCount> kFields = {{
#define PF(key, type, since, bind, arg, owner, name, param, def, policy)                                   \
  FieldDef{FieldId::key, #key, FieldType::type, since, Bind::bind, arg, owner, name, param, def, Policy::policy, \
           BranchOfKey(#key)},
#include "project/ProjectFields.inc"
#undef PF
}};

constexpr bool InFileOrder() {
  for (std::size_t i = 0; i < kFields.size(); ++i) {
    if (Index(kFields[i].id) != i) return false;
    // Within a part the versions of introduction never decrease, so a
    // reader can stop at the first field newer than its file.
    if (i > 0 && kFields[i].branch == kFields[i - 1].branch && kFields[i].since < kFields[i - 1].since) return false;
    // Parts may only follow one another in enum order, so each forms one contiguous run, as
    // RangeOf needs.
    if (i > 0 && static_cast<int>(kFields[i].branch) < static_cast<int>(kFields[i - 1].branch)) return false;
  }
  return true;
}
static_assert(InFileOrder());

struct Range {
  std::size_t first = 0;
  std::size_t count = 0;
};

// Notes the first match and counts the rest, which is a valid range only for contiguous parts. A
// part without rows gives first = table size and count 0, still a legal empty subspan.
constexpr Range RangeOf(Branch b) {
  Range r{kFields.size(), 0};
  for (std::size_t i = 0; i < kFields.size(); ++i) {
    if (kFields[i].branch != b) continue;
    if (r.count == 0) r.first = i;
    ++r.count;
  }
  return r;
}

}  // namespace

std::span<const FieldDef> Fields() { return kFields; }

// at() throws std::out_of_range for an id outside the table, such as FieldId::Count.
const FieldDef& Def(FieldId id) { return kFields.at(Index(id)); }

std::span<const FieldDef> BranchFields(Branch branch) {
  const Range r = RangeOf(branch);
  return std::span<const FieldDef>(kFields).subspan(r.first, r.count);
}

std::optional<FieldId> FindField(std::string_view keyOrName) {
  // Fields without a process-wide name hold "", so an empty search would otherwise match the first
  // of them.
  if (keyOrName.empty()) return std::nullopt;
  for (const FieldDef& f : kFields) {
    if (keyOrName == f.key || keyOrName == f.name) return f.id;
  }
  return std::nullopt;
}

// The later position maps to the earlier one, and the targets S54, S56 and S55 map to themselves,
// so one call is enough.
FieldId SlotOf(FieldId id) {
  switch (id) {
    case FieldId::S130: return FieldId::S54;
    case FieldId::S131: return FieldId::S56;
    case FieldId::S140: return FieldId::S55;
    default: return id;
  }
}

std::optional<FieldId> FindFieldByParam(std::string_view owner, std::string_view param) {
  if (param.empty()) return std::nullopt;
  for (const FieldDef& f : kFields) {
    if (owner == f.owner && param == f.param) return f.id;
  }
  return std::nullopt;
}

std::vector<FieldId> FieldsOfOwner(std::string_view owner) {
  std::vector<FieldId> ids;
  // An empty owner marks the shell's own values; asking for it gives no fields rather than those.
  if (owner.empty()) return ids;
  for (const FieldDef& f : kFields) {
    if (owner == f.owner) ids.push_back(f.id);
  }
  return ids;
}

int WidthOf(FieldType type) {
  switch (type) {
    case FieldType::Byte: return 1;
    case FieldType::Word: return 2;
    case FieldType::Dword: return 4;
    case FieldType::Double: return 8;
    default: return 0;
  }
}

// True for Double as well, unlike IsInteger.
bool IsNumber(FieldType type) { return WidthOf(type) > 0; }

}  // namespace project
