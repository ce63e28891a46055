#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <future>
#include <string>
#include <utility>

#include "support/Replay.h"

namespace duomaze::testing_support {

// A named pipe that nobody writes to: a reader that opens or reads it blocking waits for ever.
inline std::filesystem::path makeFifo(const std::filesystem::path& path) {
  EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0) << path;
  return path;
}

// A listening Unix socket's entry, which open() cannot open at all. The descriptor is closed
// at once; the entry stays.
inline std::filesystem::path makeSocket(const std::filesystem::path& path) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  EXPECT_GE(fd, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string name = path.string();
  EXPECT_LT(name.size(), sizeof(address.sun_path)) << name;
  std::strncpy(address.sun_path, name.c_str(), sizeof(address.sun_path) - 1);
  EXPECT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0) << name;
  ::close(fd);
  return path;
}

// Runs `read` on another thread and gives its result when it comes within the limit. When it
// does not, the test fails and a writer opens and closes `fifo`, which ends a read that waits
// on it, so that even a regression cannot hold the test run.
template <typename Read>
auto finishedPromptly(Read&& read, const std::filesystem::path& fifo,
                      std::chrono::seconds limit = std::chrono::seconds(10)) {
  auto result = std::async(std::launch::async, std::forward<Read>(read));
  if (result.wait_for(limit) != std::future_status::ready) {
    ADD_FAILURE() << "the read of " << fifo << " did not return within " << limit.count() << " s";
    const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (writer >= 0) {
      ::close(writer);
    }
  }
  return result.get();
}

struct ToolRun {
  int status = -1;     // 124 when the tool was stopped at the time limit
  std::string output;  // standard output and standard error together
};

// Runs a shell command line (a tool and its quoted arguments) with no input, stopped after
// `seconds` so that a tool that hangs fails the test instead of holding the run.
inline ToolRun runBounded(const std::string& commandLine, const std::filesystem::path& outFile,
                          int seconds = 30) {
  const std::string command = "timeout -k 5 " + std::to_string(seconds) + " " + commandLine + " >" +
                              shellQuoted(outFile) + " 2>&1 </dev/null";
  const int raw = std::system(command.c_str());
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, readWholeFile(outFile)};
}

}  // namespace duomaze::testing_support
