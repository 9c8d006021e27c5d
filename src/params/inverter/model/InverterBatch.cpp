/*
 * Carries out one batch of register reads or writes and reports progress to a view. Run picks the
 * direction; both ways walk the entries in order, test the stop flag before each transfer, collect
 * the codes that failed and close through list::EndRun. They use the shared value image at
 * opposite ends: an upload gathers its words and commits them after the last read, a download
 * commits its words before the first write.
 */
#include "params/inverter/model/InverterBatch.h"

#include "comm/CommMessages.h"
#include "comm/core/CommTexts.h"
#include "comm/core/CodeRegisters.h"
#include "comm/core/ModbusFrame.h"
#include "core/AppGlobals.h"
#include "core/Interlocks.h"
#include "core/ParamImage.h"
#include "core/RuntimeFlags.h"
#include "core/Say.h"

#include <mutex>
#include <utility>

namespace params::inverter {

namespace {

using commtext::B;
using list::MarkWritten;
using list::StartBar;
using list::Stopped;
using list::WriteSucceeded;

list::EndTexts InverterUploadTexts() {
  return {B(commtext::kUploadDone), B(commtext::kCommErrorCheck),
          B(commtext::kUploadPartly)};
}

list::EndTexts InverterDownloadTexts() {
  return {B(commtext::kDownloadCompleted), B(commtext::kCommErrorCheck),
          B(commtext::kDownloadPartly)};
}

std::function<void(int)> PauseOrDefault(std::function<void(int)> pause) {
  if (pause) return pause;
  return [](int ms) { comm::PauseMs(ms); };
}

// A word into a slot's bytes 1 and 0; a slot that held the no-value mark
// loses it.
void StoreWord(paramimage::ParamImage& image, int slot, uint16_t word) {
  const auto s = static_cast<std::size_t>(slot);
  if (image.byte3[s] == 0xFF) image.byte3[s] = 0;
  image.byte1[s] = static_cast<uint8_t>(word >> 8);
  image.byte0[s] = static_cast<uint8_t>(word);
}

bool ValidSlot(int slot) { return slot >= 0 && slot < kParamSlotCount; }

}  // namespace

// The mode is recognised by its exact text, in Chinese or English whatever the current language;
// any other spelling counts as writable.
bool IsUnwrittenMode(const QString& mode) {
  return mode == u"厂家修改" || mode == u"Factory-only" || mode == u"只读" || mode == u"Read-only";
}

// ---- inverter branch -----------------------------------------------------------

InverterBatchJob::InverterBatchJob(InverterBatch batch, comm::IRegisterLink& link, std::function<void(int)> pause)
    : batch_(std::move(batch)), ops_(link), pause_(PauseOrDefault(std::move(pause))) {}

list::RunResult InverterBatchJob::Run(list::IBatchView& view, const std::atomic<bool>& stop) {
  return batch_.download ? Download(view, stop) : Upload(view, stop);
}

list::RunResult InverterBatchJob::Upload(list::IBatchView& view, const std::atomic<bool>& stop) {
  if (g_DriveConnected.load() == 0) {
    Say(B(commtext::kConnectDrive));
    return {list::RunEnd::Closed, false, {}};
  }
  StartBar(view);
  const int count = static_cast<int>(batch_.entries.size());
  list::BatchProgress bar(count);
  QStringList failed;
  // Slot and word of each successful read, held back from the image until the loop has run to its
  // end.
  std::vector<std::pair<int, uint16_t>> staged;
  for (const InverterEntry& e : batch_.entries) {
    if (stop.load()) return Stopped(view, failed);
    const std::optional<uint16_t> address = comm::InverterCodeRegister(QStringView(e.code));
    comm::OpResult r;
    // The address carries the group in its high byte and the number in its low byte: FA34 is
    // 0x0A22, sent as 0x0A and 34.
    if (address && ValidSlot(e.slot)) r = ops_.ReadRegisterQuiet(*address >> 8, *address & 0xFF);
    // The address and slot are tested again because r is merely default-made when no read took
    // place. Such an entry counts as failed although nothing was sent.
    if (address && ValidSlot(e.slot) && r.ok()) {
      staged.emplace_back(e.slot, r.Value(0));
    } else {
      failed.append(e.code);
    }
    view.SetProgress(bar.Step());
  }
  // A stop raised during the last read is not seen by the loop; this test keeps its words out of
  // the image.
  if (stop.load()) return Stopped(view, failed);
  if (!staged.empty()) {
    // One lock spans capture, change and commit, so a change made by another holder of the mutex
    // cannot fall in between and be overwritten by the older copy.
    std::lock_guard lock(ParamImageMutex());
    paramimage::ParamImage image = paramimage::CaptureParamImage();
    for (const auto& [slot, word] : staged) StoreWord(image, slot, word);
    paramimage::CommitParamImage(image);
  }
  return list::EndRun(view, InverterUploadTexts(), std::move(failed), count, pause_);
}

list::RunResult InverterBatchJob::Download(list::IBatchView& view, const std::atomic<bool>& stop) {
  // On model 200 the drive's state is read first; states 1 and 2, or a failed read, end the run
  // before the image or a parameter is touched.
  if (batch_.modelCode == 200) {
    const comm::OpResult state = ops_.ReadRegisterQuiet(0x10, 0x05);
    if (!state.ok()) {
      Say(B(commtext::kCommError));
      return {list::RunEnd::Closed, false, {}};
    }
    const uint8_t run = state.LowByte();
    if (run == 1 || run == 2) {
      Say(B("驱动器正在运行,不允许下载！", "The drive is running and is not allowed to download parameters!"));
      return {list::RunEnd::Closed, false, {}};
    }
  }
  // Every entry is checked before the first write: a batch with a bad entry
  // writes nothing.
  for (const InverterEntry& e : batch_.entries) {
    if (e.code.isEmpty()) {
      Say(B("功能码名称数据异常!", "Functional code name data exception!", "错误"));
      return {list::RunEnd::Halted, false, {}};
    }
  }
  for (const InverterEntry& e : batch_.entries) {
    // Entries outside the table may lack a word because they are passed over below. For the others
    // this test is what makes the later uses of *e.word valid.
    if (e.inTable && !e.word) {
      Say(B("此数据为无效数据!", "This data is invalid!", "错误"));
      return {list::RunEnd::Closed, false, {}};
    }
  }
  {
    // The image holds what is written.
    std::lock_guard lock(ParamImageMutex());
    // This includes entries whose mode bars them from being written, and the image keeps the new
    // words even if the run is stopped or a write fails later.
    paramimage::ParamImage image = paramimage::CaptureParamImage();
    for (const InverterEntry& e : batch_.entries)
      if (e.inTable && ValidSlot(e.slot)) StoreWord(image, e.slot, *e.word);
    paramimage::CommitParamImage(image);
  }
  StartBar(view);
  const int count = static_cast<int>(batch_.entries.size());
  list::BatchProgress bar(count);
  QStringList failed;
  for (const InverterEntry& e : batch_.entries) {
    if (stop.load()) return Stopped(view, failed);
    if (!e.inTable) continue;  // passed over: no step, no failure
    if (IsUnwrittenMode(e.mode)) {
      // The bar still moves, as the entry is part of count, but the code is not reported as
      // failed.
      view.SetProgress(bar.Step());
      continue;
    }
    if (stop.load()) return Stopped(view, failed);
    const std::optional<uint16_t> address = comm::InverterCodeRegister(QStringView(e.code));
    // A code that names no register fails by itself; the run goes on with the next entry.
    if (!address) {
      failed.append(e.code);
      view.SetProgress(bar.Step());
      continue;
    }
    ops_.SetParamCode(e.code);
    const comm::OpResult r = ops_.WriteRegisterQuiet(*address >> 8, *address & 0xFF, *e.word >> 8, *e.word & 0xFF);
    if (WriteSucceeded(r.code)) {
      MarkWritten(e.mark);
    } else {
      failed.append(e.code);
    }
    view.SetProgress(bar.Step());
  }
  return list::EndRun(view, InverterDownloadTexts(), std::move(failed), count, pause_);
}

}  // namespace params::inverter
