#pragma once

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "support/Replay.h"
#include "support/TempFolder.h"

extern char** environ;

namespace duomaze::testing_support {

// The real duomaze-server, started with the arguments given; its standard output comes through
// a pipe, its standard error goes to a file. Stopped (and killed, if it will not stop) when the
// object goes.
class ServerProcess {
 public:
  explicit ServerProcess(const std::vector<std::string>& arguments) {
    std::array<int, 2> pipe{};
    if (::pipe2(pipe.data(), O_CLOEXEC) != 0) {
      return;
    }
    errorsFile_ = scratch_.path() / "stderr.txt";
    std::vector<std::string> words{DUOMAZE_SERVER_PATH};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    argv.reserve(words.size() + 1);
    for (std::string& word : words) {
      argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorsFile_.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
      pid_ = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipe[1]);
    outputDescriptor_ = pipe[0];
  }
  ~ServerProcess() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (outputDescriptor_ >= 0) {
      ::close(outputDescriptor_);
    }
  }
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;
  ServerProcess(ServerProcess&&) = delete;
  ServerProcess& operator=(ServerProcess&&) = delete;

  // The first line of standard output, without its line end; empty if none came in time.
  std::string firstLine(std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (output_.find('\n') == std::string::npos) {
      if (!readOutput(deadline)) {
        return "";
      }
    }
    return output_.substr(0, output_.find('\n'));
  }

  // The port of "listening on http://127.0.0.1:PORT/", 0 when the line is not that.
  std::uint16_t port() {
    static const std::regex line(R"(^listening on https?://127\.0\.0\.1:([0-9]+)/$)");
    std::smatch match;
    const std::string first = firstLine();
    if (!std::regex_match(first, match, line)) {
      return 0;
    }
    return static_cast<std::uint16_t>(std::stoi(match[1].str()));
  }

  // Everything written to standard output until the program ended (or the deadline).
  std::string allOutput(std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (readOutput(deadline)) {
    }
    return output_;
  }

  // Sends the signal and waits for the end; the exit status, or -1 when it did not exit in
  // time or ended through a signal.
  int stop(int signal = SIGTERM, std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    if (pid_ > 0) {
      ::kill(pid_, signal);
    }
    return wait(timeout);
  }

  // Waits for the program to end by itself; its exit status, or -1.
  int wait(std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (pid_ > 0 && std::chrono::steady_clock::now() < deadline) {
      int status = 0;
      const pid_t ended = ::waitpid(pid_, &status, WNOHANG);
      if (ended == pid_) {
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return -1;
  }

  [[nodiscard]] std::string errors() const { return readWholeFile(errorsFile_); }
  [[nodiscard]] pid_t pid() const { return pid_; }

 private:
  bool readOutput(std::chrono::steady_clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (outputDescriptor_ < 0 || left.count() <= 0) {
      return false;
    }
    pollfd watched{outputDescriptor_, POLLIN, 0};
    if (::poll(&watched, 1, static_cast<int>(left.count())) <= 0) {
      return false;
    }
    std::array<char, 1024> buffer{};
    const ssize_t got = ::read(outputDescriptor_, buffer.data(), buffer.size());
    if (got <= 0) {
      return false;
    }
    output_.append(buffer.data(), static_cast<std::size_t>(got));
    return true;
  }

  TempFolder scratch_;
  std::filesystem::path errorsFile_;
  pid_t pid_ = -1;
  int outputDescriptor_ = -1;
  std::string output_;
};

}  // namespace duomaze::testing_support
