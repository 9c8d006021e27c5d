#pragma once
// The runs of the inverter batch transfer dialog, free of widgets: one
// register read or written per function code (the dialog's PLC branch is
// the PLC monitor's, monitor/plcdm/model/PlcBatch.h). A run gets its batch by
// value when it is made and touches no window.
//
// Uploads are staged: what a run reads reaches the value image only when
// the run ended by itself, and then every successful read at once; a
// stopped run, or one the dialog's watchdog ended, changes nothing.
// Downloads check every entry before the first write; a batch with an empty
// entry or a value that cannot be written is refused whole.

#include "comm/RegisterLink.h"
#include "comm/RegisterOps.h"
#include "params/list/model/BatchRun.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace params::inverter {

// One parameter of an inverter batch.
struct InverterEntry {
  QString code;                  // the function code; the register follows from it
  int slot = -1;                 // the value-image slot of the code's record (-1: none)
  std::optional<uint16_t> word;  // download: the value (nullopt: its text cannot be read)
  QString mode;                  // download: the effective mode
  bool inTable = true;           // download: the code has a record (otherwise passed over)
  int mark = -1;                 // download: g_RowMarks entry for a successful write (the list row)
};

struct InverterBatch {
  bool download = false;
  uint16_t modelCode = 0;
  std::vector<InverterEntry> entries;
};

// Effective modes that are never written: read-only and factory parameters.
bool IsUnwrittenMode(const QString& mode);

class InverterBatchJob : public list::BatchJob {
 public:
  // `pause` nullptr: comm::PauseMs (the 800 ms before the result message).
  InverterBatchJob(InverterBatch batch, comm::IRegisterLink& link, std::function<void(int ms)> pause = nullptr);
  list::RunResult Run(list::IBatchView& view, const std::atomic<bool>& stop) override;

 private:
  list::RunResult Upload(list::IBatchView& view, const std::atomic<bool>& stop);
  list::RunResult Download(list::IBatchView& view, const std::atomic<bool>& stop);

  InverterBatch batch_;
  comm::RegisterOps ops_;
  std::function<void(int)> pause_;
};

}  // namespace params::inverter
