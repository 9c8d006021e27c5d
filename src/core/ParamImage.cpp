/*
 * Holds the shared parameter image and copies it whole in and out under one recursive mutex. A
 * change is staged by capturing a copy, editing it and committing it; the commit replaces
 * everything, so hold the mutex across all three steps if other threads may write in between.
 */
#include "core/ParamImage.h"

std::array<uint8_t, kParamSlotCount> g_ParamImageByte0{};
std::array<uint8_t, kParamSlotCount> g_ParamImageByte1{};
std::array<uint8_t, kParamSlotCount> g_ParamImageByte2{};
std::array<uint8_t, kParamSlotCount> g_ParamImageByte3{};
std::array<QString, kParamSlotCount> g_SlotCodes;
int g_ParamCount = 0;

std::recursive_mutex& ParamImageMutex() {
  // Recursive, so a thread already holding it can call CaptureParamImage or CommitParamImage
  // without deadlock.
  static std::recursive_mutex m;
  return m;
}

namespace paramimage {

bool IsInverterNoValue(uint8_t byte3, uint8_t byte1, uint8_t byte0) {
  return byte3 == 0xFF && byte1 == 0xFF && byte0 == 0xFF;
}

uint32_t ParamImage::Value(int slot) const {
  // Each byte is widened to uint32_t first; shifted as int, a top byte of 0x80 or more would reach
  // the sign bit.
  return uint32_t{byte3[slot]} << 24 | uint32_t{byte2[slot]} << 16 | uint32_t{byte1[slot]} << 8 | byte0[slot];
}

void ParamImage::SetValue(int slot, uint32_t value) {
  byte3[slot] = static_cast<uint8_t>(value >> 24);
  byte2[slot] = static_cast<uint8_t>(value >> 16);
  byte1[slot] = static_cast<uint8_t>(value >> 8);
  byte0[slot] = static_cast<uint8_t>(value);
}

ParamImage CaptureParamImage() {
  std::lock_guard lock(ParamImageMutex());
  ParamImage img;
  img.byte0 = g_ParamImageByte0;
  img.byte1 = g_ParamImageByte1;
  img.byte2 = g_ParamImageByte2;
  img.byte3 = g_ParamImageByte3;
  img.codes = g_SlotCodes;
  img.count = g_ParamCount;
  return img;
}

void CommitParamImage(const ParamImage& img) {
  std::lock_guard lock(ParamImageMutex());
  g_ParamImageByte0 = img.byte0;
  g_ParamImageByte1 = img.byte1;
  g_ParamImageByte2 = img.byte2;
  g_ParamImageByte3 = img.byte3;
  g_SlotCodes = img.codes;
  g_ParamCount = img.count;
}

}  // namespace paramimage
