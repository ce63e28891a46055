#pragma once

#include <map>
#include <optional>
#include <string>

#include "net/Lobby.h"

namespace duomaze {

// The rooms' timers on one timerfd: each room has at most one deadline, an absolute time of the
// steady clock, and the descriptor becomes readable when the earliest is reached, rounded up to
// the millisecond so that rooms due close together share a wakeup. The kernel wakes the event
// loop then, with nothing counted in between: a pass closes never early, less than a
// millisecond late on an idle server, and nothing drifts.
class RoomDeadlines {
 public:
  RoomDeadlines();
  ~RoomDeadlines();
  RoomDeadlines(const RoomDeadlines&) = delete;
  RoomDeadlines& operator=(const RoomDeadlines&) = delete;
  RoomDeadlines(RoomDeadlines&&) = delete;
  RoomDeadlines& operator=(RoomDeadlines&&) = delete;

  // -1 when the system gave no timer.
  [[nodiscard]] int descriptor() const { return descriptor_; }

  // Replaces the room's deadline.
  void set(const std::string& room, ServerTime when);
  void cancel(const std::string& room);
  // The room whose deadline is earliest, if that is not after `now`; its deadline is spent.
  // From the first room taken until acknowledge, the timer is left as it is: one system call
  // for the whole wakeup, not two for every room served.
  [[nodiscard]] std::optional<std::string> takeDue(ServerTime now);
  // Empties the descriptor after it became readable, and arms it for the earliest deadline
  // left, at once if that has passed.
  void acknowledge();
  [[nodiscard]] std::size_t size() const { return byRoom_.size(); }
  // The earliest deadline of any room: the one takeDue hands out next.
  [[nodiscard]] std::optional<ServerTime> earliest() const {
    return byTime_.empty() ? std::nullopt : std::optional<ServerTime>(byTime_.begin()->first);
  }

 private:
  void rearm();
  void remove(const std::string& room);

  int descriptor_ = -1;
  std::map<std::string, ServerTime> byRoom_;
  std::multimap<ServerTime, std::string> byTime_;
  std::optional<ServerTime> armedFor_;
  bool serving_ = false;
};

}  // namespace duomaze
