#pragma once
// The live values of the open project: every value the project file saves,
// reached by field (ProjectFields.h), by position key or name, or through
// the named handles of ProjectNames.h.
//
// Numbers of the store's own slots are atomics, so a worker may read a
// setting (the oscilloscope's period, the serial settings) while the UI
// thread runs. Values with an owner elsewhere are reached where they live:
// g_DeviceModelCode and g_ProductLine (AppGlobals.h), the firmware versions
// (DeviceModels.h), the value image, slot codes and g_ParamCount
// (ParamImage.h) and g_PlcItems (PlcItems.h). The texts and the terminal
// assignments belong to the UI thread.

#include "project/ProjectFields.h"

#include "platform/SharedText.h"

#include <QString>

#include <array>
#include <cstdint>
#include <string_view>
#include <type_traits>

inline constexpr int kSavedPageTextCount = 116;

extern QString g_DeviceName;      // the project tree's root label
extern QString g_DeviceTypeName;  // device type chosen for the project
extern SharedText g_ComPortName;  // serial port of the project (the link reads it)
// Edit texts of pages that the project saves ("-": no value yet).
extern std::array<QString, kSavedPageTextCount> g_SavedPageTexts;
// Servo IO terminals. Di: bytes 0-7 the function of DI1-DI8, bytes 8-15 the
// logic (0/1) of DI1-DI8. Do: bytes 0-4 the function of DO1-DO5, bytes
// 8-12 their logic; the other bytes carry nothing.
extern std::array<uint8_t, 16> g_ServoDiAssign;
extern std::array<uint8_t, 16> g_ServoDoAssign;

namespace project {

// Numbers of the live project. Integer fields give their value zero-extended
// from the field's width; setting one keeps the low bits of that width.
// Calling these with a text or group field, or an integer accessor with a
// double field (and the reverse), is a programming error: the integer
// accessors then give 0 and ignore a set.
uint32_t GetInteger(FieldId id);
void SetInteger(FieldId id, uint32_t value);
double GetDouble(FieldId id);
void SetDouble(FieldId id, double value);
// Texts of the live project (UI thread): the saved page texts and the
// device and port names. Other fields give an empty text.
QString GetText(FieldId id);
void SetText(FieldId id, const QString& text);

// A typed handle on one number field: reads and writes the live value as T
// (an integer type or double). Used for the named values of pages:
//   inline constexpr project::WordRef g_JogSpeed{project::FieldId::S50};
//   g_JogSpeed = 1200;  uint16_t v = g_JogSpeed;
template <typename T>
class FieldRef {
 public:
  static_assert(std::is_arithmetic_v<T>);
  constexpr explicit FieldRef(FieldId id) : id_(id) {}

  FieldId id() const { return id_; }
  T get() const {
    if constexpr (std::is_floating_point_v<T>) {
      return static_cast<T>(GetDouble(id_));
    } else {
      return static_cast<T>(GetInteger(id_));
    }
  }
  void set(T v) const {
    if constexpr (std::is_floating_point_v<T>) {
      SetDouble(id_, static_cast<double>(v));
    } else {
      SetInteger(id_, static_cast<uint32_t>(v));
    }
  }
  // The names of std::atomic, for values that threads share.
  T load() const { return get(); }
  void store(T v) const { set(v); }
  operator T() const { return get(); }
  const FieldRef& operator=(T v) const {
    set(v);
    return *this;
  }

 private:
  FieldId id_;
};

// Handles on N consecutive fields of one type (a page's table of values).
template <typename T, std::size_t N>
class FieldArrayRef {
 public:
  constexpr explicit FieldArrayRef(FieldId first) : first_(first) {}
  static constexpr std::size_t size() { return N; }
  FieldId first() const { return first_; }
  // i must be below N.
  FieldRef<T> operator[](std::size_t i) const { return FieldRef<T>(Next(first_, i)); }

 private:
  FieldId first_;
};

using ByteRef = FieldRef<uint8_t>;
using WordRef = FieldRef<uint16_t>;
using DwordRef = FieldRef<uint32_t>;
using Int32Ref = FieldRef<int32_t>;
using DoubleRef = FieldRef<double>;

}  // namespace project
