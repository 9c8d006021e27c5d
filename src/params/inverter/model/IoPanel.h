#pragma once
// The run-mode I/O panel of the inverter list, free of widgets: one read of
// the twelve registers 0x100B..0x1016 gives the digital input and output
// words, the two analog inputs and the two analog outputs; the lamps follow
// the words by model.

#include "comm/RegisterOps.h"

#include <QString>

#include <array>
#include <cstdint>
#include <optional>

namespace params::inverter {

inline constexpr int kLampCount = 11;
// Lamp controls: inputs 1-8, then the two outputs and the relay.
inline constexpr std::array<int, kLampCount> kLampIds = {2478, 2479, 2480, 2481, 2482, 2483,
                                                         2484, 2485, 2486, 2487, 2488};

struct IoPanelState {
  uint16_t diWord = 0;
  uint16_t doWord = 0;
  QString ai1, ai2;  // "%d"
  QString ao1, ao2;  // "%.1f" of the word x 0.1
  std::array<bool, kLampCount> lamps{};
};

// The panel from a reply of the twelve-register read.
IoPanelState DecodeIoPanel(const comm::OpResult& reply, uint16_t modelCode);

// One refresh: nothing when no drive is connected or the read failed.
std::optional<IoPanelState> ReadIoPanel(comm::RegisterOps& ops, uint16_t modelCode);

// Whether a lamp is shown on a model (model 101 hides three, 107 six).
bool LampShown(int lampId, uint16_t modelCode);

}  // namespace params::inverter
