/*
 * Registers the server's limit options on a CLI11 app, each bound to a field of a ServerLimits so
 * that parsing writes straight into it, and checks the one rule that spans two fields. Counts use
 * CLI11's own binding with a range check, while times go through callbacks that convert seconds
 * into the field's duration. Proxy ranges are parsed twice: once to validate with a reason, once
 * to store. Each help text shows the field's value at registration as its default, so the fields
 * must hold their defaults before addLimitOptions runs.
 */
#include "LimitOptions.h"

#include <CLI/CLI.hpp>
#include <cmath>
#include <string>

namespace duomaze {

namespace {

constexpr std::size_t kMostCount = 1'000'000'000;
// The longest span accepted: one year of 86400-second days.
constexpr double kLongestSeconds = 86400.0 * 365;

void addCount(CLI::App& app, const std::string& name, std::size_t& field, std::size_t least,
              std::size_t most, const std::string& what) {
  app.add_option(name, field, what + " (default " + std::to_string(field) + ")")
      ->type_name("N")
      ->check(CLI::Range(least, most).description(""))
      ->group("Limits");
}

std::string shownSeconds(std::chrono::milliseconds span) {
  const auto count = span.count();
  std::string text = std::to_string(count / 1000);
  if (count % 1000 != 0) {
    // Adding 1000 pads the remainder to three digits before the leading 1 is cut off: 30050 ms
    // gives "1050", then "050", and with trailing zeros removed it shows as 30.05; 1500 ms shows
    // as 1.5.
    std::string fraction = std::to_string(1000 + count % 1000).substr(1);
    fraction.erase(fraction.find_last_not_of('0') + 1);
    text += "." + fraction;
  }
  return text;
}

// A time in seconds, fractions to the millisecond.
void addSpan(CLI::App& app, const std::string& name, std::chrono::milliseconds& field,
             const std::string& what) {
  app.add_option_function<double>(
         name,
         [&field](double seconds) {
           // Rounded to the nearest millisecond: 2.5004 s becomes 2500 ms, and the lowest
           // accepted, 0.001 s, gives 1 ms.
           field = std::chrono::milliseconds(std::llround(seconds * 1000.0));
         },
         what + " (default " + shownSeconds(field) + ")")
      ->type_name("SECONDS")
      ->check(CLI::Range(0.001, kLongestSeconds).description(""))
      ->group("Limits");
}

// A time in whole seconds, as the WebSocket library keeps it.
void addWholeSeconds(CLI::App& app, const std::string& name, std::chrono::seconds& field,
                     const std::string& what) {
  // Zero is refused by the range below, so a whole-second field is never set to 0 from the command
  // line.
  app.add_option_function<unsigned>(
         name, [&field](unsigned seconds) { field = std::chrono::seconds(seconds); },
         what + " (default " + std::to_string(field.count()) + ")")
      ->type_name("SECONDS")
      ->check(CLI::Range(1U, 65535U).description(""))
      ->group("Limits");
}

}  // namespace

void addLimitOptions(CLI::App& app, ServerLimits& limits) {
  addCount(app, "--connections-per-address", limits.connectionsPerAddress, 1, kMostCount,
           "connections open at once from one address");
  addCount(app, "--creates-per-minute", limits.createsPerMinute, 1, kMostCount,
           "rooms one address may create a minute");
  addCount(app, "--joins-per-minute", limits.joinsPerMinute, 1, kMostCount,
           "joins, rejoins and watches one address may try a minute, found or not");
  addCount(app, "--presses-per-second", limits.pressesPerSecond, 1, kMostCount,
           "key presses a connection may send a second; more end it");
  addCount(app, "--messages-per-second", limits.messagesPerSecond, 1, kMostCount,
           "messages but presses and hashes a connection may send a second; more end it");
  addCount(app, "--message-bytes", limits.messageBytes, 108, 128,
           "the longest message read, 108 to 128; a longer one ends the connection");
  addWholeSeconds(app, "--ping-after", limits.pingAfter,
                  "a connection is pinged this long after its last pong");
  addWholeSeconds(app, "--drop-after", limits.dropAfter,
                  "a connection is dropped this long after its last pong");
  addSpan(app, "--hello-within", limits.helloWithin,
          "a connection that has not said hello by then is refused");
  addSpan(app, "--unjoined-life", limits.unjoinedLife,
          "a room nobody joined expires after this long");
  addSpan(app, "--longest-pause", limits.longestPause,
          "a room paused this long, or waiting this long for a lost player before the start, "
          "ends");
  addCount(app, "--max-rooms", limits.rooms, 1, kMostCount,
           "rooms at once; creating one more is refused");
  addCount(app, "--max-connections", limits.connections, 1, kMostCount,
           "connections at once; one more is refused");
  addCount(app, "--watchers-per-room", limits.watchersPerRoom, 1, kMostCount,
           "watchers of one room at once; one more is refused");
  app.add_option("--allow-origin", limits.allowedOrigins,
                 "a web page's origin (https://example.org) that may open games here, besides "
                 "the server's own; repeat for more. Native clients send none and are let in")
      ->type_name("ORIGIN")
      ->group("Limits");
  // Each parsed range is appended, so the option adds to whatever trustedProxies already held.
  app.add_option_function<std::vector<std::string>>(
         "--trusted-proxy",
         [&limits](const std::vector<std::string>& ranges) {
           for (const std::string& range : ranges) {
             // CLI11 runs the check below on each text before this callback, so value() is reached
             // only for text that parseAddressRange already accepted.
             limits.trustedProxies.push_back(parseAddressRange(range).value());
           }
         },
         "a reverse proxy (or a network of them) whose X-Forwarded-For names the client: the "
         "limits per address then count the client's address, the rightmost the proxies did "
         "not add; repeatable. Others' X-Forwarded-For is ignored (default: none trusted)")
      ->type_name("ADDR[/BITS]")
      ->check(CLI::Validator(
          [](const std::string& text) {
            std::string why;
            // A CLI11 validator returns an empty string to accept and a reason to refuse, so
            // parseAddressRange's explanation becomes the error the user sees.
            return parseAddressRange(text, &why) ? std::string() : why;
          },
          ""))
      ->group("Limits");
}

std::string limitsProblem(const ServerLimits& limits) {
  // Equal times are refused as well: the ping must come strictly before the drop.
  if (limits.pingAfter >= limits.dropAfter) {
    return "--ping-after (" + std::to_string(limits.pingAfter.count()) +
           " s) must be shorter than --drop-after (" + std::to_string(limits.dropAfter.count()) +
           " s): a connection would be dropped before it is pinged";
  }
  return {};
}

}  // namespace duomaze
