#pragma once

#include <string>
#include <string_view>

// The game's key strings: what one keyboard poll returns. A key that gives a character is that
// one code page 437 character; a key that gives none is code 0 followed by its PC scan code.
// The game's key table, the window's key mapping, the replay's key-script notation and the
// level checker's scripted players all spell keys with these.
namespace duomaze::keys {

// Characters of keys that have no letter on them.
inline constexpr int kBackspaceCode = 8;
inline constexpr int kTabCode = 9;
inline constexpr int kEnterCode = 13;
inline constexpr int kEscapeCode = 27;
inline constexpr int kSpaceCode = 32;

// PC scan codes of the keys that give no character.
inline constexpr int kScanF1 = 59;  // F1 to F10 are 59 to 68
inline constexpr int kScanF10 = 68;
inline constexpr int kScanHome = 71;
inline constexpr int kScanUp = 72;
inline constexpr int kScanPageUp = 73;
inline constexpr int kScanLeft = 75;
inline constexpr int kScanRight = 77;
inline constexpr int kScanEnd = 79;
inline constexpr int kScanDown = 80;
inline constexpr int kScanPageDown = 81;
inline constexpr int kScanInsert = 82;
inline constexpr int kScanDelete = 83;
inline constexpr int kScanF11 = 133;
inline constexpr int kScanF12 = 134;

namespace detail {
template <int Code>
inline constexpr char kCharacter[1] = {static_cast<char>(Code)};
template <int ScanCode>
inline constexpr char kExtended[2] = {'\0', static_cast<char>(ScanCode)};
}  // namespace detail

inline constexpr std::string_view kEscape{detail::kCharacter<kEscapeCode>, 1};
inline constexpr std::string_view kEnter{detail::kCharacter<kEnterCode>, 1};
inline constexpr std::string_view kBackspace{detail::kCharacter<kBackspaceCode>, 1};
inline constexpr std::string_view kTab{detail::kCharacter<kTabCode>, 1};
inline constexpr std::string_view kUp{detail::kExtended<kScanUp>, 2};
inline constexpr std::string_view kDown{detail::kExtended<kScanDown>, 2};
inline constexpr std::string_view kLeft{detail::kExtended<kScanLeft>, 2};
inline constexpr std::string_view kRight{detail::kExtended<kScanRight>, 2};

// The key string of a key that gives no character.
[[nodiscard]] inline std::string extendedKey(int scanCode) {
  return std::string{'\0', static_cast<char>(scanCode)};
}

// The key string of a key that gives the character of this code.
[[nodiscard]] inline std::string characterKey(int code) {
  return std::string(1, static_cast<char>(code));
}

}  // namespace duomaze::keys
