#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace duomaze {

// A room code from random bytes: the alphabet has 32 letters, so five bits of each of the
// first eight bytes pick one without bias.
[[nodiscard]] std::string roomCodeFrom(const std::array<std::uint8_t, 16>& bytes);
// A seat token: the 128 bits in lowercase hex.
[[nodiscard]] std::string seatTokenFrom(const std::array<std::uint8_t, 16>& bytes);
// Compares two tokens in a time that does not tell how much of them matched.
[[nodiscard]] bool sameToken(std::string_view a, std::string_view b);

}  // namespace duomaze
