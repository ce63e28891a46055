#include "render/FigureStamps.h"

#include <array>
#include <cmath>
#include <cstring>
#include <optional>

#include "render/Figures.h"
#include "render/Tiles.h"
#include "screen/Raster.h"

namespace duomaze {

namespace {

constexpr int kBoxSize = 21;
constexpr int kWordsPerRow = 3;
// A box row as three words of eight pixels. The last overlaps the middle one, which does no
// harm: both write the same values into the pixels they share.
constexpr std::array<int, kWordsPerRow> kWordOffsets{0, 8, 13};

using RowWords = std::array<std::array<std::uint64_t, kWordsPerRow>, kBoxSize>;

// What a figure does to its box and to the screen state.
struct FigureStamp {
  RowWords mask{};  // 0xFF in every pixel the figure sets
  RowWords ink{};   // the colours of those pixels, 0 elsewhere
  int penX = 0;     // where the figure leaves the pen, from the box's top left pixel
  int penY = 0;
  std::uint8_t drawStringColour = 0;
  std::uint8_t currentColour = 0;
};

// The box of cell (0, 0) and its margin: the scratch screen that a figure is recorded on.
constexpr int kScratchOrigin = static_cast<int>(kCellOrigin);
constexpr int kScratchSize = kScratchOrigin + kBoxSize;

ScreenState scratchScreen(std::uint8_t background) {
  ScreenState screen;
  screen.mode = ScreenMode::Mode640x480x16;
  screen.frame.width = kScratchSize;
  screen.frame.height = kScratchSize;
  screen.frame.pixels.assign(static_cast<std::size_t>(kScratchSize) * kScratchSize, background);
  screen.currentColour = background;
  return screen;
}

// Reads a figure drawn into the box of cell (0, 0) on a background of one colour that the
// figure does not use.
FigureStamp recordStamp(const ScreenState& drawn, std::uint8_t background) {
  FigureStamp stamp;
  for (int row = 0; row < kBoxSize; ++row) {
    for (std::size_t word = 0; word < kWordsPerRow; ++word) {
      for (int byte = 0; byte < 8; ++byte) {
        const std::uint8_t pixel =
            drawn.frame.at(kScratchOrigin + kWordOffsets[word] + byte, kScratchOrigin + row);
        if (pixel != background) {
          stamp.mask[static_cast<std::size_t>(row)][word] |= std::uint64_t{0xFF} << (8 * byte);
          stamp.ink[static_cast<std::size_t>(row)][word] |= std::uint64_t{pixel} << (8 * byte);
        }
      }
    }
  }
  stamp.penX = drawn.pen.x - kScratchOrigin;
  stamp.penY = drawn.pen.y - kScratchOrigin;
  stamp.drawStringColour = drawn.drawStringColour;
  stamp.currentColour = drawn.currentColour;
  return stamp;
}

// Recorded in colour 0 over the floor; the shape is the same in every colour that the box
// does not hold.
const FigureStamp& playerStamp() {
  static const FigureStamp stamp = [] {
    constexpr std::uint8_t kFloor = 7;
    ScreenState screen = scratchScreen(kFloor);
    drawPlayerPlain(screen, 0.0F, 0.0F, 0.0F);
    return recordStamp(screen, kFloor);
  }();
  return stamp;
}

const FigureStamp& monsterStamp() {
  static const FigureStamp stamp = [] {
    constexpr std::uint8_t kUnused = 0;
    ScreenState screen = scratchScreen(kUnused);
    drawMonsterPlain(screen, 0.0F, 0.0F);
    return recordStamp(screen, kUnused);
  }();
  return stamp;
}

struct BoxCorner {
  int left;
  int top;
};

std::optional<BoxCorner> boxOnScreen(const ScreenState& screen, float column, float row) {
  if (screen.mode != ScreenMode::Mode640x480x16 || column != std::nearbyint(column) ||
      row != std::nearbyint(row)) {
    return std::nullopt;
  }
  const float left = cellLeft(column);
  const float top = cellTop(row);
  const float lastOffset = kBoxSize - 1;
  if (!(left >= 0.0F && top >= 0.0F && left + lastOffset < static_cast<float>(screen.frame.width) &&
        top + lastOffset < static_cast<float>(screen.frame.height))) {
    return std::nullopt;
  }
  return BoxCorner{static_cast<int>(left), static_cast<int>(top)};
}

std::uint8_t* boxRow(IndexedFrame& frame, BoxCorner box, int row) {
  return &frame.at(box.left, box.top + row);
}

bool boxHolds(IndexedFrame& frame, BoxCorner box, std::uint8_t colour) {
  const std::uint64_t repeated = repeatByte(colour);
  for (int row = 0; row < kBoxSize; ++row) {
    const std::uint8_t* pixels = boxRow(frame, box, row);
    for (const int offset : kWordOffsets) {
      std::uint64_t word = 0;
      std::memcpy(&word, pixels + offset, sizeof word);
      if (matchingBytes(word, repeated) != 0) {
        return true;
      }
    }
  }
  return false;
}

// Sets the stamp's pixels of the box, in the colours `ink` gives for each word.
template <typename Ink>
void applyStamp(ScreenState& screen, BoxCorner box, const FigureStamp& stamp, Ink ink) {
  screen.frame.markChanged();
  for (std::size_t row = 0; row < kBoxSize; ++row) {
    std::uint8_t* pixels = boxRow(screen.frame, box, static_cast<int>(row));
    for (std::size_t word = 0; word < kWordsPerRow; ++word) {
      const std::uint64_t mask = stamp.mask[row][word];
      if (mask == 0) {
        continue;
      }
      std::uint64_t value = ink(row, word);
      if (mask != ~std::uint64_t{0}) {
        std::uint64_t shown = 0;
        std::memcpy(&shown, pixels + kWordOffsets[word], sizeof shown);
        value |= shown & ~mask;
      }
      std::memcpy(pixels + kWordOffsets[word], &value, sizeof value);
    }
  }
  screen.pen = {static_cast<std::int16_t>(box.left + stamp.penX),
                static_cast<std::int16_t>(box.top + stamp.penY)};
}

}  // namespace

bool stampPlayer(ScreenState& screen, float colour, float column, float row) {
  const std::optional<BoxCorner> box = boxOnScreen(screen, column, row);
  const DrawStringState& strings = screen.drawString;
  if (!box || !(colour >= 0.0F && colour <= 15.0F) || colour != std::nearbyint(colour) ||
      strings.scale != 0 || strings.rotationDegrees != 0.0F || strings.noDrawPending ||
      strings.keepPenPending) {
    return false;
  }
  const auto c = static_cast<std::uint8_t>(colour);
  if (c == screen.currentColour || boxHolds(screen.frame, *box, c)) {
    return false;
  }
  const FigureStamp& stamp = playerStamp();
  const std::uint64_t repeated = repeatByte(c);
  applyStamp(screen, *box, stamp,
             [&](std::size_t r, std::size_t word) { return stamp.mask[r][word] & repeated; });
  // The last paint string chose the figure's colour.
  screen.drawStringColour = c;
  return true;
}

bool stampMonster(ScreenState& screen, float column, float row) {
  const std::optional<BoxCorner> box = boxOnScreen(screen, column, row);
  if (!box) {
    return false;
  }
  const FigureStamp& stamp = monsterStamp();
  applyStamp(screen, *box, stamp,
             [&](std::size_t r, std::size_t word) { return stamp.ink[r][word]; });
  screen.currentColour = stamp.currentColour;
  screen.drawStringColour = stamp.drawStringColour;
  return true;
}

}  // namespace duomaze
