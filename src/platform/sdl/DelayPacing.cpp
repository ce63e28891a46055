/*
 * Converts delay-loop steps into clock time and chooses each move of a delay: sleep toward the
 * next frame or the spin margin, spin through the margin, and stop at the deadline.
 */
#include "platform/sdl/DelayPacing.h"

#include <algorithm>
#include <limits>

namespace duomaze {

PacingClock::duration delayDuration(std::uint64_t steps) {
  using Duration = PacingClock::duration;
  // Far beyond any deadline anyone waits for, yet safe to add to the clock's current time.
  constexpr auto kLongest = Duration::max() / 4;
  constexpr std::uint64_t kStepTicks = std::chrono::duration_cast<Duration>(kDelayStep).count();
  // Checking by division keeps steps * kStepTicks from overflowing. Larger counts get kLongest.
  if (steps > static_cast<std::uint64_t>(kLongest.count()) / kStepTicks) {
    return kLongest;
  }
  return Duration{static_cast<Duration::rep>(steps * kStepTicks)};
}

DelayMove nextDelayMove(PacingClock::time_point now, PacingClock::time_point deadline,
                        PacingClock::time_point nextFrame) {
  if (now >= deadline) {
    return {DelayMove::Kind::Done, deadline};
  }
  const PacingClock::time_point spinStart = deadline - kSpinMargin;
  if (now >= spinStart) {
    return {DelayMove::Kind::Spin, deadline};
  }
  return {DelayMove::Kind::Sleep, std::min(spinStart, nextFrame)};
}

}  // namespace duomaze
