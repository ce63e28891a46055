#include "platform/keys/KeyMapping.h"

#include <array>
#include <optional>

#include "platform/text/Cp437.h"

namespace duomaze {
namespace {

std::string extendedKey(int scanCode) {
  return std::string{'\0', static_cast<char>(scanCode)};
}

// The keypad's keys with NumLock off, from keypad 1 to keypad 0 and the period; keypad 5 gives
// nothing.
constexpr std::array<int, 11> kKeypadScanCodes = {79, 80, 81, 75, 0, 77, 71, 72, 73, 82, 83};

std::optional<int> scanCodeOf(const KeyDown& key) {
  switch (key.usage) {
    case usb::kUp:
      return 72;
    case usb::kDown:
      return 80;
    case usb::kLeft:
      return 75;
    case usb::kRight:
      return 77;
    case usb::kHome:
      return 71;
    case usb::kEnd:
      return 79;
    case usb::kPageUp:
      return 73;
    case usb::kPageDown:
      return 81;
    case usb::kInsert:
      return 82;
    case usb::kDelete:
      return 83;
    case usb::kF11:
      return 133;
    default:
      break;
  }
  if (key.usage >= usb::kF1 && key.usage < usb::kF1 + 10) {
    return 59 + (key.usage - usb::kF1);
  }
  // With NumLock on the keypad types digits, which come as text input.
  if (!key.numLock && key.usage >= usb::kKeypad1 && key.usage <= usb::kKeypadPeriod) {
    const int code = kKeypadScanCodes[static_cast<std::size_t>(key.usage - usb::kKeypad1)];
    if (code != 0) {
      return code;
    }
  }
  return std::nullopt;
}

// Decodes one UTF-8 sequence at `at`, advancing past it; malformed bytes give U+FFFD.
char32_t nextCodePoint(std::string_view utf8, std::size_t& at) {
  constexpr char32_t kReplacement = 0xFFFD;
  const auto lead = static_cast<unsigned char>(utf8[at++]);
  int continuation = 0;
  char32_t codePoint = 0;
  if (lead < 0x80) {
    return lead;
  }
  if (lead >= 0xC2 && lead < 0xE0) {
    continuation = 1;
    codePoint = lead & 0x1FU;
  } else if (lead >= 0xE0 && lead < 0xF0) {
    continuation = 2;
    codePoint = lead & 0x0FU;
  } else if (lead >= 0xF0 && lead < 0xF5) {
    continuation = 3;
    codePoint = lead & 0x07U;
  } else {
    return kReplacement;
  }
  for (int i = 0; i < continuation; ++i) {
    if (at >= utf8.size() || (static_cast<unsigned char>(utf8[at]) & 0xC0U) != 0x80U) {
      return kReplacement;
    }
    codePoint = (codePoint << 6U) | (static_cast<unsigned char>(utf8[at++]) & 0x3FU);
  }
  return codePoint;
}

bool isKeypadKey(int usage) {
  return usage >= usb::kKeypad1 && usage <= usb::kKeypadPeriod;
}

}  // namespace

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
      return {KeyAction::Kind::Press, "\r"};
    case usb::kEscape:
      return {KeyAction::Kind::Press, "\x1b"};
    case usb::kBackspace:
      return {KeyAction::Kind::Press, "\b"};
    case usb::kTab:
      return {KeyAction::Kind::Press, "\t"};
    default:
      break;
  }
  if (const std::optional<int> scanCode = scanCodeOf(key)) {
    return {KeyAction::Kind::Press, extendedKey(*scanCode)};
  }
  return {};
}

std::vector<std::string> keyStringsForText(std::string_view utf8) {
  std::vector<std::string> presses;
  std::size_t at = 0;
  while (at < utf8.size()) {
    if (const std::optional<std::uint8_t> byte = unicodeToCp437(nextCodePoint(utf8, at))) {
      presses.emplace_back(1, static_cast<char>(*byte));
    }
  }
  return presses;
}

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

void KeyTranslator::release(KeySink* keys) {
  if (pendingKeypadKey_ && keys != nullptr) {
    keys->keyPressed(*pendingKeypadKey_);
  }
  pendingKeypadKey_.reset();
}

bool isModifierKey(int usage) {
  return (usage >= usb::kLeftControl && usage <= usb::kRightGui) || usage == usb::kCapsLock ||
         usage == usb::kNumLock || usage == usb::kScrollLock;
}

std::string utf8ToCp437(std::string_view utf8, char unmappable) {
  std::string cp437;
  std::size_t at = 0;
  while (at < utf8.size()) {
    const char32_t codePoint = nextCodePoint(utf8, at);
    if (codePoint < 0x20) {
      cp437.push_back(static_cast<char>(codePoint));
    } else {
      const std::optional<std::uint8_t> byte = unicodeToCp437(codePoint);
      cp437.push_back(byte ? static_cast<char>(*byte) : unmappable);
    }
  }
  return cp437;
}

}  // namespace duomaze
