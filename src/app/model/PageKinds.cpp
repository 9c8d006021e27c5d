/*
 * Holds the page tables and the lookups that lead from a tree label or a node kind to a page and
 * its contents. A label goes through a row table to a title, and TemplateByTitle turns that title
 * into a template; a kind goes through StemForKind straight to a stem. LayoutFor then takes the
 * stem and says which form or tabs fill the container. Titles and stems are the joining keys, so a
 * text changed in one table must be changed in the others too. The tables are constant, and the
 * lookups keep no state.
 */
#include "app/model/PageKinds.h"

#include "core/RuntimeFlags.h"

#include <utility>

namespace shell {

namespace {

// Derives the class names from the stem: "IPara" gives "CChildFrameIPara" and "CIParaView". A view
// name that does not follow the pattern is passed in, as for "ISM1", whose view is "CISMView1" and
// not "CISM1View". Stem and meaning are read as Latin-1, so only the title may hold Chinese text.
PageTemplate T(int res, const char* stem, const char16_t* title, const char* meaning, QList<int> kinds,
               const char* view = nullptr) {
  const QString s = QString::fromLatin1(stem);
  return PageTemplate{res,
                      s,
                      QString::fromUtf16(title),
                      QString::fromLatin1(meaning),
                      QStringLiteral("CChildFrame") + s,
                      view ? QString::fromLatin1(view) : QStringLiteral("C") + s + QStringLiteral("View"),
                      std::move(kinds)};
}

// Plain pointers rather than QString, so that the table below can be constexpr; Single makes the
// QString when a layout is asked for.
struct SingleForm {
  const char* stem;
  const char* formClass;
  int dialogTemplate;
};

// Containers whose only layout is one form.
constexpr SingleForm kSingleForms[] = {
    {"IOSC", "CIOSCFormView", 356},     {"IOSCIO", "CIOSCIOFormView", 366}, {"SPara", "CSParaFormView", 337},
    {"IPara", "CIParaFormView", 368},   {"IParaUD", "CIParaUDFormView", 374}, {"IAR", "CIARFormView", 443},
    {"ISS", "CISSFormView", 442},       {"SSS", "CSSSFormView", 444},       {"ECAM", "CEcamFormView", 321},
    {"SPLC", "CSPLCFormView", 326},     {"SMP", "CSMPFormView", 765},       {"SMS", "CSMSFormView", 379},
    {"SOR", "CSORFormView", 380},       {"SIL", "CSILFormView", 383},       {"SPL", "CSPLFormView", 460},
    {"SFCL", "CSFCLFormView", 384},     {"LMSYNC", "CLMSyncFormView", 381}, {"SJOG", "CSJogFormView", 764},
    {"SPS", "CSPSFormView", 385},       {"ISMS", "CISMSFormView", 455},     {"IFS", "CIFSFormView", 457},
    {"ICS", "CICSFormView", 456},       {"ISC", "CISCFormView", 399},       {"IMS", "CIMSFormView", 396},
    {"SPI", "CSPIFormView", 717},       {"CP", "CCPFormView", 716},         {"SGA", "CSGAFormView", 775},
    {"SHSC", "CSHSCFormView", 776},     {"IMWMC", "IMWMCFormView", 831},    {"ITAC", "CITACFormView", 833},
    {"UDC", "CUDCFormView", 840},       {"PlcDM", "CPlcDMFormView", 909},
};

// Setting singleForm is what makes tabbed() return false; key, rowLimit and tabs keep their empty
// defaults.
ContainerLayout Single(const char* formClass, int dialogTemplate) {
  ContainerLayout l;
  l.singleForm = QString::fromLatin1(formClass);
  l.singleFormTemplate = dialogTemplate;
  return l;
}

// Leaves singleForm empty, so tabbed() is true even before Add has put in a tab. The limit is one
// more than the highest caption row the key's tabs use: "IBP" has rows 0 to 2 and a limit of 3. A
// tab added with a higher row needs a higher limit.
ContainerLayout Tabs(const char* key, int limit) {
  ContainerLayout l;
  l.key = QString::fromLatin1(key);
  l.rowLimit = limit;
  return l;
}

// Tabs keep the order of the calls. Caption row and icon are given separately because they often
// differ: CIMSPTOPFormView has row 6 but icon 0.
void Add(ContainerLayout& l, const char* formClass, int dialogTemplate, int row, int icon) {
  l.tabs.push_back(TabSpec{QString::fromLatin1(formClass), dialogTemplate, row, icon});
}

// Ties a row of the label table to a template title. The title must equal one in PageTemplates()
// character for character, or TemplateByTitle finds nothing for it.
struct RowTitle {
  int row;
  const char16_t* title;
  int groupFilter;  // -1: none
};

// Rows 0, 5, 8, 9, 24 and 34 are left out because the inverter trees use them for folders. Row 23
// and rows 25 to 33 open the same parameter list and differ only in the group: 23 gives group 0,
// and from 25 on the group is the row less 24, so row 27 gives group 3.
constexpr RowTitle kInverterRows[] = {
    {1, u"变频实时示波器", -1}, {2, u"IO示波器", -1},   {3, u"变频功能码列表", -1}, {4, u"用户自定义", -1},
    {6, u"变频系统状态", -1},   {7, u"告警记录", -1},   {10, u"电机选择", -1},      {11, u"电机1", -1},
    {12, u"电机2", -1},         {13, u"基本参数", -1},  {14, u"频率源", -1},        {15, u"命令源", -1},
    {16, u"IO端子配置", -1},    {17, u"段速设置", -1},  {18, u"故障与保护", -1},    {19, u"速度环配置", -1},
    {20, u"位置环配置", -1},    {21, u"运行控制", -1},  {22, u"压力控制", -1},      {23, u"变频功能码列表", 0},
    {25, u"变频功能码列表", 1}, {26, u"变频功能码列表", 2}, {27, u"变频功能码列表", 3}, {28, u"变频功能码列表", 4},
    {29, u"变频功能码列表", 5}, {30, u"变频功能码列表", 6}, {31, u"变频功能码列表", 7}, {32, u"变频功能码列表", 8},
    {33, u"变频功能码列表", 9}, {35, u"参数辨识", -1},  {36, u"系统状态监控", -1},  {37, u"告警记录", -1},
    {38, u"转矩调试曲线", -1},  {39, u"电机弱磁曲线", -1}, {40, u"拷贝U盘", -1}, {41, u"控制模式", -1},
};

// Used for every product line other than 1, and so also holds row 30, the label of PlcTree. The
// gaps at 0, 5, 8, 14, 16 and 26 are the folder rows of ServoTree.
constexpr RowTitle kServoRows[] = {
    {1, u"变频实时示波器", -1}, {2, u"变频实时示波器", -1}, {3, u"伺服功能码列表", -1}, {4, u"增益调整", -1},
    {6, u"伺服系统状态", -1},   {7, u"告警记录", -1},       {9, u"控制模式", -1},       {10, u"位置环配置", -1},
    {11, u"速度环配置", -1},    {12, u"转矩环配置", -1},    {13, u"故障与保护", -1},    {15, u"IO端子配置", -1},
    {17, u"多段速度", -1},      {18, u"多段位置", -1},      {19, u"原点回归", -1},      {20, u"电子凸轮", -1},
    {21, u"全闭环", -1},        {22, u"龙门同步", -1},      {23, u"中断定长", -1},      {24, u"内置PLC", -1},
    {25, u"高速计数器", -1},    {27, u"点动", -1},          {28, u"电机参数整定", -1},  {29, u"拷贝U盘", -1},
    {30, u"PLC监控", -1},
};

// The row number is searched for and not used as an index, since the tables have gaps. A row that
// is not listed gives nullopt. The filter is narrowed to uint8_t only after the test for -1, which
// would otherwise become group 255.
template <std::size_t N>
std::optional<LabelTarget> Lookup(const RowTitle (&rows)[N], int row) {
  for (const RowTitle& r : rows) {
    if (r.row != row) continue;
    LabelTarget t{QString::fromUtf16(r.title), std::nullopt};
    if (r.groupFilter >= 0) t.groupFilter = static_cast<uint8_t>(r.groupFilter);
    return t;
  }
  return std::nullopt;
}

// Walks the page rows and compares the text that the label table holds at each one, so a folder
// row is never matched. Where two rows carry the same text, the lower one wins, because both row
// tables are in ascending order.
template <std::size_t N>
std::optional<LabelTarget> LookupLabel(const RowTitle (&rows)[N], const QStringList& table, const QString& label,
                                       uint8_t productLine, uint16_t modelCode) {
  for (const RowTitle& r : rows) {
    // A table shorter than the row simply does not match it.
    if (r.row >= table.size() || table.at(r.row) != label) continue;
    // Goes through TargetForLabelRow and not the row's own title, so that the model 200 exception
    // applies here as well. A match that opens nothing ends the search: for model 200 a label
    // equal to row 3 gives nullopt, even if row 23 has the same text.
    std::optional<LabelTarget> t = TargetForLabelRow(r.row, productLine, modelCode);
    if (!t || t->title.isEmpty()) return std::nullopt;
    return t;
  }
  return std::nullopt;
}

}  // namespace

// Built on the first call and kept until the program ends, which is why the two finders below can
// return pointers into it. The list must stay unchanged after that. Order matters where templates
// share a kind, as StemForKind takes the first that holds it.
const std::vector<PageTemplate>& PageTemplates() {
  static const std::vector<PageTemplate> templates = {
      T(329, "IOSC", u"变频实时示波器", "real-time oscilloscope", {17}),
      T(352, "IOSCIO", u"IO示波器", "IO trace", {18}),
      T(336, "SPara", u"伺服功能码列表", "servo parameter list", {19}),
      T(353, "IPara", u"变频功能码列表", "inverter parameter list", {19}),
      T(354, "IParaUD", u"用户自定义", "user-defined list", {20}),
      T(719, "IAR", u"告警记录", "alarm records", {34}),
      T(757, "ISS", u"变频系统状态", "inverter system status", {33}),
      T(758, "SSS", u"伺服系统状态", "servo system status", {33}),
      T(725, "SMSC", u"控制模式", "control mode", {49}),
      T(726, "SMSPR", u"位置环配置", "position loop (inverter: torque blocks)", {50}),
      T(749, "SMSSR", u"速度环配置", "speed loop", {51}),
      T(750, "SMSCL", u"转矩环配置", "torque loop", {52}),
      T(751, "SMSPT", u"故障与保护", "faults and protection", {53}),
      T(350, "SIOSet", u"IO端子配置", "IO terminals", {65}),
      T(322, "ECAM", u"电子凸轮", "electronic cam", {84}),
      T(327, "SPLC", u"内置PLC", "built-in PLC", {88}),
      T(331, "SMP", u"多段位置", "multi-step position", {82}),
      T(357, "SMS", u"多段速度", "multi-step speed", {81}),
      T(358, "SOR", u"原点回归", "home return", {83}),
      T(323, "SIL", u"中断定长", "interrupt fixed length", {87}),
      T(681, "SPL", u"压力控制", "pressure control", {90}),
      T(723, "SFCL", u"全闭环", "full closed loop", {85}),
      T(722, "LMSYNC", u"龙门同步", "gantry synchronisation", {86}),
      T(355, "SJOG", u"点动", "jog", {97}),
      T(724, "SPS", u"电机参数整定", "motor parameter tuning", {98}),
      T(463, "ISMS", u"电机选择", "motor selection", {113}),
      T(760, "ISM1", u"电机1", "motor 1", {114}, "CISMView1"),
      T(761, "ISM2", u"电机2", "motor 2", {115}, "CISMView2"),
      T(762, "IBP", u"基本参数", "basic parameters", {116}),
      T(763, "IFS", u"频率源", "frequency source", {117}),
      T(308, "ICS", u"命令源", "command source", {118}),
      T(756, "ISC", u"运行控制", "run control", {119}),
      T(752, "IMS", u"段速设置", "multi-step speed settings", {121}),
      T(718, "SPI", u"参数辨识", "parameter identification", {129}),
      T(721, "CP", u"系统状态监控", "system status monitor", {128}),
      T(766, "SGA", u"增益调整", "gain adjustment", {21}),
      T(782, "SHSC", u"高速计数器", "high-speed counter", {91}),
      T(832, "IMWMC", u"电机弱磁曲线", "motor field-weakening curve", {124}),
      T(834, "ITAC", u"转矩调试曲线", "torque debugging curve", {125}),
      T(543, "UDC", u"拷贝U盘", "copy stick", {22}),
      T(179, "PlcDM", u"PLC监控", "PLC monitor", {23}),
  };
  return templates;
}

// Exact comparison, null when nothing matches. Titles are unique in the list, so the order does
// not affect the result.
const PageTemplate* TemplateByTitle(const QString& title) {
  for (const PageTemplate& t : PageTemplates()) {
    if (t.title == title) return &t;
  }
  return nullptr;
}

// Case counts: "PlcDM" is found, "PLCDM" gives null.
const PageTemplate* TemplateByStem(const QString& stem) {
  for (const PageTemplate& t : PageTemplates()) {
    if (t.stem == stem) return &t;
  }
  return nullptr;
}

// The first test takes in -1 and the folder kinds 1 to 8. Kind 112, the motor folder of
// InverterTree, lies among the page kinds and needs its own test.
bool IsFolderKind(int kind) { return kind < 17 || kind == 112; }

bool IsFlaggedPageKind(int kind) { return runtime::PageOpenFlag(kind) != nullptr; }

// Kinds 19 and 33 must be settled before the loop, because two templates list each of them and the
// loop would return the first whatever the line: "SPara" for 19 and "ISS" for 33. Other kinds
// ignore the product line, so 114 gives "ISM1" in each.
QString StemForKind(int kind, uint8_t productLine) {
  if (kind == 19) return productLine == 1 ? QStringLiteral("IPara") : QStringLiteral("SPara");
  if (kind == 33) return productLine == 1 ? QStringLiteral("ISS") : QStringLiteral("SSS");
  for (const PageTemplate& t : PageTemplates()) {
    if (t.kinds.contains(kind)) return t.stem;
  }
  return {};
}

// Callers have two results to tell apart: nullopt for a row without an entry, and a target with an
// empty title for row 3 of model 200. LookupLabel folds both into nullopt.
std::optional<LabelTarget> TargetForLabelRow(int row, uint8_t productLine, uint16_t modelCode) {
  if (productLine == 1) {
    std::optional<LabelTarget> t = Lookup(kInverterRows, row);
    // Model 200 has a folder at row 3: its list opens through the groups.
    if (t && row == 3 && modelCode == 200) t->title.clear();
    return t;
  }
  return Lookup(kServoRows, row);
}

// The product line picks the row table here and again in TargetForLabelRow; both tests must agree,
// or a row matched in one table would be resolved in the other.
std::optional<LabelTarget> TargetForLabel(const QStringList& labelTable, const QString& label,
                                          uint8_t productLine, uint16_t modelCode) {
  if (productLine == 1) return LookupLabel(kInverterRows, labelTable, label, productLine, modelCode);
  return LookupLabel(kServoRows, labelTable, label, productLine, modelCode);
}

// Stems whose content depends on line or model, or that have tabs, are handled first; the rest
// come from kSingleForms. Between them they cover each stem in PageTemplates(), and a new template
// needs an entry in one of the two.
ContainerLayout LayoutFor(const QString& stem, uint8_t productLine, uint16_t modelCode) {
  const bool inverter = productLine == 1;
  if (stem == QLatin1String("SMSC")) {
    return inverter ? Single("CIMSCFormView", 433) : Single("CSMSCFormView", 390);
  }
  if (stem == QLatin1String("SIOSet")) {
    if (!inverter) return Single("CSIOSetFormView", 351);
    ContainerLayout l = Tabs("IIOSET", 4);
    Add(l, "CIIOSetAIFormView", 434, 0, 0);
    Add(l, "CIIOSetAOFormView", 435, 1, 1);
    Add(l, "CIIOSetDIFormView", 436, 2, 2);
    Add(l, "CIIOSetDOFormView", 437, 3, 3);
    return l;
  }
  if (stem == QLatin1String("SMSSR")) {
    if (inverter) return Single("CIMSSRFormView", 432);
    ContainerLayout l = Tabs("SMSSR", 7);
    Add(l, "CSMSSRDTFormView", 407, 2, 2);
    Add(l, "CSMSSRZCFormView", 408, 3, 3);
    // Model 2 goes without this tab. The tabs after it keep rows 5 and 6, since caption rows are
    // fixed numbers and not positions.
    if (modelCode != 2) Add(l, "CSMSSRTFFormView", 409, 4, 4);
    Add(l, "CSMSSRSAFormView", 410, 5, 0);
    Add(l, "CSMSSRSFFormView", 411, 6, 1);
    return l;
  }
  if (stem == QLatin1String("SMSPR")) {
    // Has to come before the inverter test, which would give model 200 all four tabs instead of
    // this one form.
    if (modelCode == 200) return Single("CIMSTCTGFormView", 428);
    if (inverter) {
      ContainerLayout l = Tabs("IMSTC", 5);
      Add(l, "CIMSTCTGFormView", 428, 1, 0);
      Add(l, "CIMSTCDMGFormView", 429, 2, 1);
      Add(l, "CIMSTCETLFormView", 430, 3, 2);
      Add(l, "CIMSTCRTLFormView", 431, 4, 3);
      return l;
    }
    ContainerLayout l = Tabs("SMSPR", 6);
    // Models 1 and 2 lack the first tab of model 0, and their icons move down by one while the
    // caption rows stay: CSMSPREGFormView has row 2 in both, with icon 1 for model 0 and icon 0
    // here. Any other code that gets this far receives the key with no tabs.
    if (modelCode == 0) {
      Add(l, "CSMSPRIGFormView", 400, 1, 0);
      Add(l, "CSMSPREGFormView", 401, 2, 1);
      Add(l, "CSMSPRPCFFormView", 402, 3, 2);
      Add(l, "CSMSPRSFFormView", 403, 4, 3);
      Add(l, "CSMSPRCPFormView", 405, 5, 4);
    } else if (modelCode == 1 || modelCode == 2) {
      Add(l, "CSMSPREGFormView", 401, 2, 0);
      Add(l, "CSMSPRPCFFormView", 402, 3, 1);
      Add(l, "CSMSPRSFFormView", 403, 4, 2);
      Add(l, "CSMSPRCPFormView", 405, 5, 3);
    }
    return l;
  }
  if (stem == QLatin1String("SMSPT")) {
    if (inverter) {
      ContainerLayout l = Tabs("IMSPT", 7);
      Add(l, "CIMSPTOLFormView", 421, 1, 0);
      // The forms' own models leave out those a model does not show
      // (pageview::FormShownFor).
      Add(l, "CIMSPTPLFormView", 423, 2, 1);
      Add(l, "CIMSPTOHFormView", 424, 3, 2);
      Add(l, "CIMSPTSWFormView", 425, 4, 3);
      Add(l, "CIMSPTZCDFormView", 426, 5, 4);
      Add(l, "CIMSPTOPFormView", 427, 6, 0);
      return l;
    }
    ContainerLayout l = Tabs("SMSPT", 7);
    Add(l, "CSMSPTFormView", 394, 1, 0);
    Add(l, "CSMSPTSMFormView", 417, 2, 1);
    // Model 2 skips rows 3 to 5 and is left with three tabs, captioned from rows 1, 2 and 6.
    if (modelCode != 2) {
      Add(l, "CSMSPTSPFormView", 418, 3, 2);
      Add(l, "CSMSPTLPFormView", 419, 4, 3);
      Add(l, "CSMSPTRBFormView", 420, 5, 4);
    }
    Add(l, "CSMSPTBOFormView", 422, 6, 0);
    return l;
  }
  // Does not look at the product line. Model 2 has a single tab, yet the layout is still a tabbed
  // one, with a caption from row 3.
  if (stem == QLatin1String("SMSCL")) {
    ContainerLayout l = Tabs("SMSCL", 6);
    if (modelCode == 2) {
      Add(l, "CSMSCLLIFormView", 414, 3, 3);
    } else {
      Add(l, "CSMSCLOFFormView", 413, 2, 2);
      Add(l, "CSMSCLLIFormView", 414, 3, 3);
      Add(l, "CSMSCLSIFormView", 415, 4, 4);
      Add(l, "CSMSCLSOFormView", 416, 5, 0);
    }
    return l;
  }
  if (stem == QLatin1String("IBP")) {
    ContainerLayout l = Tabs("IBP", 3);
    Add(l, "CIBPDTFormView", 452, 0, 0);
    Add(l, "CIBPSPFormView", 454, 1, 1);
    Add(l, "CIBPSDPFormView", 453, 2, 2);
    return l;
  }
  // Both motor pages take their captions from the key "ISMS", so a changed caption shows on both.
  // The stem "ISMS" is a different page, with one form and no tabs.
  if (stem == QLatin1String("ISM1")) {
    ContainerLayout l = Tabs("ISMS", 2);
    Add(l, "CISMMPFormView1", 450, 0, 0);
    // These models keep only the first tab; the second motor's page has no such exception.
    const bool noEncoder =
        modelCode == 101 || modelCode == 102 || modelCode == 103 || modelCode == 104 || modelCode == 107;
    if (!noEncoder) Add(l, "CISMEPFormView1", 451, 1, 1);
    return l;
  }
  if (stem == QLatin1String("ISM2")) {
    ContainerLayout l = Tabs("ISMS", 2);
    Add(l, "CISMMPFormView2", 459, 0, 0);
    Add(l, "CISMEPFormView2", 458, 1, 1);
    return l;
  }
  for (const SingleForm& f : kSingleForms) {
    if (stem == QLatin1String(f.stem)) return Single(f.formClass, f.dialogTemplate);
  }
  // An unknown stem gives an empty layout, which still reports tabbed() as true; an empty tabs
  // list is what tells it apart.
  return {};
}

// Looks at the stem alone; whether a run mode is active is for the caller to test.
bool FrameIsFixedInRunMode(const QString& stem) {
  return stem == QLatin1String("IPara") || stem == QLatin1String("PlcDM") || stem == QLatin1String("UDC");
}

}  // namespace shell
