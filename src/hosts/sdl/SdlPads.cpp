/*
 * Turns the SDL game controllers into the translator's pad input. The constructor starts SDL's
 * controller subsystem, and each look drops detached pads, opens newly attached ones and reads
 * every open pad, all under one timestamp. Only changes in a pad's six buttons or left stick reach
 * the translator, and the translator's tick ends each look. Joins, leaves and refusals go out
 * through the report callback.
 */
#include "hosts/sdl/SdlPads.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <string_view>
#include <vector>

namespace duomaze {
namespace {

// Lets a unique_ptr close a controller whenever its OpenPad is erased or the list is cleared.
struct ControllerDeleter {
  void operator()(SDL_GameController* pad) const { SDL_GameControllerClose(pad); }
};

// The buttons the translator knows, in the order of PadButton.
constexpr std::array<SDL_GameControllerButton, 6> kButtons = {
    SDL_CONTROLLER_BUTTON_DPAD_UP,   SDL_CONTROLLER_BUTTON_DPAD_DOWN,
    SDL_CONTROLLER_BUTTON_DPAD_LEFT, SDL_CONTROLLER_BUTTON_DPAD_RIGHT,
    SDL_CONTROLLER_BUTTON_BACK,      SDL_CONTROLLER_BUTTON_START};

// The state last seen on one pad, indexed as kButtons, so that readPad can pass on changes alone.
struct OpenPad {
  PadId id = 0;
  std::unique_ptr<SDL_GameController, ControllerDeleter> controller;
  std::string name;
  std::array<bool, kButtons.size()> buttons{};
  int stickX = 0;
  int stickY = 0;
};

// Steady time since its epoch, truncated to PadTime; look reads it once and every pad's changes
// share it.
PadTime now() {
  return std::chrono::duration_cast<PadTime>(std::chrono::steady_clock::now().time_since_epoch());
}

// A device's name as it reports it, in quotes; control bytes in it could drive the terminal.
std::string quotedName(const char* name) {
  // A null name becomes "unnamed", and control bytes become '?', so a name of Pad, newline, 1
  // reports as "Pad?1" in quotes.
  std::string quoted = "\"";
  for (const char c : std::string_view(name != nullptr ? name : "unnamed")) {
    const auto byte = static_cast<unsigned char>(c);
    quoted.push_back(byte < 0x20 || byte == 0x7F ? '?' : c);
  }
  return quoted + "\"";
}

// Players count from 0 here and from 1 in words: 0 gives "player 1", no player gives "nobody".
std::string playerName(std::optional<int> player) {
  return player ? "player " + std::to_string(*player + 1) : std::string("nobody");
}

}  // namespace

struct SdlPads::Parts {
  std::function<void(const std::string&)> report;
  bool started = false;
  PadTranslator translator;
  std::vector<OpenPad> pads;
  // Joysticks without a mapping, named once each.
  std::vector<SDL_JoystickID> unmapped;

  void findNewPads();
  void dropLostPads();
  void readPad(OpenPad& pad, PadTime at, KeySink* out);
};

SdlPads::SdlPads(std::function<void(const std::string&)> report)
    : parts_(std::make_unique<Parts>()) {
  parts_->report = std::move(report);
  // The players' pads keep working while another window has the keyboard: both players share
  // one screen, and only one of them may have clicked elsewhere.
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  // On failure started stays false, so look and anyPlugged do nothing and the destructor leaves
  // the subsystem alone.
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
    parts_->report(std::string("no gamepads: SDL_InitSubSystem: ") + SDL_GetError());
    return;
  }
  parts_->started = true;
}

SdlPads::~SdlPads() {
  if (parts_->started) {
    // Closes every controller before its subsystem quits.
    parts_->pads.clear();
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  }
}

bool SdlPads::anyPlugged() const {
  return parts_->started && SDL_NumJoysticks() > 0;
}

void SdlPads::look(KeySink* out) {
  Parts& parts = *parts_;
  if (!parts.started) {
    return;
  }
  const PadTime at = now();
  // Within one look, lost pads leave the translator before new pads join it.
  parts.dropLostPads();
  parts.findNewPads();
  for (OpenPad& pad : parts.pads) {
    parts.readPad(pad, at, out);
  }
  parts.translator.tick(at, out);
}

void SdlPads::Parts::dropLostPads() {
  // A pad SDL no longer reports as attached leaves the translator, and its report names the player
  // it had.
  std::erase_if(pads, [this](const OpenPad& pad) {
    if (SDL_GameControllerGetAttached(pad.controller.get()) == SDL_TRUE) {
      return false;
    }
    const std::optional<int> player = translator.leave(pad.id);
    report("pad left: " + pad.name + (player ? " (" + playerName(player) + ")" : ""));
    return true;
  });
}

void SdlPads::Parts::findNewPads() {
  const int count = SDL_NumJoysticks();
  for (int index = 0; index < count; ++index) {
    const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(index);
    // A negative id is SDL's failure value. Open pads and refused joysticks are skipped, so each
    // refusal is reported only once.
    if (id < 0 || std::ranges::any_of(pads, [id](const OpenPad& pad) { return pad.id == id; }) ||
        std::ranges::find(unmapped, id) != unmapped.end()) {
      continue;
    }
    const std::string name = quotedName(SDL_JoystickNameForIndex(index));
    if (SDL_IsGameController(index) != SDL_TRUE) {
      unmapped.push_back(id);
      report("joystick " + name +
             " is not used: SDL has no game controller mapping for it (a mapping can be "
             "given in the environment variable SDL_GAMECONTROLLERCONFIG)");
      continue;
    }
    OpenPad pad;
    pad.id = id;
    pad.name = name;
    pad.controller.reset(SDL_GameControllerOpen(index));
    if (!pad.controller) {
      // A failed open is also remembered as refused, so it is neither retried nor reported again
      // on every look.
      unmapped.push_back(id);
      report("pad " + pad.name + " is not used: SDL_GameControllerOpen: " + SDL_GetError());
      continue;
    }
    const std::optional<int> player = translator.join(id);
    // With no player to give, -1 clears the controller's player index.
    SDL_GameControllerSetPlayerIndex(pad.controller.get(), player ? *player : -1);
    report("pad joined: " + pad.name + " plays " + playerName(player) +
           (player ? "" : " (both players have a pad)"));
    pads.push_back(std::move(pad));
  }
}

void SdlPads::Parts::readPad(OpenPad& pad, PadTime at, KeySink* out) {
  SDL_GameController* controller = pad.controller.get();
  for (std::size_t i = 0; i < kButtons.size(); ++i) {
    const bool down = SDL_GameControllerGetButton(controller, kButtons[i]) != 0;
    // A held button reaches the translator once, when it goes down, and again only when it comes
    // up.
    if (down != pad.buttons[i]) {
      pad.buttons[i] = down;
      translator.button(pad.id, static_cast<PadButton>(i), down, at, out);
    }
  }
  const int x = SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_LEFTX);
  const int y = SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_LEFTY);
  // The raw SDL axis values, from -32768 to 32767, are passed on only when either of them changed.
  if (x != pad.stickX || y != pad.stickY) {
    pad.stickX = x;
    pad.stickY = y;
    translator.stick(pad.id, x, y, at, out);
  }
}

}  // namespace duomaze
