#pragma once

#include <chrono>
#include <cstddef>
#include <deque>

#include "net/Lobby.h"

namespace duomaze {

// At most `limit` events in any window of `span`: the times of the events taken within the
// last span, oldest first.
class RateWindow {
 public:
  // Takes an event at `now` when the window has room for it.
  bool take(std::size_t limit, ServerClock::duration span, ServerTime now) {
    forget(span, now);
    if (times_.size() >= limit) {
      return false;
    }
    times_.push_back(now);
    return true;
  }
  // Whether no event fell within the last span.
  [[nodiscard]] bool idle(ServerClock::duration span, ServerTime now) const {
    return times_.empty() || times_.back() <= now - span;
  }

 private:
  void forget(ServerClock::duration span, ServerTime now) {
    while (!times_.empty() && times_.front() <= now - span) {
      times_.pop_front();
    }
  }

  std::deque<ServerTime> times_;
};

}  // namespace duomaze
