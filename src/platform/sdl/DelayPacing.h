#pragma once

#include <chrono>
#include <cstdint>

namespace duomaze {

using PacingClock = std::chrono::steady_clock;

// One counting step of the game's delay loop lasts this long, so that a speed value means the
// same pace on every machine: 1000000 steps make 0.1 s.
inline constexpr std::chrono::nanoseconds kDelayStep{100};

// How often the window shows the frame at most.
inline constexpr std::chrono::nanoseconds kFrameInterval{16'666'667};

// A sleep ends up to a few tenths of a millisecond late; the last part of a delay is spun so
// that the delay still ends on time.
inline constexpr std::chrono::microseconds kSpinMargin{500};

// The length of a delay of `steps` counting steps; beyond what the clock can hold it saturates.
[[nodiscard]] PacingClock::duration delayDuration(std::uint64_t steps);

// What a delay does next.
struct DelayMove {
  enum class Kind { Done, Sleep, Spin };
  Kind kind = Kind::Done;
  PacingClock::time_point until{};
  friend bool operator==(const DelayMove&, const DelayMove&) = default;
};

// Sleeps until the next frame is due or until the spin margin before the deadline, whichever
// is sooner; spins through the margin.
[[nodiscard]] DelayMove nextDelayMove(PacingClock::time_point now, PacingClock::time_point deadline,
                                      PacingClock::time_point nextFrame);

}  // namespace duomaze
