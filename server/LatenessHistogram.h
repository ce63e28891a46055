#pragma once

#include <array>
#include <chrono>
#include <cstdint>

namespace duomaze {

// How late the rooms' timers were served: from a room's deadline to the moment its pass went
// into the connections' queues, which takes in every room served before it on the same
// wakeup. Counted in fixed buckets, as Prometheus histograms are, with the largest seen.
class LatenessHistogram {
 public:
  // The upper bounds of the buckets, in microseconds; a last one takes everything later.
  static constexpr std::array<std::int64_t, 15> kBoundsMicroseconds{
      100,   250,   500,   1000,  2000,   3000,   5000,   7500,
      10000, 15000, 25000, 50000, 100000, 250000, 1000000};

  // A lateness below zero (a timer served early) counts as none.
  void record(std::chrono::nanoseconds lateness);

  // Those within each bound, not cumulative; the last is those beyond every bound.
  [[nodiscard]] const std::array<std::uint64_t, kBoundsMicroseconds.size() + 1>& buckets() const {
    return buckets_;
  }
  [[nodiscard]] std::uint64_t count() const { return count_; }
  [[nodiscard]] std::chrono::nanoseconds sum() const { return sum_; }
  [[nodiscard]] std::chrono::nanoseconds largest() const { return largest_; }

 private:
  std::array<std::uint64_t, kBoundsMicroseconds.size() + 1> buckets_{};
  std::uint64_t count_ = 0;
  std::chrono::nanoseconds sum_{0};
  std::chrono::nanoseconds largest_{0};
};

}  // namespace duomaze
