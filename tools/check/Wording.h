#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace duomaze {

// "1 line", "27 lines".
[[nodiscard]] std::string countOf(int count, std::string_view noun);

// "the game stops with run-time error 62 (Eingabe nach Dateiende) <when>".
[[nodiscard]] std::string stopsWith(int code, std::string_view when);

// "column 3", "columns 3, 5 and 9".
[[nodiscard]] std::string columnList(const std::vector<int>& columns);

// A text from a level file in single quotes, printable: control bytes and bytes above 126 as
// \xNN, long texts cut short with "...".
[[nodiscard]] std::string shownText(std::string_view text);

}  // namespace duomaze
