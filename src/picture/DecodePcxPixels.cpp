#include "picture/DecodePcxPixels.h"

#include <algorithm>

#include "screen/PlotRow.h"

namespace duomaze {

namespace {

constexpr int kChannel = 1;
constexpr std::int32_t kFirstPixelPosition = 129;  // counted from 1: the byte after the header
constexpr std::int64_t kPixelDataOffset = kFirstPixelPosition - 1;
constexpr int kRunMarker = 192;  // packet bytes from here up carry a run length in the low six bits
// Every byte beyond the end of the file reads as this (docs/NOT-BUGS.md: "A closing picture whose
// data ends early shows colour 32 at the bottom").
constexpr std::uint8_t kBlankColour = 32;
constexpr int kColumnCount = 65536;  // the column counter is 16 bits wide
constexpr int kColumnWrap = 32768;   // one past the highest column, 32767

// Steps from column `from` up to column `to` on the wrapping 16-bit counter; a full turn when
// they are equal.
int stepsUpTo(std::int16_t from, int to) {
  const int steps = static_cast<std::uint16_t>(to - from);
  return steps == 0 ? kColumnCount : steps;
}

// Plots count points of row y from column first on, the column wrapping from 32767 to -32768.
void plotSpan(ScreenState& screen, std::int16_t first, std::int16_t y, int count,
              std::uint8_t colour) {
  const int beforeWrap = kColumnWrap - first;
  if (count <= beforeWrap) {
    plotRow(screen, first, y, count, colour);
    return;
  }
  plotRow(screen, first, y, beforeWrap, colour);
  plotRow(screen, static_cast<std::int16_t>(-kColumnWrap), y, count - beforeWrap, colour);
}

// Rows are counted by the window, not by the bytes per line (docs/NOT-BUGS.md: "A closing picture
// whose rows carry a pad byte looks sheared").
// Packet decoding over one window, point for point as the 16-bit column counter x and row
// counter y go: a run continues across row ends, and a row ends only when x, after a point,
// equals xmax + 1. With xmax < xmin (the header check lets that through) x therefore runs on
// past 319 to 32767, wraps to -32768 and climbs back to xmax + 1: such a row is
// 65536 - (xmin - xmax - 1) points long, of which only columns xmin to 319 and 0 to xmax lie on
// the screen. That is decoded exactly, not refused: runs go to plotRow as whole spans, and once
// only blank fill is left to read, the rest of the window is filled arithmetically, so the work
// stays bounded by the file's length plus the screen's points even then.
class PixelDecoder {
 public:
  PixelDecoder(ScreenState& screen, FileChannels& files, PcxDecoderState& decoder,
               const PcxWindow& window, std::int32_t fileLength)
      : screen_(screen),
        files_(files),
        decoder_(decoder),
        window_(window),
        rowEnd_(window.xmax + 1),
        refillsAtStart_(decoder.refills) {
    const std::int64_t dataBytes = std::max<std::int64_t>(fileLength - kPixelDataOffset, 0);
    refillsToEnd_ = static_cast<std::uint64_t>((dataBytes + kPcxBlockSize - 1) / kPcxBlockSize);
    const auto fullBlocks =
        static_cast<std::int64_t>(std::max<std::uint64_t>(refillsToEnd_, 1) - 1);
    lastBlockBytes_ = dataBytes - fullBlocks * kPcxBlockSize;
  }

  void run() {
    std::int16_t x = window_.xmin;
    std::int16_t y = window_.ymin;
    while (y <= window_.ymax) {
      if (restReadsBlank()) {
        fillRestWithBlanks(x, y);
        return;
      }
      int length = 1;
      int colour = readPcxByte(files_, decoder_);
      if (colour >= kRunMarker) {
        length = colour - kRunMarker;
        colour = readPcxByte(files_, decoder_);
      }
      while (length > 0) {
        const int toRowEnd = stepsUpTo(x, rowEnd_);
        const int count = std::min(length, toRowEnd);
        plotSpan(screen_, x, y, count, static_cast<std::uint8_t>(colour));
        length -= count;
        if (count == toRowEnd) {
          ++y;
          x = window_.xmin;
        } else {
          x = static_cast<std::int16_t>(x + count);
        }
      }
    }
  }

 private:
  // True when every byte still to come reads as a blank: the block in hand came from this
  // file, the file has no bytes left, and the rest of the block is blank fill.
  [[nodiscard]] bool restReadsBlank() const {
    const std::uint64_t refilled = decoder_.refills - refillsAtStart_;
    if (refilled == 0 || refilled < refillsToEnd_) {
      return false;
    }
    const float position = decoder_.blockPosition;
    return refilled > refillsToEnd_ || position < 1.0F ||
           position > static_cast<float>(lastBlockBytes_);
  }

  // The rest of the window from (x, y) on, one point of colour 32 per blank byte, and the
  // block position moved on as reading those bytes one by one would have moved it.
  void fillRestWithBlanks(std::int16_t x, std::int16_t y) {
    std::int64_t points = stepsUpTo(x, rowEnd_);
    plotSpan(screen_, x, y, static_cast<int>(points), kBlankColour);
    const int rowLength = stepsUpTo(window_.xmin, rowEnd_);
    for (int row = y + 1; row <= window_.ymax; ++row) {
      plotSpan(screen_, window_.xmin, static_cast<std::int16_t>(row), rowLength, kBlankColour);
      points += rowLength;
    }
    skipBlankBytes(points);
  }

  void skipBlankBytes(std::int64_t count) {
    const float position = decoder_.blockPosition;
    const std::int64_t used =
        position < 1.0F ? kPcxBlockSize : static_cast<std::int64_t>(position) - 1;
    const std::int64_t total = used + count;
    if (total > kPcxBlockSize) {
      refillPcxBlock(files_, decoder_);  // past the end of the file: a block of blanks
    }
    const std::int64_t usedAfter = (total - 1) % kPcxBlockSize + 1;
    decoder_.blockPosition = usedAfter == kPcxBlockSize ? 0.0F : static_cast<float>(usedAfter + 1);
  }

  ScreenState& screen_;
  FileChannels& files_;
  PcxDecoderState& decoder_;
  PcxWindow window_;
  int rowEnd_;
  std::uint64_t refillsAtStart_;
  std::uint64_t refillsToEnd_ = 0;
  std::int64_t lastBlockBytes_ = 0;
};

}  // namespace

void decodePcxPixels(ScreenState& screen, FileChannels& files, PcxDecoderState& decoder,
                     const PcxWindow& window, std::int32_t fileLength) {
  files.seekPosition(kChannel, kFirstPixelPosition);
  PixelDecoder(screen, files, decoder, window, fileLength).run();
}

}  // namespace duomaze
