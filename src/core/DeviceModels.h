#pragma once
// Device models: the model table (node texts, codes, product lines), the
// firmware versions and page values that choosing a model presets, the
// identification ranges of a connected drive, the trees and descriptions of
// the device-type dialog. Plain data and functions; the dialog applies them.

#include "nobra/Records.h"

#include <QString>
#include <QStringList>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

// Firmware version and second version number of the drive; with the model
// code they select the parameter table.
extern std::atomic<uint16_t> g_DriveSoftwareVersion;
extern std::atomic<uint16_t> g_DriveSoftwareSubVersion;
// The model code when the device-type dialog opened.
extern std::atomic<uint16_t> g_PrevDeviceModelCode;

namespace devmodel {

inline constexpr uint8_t kLineServo = 0;
inline constexpr uint8_t kLineInverter = 1;
inline constexpr uint8_t kLinePlc = 2;

// One node text by which a model is chosen.
struct ModelNode {
  const char* text;
  uint16_t code;
  bool inProjectTree;  // in the project-mode tree's own list (WithModelsServed adds others)
  bool inRunTree;      // offered by the run-mode tree
  bool chineseOnly;    // offered only in Chinese
};

// Every node text that maps to a model, including those no tree offers.
const std::vector<ModelNode>& ModelNodes();

// Model code of a node text; nullopt for group nodes and unknown texts.
std::optional<uint16_t> ModelCodeForNodeText(const QString& text);

// Product line of a model code: 0 servo (below 100), 1 inverter (100-299),
// 2 PLC (300 and above).
uint8_t ProductLineOf(uint16_t code);

// True when a project of product line `line` can hold model code `code`: a
// code of the model table whose line it is. An inverter project may also
// hold a servo code (0-2): there are project files whose model an import of
// a copy-stick sheet into the inverter list switched to the sheet's without
// changing the product line.
bool ProjectCanHoldModel(uint8_t line, uint16_t code);

// Name of a PLC model for window titles: 300 "PK21", 301 "PK23", 302 "PK25",
// 303 "PK40", 500 "DVP"; empty for other codes.
QString PlcModelName(uint16_t code);

// True for the group node texts that OK refuses ("Drives", "Orvan Drives",
// "Inverter", "Servo", "PLC", "Orvan").
bool IsRefusedNodeText(const QString& text);

// Model code of a drive's identification value (the model register).
uint16_t ModelCodeFromIdentification(uint32_t value);
// The same ranges without the fallback: nullopt for a value no range holds.
std::optional<uint16_t> ModelCodeOfIdValue(uint32_t value);

// Serial settings a model presets.
struct SerialPreset {
  uint8_t station = 1;
  uint32_t baudRate = 9600;
  uint8_t parityIndex = 0;
  uint8_t dataBits = 8;
  uint8_t stopBits = 1;
  bool operator==(const SerialPreset&) const = default;
};

// Servo IO page terminal bytes and the position-loop page flag.
struct ServoPagePreset {
  std::array<uint8_t, 8> diFunction{};
  std::array<uint8_t, 8> diSecond{};
  std::array<uint8_t, 5> doFunction{};
  std::array<uint8_t, 5> doSecond{};
  uint8_t positionLoopFlag = 0;
  bool operator==(const ServoPagePreset&) const = default;
};

// Inverter page values: speed-loop page word, overload-protection page word,
// and the three basic-parameter words (first on the SDP tab, two on SP).
struct InverterPagePreset {
  uint16_t speedLoop = 30;
  uint16_t overload = 150;
  std::array<uint16_t, 3> basic{10, 100, 50};
  bool operator==(const InverterPagePreset&) const = default;
};

// What choosing a model presets; an empty member leaves that value as it was.
struct ModelPreset {
  std::optional<uint8_t> productLine;
  std::optional<uint16_t> version;
  std::optional<uint16_t> subVersion;
  std::optional<SerialPreset> serial;
  std::optional<double> targetFreqF113;
  std::optional<ServoPagePreset> servoPages;
  std::optional<InverterPagePreset> inverterPages;
};

// The presets of OK for a model code, in project mode or in a run mode.
ModelPreset PresetForModel(uint16_t code, bool runMode);

// A node of the device-type dialog's tree.
struct TreeNode {
  QString text;
  std::vector<TreeNode> children;
};

// The dialog's tree: project mode (Chinese adds the PLC branch) or run mode.
TreeNode DeviceTree(bool runMode, uint8_t language);

// The project-mode tree with a node for every code of the model table that
// `hasPages` holds and the tree lacks: the code's first node text, at the end
// of its product line's group ("Servo", "Inverter", "PLC"), in the table's
// order. Models offered only in Chinese are added only in Chinese.
TreeNode WithModelsServed(TreeNode projectTree, uint8_t language, const std::function<bool(uint16_t)>& hasPages);

// Picture name of a node (the bitmap is Skin/<name>.bmp): "QX71" for
// "QX71/QX73", "QB4L" for "QB4L/QB5L", "QB4H" for "QB4H/QB5H", else the text.
QString NodePictureName(const QString& nodeText);

// The DEVICE keys a node's description reads in a language. `firstRowOnly`:
// the first row of the one key (Chinese nodes other than the nine inverter
// models); otherwise the first row of each key, joined in key order. No
// keys: the node leaves the description as it was.
struct DescriptionRule {
  QStringList keys;
  bool firstRowOnly = false;
};
DescriptionRule DescriptionKeys(const QString& nodeText, uint8_t language);

// Description of a node from the DEVICE rows of the language; nullopt when
// the node leaves the description as it was (also a Chinese single-row node
// without its row). Missing rows of a joined description add nothing.
std::optional<QString> NodeDescription(const std::vector<DEVICE>& rows, const QString& nodeText,
                                       uint8_t language);

// The description shown when the dialog opens ("Orvan Drives" + "-2").
QString InitialDescription(const std::vector<DEVICE>& rows);

// The project tree's root label: type name + "_" + id ("0" when empty).
QString DeviceNameFor(const QString& typeName, const QString& deviceId);

// Characters the device-id edit admits: letters, digits, "-" and "_".
bool IsDeviceIdChar(QChar c);

}  // namespace devmodel
