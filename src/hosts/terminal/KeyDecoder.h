#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace duomaze {

// A lone Escape byte is the Escape key once nothing has followed it for this long; sooner it
// may be the start of a key's escape sequence.
inline constexpr std::chrono::milliseconds kLoneEscapeWait{50};

// The key string of Ctrl+C, which a terminal in raw mode sends as a byte like any other.
inline constexpr std::string_view kInterruptKey{"\x03", 1};

struct DecodedKeys {
  // The game's key strings, in the order they were typed.
  std::vector<std::string> keys;
  // How many bytes from the start were taken; the rest is the beginning of a sequence that
  // may still go on, to be decoded again with the bytes that follow it.
  std::size_t consumed = 0;
};

// Turns the bytes a terminal sent into the game's key strings: characters (UTF-8 converted to
// code page 437), and code 0 with the PC scan code for the cursor keys, the keypad's cursor
// keys, Home, End, PgUp, PgDn, Ins, Del and the function keys, in the sequences of the common
// terminals (xterm and its heirs, the Linux console, the application modes of cursor keys and
// keypad). The keypad's digits in application mode are the digits. A sequence it does not know
// gives nothing and ends where its own syntax ends, so that the keys after it are kept.
// `settled`: nothing more arrived for kLoneEscapeWait, so an unfinished sequence at the end is
// all there is: a lone Escape is the Escape key, an unfinished sequence is dropped.
[[nodiscard]] DecodedKeys decodeKeys(std::string_view bytes, bool settled);

}  // namespace duomaze
