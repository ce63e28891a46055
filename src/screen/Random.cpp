/*
 * Steps the 24-bit seed by multiply, add and mask, then divides it by 2^24.
 */
#include "screen/Random.h"

namespace duomaze {

float RandomGenerator::nextRandom() {
  constexpr std::uint64_t kMultiplier = 0xFD43FD;
  constexpr std::uint64_t kIncrement = 0xC39EC3;
  seed_ = static_cast<std::uint32_t>((seed_ * kMultiplier + kIncrement) & 0xFFFFFFu);
  return static_cast<float>(seed_) / 16777216.0F;
}

}  // namespace duomaze
