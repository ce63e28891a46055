// Two virtual pads, a few key events and the pause against the real window host, on SDL's dummy
// video driver: no display, no /dev/input. What reaches the host's key sink is what the game polls.
#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "hosts/sdl/SdlHost.h"
#include "input/KeysConfig.h"

namespace duomaze {
namespace {

// Builds a two-byte extended key string: a NUL byte, then the scan code. ext(72) is "\0H", the
// string that the key script reads as "up".
std::string ext(int scanCode) {
  return std::string{'\0', static_cast<char>(scanCode)};
}

// Keeps every key string the host hands over, in order, so a test can compare a whole pump at
// once.
struct Recorder final : KeySink {
  void keyPressed(std::string_view keyString) override { presses.emplace_back(keyString); }
  std::vector<std::string> presses;
};

// All pixels are colour 0. Only the frame's size matters, because showing it is what puts the host
// in play.
IndexedFrame blankFrame() {
  IndexedFrame frame;
  frame.width = 640;
  frame.height = 480;
  frame.pixels.assign(std::size_t{640} * 480, 0);
  return frame;
}

// A virtual pad with every button and axis of a game controller, which SDL maps by itself.
class VirtualPad {
 public:
  // A game-controller type gets SDL's full counts of controller axes and buttons, so SDL can map
  // it on its own. Any other type gets 2 axes and 3 buttons, which leaves a stick SDL has no
  // mapping for. EXPECT records a failure but lets construction go on, so joystick_ may stay null.
  explicit VirtualPad(const char* name, SDL_JoystickType type = SDL_JOYSTICK_TYPE_GAMECONTROLLER) {
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = static_cast<Uint16>(type);
    desc.naxes = type == SDL_JOYSTICK_TYPE_GAMECONTROLLER ? SDL_CONTROLLER_AXIS_MAX : 2;
    desc.nbuttons = type == SDL_JOYSTICK_TYPE_GAMECONTROLLER ? SDL_CONTROLLER_BUTTON_MAX : 3;
    desc.name = name;
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    EXPECT_GE(index, 0) << SDL_GetError();
    joystick_ = SDL_JoystickOpen(index);
    EXPECT_NE(joystick_, nullptr) << SDL_GetError();
  }
  // Unplugging on destruction keeps a pad from staying attached into the next test.
  ~VirtualPad() { unplug(); }
  // Copying is deleted because two copies would close and detach the same joystick twice.
  VirtualPad(const VirtualPad&) = delete;
  VirtualPad& operator=(const VirtualPad&) = delete;

  // The button index is passed to SDL as is. It means the controller button only through the
  // mapping SDL makes for a game-controller-type virtual stick.
  void button(SDL_GameControllerButton which, bool down) {
    SDL_JoystickSetVirtualButton(joystick_, which, down ? 1 : 0);
  }
  void axis(SDL_GameControllerAxis which, Sint16 value) {
    SDL_JoystickSetVirtualAxis(joystick_, which, value);
  }
  // Calling this twice is harmless: the null check makes the second call, or the destructor after
  // an explicit unplug, do nothing.
  void unplug() {
    if (joystick_ != nullptr) {
      // The instance ID is read before closing, because the closed handle cannot be asked for it
      // afterwards.
      const SDL_JoystickID id = SDL_JoystickInstanceID(joystick_);
      SDL_JoystickClose(joystick_);
      joystick_ = nullptr;
      // Detaching takes a device index, and indices can shift as pads come and go. The loop
      // therefore finds the current index by the stable instance ID.
      for (int index = 0; index < SDL_NumJoysticks(); ++index) {
        if (SDL_JoystickGetDeviceInstanceID(index) == id) {
          SDL_JoystickDetachVirtual(index);
        }
      }
    }
  }

 private:
  SDL_Joystick* joystick_ = nullptr;
};

class SdlPadsTest : public testing::Test {
 protected:
  void SetUp() override {
    // The dummy video driver needs no display, so the host opens without a real screen.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    SdlHostOptions options;
    // value() throws if the "laptop" preset is unknown, so SetUp fails at once instead of running
    // with no key bindings.
    options.keys = keyPreset("laptop").value();
    host_ = makeSdlHost(std::move(options));
    host_->showGraphics(frame_);  // in play from here
  }

  // One poll's worth of events, as the game pumps them.
  std::vector<std::string> pump() {
    Recorder keys;
    host_->pumpEvents(keys);
    return keys.presses;
  }

  IndexedFrame frame_ = blankFrame();
  std::unique_ptr<SdlHost> host_;
};

TEST_F(SdlPadsTest, TwoPadsPlayTheirOwnPlayersAndComeAndGo) {
  testing::internal::CaptureStderr();
  auto first = std::make_unique<VirtualPad>("pad one");
  // Pumping after each plug lets the host see the device-added event, so pad one is given player 1
  // before pad two arrives.
  pump();
  VirtualPad second("pad two");
  pump();

  first->button(SDL_CONTROLLER_BUTTON_DPAD_UP, true);
  // D-pad up on pad one gives player 1's up key, ext(72).
  EXPECT_EQ(pump(), std::vector<std::string>{ext(72)});
  second.axis(SDL_CONTROLLER_AXIS_LEFTX, 32767);
  second.axis(SDL_CONTROLLER_AXIS_LEFTY, -32768);
  // Full stick deflection right and up on pad two is read as player 2's diagonal.
  EXPECT_EQ(pump(), std::vector<std::string>{"e"});  // player 2 up-right
  first->button(SDL_CONTROLLER_BUTTON_DPAD_UP, false);
  second.axis(SDL_CONTROLLER_AXIS_LEFTX, 0);
  second.axis(SDL_CONTROLLER_AXIS_LEFTY, 0);
  // Releasing the button and centring the stick produce no key string; only going down does.
  EXPECT_EQ(pump(), std::vector<std::string>{});

  // Giving up takes a held Back.
  second.button(SDL_CONTROLLER_BUTTON_BACK, true);
  // Back alone produces nothing at first. After it has been held just over a second, the next pump
  // gives Escape.
  EXPECT_EQ(pump(), std::vector<std::string>{});
  std::this_thread::sleep_for(std::chrono::milliseconds(1050));
  EXPECT_EQ(pump(), std::vector<std::string>{"\x1b"});
  second.button(SDL_CONTROLLER_BUTTON_BACK, false);

  // Unplugged, the first pad's player is free; plugged back in, it plays on.
  first->unplug();
  // This pump lets the host see the removal and print the "pad left" line.
  pump();
  // The new pad takes player 1 again because that slot was freed by the unplug.
  first = std::make_unique<VirtualPad>("pad one");
  pump();
  first->button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
  EXPECT_EQ(pump(), std::vector<std::string>{ext(75)});

  const std::string lines = testing::internal::GetCapturedStderr();
  EXPECT_EQ(lines,
            "duomaze: pad joined: \"pad one\" plays player 1\n"
            "duomaze: pad joined: \"pad two\" plays player 2\n"
            "duomaze: pad left: \"pad one\" (player 1)\n"
            "duomaze: pad joined: \"pad one\" plays player 1\n");
}

// An unknown-type stick has no controller mapping. It is named once on stderr, and its buttons
// give the game nothing.
TEST_F(SdlPadsTest, JoystickWithoutAMappingIsNamedOnceAndNotUsed) {
  testing::internal::CaptureStderr();
  VirtualPad odd("odd stick", SDL_JOYSTICK_TYPE_UNKNOWN);
  pump();
  odd.button(static_cast<SDL_GameControllerButton>(0), true);
  EXPECT_EQ(pump(), std::vector<std::string>{});
  const std::string lines = testing::internal::GetCapturedStderr();
  EXPECT_EQ(lines,
            "duomaze: joystick \"odd stick\" is not used: SDL has no game controller mapping for "
            "it (a mapping can be given in the environment variable SDL_GAMECONTROLLERCONFIG)\n");
}

TEST_F(SdlPadsTest, BoundKeysGiveTheirActionsKeyStringsAlone) {
  // Pushes a key-down event and, for keys that type, the text-input event SDL would send after it.
  const auto key = [](SDL_Scancode scancode, SDL_Keycode sym, const char* text) {
    SDL_Event down{};
    down.type = SDL_KEYDOWN;
    down.key.state = SDL_PRESSED;
    down.key.keysym.scancode = scancode;
    down.key.keysym.sym = sym;
    SDL_PushEvent(&down);
    if (text != nullptr) {
      SDL_Event typed{};
      typed.type = SDL_TEXTINPUT;
      SDL_strlcpy(typed.text.text, text, sizeof(typed.text.text));
      SDL_PushEvent(&typed);
    }
  };
  key(SDL_SCANCODE_U, SDLK_u, "u");            // laptop: player 1 up-left
  key(SDL_SCANCODE_W, SDLK_w, "w");            // player 2 up
  key(SDL_SCANCODE_COMMA, SDLK_COMMA, ",");    // laptop: player 1 down
  key(SDL_SCANCODE_Z, SDLK_z, "z");            // no key of the game: typed as ever
  key(SDL_SCANCODE_KP_9, SDLK_KP_9, nullptr);  // NumLock off: still player 1 up-right
  // Each key gives one string. A bound key (u, comma, keypad 9) gives its action's string, and its
  // text event adds nothing. Unbound z comes through as its typed text. Keypad 9 with no text
  // still gives "9".
  EXPECT_EQ(pump(), (std::vector<std::string>{"7", "w", ext(80), "z", "9"}));
}

// The window host in play, as the game meets it between two passes.
class SdlPauseTest : public SdlPadsTest {
 protected:
  // Pushes only the key-down event, with no text event after it.
  static void pushKey(SDL_Scancode scancode, SDL_Keycode sym) {
    SDL_Event down{};
    down.type = SDL_KEYDOWN;
    down.key.state = SDL_PRESSED;
    down.key.keysym.scancode = scancode;
    down.key.keysym.sym = sym;
    SDL_PushEvent(&down);
  }
  static void pushFocusLost() {
    SDL_Event lost{};
    lost.type = SDL_WINDOWEVENT;
    lost.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    SDL_PushEvent(&lost);
  }

  // How long a delay of 1 ms takes when the key A (which types "a") goes down after `resumeAfter`,
  // and what the game got meanwhile.
  std::chrono::milliseconds delayWithKeyAfter(std::chrono::milliseconds resumeAfter,
                                              Recorder& keys) {
    // The other thread pushes the resuming key while the main thread is blocked inside the delay.
    // SDL allows events to be pushed from another thread.
    std::thread player([resumeAfter] {
      std::this_thread::sleep_for(resumeAfter);
      pushKey(SDL_SCANCODE_A, SDLK_a);
      SDL_Event typed{};
      typed.type = SDL_TEXTINPUT;
      SDL_strlcpy(typed.text.text, "a", sizeof(typed.text.text));
      SDL_PushEvent(&typed);
    });
    const auto start = std::chrono::steady_clock::now();
    // Without a pause this delay returns well under 250 ms, which the shorter bounds below rely
    // on.
    host_->spendDelaySteps(10'000, keys);
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - start);
    // Joining before returning makes sure both events have been pushed before the next pump reads
    // the queue.
    player.join();
    return took;
  }
};

TEST_F(SdlPauseTest, PauseKeyOrLostFocusHoldsTheDelayUntilAKeyTheGameNeverGets) {
  // Both pause triggers run in one test body: the Pause key first, then focus loss.
  for (const bool byFocus : {false, true}) {
    if (byFocus) {
      pushFocusLost();
    } else {
      pushKey(SDL_SCANCODE_PAUSE, SDLK_PAUSE);
    }
    Recorder keys;
    const auto held = delayWithKeyAfter(std::chrono::milliseconds(300), keys);
    EXPECT_GE(held.count(), 300) << byFocus;
    EXPECT_LT(held.count(), 2000) << byFocus;
    // The resuming A press and its typed "a" are both swallowed by the pause.
    EXPECT_EQ(keys.presses, std::vector<std::string>{}) << byFocus;
    // Going on, the next key is the game's again.
    EXPECT_EQ(pump(), std::vector<std::string>{}) << byFocus;
    pushKey(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE);
    EXPECT_EQ(pump(), std::vector<std::string>{"\x1b"}) << byFocus;
  }
}

// When focus is lost and gained in the same queue, the loss is cancelled before it can hold the
// delay.
TEST_F(SdlPauseTest, KeyboardLostAndFoundAtOnceIsNoPause) {
  // As a switch to full screen can make it.
  pushFocusLost();
  SDL_Event gained{};
  gained.type = SDL_WINDOWEVENT;
  gained.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
  SDL_PushEvent(&gained);
  Recorder keys;
  const auto took = delayWithKeyAfter(std::chrono::milliseconds(300), keys);
  EXPECT_LT(took.count(), 250);
}

// After the startup console is shown the host is out of play. Neither the Pause key nor focus loss
// holds the delay then, and the key at 300 ms comes too late to matter.
TEST_F(SdlPauseTest, OutOfPlayNothingPauses) {
  host_->showStartupConsole();  // the program end: the game is not played any more
  pushKey(SDL_SCANCODE_PAUSE, SDLK_PAUSE);
  pushFocusLost();
  Recorder keys;
  const auto took = delayWithKeyAfter(std::chrono::milliseconds(300), keys);
  EXPECT_LT(took.count(), 250);
}

// keys.conf names keys as SDL does; the two must agree on every name the file may hold.
TEST(KeyNamesAgainstSdlTest, SdlReadsAndGivesTheSameNames) {
  // The list covers named special keys, keypad keys, modifiers, ASCII characters, and one
  // non-ASCII UTF-8 name.
  for (const char* name : {"Return",
                           "Escape",
                           "Backspace",
                           "Tab",
                           "Space",
                           "Delete",
                           "CapsLock",
                           "F1",
                           "F10",
                           "F11",
                           "F12",
                           "PrintScreen",
                           "ScrollLock",
                           "Pause",
                           "Insert",
                           "Home",
                           "PageUp",
                           "End",
                           "PageDown",
                           "Right",
                           "Left",
                           "Down",
                           "Up",
                           "Numlock",
                           "Keypad /",
                           "Keypad *",
                           "Keypad -",
                           "Keypad +",
                           "Keypad Enter",
                           "Keypad 1",
                           "Keypad 5",
                           "Keypad 9",
                           "Keypad 0",
                           "Keypad .",
                           "Application",
                           "Left Ctrl",
                           "Left Shift",
                           "Left Alt",
                           "Left GUI",
                           "Right Ctrl",
                           "Right Shift",
                           "Right Alt",
                           "Right GUI",
                           "A",
                           "u",
                           ",",
                           ".",
                           "=",
                           "8",
                           "\xc3\xa4"}) {
    const std::optional<KeyCode> key = keyNamed(name);
    ASSERT_TRUE(key.has_value()) << name;
    // KeyCode compares directly with SDL_Keycode, so both the name-to-code and code-to-name
    // directions must match SDL exactly.
    EXPECT_EQ(*key, SDL_GetKeyFromName(name)) << name;
    EXPECT_EQ(keyName(*key), SDL_GetKeyName(*key)) << name;
  }
}

}  // namespace
}  // namespace duomaze
