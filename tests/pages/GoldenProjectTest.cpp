// A project file assembled by hand from the file layout (each field at its
// place, independent of the table the program reads by), with chosen values
// in the slots of the terminal, basic-parameter, multi-step and source
// pages: loaded, each page shows the value of its own slot; saved and
// loaded again, each slot holds its value.
#include "PageTestSupport.h"

#include "platform/Archive.h"
#include "project/ProjectTestSupport.h"
#include "project/CORVANProject.h"
#include "project/ProjectStore.h"

#include <string>
#include <vector>

namespace {


struct Slot {
  const char* form;
  const char* key;   // the file's slot
  double value;      // what the file holds there
  int id;            // the control that shows it
  int view;          // the page's view (multi-step quantity), 0: none
  enum Shows { kText, kSelection, kLampOn, kLampOff } shows;
  const char* text;  // kText: the text shown
};

// Selections are list positions; on these lists (model 100) the position
// is the number stored.
const Slot kSlots[] = {
    {"CIIOSetAIFormView", "V54", 301, 1559, 0, Slot::kText, "301"},  // F331
    {"CIIOSetAIFormView", "V55", 302, 1586, 0, Slot::kText, "302"},  // F332
    {"CIIOSetAIFormView", "V56", 303, 1528, 0, Slot::kText, "303"},  // F333
    {"CIIOSetAOFormView", "V75", 7, 1530, 0, Slot::kSelection, nullptr},  // F431
    {"CIIOSetAOFormView", "V76", 2, 1531, 0, Slot::kSelection, nullptr},  // F423
    {"CIIOSetAOFormView", "V80", 3, 1538, 0, Slot::kSelection, nullptr},  // F432
    {"CIIOSetAOFormView", "V81", 1, 1539, 0, Slot::kSelection, nullptr},  // F427
    // V85: the input states 0x0A (DI2 and DI4).
    {"CIIOSetDIFormView", "V85", 0x0A, 1542, 0, Slot::kLampOff, nullptr},
    {"CIIOSetDIFormView", "V85", 0x0A, 1543, 0, Slot::kLampOn, nullptr},
    {"CIIOSetDIFormView", "V85", 0x0A, 1544, 0, Slot::kLampOff, nullptr},
    {"CIIOSetDIFormView", "V85", 0x0A, 1545, 0, Slot::kLampOn, nullptr},
    {"CIIOSetDIFormView", "V86", 21, 1550, 0, Slot::kSelection, nullptr},  // DI1
    {"CIIOSetDIFormView", "V87", 22, 1551, 0, Slot::kSelection, nullptr},
    {"CIIOSetDIFormView", "V88", 23, 1601, 0, Slot::kSelection, nullptr},
    {"CIIOSetDIFormView", "V89", 24, 1533, 0, Slot::kSelection, nullptr},
    {"CIIOSetDIFormView", "V90", 25, 1552, 0, Slot::kSelection, nullptr},
    {"CIIOSetDIFormView", "V91", 26, 1553, 0, Slot::kSelection, nullptr},
    {"CIIOSetDIFormView", "V92", 27, 1623, 0, Slot::kSelection, nullptr},
    {"CIIOSetDIFormView", "V93", 28, 1541, 0, Slot::kSelection, nullptr},  // DI8
    {"CIIOSetDIFormView", "V94", 29, 2277, 0, Slot::kSelection, nullptr},  // DIA
    {"CIIOSetDIFormView", "V95", 30, 2278, 0, Slot::kSelection, nullptr},
    {"CIIOSetDIFormView", "V96", 31, 2279, 0, Slot::kSelection, nullptr},
    {"CIIOSetDIFormView", "V97", 32, 2280, 0, Slot::kSelection, nullptr},  // DID
    {"CIIOSetDOFormView", "V98", 22, 1555, 0, Slot::kSelection, nullptr},   // DO1
    {"CIIOSetDOFormView", "V99", 2, 1625, 0, Slot::kSelection, nullptr},    // DO2
    {"CIIOSetDOFormView", "V100", 3, 2281, 0, Slot::kSelection, nullptr},   // RLY
    {"CIIOSetDOFormView", "V101", 4, 2282, 0, Slot::kSelection, nullptr},   // RLYA
    {"CIIOSetDOFormView", "V102", 6, 2283, 0, Slot::kSelection, nullptr},   // RLYB
    {"CIBPDTFormView", "V156", 1, 1632, 0, Slot::kSelection, nullptr},      // F119
    {"CIBPDTFormView", "V157", 1, 1645, 0, Slot::kSelection, nullptr},      // F306
    {"CIBPSDPFormView", "V197", 2, 1675, 0, Slot::kSelection, nullptr},     // F209
    {"CICSFormView", "V202", 2, 1684, 0, Slot::kSelection, nullptr},        // F200
    {"CICSFormView", "V203", 1, 1652, 0, Slot::kSelection, nullptr},        // F201
    {"CICSFormView", "V204", 3, 1677, 0, Slot::kSelection, nullptr},        // F202
    {"CICSFormView", "V205", 4, 1678, 0, Slot::kSelection, nullptr},        // F208
    {"CIFSFormView", "V209", 3, 1655, 0, Slot::kSelection, nullptr},        // F207
    {"CIFSFormView", "V211", 5, 1689, 0, Slot::kSelection, nullptr},        // F204
    {"CIFSFormView", "V212", 1, 1690, 0, Slot::kSelection, nullptr},        // F205
    // Fifteen stages (F500 1); the first and last acceleration and
    // deceleration times.
    {"CIMSFormView", "V214", 1, 1702, 0, Slot::kSelection, nullptr},
    {"CIMSFormView", "V233", 12.5, 1693, 2, Slot::kText, "12.5"},
    {"CIMSFormView", "V247", 14.5, 1716, 2, Slot::kText, "14.5"},
    {"CIMSFormView", "V248", 16.5, 1693, 3, Slot::kText, "16.5"},
    {"CIMSFormView", "V262", 18.5, 1716, 3, Slot::kText, "18.5"},
};

class PagesGoldenProjectTest : public pagetest::PageTest {};

TEST_F(PagesGoldenProjectTest, EveryPageShowsItsOwnSlotOfTheFile) {
  projecttest::Golden g{190528, 100, 1};
  for (const Slot& s : kSlots) g.numbers[s.key] = s.value;
  const projecttest::Bytes file = projecttest::BuildGolden(g);
  {
    platform::ArchiveReader r{std::span<const uint8_t>(file)};
    const project::LoadResult loaded = g_pProject->Serialize(r);
    ASSERT_EQ(loaded.status, project::LoadStatus::Loaded) << loaded.reason.toStdString();
  }
  ASSERT_EQ(g_DeviceModelCode.load(), 100);
  g_DriveRatedPower = 30.0;  // DI7 and DI8 offered

  for (const Slot& s : kSlots) {
    SCOPED_TRACE(std::string(s.key) + " on " + s.form);
    auto page = Open(s.form);
    ASSERT_NE(page, nullptr);
    if (s.view != 0) page->SetView(s.view);
    switch (s.shows) {
      case Slot::kText: EXPECT_EQ(page->Text(s.id), U(s.text)); break;
      case Slot::kSelection: EXPECT_EQ(page->Selection(s.id), static_cast<int>(s.value)); break;
      case Slot::kLampOn: EXPECT_EQ(page->LampOn(s.id), std::optional<bool>(true)); break;
      case Slot::kLampOff: EXPECT_EQ(page->LampOn(s.id), std::optional<bool>(false)); break;
    }
  }
  // What the file's values bring up: the AO1 percentage (signal 7), the
  // DC-braking group (stop mode 2), the auxiliary source (F207 3).
  EXPECT_TRUE(Open("CIIOSetAOFormView")->Visible(2309));
  EXPECT_TRUE(Open("CIBPSDPFormView")->Visible(1672));
  EXPECT_TRUE(Open("CIFSFormView")->Visible(1689));
  EXPECT_EQ(Texts(), QStringList{});

  // Saved again (the pages rewrite their texts as they open) and loaded
  // into a new project, the slots hold their values.
  platform::ArchiveWriter w;
  g_pProject->Serialize(w);
  NewProject(100);
  platform::ArchiveReader again{std::span<const uint8_t>(w.bytes())};
  ASSERT_EQ(g_pProject->Serialize(again).status, project::LoadStatus::Loaded);
  for (const Slot& s : kSlots) {
    const std::optional<project::FieldId> id = project::FindField(s.key);
    ASSERT_TRUE(id.has_value()) << s.key;
    const bool real = project::Def(*id).type == project::FieldType::Double;
    EXPECT_EQ(real ? project::GetDouble(*id) : static_cast<double>(project::GetInteger(*id)), s.value) << s.key;
  }
}

}  // namespace
