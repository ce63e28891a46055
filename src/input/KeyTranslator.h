#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/Host.h"
#include "input/KeyBindings.h"
#include "input/KeyNames.h"

namespace duomaze {

// Physical keys as USB HID keyboard usages; SDL numbers its scan codes the same way, so the
// window host passes them on unchanged and this file needs no SDL.
namespace usb {
inline constexpr int kEnter = 40;
inline constexpr int kEscape = 41;
inline constexpr int kBackspace = 42;
inline constexpr int kTab = 43;
inline constexpr int kCapsLock = 57;
inline constexpr int kF1 = 58;  // F1 to F10 are 58 to 67
inline constexpr int kF11 = 68;
inline constexpr int kF12 = 69;
inline constexpr int kScrollLock = 71;
inline constexpr int kPause = 72;
inline constexpr int kInsert = 73;
inline constexpr int kHome = 74;
inline constexpr int kPageUp = 75;
inline constexpr int kDelete = 76;
inline constexpr int kEnd = 77;
inline constexpr int kPageDown = 78;
inline constexpr int kRight = 79;
inline constexpr int kLeft = 80;
inline constexpr int kDown = 81;
inline constexpr int kUp = 82;
inline constexpr int kNumLock = 83;
inline constexpr int kKeypadEnter = 88;
inline constexpr int kKeypad1 = 89;  // keypad 1 to 9 are 89 to 97
inline constexpr int kKeypad5 = 93;
inline constexpr int kKeypad9 = 97;
inline constexpr int kKeypad0 = 98;
inline constexpr int kKeypadPeriod = 99;
inline constexpr int kLeftControl = 224;  // the eight modifier keys are 224 to 231
inline constexpr int kRightGui = 231;
inline constexpr int kA = 4;
}  // namespace usb

// A key going down in the window, with the state of the keys that change its meaning.
struct KeyDown {
  int usage = 0;
  bool numLock = false;
  bool alt = false;
  bool repeat = false;
  // The key as the keyboard layout names it, which bindings go by.
  KeyCode keyCode = 0;
};

// What a key going down does. Keys that give a character do nothing here: their character
// arrives as text input, which knows the keyboard layout.
struct KeyAction {
  enum class Kind { None, Press, ToggleFullScreen, Screenshot, Pause };
  Kind kind = Kind::None;
  std::string keyString;
  friend bool operator==(const KeyAction&, const KeyAction&) = default;
};

[[nodiscard]] KeyAction actionForKeyDown(const KeyDown& key);

// The source a key's presses go into the buffer as: each physical key its own, apart from the
// pads' numbers (0 and up) and from presses of no known key (kKeyboardPress).
[[nodiscard]] constexpr PressSource keySource(int usage) {
  return kKeyboardPress - 1 - usage;
}

// Turns the window's key events, in their order, into key presses for the game.
//
// A keypad key with NumLock on types its digit, which arrives as text right after the key
// event. The lock state that comes with the key event can disagree with the one that made the
// text (the lock toggled while another window had the keyboard, or by a program), so a keypad
// key with NumLock off waits for the end of the batch of events: text after it means the key
// typed a digit after all, and only the digit counts.
//
// In play the bindings decide: a bound key gives its action's key string and nothing else (the
// text it types is dropped), and a key the bindings leave out gives none of the key strings the
// game plays with. Out of play, at the speed prompt, keys type as they always did.
class KeyTranslator {
 public:
  KeyTranslator() = default;
  explicit KeyTranslator(KeyBindings bindings) : bindings_(std::move(bindings)) {}

  void setPlaying(bool playing) { playing_ = playing; }
  // The key that pauses the game in play (the Pause key unless set); it gives the game nothing,
  // whatever the bindings say, and types as always out of play.
  void setPauseKey(KeyCode key) { pauseKey_ = key; }
  // Returns what the key does besides giving a key press.
  KeyAction::Kind keyDown(const KeyDown& key, KeySink* keys);
  void text(std::string_view utf8, KeySink* keys);
  // The batch of events that arrived together is through.
  void endOfEvents(KeySink* keys);

 private:
  void release(KeySink* keys);
  void give(std::string_view keyString, KeySink* keys) const;
  void giveAsIs(std::string_view keyString, KeySink* keys) const;

  // The key that went down last: text that follows it is its press.
  PressSource source_ = kKeyboardPress;
  std::optional<KeyBindings> bindings_;
  bool playing_ = false;
  KeyCode pauseKey_ = usageKey(usb::kPause);
  std::optional<std::string> pendingKeypadKey_;
  // A bound key went down: the text it types, which comes next, is not the game's.
  bool dropNextText_ = false;
  // A bound key that types a character went down: it gives its action if it types that very
  // character next.
  struct PendingBound {
    Action action;
    KeyCode key;
  };
  std::optional<PendingBound> pendingBound_;
};

// The key presses of typed text: one code page 437 character each; characters the code page
// lacks give none.
[[nodiscard]] std::vector<std::string> keyStringsForText(std::string_view utf8);

// Shift, Control, Alt, the logo keys and the lock keys: they give no key press of their own.
[[nodiscard]] bool isModifierKey(int usage);

}  // namespace duomaze
