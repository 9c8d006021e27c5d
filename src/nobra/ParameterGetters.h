#pragma once
// The one table of parameter-table getters. Each entry names a Chinese
// getter and its English twin; the twin inserts "_EG" after the model part.
// CDbInterface declares one member per name from this table, the database
// holds the rows of each name (column "getter"), and the model rule picks
// names from it.

#include <QString>

#include <vector>

// X(chinese, english) for getters that deliver IPARA records.
#define NOBRA_IPARA_GETTERS(X)                              \
  X(GetIparaInfo_QX71, GetIparaInfo_QX71_EG)                \
  X(GetIparaInfo_QX71_516, GetIparaInfo_QX71_EG_516)        \
  X(GetIparaInfo_QX71_517, GetIparaInfo_QX71_EG_517)        \
  X(GetIparaInfo_QX71_520, GetIparaInfo_QX71_EG_520)        \
  X(GetIparaInfo_QB4L, GetIparaInfo_QB4L_EG)                \
  X(GetIparaInfo_QB4H, GetIparaInfo_QB4H_EG)                \
  X(GetIparaInfo_RW18, GetIparaInfo_RW18_EG)                \
  X(GetIparaInfo_RW18_114, GetIparaInfo_RW18_EG_114)        \
  X(GetIparaInfo_RM44, GetIparaInfo_RM44_EG)                \
  X(GetIparaInfo_RM44_112, GetIparaInfo_RM44_EG_112)        \
  X(GetIparaInfo_RM44_114, GetIparaInfo_RM44_EG_114)        \
  X(GetIparaInfo_QX71P, GetIparaInfo_QX71P_EG)              \
  X(GetIparaInfo_RV90, GetIparaInfo_RV90_EG)                \
  X(GetIparaInfo_QA2, GetIparaInfo_QA2_EG)                  \
  X(GetParaInfo_VT17Z, GetParaInfo_VT17Z_EG)

// X(chinese, english) for getters that deliver SPARA records.
#define NOBRA_SPARA_GETTERS(X)                              \
  X(GetSparaInfo, GetSparaInfo_EG)                          \
  X(GetSparaInfo_111, GetSparaInfo_EG_111)                  \
  X(GetParaInfo_VT31E, GetParaInfo_VT31E_EG)                \
  X(GetParaInfo_VN26, GetParaInfo_VN26_EG)

namespace nobra {

enum class RecordKind { None, Ipara, Spara };

struct GetterName {
  const char* name;
  RecordKind kind;
  bool english;
  const char* twin;  // the getter of the other language
};

// Every parameter-table getter, Chinese and English, in table order.
const std::vector<GetterName>& ParameterGetterNames();

// Kind of records the named getter delivers; None for an unknown name.
RecordKind ParameterGetterKind(const QString& name);

}  // namespace nobra
