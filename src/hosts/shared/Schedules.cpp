#include "hosts/shared/Schedules.h"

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

PacingClock::time_point DelaySchedule::deadlineFor(PacingClock::time_point now,
                                                   PacingClock::duration length) {
  PacingClock::time_point deadline = now + length;
  if (length > PacingClock::duration::zero() && lastDeadline_ &&
      now - *lastDeadline_ <= length + kCatchUpLimit) {
    deadline = *lastDeadline_ + length;
  }
  lastDeadline_ = deadline;
  return deadline;
}

}  // namespace duomaze
