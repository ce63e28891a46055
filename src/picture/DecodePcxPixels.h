#pragma once

#include <cstdint>

#include "picture/PcxReader.h"
#include "screen/Files.h"
#include "screen/ScreenState.h"

namespace duomaze {

// The window of a picture as its header gives it, corners included, 16-bit signed.
struct PcxWindow {
  std::int16_t xmin = 0;
  std::int16_t ymin = 0;
  std::int16_t xmax = 0;
  std::int16_t ymax = 0;
};

// Seeks channel 1 to the first byte after the 128-byte header and decodes the run-length
// encoded pixels onto the screen, row by row from (xmin, ymin), until a packet would start
// below row ymax. fileLength is the length of the file open on channel 1.
void decodePcxPixels(ScreenState& screen, FileChannels& files, PcxDecoderState& decoder,
                     const PcxWindow& window, std::int32_t fileLength);

}  // namespace duomaze
