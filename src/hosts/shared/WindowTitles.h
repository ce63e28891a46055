#pragma once

#include <string>
#include <string_view>

namespace duomaze {

// The window's own words in its title bar: the game's console and frame never hold them.
inline constexpr std::string_view kWindowTitle = "duomaze";

// While the speed prompt waits: what the number means.
inline constexpr std::string_view kSpeedPromptTitle =
    "duomaze - speed: delay steps of 100 ns per pass; 1000000 = 10 passes a second";

// While the closing screen offers a new game.
inline constexpr std::string_view kPlayAgainTitle =
    "duomaze - Enter: play again \xc2\xb7 Esc: quit";

// While a level is played: its number when the file is one of the numbered levels (lvl03.dat is
// level 3), else the file's name (UTF-8).
[[nodiscard]] std::string levelTitle(std::string_view levelFile);

// A title with the words of the session around the game (an online room and the seat) after the
// program's name: "duomaze - room ABCD-EFGH - player 1 - level 2". Unchanged without words.
[[nodiscard]] std::string sessionTitle(std::string_view title, std::string_view session);

// A notice shown in the title for a while: the first of `lines`, and how many more there are.
[[nodiscard]] std::string noticeTitle(std::string_view first, std::size_t more);

}  // namespace duomaze
