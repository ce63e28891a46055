#pragma once

#include <chrono>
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

// Thrown by a host when the user closes the window, and by whatever else must end the program
// at once, normally: the program end runs, and the run is noted as stopped for `why`.
struct CloseRequested {
  const char* why = "window closed";
};

// The one place where the game meets the machine. Everything above it is deterministic.
// Each function does nothing unless a host overrides it: a host without a console, a display or
// a clock leaves those out and keeps only what it does.
class Host {
 public:
  virtual ~Host() = default;

  // Start-up console. Text is code page 437; the host converts it for its terminal.
  virtual void writeConsole(std::string_view /*cp437*/) {}
  // One line typed at the console, echoed as the console echoes; nullopt once input ended (at
  // once, for a host without a console).
  virtual std::optional<std::string> readConsoleLine() { return std::nullopt; }
  // Waits for one key press without echo: from the window while one is open, else from the
  // console.
  virtual void waitForAnyKey() {}
  // Whether nobody types at the console; true for a host without one.
  [[nodiscard]] virtual bool consoleRedirected() const { return true; }
  // Standard error, UTF-8.
  virtual void writeErrorStream(std::string_view /*utf8*/) {}

  // Display. The frame stays owned by the caller and valid until the next display call; the
  // host reads it whenever it presents.
  virtual void showGraphics(const IndexedFrame& /*frame*/) {}
  virtual void showStartupConsole() {}

  // Hands the key presses that arrived since the last call to the sink, oldest first.
  virtual void pumpEvents(KeySink& /*keys*/) {}

  // Spends the given number of counting steps of the game's delay loop.
  virtual void spendDelaySteps(std::uint64_t /*steps*/, KeySink& /*keys*/) {}

  // Whether waitForEvents sleeps on the host's own events (a window's) now. A host without
  // them leaves its waits to whoever waits, between short calls of spendDelaySteps.
  [[nodiscard]] virtual bool hasEventWait() const { return false; }
  // Sleeps on the host's own events until the deadline, handing presses to the sink and
  // presenting as due; returns early once wakeUp was called since the last return.
  virtual void waitForEvents(std::chrono::steady_clock::time_point /*deadline*/,
                             KeySink& /*keys*/) {}
  // Ends a waitForEvents at once, or the next one should none be under way. Any thread.
  virtual void wakeUp() {}

  // A line about the session around the game (an online room waiting or paused), which the
  // host shows outside the game's frame; the empty text hides it. UTF-8.
  virtual void showStatus(std::string_view /*utf8*/) {}

  // After the program end: keeps the screen the program ended on in view, for as long as the
  // host's user wants to see it (a window until a key or a click, a page for good).
  virtual void keepClosingScreen() {}
};

}  // namespace duomaze
