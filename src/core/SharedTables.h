#pragma once
// Constant strings and string lists shared by many units: model display
// names, the program's name, profile value names, servo IO function names,
// oscilloscope units and the serial settings texts. Read-only.

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

extern const QStringList g_ModelDisplayNames;  // 17 entries
extern const int g_ModelDisplayCodes[17];       // model code of each entry

extern const QString g_ProductName;  // "Velmora"

extern const QString g_ProfilePathSection;  // "Vek_DefaultPath"
extern const QString g_ProfileProjectPath;  // "Vek_ProjectPath"
extern const QString g_ProfileEcamPath;     // "ECAM_ProjectPath"
extern const QString g_ProfileSplcPath;     // "SPLC_ProjectPath"
extern const QString g_ProfileIoscPath;     // "IOSC_ProjectPath"
extern const QString g_ProfileParaPath;     // "PARA_ProjectPath"
extern const QString g_ProfileUdcPath;      // "UDC_ProjectPath"

extern const QStringList g_ServoDiNames;        // 34 entries
extern const QStringList g_ServoDiNamesModel2;  // 36 entries (model code 2)
extern const QStringList g_ServoDoNames;        // 15 entries
extern const QStringList g_ServoDoNamesModel2;  // 14 entries (model code 2)

extern const QStringList g_ScopeUnits100;    // model 100
extern const QStringList g_ScopeUnits106;    // model 106
extern const QStringList g_ScopeUnitsServo;  // models 0, 1, 2
extern const QStringList g_ScopeUnits200;    // model 200

extern const QStringList g_BaudRateTexts;
extern const QStringList g_ParityTexts;
extern const QStringList g_DataBitTexts;
extern const QStringList g_StopBitTexts;
extern const QStringList g_ProtocolTexts;

// Display name of a model code; empty for an unknown code.
QString ModelDisplayName(int modelCode);
// Model code of a display name; nullopt for an unknown name.
std::optional<int> ModelCodeOfName(const QString& name);

// Name of a servo DI/DO function for the model; a function number outside
// the table in use gives entry 0.
QString ServoDiName(int modelCode, int function);
QString ServoDoName(int modelCode, int function);
const QStringList& ServoDiTable(int modelCode);
const QStringList& ServoDoTable(int modelCode);

// Unit of an oscilloscope channel object; empty for models without a table
// and for an index outside it.
QString ScopeUnit(int modelCode, int objectIndex);
