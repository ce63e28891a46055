/*
 * Tests parseServerCommandLine against argument lists, plus the timestampedLine formatter. Each
 * case builds argv as the program would see it and reads one of three outcomes: options filled in,
 * an error with no options, or text to print for help and version. Files and folders that options
 * must name are made in a temporary folder, so both existing and missing paths can be tried. The
 * limits get their own tests: their defaults, one option per limit that must also appear in the
 * help text, and values the parser must refuse.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "EventLog.h"
#include "ServerCommandLine.h"
#include "support/TempFolder.h"

namespace duomaze {
namespace {

using testing_support::TempFolder;

// Puts the program name in as argv[0]. The pointers in argv point into `words`, which lives until
// this function returns, after the parse is done.
ParsedServerCommandLine parse(std::vector<std::string> words) {
  words.insert(words.begin(), "duomaze-server");
  std::vector<const char*> argv;
  argv.reserve(words.size());
  for (const std::string& word : words) {
    argv.push_back(word.c_str());
  }
  return parseServerCommandLine(static_cast<int>(argv.size()), argv.data());
}

TEST(ServerCommandLine, DefaultsToLoopbackPort8080) {
  // With no arguments, the listen address is IPv4 loopback on port 8080, and the web folder,
  // record folder and certificate stay unset.
  const auto parsed = parse({});
  ASSERT_TRUE(parsed.options) << parsed.error;
  EXPECT_EQ(parsed.options->listen, (ListenAddress{"127.0.0.1", false, 8080}));
  EXPECT_FALSE(parsed.options->web);
  EXPECT_FALSE(parsed.options->recordDir);
  EXPECT_FALSE(parsed.options->tlsCert);
}

TEST(ServerCommandLine, TakesEveryOption) {
  const TempFolder folder;
  const auto cert = folder.write("cert.pem", "c");
  const auto key = folder.write("key.pem", "k");
  const auto parsed =
      parse({"--listen", "[::1]:0", "--web", folder.path().string(), "--record-dir",
             folder.path().string(), "--tls-cert", cert.string(), "--tls-key", key.string()});
  ASSERT_TRUE(parsed.options) << parsed.error;
  // The brackets come off the IPv6 host, which is marked ipv6, and port 0 is accepted.
  EXPECT_EQ(parsed.options->listen, (ListenAddress{"::1", true, 0}));
  EXPECT_EQ(parsed.options->web, folder.path());
  EXPECT_EQ(parsed.options->recordDir, folder.path());
  EXPECT_EQ(parsed.options->tlsCert, cert);
  EXPECT_EQ(parsed.options->tlsKey, key);
}

TEST(ServerCommandLine, StatusFromTakesAddressesAndNetworks) {
  const auto none = parse({});
  ASSERT_TRUE(none.options) << none.error;
  EXPECT_TRUE(none.options->statusFrom.empty());
  // A network keeps its prefix, 8 here, and a bare IPv6 address becomes a range of the full 128
  // bits.
  const auto parsed = parse({"--status-from", "10.0.0.0/8", "--status-from", "2001:db8::1"});
  ASSERT_TRUE(parsed.options) << parsed.error;
  ASSERT_EQ(parsed.options->statusFrom.size(), 2U);
  EXPECT_FALSE(parsed.options->statusFrom[0].ipv6);
  EXPECT_EQ(parsed.options->statusFrom[0].prefixBits, 8);
  EXPECT_TRUE(parsed.options->statusFrom[1].ipv6);
  EXPECT_EQ(parsed.options->statusFrom[1].prefixBits, 128);
  // A prefix over 32 bits for IPv4, a host name and an empty value are each refused, with a
  // message that names the option.
  for (const char* wrong : {"10.0.0.0/33", "example.org", ""}) {
    const auto refused = parse({"--status-from", wrong});
    EXPECT_FALSE(refused.options) << wrong;
    EXPECT_NE(refused.error.find("--status-from"), std::string::npos) << refused.error;
  }
}

TEST(ServerCommandLine, TrustedProxiesAddUp) {
  // Each repeat of --trusted-proxy adds a range in order instead of replacing the last one. A bare
  // IPv4 address gets 32 bits.
  const auto parsed = parse(
      {"--trusted-proxy", "127.0.0.1", "--trusted-proxy", "10.0.0.0/8", "--trusted-proxy", "::1"});
  ASSERT_TRUE(parsed.options) << parsed.error;
  const std::vector<AddressRange>& trusted = parsed.options->limits.trustedProxies;
  ASSERT_EQ(trusted.size(), 3U);
  EXPECT_EQ(trusted[0].prefixBits, 32);
  EXPECT_EQ(trusted[1].prefixBits, 8);
  EXPECT_TRUE(trusted[2].ipv6);
}

TEST(ServerCommandLine, CodePrefixIsOneLetterOfTheRoomCodes) {
  const auto none = parse({});
  ASSERT_TRUE(none.options) << none.error;
  // Without the option the prefix is the empty string.
  EXPECT_EQ(none.options->codePrefix, "");
  const auto parsed = parse({"--code-prefix", "B"});
  ASSERT_TRUE(parsed.options) << parsed.error;
  EXPECT_EQ(parsed.options->codePrefix, "B");
  // Refused: empty, lower case, O (an upper-case letter that is still refused), a digit, and two
  // letters.
  for (const char* wrong : {"", "b", "O", "1", "BC"}) {
    const auto refused = parse({"--code-prefix", wrong});
    EXPECT_FALSE(refused.options) << wrong;
    EXPECT_NE(refused.error.find("--code-prefix"), std::string::npos) << refused.error;
  }
}

TEST(ServerCommandLine, WhatIsWrongIsOneLine) {
  const TempFolder folder;
  const std::string cert = folder.write("cert.pem", "c").string();
  const std::string missing = (folder.path() / "missing").string();
  // Each case fails for its own reason. They are a port without a host, a host name, a missing web
  // or record folder, a file where a folder is wanted, a certificate or key given alone, a missing
  // certificate with its key, an unknown option, and a stray word.
  const std::vector<std::vector<std::string>> cases = {
      {"--listen", "8080"},   {"--listen", "example.org:80"},
      {"--web", missing},     {"--record-dir", missing},
      {"--record-dir", cert}, {"--tls-cert", cert},
      {"--tls-key", cert},    {"--tls-cert", missing, "--tls-key", cert},
      {"--port", "80"},       {"extra"},
  };
  for (const auto& words : cases) {
    const auto parsed = parse(words);
    EXPECT_FALSE(parsed.options) << words[0];
    EXPECT_FALSE(parsed.error.empty()) << words[0];
    // The error must be a single line, with no newline anywhere in it.
    EXPECT_EQ(parsed.error.find('\n'), std::string::npos) << parsed.error;
  }
}

TEST(ServerCommandLine, HelpAndVersion) {
  const auto help = parse({"--help"});
  EXPECT_FALSE(help.options);
  // The help text must name each of these options.
  for (const char* option : {"--listen", "--web", "--record-dir", "--tls-cert", "--tls-key"}) {
    EXPECT_NE(help.printText.find(option), std::string::npos) << option;
  }
  const auto version = parse({"--version"});
  // --version prints only the program name, a dotted number and one newline.
  EXPECT_TRUE(std::regex_match(version.printText, std::regex("duomaze-server [0-9.]+\n")))
      << version.printText;
}

TEST(EventLog, LinesStartWithTheUtcTimeToTheMillisecond) {
  // A time given in milliseconds since the epoch. Its last three digits, 123, must appear as the
  // fraction after the seconds.
  const std::chrono::system_clock::time_point when{std::chrono::milliseconds(1700000000123)};
  EXPECT_EQ(timestampedLine(when, "room ABCD-EFGH created"),
            "2023-11-14T22:13:20.123Z room ABCD-EFGH created");
  // The epoch itself still prints three zero digits of milliseconds and the Z.
  EXPECT_EQ(timestampedLine(std::chrono::system_clock::time_point{}, "x"),
            "1970-01-01T00:00:00.000Z x");
}

}  // namespace
}  // namespace duomaze

namespace duomaze {
namespace {

// The limits a parse with no arguments must produce, down to the lists of allowed origins and
// trusted proxies, which start empty.
TEST(ServerCommandLine, LimitsDefaultToWhatAServerOnTheInternetGrants) {
  const auto parsed = parse({});
  ASSERT_TRUE(parsed.options) << parsed.error;
  const ServerLimits& limits = parsed.options->limits;
  EXPECT_EQ(limits.connectionsPerAddress, 4U);
  EXPECT_EQ(limits.createsPerMinute, 5U);
  EXPECT_EQ(limits.joinsPerMinute, 10U);
  EXPECT_EQ(limits.pressesPerSecond, 40U);
  EXPECT_EQ(limits.messagesPerSecond, 20U);
  EXPECT_EQ(limits.messageBytes, 128U);
  EXPECT_EQ(limits.pingAfter, std::chrono::seconds(5));
  EXPECT_EQ(limits.dropAfter, std::chrono::seconds(10));
  EXPECT_EQ(limits.helloWithin, std::chrono::seconds(5));
  EXPECT_EQ(limits.unjoinedLife, std::chrono::minutes(10));
  EXPECT_EQ(limits.longestPause, std::chrono::minutes(2));
  EXPECT_EQ(limits.rooms, 10000U);
  EXPECT_EQ(limits.connections, 20000U);
  EXPECT_TRUE(limits.allowedOrigins.empty());
  EXPECT_TRUE(limits.trustedProxies.empty());
}

// One row per limit option: the option, a value to pass, and a check that the value reached the
// right field of ServerLimits.
struct LimitOptionCase {
  std::string option;
  std::string value;
  std::function<bool(const ServerLimits&)> took;
};

TEST(ServerCommandLine, EveryLimitIsAnOptionInHelp) {
  using std::chrono::milliseconds;
  // Each value differs from the default, so a passing check proves the option took effect.
  // --hello-within, --unjoined-life and --longest-pause take seconds with fractions (0.25 gives
  // 250 ms, 30 gives 30000 ms, 1.5 gives 1500 ms), while --ping-after refuses 1.5 further down.
  const std::vector<LimitOptionCase> cases = {
      {"--connections-per-address", "7", [](auto& l) { return l.connectionsPerAddress == 7; }},
      {"--creates-per-minute", "8", [](auto& l) { return l.createsPerMinute == 8; }},
      {"--joins-per-minute", "9", [](auto& l) { return l.joinsPerMinute == 9; }},
      {"--presses-per-second", "11", [](auto& l) { return l.pressesPerSecond == 11; }},
      {"--messages-per-second", "12", [](auto& l) { return l.messagesPerSecond == 12; }},
      {"--message-bytes", "110", [](auto& l) { return l.messageBytes == 110; }},
      {"--ping-after", "3", [](auto& l) { return l.pingAfter.count() == 3; }},
      {"--drop-after", "7", [](auto& l) { return l.dropAfter.count() == 7; }},
      {"--hello-within", "0.25", [](auto& l) { return l.helloWithin == milliseconds(250); }},
      {"--unjoined-life", "30", [](auto& l) { return l.unjoinedLife == milliseconds(30000); }},
      {"--longest-pause", "1.5", [](auto& l) { return l.longestPause == milliseconds(1500); }},
      {"--max-rooms", "13", [](auto& l) { return l.rooms == 13; }},
      {"--max-connections", "14", [](auto& l) { return l.connections == 14; }},
      {"--watchers-per-room", "2", [](auto& l) { return l.watchersPerRoom == 2; }},
      {"--allow-origin", "https://example.org",
       [](auto& l) { return l.allowedOrigins == std::vector<std::string>{"https://example.org"}; }},
      {"--trusted-proxy", "fd00::/8",
       [](auto& l) {
         return l.trustedProxies.size() == 1 && l.trustedProxies[0].ipv6 &&
                l.trustedProxies[0].prefixBits == 8;
       }},
  };
  // The help is parsed once, and each option's name must appear in it.
  const std::string help = parse({"--help"}).printText;
  for (const LimitOptionCase& c : cases) {
    const auto parsed = parse({c.option, c.value});
    ASSERT_TRUE(parsed.options) << c.option << ": " << parsed.error;
    EXPECT_TRUE(c.took(parsed.options->limits)) << c.option;
    EXPECT_NE(help.find(c.option), std::string::npos) << c.option;
  }
  // Refused values: zero where a count or time must be positive; a message size of 129 or 100,
  // though 110 passes above; whole seconds given as a fraction; a word for a time; a negative
  // count; a bad proxy range or a host name. --ping-after 10 fails against the default
  // --drop-after of 10, and 4 fails against a --drop-after of 3, so pinging must come strictly
  // before dropping.
  for (const std::vector<std::string>& words :
       std::vector<std::vector<std::string>>{{"--connections-per-address", "0"},
                                             {"--message-bytes", "129"},
                                             {"--message-bytes", "100"},
                                             {"--ping-after", "0"},
                                             {"--ping-after", "1.5"},
                                             {"--hello-within", "0"},
                                             {"--hello-within", "soon"},
                                             {"--max-rooms", "-1"},
                                             {"--watchers-per-room", "0"},
                                             {"--trusted-proxy", "10.0.0.0/33"},
                                             {"--trusted-proxy", "proxy.example"},
                                             {"--ping-after", "10"},
                                             {"--drop-after", "3", "--ping-after", "4"}}) {
    const auto parsed = parse(words);
    // Every case has at least two words, so words[1] is always there.
    EXPECT_FALSE(parsed.options) << words[0] << " " << words[1];
    EXPECT_EQ(parsed.error.find('\n'), std::string::npos) << parsed.error;
  }
}

}  // namespace
}  // namespace duomaze
