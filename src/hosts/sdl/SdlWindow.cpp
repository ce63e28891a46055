#include "hosts/sdl/SdlWindow.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "hosts/sdl/SdlHost.h"
#include "hosts/shared/FramePresentation.h"
#include "input/KeyTranslator.h"
#include "textmode/Font.h"

namespace duomaze {
namespace {

// The user event of SdlWindow::wake: none other is pushed, the code tells it apart all the same.
constexpr Sint32 kWakeCode = 0x77616b65;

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
// Bindings go by SDL's key codes, which KeyCode numbers alike.
static_assert(SDLK_a == characterKey(U'a') && SDLK_COMMA == characterKey(U','));
static_assert(SDLK_ESCAPE == 27 && SDLK_SPACE == ' ' && SDLK_DELETE == 0x7F);
static_assert(SDLK_UP == usageKey(usb::kUp) && SDLK_KP_8 == usageKey(usb::kKeypad1 + 7));
static_assert(SDLK_F1 == usageKey(usb::kF1) && SDLK_RCTRL == usageKey(usb::kLeftControl + 4));

[[noreturn]] void fail(const char* what) {
  throw DisplayError(std::string(what) + ": " + SDL_GetError());
}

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
    // SIGINT and SIGTERM end the program with their own status, not as a close request.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // The window's own pixels, written directly and sent to the display only where they
    // changed: no renderer, which on a machine without a graphics card would run a software
    // OpenGL with threads of its own for every frame.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      const std::string error = SDL_GetError();
      SDL_Quit();
      throw DisplayError("cannot open a window: SDL_InitSubSystem: " + error);
    }
    const std::string driver = SDL_GetCurrentVideoDriver();
    if (!driverChosen && (driver == "offscreen" || driver == "dummy")) {
      SDL_QuitSubSystem(SDL_INIT_VIDEO);
      SDL_Quit();
      // A display is named but could not be reached.
      throw DisplayError("cannot open a window: cannot reach the display named by DISPLAY or " +
                         std::string("WAYLAND_DISPLAY (SDL found only its ") + driver + " driver)");
    }
  }
  ~VideoSubsystem() {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SDL_Quit();
  }
  VideoSubsystem(const VideoSubsystem&) = delete;
  VideoSubsystem& operator=(const VideoSubsystem&) = delete;
};

struct WindowDeleter {
  void operator()(SDL_Window* window) const { SDL_DestroyWindow(window); }
};

SDL_Window* createWindow(Scaling scaling) {
  SDL_Rect usable{};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) {
    fail("cannot open a window: SDL_GetDisplayUsableBounds");
  }
  const WindowSize size = initialWindowSize(usable.w, usable.h, scaling);
  SDL_Window* window = SDL_CreateWindow("duomaze", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                        size.width, size.height, SDL_WINDOW_RESIZABLE);
  if (window == nullptr) {
    fail("cannot open a window: SDL_CreateWindow");
  }
  SDL_SetWindowMinimumSize(window, kPictureWidth / 2, kPictureHeight / 2);
  return window;
}

// The banner's text in the 8x16 font, light on a black box with a grey frame, centred over the
// picture area at a whole multiple of the font's size that suits the area.
void drawBanner(SDL_Surface* surface, const PixelRect& area, const std::string& text) {
  const Font& font = font8x16();
  const int scale = std::max(1, area.height / kPictureHeight);
  const int padding = 8 * scale;
  const int textWidth = static_cast<int>(text.size()) * 8 * scale;
  const int width = std::min(area.width, textWidth + 2 * padding);
  const int height = font.cellHeight * scale + 2 * padding;
  const int left = area.x + (area.width - width) / 2;
  const int top = area.y + (area.height - height) / 2;
  SDL_Rect frame{left, top, width, height};
  SDL_FillRect(surface, &frame, SDL_MapRGB(surface->format, 0x80, 0x80, 0x80));
  SDL_Rect box{left + scale, top + scale, width - 2 * scale, height - 2 * scale};
  SDL_FillRect(surface, &box, SDL_MapRGB(surface->format, 0, 0, 0));
  const Uint32 ink = SDL_MapRGB(surface->format, 0xFF, 0xFF, 0xFF);
  const int textLeft = left + (width - textWidth) / 2;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto character = static_cast<std::uint8_t>(text[i]);
    for (int row = 0; row < font.cellHeight; ++row) {
      const std::uint8_t bits = font.glyphRow(character, row);
      for (int column = 0; column < 8; ++column) {
        if ((bits & (0x80U >> static_cast<unsigned>(column))) == 0) {
          continue;
        }
        SDL_Rect dot{textLeft + (static_cast<int>(i) * 8 + column) * scale,
                     top + padding + row * scale, scale, scale};
        if (dot.x >= left + scale && dot.x + scale <= left + width - scale) {
          SDL_FillRect(surface, &dot, ink);
        }
      }
    }
  }
}

bool isFullScreen(SDL_Window* window) {
  return (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) ==
         SDL_WINDOW_FULLSCREEN_DESKTOP;
}

}  // namespace

struct SdlWindow::Parts {
  explicit Parts(Scaling chosen) : scaling(chosen) {}

  Scaling scaling;
  VideoSubsystem video;
  std::unique_ptr<SDL_Window, WindowDeleter> window{createWindow(scaling)};
  KeyTranslator keyTranslator;
  bool needsRepaint = true;
  // The surface size the last frame was drawn at: a new one is drawn whole.
  int shownSurfaceWidth = 0;
  int shownSurfaceHeight = 0;
  std::string banner;

  void handle(const SDL_Event& event, KeySink* keys, WindowEvents& events);
  void handleKeyDown(const SDL_KeyboardEvent& key, KeySink* keys, WindowEvents& events);
  void toggleFullScreen(WindowEvents& events);
};

void SdlWindow::Parts::handle(const SDL_Event& event, KeySink* keys, WindowEvents& events) {
  switch (event.type) {
    case SDL_QUIT:
      events.closeRequested = true;
      break;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
        events.closeRequested = true;
      } else {
        events.focusLost = events.focusLost || event.window.event == SDL_WINDOWEVENT_FOCUS_LOST;
        events.focusGained =
            events.focusGained || event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED;
        // Shown, exposed, resized, restored: the picture may be gone or in the wrong place.
        needsRepaint = true;
      }
      break;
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
      keyTranslator.text(event.text.text, keys);
      break;
    case SDL_USEREVENT:
      events.wokenUp = events.wokenUp || event.user.code == kWakeCode;
      break;
    default:
      break;
  }
}

void SdlWindow::Parts::handleKeyDown(const SDL_KeyboardEvent& key, KeySink* keys,
                                     WindowEvents& events) {
  const KeyDown down{static_cast<int>(key.keysym.scancode), (key.keysym.mod & KMOD_NUM) != 0,
                     (key.keysym.mod & KMOD_ALT) != 0, key.repeat != 0, key.keysym.sym};
  switch (keyTranslator.keyDown(down, keys)) {
    case KeyAction::Kind::ToggleFullScreen:
      toggleFullScreen(events);
      return;
    case KeyAction::Kind::Screenshot:
      ++events.screenshotsRequested;
      return;
    case KeyAction::Kind::Pause:
      events.pauseRequested = true;
      return;
    case KeyAction::Kind::None:
    case KeyAction::Kind::Press:
      break;
  }
  if (!down.repeat && !isModifierKey(down.usage)) {
    events.keyWentDown = true;
    events.enterWentDown = down.usage == usb::kEnter || down.usage == usb::kKeypadEnter;
  }
}

void SdlWindow::Parts::toggleFullScreen(WindowEvents& events) {
  const Uint32 mode = isFullScreen(window.get()) ? 0U : Uint32{SDL_WINDOW_FULLSCREEN_DESKTOP};
  if (SDL_SetWindowFullscreen(window.get(), mode) != 0) {
    events.warning = std::string("cannot switch full screen: ") + SDL_GetError();
  }
  needsRepaint = true;
}

SdlWindow::SdlWindow(std::unique_ptr<Parts> parts) : parts_(std::move(parts)) {}

SdlWindow::~SdlWindow() = default;

std::unique_ptr<SdlWindow> SdlWindow::open(Scaling scaling) {
  auto parts = std::make_unique<Parts>(scaling);
  SDL_StartTextInput();
  return std::unique_ptr<SdlWindow>(new SdlWindow(std::move(parts)));
}

WindowEvents SdlWindow::takeEvents(KeySink* keys) {
  WindowEvents events;
  SDL_Event event;
  while (SDL_PollEvent(&event) != 0) {
    parts_->handle(event, keys, events);
  }
  parts_->keyTranslator.endOfEvents(keys);
  return events;
}

void SdlWindow::waitForEvent(std::chrono::milliseconds timeout) {
  SDL_WaitEventTimeout(nullptr, static_cast<int>(timeout.count()));
}

void SdlWindow::wake() {
  SDL_Event event{};
  event.type = SDL_USEREVENT;
  event.user.code = kWakeCode;
  SDL_PushEvent(&event);
}

void SdlWindow::dropWaitingKeys() {
  SDL_PumpEvents();
  SDL_FlushEvents(SDL_KEYDOWN, SDL_TEXTINPUT);
  parts_->keyTranslator.endOfEvents(nullptr);
}

std::string SdlWindow::enterFullScreen() {
  WindowEvents events;
  if (!isFullScreen(parts_->window.get())) {
    parts_->toggleFullScreen(events);
  }
  return events.warning;
}

void SdlWindow::setKeyBindings(KeyBindings bindings) {
  parts_->keyTranslator = KeyTranslator(std::move(bindings));
}

void SdlWindow::setPlaying(bool playing) {
  parts_->keyTranslator.setPlaying(playing);
}

void SdlWindow::setPauseKey(KeyCode key) {
  parts_->keyTranslator.setPauseKey(key);
}

void SdlWindow::setBanner(std::string text) {
  if (text != parts_->banner) {
    parts_->banner = std::move(text);
    parts_->needsRepaint = true;
  }
}

void SdlWindow::setTitle(const std::string& title) {
  SDL_SetWindowTitle(parts_->window.get(), title.c_str());
}

bool SdlWindow::needsRepaint() const {
  return parts_->needsRepaint;
}

std::string SdlWindow::present(const IndexedFrame& frame, std::span<const RowSpan> changedRows,
                               const std::array<std::uint32_t, 256>& colours) {
  Parts& parts = *parts_;
  const auto failure = [&parts](const char* what) {
    // What is on show is unknown now: the next call draws the whole frame again.
    parts.needsRepaint = true;
    return std::string("cannot show the screen: ") + what + ": " + SDL_GetError();
  };
  SDL_Surface* surface = SDL_GetWindowSurface(parts.window.get());
  if (surface == nullptr) {
    return failure("SDL_GetWindowSurface");
  }
  if (surface->format->BytesPerPixel != 4) {
    parts.needsRepaint = true;
    return "cannot show the screen: the window's pixels are not 32 bits wide";
  }
  // A banner lies over rows that a partial draw could overwrite: with one, every draw is whole.
  const bool whole = parts.needsRepaint || !parts.banner.empty() ||
                     surface->w != parts.shownSurfaceWidth ||
                     surface->h != parts.shownSurfaceHeight;
  // The picture rows to draw: those that changed, all of them on a surface drawn anew.
  std::vector<bool> dirty(static_cast<std::size_t>(frame.height), whole);
  for (const RowSpan& run : changedRows) {
    for (int y = std::max(run.first, 0); y < std::min(run.end, frame.height); ++y) {
      dirty[static_cast<std::size_t>(y)] = true;
    }
  }
  if (std::find(dirty.begin(), dirty.end(), true) == dirty.end()) {
    return {};
  }
  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) {
    return failure("SDL_LockSurface");
  }
  if (whole) {
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
  }
  std::array<std::uint32_t, 256> surfaceColours{};
  for (std::size_t i = 0; i < surfaceColours.size(); ++i) {
    surfaceColours[i] = SDL_MapRGB(surface->format, static_cast<std::uint8_t>(colours[i] >> 16U),
                                   static_cast<std::uint8_t>(colours[i] >> 8U),
                                   static_cast<std::uint8_t>(colours[i]));
  }
  const PixelRect area = pictureArea(surface->w, surface->h, parts.scaling);
  const std::vector<ScaleTap> columns = coverageTaps(area.width, frame.width);
  const std::vector<ScaleTap> rows = coverageTaps(area.height, frame.height);
  // A picture row scaled to the area's width, kept while output rows still show it.
  struct ScaledRow {
    int source = -1;
    std::vector<std::uint32_t> pixels;
  };
  std::array<ScaledRow, 2> scaled;
  const auto scaledRow = [&](int source) -> const std::vector<std::uint32_t>& {
    for (const ScaledRow& row : scaled) {
      if (row.source == source) {
        return row.pixels;
      }
    }
    // The older of the two goes: output rows go down the picture.
    ScaledRow& row = scaled[0].source < scaled[1].source ? scaled[0] : scaled[1];
    row.source = source;
    row.pixels.resize(static_cast<std::size_t>(area.width));
    const std::uint8_t* pixels = frame.pixels.data() + static_cast<std::size_t>(source) *
                                                           static_cast<std::size_t>(frame.width);
    for (std::size_t x = 0; x < row.pixels.size(); ++x) {
      const ScaleTap tap = columns[x];
      const std::uint32_t colour = surfaceColours[pixels[tap.first]];
      row.pixels[x] =
          tap.nextWeight == 0
              ? colour
              : blendPixels(colour, surfaceColours[pixels[tap.first + 1]], tap.nextWeight);
    }
    return row.pixels;
  };
  auto* out = static_cast<std::uint8_t*>(surface->pixels);
  std::vector<SDL_Rect> changed;
  for (int y = 0; y < area.height; ++y) {
    const ScaleTap tap = rows[static_cast<std::size_t>(y)];
    const bool mixed = tap.nextWeight != 0;
    if (!dirty[static_cast<std::size_t>(tap.first)] &&
        !(mixed && dirty[static_cast<std::size_t>(tap.first) + 1])) {
      continue;
    }
    auto* target = reinterpret_cast<std::uint32_t*>(out + static_cast<std::ptrdiff_t>(area.y + y) *
                                                              surface->pitch) +
                   area.x;
    const std::vector<std::uint32_t>& upper = scaledRow(tap.first);
    if (mixed) {
      const std::vector<std::uint32_t>& lower = scaledRow(tap.first + 1);
      for (std::size_t x = 0; x < upper.size(); ++x) {
        target[x] = blendPixels(upper[x], lower[x], tap.nextWeight);
      }
    } else {
      std::memcpy(target, upper.data(), upper.size() * sizeof(std::uint32_t));
    }
    if (!changed.empty() && changed.back().y + changed.back().h == area.y + y) {
      ++changed.back().h;
    } else {
      changed.push_back({area.x, area.y + y, area.width, 1});
    }
  }
  if (SDL_MUSTLOCK(surface)) {
    SDL_UnlockSurface(surface);
  }
  if (!parts.banner.empty()) {
    drawBanner(surface, area, parts.banner);
  }
  const int updated = whole ? SDL_UpdateWindowSurface(parts.window.get())
                            : SDL_UpdateWindowSurfaceRects(parts.window.get(), changed.data(),
                                                           static_cast<int>(changed.size()));
  if (updated != 0) {
    return failure("SDL_UpdateWindowSurface");
  }
  parts.shownSurfaceWidth = surface->w;
  parts.shownSurfaceHeight = surface->h;
  parts.needsRepaint = false;
  return {};
}

}  // namespace duomaze
