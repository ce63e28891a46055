// A stand-in for the game that the window test drives: it shows a test picture through the
// window host and prints every key string it receives, one line of hexadecimal codes each.
// F9 switches to the 320x200 picture, F10 ends; the window's close button ends it as well.
//
// window_probe --text-screen FILE.png STEP...: writes the start-up text screen that the steps
// give as a PNG, without a window. A step "w:TEXT" writes TEXT, "t:KEYS" starts a typing line
// and types KEYS, "s:LINE" starts a typing line that suggests LINE; in all, \n is a line feed,
// \b Backspace, \r Enter and \xHH a byte.
#include <cstdio>
#include <deque>
#include <string>
#include <string_view>

#include "host/IndexedFrame.h"
#include "hosts/sdl/SdlHost.h"
#include "hosts/shared/PngWriter.h"
#include "textmode/TextScreen.h"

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

std::string unescaped(std::string_view text) {
  std::string bytes;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size()) {
      const char code = text[++i];
      if (code == 'x' && i + 2 < text.size()) {
        bytes.push_back(
            static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16)));
        i += 2;
        continue;
      }
      bytes.push_back(code == 'n' ? '\n' : code == 'b' ? '\b' : code == 'r' ? '\r' : code);
    } else {
      bytes.push_back(text[i]);
    }
  }
  return bytes;
}

int writeTextScreen(int argc, char** argv) {
  duomaze::TextScreen screen;
  for (int i = 3; i < argc; ++i) {
    const std::string_view step = argv[i];
    const std::string bytes = unescaped(step.substr(2));
    if (step.starts_with("w:")) {
      screen.write(bytes);
    } else if (step.starts_with("t:")) {
      screen.beginLine();
      for (const char key : bytes) {
        (void)screen.type(std::string_view(&key, 1));
      }
    } else if (step.starts_with("s:")) {
      screen.beginLine(bytes);
    } else {
      std::fprintf(stderr, "window_probe: unknown step %s\n", argv[i]);
      return 2;
    }
  }
  const std::string error = duomaze::writePng(argv[2], screen.frame());
  if (!error.empty()) {
    std::fprintf(stderr, "window_probe: %s\n", error.c_str());
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 3 && std::string_view(argv[1]) == "--text-screen") {
    return writeTextScreen(argc, argv);
  }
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
