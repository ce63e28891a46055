#pragma once

#include <string_view>
#include <vector>

namespace duomaze {

// The items of an HTTP header that holds a comma-separated list (X-Forwarded-For,
// Sec-WebSocket-Protocol), each without the spaces and tabs around it. Empty items are kept,
// so that a caller can tell "a, , b" from "a, b"; an empty value is one empty item.
[[nodiscard]] std::vector<std::string_view> headerListItems(std::string_view value);

}  // namespace duomaze
