#pragma once
// The runs of the servo batch transfer dialog (CSParaUpDlg), free of
// widgets. An upload reads the chosen parameters by their records'
// registers (a 32-bit parameter: its register, then the next for the high
// word); a download writes Po505 first when it is among them, sets So-48 to
// 1 before the others, then writes the marked parameters in table order,
// low word first, So-49 only while the servo is disabled.
//
// Uploads are staged: a value reaches the value image only when every word
// of it was read and the run ended by itself; a failed parameter keeps its
// whole old value. A comparison's upload commits nothing: its reads are
// kept in the job (ReadValues) for the comparison listing.

#include "comm/RegisterLink.h"
#include "comm/RegisterOps.h"
#include "params/list/model/BatchRun.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace params::servo {

// One parameter of a servo batch.
struct ServoEntry {
  QString code;
  int slot = -1;       // value-image slot of the code's record
  int reg = -1;        // Modbus register; -1: the code has no record (passed over)
  bool wide = false;   // size 4: two registers, low word at `reg`
  uint32_t value = 0;  // download: the value to write
};

struct ServoBatch {
  bool download = false;
  bool compare = false;             // upload as the first half of Compare
  std::vector<ServoEntry> entries;  // upload: list order; download: table order
  std::optional<uint16_t> po505;    // download: Po505's value, written first
  bool so48Selected = false;        // download: So-48 := 1 before the others
};

inline constexpr uint16_t kPo505Register = 0x01F9;
inline constexpr uint16_t kSo48Register = 0x0350;
inline constexpr uint16_t kServoStatusRegister = 0x0064;

// The bar after the k-th of n entries: trunc(trunc(1000 k / n) x 0.1).
int ServoProgress(int k, int n);

class ServoBatchJob : public list::BatchJob {
 public:
  // `pause` nullptr: comm::PauseMs (the 800 ms before the result message).
  ServoBatchJob(ServoBatch batch, comm::IRegisterLink& link, std::function<void(int ms)> pause = nullptr);
  list::RunResult Run(list::IBatchView& view, const std::atomic<bool>& stop) override;

  const ServoBatch& batch() const { return batch_; }
  // The values the latest upload read whole, by code in run order.
  const std::vector<std::pair<QString, uint32_t>>& ReadValues() const { return read_; }

 private:
  list::RunResult Upload(list::IBatchView& view, const std::atomic<bool>& stop);
  list::RunResult Download(list::IBatchView& view, const std::atomic<bool>& stop);
  bool Write(int reg, uint16_t word);

  ServoBatch batch_;
  comm::RegisterOps ops_;
  std::function<void(int)> pause_;
  std::vector<std::pair<QString, uint32_t>> read_;
};

}  // namespace params::servo
