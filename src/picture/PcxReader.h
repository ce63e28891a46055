#pragma once

#include <array>
#include <cstdint>

#include "screen/Files.h"

namespace duomaze {

// The decoder reads its pixel data from channel 1 in blocks of this many bytes.
inline constexpr int kPcxBlockSize = 512;

// The block buffer of the picture decoder. It keeps its bytes and position from one picture
// to the next and starts empty, so the caller that lives for the whole run owns it.
struct PcxDecoderState {
  std::array<std::uint8_t, kPcxBlockSize> block{};
  // Whole numbers only: 0 means the block is used up; 1 to 512 is the next byte to hand out.
  // Kept in single precision like the rest of the decoder's counters were.
  float blockPosition = 0.0F;
  // How often the block was refilled, so that a decoder can tell whether the block in hand
  // came from the file it has open.
  std::uint64_t refills = 0;
};

// Refills the block with the next 512 bytes of channel 1 (blanks beyond the end of the file)
// and sets the position to 1.
void refillPcxBlock(FileChannels& files, PcxDecoderState& state);

// The next byte of channel 1, 0 to 255, through the block buffer. Inline because the decoder
// calls it once per packet byte; only one call in 512 touches the file.
inline int readPcxByte(FileChannels& files, PcxDecoderState& state) {
  if (state.blockPosition < 1.0F) {
    refillPcxBlock(files, state);
  }
  const int byte = state.block[static_cast<std::size_t>(state.blockPosition) - 1];
  state.blockPosition += 1.0F;
  if (state.blockPosition > static_cast<float>(kPcxBlockSize)) {
    state.blockPosition = 0.0F;
  }
  return byte;
}

}  // namespace duomaze
