/*
 * Keeps the samples of a run in fixed arrays and publishes them to readers through one atomic
 * count. Append and AppendBatch fill entries past the count and then raise it, so a reader that
 * takes Count() first finds those entries finished. SetStart, ClearChannel and Relayout rewrite
 * entries in place and leave the count alone. SweepLayout does the index arithmetic that groups
 * the samples into sweeps.
 */
#include "scope/core/SampleStore.h"

#include <algorithm>

namespace scope {

// One entry is the start slot, so a capacity of 4 takes 3 samples; a request below 2 becomes 2.
// make_unique zeroes the arrays.
SampleStore::SampleStore(int capacity) : maxCount_(std::clamp(capacity, 2, kStoreCapacity) - 1) {
  const auto n = static_cast<std::size_t>(maxCount_) + 1;
  for (int k = 0; k < kChannels; ++k) {
    values_[k] = std::make_unique<float[]>(n);
    xs_[k] = std::make_unique<float[]>(n);
  }
}

std::span<const float> SampleStore::Values(int channel) const {
  return {values_[static_cast<std::size_t>(channel)].get(), static_cast<std::size_t>(Count()) + 1};
}

std::span<const float> SampleStore::Xs(int channel) const {
  return {xs_[static_cast<std::size_t>(channel)].get(), static_cast<std::size_t>(Count()) + 1};
}

void SampleStore::Reset(const std::array<float, kChannels>& start, float x) {
  count_.store(0, std::memory_order_release);
  SetStart(start, x);
}

void SampleStore::SetStart(const std::array<float, kChannels>& values, float x) {
  for (int k = 0; k < kChannels; ++k) {
    values_[k][0] = values[static_cast<std::size_t>(k)];
    xs_[k][0] = x;
  }
}

AppendResult SampleStore::Append(const std::array<float, kChannels>& values, float x, uint8_t mask) {
  // Relaxed is enough here, as only the writer changes the count.
  const int n = count_.load(std::memory_order_relaxed);
  if (n >= maxCount_) return AppendResult::Full;
  const auto at = static_cast<std::size_t>(n) + 1;
  for (int k = 0; k < kChannels; ++k) {
    const bool on = (mask >> k) & 1;
    values_[k][at] = on ? values[static_cast<std::size_t>(k)] : 0.0f;
    xs_[k][at] = x;
  }
  count_.store(n + 1, std::memory_order_release);
  return n + 1 >= maxCount_ ? AppendResult::StoredLast : AppendResult::Stored;
}

AppendResult SampleStore::AppendBatch(const std::array<std::span<const float>, kChannels>& values,
                                      std::span<const float> xs, uint8_t mask) {
  const int n = count_.load(std::memory_order_relaxed);
  if (n >= maxCount_) return AppendResult::Full;
  std::size_t len = xs.size();
  // Only channels in the mask limit the length, so a channel outside it may pass an empty span.
  for (int k = 0; k < kChannels; ++k)
    if ((mask >> k) & 1) len = std::min(len, values[static_cast<std::size_t>(k)].size());
  const std::size_t room = static_cast<std::size_t>(maxCount_ - n);
  const std::size_t take = std::min(len, room);
  for (std::size_t i = 0; i < take; ++i) {
    const std::size_t at = static_cast<std::size_t>(n) + 1 + i;
    for (int k = 0; k < kChannels; ++k) {
      const bool on = (mask >> k) & 1;
      values_[k][at] = on ? values[static_cast<std::size_t>(k)][i] : 0.0f;
      xs_[k][at] = xs[i];
    }
  }
  const int now = n + static_cast<int>(take);
  count_.store(now, std::memory_order_release);
  // With room for 2 and a batch of 5, two are stored and the result is StoredLast; an empty batch
  // gives Stored.
  return now >= maxCount_ ? AppendResult::StoredLast : AppendResult::Stored;
}

void SampleStore::ClearChannel(int channel) {
  const auto n = static_cast<std::size_t>(Count()) + 1;
  std::fill_n(values_[static_cast<std::size_t>(channel)].get(), n, 0.0f);
  std::fill_n(xs_[static_cast<std::size_t>(channel)].get(), n, 0.0f);
}

int SampleStore::Relayout(int samplesPerSweep, float left, float right) {
  // At least 1, because XOf and LastSweep divide by it. With 200 samples between 62 and 814, index
  // 250 lands at 62 + 50 * 3.76 = 250.
  const SweepLayout layout{std::max(1, samplesPerSweep), left, right};
  const int n = Count();
  for (int i = 0; i <= n; ++i) {
    const float x = layout.XOf(i);
    for (int k = 0; k < kChannels; ++k) xs_[k][static_cast<std::size_t>(i)] = x;
  }
  return layout.LastSweep(n);
}

bool SweepLayout::Range(int sweep, int count, int& first, int& last) const {
  if (sweep < 0 || sweep > LastSweep(count)) return false;
  first = FirstIndex(sweep);
  // The last sweep may be partial: with 450 samples and 200 per sweep, sweep 2 holds 400..450.
  last = std::min(count, first + samplesPerSweep - 1);
  return true;
}

SweepLayout LayoutFor(int timeGainIndex, bool captureMode, float left, float right) {
  return SweepLayout{SamplesPerSweep(timeGainIndex, captureMode), left, right};
}

}  // namespace scope

