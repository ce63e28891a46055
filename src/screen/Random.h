#pragma once

#include <cstdint>

namespace duomaze {

// The run-time library's linear congruential generator on a 24-bit seed. Every run starts
// from the same seed and the game never reseeds it, so every run draws the same sequence
// (docs/NOT-BUGS.md: "Every run is the same").
class RandomGenerator {
 public:
  static constexpr std::uint32_t kStartSeed = 0x050000;

  // A value in [0, 1): the new seed divided by 2^24, exact in single precision.
  float nextRandom();
  [[nodiscard]] std::uint32_t seed() const { return seed_; }

 private:
  std::uint32_t seed_ = kStartSeed;
};

}  // namespace duomaze
