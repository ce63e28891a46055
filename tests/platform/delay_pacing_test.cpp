/*
 * Checks the pacing helpers. delayDuration turns a delay count into clock time at 100 ns per step
 * and saturates for huge counts. nextDelayMove decides for one moment whether to sleep, spin or
 * stop. A sleep ends at the next frame or at kSpinMargin before the deadline, whichever comes
 * first.
 */
#include <gtest/gtest.h>

#include <limits>

#include "platform/sdl/DelayPacing.h"

namespace duomaze {
namespace {

using std::chrono::milliseconds;
using std::chrono::nanoseconds;

TEST(DelayPacingTest, EachStepLasts100Nanoseconds) {
  EXPECT_EQ(delayDuration(0), nanoseconds{0});
  EXPECT_EQ(delayDuration(1), nanoseconds{100});
  EXPECT_EQ(delayDuration(300000), milliseconds{30});
  EXPECT_EQ(delayDuration(1000000), milliseconds{100});
  // 16777216 steps times 100 ns gives 1,677,721,600 ns, about 1.68 seconds.
  EXPECT_EQ(delayDuration(16777216), nanoseconds{1677721600});
}

TEST(DelayPacingTest, HugeDelaysSaturateWithoutOverflow) {
  const PacingClock::duration longest = delayDuration(std::numeric_limits<std::uint64_t>::max());
  EXPECT_GT(longest, std::chrono::hours{24 * 365 * 50});
  // Half the largest count already gives the saturated value, so the cap is reached well before
  // the multiplication could overflow.
  EXPECT_EQ(delayDuration(std::numeric_limits<std::uint64_t>::max() / 2), longest);
  const PacingClock::time_point now = PacingClock::now();
  // Adding the longest delay to the current time must still move forward, so the cap leaves room
  // in the clock's range.
  EXPECT_GT(now + longest, now);
}

TEST(DelayPacingTest, SleepsToTheNextFrameOrTheSpinMarginThenSpins) {
  const PacingClock::time_point start{milliseconds{1000}};
  const PacingClock::time_point deadline = start + milliseconds{100};
  const PacingClock::time_point nextFrame = start + milliseconds{16};
  EXPECT_EQ(nextDelayMove(start, deadline, nextFrame),
            (DelayMove{DelayMove::Kind::Sleep, nextFrame}));
  // At 95 ms in, the frame is due at 112 ms and the deadline is at 100 ms, so the sleep ends at
  // the deadline minus kSpinMargin, which is the earlier of the two.
  EXPECT_EQ(nextDelayMove(start + milliseconds{95}, deadline, start + milliseconds{112}),
            (DelayMove{DelayMove::Kind::Sleep, deadline - kSpinMargin}));
  // A frame that is already due: no sleep, the window is served first.
  EXPECT_EQ(nextDelayMove(start + milliseconds{20}, deadline, nextFrame),
            (DelayMove{DelayMove::Kind::Sleep, nextFrame}));
  EXPECT_EQ(nextDelayMove(deadline - kSpinMargin, deadline, nextFrame).kind, DelayMove::Kind::Spin);
  EXPECT_EQ(nextDelayMove(deadline, deadline, nextFrame).kind, DelayMove::Kind::Done);
  EXPECT_EQ(nextDelayMove(start, start, nextFrame).kind, DelayMove::Kind::Done);
}

TEST(DelayPacingTest, ShortDelaysOnlySpin) {
  const PacingClock::time_point start{milliseconds{1000}};
  // A delay of 1000 steps is 100 microseconds, short enough that Spin is chosen even though a
  // frame is due at that very moment.
  EXPECT_EQ(nextDelayMove(start, start + delayDuration(1000), start).kind, DelayMove::Kind::Spin);
}

}  // namespace
}  // namespace duomaze
