#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "host/IndexedFrame.h"

namespace duomaze::testing_support {

// FNV-1a over the frame's size, its pixels and its whole palette, as 16 hex digits: two
// frames that differ in any pixel or palette entry give different hashes.
inline std::string frameHash(const IndexedFrame& frame) {
  std::uint64_t hash = 14695981039346656037ULL;
  const auto add = [&hash](std::uint8_t byte) {
    hash ^= byte;
    hash *= 1099511628211ULL;
  };
  for (const int size : {frame.width, frame.height}) {
    for (int shift = 0; shift < 32; shift += 8) {
      add(static_cast<std::uint8_t>((static_cast<std::uint32_t>(size) >> shift) & 0xFFU));
    }
  }
  for (const std::uint8_t pixel : frame.pixels) {
    add(pixel);
  }
  for (const PaletteEntry& entry : frame.palette) {
    add(entry.red);
    add(entry.green);
    add(entry.blue);
  }
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
  return text;
}

}  // namespace duomaze::testing_support
