/*
 * Runs a servo batch against the drive, either reading parameters into the value image or writing
 * them out. Run picks the direction; both loops poll `stop`, skip entries without a register,
 * collect the codes that failed and carry on, then hand the result to list::EndRun. An upload
 * gathers its values first and commits them to the image in one step after the loop. A download
 * does its preparatory writes before the loop and gives up at once if one of them fails.
 */
#include "params/servo/model/ServoBatch.h"

#include "comm/CommMessages.h"
#include "core/AppGlobals.h"
#include "core/ParamImage.h"
#include "core/RuntimeFlags.h"
#include "core/Say.h"

#include <mutex>

namespace params::servo {

namespace {

using commtext::B;

list::EndTexts UploadTexts(bool compare) {
  // A comparison supplies only the communication error text; the other two stay empty.
  if (compare) return {{}, B(commtext::kCommErrorCheck), {}};
  return {B(commtext::kUploadDone), B(commtext::kCommErrorCheck),
          B(commtext::kUploadPartly)};
}

list::EndTexts DownloadTexts() {
  return {B(commtext::kDownloadDone), B(commtext::kCommErrorCheck),
          B(commtext::kDownloadPartly)};
}

// A download that cannot go on before its parameters: the drive did not
// answer, so the run says so instead of closing silently.
list::RunResult Aborted() {
  Say(B(commtext::kCommErrorCheck));
  return {list::RunEnd::Closed, false, {}};
}

using list::Stopped;

// Guards the indexing of g_RowMarks and the image, as an entry's slot may be -1.
bool ValidSlot(int slot) { return slot >= 0 && slot < kParamSlotCount; }

}  // namespace

int ServoProgress(int k, int n) {
  if (n <= 0) return 0;
  // Integer division truncates twice: k = 2 of n = 3 gives 666, then 66. The 1000LL makes the
  // product 64-bit, so a large k cannot overflow it.
  return static_cast<int>(1000LL * k / n) / 10;
}

ServoBatchJob::ServoBatchJob(ServoBatch batch, comm::IRegisterLink& link, std::function<void(int)> pause)
    : batch_(std::move(batch)), ops_(link), pause_(std::move(pause)) {
  if (!pause_) pause_ = [](int ms) { comm::PauseMs(ms); };
}

list::RunResult ServoBatchJob::Run(list::IBatchView& view, const std::atomic<bool>& stop) {
  return batch_.download ? Download(view, stop) : Upload(view, stop);
}

list::RunResult ServoBatchJob::Upload(list::IBatchView& view, const std::atomic<bool>& stop) {
  // Cleared before the type check, so a refused run leaves no values from an earlier one.
  read_.clear();
  // The reads skip the drive-type guard, so the run checks it once itself.
  if (!comm::ProjectMatchesDrive()) {
    Say(commtext::TypeMismatch());
    return {list::RunEnd::Closed, false, {}};
  }
  view.SetProgress(0);
  view.SetPaused();
  for (std::size_t s = 0; s < g_RowMarks.size(); ++s) g_RowMarks[s] = 0;
  const int count = static_cast<int>(batch_.entries.size());
  QStringList failed;
  std::vector<std::pair<int, uint32_t>> staged;
  for (int i = 0; i < count; ++i) {
    if (stop.load()) return Stopped(view, failed);
    const ServoEntry& e = batch_.entries[static_cast<std::size_t>(i)];
    if (e.reg < 0) continue;  // no record: passed over without a step
    // Marked before the read, so a parameter that then fails is marked too.
    if (ValidSlot(e.slot)) g_RowMarks[static_cast<std::size_t>(e.slot)] = 1;
    ops_.SetParamCode(e.code);
    const comm::OpResult low = ops_.ReadRegisterNoTypeCheck((e.reg >> 8) & 0xFF, e.reg & 0xFF);
    std::optional<uint32_t> value;
    if (low.ok()) {
      if (e.wide) {
        // The register is advanced before it is split into bytes, so a carry reaches the high
        // byte: 0x01FF is followed by 0x0200.
        const int next = e.reg + 1;
        const comm::OpResult high = ops_.ReadRegisterNoTypeCheck((next >> 8) & 0xFF, next & 0xFF);
        // A high word of 0x0001 and a low word of 0x86A0 give 0x000186A0, which is 100000. If
        // either read fails, `value` stays empty and the code is listed as failed.
        if (high.ok()) value = uint32_t{high.Value(0)} << 16 | low.Value(0);
      } else {
        value = low.Value(0);
      }
    }
    if (!value) {
      failed.append(e.code);
      view.SetProgress(ServoProgress(i + 1, count));
      continue;
    }
    read_.emplace_back(e.code, *value);
    // A value without a valid slot is still kept in `read_`, but cannot go to the image.
    if (ValidSlot(e.slot)) staged.emplace_back(e.slot, *value);
    // Returning here or at the top of the loop drops `staged`, so a stopped upload leaves the
    // image untouched.
    if (stop.load()) return Stopped(view, failed);
    view.SetProgress(ServoProgress(i + 1, count));
  }
  if (!batch_.compare && !staged.empty()) {
    // The lock spans capture, change and commit, so that no other holder of the mutex can alter
    // the image in between and have its change overwritten.
    std::lock_guard lock(ParamImageMutex());
    paramimage::ParamImage image = paramimage::CaptureParamImage();
    for (const auto& [slot, v] : staged) image.SetValue(slot, v);
    paramimage::CommitParamImage(image);
  }
  return list::EndRun(view, UploadTexts(batch_.compare), std::move(failed), count, pause_);
}

bool ServoBatchJob::Write(int reg, uint16_t word) {
  // Register and word both go out as high byte, then low byte: 0x01F9 is passed as 0x01 and 0xF9.
  return ops_.WriteServoRegisterQuiet((reg >> 8) & 0xFF, reg & 0xFF, word >> 8, word & 0xFF).ok();
}

list::RunResult ServoBatchJob::Download(list::IBatchView& view, const std::atomic<bool>& stop) {
  view.SetProgress(0);
  view.SetPaused();
  // These writes come before the loop, and a failure ends the run with no entry written.
  if (batch_.po505 && !Write(kPo505Register, *batch_.po505)) return Aborted();
  if (batch_.so48Selected && !Write(kSo48Register, 1)) return Aborted();
  const int count = static_cast<int>(batch_.entries.size());
  QStringList failed;
  int k = 0;
  for (const ServoEntry& e : batch_.entries) {
    if (stop.load()) return Stopped(view, failed);
    if (e.reg < 0) continue;
    ops_.SetParamCode(e.code);
    if (e.code == u"So-49") {
      const comm::OpResult status = ops_.ReadRegisterNoTypeCheck(0, kServoStatusRegister);
      if (!status.ok()) return Aborted();
      // A nonzero low status byte ends the whole run, not just this entry; parameters written
      // earlier in the loop stay in the drive.
      if (status.LowByte() != 0) {
        Say(B("S0-49 需要去使能后下载!", "S0-49 need to be able to download!"));
        return {list::RunEnd::Closed, false, std::move(failed)};
      }
    }
    // So-48 is not written from its entry's value, because its only write is the 1 sent before the
    // loop; the entry still advances the bar.
    if (e.code != u"So-48") {
      bool ok = Write(e.reg, static_cast<uint16_t>(e.value));
      // The high word is sent only after the low word succeeded. If it fails, the code counts as
      // failed although the drive already took the low word.
      if (ok && e.wide) ok = Write(e.reg + 1, static_cast<uint16_t>(e.value >> 16));
      if (!ok) {
        failed.append(e.code);
        view.SetProgress(ServoProgress(++k, count));
        continue;
      }
    }
    if (stop.load()) return Stopped(view, failed);
    view.SetProgress(ServoProgress(++k, count));
  }
  return list::EndRun(view, DownloadTexts(), std::move(failed), count, pause_);
}

}  // namespace params::servo
