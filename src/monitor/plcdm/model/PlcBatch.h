#pragma once
// The runs of the batch transfer dialog for a PLC project, free of widgets:
// one data point of g_PlcItems read or written per entry. A run gets its
// batch by value when it is made and touches no window.
//
// An upload is staged: what it reads reaches the data points only when the
// run ended by itself, and then every successful read at once; a stopped
// run, or one the dialog's watchdog ended, changes nothing. A download with
// an empty entry is refused before the first write.

#include "comm/RegisterOps.h"
#include "params/list/model/BatchRun.h"

#include <QStringList>

#include <cstdint>
#include <functional>
#include <vector>

namespace monitor {

// A batch: entries are data-point indices as decimal texts.
struct PlcBatch {
  bool download = false;
  uint16_t modelCode = 0;
  QStringList entries;
  std::vector<int> marks;  // g_RowMarks entry per entry for a successful write (-1: none)
};

// How a run reaches the PLC (default: ReadPlcItem / WritePlcItem).
struct PlcPort {
  std::function<comm::OpResult(int index)> read;
  std::function<int(int index)> write;
};

class PlcBatchJob : public params::list::BatchJob {
 public:
  PlcBatchJob(PlcBatch batch, PlcPort port = {}, std::function<void(int ms)> pause = nullptr);
  params::list::RunResult Run(params::list::IBatchView& view, const std::atomic<bool>& stop) override;

 private:
  PlcBatch batch_;
  PlcPort port_;
  std::function<void(int)> pause_;
};

}  // namespace monitor
