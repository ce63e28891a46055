/*
 * Wraps one SDL window for the game. open() sets up SDL's video, a window sized to the display and
 * a renderer, then turns on text input. takeEvents drains SDL's queue each call: window and mouse
 * events become a WindowEvents summary, and keys go through a KeyTranslator to the KeySink.
 * present turns an indexed frame into a streaming texture and draws it letterboxed on black. Parts
 * owns every SDL object and is destroyed in reverse member order, so texture, renderer and window
 * go before the video subsystem quits. needsRepaint is set by window events, render resets and
 * full-screen switches, and makes present redraw even an unchanged frame.
 */
#include "platform/sdl/SdlWindow.h"

#include <SDL.h>

#include <cstdlib>
#include <vector>

#include "platform/keys/KeyMapping.h"
#include "platform/sdl/FramePresentation.h"
#include "platform/sdl/SdlHost.h"

namespace duomaze {
namespace {

// The key mapping works on USB usages; SDL's scan codes are those numbers.
static_assert(SDL_SCANCODE_A == usb::kA);
static_assert(SDL_SCANCODE_RETURN == usb::kEnter);
static_assert(SDL_SCANCODE_ESCAPE == usb::kEscape);
static_assert(SDL_SCANCODE_F1 == usb::kF1 && SDL_SCANCODE_F11 == usb::kF11);
static_assert(SDL_SCANCODE_F12 == usb::kF12);
static_assert(SDL_SCANCODE_UP == usb::kUp && SDL_SCANCODE_HOME == usb::kHome);
static_assert(SDL_SCANCODE_KP_1 == usb::kKeypad1 && SDL_SCANCODE_KP_PERIOD == usb::kKeypadPeriod);
static_assert(SDL_SCANCODE_KP_ENTER == usb::kKeypadEnter);
static_assert(SDL_SCANCODE_NUMLOCKCLEAR == usb::kNumLock && SDL_SCANCODE_RGUI == usb::kRightGui);

// Adds SDL's last error text to the message, so every SDL failure here leaves as the one
// DisplayError type.
[[noreturn]] void fail(const char* what) {
  throw DisplayError(std::string(what) + ": " + SDL_GetError());
}

// A variable set to the empty string counts as unset, so an empty DISPLAY is treated as no
// display.
bool isNamed(const char* variable) {
  const char* value = std::getenv(variable);
  return value != nullptr && *value != '\0';
}

// SDL's video for as long as it lives.
struct VideoSubsystem {
  VideoSubsystem() {
    // Without a display SDL would fall back to a window nobody sees (its offscreen driver), and
    // its Wayland attempt prints complaints of its own; unless a driver is asked for by name,
    // the lack of a display is found out here.
    const bool driverChosen = isNamed("SDL_VIDEODRIVER");
    if (!driverChosen && !isNamed("DISPLAY") && !isNamed("WAYLAND_DISPLAY")) {
      throw DisplayError(
          "cannot open a window: no display (set DISPLAY or run from a desktop session)");
    }
    // "0" asks for nearest-pixel scaling, so the picture stays blocky and sharp when the texture
    // is stretched to the window.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
    // Presenting must never wait for the display: the game paces itself.
    SDL_SetHintWithPriority(SDL_HINT_RENDER_VSYNC, "0", SDL_HINT_OVERRIDE);
    // The error text is copied before SDL_Quit, so the message reports the failed init and not
    // whatever shutting down leaves behind.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      const std::string error = SDL_GetError();
      SDL_Quit();
      throw DisplayError("cannot open a window: SDL_InitSubSystem: " + error);
    }
    const std::string driver = SDL_GetCurrentVideoDriver();
    // When SDL_VIDEODRIVER names a driver, an offscreen or dummy driver is taken as asked for and
    // kept.
    if (!driverChosen && (driver == "offscreen" || driver == "dummy")) {
      SDL_QuitSubSystem(SDL_INIT_VIDEO);
      SDL_Quit();
      // A display is named but could not be reached.
      throw DisplayError("cannot open a window: cannot reach the display named by DISPLAY or " +
                         std::string("WAYLAND_DISPLAY (SDL found only its ") + driver + " driver)");
    }
  }
  // Balances the single SDL_InitSubSystem of the constructor.
  ~VideoSubsystem() {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SDL_Quit();
  }
  // A copy would quit SDL a second time when it is destroyed.
  VideoSubsystem(const VideoSubsystem&) = delete;
  VideoSubsystem& operator=(const VideoSubsystem&) = delete;
};

struct WindowDeleter {
  void operator()(SDL_Window* window) const { SDL_DestroyWindow(window); }
};
struct RendererDeleter {
  void operator()(SDL_Renderer* renderer) const { SDL_DestroyRenderer(renderer); }
};
struct TextureDeleter {
  void operator()(SDL_Texture* texture) const { SDL_DestroyTexture(texture); }
};

// The window is a whole multiple of the picture size, with the factor chosen from the usable area
// of display 0, and is centred there. It may be shrunk to half the picture size in each direction
// but no smaller.
SDL_Window* createWindow() {
  SDL_Rect usable{};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) {
    fail("cannot open a window: SDL_GetDisplayUsableBounds");
  }
  const int scale = initialWindowScale(usable.w, usable.h);
  SDL_Window* window =
      SDL_CreateWindow("duomaze", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                       kPictureWidth * scale, kPictureHeight * scale, SDL_WINDOW_RESIZABLE);
  if (window == nullptr) {
    fail("cannot open a window: SDL_CreateWindow");
  }
  SDL_SetWindowMinimumSize(window, kPictureWidth / 2, kPictureHeight / 2);
  return window;
}

// Both bits of SDL_WINDOW_FULLSCREEN_DESKTOP must be set, so a window in exclusive full screen
// counts as windowed here.
bool isFullScreen(SDL_Window* window) {
  return (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) ==
         SDL_WINDOW_FULLSCREEN_DESKTOP;
}

}  // namespace

struct SdlWindow::Parts {
  VideoSubsystem video;
  // Members are built in order, so video is up before createWindow runs. If createWindow throws,
  // the already built VideoSubsystem is destroyed and shuts SDL down again.
  std::unique_ptr<SDL_Window, WindowDeleter> window{createWindow()};
  std::unique_ptr<SDL_Renderer, RendererDeleter> renderer;
  std::unique_ptr<SDL_Texture, TextureDeleter> texture;
  int textureWidth = 0;
  int textureHeight = 0;
  KeyTranslator keyTranslator;
  // Starts true so the first present always draws.
  bool needsRepaint = true;
  // What is on show, to leave an unchanged frame alone.
  std::vector<std::uint8_t> shownPixels;
  Palette shownPalette{};

  void handle(const SDL_Event& event, KeySink* keys, WindowEvents& events);
  void handleKeyDown(const SDL_KeyboardEvent& key, KeySink* keys, WindowEvents& events);
  void toggleFullScreen(WindowEvents& events);
  void prepareTexture(int width, int height);
};

// Folds one event into the batch's WindowEvents. Both the application quit event and the window's
// close button only set closeRequested, and the caller decides what to do about it.
void SdlWindow::Parts::handle(const SDL_Event& event, KeySink* keys, WindowEvents& events) {
  switch (event.type) {
    case SDL_QUIT:
      events.closeRequested = true;
      break;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
        events.closeRequested = true;
      } else {
        // Shown, exposed, resized, restored: the picture may be gone or in the wrong place.
        needsRepaint = true;
      }
      break;
    // Forces the next present to draw again even if the frame is unchanged.
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
      needsRepaint = true;
      break;
    case SDL_KEYDOWN:
      handleKeyDown(event.key, keys, events);
      break;
    case SDL_MOUSEBUTTONDOWN:
      events.mouseClicked = true;
      break;
    case SDL_TEXTINPUT:
      // Typed text reaches the translator apart from key downs, and it does not count as a key
      // going down.
      keyTranslator.text(event.text.text, keys);
      break;
    default:
      break;
  }
}

// Builds KeyDown from the scan code (a USB usage, as the asserts above check), Num Lock, Alt and
// auto-repeat. The full-screen toggle and the screenshot are handled here and end without setting
// keyWentDown. Other presses set it only when they are neither repeats nor modifier keys.
void SdlWindow::Parts::handleKeyDown(const SDL_KeyboardEvent& key, KeySink* keys,
                                     WindowEvents& events) {
  const KeyDown down{static_cast<int>(key.keysym.scancode), (key.keysym.mod & KMOD_NUM) != 0,
                     (key.keysym.mod & KMOD_ALT) != 0, key.repeat != 0};
  switch (keyTranslator.keyDown(down, keys)) {
    case KeyAction::Kind::ToggleFullScreen:
      toggleFullScreen(events);
      return;
    case KeyAction::Kind::Screenshot:
      events.screenshotRequested = true;
      return;
    case KeyAction::Kind::None:
    case KeyAction::Kind::Press:
      break;
  }
  if (!down.repeat && !isModifierKey(down.usage)) {
    events.keyWentDown = true;
  }
}

void SdlWindow::Parts::toggleFullScreen(WindowEvents& events) {
  // Mode 0 returns to a window, and the desktop mode gives full screen at the desktop's
  // resolution.
  const Uint32 mode = isFullScreen(window.get()) ? 0U : Uint32{SDL_WINDOW_FULLSCREEN_DESKTOP};
  // A failed switch is only a warning and the game goes on. A repaint is asked for either way.
  if (SDL_SetWindowFullscreen(window.get(), mode) != 0) {
    events.warning = std::string("cannot switch full screen: ") + SDL_GetError();
  }
  needsRepaint = true;
}

// Keeps the texture while the frame size stays the same. A new size replaces it, and reset
// destroys the old one. XRGB8888 takes 32 bits a pixel, which matches the uint32 span that present
// writes.
void SdlWindow::Parts::prepareTexture(int width, int height) {
  if (texture && width == textureWidth && height == textureHeight) {
    return;
  }
  texture.reset(SDL_CreateTexture(renderer.get(), SDL_PIXELFORMAT_XRGB8888,
                                  SDL_TEXTUREACCESS_STREAMING, width, height));
  if (!texture) {
    fail("cannot show the screen: SDL_CreateTexture");
  }
  textureWidth = width;
  textureHeight = height;
}

SdlWindow::SdlWindow(std::unique_ptr<Parts> parts) : parts_(std::move(parts)) {}

SdlWindow::~SdlWindow() = default;

// The renderer is made after Parts. If it fails, the throw destroys parts, which closes the window
// and SDL's video.
std::unique_ptr<SdlWindow> SdlWindow::open() {
  auto parts = std::make_unique<Parts>();
  parts->renderer.reset(SDL_CreateRenderer(parts->window.get(), -1, 0));
  if (!parts->renderer) {
    fail("cannot open a window: SDL_CreateRenderer");
  }
  // Without this SDL sends no SDL_TEXTINPUT events for handle to pass on.
  SDL_StartTextInput();
  return std::unique_ptr<SdlWindow>(new SdlWindow(std::move(parts)));
}

// Handles every event waiting now, then tells the translator the batch is over, so a key pending
// in it is settled once for each call.
WindowEvents SdlWindow::takeEvents(KeySink* keys) {
  WindowEvents events;
  SDL_Event event;
  while (SDL_PollEvent(&event) != 0) {
    parts_->handle(event, keys, events);
  }
  parts_->keyTranslator.endOfEvents(keys);
  return events;
}

// Pumping first moves events still held by the system into SDL's queue. The flush covers
// SDL_KEYDOWN through SDL_TEXTINPUT, which takes in key ups and text editing as well. The
// translator then ends its batch with no sink to receive anything.
void SdlWindow::dropWaitingKeys() {
  SDL_PumpEvents();
  SDL_FlushEvents(SDL_KEYDOWN, SDL_TEXTINPUT);
  parts_->keyTranslator.endOfEvents(nullptr);
}

// Switches only when not already full screen. Returns the warning, or an empty string when there
// was none.
std::string SdlWindow::enterFullScreen() {
  WindowEvents events;
  if (!isFullScreen(parts_->window.get())) {
    parts_->toggleFullScreen(events);
  }
  return events.warning;
}

void SdlWindow::setTitle(const std::string& title) {
  SDL_SetWindowTitle(parts_->window.get(), title.c_str());
}

bool SdlWindow::needsRepaint() const {
  return parts_->needsRepaint;
}

// An unchanged frame is skipped only when no repaint is pending. The check compares the whole
// pixel vector and palette on each call.
void SdlWindow::present(const IndexedFrame& frame) {
  Parts& parts = *parts_;
  if (!parts.needsRepaint && frame.pixels == parts.shownPixels &&
      frame.palette == parts.shownPalette) {
    return;
  }
  parts.prepareTexture(frame.width, frame.height);
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(parts.texture.get(), nullptr, &pixels, &pitch) != 0) {
    fail("cannot show the screen: SDL_LockTexture");
  }
  // pitch is in bytes and rows may be padded. For example, a pitch of 1280 gives 320 pixels a row,
  // so the span covers 320 × height values and convertFrame steps by that.
  const auto pitchPixels = pitch / static_cast<int>(sizeof(std::uint32_t));
  convertFrame(frame,
               std::span<std::uint32_t>(static_cast<std::uint32_t*>(pixels),
                                        static_cast<std::size_t>(pitchPixels * frame.height)),
               pitchPixels);
  SDL_UnlockTexture(parts.texture.get());

  SDL_Renderer* renderer = parts.renderer.get();
  int outputWidth = 0;
  int outputHeight = 0;
  if (SDL_GetRendererOutputSize(renderer, &outputWidth, &outputHeight) != 0) {
    fail("cannot show the screen: SDL_GetRendererOutputSize");
  }
  // Output size is in the renderer's pixels, which can differ from the window size. The whole
  // output is cleared to black first, so the bars around the letterboxed picture are black.
  const PixelRect area = letterboxArea(outputWidth, outputHeight);
  const SDL_Rect target{area.x, area.y, area.width, area.height};
  if (SDL_SetRenderDrawColor(renderer, 0, 0, 0, SDL_ALPHA_OPAQUE) != 0 ||
      SDL_RenderClear(renderer) != 0) {
    fail("cannot show the screen: SDL_RenderClear");
  }
  if (SDL_RenderCopy(renderer, parts.texture.get(), nullptr, &target) != 0) {
    fail("cannot show the screen: SDL_RenderCopy");
  }
  SDL_RenderPresent(renderer);
  // What was shown is kept only after presenting succeeded, so a failed present never lets the
  // next identical frame be skipped.
  parts.shownPixels = frame.pixels;
  parts.shownPalette = frame.palette;
  parts.needsRepaint = false;
}

}  // namespace duomaze
