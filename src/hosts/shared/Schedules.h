#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

namespace duomaze {

using PacingClock = std::chrono::steady_clock;

// One counting step of the game's delay loop lasts this long, so that a speed value means the
// same pace on every machine: 1000000 steps make 0.1 s.
inline constexpr std::chrono::nanoseconds kDelayStep{100};

// How often the window shows the frame at most, and how often a long delay wakes to take the
// window's events (exposure, resizing, the close button).
inline constexpr std::chrono::nanoseconds kFrameInterval{16'666'667};

// The length of a delay of `steps` counting steps; beyond what the clock can hold it saturates.
[[nodiscard]] PacingClock::duration delayDuration(std::uint64_t steps);

// When the window shows the frame: as soon as it changed, or the window needs it, but no more
// often than once a display frame. A change made sooner waits for that frame, so that the
// window never shows a change later than one display frame after it was made.
class PresentSchedule {
 public:
  // Whether to show the frame now; `pending` says that it changed since it was last shown or
  // that the window needs repainting.
  [[nodiscard]] bool due(PacingClock::time_point now, bool pending) const {
    return pending && now >= earliest_;
  }
  void presented(PacingClock::time_point now) { earliest_ = now + kFrameInterval; }
  // When a pending frame can be shown.
  [[nodiscard]] PacingClock::time_point earliest() const { return earliest_; }

 private:
  PacingClock::time_point earliest_{};
};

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
