// What the terminal shows of a screenshot of duomaze-replay: the PNG read back into palette
// indexes (the playing screen's sixteen colours first, so that floor and wall keep theirs) and
// laid out by the terminal host's own rule. One line a character row; each cell as
// GLYPH:INK:PAPER in hexadecimal. With --compact, the layout of an 80 x 24 terminal. For the tmux
// tests, which compare it with a captured pane.
#include <png.h>

#include <cstdio>
#include <iostream>
#include <map>
#include <string_view>
#include <vector>

#include "hosts/terminal/TerminalLayout.h"
#include "screen/DefaultPalettes.h"

int main(int argc, char** argv) {
  using namespace duomaze;
  const bool compact = argc == 3 && std::string_view(argv[2]) == "--compact";
  if (argc != 2 && !compact) {
    std::cerr << "usage: terminal_reference FILE.png [--compact]\n";
    return 2;
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&image, argv[1]) == 0) {
    std::cerr << "cannot read " << argv[1] << '\n';
    return 1;
  }
  image.format = PNG_FORMAT_RGB;
  std::vector<std::uint8_t> rgb(std::size_t{image.width} * image.height * 3);
  png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr);

  IndexedFrame frame;
  frame.width = static_cast<int>(image.width);
  frame.height = static_cast<int>(image.height);
  frame.pixels.resize(std::size_t{image.width} * image.height);
  std::map<std::uint32_t, std::uint8_t> indexOf;
  int next = 0;
  const auto add = [&](std::uint32_t colour) {
    if (indexOf.count(colour) == 0 && next < 256) {
      const auto index = static_cast<std::uint8_t>(next++);
      indexOf[colour] = index;
      // Any 6-bit value whose 8-bit form is the colour's: the rule is exact in both directions.
      const auto six = [](std::uint32_t c) {
        return static_cast<std::uint8_t>((c * 63 + 127) / 255);
      };
      frame.palette[index] = {six((colour >> 16U) & 0xFFU), six((colour >> 8U) & 0xFFU),
                              six(colour & 0xFFU)};
    }
  };
  for (const PaletteEntry& entry : defaultPalette16()) {
    if (next >= 16) {
      break;
    }
    add((std::uint32_t{componentTo8Bit(entry.red)} << 16U) |
        (std::uint32_t{componentTo8Bit(entry.green)} << 8U) | componentTo8Bit(entry.blue));
  }
  for (std::size_t i = 0; i < frame.pixels.size(); ++i) {
    const std::uint32_t colour =
        (std::uint32_t{rgb[3 * i]} << 16U) | (std::uint32_t{rgb[3 * i + 1]} << 8U) | rgb[3 * i + 2];
    add(colour);
    frame.pixels[i] = indexOf.at(colour);
  }
  const CellGrid grid = layoutFrame(frame, compact ? LayoutSize::Compact : LayoutSize::Full);
  for (int row = 0; row < grid.rows; ++row) {
    for (int column = 0; column < grid.columns; ++column) {
      const TerminalCell& cell = grid.at(column, row);
      std::printf("%s%X:%06X:%06X", column == 0 ? "" : " ", static_cast<unsigned>(cell.glyph),
                  static_cast<unsigned>(cell.ink), static_cast<unsigned>(cell.paper));
    }
    std::printf("\n");
  }
  return 0;
}
