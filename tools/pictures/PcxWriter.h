#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "host/IndexedFrame.h"

namespace duomaze {

// Where a picture's top-left pixel goes on the screen: the header's xmin and ymin.
struct PcxPlacement {
  std::int16_t left = 0;
  std::int16_t top = 0;
};

// Encodes a 256-colour picture as a PCX file: version 5, run-length encoding, 8 bits per
// pixel in one plane, each scanline padded to an even number of bytes and encoded on its
// own, and the 256-entry palette after marker byte 12. Palette components (0 to 63) are
// stored scaled to 0 to 255, so that their top six bits give them back.
[[nodiscard]] std::vector<std::uint8_t> encodePcx(const IndexedFrame& picture,
                                                  PcxPlacement placement = {});

// Writes encodePcx's bytes to a file. Returns an error text, empty on success.
std::string writePcx(const std::filesystem::path& path, const IndexedFrame& picture,
                     PcxPlacement placement = {});

}  // namespace duomaze
