#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "support/Replay.h"

extern char** environ;

namespace duomaze::testing_support {

// A program started with its standard output and error in files, read while it runs. Killed
// when the object goes and it has not ended.
class ChildProcess {
 public:
  ChildProcess(const std::vector<std::string>& command, std::filesystem::path output,
               std::filesystem::path errors)
      : output_(std::move(output)), errors_(std::move(errors)) {
    std::vector<std::string> words = command;
    std::vector<char*> argv;
    argv.reserve(words.size() + 1);
    for (std::string& word : words) {
      argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output_.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errors_.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
      pid_ = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
  }
  ~ChildProcess() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  ChildProcess(ChildProcess&&) = delete;
  ChildProcess& operator=(ChildProcess&&) = delete;

  [[nodiscard]] bool started() const { return pid_ > 0 || status_ >= 0; }

  // Waits until standard error holds a whole line that starts with `prefix`; the line without
  // its end, or empty when none came in time or the program ended without one.
  std::string waitForErrorLine(const std::string& prefix, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
      const std::string text = readWholeFile(errors_);
      for (std::size_t start = 0, end = 0; (end = text.find('\n', start)) != std::string::npos;
           start = end + 1) {
        if (text.compare(start, prefix.size(), prefix) == 0) {
          return text.substr(start, end - start);
        }
      }
      if (pid_ <= 0 || std::chrono::steady_clock::now() >= deadline || ended()) {
        return {};
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }

  // The exit status once the program ended by itself within the time; -1 when it did not (it
  // is then killed) or ended through a signal.
  int wait(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!ended() && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
      pid_ = -1;
    }
    return status_;
  }

  // Sends the signal, when the program still runs.
  void signal(int number) {
    if (pid_ > 0 && !ended()) {
      ::kill(pid_, number);
    }
  }

  [[nodiscard]] std::string output() const { return readWholeFile(output_); }
  [[nodiscard]] std::string errors() const { return readWholeFile(errors_); }

 private:
  bool ended() {
    if (pid_ <= 0) {
      return true;
    }
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) != pid_) {
      return false;
    }
    pid_ = -1;
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return true;
  }

  std::filesystem::path output_;
  std::filesystem::path errors_;
  pid_t pid_ = -1;
  int status_ = -1;
};

}  // namespace duomaze::testing_support
