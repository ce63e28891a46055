#include "hosts/posix/DeadlineSleep.h"

#include <sys/prctl.h>

#include <cerrno>
#include <ctime>

namespace duomaze {

void useFineTimerSlack() {
  // A failure leaves the default slack, which only makes short delays less even.
  static_cast<void>(prctl(PR_SET_TIMERSLACK,
                          static_cast<unsigned long>(std::chrono::nanoseconds(kTimerSlack).count()),
                          0, 0, 0));
}

void sleepUntil(PacingClock::time_point deadline) {
  // The steady clock of the C++ library is CLOCK_MONOTONIC on Linux; an absolute deadline on
  // it does not drift by the time between reading the clock and falling asleep.
  const auto sinceEpoch = deadline.time_since_epoch();
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(sinceEpoch);
  timespec until{};
  until.tv_sec = static_cast<time_t>(seconds.count());
  until.tv_nsec = static_cast<long>(
      std::chrono::duration_cast<std::chrono::nanoseconds>(sinceEpoch - seconds).count());
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
  }
}

}  // namespace duomaze
