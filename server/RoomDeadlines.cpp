#include "RoomDeadlines.h"

#include <sys/timerfd.h>
#include <unistd.h>

#include <cstdint>

namespace duomaze {

namespace {

// The steady clock of libstdc++ on Linux reads CLOCK_MONOTONIC, the timer's clock.
timespec monotonicTime(ServerTime when) {
  const auto since = when.time_since_epoch();
  const auto seconds = std::chrono::floor<std::chrono::seconds>(since);
  timespec time{};
  time.tv_sec = static_cast<time_t>(seconds.count());
  time.tv_nsec = static_cast<long>(
      std::chrono::duration_cast<std::chrono::nanoseconds>(since - seconds).count());
  // A zero time would disarm the timer instead of firing it at once.
  if (time.tv_sec == 0 && time.tv_nsec == 0) {
    time.tv_nsec = 1;
  }
  return time;
}

}  // namespace

RoomDeadlines::RoomDeadlines()
    : descriptor_(timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC)) {}

RoomDeadlines::~RoomDeadlines() {
  if (descriptor_ >= 0) {
    ::close(descriptor_);
  }
}

void RoomDeadlines::set(const std::string& room, ServerTime when) {
  remove(room);
  byRoom_.emplace(room, when);
  byTime_.emplace(when, room);
  rearm();
}

void RoomDeadlines::cancel(const std::string& room) {
  remove(room);
  rearm();
}

void RoomDeadlines::remove(const std::string& room) {
  const auto found = byRoom_.find(room);
  if (found == byRoom_.end()) {
    return;
  }
  auto [first, last] = byTime_.equal_range(found->second);
  for (; first != last; ++first) {
    if (first->second == room) {
      byTime_.erase(first);
      break;
    }
  }
  byRoom_.erase(found);
}

std::optional<std::string> RoomDeadlines::takeDue(ServerTime now) {
  if (byTime_.empty() || byTime_.begin()->first > now) {
    return std::nullopt;
  }
  // The timer is armed again once, at acknowledge, not after every room served.
  serving_ = true;
  std::string room = byTime_.begin()->second;
  remove(room);
  return room;
}

void RoomDeadlines::acknowledge() {
  std::uint64_t expirations = 0;
  // Nothing to read is as good: a later rearm may have emptied it.
  [[maybe_unused]] const ssize_t got = ::read(descriptor_, &expirations, sizeof expirations);
  // Armed afresh, so that a deadline still due (or reached meanwhile) wakes the loop again.
  serving_ = false;
  armedFor_.reset();
  rearm();
}

void RoomDeadlines::rearm() {
  if (serving_ || descriptor_ < 0) {
    return;
  }
  // Rooms due within the same millisecond share a wakeup: thousands of rooms cost at most a
  // thousand wakeups a second, for at most a millisecond of lateness.
  const std::optional<ServerTime> wake =
      byTime_.empty()
          ? std::nullopt
          : std::optional<ServerTime>(ServerTime(std::chrono::ceil<std::chrono::milliseconds>(
                byTime_.begin()->first.time_since_epoch())));
  if (wake == armedFor_) {
    return;
  }
  itimerspec setting{};
  if (wake) {
    setting.it_value = monotonicTime(*wake);
  }
  timerfd_settime(descriptor_, TFD_TIMER_ABSTIME, &setting, nullptr);
  armedFor_ = wake;
}

}  // namespace duomaze
