#pragma once

#include <filesystem>

#include "host/Host.h"
#include "screen/Files.h"
#include "screen/Keyboard.h"
#include "screen/Random.h"
#include "screen/ScreenState.h"

namespace duomaze {

// Everything the screen services keep for one run, together with the host they run on.
// Each program and each test builds its own; nothing here is global.
struct Services {
  explicit Services(Host& hostOfRun, std::filesystem::path folder = ".")
      : host(hostOfRun), files(std::move(folder)) {}
  Services(Host& hostOfRun, std::unique_ptr<FileSource> source)
      : host(hostOfRun), files(std::move(source)) {}

  Host& host;
  ScreenState screen;
  KeyboardBuffer keyboard;
  RandomGenerator random;
  FileChannels files;
};

// The oldest waiting key press as a key string, or the empty text. Never waits.
std::string pollKey(Services& services);

}  // namespace duomaze
