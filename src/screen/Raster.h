#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "host/IndexedFrame.h"

// Pixel writers shared by the line, circle, fill and draw-string code. They take plain ints
// (a draw string can aim far beyond the 16-bit pen) and clip against the frame before any
// pixel is touched, so an empty frame (the start-up console) draws nothing.
namespace duomaze {

// 0x0101...01 times the byte: the byte in all eight lanes of a word.
[[nodiscard]] inline std::uint64_t repeatByte(std::uint8_t value) {
  return 0x0101010101010101ULL * value;
}

// The high bit of every byte of `word` that equals its lane of `repeated`, exactly (no borrow
// between bytes), so that both the lowest and the highest match can be read off.
[[nodiscard]] inline std::uint64_t matchingBytes(std::uint64_t word, std::uint64_t repeated) {
  constexpr std::uint64_t kLowSevenBits = 0x7F7F7F7F7F7F7F7FULL;
  const std::uint64_t difference = word ^ repeated;
  return ~(((difference & kLowSevenBits) + kLowSevenBits) | difference | kLowSevenBits);
}

inline void plotClipped(IndexedFrame& frame, int x, int y, std::uint8_t colour) {
  if (frame.contains(x, y)) {
    frame.at(x, y) = colour;
  }
}

// Sets count bytes. The tiles fill many short runs of 21 pixels, where a call of memset
// costs more than the stores: runs up to 64 bytes are written as overlapping 8-byte words,
// a fixed few for each size class, since a loop here becomes a string instruction that is
// slow to start.
inline void fillBytes(std::uint8_t* target, std::size_t count, std::uint8_t value) {
  if (count < 8 || count > 64) {
    std::memset(target, value, count);
    return;
  }
  const std::uint64_t word = repeatByte(value);
  const auto put = [target, word](std::size_t at) { std::memcpy(target + at, &word, 8); };
  put(0);
  put(count - 8);
  if (count > 16) {
    put(8);
    put(count - 16);
  }
  if (count > 32) {
    put(16);
    put(24);
    put(count - 24);
    put(count - 32);
  }
}

// Pixels (x1, y) to (x2, y), ends in either order, both included.
inline void fillRowClipped(IndexedFrame& frame, int y, int x1, int x2, std::uint8_t colour) {
  if (y < 0 || y >= frame.height) {
    return;
  }
  const int left = std::max(std::min(x1, x2), 0);
  const int right = std::min(std::max(x1, x2), frame.width - 1);
  if (left > right) {
    return;
  }
  std::uint8_t* row = frame.pixels.data() + static_cast<std::ptrdiff_t>(y) * frame.width;
  fillBytes(row + left, static_cast<std::size_t>(right - left) + 1, colour);
}

// Pixels (x, y1) to (x, y2), ends in either order, both included.
inline void fillColumnClipped(IndexedFrame& frame, int x, int y1, int y2, std::uint8_t colour) {
  if (x < 0 || x >= frame.width) {
    return;
  }
  const int top = std::max(std::min(y1, y2), 0);
  const int bottom = std::min(std::max(y1, y2), frame.height - 1);
  std::uint8_t* pixel = frame.pixels.data() + static_cast<std::ptrdiff_t>(top) * frame.width + x;
  for (int y = top; y <= bottom; ++y, pixel += frame.width) {
    *pixel = colour;
  }
}

// Bresenham's line from (x1, y1) to (x2, y2), both ends included, clipped to the frame.
// Coordinates may lie anywhere within a few million pixels of the screen; the walk only
// visits the part of the major axis that crosses the frame.
void rasterLine(IndexedFrame& frame, int x1, int y1, int x2, int y2, std::uint8_t colour);

}  // namespace duomaze
