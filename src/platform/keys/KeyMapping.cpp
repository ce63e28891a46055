/*
 * Turns window key-down and text events into the game's key strings: special keys become fixed
 * strings or extended key strings built from a PC scan code, and typed text becomes code page 437
 * characters. Alt+Enter and F12 become window actions, and their repeats are ignored.
 * KeyTranslator holds a keypad press back until the next event: text arriving first drops it, and
 * a later key-down or endOfEvents sends it to the sink.
 */
#include "platform/keys/KeyMapping.h"

#include <array>
#include <optional>

#include "platform/keys/KeyStrings.h"
#include "platform/text/Cp437.h"

namespace duomaze {
namespace {

// The keypad's keys with NumLock off, from keypad 1 to keypad 0 and the period; keypad 5 gives
// nothing.
constexpr std::array<int, 11> kKeypadScanCodes = {
    keys::kScanEnd,   keys::kScanDown, keys::kScanPageDown, keys::kScanLeft,   0,
    keys::kScanRight, keys::kScanHome, keys::kScanUp,       keys::kScanPageUp, keys::kScanInsert,
    keys::kScanDelete};

// Returns nullopt for every key without a scan code here. F12 never reaches this, because
// actionForKeyDown takes it first.
std::optional<int> scanCodeOf(const KeyDown& key) {
  switch (key.usage) {
    case usb::kUp:
      return keys::kScanUp;
    case usb::kDown:
      return keys::kScanDown;
    case usb::kLeft:
      return keys::kScanLeft;
    case usb::kRight:
      return keys::kScanRight;
    case usb::kHome:
      return keys::kScanHome;
    case usb::kEnd:
      return keys::kScanEnd;
    case usb::kPageUp:
      return keys::kScanPageUp;
    case usb::kPageDown:
      return keys::kScanPageDown;
    case usb::kInsert:
      return keys::kScanInsert;
    case usb::kDelete:
      return keys::kScanDelete;
    case usb::kF11:
      return keys::kScanF11;
    default:
      break;
  }
  // F1 to F10 are taken as consecutive usages: a usage three above kF1 gives kScanF1 + 3.
  if (key.usage >= usb::kF1 && key.usage < usb::kF1 + 10) {
    return keys::kScanF1 + (key.usage - usb::kF1);
  }
  // With NumLock on the keypad types digits, which come as text input.
  if (!key.numLock && key.usage >= usb::kKeypad1 && key.usage <= usb::kKeypadPeriod) {
    // The index counts from keypad 1. A usage four above kKeypad1 picks entry 4, the 0 for keypad
    // 5, so that key falls through to nullopt.
    const int code = kKeypadScanCodes[static_cast<std::size_t>(key.usage - usb::kKeypad1)];
    if (code != 0) {
      return code;
    }
  }
  return std::nullopt;
}

bool isKeypadKey(int usage) {
  return usage >= usb::kKeypad1 && usage <= usb::kKeypadPeriod;
}

}  // namespace

// Alt+Enter and F12 are checked before the key table, so Enter held with Alt never types Enter.
// The empty KeyAction{} stands for repeats of those two keys and for keys with no string.
KeyAction actionForKeyDown(const KeyDown& key) {
  const bool enter = key.usage == usb::kEnter || key.usage == usb::kKeypadEnter;
  if (enter && key.alt) {
    // Holding Alt+Enter would flip between window and full screen with every repeat.
    return key.repeat ? KeyAction{} : KeyAction{KeyAction::Kind::ToggleFullScreen, {}};
  }
  if (key.usage == usb::kF12) {
    // The window keeps F12 for screenshots; held down, it takes one.
    return key.repeat ? KeyAction{} : KeyAction{KeyAction::Kind::Screenshot, {}};
  }
  switch (key.usage) {
    case usb::kEnter:
    case usb::kKeypadEnter:
      // Keypad Enter types the same string as the main Enter.
      return {KeyAction::Kind::Press, std::string(keys::kEnter)};
    case usb::kEscape:
      return {KeyAction::Kind::Press, std::string(keys::kEscape)};
    case usb::kBackspace:
      return {KeyAction::Kind::Press, std::string(keys::kBackspace)};
    case usb::kTab:
      return {KeyAction::Kind::Press, std::string(keys::kTab)};
    default:
      break;
  }
  if (const std::optional<int> scanCode = scanCodeOf(key)) {
    return {KeyAction::Kind::Press, keys::extendedKey(*scanCode)};
  }
  return {};
}

// The loop ends only as decodeUtf8 moves at forward. Code points that fail to decode or have no
// code page 437 byte give no press.
std::vector<std::string> keyStringsForText(std::string_view utf8) {
  std::vector<std::string> presses;
  std::size_t at = 0;
  while (at < utf8.size()) {
    const std::optional<char32_t> codePoint = decodeUtf8(utf8, at);
    if (const std::optional<std::uint8_t> byte =
            codePoint ? unicodeToCp437(*codePoint) : std::nullopt) {
      presses.emplace_back(1, static_cast<char>(*byte));
    }
  }
  return presses;
}

// A held keypad press goes out first, so the sink keeps the order of presses. The kind is returned
// even with a null sink, so the caller can still act on full screen and screenshot.
KeyAction::Kind KeyTranslator::keyDown(const KeyDown& key, KeySink* keys) {
  release(keys);
  KeyAction action = actionForKeyDown(key);
  if (action.kind == KeyAction::Kind::Press) {
    if (isKeypadKey(key.usage)) {
      pendingKeypadKey_ = std::move(action.keyString);
    } else if (keys != nullptr) {
      keys->keyPressed(action.keyString);
    }
  }
  return action.kind;
}

// Text cancels a held keypad press even when there is no sink.
void KeyTranslator::text(std::string_view utf8, KeySink* keys) {
  pendingKeypadKey_.reset();
  if (keys == nullptr) {
    return;
  }
  for (const std::string& press : keyStringsForText(utf8)) {
    keys->keyPressed(press);
  }
}

void KeyTranslator::endOfEvents(KeySink* keys) {
  release(keys);
}

// With a null sink the held press is dropped, not kept for later.
void KeyTranslator::release(KeySink* keys) {
  if (pendingKeypadKey_ && keys != nullptr) {
    keys->keyPressed(*pendingKeypadKey_);
  }
  pendingKeypadKey_.reset();
}

// The Control, Shift, Alt and GUI keys form one USB usage range from left Control to right GUI.
// The three lock keys are checked one by one.
bool isModifierKey(int usage) {
  return (usage >= usb::kLeftControl && usage <= usb::kRightGui) || usage == usb::kCapsLock ||
         usage == usb::kNumLock || usage == usb::kScrollLock;
}

}  // namespace duomaze
