#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace duomaze {

// A key as the keyboard layout names it. A key that types a character is that character's
// Unicode code point (letters in lower case, so the key is the same with or without Shift);
// Return, Escape, Backspace, Tab, Space and Delete are their ASCII codes; every other key is
// its USB usage with bit 30 set. SDL numbers its key codes the same way.
using KeyCode = std::int32_t;

inline constexpr KeyCode kUsageKeyBit = KeyCode{1} << 30;

[[nodiscard]] constexpr KeyCode usageKey(int usage) {
  return kUsageKeyBit | usage;
}

[[nodiscard]] constexpr KeyCode characterKey(char32_t codePoint) {
  return codePoint >= U'A' && codePoint <= U'Z' ? static_cast<KeyCode>(codePoint - U'A' + U'a')
                                                : static_cast<KeyCode>(codePoint);
}

// The key named as SDL names keys: one character ("U", ",", "ä"), or a name such as "Up",
// "Keypad 8", "Escape", "Space", "F5", "Right Ctrl"; letter case does not matter. Empty for a
// name that is not a key's.
[[nodiscard]] std::optional<KeyCode> keyNamed(std::string_view name);

// The key's name as SDL gives it, which keyNamed reads back.
[[nodiscard]] std::string keyName(KeyCode key);

// True for the keypad's keys, which type digits with NumLock on.
[[nodiscard]] bool isKeypadKey(KeyCode key);

// True for a key that types the character it is named by (not Escape, Return and the like).
[[nodiscard]] constexpr bool typesItsOwnCharacter(KeyCode key) {
  return key >= ' ' && key != 0x7F && (key & kUsageKeyBit) == 0;
}

// True for a key that may type text: a character key or a keypad key.
[[nodiscard]] bool mayTypeText(KeyCode key);

}  // namespace duomaze
