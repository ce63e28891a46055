#pragma once

#include <chrono>
#include <optional>

#include "hosts/shared/DelayPacing.h"

namespace duomaze {

// How late the kernel may end a timed sleep of this process, instead of its default 50 µs: a
// delay of 3000 counting steps lasts only 300 µs.
inline constexpr std::chrono::microseconds kTimerSlack{5};

// Asks the kernel for kTimerSlack. The setting is the process's (its calling thread's, to be
// exact), and harmless to repeat.
void useFineTimerSlack();

// Sleeps until the monotonic clock (that of PacingClock) reaches the time, without spinning.
// Returns at once for a time that has passed.
void sleepUntil(PacingClock::time_point deadline);

// How far the game may fall behind its pace and still catch up.
inline constexpr std::chrono::milliseconds kCatchUpLimit{50};

// The deadlines of the game's delays. A delay ends one delay's length after the previous one
// ended, so that the time a pass spends drawing or showing its frame, and the lateness of a
// wake-up on a busy machine, come out of the next delays instead of adding to the passes.
// After a longer break (the first delay, the window held by the desktop) there is nothing to
// catch up: the delay then ends its length from now.
class DelaySchedule {
 public:
  [[nodiscard]] PacingClock::time_point deadlineFor(PacingClock::time_point now,
                                                    PacingClock::duration length);

 private:
  std::optional<PacingClock::time_point> lastDeadline_;
};

}  // namespace duomaze
