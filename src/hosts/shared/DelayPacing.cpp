#include "hosts/shared/DelayPacing.h"

namespace duomaze {

PacingClock::duration delayDuration(std::uint64_t steps) {
  using Duration = PacingClock::duration;
  // Far beyond any deadline anyone waits for, yet safe to add to the clock's current time.
  constexpr auto kLongest = Duration::max() / 4;
  constexpr std::uint64_t kStepTicks = std::chrono::duration_cast<Duration>(kDelayStep).count();
  if (steps > static_cast<std::uint64_t>(kLongest.count()) / kStepTicks) {
    return kLongest;
  }
  return Duration{static_cast<Duration::rep>(steps * kStepTicks)};
}

}  // namespace duomaze
