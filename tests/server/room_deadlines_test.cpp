/*
 * Checks RoomDeadlines, a per-room deadline queue with a pollable descriptor. set adds or replaces
 * a room's deadline and cancel drops it. takeDue hands out one room whose deadline is at or before
 * the given time, and acknowledge is called after taking. The tests expect due rooms to come out
 * earliest first, each deadline only once, and the descriptor to turn readable only at the
 * earliest deadline, and again at once if a deadline is still due after acknowledgement.
 */
#include <gtest/gtest.h>
#include <poll.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "RoomDeadlines.h"

namespace duomaze {
namespace {

using namespace std::chrono_literals;

// A zero wait polls without blocking. The result is true only when poll reports the one descriptor
// ready, so a timeout (0) or an error (-1) both read as not readable.
bool readableWithin(const RoomDeadlines& deadlines, std::chrono::milliseconds wait) {
  pollfd watched{deadlines.descriptor(), POLLIN, 0};
  return ::poll(&watched, 1, static_cast<int>(wait.count())) == 1;
}

// Drains every room due at `now`, stopping at the first empty optional, so the result keeps the
// order takeDue hands rooms out in.
std::vector<std::string> allDue(RoomDeadlines& deadlines, ServerTime now) {
  std::vector<std::string> rooms;
  while (const auto room = deadlines.takeDue(now)) {
    rooms.push_back(*room);
  }
  return rooms;
}

TEST(RoomDeadlines, HandsOutDueRoomsEarliestFirstAndEachDeadlineOnce) {
  RoomDeadlines deadlines;
  // An hour ahead of the real clock, so only the times passed to takeDue decide what is due.
  const ServerTime base = ServerClock::now() + 1h;
  deadlines.set("CCCCCCCC", base + 30ms);
  deadlines.set("AAAAAAAA", base + 10ms);
  deadlines.set("BBBBBBBB", base + 20ms);
  deadlines.set("DDDDDDDD", base + 20ms);
  EXPECT_EQ(allDue(deadlines, base + 9ms), std::vector<std::string>{});
  // At base+20ms, A (10ms) and both 20ms rooms are due, with B before D. C at 30ms stays queued,
  // as the size of 1 below confirms.
  EXPECT_EQ(allDue(deadlines, base + 20ms),
            (std::vector<std::string>{"AAAAAAAA", "BBBBBBBB", "DDDDDDDD"}));
  EXPECT_EQ(allDue(deadlines, base + 20ms), std::vector<std::string>{});
  EXPECT_EQ(deadlines.size(), 1U);
  EXPECT_EQ(allDue(deadlines, base + 1s), std::vector<std::string>{"CCCCCCCC"});
}

TEST(RoomDeadlines, ANewDeadlineReplacesTheRoomsEarlierOneAndCancelRemovesIt) {
  RoomDeadlines deadlines;
  const ServerTime base = ServerClock::now() + 1h;
  deadlines.set("AAAAAAAA", base + 10ms);
  // The second set replaces the 10ms deadline, so nothing is due at 49ms even though the first
  // deadline had passed.
  deadlines.set("AAAAAAAA", base + 50ms);
  deadlines.set("BBBBBBBB", base + 20ms);
  deadlines.cancel("BBBBBBBB");
  // Cancelling a room that has no deadline is expected to change nothing.
  deadlines.cancel("ZZZZZZZZ");
  EXPECT_EQ(deadlines.size(), 1U);
  EXPECT_EQ(allDue(deadlines, base + 49ms), std::vector<std::string>{});
  EXPECT_EQ(allDue(deadlines, base + 50ms), std::vector<std::string>{"AAAAAAAA"});
}

TEST(RoomDeadlines, TheDescriptorWakesAtTheEarliestDeadlineAndNotBefore) {
  RoomDeadlines deadlines;
  ASSERT_GE(deadlines.descriptor(), 0);
  EXPECT_FALSE(readableWithin(deadlines, 0ms)) << "nothing armed";
  const ServerTime start = ServerClock::now();
  deadlines.set("LATER234", start + 1h);
  deadlines.set("SOON2345", start + 30ms);
  // Setting alone must not make the descriptor readable; it waits for the 30ms deadline, not the
  // hour.
  EXPECT_FALSE(readableWithin(deadlines, 0ms));
  ASSERT_TRUE(readableWithin(deadlines, 5000ms));
  EXPECT_GE(ServerClock::now(), start + 30ms) << "woke before the deadline";
  EXPECT_EQ(deadlines.takeDue(ServerClock::now()), "SOON2345");
  // After the due room is taken, acknowledge leaves the descriptor waiting for the next deadline,
  // an hour off.
  deadlines.acknowledge();
  EXPECT_FALSE(readableWithin(deadlines, 20ms)) << "the next deadline is an hour away";
  deadlines.cancel("LATER234");
  deadlines.acknowledge();
  EXPECT_FALSE(readableWithin(deadlines, 20ms)) << "nothing armed";
}

TEST(RoomDeadlines, ADeadlineLeftDueAfterTheAcknowledgementWakesAgainAtOnce) {
  RoomDeadlines deadlines;
  // Both deadlines are already in the past, so the descriptor should be readable at once.
  const ServerTime past = ServerClock::now() - 1s;
  deadlines.set("AAAAAAAA", past);
  deadlines.set("BBBBBBBB", past + 1ms);
  ASSERT_TRUE(readableWithin(deadlines, 1000ms));
  EXPECT_EQ(deadlines.takeDue(ServerClock::now()), "AAAAAAAA");
  deadlines.acknowledge();
  // Only A was taken, so B, still due, must make the descriptor readable again without waiting.
  EXPECT_TRUE(readableWithin(deadlines, 1000ms)) << "BBBBBBBB is still due";
}

}  // namespace
}  // namespace duomaze
