#pragma once

// Debian's nginx on loopback with the example site the package ships (packaging/nginx), for the
// tests that put real servers behind it. DUOMAZE_NGINX is empty where nginx is not installed.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "support/ChildProcess.h"
#include "support/Replay.h"
#include "support/TempFolder.h"

namespace duomaze::testing_support {

// A port no one listens on now: the kernel's pick for a socket bound to port 0, closed again.
inline int freeLoopbackPort() {
  const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  int port = 0;
  // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): the sockets API's own cast
  auto* generic = reinterpret_cast<sockaddr*>(&address);
  if (socket >= 0 && ::bind(socket, generic, sizeof address) == 0 &&
      ::getsockname(socket, generic, &length) == 0) {
    port = ntohs(address.sin_port);
  }
  if (socket >= 0) {
    ::close(socket);
  }
  return port;
}

inline bool acceptsConnections(int port) {
  const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): the sockets API's own cast
  const bool connected =
      ::connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  ::close(socket);
  return connected;
}

inline void replaceAll(std::string& text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

// The shipped site on loopback: plain HTTP on `port` instead of TLS on 443 (the certificate is
// the operator's), the two servers' real ports, and no redirecting server on port 80.
inline std::string siteOnLoopback(int port, int portA, int portB) {
  std::string site = readWholeFile(DUOMAZE_NGINX_SITE);
  site = site.substr(0, site.find("# Plain HTTP only"));
  replaceAll(site, "127.0.0.1:8081", "127.0.0.1:" + std::to_string(portA));
  replaceAll(site, "127.0.0.1:8082", "127.0.0.1:" + std::to_string(portB));
  site = std::regex_replace(site, std::regex("\n *listen 443 ssl;"),
                            "\n    listen 127.0.0.1:" + std::to_string(port) + ";");
  site = std::regex_replace(site, std::regex("\n *(listen \\[::\\]|ssl_)[^\n]*"), "");
  return site;
}

// nginx in the foreground with everything it writes inside `folder`; stopped (its master stops
// the workers) when the object goes.
class Nginx {
 public:
  Nginx(const TempFolder& folder, const std::string& site, int port)
      : port_(port),
        process_(command(folder, site), folder.path() / "nginx.out", folder.path() / "nginx.err") {}
  // SIGTERM: nginx closes every connection at once, as a restart of the proxy does.
  ~Nginx() {
    if (process_.started()) {
      process_.signal(SIGTERM);
      process_.wait(std::chrono::seconds(10));
    }
  }
  Nginx(const Nginx&) = delete;
  Nginx& operator=(const Nginx&) = delete;
  Nginx(Nginx&&) = delete;
  Nginx& operator=(Nginx&&) = delete;

  // Whether it listens within the time.
  bool ready() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
      if (acceptsConnections(port_)) {
        return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }
  [[nodiscard]] std::string errors() const { return process_.errors(); }

 private:
  // Writes the site and a configuration around it; the command that runs them.
  static std::vector<std::string> command(const TempFolder& folder, const std::string& site) {
    const std::string dir = folder.path().string();
    folder.write("site.conf", site);
    std::string text = "worker_processes 1;\npid " + dir + "/nginx.pid;\nerror_log " + dir +
                       "/error.log;\nevents { worker_connections 64; }\nhttp {\n  access_log " +
                       dir + "/access.log;\n";
    for (const std::string temp : {"client_body", "proxy", "fastcgi", "uwsgi", "scgi"}) {
      text += "  " + temp + "_temp_path " + dir + "/" + temp + ";\n";
    }
    text += "  include " + dir + "/site.conf;\n}\n";
    const std::filesystem::path config = folder.write("nginx.conf", text);
    return {DUOMAZE_NGINX,   "-p", dir,          "-e", dir + "/error.log", "-c",
            config.string(), "-g", "daemon off;"};
  }

  int port_;
  ChildProcess process_;
};

}  // namespace duomaze::testing_support
