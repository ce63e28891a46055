/*
 * Refills the picture decoder's block from channel 1 and restarts its position at the first byte.
 */
#include "picture/PcxReader.h"

#include <algorithm>
#include <string>

namespace duomaze {

namespace {
constexpr std::uint8_t kBlank = 32;
constexpr int kChannel = 1;
}  // namespace

void refillPcxBlock(FileChannels& files, PcxDecoderState& state) {
  const std::string bytes = files.readBytes(kChannel, kPcxBlockSize);
  const auto copied =
      std::copy_n(bytes.begin(), std::min(bytes.size(), state.block.size()), state.block.begin());
  // A short read at the end of the file leaves the rest of the block blank, not holding the
  // previous block's bytes.
  std::fill(copied, state.block.end(), kBlank);
  state.blockPosition = 1.0F;
  ++state.refills;
}

}  // namespace duomaze
