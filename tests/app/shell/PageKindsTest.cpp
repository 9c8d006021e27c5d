#include "core/RuntimeFlags.h"
#include "app/model/PageKinds.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// Writes each tab as class/caption row/icon, so a whole layout compares as one list and a failure
// shows all of it.
QStringList Forms(const shell::ContainerLayout& l) {
  QStringList f;
  for (const shell::TabSpec& t : l.tabs) f << QStringLiteral("%1/%2/%3").arg(t.formClass).arg(t.captionRow).arg(t.icon);
  return f;
}

TEST(PageKinds, TemplatesAreComplete) {
  const auto& t = shell::PageTemplates();
  ASSERT_EQ(t.size(), 41u);
  // Sets drop duplicates, so their sizes equal the number of templates only if every stem, frame
  // class and view class is unique.
  std::set<QString> stems, frames, views;
  for (const shell::PageTemplate& p : t) {
    stems.insert(p.stem);
    frames.insert(p.frameClass);
    views.insert(p.viewClass);
    EXPECT_EQ(p.frameClass, QStringLiteral("CChildFrame") + p.stem);
    // Every template lays out at least one form in some product line.
    const bool any = !shell::LayoutFor(p.stem, 0, 0).tabs.empty() || !shell::LayoutFor(p.stem, 0, 0).singleForm.isEmpty() ||
                     !shell::LayoutFor(p.stem, 1, 100).tabs.empty() || !shell::LayoutFor(p.stem, 1, 100).singleForm.isEmpty();
    EXPECT_TRUE(any) << p.stem.toStdString();
  }
  EXPECT_EQ(stems.size(), 41u);
  EXPECT_EQ(frames.size(), 41u);
  EXPECT_EQ(views.size(), 41u);
  // The view class follows no single rule, unlike the frame class: ISM1 has its digit at the end
  // of CISMView1. Two samples are therefore written out.
  EXPECT_EQ(shell::TemplateByStem(QStringLiteral("ISM1"))->viewClass, QStringLiteral("CISMView1"));
  EXPECT_EQ(shell::TemplateByStem(QStringLiteral("LMSYNC"))->viewClass, QStringLiteral("CLMSYNCView"));
  EXPECT_EQ(shell::TemplateByTitle(QStringLiteral("变频功能码列表"))->stem, QStringLiteral("IPara"));
  // An unknown title gives a null pointer, so callers have to test the result before using it.
  EXPECT_EQ(shell::TemplateByTitle(QStringLiteral("nothing")), nullptr);
}

TEST(PageKinds, FlaggedKindsAndFolders) {
  int flagged = 0;
  // Counts over a range wider than the valid kinds on the low side, -1 included, so a kind flagged
  // by mistake changes the total. The total has to match the size of the runtime's flag set.
  for (int kind = -1; kind < 300; ++kind) flagged += shell::IsFlaggedPageKind(kind) ? 1 : 0;
  EXPECT_EQ(flagged, runtime::kPageOpenFlagCount);
  EXPECT_FALSE(shell::IsFlaggedPageKind(89));
  EXPECT_TRUE(shell::IsFlaggedPageKind(120));
  for (int kind : {-1, 0, 1, 8, 16, 112}) EXPECT_TRUE(shell::IsFolderKind(kind)) << kind;
  for (int kind : {17, 19, 89, 113, 129}) EXPECT_FALSE(shell::IsFolderKind(kind)) << kind;
  EXPECT_EQ(shell::StemForKind(19, 1), QStringLiteral("IPara"));
  EXPECT_EQ(shell::StemForKind(19, 0), QStringLiteral("SPara"));
  EXPECT_EQ(shell::StemForKind(33, 1), QStringLiteral("ISS"));
  EXPECT_EQ(shell::StemForKind(33, 2), QStringLiteral("SSS"));
  EXPECT_TRUE(shell::StemForKind(120, 1).isEmpty());
}

TEST(PageKinds, TabSetsByLineAndModel) {
  struct Case {
    const char* stem;
    uint8_t line;
    uint16_t code;
    const char* key;
    // Tabs left out for a model do not renumber the rest. SMSCL for code 2 has one tab, still with
    // caption row 3 and icon 3 as for code 0.
    QStringList tabs;
    const char* single;
  } cases[] = {
      {"SIOSet", 1, 100, "IIOSET",
       {"CIIOSetAIFormView/0/0", "CIIOSetAOFormView/1/1", "CIIOSetDIFormView/2/2", "CIIOSetDOFormView/3/3"}, ""},
      {"SIOSet", 0, 0, "", {}, "CSIOSetFormView"},
      {"ISM1", 1, 100, "ISMS", {"CISMMPFormView1/0/0", "CISMEPFormView1/1/1"}, ""},
      {"ISM1", 1, 103, "ISMS", {"CISMMPFormView1/0/0"}, ""},
      {"ISM1", 1, 107, "ISMS", {"CISMMPFormView1/0/0"}, ""},
      // The table lists every tab of the line; which of them a model shows
      // is the forms' own descriptors' business (tests/pages/ui
      // SettingPageShellTest: model 107 opens without the phase-loss tab).
      {"SMSPT", 1, 107, "IMSPT",
       {"CIMSPTOLFormView/1/0", "CIMSPTPLFormView/2/1", "CIMSPTOHFormView/3/2", "CIMSPTSWFormView/4/3", "CIMSPTZCDFormView/5/4",
        "CIMSPTOPFormView/6/0"}, ""},
      {"SMSPT", 0, 2, "SMSPT", {"CSMSPTFormView/1/0", "CSMSPTSMFormView/2/1", "CSMSPTBOFormView/6/0"}, ""},
      {"SMSCL", 0, 2, "SMSCL", {"CSMSCLLIFormView/3/3"}, ""},
      {"SMSCL", 0, 0, "SMSCL",
       {"CSMSCLOFFormView/2/2", "CSMSCLLIFormView/3/3", "CSMSCLSIFormView/4/4", "CSMSCLSOFormView/5/0"}, ""},
      {"SMSPR", 1, 200, "", {}, "CIMSTCTGFormView"},
      {"SMSPR", 1, 100, "IMSTC",
       {"CIMSTCTGFormView/1/0", "CIMSTCDMGFormView/2/1", "CIMSTCETLFormView/3/2", "CIMSTCRTLFormView/4/3"}, ""},
      {"SMSPR", 0, 1, "SMSPR",
       {"CSMSPREGFormView/2/0", "CSMSPRPCFFormView/3/1", "CSMSPRSFFormView/4/2", "CSMSPRCPFormView/5/3"}, ""},
      {"SMSSR", 1, 100, "", {}, "CIMSSRFormView"},
      {"SMSSR", 0, 2, "SMSSR",
       {"CSMSSRDTFormView/2/2", "CSMSSRZCFormView/3/3", "CSMSSRSAFormView/5/0", "CSMSSRSFFormView/6/1"}, ""},
      {"SMSC", 1, 100, "", {}, "CIMSCFormView"},
      {"SMSC", 0, 0, "", {}, "CSMSCFormView"},
      {"IBP", 1, 100, "IBP", {"CIBPDTFormView/0/0", "CIBPSPFormView/1/1", "CIBPSDPFormView/2/2"}, ""},
      {"CP", 1, 100, "", {}, "CCPFormView"},
  };
  for (const Case& c : cases) {
    const shell::ContainerLayout l = shell::LayoutFor(QString::fromLatin1(c.stem), c.line, c.code);
    EXPECT_EQ(l.key, QString::fromLatin1(c.key)) << c.stem << " " << c.code;
    EXPECT_EQ(Forms(l), c.tabs) << c.stem << " " << c.code;
    EXPECT_EQ(l.singleForm, QString::fromLatin1(c.single)) << c.stem << " " << c.code;
  }
}

TEST(PageKinds, LabelsFindTemplatesByRowOrder) {
  // A label table where two rows carry the same text: the first row in the
  // table's comparison order decides.
  QStringList labels;
  // Gives every row a label of its own, so that the rows overwritten below are the only ones with
  // a special text.
  for (int i = 0; i < 41; ++i) labels << QStringLiteral("row%1").arg(i);
  labels[7] = QStringLiteral("告警");
  labels[37] = QStringLiteral("告警");
  labels[25] = QStringLiteral("第一组");
  auto t = shell::TargetForLabel(labels, QStringLiteral("告警"), 1, 100);
  // Stops the test when there is no target, since t is dereferenced next.
  ASSERT_TRUE(t);
  EXPECT_EQ(t->title, QStringLiteral("告警记录"));

  t = shell::TargetForLabel(labels, QStringLiteral("第一组"), 1, 200);
  ASSERT_TRUE(t);
  EXPECT_EQ(t->title, QStringLiteral("变频功能码列表"));
  // Rows 25 and 23 open the same list and differ in the group filter, 1 and 0. The filter is
  // optional, so group 0 is distinct from no filter.
  EXPECT_EQ(t->groupFilter, std::optional<uint8_t>(1));
  t = shell::TargetForLabel(labels, QStringLiteral("row23"), 1, 200);
  ASSERT_TRUE(t);
  EXPECT_EQ(t->groupFilter, std::optional<uint8_t>(0));

  // Model 200's list folder opens nothing; model 100's row 3 is the list.
  EXPECT_FALSE(shell::TargetForLabel(labels, QStringLiteral("row3"), 1, 200));
  EXPECT_EQ(shell::TargetForLabel(labels, QStringLiteral("row3"), 1, 100)->title, QStringLiteral("变频功能码列表"));
  // The servo line reads its own table: row 3 is the servo list.
  EXPECT_EQ(shell::TargetForLabel(labels, QStringLiteral("row3"), 0, 0)->title, QStringLiteral("伺服功能码列表"));
  EXPECT_EQ(shell::TargetForLabel(labels, QStringLiteral("row30"), 2, 300)->title, QStringLiteral("PLC监控"));
  // Folder rows and unknown labels open nothing; a short table matches
  // only the rows it has.
  EXPECT_FALSE(shell::TargetForLabel(labels, QStringLiteral("row8"), 1, 100));
  EXPECT_FALSE(shell::TargetForLabel(labels, QStringLiteral("none"), 1, 100));
  // The cut table holds rows 0 to 9, so the label is not in it and the lookup has to end without
  // reading past the end.
  EXPECT_FALSE(shell::TargetForLabel(labels.mid(0, 10), QStringLiteral("row36"), 1, 100));
  // Cut to 37 rows, the table ends exactly with row 36, which still has to be found.
  EXPECT_EQ(shell::TargetForLabel(labels.mid(0, 37), QStringLiteral("row36"), 1, 100)->title,
            QStringLiteral("系统状态监控"));
}

}  // namespace
