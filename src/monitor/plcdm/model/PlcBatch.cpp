/*
 * Reads or writes the PLC data points that a batch names, one entry at a time, and leaves the
 * closing report to the shared batch helpers. Both directions turn an entry into an index and a
 * copy of its point under PlcItemsMutex, then call the port with the mutex released. An upload
 * collects the decoded texts and stores them in g_PlcItems in one go after the last entry. A
 * download only sends, noting which entries failed.
 */
#include "monitor/plcdm/model/PlcBatch.h"

#include "comm/CommMessages.h"
#include "comm/PlcTransfer.h"
#include "core/AppGlobals.h"
#include "core/PlcItems.h"
#include "core/RuntimeFlags.h"
#include "core/Say.h"
#include "monitor/plcdm/core/PlcValue.h"
#include "params/core/ValueScan.h"

#include <mutex>
#include <optional>
#include <utility>

namespace monitor {

namespace list = params::list;

namespace {

using commtext::B;
using list::MarkWritten;
using list::StartBar;
using list::Stopped;
using list::WriteSucceeded;

list::EndTexts PlcUploadTexts() {
  return {B("数据读取成功！", "Data upload successfully!"), B(commtext::kCommErrorCheck),
          B("部分数据读取失败,底色已修改为黄色,请查看！",
            "Part of the data read failed. The background color has been changed to yellow. Please check it!")};
}

list::EndTexts PlcDownloadTexts() {
  return {B("数据设置完成!", "Data setting completed!"), B(commtext::kCommErrorCheck),
          B("部分数据设置失败,底色已修改为黄色,请查看！",
            "Part of the data setting failed. The background color has been changed to yellow. Please check it!")};
}

}  // namespace

PlcBatchJob::PlcBatchJob(PlcBatch batch, PlcPort port, std::function<void(int)> pause)
    : batch_(std::move(batch)), port_(std::move(port)), pause_(std::move(pause)) {
  // Run calls these three functions unchecked, and calling an empty std::function throws, so empty
  // ones are replaced here.
  if (!pause_) pause_ = [](int ms) { comm::PauseMs(ms); };
  if (!port_.read) port_.read = [](int index) { return ReadPlcItem(index); };
  if (!port_.write) port_.write = [](int index) { return WritePlcItem(index); };
}

list::RunResult PlcBatchJob::Run(list::IBatchView& view, const std::atomic<bool>& stop) {
  const int count = static_cast<int>(batch_.entries.size());
  // The point of an entry; nullopt for a text that names none.
  auto pointOf = [](const QString& entry) -> std::optional<std::pair<int, _Struct_PLCARRAY>> {
    std::lock_guard lock(PlcItemsMutex());
    // The valid range is 0 to size - 1, so an empty list gives 0..-1, which no index fits. The
    // point is returned as a copy and stays usable if the list changes during the transfer.
    const auto index = params::ScanInteger(entry, 0, static_cast<int64_t>(g_PlcItems.size()) - 1);
    if (!index) return std::nullopt;
    return std::make_pair(static_cast<int>(*index), g_PlcItems[static_cast<std::size_t>(*index)]);
  };
  QStringList failed;
  list::BatchProgress bar(count);
  if (!batch_.download) {
    if (g_DriveConnected.load() == 0) {
      Say(B(commtext::kConnectPlc));
      return {list::RunEnd::Closed, false, {}};
    }
    StartBar(view);
    std::vector<std::pair<int, QString>> staged;
    for (const QString& entry : batch_.entries) {
      if (stop.load()) return Stopped(view, failed);
      // Stays empty for an entry without a point, for a failed read and for a reply too short for
      // the data type, so all three end up in failed.
      std::optional<QString> text;
      if (const auto point = pointOf(entry)) {
        const comm::OpResult r = port_.read(point->first);
        if (r.ok())
          text = DecodePlcReply(r.payload(), point->second[_Struct_PLCARRAY::kDataType], batch_.modelCode);
        if (text) staged.emplace_back(point->first, *text);
      }
      if (!text) failed.append(entry);
      view.SetProgress(bar.Step());
    }
    // Catches a stop that came during the last read, before anything staged is stored.
    if (stop.load()) return Stopped(view, failed);
    {
      std::lock_guard lock(PlcItemsMutex());
      // The list may have become shorter since an index was looked up, so each one is checked
      // again.
      for (const auto& [index, text] : staged)
        if (index < static_cast<int>(g_PlcItems.size()))
          g_PlcItems[static_cast<std::size_t>(index)][_Struct_PLCARRAY::kCurrentValue] = text;
    }
    return list::EndRun(view, PlcUploadTexts(), std::move(failed), count, pause_);
  }
  for (const QString& entry : batch_.entries) {
    if (entry.isEmpty()) {
      Say(B("数据异常!", "Data exception!", "错误"));
      return {list::RunEnd::Halted, false, {}};
    }
  }
  StartBar(view);
  for (int k = 0; k < count; ++k) {
    if (stop.load()) return Stopped(view, failed);
    const QString& entry = batch_.entries[k];
    const auto point = pointOf(entry);
    if (!point) {
      failed.append(entry);
    } else if (const QString& access = point->second[_Struct_PLCARRAY::kAccess];
               access == u"只读" || access == u"Read-only") {
      // read-only points are passed over
    } else if (WriteSucceeded(port_.write(point->first))) {
      // A batch may carry fewer marks than entries; a missing one counts as -1.
      MarkWritten(k < static_cast<int>(batch_.marks.size()) ? batch_.marks[static_cast<std::size_t>(k)] : -1);
    } else {
      failed.append(entry);
    }
    view.SetProgress(bar.Step());
  }
  return list::EndRun(view, PlcDownloadTexts(), std::move(failed), count, pause_);
}

}  // namespace monitor
