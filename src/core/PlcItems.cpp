/*
 * Holds the PLC point list and a mutex created on first use.
 */
#include "core/PlcItems.h"

std::vector<_Struct_PLCARRAY> g_PlcItems;

std::mutex& PlcItemsMutex() {
  static std::mutex m;
  return m;
}
