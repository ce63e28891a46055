#pragma once

#include <cstdint>

#include "host/IndexedFrame.h"

namespace duomaze {

enum class ScreenMode { StartupText, Mode640x480x16, Mode320x200x256 };

// Where the last primitive or draw string left off, in pixels.
struct Pen {
  std::int16_t x = 0;
  std::int16_t y = 0;
  friend bool operator==(const Pen&, const Pen&) = default;
};

// Text positions count from 1.
struct TextCursor {
  int row = 1;
  int column = 1;
  friend bool operator==(const TextCursor&, const TextCursor&) = default;
};

// What a draw string carries over to the next one besides the pen and the colour.
struct DrawStringState {
  int scale = 0;  // 0: one unit is one pixel; otherwise scale / 4 pixels
  float rotationDegrees = 0.0F;
  bool noDrawPending = false;   // B prefix
  bool keepPenPending = false;  // N prefix
};

// The text grid of a screen mode and the rows of it that scroll.
struct TextGrid {
  int columns = 80;
  int rows = 25;
  int cellHeight = 16;  // pixels; 0 for the start-up console
  [[nodiscard]] int windowBottom() const { return rows - 1; }
};

// The display record that every screen service shares.
struct ScreenState {
  ScreenMode mode = ScreenMode::StartupText;
  IndexedFrame frame;
  std::uint8_t currentColour = 15;
  std::uint8_t drawStringColour = 15;
  std::uint8_t backgroundColour = 0;
  Pen pen;
  TextCursor cursor;
  TextGrid textGrid;
  DrawStringState drawString;
  bool modeChangedSinceStartup = false;
};

}  // namespace duomaze
