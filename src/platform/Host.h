#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/IndexedFrame.h"

namespace duomaze {

// The game's keyboard buffer holds this many presses; further presses are dropped until the
// game polls.
inline constexpr std::size_t kKeyBufferCapacity = 15;

// Receives key presses as key strings: one character, or code 0 and a PC scan code.
class KeySink {
 public:
  virtual void keyPressed(std::string_view keyString) = 0;

 protected:
  ~KeySink() = default;
};

// Thrown by a host when the user closes the window, and by whatever else must end the program
// at once, normally: the program end runs, and the run is noted as stopped for `why`.
struct CloseRequested {
  const char* why = "window closed";
};

// The one place where the game meets the machine. Everything above it is deterministic.
class Host {
 public:
  virtual ~Host() = default;

  // Start-up console. Text is code page 437; the host converts it for its terminal.
  virtual void writeConsole(std::string_view cp437) = 0;
  // One line typed at the console, echoed as the console echoes; nullopt once input ended.
  virtual std::optional<std::string> readConsoleLine() = 0;
  // Waits for one key press without echo: from the window while one is open, else from the
  // console.
  virtual void waitForAnyKey() = 0;
  [[nodiscard]] virtual bool consoleRedirected() const = 0;
  // Standard error, UTF-8.
  virtual void writeErrorStream(std::string_view utf8) = 0;

  // Display. The frame stays owned by the caller and valid until the next display call; the
  // host reads it whenever it presents.
  virtual void showGraphics(const IndexedFrame& frame) = 0;
  virtual void showStartupConsole() = 0;

  // Hands the key presses that arrived since the last call to the sink, oldest first.
  virtual void pumpEvents(KeySink& keys) = 0;

  // Spends the given number of counting steps of the game's delay loop.
  virtual void spendDelaySteps(std::uint64_t steps, KeySink& keys) = 0;
};

}  // namespace duomaze
