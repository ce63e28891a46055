#pragma once

#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "support/ChildProcess.h"
#include "support/TempFolder.h"

namespace duomaze::testing_support {

// tests/net/delay_proxy.py in front of a server on 127.0.0.1, as a child process; `faults` are
// its options (delays, stalls, cuts). It stops by itself after `seconds`, whatever the test does.
class DelayProxy {
 public:
  DelayProxy(const TempFolder& scratch, std::uint16_t serverPort,
             const std::vector<std::string>& faults, int seconds = 40) {
    std::vector<std::string> command{DUOMAZE_PYTHON3, DUOMAZE_DELAY_PROXY,
                                     "--target",      "127.0.0.1:" + std::to_string(serverPort),
                                     "--max-seconds", std::to_string(seconds)};
    command.insert(command.end(), faults.begin(), faults.end());
    process_.emplace(command, scratch.path() / "proxy.out", scratch.path() / "proxy.err");
  }
  // The proxy's address as a server URL, once it said "proxy on ADDR:PORT"; empty if it did not
  // within `timeout`.
  std::string url(std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    const std::regex line("proxy on 127\\.0\\.0\\.1:([0-9]+)\n");
    std::smatch port;
    for (;;) {
      const std::string output = process_->output();
      if (std::regex_search(output, port, line)) {
        return "ws://127.0.0.1:" + port[1].str() + "/";
      }
      if (std::chrono::steady_clock::now() >= deadline) {
        return {};
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  std::string errors() { return process_->errors(); }
  // With --cut-on-signal: closes every connection it carries now.
  void cut() { process_->signal(SIGUSR1); }

  static bool pythonFound() {
    const std::string python = DUOMAZE_PYTHON3;
    return !python.empty() && ::access(python.c_str(), X_OK) == 0;
  }

 private:
  std::optional<ChildProcess> process_;
};

}  // namespace duomaze::testing_support
