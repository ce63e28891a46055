#include "transport/ServerUrl.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <utility>

namespace duomaze {

// The plain algorithms, not std::ranges: the browser build's standard library has no ranges.
namespace {

constexpr int kPlainPort = 80;
constexpr int kTlsPort = 443;
constexpr int kHighestPort = 65535;
constexpr std::string_view kDefaultPath = "/play";

struct Scheme {
  std::string_view name;
  bool tls;
};
// The page's own address names the same server as its socket's, so a player may paste either.
constexpr std::array<Scheme, 4> kSchemes{{
    {"ws", false},
    {"wss", true},
    {"http", false},
    {"https", true},
}};

char lowered(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The four-iterator std::equal also compares lengths, so "w" does not match "ws".
bool equalIgnoringCase(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](char x, char y) { return lowered(x) == lowered(y); });
}

// Letters, digits, dots and dashes: a host name or an IPv4 address.
bool isHostName(std::string_view text) {
  // Only the characters are checked, not where the dots and dashes stand.
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '-';
  });
}

// At least one colon is required, so "[localhost]" is refused; dots allow forms such as
// ::ffff:1.2.3.4.
bool isIpv6Address(std::string_view text) {
  return text.find(':') != std::string_view::npos &&
         std::all_of(text.begin(), text.end(), [](char c) {
           return (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || (c >= '0' && c <= '9') ||
                  c == ':' || c == '.';
         });
}

// Always returns nullopt, so each check can return fail(...) directly; a null `why` drops the
// message.
std::optional<ServerUrl> fail(std::string* why, std::string text) {
  if (why != nullptr) {
    *why = std::move(text);
  }
  return std::nullopt;
}

}  // namespace

std::optional<ServerUrl> parseServerUrl(std::string_view text, std::string* why) {
  // Every char at or below a space is refused, from NUL through tab and newline to the space
  // itself; where char is signed, bytes above 127 are negative and are refused here too.
  if (std::any_of(text.begin(), text.end(), [](char c) { return c <= ' ' || c == '\x7f'; })) {
    return fail(why, "a URL has no blanks or control characters");
  }
  const std::size_t schemeEnd = text.find("://");
  if (schemeEnd == std::string_view::npos) {
    return fail(why, "expected ws://HOST[:PORT][/PATH] (or wss://, http://, https://)");
  }
  const std::string_view schemeName = text.substr(0, schemeEnd);
  const auto scheme = std::find_if(
      kSchemes.begin(), kSchemes.end(),
      [schemeName](const Scheme& known) { return equalIgnoringCase(known.name, schemeName); });
  if (scheme == kSchemes.end()) {
    return fail(
        why, "the scheme must be ws, wss, http or https, not \"" + std::string(schemeName) + "\"");
  }
  ServerUrl url;
  url.tls = scheme->tls;
  std::string_view rest = text.substr(schemeEnd + 3);
  // The fragment stays in the browser; it never reaches a server.
  rest = rest.substr(0, rest.find('#'));
  const std::size_t pathStart = rest.find_first_of("/?");
  std::string_view authority = rest.substr(0, pathStart);
  std::string_view path = pathStart == std::string_view::npos ? "" : rest.substr(pathStart);
  if (authority.find('@') != std::string_view::npos) {
    return fail(why, "the server takes no user name or password in its URL");
  }
  std::string_view portText;
  if (authority.starts_with('[')) {
    const std::size_t close = authority.find(']');
    if (close == std::string_view::npos || !isIpv6Address(authority.substr(1, close - 1))) {
      return fail(why, "an IPv6 address in brackets was expected after \"[\"");
    }
    url.host = authority.substr(1, close - 1);
    const std::string_view after = authority.substr(close + 1);
    if (!after.empty() && !after.starts_with(':')) {
      return fail(why, "only \":PORT\" may follow the address in brackets");
    }
    portText = after.empty() ? after : after.substr(1);
    if (after == ":") {
      return fail(why, "the port is missing after \":\"");
    }
  } else {
    if (std::count(authority.begin(), authority.end(), ':') > 1) {
      return fail(why, "an IPv6 address goes in brackets: ws://[ADDRESS]:PORT/");
    }
    const std::size_t colon = authority.find(':');
    url.host = authority.substr(0, colon);
    if (colon != std::string_view::npos) {
      portText = authority.substr(colon + 1);
      if (portText.empty()) {
        return fail(why, "the port is missing after \":\"");
      }
    }
    if (url.host.empty()) {
      return fail(why, "the URL names no server");
    }
    if (!isHostName(url.host)) {
      return fail(why,
                  "\"" + url.host + "\" is not a host name (an IPv6 address goes in brackets)");
    }
  }
  url.port = url.tls ? kTlsPort : kPlainPort;
  if (!portText.empty()) {
    int port = 0;
    // Every character must be consumed, so "70a" is refused; "0", "-1" and "70000" parse but lie
    // outside 1 to 65535.
    const auto [end, error] =
        std::from_chars(portText.data(), portText.data() + portText.size(), port);
    if (error != std::errc{} || end != portText.data() + portText.size() || port < 1 ||
        port > kHighestPort) {
      return fail(
          why, "the port must be a number from 1 to 65535, not \"" + std::string(portText) + "\"");
    }
    url.port = port;
  }
  if (path.empty() || path == "/") {
    url.path = kDefaultPath;
  } else if (path.starts_with('?') || path.starts_with("/?")) {
    url.path = std::string(kDefaultPath) + std::string(path.substr(path.find('?')));
  } else {
    url.path = path;
  }
  return url;
}

std::string hostHeader(const ServerUrl& url) {
  // parseServerUrl puts a colon into host only from brackets, so the brackets come back here.
  std::string host = url.host.find(':') != std::string::npos ? "[" + url.host + "]" : url.host;
  // With tls, port 443 gives just "example.org"; port 7000 gives "[::1]:7000".
  if (url.port != (url.tls ? kTlsPort : kPlainPort)) {
    host += ":" + std::to_string(url.port);
  }
  return host;
}

std::string formatServerUrl(const ServerUrl& url) {
  // The stored path is written as is: /play when none was given.
  return (url.tls ? "wss://" : "ws://") + hostHeader(url) + url.path;
}

}  // namespace duomaze
