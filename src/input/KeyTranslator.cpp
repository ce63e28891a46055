/*
 * Turns the window's key-down and text events into the game's key strings and hands them to a
 * KeySink. actionForKeyDown maps a physical key to a window action or to a scan-code key string,
 * and keyStringsForText turns typed UTF-8 into one code page 437 character per press.
 * KeyTranslator carries state from one event to the next: a keypad press held back until text or
 * endOfEvents settles it, a flag that swallows the next text, and a bound key waiting to see what
 * it types. The caller feeds keyDown and text in arrival order and calls endOfEvents after each
 * batch.
 */
#include "input/KeyTranslator.h"

#include <array>
#include <optional>

#include "input/KeyStrings.h"
#include "textmode/Cp437.h"

namespace duomaze {
namespace {

// The keypad's keys with NumLock off, from keypad 1 to keypad 0 and the period; keypad 5 gives
// nothing.
constexpr std::array<int, 11> kKeypadScanCodes = {
    keys::kScanEnd,   keys::kScanDown, keys::kScanPageDown, keys::kScanLeft,   0,
    keys::kScanRight, keys::kScanHome, keys::kScanUp,       keys::kScanPageUp, keys::kScanInsert,
    keys::kScanDelete};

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
  // F1 to F10 go by offset: F5 is usage 62, four past F1, so it gives scan code 63. F12 never gets
  // here, because actionForKeyDown claims it first.
  if (key.usage >= usb::kF1 && key.usage < usb::kF1 + 10) {
    return keys::kScanF1 + (key.usage - usb::kF1);
  }
  // With NumLock on the keypad types digits, which come as text input.
  if (!key.numLock && key.usage >= usb::kKeypad1 && key.usage <= usb::kKeypadPeriod) {
    // Indexed from keypad 1: keypad 1 (89) is entry 0, End; keypad 0 (98) is entry 9, Insert.
    // Keypad 5's 0 falls through to none.
    const int code = kKeypadScanCodes[static_cast<std::size_t>(key.usage - usb::kKeypad1)];
    if (code != 0) {
      return code;
    }
  }
  return std::nullopt;
}

bool isKeypadUsage(int usage) {
  return usage >= usb::kKeypad1 && usage <= usb::kKeypadPeriod;
}

}  // namespace

KeyAction actionForKeyDown(const KeyDown& key) {
  const bool enter = key.usage == usb::kEnter || key.usage == usb::kKeypadEnter;
  // Tested before the plain Enter case, so Alt+Enter never also types Enter.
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

std::vector<std::string> keyStringsForText(std::string_view utf8) {
  std::vector<std::string> presses;
  std::size_t at = 0;
  while (at < utf8.size()) {
    // The loop relies on decodeUtf8 moving `at` past what it read; an undecodable sequence gives
    // no press.
    const std::optional<char32_t> codePoint = decodeUtf8(utf8, at);
    if (const std::optional<std::uint8_t> byte =
            codePoint ? unicodeToCp437(*codePoint) : std::nullopt) {
      presses.emplace_back(1, static_cast<char>(*byte));
    }
  }
  return presses;
}

KeyAction::Kind KeyTranslator::keyDown(const KeyDown& key, KeySink* keys) {
  // Settles a keypad key held back from earlier in this batch before this key acts, so presses
  // reach the sink in the order the keys went down.
  release(keys);
  dropNextText_ = false;
  pendingBound_.reset();
  source_ = keySource(key.usage);
  KeyAction action = actionForKeyDown(key);
  // The window's own keys are never bound.
  if (action.kind == KeyAction::Kind::ToggleFullScreen ||
      action.kind == KeyAction::Kind::Screenshot || key.usage == usb::kF12) {
    // The F12 test in the condition also catches a repeated F12, whose action is None, so it never
    // reaches the pause key or the bindings.
    return action.kind;
  }
  if (playing_ && key.keyCode == pauseKey_) {
    dropNextText_ = mayTypeText(key.keyCode);
    return key.repeat ? KeyAction::Kind::None : KeyAction::Kind::Pause;
  }
  // A repeat while the sink still holds this key's earlier press is dropped together with its
  // text, so a held key cannot queue presses faster than the game takes them.
  if (key.repeat && keys != nullptr && keys->waiting(source_)) {
    // Neither the key's own press nor the text it types goes in.
    dropNextText_ = true;
    return action.kind == KeyAction::Kind::None ? KeyAction::Kind::Press : action.kind;
  }
  if (playing_ && bindings_) {
    if (const std::optional<Action> bound = bindings_->actionOf(key.keyCode)) {
      if (typesItsOwnCharacter(key.keyCode)) {
        // Shift, Caps Lock or AltGr make it type another character, which is no move, as it
        // never was: the text decides.
        pendingBound_ = PendingBound{*bound, key.keyCode};
      } else {
        // giveAsIs rather than give: the action's key string is itself one the game plays with,
        // which give would drop in play.
        giveAsIs(actionKeyString(*bound), keys);
        dropNextText_ = mayTypeText(key.keyCode);
      }
      return KeyAction::Kind::Press;
    }
  }
  if (action.kind == KeyAction::Kind::Press) {
    if (isKeypadUsage(key.usage)) {
      pendingKeypadKey_ = std::move(action.keyString);
    } else {
      give(action.keyString, keys);
    }
  }
  return action.kind;
}

void KeyTranslator::text(std::string_view utf8, KeySink* keys) {
  // Text means the last keypad key typed its digit after all, so its held-back scan-code press is
  // dropped.
  pendingKeypadKey_.reset();
  if (dropNextText_) {
    dropNextText_ = false;
    return;
  }
  if (pendingBound_) {
    const PendingBound bound = *pendingBound_;
    pendingBound_.reset();
    std::size_t at = 0;
    const std::optional<char32_t> typed = decodeUtf8(utf8, at);
    // Only text that is exactly one code point equal to the bound key gives the action; with Shift
    // held, 'w' types 'W', which fails and goes on as ordinary text.
    if (at == utf8.size() && typed && *typed == static_cast<char32_t>(bound.key)) {
      giveAsIs(actionKeyString(bound.action), keys);
      return;
    }
  }
  for (const std::string& press : keyStringsForText(utf8)) {
    give(press, keys);
  }
}

void KeyTranslator::endOfEvents(KeySink* keys) {
  // No text followed a held-back keypad key, so its scan-code press goes in now.
  release(keys);
}

void KeyTranslator::release(KeySink* keys) {
  if (pendingKeypadKey_) {
    give(*pendingKeypadKey_, keys);
  }
  pendingKeypadKey_.reset();
}

void KeyTranslator::give(std::string_view keyString, KeySink* keys) const {
  // In play with bindings, a key string the game plays with is dropped here, so only bound keys,
  // through giveAsIs, move the players.
  if (keys == nullptr || (playing_ && bindings_ && isPlayKeyString(keyString))) {
    return;
  }
  giveAsIs(keyString, keys);
}

void KeyTranslator::giveAsIs(std::string_view keyString, KeySink* keys) const {
  if (keys != nullptr) {
    keys->keyPressedBy(keyString, source_);
  }
}

bool isModifierKey(int usage) {
  return (usage >= usb::kLeftControl && usage <= usb::kRightGui) || usage == usb::kCapsLock ||
         usage == usb::kNumLock || usage == usb::kScrollLock;
}

}  // namespace duomaze
