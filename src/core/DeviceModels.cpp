/*
 * Maps device-tree texts and identification values to model codes, and derives from a code its
 * product line, versions and page presets. Two static tables carry most of this: the node table
 * links texts to codes, the version table says which codes are known. The dialog functions build
 * trees from the node texts and look up descriptions by the same texts, so a text has to be
 * spelled alike in every list here. The functions return values and leave the three version and
 * model globals untouched.
 */
#include "core/DeviceModels.h"

#include <set>

std::atomic<uint16_t> g_DriveSoftwareVersion{0};
std::atomic<uint16_t> g_DriveSoftwareSubVersion{0};
std::atomic<uint16_t> g_PrevDeviceModelCode{0};

namespace devmodel {

namespace {

struct VersionRow {
  uint16_t code;
  // An empty entry is copied into the preset as it is, and so leaves that version unchanged
  // instead of falling back to the default.
  std::optional<uint16_t> projectVersion, projectSub;
  std::optional<uint16_t> runVersion, runSub;
};

constexpr uint16_t kDefaultVersion = 520;
constexpr uint16_t kDefaultSub = 5328;

// Versions preset by the model table; codes not listed take 520 / 5328 in
// the inverter range (project mode) and outside 100-107 and 200 (run mode).
const std::vector<VersionRow>& VersionTable() {
  // Project and run versions can differ: code 104 presets 120/1200 in a project but 114/1140 in a
  // run mode. A code without a row here is also refused by ProjectCanHoldModel.
  static const std::vector<VersionRow> rows = {
      {0, 111, std::nullopt, 520, 5328},
      {1, 104, std::nullopt, 520, 5328},
      {2, 110, std::nullopt, 520, 5328},
      {100, 532, 5328, 532, 5328},
      {101, 300, 3000, 300, 3000},
      {102, 520, 5200, 520, 5200},
      {103, 120, 1200, 120, 1200},
      {104, 120, 1200, 114, 1140},
      {105, 110, 1100, 110, 1100},
      {106, 100, 1000, 100, 1000},
      {107, 100, 1000, 100, 1000},
      {200, 134, std::nullopt, 134, std::nullopt},
      {300, std::nullopt, std::nullopt, 520, 5328},
      {301, std::nullopt, std::nullopt, 520, 5328},
      {302, std::nullopt, std::nullopt, 520, 5328},
      {303, std::nullopt, std::nullopt, 520, 5328},
      {500, std::nullopt, std::nullopt, 520, 5328},
  };
  return rows;
}

// Returns nullptr for an unknown code, which callers must test. The pointer stays valid because
// the table is static and never changes.
const VersionRow* FindVersions(uint16_t code) {
  for (const VersionRow& r : VersionTable()) {
    if (r.code == code) return &r;
  }
  return nullptr;
}

struct IdRange {
  uint32_t low, high;
  uint16_t code;
};

bool InNineModels(const QString& t) {
  static const QStringList nine = {"QX71/QX73", "QX71-P", "KN6P", "QB4L/QB5L", "QB4H/QB5H",
                                   "RW18",      "RM44",   "RV90", "QA2"};
  return nine.contains(t);
}

}  // namespace

const std::vector<ModelNode>& ModelNodes() {
  // Row order matters where codes repeat: WithModelsServed offers a code under its first text, so
  // 200 appears as "VT17-Z" and not as "JL3".
  static const std::vector<ModelNode> nodes = {
      {"VT31-G", 0, true, false, false},     {"HG8", 0, false, false, false},
      {"VT31-E", 1, false, false, false},    {"HG8-C", 1, false, false, false},
      {"VN26", 2, false, false, true},      {"QX71/QX73", 100, true, true, false},
      {"KN6P", 100, false, false, false},    {"QB4L/QB5L", 101, false, true, false},
      {"QB4H/QB5H", 102, false, true, false}, {"RW18", 103, false, true, false},
      {"RM44", 104, true, true, false},      {"QX71-P", 105, false, false, false},
      {"RV90", 106, false, false, false},    {"QA2", 107, false, true, false},
      {"VT17-Z", 200, false, false, false},  {"JL3", 200, false, false, false},
      {"PK21", 300, true, false, true},      {"PK23", 301, true, false, true},
      {"PK25", 302, true, false, true},      {"PK40", 303, true, false, true},
      {"DVP", 500, true, false, true},
  };
  return nodes;
}

// The match is exact and case-sensitive. Several texts may give one code: "QX71/QX73" and "KN6P"
// both give 100.
std::optional<uint16_t> ModelCodeForNodeText(const QString& text) {
  for (const ModelNode& n : ModelNodes()) {
    if (text == QLatin1String(n.text)) return n.code;
  }
  return std::nullopt;
}

// Goes by range alone and doesn't check that the code exists: 250 counts as an inverter although
// no table has it.
uint8_t ProductLineOf(uint16_t code) {
  if (code < 100) return kLineServo;
  if (code < 300) return kLineInverter;
  return kLinePlc;
}

bool ProjectCanHoldModel(uint8_t line, uint16_t code) {
  if (!FindVersions(code)) return false;  // the table has a row for every code it knows
  const uint8_t own = ProductLineOf(code);
  return own == line || (line == kLineInverter && own == kLineServo);
}

QString PlcModelName(uint16_t code) {
  switch (code) {
    case 300: return QStringLiteral("PK21");
    case 301: return QStringLiteral("PK23");
    case 302: return QStringLiteral("PK25");
    case 303: return QStringLiteral("PK40");
    case 500: return QStringLiteral("DVP");
    default: return {};
  }
}

bool IsRefusedNodeText(const QString& text) {
  static const QStringList refused = {"Drives", "Orvan Drives", "Inverter", "Servo", "PLC", "Orvan"};
  return refused.contains(text);
}

// A value no range holds becomes 500: 5200 lies between the ranges 4000-5000 and 5600-5699, so it
// ends up here.
uint16_t ModelCodeFromIdentification(uint32_t value) { return ModelCodeOfIdValue(value).value_or(500); }

std::optional<uint16_t> ModelCodeOfIdValue(uint32_t value) {
  // Tested in this order; the first range that holds the value wins.
  static constexpr IdRange ranges[] = {
      {21001, 22999, 2}, {11000, 11029, 0}, {11500, 11599, 0}, {11030, 11149, 1},
  };
  for (const IdRange& r : ranges) {
    if (value >= r.low && value <= r.high) return r.code;
  }
  // Must come after the ranges above, which all lie over 7000: 11050 gives 1 there, while 11200
  // falls between them and gives 200 here.
  if (value >= 7000) return 200;
  static constexpr IdRange low[] = {
      {1, 499, 101},     {500, 999, 102},   {2000, 2999, 100}, {3000, 3499, 103},
      {3500, 3999, 104}, {4000, 5000, 105}, {5600, 5699, 107},
  };
  // The gaps are real results: 0, 1000-1999, 5001-5599 and 5700-6999 match nothing and give
  // nullopt.
  for (const IdRange& r : low) {
    if (value >= r.low && value <= r.high) return r.code;
  }
  return std::nullopt;
}

ModelPreset PresetForModel(uint16_t code, bool runMode) {
  ModelPreset p;
  const VersionRow* v = FindVersions(code);
  if (runMode) {
    // Servo and PLC codes take the defaults even though they have rows. For 200 the row's second
    // version is empty, so only the first one is preset.
    const bool listed = (code >= 100 && code <= 107) || code == 200;
    if (listed && v) {
      p.version = v->runVersion;
      p.subVersion = v->runSub;
    } else {
      p.version = kDefaultVersion;
      p.subVersion = kDefaultSub;
    }
    // A run mode presets versions only; product line, serial settings and page values stay empty
    // and so remain as they were.
    return p;
  }

  const uint8_t line = ProductLineOf(code);
  p.productLine = line;
  if (line == kLineServo) {
    p.targetFreqF113 = 1.0;
    // The servo rows have no second project version, so that value is kept. A code from 3 to 99
    // has no row and gets just the product line and the frequency.
    if (v) {
      p.version = v->projectVersion;
      p.subVersion = v->projectSub;
    }
    if (code <= 2) {
      p.serial = SerialPreset{1, 9600, 0, 8, 1};
      ServoPagePreset s;
      if (code == 1) {
        s.diFunction = {22, 12, 14, 13, 1, 8, 34, 35};
        s.doFunction = {0, 2, 3, 5, 6};
        s.doSecond = {1, 1, 1, 1, 0};
        s.positionLoopFlag = 1;
      } else {
        s.diFunction = {0, 12, 14, 13, 1, 6, 4, 5};
        s.doFunction = {0, 2, 7, 9, 6};
        s.doSecond = {1, 1, 1, 1, 1};
        s.positionLoopFlag = 0;
      }
      s.diSecond = {1, 1, 0, 0, 1, 1, 1, 1};
      p.servoPages = s;
    }
  } else if (line == kLineInverter) {
    // Unlike the servo branch, an inverter code without a row, such as 150, falls back to
    // 520/5328. It also gets the page values below, but no serial settings or frequency.
    if (v) {
      p.version = v->projectVersion;
      p.subVersion = v->projectSub;
    } else {
      p.version = kDefaultVersion;
      p.subVersion = kDefaultSub;
    }
    if (code >= 100 && code <= 107) {
      // Codes 100-107 use two stop bits, while 200 uses one, like the servo models.
      p.serial = SerialPreset{1, 9600, 0, 8, 2};
      p.targetFreqF113 = 50.0;
    } else if (code == 200) {
      p.serial = SerialPreset{1, 9600, 0, 8, 1};
      p.targetFreqF113 = 1.0;
    }
    InverterPagePreset ip;
    ip.speedLoop = code == 101 ? 1500 : 30;
    ip.overload = (code == 101 || code == 102) ? 120 : 150;
    ip.basic = code == 107 ? std::array<uint16_t, 3>{5, 5, 5} : std::array<uint16_t, 3>{10, 100, 50};
    p.inverterPages = ip;
  } else {
    // PLC models preset only the product line and the serial settings; their versions are left
    // alone.
    p.serial = SerialPreset{1, 9600, 0, 8, 2};
  }
  return p;
}

// The language matters in project mode only. The group texts "Inverter", "Servo" and "PLC" are
// looked up again by WithModelsServed, so they must stay the same in both places.
TreeNode DeviceTree(bool runMode, uint8_t language) {
  auto leaf = [](const char* t) { return TreeNode{QString::fromUtf8(t), {}}; };
  if (runMode) {
    return TreeNode{"Orvan Drives",
                    {TreeNode{"Inverter",
                              {leaf("QX71/QX73"), leaf("RM44"), leaf("QB4L/QB5L"), leaf("QB4H/QB5H"),
                               leaf("RW18"), leaf("QA2")}}}};
  }
  TreeNode root{"Device List",
                {TreeNode{"Inverter", {leaf("QX71/QX73"), leaf("RM44")}}, TreeNode{"Servo", {leaf("VT31-G")}}}};
  if (language == 0) {
    root.children.push_back(
        TreeNode{"PLC",
                 {TreeNode{"Orvan", {leaf("PK21"), leaf("PK23"), leaf("PK25"), leaf("PK40")}},
                  TreeNode{"Delta", {leaf("DVP")}}}});
  }
  return root;
}

// Works on its own copy of the tree. First it collects the codes already offered, then it walks
// the node table and appends what is missing.
TreeNode WithModelsServed(TreeNode projectTree, uint8_t language, const std::function<bool(uint16_t)>& hasPages) {
  std::set<uint16_t> offered;
  std::function<void(const TreeNode&)> collect = [&](const TreeNode& n) {
    // Codes are collected, not texts: "QX71/QX73" in the tree marks 100 as offered, so "KN6P" with
    // the same code isn't added.
    if (const std::optional<uint16_t> code = ModelCodeForNodeText(n.text)) offered.insert(*code);
    for (const TreeNode& c : n.children) collect(c);
  };
  collect(projectTree);

  auto groupOf = [&projectTree](uint16_t code) -> TreeNode* {
    static const char* const groups[] = {"Servo", "Inverter", "PLC"};
    // The array is indexed by product line, so its order must follow kLineServo, kLineInverter,
    // kLinePlc.
    const QLatin1String name(groups[ProductLineOf(code)]);
    for (TreeNode& g : projectTree.children) {
      // The pointer stays valid while nodes are added, since only the group's own child list grows
      // and not the list being searched here.
      if (g.text == name) return &g;
    }
    return nullptr;
  };
  for (const ModelNode& n : ModelNodes()) {
    if (offered.count(n.code) || (n.chineseOnly && language != 0) || !hasPages(n.code)) continue;
    TreeNode* group = groupOf(n.code);
    // A tree without the group, as with "PLC" outside Chinese, simply doesn't get the model.
    if (!group) continue;
    // The code's first text in the table names it; its other texts map to
    // it but are not offered again.
    offered.insert(n.code);
    group->children.push_back(TreeNode{QString::fromLatin1(n.text), {}});
  }
  return projectTree;
}

// The three double names contain a slash, which can't be part of a file name, so the picture uses
// the first half.
QString NodePictureName(const QString& nodeText) {
  if (nodeText == QLatin1String("QX71/QX73")) return QStringLiteral("QX71");
  if (nodeText == QLatin1String("QB4L/QB5L")) return QStringLiteral("QB4L");
  if (nodeText == QLatin1String("QB4H/QB5H")) return QStringLiteral("QB4H");
  return nodeText;
}

namespace {

// Concatenates, key by key, the text of the first row of each key; a key
// without a row adds nothing.
QString JoinRows(const std::vector<DEVICE>& rows, const QStringList& keys) {
  QString out;
  for (const QString& key : keys) {
    for (const DEVICE& d : rows) {
      if (d.key == key) {
        out += d.text;
        break;
      }
    }
  }
  return out;
}

// The first key has no suffix and numbering starts at 2: "QA2" with count 3 gives "QA2", "QA2-2",
// "QA2-3". A count of 1 or less gives the plain key.
QStringList WithSuffixes(const QString& key, int count) {
  QStringList keys{key};
  for (int i = 2; i <= count; ++i) keys << key + QStringLiteral("-%1").arg(i);
  return keys;
}

}  // namespace

DescriptionRule DescriptionKeys(const QString& nodeText, uint8_t language) {
  if (language == 0) {
    if (InNineModels(nodeText)) return {WithSuffixes(nodeText, 2), false};
    // In Chinese even an unknown text gets a key; the missing row then makes NodeDescription
    // return nullopt. In other languages an unknown text gets no keys at all.
    return {QStringList{nodeText}, true};
  }
  static const QStringList two = {"Device List", "Orvan", "Servo", "VT17-Z", "JL3"};
  static const QStringList three = {"Inverter", "VT31-G", "VT31-E", "VN26", "HG8", "HG8-C"};
  if (two.contains(nodeText)) return {WithSuffixes(nodeText, 2), false};
  if (three.contains(nodeText)) return {WithSuffixes(nodeText, 3), false};
  if (InNineModels(nodeText)) return {WithSuffixes(nodeText, 4), false};
  return {};
}

std::optional<QString> NodeDescription(const std::vector<DEVICE>& rows, const QString& nodeText,
                                       uint8_t language) {
  const DescriptionRule rule = DescriptionKeys(nodeText, language);
  if (rule.keys.isEmpty()) return std::nullopt;
  if (rule.firstRowOnly) {
    for (const DEVICE& d : rows) {
      if (d.key == rule.keys.front()) return d.text;
    }
    return std::nullopt;
  }
  // Never nullopt: if none of the keys has a row, the result is an empty string, which replaces
  // the description instead of keeping it.
  return JoinRows(rows, rule.keys);
}

QString InitialDescription(const std::vector<DEVICE>& rows) {
  QString first, second;
  bool haveFirst = false, haveSecond = false;
  for (const DEVICE& d : rows) {
    // The flags keep the first row of each key even when its text is empty. The two parts are
    // joined in fixed order, whichever row comes first.
    if (!haveFirst && d.key == QLatin1String("Orvan Drives")) {
      first = d.text;
      haveFirst = true;
    } else if (!haveSecond && d.key == QLatin1String("Orvan Drives-2")) {
      second = d.text;
      haveSecond = true;
    }
  }
  return first + second;
}

QString DeviceNameFor(const QString& typeName, const QString& deviceId) {
  // For example, type "QA2" with id "7" gives "QA2_7", and with an empty id "QA2_0".
  return typeName + QLatin1Char('_') + (deviceId.isEmpty() ? QStringLiteral("0") : deviceId);
}

bool IsDeviceIdChar(QChar c) {
  const char16_t u = c.unicode();
  // Plain ASCII ranges, so accented letters and non-Latin digits are refused, which QChar's own
  // letter and digit tests would admit.
  return (u >= '0' && u <= '9') || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || u == '-' || u == '_';
}

}  // namespace devmodel
