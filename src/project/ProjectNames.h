#pragma once
// Named handles on the store's values: a page binds to its values by these
// names instead of declaring globals of its own. Each reads and writes the
// live value, as the type given (the field's width, signed where the value
// is):
//   g_JogSpeed = 1200;              // writes S50
//   double f = g_UpperLimitFreqF111;
//   g_MultiStepSpeed[3] = 500;      // S21
// A value without a name here is reached by its position key or parameter
// code (FindField, FindFieldByParam) or a handle made on the spot:
//   project::WordRef(project::FieldId::S127)
// g_DeviceModelCode, g_ProductLine, the firmware versions, g_ParamCount and
// the value image stay the variables of their own headers; texts are
// g_SavedPageTexts and the three names of ProjectStore.h.

#include "project/ProjectStore.h"

// X(name, type, key): one value.
#define VELMORA_PROJECT_NAMES(X)                  \
  X(g_StationAddress, uint8_t, C7)                \
  X(g_BaudRate, uint32_t, C8)                     \
  X(g_ParityIndex, uint8_t, C9)                   \
  X(g_ProtocolMode, uint8_t, C10)                 \
  X(g_DataBits, uint8_t, C11)                     \
  X(g_StopBits, uint8_t, C12)                     \
  X(g_BroadcastMode, uint8_t, C13)                \
  X(g_ScopeTriggerSampleTime, uint16_t, C15)      \
  X(g_ScopePollPeriodMs, uint16_t, C16)           \
  X(g_ScopeCh1Object, uint32_t, C17)              \
  X(g_ScopeCh2Object, uint32_t, C18)              \
  X(g_ScopeCh3Object, uint32_t, C19)              \
  X(g_ScopeCh4Object, uint32_t, C20)              \
  X(g_ScopeTriggerValue, int32_t, C21)            \
  X(g_ScopeTriggerObject, uint8_t, C22)           \
  X(g_ScopeTriggerMode, uint8_t, C23)             \
  X(g_ScopeCaptureMode, int32_t, C24)             \
  X(g_ScopeTimeGainIndex, uint32_t, C25)          \
  X(g_MultiStepSegmentChoice, uint8_t, S5)        \
  X(g_MultiStepFunction, uint8_t, S6)             \
  X(g_MultiStepPo341Option, uint8_t, S7)          \
  X(g_MultiStepSpeedUnit, uint8_t, S8)            \
  X(g_MultiStepCycleCount, uint16_t, S9)          \
  X(g_JogSpeed, uint16_t, S50)                    \
  X(g_InternalSpeed1Po113, uint16_t, S51)         \
  X(g_InternalSpeed2Po114, uint16_t, S52)         \
  X(g_InternalSpeed3Po115, uint16_t, S53)         \
  X(g_SCurveTimePo111, uint16_t, S54)             \
  X(g_SpeedReachedRangePo117, uint16_t, S55)      \
  X(g_SCurveEnablePo112, uint8_t, S56)            \
  X(g_HomingModeAPo119, uint8_t, S62)             \
  X(g_HomingModeBPo119, uint8_t, S63)             \
  X(g_HomingModeCPo119, uint8_t, S64)             \
  X(g_HomingModeDPo119, uint8_t, S65)             \
  X(g_HomingStartModePo125, uint8_t, S66)         \
  X(g_HomingSpeed1Po120, uint16_t, S67)           \
  X(g_HomingSpeed2Po121, uint16_t, S68)           \
  X(g_HomingAccelTimePo122, uint16_t, S69)        \
  X(g_HomingOffsetPo123, int32_t, S70)            \
  X(g_HomeFoundTimePo128, uint16_t, S71)          \
  X(g_HomingTimeoutPo129, uint16_t, S72)          \
  X(g_GearSelectPo339, uint8_t, S117)             \
  X(g_MultiStepControlMode, uint8_t, S214)        \
  X(g_MultiStepDirection, uint8_t, S215)          \
  X(g_InternalSpeed4Po151, uint16_t, S221)        \
  X(g_InternalSpeed5Po152, uint16_t, S222)        \
  X(g_InternalSpeed6Po153, uint16_t, S223)        \
  X(g_InternalSpeed7Po154, uint16_t, S224)        \
  X(g_InternalSpeed0Po155, uint16_t, S225)        \
  X(g_HomingOffsetPo124, uint16_t, S226)          \
  X(g_InverterOverloadF706, uint16_t, V2)         \
  X(g_SpeedKp1F813, uint16_t, V38)                \
  X(g_ControlModeF106, uint8_t, V103)             \
  X(g_ParamMeasureModeF800, uint8_t, V104)        \
  X(g_MotorRatedPowerF801, double, V105)          \
  X(g_MotorRatedVoltageF802, uint16_t, V106)      \
  X(g_MotorRatedCurrentF803, double, V107)        \
  X(g_MotorRatedSpeedF805, uint16_t, V108)        \
  X(g_MotorRatedFreqF810, double, V109)           \
  X(g_Motor2ControlModeFE00, uint8_t, V128)       \
  X(g_AccelTimeF114, double, V158)                \
  X(g_DecelTimeF115, double, V159)                \
  X(g_UpperLimitFreqF111, double, V172)           \
  X(g_LowerLimitFreqF112, double, V173)           \
  X(g_TargetFreqF113, double, V174)               \
  X(g_PreStartDcBrakeEfficiencyF602, uint16_t, V180) \
  X(g_DcBrakeEfficiencyF603, uint16_t, V198)      \
  X(g_MotorSelectFE00, uint8_t, V201)             \
  X(g_JogFreqF124, double, V206)                  \
  X(g_JogAccelTimeF125, double, V207)             \
  X(g_JogDecelTimeF126, double, V208)             \
  X(g_MainFreqSourceF203, uint8_t, V210)          \
  X(g_StopDcBrakeEfficiencyF603, uint16_t, V487)

// X(name, type, count, first key): a run of values of one type.
#define VELMORA_PROJECT_ARRAYS(X)            \
  X(g_MultiStepPosition, int32_t, 8, S10)    \
  X(g_MultiStepSpeed, uint16_t, 8, S18)      \
  X(g_MultiStepAccelTime, uint16_t, 8, S26)  \
  X(g_MultiStepDecelTime, uint16_t, 8, S34)  \
  X(g_MultiStepInterval, uint16_t, 8, S42)

#define VELMORA_PROJECT_NAME_HANDLE(name, type, key) \
  inline constexpr project::FieldRef<type> name{project::FieldId::key};
#define VELMORA_PROJECT_ARRAY_HANDLE(name, type, count, key) \
  inline constexpr project::FieldArrayRef<type, count> name{project::FieldId::key};
VELMORA_PROJECT_NAMES(VELMORA_PROJECT_NAME_HANDLE)
VELMORA_PROJECT_ARRAYS(VELMORA_PROJECT_ARRAY_HANDLE)
#undef VELMORA_PROJECT_NAME_HANDLE
#undef VELMORA_PROJECT_ARRAY_HANDLE
