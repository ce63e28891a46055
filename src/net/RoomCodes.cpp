/*
 * Turns random bytes into room codes and seat tokens, and compares tokens. A code is an optional
 * prefix followed by letters from a 32-letter alphabet, eight characters in all. A token is the 16
 * bytes as 32 lowercase hex digits.
 */
#include "net/RoomCodes.h"

namespace duomaze {

namespace {
constexpr std::string_view kAlphabet = "23456789ABCDEFGHJKLMNPQRSTUVWXYZ";
constexpr std::size_t kCodeLength = 8;
constexpr std::string_view kHex = "0123456789abcdef";
static_assert(kAlphabet.size() == 32);
}  // namespace

std::string roomCodeFrom(const std::array<std::uint8_t, 16>& bytes, std::string_view prefix) {
  std::string code(prefix);
  // The prefix fills the first positions, and the bytes at those indices go unused. With a
  // one-letter prefix, bytes 1 to 7 pick the letters.
  for (std::size_t i = code.size(); i < kCodeLength; ++i) {
    code += kAlphabet[bytes.at(i) & 31U];
  }
  return code;
}

bool isRoomCodePrefix(std::string_view prefix) {
  return prefix.empty() ||
         (prefix.size() == 1 && kAlphabet.find(prefix[0]) != std::string_view::npos);
}

std::string seatTokenFrom(const std::array<std::uint8_t, 16>& bytes) {
  std::string token;
  for (const std::uint8_t byte : bytes) {
    token += kHex[byte >> 4U];
    token += kHex[byte & 15U];
  }
  return token;
}

bool sameToken(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) {
    return false;
  }
  unsigned difference = 0;
  // Every byte is visited and the differences are ORed together, with no return at the first
  // mismatch.
  for (std::size_t i = 0; i < a.size(); ++i) {
    difference |=
        static_cast<unsigned>(static_cast<unsigned char>(a[i]) ^ static_cast<unsigned char>(b[i]));
  }
  return difference == 0;
}

}  // namespace duomaze
