// The start-up screen's typing line, fed the keys a player may press and the text the program
// writes between them. Byte 0xFF starts a line; 0xFE, a count and that many bytes write text;
// 0x00 and the next byte are one extended key (code 0 and a scan code); every other byte is one
// key. The line returned on Enter must be what a plain model of the editing keys gives.
#include <algorithm>
#include <cstdint>
#include <string>

#include "textmode/TextScreen.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using duomaze::TextScreen;
  TextScreen screen;
  std::string expected;
  bool typing = false;
  std::size_t i = 0;
  while (i < size) {
    const std::uint8_t byte = data[i++];
    if (byte == 0xFF) {
      screen.beginLine();
      expected.clear();
      typing = true;
    } else if (byte == 0xFE && i < size) {
      const std::size_t wanted = data[i++];
      const std::size_t count = std::min(wanted, size - i);
      screen.write(std::string(reinterpret_cast<const char*>(data + i), count));
      i += count;
    } else if (byte == 0x00 && i < size) {
      const std::string extended{'\0', static_cast<char>(data[i++])};
      if (screen.type(extended)) {
        __builtin_trap();  // extended keys never end a line
      }
    } else {
      const std::optional<std::string> line = screen.type(std::string(1, static_cast<char>(byte)));
      if (typing) {
        if (byte == 13) {
          if (!line || *line != expected) {
            __builtin_trap();
          }
          typing = false;
        } else if (byte == 8 && !expected.empty()) {
          expected.pop_back();
        } else if (byte == 27) {
          expected.clear();
        } else if (byte >= 32 && expected.size() < TextScreen::kLineLimit) {
          expected.push_back(static_cast<char>(byte));
        }
      }
      if (line && byte != 13) {
        __builtin_trap();
      }
    }
    if (screen.typing() != typing || screen.cursorRow() < 0 ||
        screen.cursorRow() >= TextScreen::kRows || screen.cursorColumn() < 0 ||
        screen.cursorColumn() >= TextScreen::kColumns) {
      __builtin_trap();
    }
  }
  for (const std::uint8_t pixel : screen.frame().pixels) {
    if (pixel != TextScreen::kPaper && pixel != TextScreen::kInk) {
      __builtin_trap();
    }
  }
  return 0;
}
