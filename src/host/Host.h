#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "host/IndexedFrame.h"

namespace duomaze {

// Who gave a key press: the keyboard, or a pad by the number its host gave it.
using PressSource = std::int32_t;
inline constexpr PressSource kKeyboardPress = -1;

// Receives key presses as key strings: one character, or code 0 and a PC scan code.
class KeySink {
 public:
  virtual void keyPressed(std::string_view keyString) = 0;
  // A press that a source other than the keyboard gave; a sink that keeps presses notes whose
  // it is.
  virtual void keyPressedBy(std::string_view keyString, PressSource /*source*/) {
    keyPressed(keyString);
  }
  // Whether a press of the source still waits to be taken; a pad holds back its repeats while
  // one does. A sink that keeps no presses has none waiting.
  [[nodiscard]] virtual bool waiting(PressSource /*source*/) const { return false; }

 protected:
  ~KeySink() = default;
};

// Thrown by a host when the user closes the window: the program ends at once, normally.
struct CloseRequested {};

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
