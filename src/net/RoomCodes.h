#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace duomaze {

// A room code from random bytes: the alphabet has 32 letters, so five bits of each of the
// first eight bytes pick one without bias. A server among several puts its own letter first
// (`prefix`, empty for a server alone), so a proxy finds a room's server from its code.
[[nodiscard]] std::string roomCodeFrom(const std::array<std::uint8_t, 16>& bytes,
                                       std::string_view prefix = {});
// Whether `prefix` can lead a room code: empty, or one letter of the codes' alphabet.
[[nodiscard]] bool isRoomCodePrefix(std::string_view prefix);
// A seat token: the 128 bits in lowercase hex.
[[nodiscard]] std::string seatTokenFrom(const std::array<std::uint8_t, 16>& bytes);
// Compares two tokens in a time that does not tell how much of them matched.
[[nodiscard]] bool sameToken(std::string_view a, std::string_view b);

}  // namespace duomaze
