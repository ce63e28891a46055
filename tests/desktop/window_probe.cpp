// A stand-in for the game that the window test drives: it shows a test picture through the
// window host and prints every key string it receives, one line of hexadecimal codes each.
// F9 switches to the 320x200 picture, F10 ends; the window's close button ends it as well.
#include <cstdio>
#include <deque>
#include <string>

#include "platform/IndexedFrame.h"
#include "platform/sdl/SdlHost.h"

namespace {

using duomaze::IndexedFrame;

// 640x480: sixteen columns of 40 pixels in the colours 0 to 15 of the VGA default palette.
IndexedFrame stripes640() {
  IndexedFrame frame;
  frame.width = 640;
  frame.height = 480;
  frame.pixels.resize(std::size_t{640} * 480);
  constexpr std::uint8_t kEga[16][3] = {{0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},
                                        {42, 0, 0},   {42, 0, 42},  {42, 21, 0},  {42, 42, 42},
                                        {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
                                        {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}};
  for (std::size_t i = 0; i < 16; ++i) {
    frame.palette[i] = {kEga[i][0], kEga[i][1], kEga[i][2]};
  }
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      frame.at(x, y) = static_cast<std::uint8_t>(x / 40);
    }
  }
  return frame;
}

// 320x200: 16 x 8 blocks of 20 x 25 pixels in the colours 0 to 127, entry i being
// (i mod 64, 3i mod 64, 7i mod 64).
IndexedFrame blocks320() {
  IndexedFrame frame;
  frame.width = 320;
  frame.height = 200;
  frame.pixels.resize(std::size_t{320} * 200);
  for (int i = 0; i < 256; ++i) {
    frame.palette[static_cast<std::size_t>(i)] = {static_cast<std::uint8_t>(i % 64),
                                                  static_cast<std::uint8_t>(i * 3 % 64),
                                                  static_cast<std::uint8_t>(i * 7 % 64)};
  }
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      frame.at(x, y) = static_cast<std::uint8_t>(x / 20 + 16 * (y / 25));
    }
  }
  return frame;
}

class PrintingSink final : public duomaze::KeySink {
 public:
  void keyPressed(std::string_view keyString) override {
    std::string line;
    for (const char c : keyString) {
      char code[4];
      std::snprintf(code, sizeof code, "%02x", static_cast<unsigned char>(c));
      line += line.empty() ? code : std::string(" ") + code;
    }
    std::printf("key %s\n", line.c_str());
    std::fflush(stdout);
    presses.emplace_back(keyString);
  }
  std::deque<std::string> presses;
};

}  // namespace

int main() {
  try {
    const std::unique_ptr<duomaze::Host> host = duomaze::makeSdlHost();
    IndexedFrame frame = stripes640();
    host->showGraphics(frame);
    std::puts("ready");
    std::fflush(stdout);
    PrintingSink keys;
    for (;;) {
      host->spendDelaySteps(100000, keys);
      while (!keys.presses.empty()) {
        const std::string press = keys.presses.front();
        keys.presses.pop_front();
        if (press == std::string{'\0', 67}) {
          frame = blocks320();
          host->showGraphics(frame);
          std::puts("mode 320x200");
          std::fflush(stdout);
        } else if (press == std::string{'\0', 68}) {
          host->showStartupConsole();
          return 0;
        }
      }
    }
  } catch (const duomaze::CloseRequested&) {
    std::puts("closed");
    return 0;
  } catch (const duomaze::DisplayError& error) {
    std::fprintf(stderr, "window_probe: %s\n", error.what());
    return 1;
  }
}
