/*
 * Converts between key names and KeyCodes. keyNamed looks the name up in the table of named keys,
 * ignoring ASCII case, and otherwise takes one printable UTF-8 character as a character key.
 * keyName goes the other way: the table first, then the character encoded as UTF-8 with a to z
 * upper-cased, so a character key's name reads back through keyNamed.
 */
#include "input/KeyNames.h"

#include <array>

#include "input/AsciiCase.h"
#include "input/KeyTranslator.h"
#include "textmode/Cp437.h"

namespace duomaze {
namespace {

struct NamedKey {
  std::string_view name;
  KeyCode key;
};

// The keys without a character of their own that a player may want to bind.
constexpr auto kNamedKeys = std::to_array<NamedKey>({
    {"Return", '\r'},
    {"Escape", 0x1b},
    {"Backspace", '\b'},
    {"Tab", '\t'},
    {"Space", ' '},
    {"Delete", 0x7f},
    {"CapsLock", usageKey(usb::kCapsLock)},
    {"F1", usageKey(usb::kF1)},
    {"F2", usageKey(usb::kF1 + 1)},
    {"F3", usageKey(usb::kF1 + 2)},
    {"F4", usageKey(usb::kF1 + 3)},
    {"F5", usageKey(usb::kF1 + 4)},
    {"F6", usageKey(usb::kF1 + 5)},
    {"F7", usageKey(usb::kF1 + 6)},
    {"F8", usageKey(usb::kF1 + 7)},
    {"F9", usageKey(usb::kF1 + 8)},
    {"F10", usageKey(usb::kF1 + 9)},
    {"F11", usageKey(usb::kF11)},
    {"F12", usageKey(usb::kF12)},
    {"PrintScreen", usageKey(usb::kF12 + 1)},
    {"ScrollLock", usageKey(usb::kScrollLock)},
    {"Pause", usageKey(usb::kScrollLock + 1)},
    {"Insert", usageKey(usb::kInsert)},
    {"Home", usageKey(usb::kHome)},
    {"PageUp", usageKey(usb::kPageUp)},
    {"End", usageKey(usb::kEnd)},
    {"PageDown", usageKey(usb::kPageDown)},
    {"Right", usageKey(usb::kRight)},
    {"Left", usageKey(usb::kLeft)},
    {"Down", usageKey(usb::kDown)},
    {"Up", usageKey(usb::kUp)},
    {"Numlock", usageKey(usb::kNumLock)},
    {"Keypad /", usageKey(usb::kNumLock + 1)},
    {"Keypad *", usageKey(usb::kNumLock + 2)},
    {"Keypad -", usageKey(usb::kNumLock + 3)},
    {"Keypad +", usageKey(usb::kNumLock + 4)},
    {"Keypad Enter", usageKey(usb::kKeypadEnter)},
    {"Keypad 1", usageKey(usb::kKeypad1)},
    {"Keypad 2", usageKey(usb::kKeypad1 + 1)},
    {"Keypad 3", usageKey(usb::kKeypad1 + 2)},
    {"Keypad 4", usageKey(usb::kKeypad1 + 3)},
    {"Keypad 5", usageKey(usb::kKeypad5)},
    {"Keypad 6", usageKey(usb::kKeypad1 + 5)},
    {"Keypad 7", usageKey(usb::kKeypad1 + 6)},
    {"Keypad 8", usageKey(usb::kKeypad1 + 7)},
    {"Keypad 9", usageKey(usb::kKeypad9)},
    {"Keypad 0", usageKey(usb::kKeypad0)},
    {"Keypad .", usageKey(usb::kKeypadPeriod)},
    {"Application", usageKey(usb::kKeypadPeriod + 2)},
    {"Left Ctrl", usageKey(usb::kLeftControl)},
    {"Left Shift", usageKey(usb::kLeftControl + 1)},
    {"Left Alt", usageKey(usb::kLeftControl + 2)},
    {"Left GUI", usageKey(usb::kLeftControl + 3)},
    {"Right Ctrl", usageKey(usb::kLeftControl + 4)},
    {"Right Shift", usageKey(usb::kLeftControl + 5)},
    {"Right Alt", usageKey(usb::kLeftControl + 6)},
    {"Right GUI", usageKey(usb::kRightGui)},
});

// The code point of `text` when it is one UTF-8 character.
std::optional<char32_t> singleCharacter(std::string_view text) {
  if (text.empty()) {
    return std::nullopt;
  }
  std::size_t at = 0;
  const std::optional<char32_t> codePoint = decodeUtf8(text, at);
  // The decoded character must end exactly at the text's end; otherwise the text holds more than
  // one character and names no key.
  if (at != text.size()) {
    return std::nullopt;
  }
  return codePoint;
}

void appendUtf8(std::string& out, char32_t codePoint) {
  // Standard UTF-8 of one to four bytes, chosen by code point range. For example, U+00E4 (ä) gives
  // 0xC0 | 3 = 0xC3, then 0x80 | 0x24 = 0xA4.
  if (codePoint < 0x80) {
    out.push_back(static_cast<char>(codePoint));
  } else if (codePoint < 0x800) {
    out.push_back(static_cast<char>(0xC0U | (codePoint >> 6U)));
    out.push_back(static_cast<char>(0x80U | (codePoint & 0x3FU)));
  } else if (codePoint < 0x10000) {
    out.push_back(static_cast<char>(0xE0U | (codePoint >> 12U)));
    out.push_back(static_cast<char>(0x80U | ((codePoint >> 6U) & 0x3FU)));
    out.push_back(static_cast<char>(0x80U | (codePoint & 0x3FU)));
  } else {
    out.push_back(static_cast<char>(0xF0U | (codePoint >> 18U)));
    out.push_back(static_cast<char>(0x80U | ((codePoint >> 12U) & 0x3FU)));
    out.push_back(static_cast<char>(0x80U | ((codePoint >> 6U) & 0x3FU)));
    out.push_back(static_cast<char>(0x80U | (codePoint & 0x3FU)));
  }
}

}  // namespace

std::optional<KeyCode> keyNamed(std::string_view name) {
  for (const NamedKey& named : kNamedKeys) {
    if (equalIgnoringAsciiCase(named.name, name)) {
      return named.key;
    }
  }
  // Beyond the table, the name must be exactly one UTF-8 character. The checks below also refuse
  // DEL, values past U+10FFFF and the surrogates U+D800 to U+DFFF.
  const std::optional<char32_t> character = singleCharacter(name);
  // Control characters and the blank are no key's name; Space and the others are.
  if (!character || *character <= U' ' || *character == 0x7F || *character > 0x10FFFF ||
      (*character >= 0xD800 && *character < 0xE000)) {
    return std::nullopt;
  }
  // characterKey lowers only A to Z, so "U" and "u" give the same key, while "Ä" and "ä" stay two
  // different keys.
  return characterKey(*character);
}

std::string keyName(KeyCode key) {
  for (const NamedKey& named : kNamedKeys) {
    // The table is searched before the character fallback, so ' ' comes back as "Space", which
    // keyNamed accepts even though it refuses a lone blank.
    if (named.key == key) {
      return std::string(named.name);
    }
  }
  std::string name;
  // Only keys without the usage bit get a name here; a usage key missing from the table yields an
  // empty string, which keyNamed refuses. Key 'u' is named "U", which characterKey turns back into
  // 'u'.
  if ((key & kUsageKeyBit) == 0) {
    const auto codePoint = static_cast<char32_t>(key);
    appendUtf8(name, codePoint >= U'a' && codePoint <= U'z' ? codePoint - U'a' + U'A' : codePoint);
  }
  return name;
}

bool isKeypadKey(KeyCode key) {
  // Takes a range of usages, from the one after NumLock (the table's "Keypad /") up to
  // kKeypadPeriod ("Keypad ."); any usage numbered between them counts.
  return key >= usageKey(usb::kNumLock + 1) && key <= usageKey(usb::kKeypadPeriod);
}

bool mayTypeText(KeyCode key) {
  // Every key without the usage bit passes, including the ASCII-coded Return, Escape, Backspace,
  // Tab and Delete, and so do the keypad's usages.
  return (key & kUsageKeyBit) == 0 || isKeypadKey(key);
}

}  // namespace duomaze
