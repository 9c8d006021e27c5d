/*
 * Reads the inverter's I/O registers in one request and turns the reply into texts and lamp
 * states. ReadIoPanel gives up when no drive is connected or the read fails; otherwise
 * DecodeIoPanel builds the whole state.
 */
#include "params/inverter/model/IoPanel.h"

#include "core/Interlocks.h"

namespace params::inverter {

IoPanelState DecodeIoPanel(const comm::OpResult& reply, uint16_t model) {
  IoPanelState s;
  s.diWord = reply.Value(0);
  s.doWord = reply.Value(1);
  s.ai1 = QString::number(reply.Value(2));
  s.ai2 = QString::number(reply.Value(3));
  s.ao1 = QString::number(reply.Value(10) * 0.1, 'f', 1);
  s.ao2 = QString::number(reply.Value(11) * 0.1, 'f', 1);
  for (int i = 0; i < 8; ++i) s.lamps[static_cast<std::size_t>(i)] = (s.diWord >> i & 1) != 0;
  // The two outputs and the relay: model 200 wires them in another order.
  static constexpr int kOther[3] = {0, 1, 2};
  // Entry i is the output-word bit that drives lamp 8 + i. With an output word of 1, model 200
  // lights lamp 10, and the other models light lamp 8.
  static constexpr int kModel200[3] = {1, 2, 0};
  const int* bits = model == 200 ? kModel200 : kOther;
  for (int i = 0; i < 3; ++i) s.lamps[static_cast<std::size_t>(8 + i)] = (s.doWord >> bits[i] & 1) != 0;
  return s;
}

std::optional<IoPanelState> ReadIoPanel(comm::RegisterOps& ops, uint16_t model) {
  if (g_DriveConnected.load() == 0) return std::nullopt;
  // The reply index is the offset from 0x100B, so DecodeIoPanel's Value(10) is register 0x1015.
  const comm::OpResult r = ops.ReadRegistersQuiet(0x10, 0x0B, 12);
  if (!r.ok()) return std::nullopt;
  return DecodeIoPanel(r, model);
}

bool LampShown(int id, uint16_t model) {
  if (model == 101) return id != 2484 && id != 2485 && id != 2487;
  if (model == 107) return !(id >= 2482 && id <= 2485) && id != 2487 && id != 2488;
  return true;
}

}  // namespace params::inverter
