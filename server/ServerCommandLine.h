#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "ListenAddress.h"
#include "StatusAccess.h"
#include "net/ServerLimits.h"

namespace duomaze {

struct ServerOptions {
  ListenAddress listen{"127.0.0.1", false, 8080};
  // Files served on the same port as the games.
  std::optional<std::filesystem::path> web;
  // Where each room's key log goes, as CODE.keys.
  std::optional<std::filesystem::path> recordDir;
  // Both or neither: TLS on the listening port.
  std::optional<std::filesystem::path> tlsCert;
  std::optional<std::filesystem::path> tlsKey;
  // What strangers are granted (the Limits options).
  ServerLimits limits;
  // Who may read /status and /metrics besides loopback peers.
  std::vector<AddressRange> statusFrom;
  // Leads every room code: this server's letter among several behind one proxy.
  std::string codePrefix;
};

// What the command line asks for: options to serve with, a text to print and exit 0 with
// (--help, --version), or one line naming what is wrong (exit status 2).
struct ParsedServerCommandLine {
  std::optional<ServerOptions> options;
  std::string printText;
  std::string error;
};

[[nodiscard]] ParsedServerCommandLine parseServerCommandLine(int argc, const char* const* argv);

}  // namespace duomaze
