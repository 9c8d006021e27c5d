// Every page descriptor against the project's field table and the rules of
// the pages: bindings, registers, control ids, rows, texts, plans; and each
// value's binding and shown default on a new project.
#include "PageTestSupport.h"

#include "pages/engine/model/RangeTexts.h"
#include "project/ProjectStore.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <set>
#include <string>

namespace {

using pages::Kind;
using pages::Op;
using pages::PageDescriptor;
using pages::ValueSpec;

using pagetest::kInverterModels;
using pagetest::kServoModels;

// The register of a function code as the pages compute it, written out
// here: "F" + group (0-9, A-F) + two decimal digits.
uint16_t FunctionCodeRegister(const std::string& code) {
  // Servo codes: "So-nn" is 800 + nn, "PLnnn" 1000 + nnn, "Po" with a number that number.
  if (code.rfind("So-", 0) == 0) return static_cast<uint16_t>(800 + std::stoi(code.substr(3)));
  if (code.rfind("PL", 0) == 0) return static_cast<uint16_t>(1000 + std::stoi(code.substr(2)));
  if (code.rfind("Po", 0) == 0) return static_cast<uint16_t>(std::stoi(code.substr(2)));
  const char g = code.at(1);
  const int group = g >= 'A' ? g - 'A' + 10 : g - '0';
  return static_cast<uint16_t>(group << 8 | std::stoi(code.substr(2)));
}

// Values whose register is not their code's: the output percentages of the
// analog outputs and the input-terminal states have no code.
struct Declared {
  const char* form;
  int id;
  uint16_t address;
};
const Declared kDeclared[] = {
    {"CIIOSetAOFormView", 2309, 0x2002},
    {"CIIOSetAOFormView", 2310, 0x2003},
    {"CIIOSetDIFormView", 0x100B, 0x100B},
    // The phase sequences and the motor selection (a nibble of FE00) have no code of their own.
    {"CISMEPFormView1", 1627, 0x0836},
    {"CISMEPFormView2", 1766, 0x0E36},
    {"CISMSFormView", 1680, 0x0E00},
    {"CISMMPFormView2", 0, 0x0E00},
    {"CISMMPFormView1", 0, 0x0E00},  // on no model's page
    {"CSPIFormView", 1798, 0x0000},   // the identification method: the page's own
};

// Registers that differ from their code: model 200's torque channel and
// the values above.
bool DeclaredRegister(const PageDescriptor& p, const ValueSpec& v, uint16_t address) {
  for (const Declared& d : kDeclared) {
    if (std::string(p.formClass) == d.form && v.id == d.id) return address == d.address;
  }
  return std::string(p.formClass) == "CIMSTCTGFormView" && std::string(v.code) == "FC06" && address == 0x020C &&
         !v.models.Has(100) && v.models.Has(200);
}

// The form classes of the catalogue.
const char* const kForms[] = {
    "CIMSCFormView",      "CIMSPTOLFormView",  "CIMSPTPLFormView",  "CIMSPTOHFormView",  "CIMSPTSWFormView",
    "CIMSPTZCDFormView",  "CIMSPTOPFormView",  "CIMSSRFormView",    "CIMSTCTGFormView",  "CIMSTCDMGFormView",
    "CIMSTCETLFormView",  "CIMSTCRTLFormView",
    "CIIOSetAIFormView",
    "CIIOSetAOFormView",
    "CIIOSetDIFormView",
    "CIIOSetDOFormView",
    "CIBPDTFormView",
    "CIBPSPFormView",
    "CIBPSDPFormView",
    "CIMSFormView",
    "CICSFormView",
    "IMWMCFormView",
    "CITACFormView",
    "CIFSFormView",
    "CCPFormView",
    "CISCFormView",
    "CISMMPFormView1",
    "CISMMPFormView2",
    "CISMEPFormView1",
    "CISMEPFormView2",
    "CISMSFormView",
    "CSPLFormView",
    "CSPIFormView",
};
// The servo fault-and-protection tabs, the gain, gantry and counter pages.
const char* const kServoFaultForms[] = {
    "CSMSPTFormView",   "CSMSPTSMFormView", "CSMSPTSPFormView",
    "CSMSPTLPFormView", "CSMSPTRBFormView", "CSMSPTBOFormView",
    "CSGAFormView",     "CLMSyncFormView",  "CSHSCFormView",    "CSILFormView",
};

// Values the page hides on some models but still writes, as stored: the
// inputs and outputs a model lacks move with the block of the others.
struct WrittenHidden {
  const char* form;
  std::vector<int> ids;
};
const WrittenHidden kWrittenHidden[] = {
    // AI2 (F406-F411) and AI3 (F412-F417).
    {"CIIOSetAIFormView", {2052, 2038, 1520, 2041, 2037, 2042, 2054, 2048, 1522, 2058, 2046, 1524}},
    // AO2: F432, F427, F428, F429, F430 and its percentage.
    {"CIIOSetAOFormView", {1538, 1539, 1536, 1537, 1535, 2310}},
    // DI5-DI8, DIA-DID.
    {"CIIOSetDIFormView", {1552, 1553, 1623, 1541, 2277, 2278, 2279, 2280}},
    // DO2, RLYA, RLYB.
    {"CIIOSetDOFormView", {1625, 2282, 2283}},
    // The analog torque-limit switch, hidden on model 2.
    {"CSMSCLLIFormView", {1432}},
    // The gain page's Po107 and Po108 on model 2.
    {"CSGAFormView", {2134, 2135}},
    // The tuning page's Po015 on model 2.
    {"CSPSFormView", {2210}},
    // The other nibble of FE00, written as the drive gave it.
    {"CISMMPFormView2", {0}},
    {"CISMSFormView", {0}},
    // The servo IO terminals model 2 hides (DI6-DI8, DO5): written as stored.
    {"CSIOSetFormView", {1264, 1265, 1266, 1310, 1311, 1312, 1280, 1317}},
};
bool IsWrittenHidden(const PageDescriptor& p, int id) {
  for (const WrittenHidden& w : kWrittenHidden) {
    if (std::string(p.formClass) == w.form) return std::find(w.ids.begin(), w.ids.end(), id) != w.ids.end();
  }
  return false;
}

// Values the project alone keeps, neither read nor written: the
// command-source page's mode selector (which word the page shows).
bool ProjectOnly(const PageDescriptor& p, int id) {
  return std::string(p.formClass) == "CSMSPRIGFormView" && id == 1977;
}

// Values no upload reads: those the project alone keeps, the output
// percentages; motor 1's internal data outside the nameplate block on 107.
bool NeverRead(const PageDescriptor& p, int id, uint16_t model) {
  if (ProjectOnly(p, id)) return true;
  if (std::string(p.formClass) == "CISMMPFormView1" && model == 107) {
    return id == 2055 || id == 1525 || id == 1620 || id == 1558 || id == 1523;
  }
  return std::string(p.formClass) == "CIIOSetAOFormView" && (id == 2309 || id == 2310);
}

bool BothLanguages(const pages::Text2& t) { return t.zh != nullptr && t.en != nullptr; }

// The range message an edit says, its own or the one its code and bounds
// make, in both languages.
bool RangeMessageInBothLanguages(const PageDescriptor& p, const ValueSpec& v) {
  const pages::TextPair t = pages::RangeMessageTexts(v, p.values, 0, 1, false);
  return !t.zh.isEmpty() && !t.en.isEmpty();
}

// Values a page shows that another page of its view owns: the start
// parameters show the DC-braking function and start frequency of the
// stop tab.
bool SharedWithinItsView(const PageDescriptor& p, const project::FieldDef& d) {
  return std::string(p.formClass) == "CIBPSPFormView" && std::string(d.owner) == "CIBPSDPFormView" &&
         (std::string(d.param) == "F600" || std::string(d.param) == "F601");
}

// Registers a block read brings along that the page does not use.
struct Ignored {
  const char* form;
  uint16_t first, last;
  pages::Models models;
};
const Ignored kIgnoredReads[] = {
    {"CIBPDTFormView", 0x0112, 0x0112, pages::kAnyModel},   // F118
    {"CIBPSPFormView", 0x010E, 0x0111, pages::kAnyModel},   // F114-F117
    {"CIBPSPFormView", 0x0606, 0x060C, pages::kAnyModel},   // F606-F612
    {"CIBPSPFormView", 0x060D, 0x060F, pages::Only(107)},   // speed tracking, not on 107
    {"CIBPSDPFormView", 0x0602, 0x0602, pages::kAnyModel},  // F602
    {"CIBPSDPFormView", 0x0604, 0x0604, pages::kAnyModel},  // F604
    {"CICSFormView", 0x0203, 0x0207, pages::kAnyModel},     // F203-F207
    {"CCPFormView", 0x0110, 0x0117, pages::kAnyModel},      // F116-F123
    {"CSGAFormView", 0x000B, 0x000C, pages::kAnyModel},     // between Po010 and Po013
    {"CSMPFormView", 326, 329, pages::kAnyModel},           // Po326-Po329 in the read of Po310-Po341
    {"CSMPFormView", 339, 340, pages::kAnyModel},           // Po339, Po340
    {"CISMMPFormView1", 0x0804, 0x0804, pages::kAnyModel},  // F804
    {"CISMMPFormView2", 0x0E04, 0x0E04, pages::kAnyModel},  // FE04
    {"CISMEPFormView1", 0x0834, 0x0835, pages::kAnyModel},  // F852, F853
    {"CISMEPFormView2", 0x0E34, 0x0E35, pages::kAnyModel},  // FE52, FE53
    {"CSPIFormView", 0x0807, 0x0809, pages::kAnyModel},     // F807-F809
    {"CSPIFormView", 0x080B, 0x080E, pages::kAnyModel},     // F811-F814
    {"CSPIFormView", 0x0908, 0x0909, pages::kAnyModel},     // F908, F909
    {"CSIOSetFormView", 0x019F, 0x01A4, pages::kAnyModel},  // between the DI and DO terminal registers
    {"CSPSFormView", 0x000A, 0x000C, pages::kAnyModel},     // Po010-Po012, before the inertia ratio
    {"CSPSFormView", 0x0261, 0x0262, pages::kAnyModel},     // Ho009, Ho010
    {"CSPSFormView", 0x0266, 0x0267, pages::kAnyModel},     // Ho014, Ho015
    {"CSPSFormView", 0x0265, 0x0265, pages::Only(2)},       // the high words of Ho012,
    {"CSPSFormView", 0x0269, 0x0269, pages::Only(2)},       // Ho016
    {"CSPSFormView", 0x026B, 0x026B, pages::Only(2)},       // and Ho018: words on model 2
    {"CSORFormView", 0x007E, 0x007F, pages::kAnyModel},     // Po126, Po127
    {"CSORFormView", 0x0081, 0x0081, pages::Only(2)},       // Po129, not on model 2
};

// Values with no field and no register: a text kept alone (the scan
// period) and the words a page keeps for its lamps.
bool FieldLess(const ValueSpec& v) { return v.bind.textOnly || v.bind.local; }
bool IgnoredRead(const PageDescriptor& p, uint16_t model, uint16_t a) {
  for (const Ignored& i : kIgnoredReads) {
    if (std::string(p.formClass) == i.form && i.models.Has(model) && a >= i.first && a <= i.last) return true;
  }
  return false;
}

TEST(PagesCatalogueTest, EveryValueIsBoundToItsPagesFieldAndRegister) {
  std::set<std::string> forms;
  for (const PageDescriptor* p : pages::inverter::Pages()) forms.insert(p->formClass);
  EXPECT_EQ(forms, std::set<std::string>(std::begin(kForms), std::end(kForms)));
  ASSERT_EQ(pages::inverter::Pages().size(), std::size(kForms));
  // The program's catalogue joins the inverter and servo families.
  EXPECT_EQ(pages::AllPages().size(), pages::inverter::Pages().size() + pages::servo::Pages().size());
  std::set<std::string> servoForms;
  for (const PageDescriptor* p : pages::servo::Pages()) servoForms.insert(p->formClass);
  for (const char* f : kServoFaultForms) EXPECT_EQ(servoForms.count(f), 1u) << f;
  for (const PageDescriptor* p : pages::inverter::Pages()) {
    SCOPED_TRACE(p->formClass);
    EXPECT_EQ(pages::FindPage(p->formClass), p);
    for (const ValueSpec& v : p->values) {
      SCOPED_TRACE(v.code);
      if (FieldLess(v)) {
        EXPECT_TRUE(v.hint.empty() || BothLanguages(v.hint));
        if (v.kind == Kind::Edit) {
          EXPECT_TRUE(RangeMessageInBothLanguages(*p, v));
        }
        continue;
      }
      const project::FieldDef& d = project::Def(v.bind.field);
      // The field belongs to the page, or is a process-wide value the page
      // shares with others.
      EXPECT_TRUE(std::string(d.owner) == p->formClass || std::string(d.name).size() > 0 || SharedWithinItsView(*p, d))
          << d.key << " " << d.owner;
      EXPECT_EQ(std::string(d.param), std::string(v.code)) << d.key;
      EXPECT_TRUE(project::IsNumber(d.type)) << d.key;
      if (v.bind.savedText >= 0) {
        EXPECT_TRUE(project::FindField("g_SavedPageTexts[" + std::to_string(v.bind.savedText) + "]").has_value());
        // The text lives with its value (a shared value with its shared text).
        const auto texts = project::FieldsOfOwner(d.owner);
        bool found = false;
        for (project::FieldId id : texts) {
          const project::FieldDef& t = project::Def(id);
          found = found || (t.bind == project::Bind::SavedText && t.arg == v.bind.savedText);
        }
        EXPECT_TRUE(found) << "saved text " << int(v.bind.savedText);
      }
      const uint16_t address = pages::AddressOf(v);
      if (!DeclaredRegister(*p, v, address)) {
        EXPECT_EQ(address, FunctionCodeRegister(v.code));
      }
      if (v.kind == Kind::List) {
        // A byte, or a digit list's word; the two nibbles of FE00 each a list of its own.
        if (v.digit.index >= 0) {
          EXPECT_EQ(v.reg.width, 16);
        } else {
          EXPECT_TRUE(v.reg.width == 8 || (v.reg.width == 4 && address == 0x0E00)) << int(v.reg.width);
        }
        ASSERT_FALSE(v.list.entries.empty());
        EXPECT_LT(v.list.showFallback, v.list.entries.size());
        EXPECT_LT(v.list.storeFallback, v.list.entries.size());
        for (const pages::ListEntry& e : v.list.entries) {
          if (e.row >= 0) {
            EXPECT_LT(e.row, p->rows);
          }
          if (e.row < 0 || e.fixedFor.count > 0) {
            EXPECT_TRUE(BothLanguages(e.fixed));
          }
        }
      } else {
        EXPECT_TRUE(v.hint.empty() || BothLanguages(v.hint));
      }
      if (v.kind == Kind::Edit) {
        EXPECT_TRUE(RangeMessageInBothLanguages(*p, v));
      }
    }
    for (const pages::LabelSpec& l : p->labels) {
      if (l.row >= 0) {
        EXPECT_LT(l.row, p->rows) << l.id;
      } else {
        EXPECT_TRUE(BothLanguages(l.text)) << l.id;
      }
    }
    // A page of values has one upload and one download; a command board
    // (no values) has none.
    const std::size_t transfers = p->values.empty() ? 0u : 1u;
    EXPECT_EQ(p->uploads.size(), transfers);
    EXPECT_EQ(p->downloads.size(), transfers);
  }
}

TEST(PagesCatalogueTest, PerModelControlsAreUniqueAndPlansMoveWhatIsShown) {
  const struct {
    std::span<const PageDescriptor* const> pages;
    std::vector<uint16_t> models;
  } families[] = {{pages::inverter::Pages(), kInverterModels}, {pages::servo::Pages(), kServoModels}};
  for (const auto& family : families)
  for (const PageDescriptor* p : family.pages) {
    if (p->uploads.empty() || p->downloads.empty()) {
      // A form without transfers has nothing to move (the servo
      // control-mode form); only a page run by its extension keeps values
      // it never transfers (the jog speed).
      EXPECT_TRUE((p->values.empty() || p->extension != nullptr) && p->uploads.empty() && p->downloads.empty())
          << p->formClass;
      continue;
    }
    for (uint16_t model : family.models) {
      if (!p->models.Has(model)) continue;
      SCOPED_TRACE(std::string(p->formClass) + " model " + std::to_string(model));
      // A control shows one value in each view of the page.
      std::set<int> values, labels;
      // Rows picked by a rule of the page environment (the power class)
      // share their control, one row for each rule.
      std::map<std::pair<int, bool (*)(const pages::PageEnv&)>, uint32_t> viewsOfControl;
      for (const ValueSpec& v : p->values) {
        if (v.models.Has(model) && v.id != 0) {
          const uint32_t views = v.views == 0 ? ~0u : v.views;
          auto& seen = viewsOfControl[{v.id, v.activeRule}];
          EXPECT_EQ(seen & views, 0u) << "value control " << v.id;
          seen |= views;
          values.insert(v.id);
        }
      }
      for (const pages::LabelSpec& l : p->labels) {
        if (l.models.Has(model)) {
          EXPECT_TRUE(labels.insert(l.id).second) << "label " << l.id;
        }
        EXPECT_EQ(values.count(l.id), 0u) << l.id;
      }
      // Registers read and written for this model.
      std::set<uint16_t> read, written;
      if (p->uploads.empty() || p->downloads.empty()) {
        EXPECT_TRUE(p->values.empty());
        continue;
      }
      for (const pages::Step& s : p->uploads[0].steps) {
        if (s.models.Has(model) && s.op == Op::Read)
          for (int k = 0; k < s.count; ++k) read.insert(static_cast<uint16_t>(s.address + k));
      }
      for (const pages::Plan& plan : p->downloads) {
        for (const pages::Step& s : plan.steps) {
          if (s.models.Has(model) && s.op == Op::Write)
            for (int k = 0; k < s.count; ++k) written.insert(static_cast<uint16_t>(s.address + k));
        }
      }
      std::set<uint16_t> owned;
      for (const ValueSpec& v : p->values) {
        if (!v.models.Has(model)) continue;
        // A value with no register (the scan period, the lamp words, the
        // identification method) is the page's own; a text kept alone may
        // still be read (the counter's counts).
        if (FieldLess(v) && pages::AddressOf(v) == 0) continue;
        if (DeclaredRegister(*p, v, 0) && pages::AddressOf(v) == 0) continue;
        const uint16_t a = pages::AddressOf(v);
        owned.insert(a);
        if (v.reg.width == 32) owned.insert(static_cast<uint16_t>(a + 1));  // the high word of a pair
        EXPECT_EQ(read.count(a), NeverRead(*p, v.id, model) ? 0u : 1u) << v.code << " " << v.id << " uploaded";
        // A list disabled for the model (motor 1's control mode on 107) is
        // shown but cannot be changed.
        pages::PageEnv env;
        env.model = model;
        const bool changeable = v.enabledRule == nullptr || v.enabledRule(env);
        const bool shown = !v.hidden && v.shownFor.Has(model) && changeable;
        // What the page shows and lets the user change is what it writes;
        // what it does not show it never writes, unless the page moves it
        // with the others as stored.
        if (v.kind != Kind::ReadOnly) {
          EXPECT_EQ(written.count(a), (shown || IsWrittenHidden(*p, v.id)) && !ProjectOnly(*p, v.id) ? 1u : 0u)
              << v.code << " " << v.id;
        }
        if (v.kind == Kind::List) {
          // The fallbacks are positions of the list this model shows.
          std::size_t entries = 0;
          for (const pages::ListEntry& e : v.list.entries) entries += e.models.Has(model) ? 1 : 0;
          EXPECT_LT(v.list.showFallback, entries) << v.code;
          EXPECT_LT(v.list.storeFallback, entries) << v.code;
        }
        if (v.kind == Kind::ReadOnly) {
          EXPECT_EQ(written.count(a), 0u) << v.code;
        }
      }
      for (uint16_t a : written) {
        EXPECT_EQ(owned.count(a), 1u) << "register " << a << " written without a value";
      }
      for (uint16_t a : read) {
        EXPECT_NE(owned.count(a) == 1u, IgnoredRead(*p, model, a)) << "register " << a << " read without a value";
      }
    }
  }
}

TEST(PagesCatalogueTest, DefaultsOfANewProjectLieInTheirRanges) {
  for (const PageDescriptor* p : pages::AllPages()) {
    for (const ValueSpec& v : p->values) {
      if (v.kind != Kind::Edit || v.low.from != pages::Bound::From::Number ||
          v.high.from != pages::Bound::From::Number)
        continue;
      const project::FieldDef& d = project::Def(v.bind.field);
      if (d.policy != project::Policy::Reset) continue;  // model presets: below
      const double value = d.type == project::FieldType::Double ? d.def : d.def / std::pow(10.0, v.decimals);
      EXPECT_GE(value, v.low.number - 1e-9) << p->formClass << " " << v.code;
      EXPECT_LE(value, v.high.number + 1e-9) << p->formClass << " " << v.code;
    }
  }
}

// Binding and shown default of each value on a new project, as the pages
// show them.
struct ShownValue {
  const char* form;
  uint16_t model;
  int id;
  const char* code;
  const char* field;   // position key
  int savedText;       // -1 none
  const char* text;    // edit text; nullptr for a list
  int selection;       // list selection
};

const ShownValue kShown[] = {
    {"CIMSCFormView", 100, 1516, "F106", "V103", -1, nullptr, 2},
    {"CIMSCFormView", 100, 2010, "F800", "V104", -1, nullptr, 0},
    {"CIMSCFormView", 100, 2014, "F801", "V105", -1, "15", 0},
    {"CIMSCFormView", 100, 2016, "F802", "V106", -1, "380", 0},
    {"CIMSCFormView", 100, 2019, "F803", "V107", -1, "30.3", 0},
    {"CIMSCFormView", 100, 2020, "F805", "V108", -1, "1460", 0},
    {"CIMSCFormView", 100, 2024, "F810", "V109", -1, "50", 0},
    {"CIMSPTOLFormView", 100, 1464, "F704", "V1", -1, "80", 0},
    {"CIMSPTOLFormView", 100, 1466, "F706", "V2", -1, "150", 0},
    {"CIMSPTOLFormView", 102, 1466, "F706", "V2", -1, "120", 0},
    {"CIMSPTOLFormView", 100, 1465, "F705", "V3", -1, "80", 0},
    {"CIMSPTOLFormView", 100, 2008, "F707", "V4", -1, "100", 0},
    {"CIMSPTPLFormView", 100, 1469, "F724", "V5", -1, nullptr, 1},
    {"CIMSPTPLFormView", 100, 2000, "F727", "V6", -1, nullptr, 0},
    {"CIMSPTPLFormView", 100, 1470, "F728", "V7", -1, "5", 0},
    {"CIMSPTPLFormView", 101, 1470, "F728", "V7", -1, "0.5", 0},
    {"CIMSPTOHFormView", 100, 1475, "F747", "V8", -1, nullptr, 1},
    {"CIMSPTOHFormView", 100, 1474, "F726", "V9", -1, nullptr, 1},
    {"CIMSPTOHFormView", 100, 2009, "F730", "V10", -1, "5.0", 0},
    {"CIMSPTOHFormView", 100, 1472, "F745", "V11", -1, "80", 0},
    {"CIMSPTSWFormView", 100, 1479, "F700", "V12", -1, nullptr, 0},
    {"CIMSPTSWFormView", 100, 1480, "F701", "V13", -1, "0.0", 0},
    {"CIMSPTZCDFormView", 100, 1484, "F755", "V14", -1, "0.5", 0},
    {"CIMSPTZCDFormView", 100, 2012, "F754", "V15", -1, "5", 0},
    {"CIMSPTOPFormView", 100, 2022, "F760", "V16", -1, nullptr, 0},
    {"CIMSPTOPFormView", 100, 1486, "F737", "V17", -1, nullptr, 1},
    {"CIMSPTOPFormView", 100, 1467, "F738", "V18", -1, "2.50", 0},
    {"CIMSPTOPFormView", 100, 2028, "F729", "V19", -1, "5", 0},
    {"CIMSPTOPFormView", 100, 1490, "F732", "V20", 21, "-", 0},
    {"CIMSPTOPFormView", 100, 1476, "F741", "V21", -1, nullptr, 0},
    {"CIMSPTOPFormView", 100, 1468, "F742", "V22", -1, "50", 0},
    {"CIMSTCTGFormView", 100, 1493, "FC06", "V24", -1, nullptr, 0},
    {"CIMSTCTGFormView", 100, 1494, "FC07", "V25", -1, "3.000", 0},
    {"CIMSTCTGFormView", 100, 2013, "FC09", "V26", -1, "100.0", 0},
    {"CIMSTCTGFormView", 200, 1493, "FC06", "V24", -1, nullptr, 0},
    {"CIMSTCTGFormView", 200, 1494, "FA23", "V27", -1, "2.10", 0},
    {"CIMSTCDMGFormView", 100, 1497, "FC14", "V28", -1, nullptr, 0},
    {"CIMSTCDMGFormView", 100, 1498, "FC15", "V29", -1, "0.500", 0},
    {"CIMSTCDMGFormView", 100, 1499, "FC16", "V30", -1, "10.0", 0},
    {"CIMSTCDMGFormView", 100, 2015, "FC17", "V31", -1, "10.0", 0},
    {"CIMSTCETLFormView", 100, 1502, "FC28", "V32", -1, nullptr, 0},
    {"CIMSTCETLFormView", 100, 1503, "FC29", "V33", -1, "3.000", 0},
    {"CIMSTCETLFormView", 100, 1504, "FC30", "V34", -1, "200.0", 0},
    {"CIMSTCRTLFormView", 100, 2030, "FC33", "V35", -1, nullptr, 0},
    {"CIMSTCRTLFormView", 100, 1508, "FC34", "V36", -1, "3.000", 0},
    {"CIMSTCRTLFormView", 100, 2032, "FC35", "V37", -1, "200.0", 0},
    {"CIMSSRFormView", 100, 1510, "F813", "V38", -1, "30", 0},
    {"CIMSSRFormView", 101, 1510, "F813", "V38", -1, "15.00", 0},
    {"CIMSSRFormView", 100, 2036, "F814", "V39", 22, "0.50", 0},
    {"CIMSSRFormView", 100, 2025, "F815", "V40", 23, "-", 0},
    {"CIMSSRFormView", 100, 2023, "F816", "V41", 24, "1.00", 0},
    {"CIMSSRFormView", 100, 2027, "F817", "V42", -1, "5.00", 0},
    {"CIMSSRFormView", 100, 1487, "F818", "V43", -1, "10.00", 0},
    {"CIMSSRFormView", 200, 1515, "F809", "V47", 25, "-", 0},
    {"CIMSSRFormView", 200, 2044, "F812", "V48", -1, "20", 0},
    {"CIMSSRFormView", 200, 1489, "F813", "V49", 26, "-", 0},
    {"CIMSSRFormView", 200, 2029, "F814", "V50", 27, "-", 0},
    {"CIIOSetAIFormView", 100, 2050, "F400", "V57", -1, "0.01", 0},
    {"CIIOSetAIFormView", 100, 2031, "F401", "V58", -1, "1.00", 0},
    {"CIIOSetAIFormView", 100, 1518, "F402", "V59", -1, "10.00", 0},
    {"CIIOSetAIFormView", 100, 2033, "F403", "V60", -1, "2.00", 0},
    {"CIIOSetAIFormView", 107, 1507, "F404", "V61", -1, "1.0", 0},
    {"CIIOSetAIFormView", 100, 2034, "F405", "V62", -1, "0.10", 0},
    {"CIIOSetAIFormView", 100, 2052, "F406", "V63", -1, "0.01", 0},
    {"CIIOSetAIFormView", 100, 2054, "F412", "V69", -1, "0.05", 0},
    {"CIIOSetAIFormView", 100, 2048, "F413", "V70", -1, "1.00", 0},
    {"CIIOSetAIFormView", 100, 2046, "F416", "V73", -1, "1.0", 0},
    {"CIIOSetAIFormView", 100, 1524, "F417", "V74", -1, "0.10", 0},
    {"CIIOSetAIFormView", 100, 1559, "F331", "V54", -1, "0", 0},
    {"CIIOSetAIFormView", 100, 1586, "F332", "V55", -1, "0", 0},
    {"CIIOSetAIFormView", 100, 1528, "F333", "V56", -1, "0", 0},
    {"CIIOSetAOFormView", 100, 1530, "F431", "V75", -1, nullptr, 0},
    {"CIIOSetAOFormView", 100, 1531, "F423", "V76", -1, nullptr, 1},
    {"CIIOSetAOFormView", 100, 1532, "F424", "V77", -1, "0.05", 0},
    {"CIIOSetAOFormView", 100, 1622, "F425", "V78", -1, "50.00", 0},
    {"CIIOSetAOFormView", 100, 1534, "F426", "V79", -1, "100", 0},
    {"CIIOSetAOFormView", 100, 1538, "F432", "V80", -1, nullptr, 1},
    {"CIIOSetAOFormView", 100, 1539, "F427", "V81", -1, nullptr, 0},
    {"CIIOSetAOFormView", 100, 1536, "F428", "V82", -1, "0.05", 0},
    {"CIIOSetAOFormView", 100, 1537, "F429", "V83", -1, "50.00", 0},
    {"CIIOSetAOFormView", 100, 1535, "F430", "V84", -1, "100", 0},
    {"CIIOSetAOFormView", 100, 2309, "", "V368", -1, "0.0", 0},
    {"CIIOSetAOFormView", 101, 2310, "", "V369", -1, "0.0", 0},
    {"CIIOSetDIFormView", 100, 1550, "F316", "V86", -1, nullptr, 11},
    {"CIIOSetDIFormView", 100, 1551, "F317", "V87", -1, nullptr, 9},
    {"CIIOSetDIFormView", 100, 1601, "F318", "V88", -1, nullptr, 15},
    {"CIIOSetDIFormView", 100, 1533, "F319", "V89", -1, nullptr, 16},
    {"CIIOSetDIFormView", 107, 1552, "F320", "V90", -1, nullptr, 7},
    {"CIIOSetDIFormView", 100, 1553, "F321", "V91", -1, nullptr, 8},
    {"CIIOSetDIFormView", 100, 1623, "F322", "V92", -1, nullptr, 0},
    {"CIIOSetDIFormView", 100, 1541, "F323", "V93", -1, nullptr, 0},
    {"CIIOSetDIFormView", 107, 2277, "FF05", "V94", -1, nullptr, 0},
    {"CIIOSetDIFormView", 100, 2280, "FF08", "V97", -1, nullptr, 0},
    {"CIIOSetDIFormView", 100, 0x100B, "", "V85", -1, "0", 0},
    {"CIIOSetDOFormView", 100, 1555, "F301", "V98", -1, nullptr, 14},
    {"CIIOSetDOFormView", 101, 1625, "F302", "V99", -1, nullptr, 5},
    {"CIIOSetDOFormView", 100, 2281, "F300", "V100", -1, nullptr, 1},
    {"CIIOSetDOFormView", 107, 2282, "FF00", "V101", -1, nullptr, 0},
    {"CIIOSetDOFormView", 100, 2283, "FF01", "V102", -1, nullptr, 0},
    {"CIBPDTFormView", 100, 1639, "F114", "V158", 100, "-", 0},
    {"CIBPDTFormView", 100, 1641, "F115", "V159", 101, "-", 0},
    {"CIBPDTFormView", 100, 1636, "F116", "V160", 46, "-", 0},
    {"CIBPDTFormView", 100, 1642, "F117", "V161", 47, "-", 0},
    {"CIBPDTFormView", 100, 1630, "F304", "V162", -1, "30.0", 0},
    {"CIBPDTFormView", 100, 32776, "F305", "V163", -1, "30.0", 0},
    {"CIBPDTFormView", 100, 1632, "F119", "V156", -1, nullptr, 0},
    {"CIBPDTFormView", 107, 1632, "F119", "V156", -1, nullptr, 0},
    {"CIBPDTFormView", 100, 1645, "F306", "V157", -1, nullptr, 0},
    {"CIBPSPFormView", 100, 1560, "F111", "V172", -1, "50.00", 0},
    {"CIBPSPFormView", 100, 1629, "F112", "V173", -1, "0.50", 0},
    {"CIBPSPFormView", 100, 1644, "F113", "V174", -1, "50.00", 0},
    {"CIBPSPFormView", 100, 1631, "F118", "V175", -1, "50.00", 0},
    {"CIBPSPFormView", 100, 1643, "F109", "V176", -1, "0.00", 0},
    {"CIBPSPFormView", 100, 1646, "F110", "V177", -1, "0.0", 0},
    {"CIBPSPFormView", 100, 1648, "F615", "V178", -1, "20", 0},
    {"CIBPSPFormView", 100, 2017, "F641", "V168", 48, "-", 0},
    {"CIBPSPFormView", 100, 1649, "F601", "V179", -1, "1.00", 0},
    {"CIBPSPFormView", 100, 1650, "F602", "V180", -1, "50", 0},
    {"CIBPSPFormView", 107, 1650, "F602", "V180", -1, "5", 0},
    {"CIBPSPFormView", 100, 2489, "F603", "V487", -1, "100", 0},
    {"CIBPSPFormView", 107, 2489, "F603", "V487", -1, "5", 0},
    {"CIBPSPFormView", 100, 1651, "F604", "V181", -1, "0.50", 0},
    {"CIBPSPFormView", 100, 2490, "F605", "V488", -1, "0.50", 0},
    {"CIBPSPFormView", 100, 1621, "F138", "V182", 49, "-", 0},
    {"CIBPSPFormView", 100, 1527, "F140", "V183", -1, "1.00", 0},
    {"CIBPSPFormView", 100, 2039, "F141", "V184", -1, "0", 0},
    {"CIBPSPFormView", 100, 1521, "F142", "V185", -1, "5.00", 0},
    {"CIBPSPFormView", 100, 1513, "F143", "V186", -1, "13", 0},
    {"CIBPSPFormView", 100, 2057, "F144", "V187", -1, "10.00", 0},
    {"CIBPSPFormView", 100, 2043, "F145", "V188", -1, "24", 0},
    {"CIBPSPFormView", 100, 1600, "F146", "V189", -1, "20.00", 0},
    {"CIBPSPFormView", 100, 2047, "F147", "V190", -1, "45", 0},
    {"CIBPSPFormView", 100, 1598, "F148", "V191", -1, "30.00", 0},
    {"CIBPSPFormView", 100, 2049, "F149", "V192", -1, "63", 0},
    {"CIBPSPFormView", 100, 1529, "F150", "V193", -1, "40.00", 0},
    {"CIBPSPFormView", 100, 1517, "F151", "V194", -1, "81", 0},
    {"CIBPSPFormView", 100, 1647, "F613", "V166", -1, nullptr, 0},
    {"CIBPSPFormView", 100, 1481, "F614", "V167", -1, nullptr, 0},
    {"CIBPSPFormView", 100, 1485, "F600", "V169", -1, nullptr, 0},
    {"CIBPSPFormView", 100, 1483, "F137", "V170", -1, nullptr, 0},
    {"CIBPSPFormView", 100, 2021, "F139", "V171", -1, nullptr, 0},
    {"CIBPSDPFormView", 100, 1675, "F209", "V197", -1, nullptr, 0},
    {"CIBPSDPFormView", 100, 1676, "F600", "V169", -1, nullptr, 0},
    {"CIBPSDPFormView", 100, 1653, "F601", "V179", -1, "1.00", 0},
    {"CIBPSDPFormView", 100, 1672, "F603", "V198", -1, "10", 0},
    {"CIBPSDPFormView", 107, 1672, "F603", "V198", -1, "5", 0},
    {"CIBPSDPFormView", 100, 1673, "F605", "V199", -1, "0.50", 0},
    {"CIBPSDPFormView", 100, 1674, "F656", "V200", -1, "0.00", 0},
    {"CIMSFormView", 100, 1701, "F203", "V210", -1, nullptr, 0},
    {"CIMSFormView", 100, 1702, "F500", "V214", -1, nullptr, 1},
    {"CIMSFormView", 100, 1686, "F503", "V215", -1, nullptr, 0},
    {"CIMSFormView", 100, 1703, "F501", "V216", -1, "7", 0},
    {"CIMSFormView", 100, 1765, "F502", "V217", -1, "0", 0},
    {"CICSFormView", 100, 1684, "F200", "V202", -1, nullptr, 4},
    {"CICSFormView", 100, 1652, "F201", "V203", -1, nullptr, 4},
    {"CICSFormView", 100, 1677, "F202", "V204", -1, nullptr, 0},
    {"CICSFormView", 100, 1678, "F208", "V205", -1, nullptr, 0},
    {"CICSFormView", 100, 1683, "F124", "V206", -1, "5.00", 0},
    {"CICSFormView", 100, 1332, "F125", "V207", 102, "-", 0},
    {"CICSFormView", 100, 1333, "F126", "V208", 103, "-", 0},
    {"CIFSFormView", 100, 1655, "F207", "V209", -1, nullptr, 0},
    {"CIFSFormView", 100, 1688, "F203", "V210", -1, nullptr, 0},
    {"CIFSFormView", 100, 1689, "F204", "V211", -1, nullptr, 0},
    {"CIFSFormView", 100, 1690, "F205", "V212", -1, nullptr, 0},
    {"CIFSFormView", 100, 1691, "F206", "V213", -1, "100", 0},
    {"CIFSFormView", 107, 1691, "F206", "V213", -1, "100", 0},
};

class PagesShownDefaultsTest : public pagetest::PageTest {};

TEST_F(PagesShownDefaultsTest, NewProjectShowsItsDefaults) {
  for (const ShownValue& s : kShown) {
    SCOPED_TRACE(std::string(s.form) + " " + s.code + " model " + std::to_string(s.model));
    NewProject(s.model);
    const PageDescriptor* p = pages::FindPage(s.form);
    ASSERT_NE(p, nullptr);
    const ValueSpec* found = nullptr;
    for (const ValueSpec& v : p->values) {
      if (v.id == s.id && v.models.Has(s.model)) found = &v;
    }
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(std::string(found->code), s.code);
    EXPECT_EQ(std::string(project::Def(found->bind.field).key), s.field);
    EXPECT_EQ(found->bind.savedText, s.savedText);
    auto page = Open(s.form);
    if (s.text) {
      EXPECT_EQ(page->Text(s.id), U(s.text));
    } else {
      EXPECT_EQ(page->Selection(s.id), s.selection);
    }
  }
}

TEST_F(PagesShownDefaultsTest, EveryPageOpensForEveryModelItServes) {
  g_DriveRatedPower = 30.0;  // a drive that offers every terminal
  std::vector<uint16_t> models = kInverterModels;
  models.insert(models.end(), kServoModels.begin(), kServoModels.end());
  for (const PageDescriptor* p : pages::AllPages()) {
    for (uint16_t model : models) {
      if (!p->models.Has(model)) continue;
      NewProject(model);
      auto page = Open(p->formClass);
      for (int id : page->ControlIds()) {
        EXPECT_TRUE(page->Has(id));
        // Motor 1's control mode on model 107 shows its mode but cannot change it.
        const bool locked = std::string(p->formClass) == "CISMMPFormView1" && model == 107 && id == 1617;
        EXPECT_EQ(page->Enabled(id), !locked) << p->formClass << " " << model << " " << id;
      }
      EXPECT_EQ(recorder_->count(), 0u) << p->formClass << " " << model;
    }
  }
  EXPECT_FALSE(pages::inverter::kPhaseLossPage.models.Has(107));
  for (const PageDescriptor* p : {&pages::inverter::kBiasTorquePage, &pages::inverter::kMotoringLimitPage,
                            &pages::inverter::kRegenLimitPage}) {
    EXPECT_FALSE(p->models.Has(200)) << p->formClass;
  }
}

}  // namespace
