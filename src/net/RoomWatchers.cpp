// The watchers of a room: a watcher catches up at once with what the seats got so far, so that
// its game, run without pause or drawing, reaches the pass the room is at, then follows live.
#include <algorithm>

#include "net/Room.h"

namespace duomaze {

void Room::watch(ConnectionId connection, ServerTime now) {
  watchers_.push_back(connection);
  out_.send(connection, formatMessage({"watching", {setup_.code}}));
  for (const std::string& line : lines_) {
    out_.send(connection, formatMessage({"line", line.empty() ? std::vector<std::string>{}
                                                              : std::vector{escapeLine(line)}}));
  }
  note("watched by connection " + std::to_string(connection) + " from pass " +
       std::to_string(lastClosed_ + 1));
  if (!started()) {
    return;
  }
  // A watcher sends no hashes: the pass it is asked for them from says nothing.
  out_.send(connection, startMessage(1));
  sendPassesFrom(connection, 1);
  if (phase_ == Phase::Held) {
    out_.send(connection, "pause " + pauseText_);
  } else if (phase_ == Phase::Countdown) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(resumeAt_ - now).count();
    out_.send(connection, "resume " + std::to_string(std::max<std::int64_t>(left, 0)));
  }
}

void Room::unwatch(ConnectionId connection) {
  std::erase(watchers_, connection);
}

}  // namespace duomaze
