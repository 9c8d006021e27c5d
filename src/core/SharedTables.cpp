/*
 * Fixed tables for model names, servo terminals, oscilloscope units and serial settings, with
 * small functions that choose a table by model code and check the index. In the terminal and unit
 * tables the position is the value looked up, so inserting or reordering entries changes what
 * existing numbers mean. The functions differ on bad input: terminal names fall back to entry 0,
 * while model names and units come back empty.
 */
#include "core/SharedTables.h"

// Paired by index with g_ModelDisplayCodes: entry 2, QX71, belongs to code 100. A new model needs
// an entry at the same place in both, and the 17 of the array and of the loop in ModelDisplayName
// must grow with it.
const QStringList g_ModelDisplayNames = {
    QStringLiteral("VT31-G"), QStringLiteral("VT17-Z"), QStringLiteral("QX71"), QStringLiteral("QX71-P"),
    QStringLiteral("QB4L"),   QStringLiteral("QB4H"),   QStringLiteral("RW18"), QStringLiteral("RM44"),
    QStringLiteral("RV90"),   QStringLiteral("VT31-E"), QStringLiteral("QA2"),  QStringLiteral("VN26"),
    QStringLiteral("PK21"),   QStringLiteral("PK23"),   QStringLiteral("PK25"), QStringLiteral("PK40"),
    QStringLiteral("DVP"),
};
const int g_ModelDisplayCodes[17] = {0, 200, 100, 105, 101, 102, 103, 104, 106, 1, 107, 2, 300, 301, 302, 303, 500};

const QString g_ProductName = QStringLiteral("Velmora");

const QString g_ProfilePathSection = QStringLiteral("Vek_DefaultPath");
const QString g_ProfileProjectPath = QStringLiteral("Vek_ProjectPath");
const QString g_ProfileEcamPath = QStringLiteral("ECAM_ProjectPath");
const QString g_ProfileSplcPath = QStringLiteral("SPLC_ProjectPath");
const QString g_ProfileIoscPath = QStringLiteral("IOSC_ProjectPath");
const QString g_ProfileParaPath = QStringLiteral("PARA_ProjectPath");
const QString g_ProfileUdcPath = QStringLiteral("UDC_ProjectPath");

namespace {
// Must stay above the lists that use it: statics of one file are built in the order of their
// definitions, and the lists copy this text while they are built.
const QString kEnDash = QString(QChar(0x2013));
}

// Function 15 is the dash and 33, GEAR_SEL, is the last.
const QStringList g_ServoDiNames = {
    "SON-I", "AL-RST", "F-CL",     "R-CL",     "SD-S1",    "SD-S2", "SD-DIR", "ZCLAMP",  "GAIN-SEL",
    "STOP",  "CLR",    "INH-P",    "ESP",      "R-INH",    "F-INH", kEnDash,  "SD0",     "SD1",
    "SD2",   "HOLD",   "CTRG",     "SHOM",     "ORGP",     "F-AS",  "R-AS",   "M-SEL",   "JOGU",
    "JOGD",  "HOT",    "XintTrig", "XintRest", "GAN-SYNC", "CAM-ACT", "GEAR_SEL",
};

// The dashes keep shared names at the positions they have in g_ServoDiNames: SHOM is 21 and JOGU
// 26 in both. This list runs on to SD-S0 at 35, so function 34 gives a dash here but falls back to
// SON-I in the other.
const QStringList g_ServoDiNamesModel2 = {
    "SON-I",  "AL-RST", "F-CL",   "R-CL",   "SD-S1",  "SD-S2",  "SD-DIR", "ZCLAMP", "GAINUP",
    kEnDash,  "CLR",    "INH-P",  "ESP",    "R-INH",  "F-INH",  kEnDash,  kEnDash,  kEnDash,
    kEnDash,  kEnDash,  kEnDash,  "SHOM",   "ORGP",   kEnDash,  kEnDash,  kEnDash,  "JOGU",
    "JOGD",   kEnDash,  kEnDash,  kEnDash,  kEnDash,  kEnDash,  kEnDash,  kEnDash,  "SD-S0",
};

const QStringList g_ServoDoNames = {
    "S-RDY", "SON-O", "TGON", "V-CMP", "P-CMP", "T-LT", "ALM", "BRAKE", "OL-W", "S-LT", "CTRGING", "PER-W", "HOME", "-", "CAM_AC",
};

// Has a dash at 10 where g_ServoDoNames has CTRGING, and ends at 13, so function 14 falls back to
// S-RDY here and is CAM_AC there.
const QStringList g_ServoDoNamesModel2 = {
    "S-RDY", "SON-O", "TGON", "V-CMP", "P-CMP", "T-LT", "ALM", "BRAKE", "OL-W", "S-LT", "-", "PER-W", "HOME", "-",
};

namespace {
const QString kDegC = QString(QChar(0x00B0)) + QStringLiteral("C");
}

const QStringList g_ScopeUnits100 = {
    "Hz", "A", "V", "V", "N/A", "N/A", "N/A", "%", "%", "%", "kW", "rpm", kDegC, "%", "%", "%", "A", "A", "A", "N/A", "N/A", "N/A", "N/A",
};
// Agrees with g_ScopeUnits100 up to index 12 and then differs in places: object 14 is % there and
// km/h here.
const QStringList g_ScopeUnits106 = {
    "Hz", "A", "V", "V", "N/A", "N/A", "N/A", "%", "%", "%", "kW", "rpm", kDegC, kDegC, "km/h", "N/A", "A", "A", "A", "A", "A", "A", "A",
};
const QStringList g_ScopeUnitsServo = {"A", "A", "A", "rpm", "rpm", "V", "%", "%", "V", "V", "CU", "CU", "CU"};
const QStringList g_ScopeUnits200 = {"RPM", "RPM", "Bar", "Bar", "V", "RPM", "A"};

const QStringList g_BaudRateTexts = {"1200", "2400", "4800", "9600", "19200", "38400", "57600"};
const QStringList g_ParityTexts = {"No parity", "Odd parity", "Even parity"};
const QStringList g_DataBitTexts = {"7", "8"};
const QStringList g_StopBitTexts = {"1", "2"};
const QStringList g_ProtocolTexts = {"ASCII", "RTU"};

QString ModelDisplayName(int modelCode) {
  for (int i = 0; i < 17; ++i)
    if (g_ModelDisplayCodes[i] == modelCode) return g_ModelDisplayNames[i];
  return {};
}

// The match is exact and case-sensitive. Code 0 is a real model (VT31-G), so a miss has to be
// nullopt and callers must not test the code itself for zero.
std::optional<int> ModelCodeOfName(const QString& name) {
  const int i = g_ModelDisplayNames.indexOf(name);
  if (i < 0) return std::nullopt;
  return g_ModelDisplayCodes[i];
}

// Every code other than 2 gets the general table, even one that is not a servo model.
const QStringList& ServoDiTable(int modelCode) { return modelCode == 2 ? g_ServoDiNamesModel2 : g_ServoDiNames; }
const QStringList& ServoDoTable(int modelCode) { return modelCode == 2 ? g_ServoDoNamesModel2 : g_ServoDoNames; }

QString ServoDiName(int modelCode, int function) {
  const QStringList& t = ServoDiTable(modelCode);
  // Both tables have an entry 0, so the fallback for a negative or too large function needs no
  // further check.
  return function >= 0 && function < t.size() ? t[function] : t[0];
}

QString ServoDoName(int modelCode, int function) {
  const QStringList& t = ServoDoTable(modelCode);
  return function >= 0 && function < t.size() ? t[function] : t[0];
}

QString ScopeUnit(int modelCode, int objectIndex) {
  const QStringList* t = nullptr;
  switch (modelCode) {
    case 100: t = &g_ScopeUnits100; break;
    case 106: t = &g_ScopeUnits106; break;
    // The three codes share one list of 13 units, so index 12 is the last that gives a text.
    case 0:
    case 1:
    case 2: t = &g_ScopeUnitsServo; break;
    case 200: t = &g_ScopeUnits200; break;
    default: return {};
  }
  // at() needs a valid index, so the range is tested first: model 200 has 7 units, so index 6
  // gives A and 7 an empty text.
  return objectIndex >= 0 && objectIndex < t->size() ? t->at(objectIndex) : QString();
}
