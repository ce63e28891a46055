#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "host/Host.h"
#include "hosts/shared/FramePresentation.h"
#include "hosts/shared/PictureScaling.h"
#include "input/KeyBindings.h"

namespace duomaze {

// What the window's events asked for besides the key presses they carried.
struct WindowEvents {
  bool closeRequested = false;
  // A key other than a modifier went down (not a repeat, not one the window keeps).
  bool keyWentDown = false;
  // That key was Enter (without Alt, which switches full screen).
  bool enterWentDown = false;
  bool mouseClicked = false;
  // How often F12 went down: each press is a screenshot of its own.
  int screenshotsRequested = 0;
  // The pause key went down in play.
  bool pauseRequested = false;
  // Another window took the keyboard, or the window got it back.
  bool focusLost = false;
  bool focusGained = false;
  // SdlWindow::wake was called.
  bool wokenUp = false;
  // A failure the game can go on after, to be reported.
  std::string warning;
};

// The game's window: the frame shown 4:3, letterboxed, at the largest size that fits (crisp and
// even, see coverageTaps) or at the largest whole multiple; Alt+Enter switches between window
// and full screen, F12 asks for a screenshot.
class SdlWindow {
 public:
  // Starts SDL's video and opens the window; throws DisplayError when that fails.
  static std::unique_ptr<SdlWindow> open(Scaling scaling = Scaling::Fill);
  ~SdlWindow();
  SdlWindow(const SdlWindow&) = delete;
  SdlWindow& operator=(const SdlWindow&) = delete;

  // Takes every waiting event; key presses go to `keys`, or nowhere when it is null.
  WindowEvents takeEvents(KeySink* keys);
  // Sleeps until an event waits to be taken or the timeout passed, without taking it.
  void waitForEvent(std::chrono::milliseconds timeout);
  // Puts an event in the queue that ends waitForEvent and marks takeEvents' answer as woken.
  // Any thread; nothing happens while SDL's events are not running.
  static void wake();
  // Drops the key events that are waiting, so that only keys pressed from now on count.
  void dropWaitingKeys();
  // Draws the rows of the frame that changed since the last call, in the palette's colours
  // (0x00RRGGBB), or every row when the window needs a repaint. Returns what failed, or the
  // empty text; after a failure the window needs a repaint.
  [[nodiscard]] std::string present(const IndexedFrame& frame, std::span<const RowSpan> changedRows,
                                    const std::array<std::uint32_t, 256>& colours);
  // The window was exposed, resized or switched to or from full screen since it last showed a
  // frame.
  [[nodiscard]] bool needsRepaint() const;
  void setTitle(const std::string& title);
  // The bindings apply in play only; at the prompt keys type as they always did.
  void setKeyBindings(KeyBindings bindings);
  void setPlaying(bool playing);
  void setPauseKey(KeyCode key);
  // A line of text the window shows over the picture until it is set empty again; it is the
  // window's own and never part of the frame.
  void setBanner(std::string text);
  // Switches to full screen; returns a warning when that fails, and the window stays.
  std::string enterFullScreen();

 private:
  struct Parts;
  explicit SdlWindow(std::unique_ptr<Parts> parts);
  std::unique_ptr<Parts> parts_;
};

}  // namespace duomaze
