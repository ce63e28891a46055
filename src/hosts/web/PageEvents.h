#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "input/KeyTranslator.h"

namespace duomaze {

// The page hands over its keyboard events as short texts: "k USAGE NUMLOCK ALT REPEAT" for a
// key going down (the USB usage of the key and three 0/1 flags) and "t TEXT" for the text that
// key typed, UTF-8.
struct TypedText {
  std::string utf8;
};
using PageEvent = std::variant<KeyDown, TypedText>;

[[nodiscard]] std::optional<PageEvent> parsePageEvent(std::string_view text);

}  // namespace duomaze
