/*
 * Files one timer's lateness in its bucket and updates the count, sum and largest.
 */
#include "LatenessHistogram.h"

#include <algorithm>

namespace duomaze {

void LatenessHistogram::record(std::chrono::nanoseconds lateness) {
  lateness = std::max(lateness, std::chrono::nanoseconds(0));
  const auto micros = std::chrono::ceil<std::chrono::microseconds>(lateness).count();
  // After rounding up to whole µs, lower_bound picks the first bound at or above: 100 µs goes in
  // bucket 0, 101 µs in bucket 1, and anything over 1000000 in the last.
  const auto bound =
      std::lower_bound(kBoundsMicroseconds.begin(), kBoundsMicroseconds.end(), micros);
  ++buckets_.at(static_cast<std::size_t>(bound - kBoundsMicroseconds.begin()));
  ++count_;
  sum_ += lateness;
  largest_ = std::max(largest_, lateness);
}

}  // namespace duomaze
