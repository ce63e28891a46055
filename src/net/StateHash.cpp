/*
 * Hashes a pass and the state after it with 32-bit FNV-1a, in a fixed order. The order is pass
 * number, level file, both healths, both positions, every monster, random seed, the waiting
 * presses, then every grid cell. Each text ends with a zero byte.
 */
#include "net/StateHash.h"

#include <cstdio>
#include <cstring>

namespace duomaze {

namespace {

class Fnv1a32 {
 public:
  void byte(std::uint8_t value) {
    hash_ ^= value;
    hash_ *= kPrime;
  }
  void word(std::uint32_t value) {
    // Words go in low byte first, so the hash does not depend on the host's byte order.
    for (int shift = 0; shift < 32; shift += 8) {
      byte(static_cast<std::uint8_t>(value >> static_cast<unsigned>(shift)));
    }
  }
  // The bit pattern, copied: the browser build's C++ library has no std::bit_cast.
  void real(float value) {
    std::uint32_t bits = 0;
    static_assert(sizeof bits == sizeof value);
    // Floats are hashed by bit pattern, so 0.0 and -0.0 hash differently.
    std::memcpy(&bits, &value, sizeof bits);
    word(bits);
  }
  void text(std::string_view bytes) {
    for (const char c : bytes) {
      byte(static_cast<std::uint8_t>(c));
    }
    // The closing zero keeps neighbouring texts apart: "ab" then "c" hashes differently from "a"
    // then "bc".
    byte(0);
  }
  void position(const CellPosition& cell) {
    real(cell.column);
    real(cell.row);
  }
  [[nodiscard]] std::uint32_t value() const { return hash_; }

 private:
  static constexpr std::uint32_t kOffsetBasis = 2166136261U;
  static constexpr std::uint32_t kPrime = 16777619U;
  std::uint32_t hash_ = kOffsetBasis;
};

}  // namespace

std::uint32_t stateHash(const HashedPass& pass, const GameState& state, const MazeGrid& grid) {
  Fnv1a32 hash;
  hash.word(static_cast<std::uint32_t>(pass.pass));
  hash.text(pass.levelFile);
  hash.real(state.health[kPlayer1]);
  hash.real(state.health[kPlayer2]);
  hash.position(state.players[kPlayer1]);
  hash.position(state.players[kPlayer2]);
  for (const CellPosition& monster : state.monsters) {
    hash.position(monster);
  }
  hash.word(pass.randomSeed);
  // A null keyboard counts as no waiting presses. The count is hashed before the presses.
  const std::size_t waiting = pass.keyboard != nullptr ? pass.keyboard->size() : 0;
  hash.word(static_cast<std::uint32_t>(waiting));
  for (std::size_t i = 0; i < waiting; ++i) {
    hash.text(pass.keyboard->pressAt(i));
  }
  // Cells go column by column, rows in index order within each column.
  for (int column = 0; column < MazeGrid::kSize; ++column) {
    for (int row = 0; row < MazeGrid::kSize; ++row) {
      hash.text(grid.cellAt(column, row));
    }
  }
  return hash.value();
}

std::string stateHashText(std::uint32_t hash) {
  char text[9];
  // %08x pads to eight digits, so 0x1a2b becomes "00001a2b". Nine chars leave room for the
  // terminator.
  std::snprintf(text, sizeof text, "%08x", static_cast<unsigned>(hash));
  return text;
}

}  // namespace duomaze
