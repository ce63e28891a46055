#pragma once

#include <string>
#include <string_view>

namespace duomaze {

// A socket's URL (or its path) with room=CODE in its query, in place of any room= there: the
// room a connection belongs to, so that a proxy in front of several servers sends it to the one
// holding the room before any message is read. The servers themselves do not look at it.
[[nodiscard]] std::string urlNamingRoom(std::string_view url, std::string_view roomCode);

}  // namespace duomaze
