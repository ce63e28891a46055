#pragma once

#include <chrono>

#include "hosts/shared/Schedules.h"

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

}  // namespace duomaze
