#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace duomaze {

// A line of the server's log as standard error shows it: the UTC time to the millisecond, then
// the event ("2025-01-31T09:15:02.345Z room ABCD-EFGH created").
[[nodiscard]] std::string timestampedLine(std::chrono::system_clock::time_point when,
                                          std::string_view event);

}  // namespace duomaze
