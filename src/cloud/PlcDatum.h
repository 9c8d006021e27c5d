#pragma once
// The PLC datum dialog's behaviour, free of widgets (CMDateAddDlg): one
// monitored PLC data point with its data type, zone, address, name, unit,
// access, limits, decimals and remark; the zone lists and address ranges of
// the PLC models, the validation at OK, and the records made from a
// confirmed dialog.

#include "controls/input/InputFilter.h"
#include "core/PlcItems.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace cloud {

// Control ids of the dialog that the validation names as focus targets.
enum DatumControl : int {
  kDatumTypeBox = 2566,
  kDatumBitZoneBox = 2567,
  kDatumWordZoneBox = 2576,
  kDatumZoneStandBy = 2577,
  kDatumAddressEdit = 2568,
  kDatumNameEdit = 2569,
  kDatumUnitEdit = 2571,
  kDatumAccessBox = 2570,
  kDatumAccessStandBy = 2578,
  kDatumMinEdit = 2572,
  kDatumMaxEdit = 2573,
  kDatumDecimalsBox = 2575,
  kDatumDecimalsStandBy = 2579,
  kDatumRemarkEdit = 2590,
};

// Data types (m_DataType).
enum DatumType : uint8_t { kTypeNone = 0, kTypeBool, kTypeU16, kTypeS16, kTypeU32, kTypeS32, kTypeFloat };

// The data-type text of a record in a language (0 Chinese, 1 English).
QString DatumTypeText(uint8_t type, uint8_t language);
// The type of a record's text, in either language; 0 for any other text.
uint8_t DatumTypeOfText(const QString& text);
// "读写" / "Read & write" for access 2, else "只读" / "Read-only".
QString DatumAccessText(uint8_t access, uint8_t language);

// Zone lists of a PLC model (entries 1.., without the "none" entry 0).
QStringList BitZones(uint16_t model);   // 500: C T X Y S M; 300-303: I Q M
QStringList WordZones(uint16_t model);  // 500: D C T; 300-302: V; 303: AI AQ V

// The address range of a model, zone and type: bounds inclusive, whether the
// zone is written in octal digits (the bounds are then the octal texts read
// as decimal numbers), and whether a hint is shown. nullopt when the table
// has no row (no zone, type 0, an unknown model or zone).
struct AddressRange {
  int64_t min = 0, max = 0;
  bool octal = false;
  bool hint = true;       // false: 32-bit and floating data in AI or AQ (only 0, no hint)
  bool dwordOnlyZero = false;  // the same case: any other address is "不支持双字操作！"
};
std::optional<AddressRange> DatumAddressRange(uint16_t model, bool isBool, const QString& zone, uint8_t type);

// The values of a confirmed dialog.
struct DatumResult {
  uint8_t dataType = 0, bitZone = 0, access = 0, wordZone = 0, decimals = 0;
  QString address, name, unit, min, max, remark;
};

class PlcDatumModel {
 public:
  // m_EditMode: 1 opens with the point at editRow (when it names one).
  bool editMode = false;
  int editRow = -1;       // the row of the point being edited
  uint16_t model = 500;   // g_DeviceModelCode
  uint8_t language = 0;   // g_LanguageType

  DatumResult v;          // the fields (m_DataType .. m_strRemark)
  uint8_t prevDataType = 0;
  QStringList texts;      // the "MDateAdd" rows (25)
  QString addressHint;    // the address edit's tooltip

  // The edits: the address of digits, the name of letters, digits, "-",
  // "_" and Chinese, the unit of any text, the limits signed decimals.
  static constexpr kit::EditField kAddressField{kDatumAddressEdit, kit::Only(kit::Chars::Digits), 5};
  static constexpr kit::EditField kNameField{kDatumNameEdit, kit::Only(kit::Chars::Identifier), 35};
  static constexpr kit::EditField kUnitField{kDatumUnitEdit, kit::AnyText(), 20};
  static constexpr kit::EditField kMinField{kDatumMinEdit, kit::Only(kit::Chars::SignedDecimal), 11};
  static constexpr kit::EditField kMaxField{kDatumMaxEdit, kit::Only(kit::Chars::SignedDecimal), 11};

  // Opening: the fields from the edited point or empty.
  void Init(const QStringList& pageTexts);

  // Items of the boxes (entry 0 first).
  QStringList TypeItems() const;    // rows 10-16
  QStringList AccessItems() const;  // rows 17-19
  QStringList BitZoneItems() const;   // row 20 + BitZones
  QStringList WordZoneItems() const;  // row 20 + WordZones
  QStringList DecimalsItems() const;  // rows 20-24
  QStringList StandByItems() const;   // row 20

  // Which type-dependent selectors are shown for the current type.
  struct Visibility {
    bool bitZone, wordZone, zoneStandBy, access, accessStandBy, decimals, decimalsStandBy;
  };
  Visibility VisibleSelectors() const;

  // Selection handlers (values above the list become 0, below 0 too).
  void OnTypeChange(int selection);
  void OnBitZoneChange(int selection);
  void OnWordZoneChange(int selection);
  void OnAccessChange(int selection);
  void OnDecimalsChange(int selection);

  // The hint for the current fields; empty when none applies. Unchanged (the
  // old hint) for a language other than 0 and 1 or a model without a table.
  void UpdateHint();

  // OK: the checks in their order. nullopt: the dialog closes with IDOK (the
  // limits rewritten). Otherwise the control to focus (0 = none), after the
  // message was shown.
  std::optional<int> Validate();

  // The zone text of the current fields (bit zone for BOOL, else word zone).
  QString ZoneText() const;
};

// The record the PLC monitor makes from a confirmed dialog (an empty unit
// stored as "N/A", the current value empty).
_Struct_PLCARRAY MonitorRecord(const DatumResult& r, uint16_t model, uint8_t language);
// The record the cloud configuration makes (the unit as typed).
_Struct_PLCARRAY CloudConfigRecord(const DatumResult& r, uint16_t model, uint8_t language);

// Whether a text is a decimal number: an optional "-", digits, and an
// optional "." with digits; at least one digit.
bool IsNumberText(const QString& text);
// The integer part of a number text (sign and digits up to the first other
// character), saturated to the 64-bit range.
int64_t IntegerPart(const QString& text);

}  // namespace cloud
