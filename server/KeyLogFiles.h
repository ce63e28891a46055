#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "net/Lobby.h"

namespace duomaze {

// Tells the operator, in one line, that a key log lost something.
using KeyLogProblem = std::function<void(const std::string& line)>;

// Opens FOLDER/CODE.keys as a new file, never replacing one, for a room's key log; nullptr after
// telling `problem` when it cannot. The file is written at every flush() and made durable by
// finish(); its first failure is told once and the game goes on without the rest of the log.
[[nodiscard]] std::unique_ptr<KeyLogFile> openKeyLogFile(const std::filesystem::path& folder,
                                                         std::string_view roomCode,
                                                         const KeyLogProblem& problem);

// The same on a descriptor open for writing, which it takes over (closes): how a test puts a
// room's key log on /dev/full, a disk that is always full.
[[nodiscard]] std::unique_ptr<KeyLogFile> keyLogOnDescriptor(int descriptor,
                                                             const std::filesystem::path& path,
                                                             const KeyLogProblem& problem);

}  // namespace duomaze
