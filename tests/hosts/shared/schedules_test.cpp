#include "hosts/shared/Schedules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

#include "hosts/posix/DeadlineSleep.h"

namespace duomaze {
namespace {

using std::chrono::milliseconds;
using std::chrono::nanoseconds;

TEST(DelayPacingTest, EachStepLasts100Nanoseconds) {
  EXPECT_EQ(delayDuration(0), nanoseconds{0});
  EXPECT_EQ(delayDuration(1), nanoseconds{100});
  EXPECT_EQ(delayDuration(300000), milliseconds{30});
  EXPECT_EQ(delayDuration(1000000), milliseconds{100});
  EXPECT_EQ(delayDuration(16777216), nanoseconds{1677721600});
}

TEST(DelayPacingTest, HugeDelaysSaturateWithoutOverflow) {
  const PacingClock::duration longest = delayDuration(std::numeric_limits<std::uint64_t>::max());
  EXPECT_GT(longest, std::chrono::hours{24 * 365 * 50});
  EXPECT_EQ(delayDuration(std::numeric_limits<std::uint64_t>::max() / 2), longest);
  const PacingClock::time_point now = PacingClock::now();
  EXPECT_GT(now + longest, now);
}

// A key pressed during a pass's delay reaches the game when the next pass polls; what that pass
// draws is shown at once, or when the display frame after the last shown one is due: never
// more than one display frame after the drawing. Checked on a clock of its own over passes of
// several lengths, with changes at every point of a frame interval.
TEST(PresentScheduleTest, AChangeIsShownWithinOneDisplayFrame) {
  for (const auto pass : {std::chrono::microseconds{300}, std::chrono::microseconds{9000},
                          std::chrono::microseconds{30000}, std::chrono::microseconds{100000}}) {
    PresentSchedule schedule;
    PacingClock::time_point now{milliseconds{1000}};
    PacingClock::duration worst{};
    for (int i = 0; i < 200; ++i) {
      const PacingClock::time_point changed = now;  // the pass drew
      // The host looks at the start of the delay, then whenever its pending frame is due.
      PacingClock::time_point look = now;
      if (!schedule.due(look, true)) {
        look = schedule.earliest();
      }
      ASSERT_TRUE(schedule.due(look, true));
      schedule.presented(look);
      worst = std::max(worst, look - changed);
      now = std::max(changed + pass, look);  // the next pass draws after the delay
    }
    EXPECT_LE(worst, kFrameInterval) << pass.count();
  }
}

TEST(PresentScheduleTest, NothingPendingIsNeverDueAndShowsAreAFrameApart) {
  PresentSchedule schedule;
  const PacingClock::time_point start{milliseconds{1000}};
  EXPECT_FALSE(schedule.due(start, false));
  EXPECT_TRUE(schedule.due(start, true));
  schedule.presented(start);
  EXPECT_FALSE(schedule.due(start + milliseconds{16}, true));
  EXPECT_EQ(schedule.earliest(), start + kFrameInterval);
  EXPECT_TRUE(schedule.due(start + kFrameInterval, true));
}

}  // namespace
}  // namespace duomaze

namespace duomaze {
namespace {

using std::chrono::microseconds;
using std::chrono::milliseconds;

// Delays of 100 ms with the work of a pass between them: each delay ends 100 ms after the
// previous one, whatever the work and the late wake-ups took, up to the catch-up limit.
TEST(DelayScheduleTest, DeadlinesFollowOneAnotherByTheDelaysLength) {
  const PacingClock::time_point start{milliseconds{5000}};
  const milliseconds length{100};
  DelaySchedule schedule;
  struct Step {
    milliseconds beganAfterStart;  // when the pass asks for its delay
    milliseconds endsAfterStart;   // the deadline it gets
  };
  const Step steps[] = {
      {milliseconds{0}, milliseconds{100}},     // the first delay: from now
      {milliseconds{103}, milliseconds{200}},   // 3 ms of drawing and waking taken out
      {milliseconds{200}, milliseconds{300}},   // on time
      {milliseconds{399}, milliseconds{400}},   // 99 ms late: still caught up
      {milliseconds{520}, milliseconds{500}},   // behind by 20 ms: due at once
      {milliseconds{530}, milliseconds{600}},   // and on pace again
      {milliseconds{900}, milliseconds{1000}},  // a break beyond the limit: from now
      {milliseconds{1010}, milliseconds{1100}},
  };
  for (const Step& step : steps) {
    EXPECT_EQ(schedule.deadlineFor(start + step.beganAfterStart, length),
              start + step.endsAfterStart)
        << step.beganAfterStart.count();
  }
}

TEST(DelayScheduleTest, AnEmptyDelayEndsNow) {
  const PacingClock::time_point start{milliseconds{5000}};
  DelaySchedule schedule;
  EXPECT_EQ(schedule.deadlineFor(start, PacingClock::duration{0}), start);
  EXPECT_EQ(schedule.deadlineFor(start + milliseconds{7}, PacingClock::duration{0}),
            start + milliseconds{7});
  EXPECT_EQ(schedule.deadlineFor(start + milliseconds{90}, microseconds{300}),
            start + milliseconds{90} + microseconds{300});
}

TEST(DelayScheduleTest, SaturatedDelaysDoNotOverflowTheClock) {
  const PacingClock::time_point now = PacingClock::now();
  const PacingClock::duration longest = delayDuration(std::numeric_limits<std::uint64_t>::max());
  DelaySchedule schedule;
  EXPECT_GT(schedule.deadlineFor(now, longest), now);
}

// What the sleep promises, not how well it keeps time (the pacing benchmark measures that).
TEST(SleepUntilTest, ReturnsNotBeforeTheDeadlineAndAtOnceForAPastOne) {
  useFineTimerSlack();
  const PacingClock::time_point deadline = PacingClock::now() + milliseconds{2};
  sleepUntil(deadline);
  EXPECT_GE(PacingClock::now(), deadline);
  const PacingClock::time_point before = PacingClock::now();
  sleepUntil(before - milliseconds{50});
  EXPECT_LT(PacingClock::now() - before, milliseconds{50});
}

}  // namespace
}  // namespace duomaze
