#pragma once
// The oscilloscope's sample store: per channel one array of values and one
// of x pixels, 1,000,000 entries each (a smaller capacity may be asked for),
// allocated once when the store is made and never again. Index 0 is the start slot (the run's start point); sample
// n of a run sits at index n of all eight arrays, so Count() is also the
// highest index written.
//
// One thread writes (the run's worker, or the UI thread while no run is in
// progress); any thread may read. The writer fills an entry before it
// publishes the new count with a release store; a reader takes the count
// with an acquire load and reads only entries up to it. Operations marked
// "writer" must not run on two threads at once.
//
// Sweeps are laid out by sample index, never by comparing x positions: with
// S samples per sweep, sweep k holds indexes k*S .. k*S + S - 1, and the x of
// index i is left + (i mod S) * (right - left) / S.

#include "scope/core/ScopeFamily.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <span>

namespace scope {

inline constexpr int kStoreCapacity = 1'000'000;     // entries per array
inline constexpr int kMaxSampleCount = kStoreCapacity - 1;  // highest index

enum class AppendResult {
  Stored,      // stored; there is room for more
  StoredLast,  // stored into the last free entry: the store is now full
  Full,        // nothing stored: the store was full already
};

class SampleStore {
 public:
  // `capacity` entries per array (2 .. kStoreCapacity; the program's store
  // has kStoreCapacity).
  explicit SampleStore(int capacity = kStoreCapacity);
  SampleStore(const SampleStore&) = delete;
  SampleStore& operator=(const SampleStore&) = delete;

  // Reader side.
  int Count() const { return count_.load(std::memory_order_acquire); }
  // The highest index the store can hold (capacity - 1).
  int MaxCount() const { return maxCount_; }
  bool IsFull() const { return Count() >= maxCount_; }
  // Entries 0 .. Count() of a channel (0..3).
  std::span<const float> Values(int channel) const;
  std::span<const float> Xs(int channel) const;

  // Writer: an empty store (Count() 0) whose start slot holds `start` at x.
  void Reset(const std::array<float, kChannels>& start, float x);
  // Writer: replaces the start slot (the run's first sample sets it).
  void SetStart(const std::array<float, kChannels>& values, float x);
  // Writer: stores one sample at index Count() + 1 and publishes it. A
  // channel outside `mask` (bit k = channel k) gets value 0; x is written
  // for every channel.
  AppendResult Append(const std::array<float, kChannels>& values, float x, uint8_t mask = 0x0F);
  // Writer: stores n samples at once (a capture batch): values[k][i] and
  // xs[i]; as many as fit, published together. StoredLast when the batch
  // filled the store (even if part of it did not fit), Full when nothing fit.
  AppendResult AppendBatch(const std::array<std::span<const float>, kChannels>& values, std::span<const float> xs,
                           uint8_t mask = 0x0F);
  // Writer: sets every entry of a channel to 0 (the count stays).
  void ClearChannel(int channel);
  // Writer: lays out the x of every entry 0 .. Count() for `samplesPerSweep`
  // samples per sweep between left and right; returns the index of the last
  // sweep (the number of completed sweeps).
  int Relayout(int samplesPerSweep, float left, float right);
  // Writer: fills the store from records (a loaded file): count n (0 ..
  // MaxCount(), a larger n is cut to it), then `fill(i, values, xs)` for
  // i = 0 .. n.
  template <typename Fill>
  void Assign(int n, Fill&& fill) {
    if (n > maxCount_) n = maxCount_;
    count_.store(0, std::memory_order_release);
    for (int i = 0; i <= n; ++i) {
      std::array<float, kChannels> v{}, x{};
      fill(i, v, x);
      for (int k = 0; k < kChannels; ++k) {
        values_[k][static_cast<std::size_t>(i)] = v[static_cast<std::size_t>(k)];
        xs_[k][static_cast<std::size_t>(i)] = x[static_cast<std::size_t>(k)];
      }
    }
    count_.store(n, std::memory_order_release);
  }

 private:
  std::array<std::unique_ptr<float[]>, kChannels> values_;
  std::array<std::unique_ptr<float[]>, kChannels> xs_;
  int maxCount_ = kMaxSampleCount;
  std::atomic<int> count_{0};
};

// Sweeps by index.
struct SweepLayout {
  int samplesPerSweep = 1;  // S, at least 1
  float left = 62.0f;
  float right = 814.0f;

  float Step() const { return (right - left) / static_cast<float>(samplesPerSweep); }
  int SweepOf(int index) const { return index / samplesPerSweep; }
  int FirstIndex(int sweep) const { return sweep * samplesPerSweep; }
  float XOf(int index) const { return left + static_cast<float>(index % samplesPerSweep) * Step(); }
  // Index of the last sweep of a store holding `count` samples.
  int LastSweep(int count) const { return count / samplesPerSweep; }
  // Indexes of sweep `sweep` present in a store of `count` samples: first ..
  // last; false when the sweep is beyond the store (or negative).
  bool Range(int sweep, int count, int& first, int& last) const;
};

SweepLayout LayoutFor(int timeGainIndex, bool captureMode, float left = 62.0f, float right = 814.0f);

}  // namespace scope
