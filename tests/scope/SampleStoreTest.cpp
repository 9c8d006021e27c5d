#include "scope/core/SampleStore.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace scope;

namespace {

// One store for the whole program: it is 32 MB.
SampleStore& Store() {
  static SampleStore store;
  return store;
}

std::array<float, 4> Four(float v) { return {v, v + 0.25f, v + 0.5f, v + 0.75f}; }

TEST(SampleStore, AppendStoresAtTheNextIndexAndMasksHiddenChannels) {
  SampleStore& s = Store();
  s.Reset({1, 2, 3, 4}, 62.0f);
  EXPECT_EQ(s.Count(), 0);
  EXPECT_EQ(s.Values(2)[0], 3.0f);
  EXPECT_EQ(s.Append({10, 20, 30, 40}, 63.0f), AppendResult::Stored);
  EXPECT_EQ(s.Append({11, 21, 31, 41}, 64.0f, 0b0101), AppendResult::Stored);
  ASSERT_EQ(s.Count(), 2);
  ASSERT_EQ(s.Values(0).size(), 3u);
  EXPECT_EQ(s.Values(0)[1], 10.0f);
  EXPECT_EQ(s.Values(3)[1], 40.0f);
  EXPECT_EQ(s.Values(0)[2], 11.0f);
  EXPECT_EQ(s.Values(1)[2], 0.0f);  // hidden
  EXPECT_EQ(s.Values(2)[2], 31.0f);
  EXPECT_EQ(s.Values(3)[2], 0.0f);  // hidden
  for (int k = 0; k < 4; ++k) EXPECT_EQ(s.Xs(k)[2], 64.0f);
  s.ClearChannel(2);
  EXPECT_EQ(s.Count(), 2);
  for (float v : s.Values(2)) EXPECT_EQ(v, 0.0f);
  for (float x : s.Xs(2)) EXPECT_EQ(x, 0.0f);
  EXPECT_EQ(s.Values(0)[2], 11.0f);
}

TEST(SampleStore, AFullStoreRefusesFurtherSamples) {
  SampleStore& s = Store();
  s.Reset(Four(0), 62.0f);
  AppendResult r = AppendResult::Stored;
  int stored = 0;
  while (r == AppendResult::Stored) {
    r = s.Append(Four(static_cast<float>(stored + 1)), 62.0f);
    ++stored;
  }
  EXPECT_EQ(r, AppendResult::StoredLast);
  EXPECT_EQ(stored, kMaxSampleCount);
  EXPECT_EQ(s.Count(), 999'999);
  EXPECT_TRUE(s.IsFull());
  EXPECT_EQ(s.Values(1).back(), 999'999.25f);
  EXPECT_EQ(s.Append(Four(-1), 62.0f), AppendResult::Full);
  EXPECT_EQ(s.Count(), 999'999);
  EXPECT_EQ(s.Values(1).back(), 999'999.25f);
}

TEST(SampleStore, BatchesStoreWhatFitsAndReportTheFullStore) {
  SampleStore& s = Store();
  s.Reset(Four(0), 62.0f);
  std::vector<float> a(20), b(20), xs(20);
  for (int i = 0; i < 20; ++i) {
    a[i] = static_cast<float>(i);
    b[i] = static_cast<float>(-i);
    xs[i] = 62.0f + static_cast<float>(i);
  }
  const std::array<std::span<const float>, 4> batch = {a, b, a, b};
  EXPECT_EQ(s.AppendBatch(batch, xs), AppendResult::Stored);
  EXPECT_EQ(s.Count(), 20);
  EXPECT_EQ(s.Values(1)[20], -19.0f);
  EXPECT_EQ(s.Xs(3)[5], 66.0f);

  // Fill up to five entries short of the end, then a batch of 20.
  s.Assign(kMaxSampleCount - 5, [](int, auto& v, auto& x) {
    v = Four(1);
    x = {62, 62, 62, 62};
  });
  EXPECT_EQ(s.AppendBatch(batch, xs), AppendResult::StoredLast);
  EXPECT_EQ(s.Count(), kMaxSampleCount);
  EXPECT_EQ(s.Values(0).back(), 4.0f);  // the fifth of the batch
  EXPECT_EQ(s.AppendBatch(batch, xs), AppendResult::Full);
  EXPECT_EQ(s.Count(), kMaxSampleCount);
}

// A reader on another thread sees every published entry complete: the entry
// at the count it read holds that index's values in all four channels.
TEST(SampleStore, ReadersSeeOnlyCompleteSamples) {
  SampleStore& s = Store();
  // The start slot follows the samples' rule too (x 0), so a reader that
  // runs before the first Append finds it as complete as any other.
  s.Reset(Four(0), 0.0f);
  constexpr int kSamples = 200'000;
  std::atomic<bool> bad{false};
  std::thread reader([&] {
    int seen = 0;
    while (seen < kSamples) {
      const int n = s.Count();
      if (n < seen) bad = true;
      seen = n;
      const float want = static_cast<float>(n);
      for (int k = 0; k < 4; ++k)
        if (s.Values(k)[static_cast<std::size_t>(n)] != want + 0.25f * static_cast<float>(k) ||
            s.Xs(k)[static_cast<std::size_t>(n)] != want)
          bad = true;
    }
  });
  for (int i = 1; i <= kSamples; ++i) s.Append(Four(static_cast<float>(i)), static_cast<float>(i));
  reader.join();
  EXPECT_FALSE(bad.load());
}

TEST(SampleStore, SweepsFollowTheSampleIndex) {
  // For every time gain and mode: each sweep starts at x = left, its x grow
  // and stay left of the right edge, and holds exactly S samples.
  for (int mode = 0; mode < 2; ++mode) {
    for (int g = 0; g < kTimeGainCount; ++g) {
      const SweepLayout layout = LayoutFor(g, mode == 1);
      const int S = layout.samplesPerSweep;
      const int n = 3 * S + S / 3;
      SampleStore& s = Store();
      s.Reset(Four(0), 0.0f);
      s.Assign(n, [](int, auto& v, auto& x) {
        v = Four(0);
        x = {0, 0, 0, 0};
      });
      EXPECT_EQ(s.Relayout(S, layout.left, layout.right), 3);
      const auto xs = s.Xs(1);
      int starts = 0;
      for (int i = 0; i <= n; ++i) {
        if (i % S == 0) {
          EXPECT_EQ(xs[i], layout.left);
          ++starts;
        } else {
          ASSERT_GT(xs[i], xs[i - 1]) << "gain " << g << " index " << i;
        }
        ASSERT_LT(xs[i], layout.right);
      }
      EXPECT_EQ(starts, layout.LastSweep(n) + 1);
      int first = 0, last = 0;
      ASSERT_TRUE(layout.Range(2, n, first, last));
      EXPECT_EQ(first, 2 * S);
      EXPECT_EQ(last, 3 * S - 1);
      ASSERT_TRUE(layout.Range(3, n, first, last));
      EXPECT_EQ(last, n);
      EXPECT_FALSE(layout.Range(4, n, first, last));
      EXPECT_FALSE(layout.Range(-1, n, first, last));
    }
  }
}

TEST(SampleStore, SamplesPerSweepByGainAndMode) {
  const int capture[] = {100, 250, 500, 1000, 2500, 5000, 10000};
  for (int g = 0; g < kTimeGainCount; ++g) {
    EXPECT_EQ(SamplesPerSweep(g, true), capture[g]);
    EXPECT_EQ(SamplesPerSweep(g, false), capture[g] / 5);
  }
  EXPECT_EQ(SamplesPerSweep(9, false), 2000);
  EXPECT_EQ(SamplesPerSweep(-1, true), 100);
}

}  // namespace
