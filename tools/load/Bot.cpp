/*
 * Plays one seat of a game room against the server with no game inside. received dispatches each
 * server message on its first word and answers through send. tick, called regularly, issues random
 * key presses once the room has started and pings after a second of silence. send is the only
 * place that stamps lastSent_, so the ping timer measures the time since the bot's last message of
 * any kind. Every pass is folded into a running hash, and passes numbered from the start message's
 * number on are answered with that hash.
 */
#include "Bot.h"

#include <array>
#include <charconv>
#include <cstdio>

namespace duomaze::load {

namespace {

using namespace std::chrono_literals;

// Any digest does, as long as both seats of a room send the same one.
const std::string kLevels(64, '0');
// A client that has sent nothing for this long pings, so that silence means a lost link.
constexpr auto kPingAfter = 1s;
// Presses come 150 to 350 ms apart: four a second on average, never in step across bots.
constexpr int kShortestGapMs = 150;
constexpr int kLongestGapMs = 350;

// Each byte is xored in and then multiplied by kPrime. The extra zero step after each message
// marks where it ends, so where one message stops and the next begins changes the result.
void chain(std::uint32_t& hash, std::string_view bytes) {
  constexpr std::uint32_t kPrime = 16777619U;
  for (const char byte : bytes) {
    hash = (hash ^ static_cast<unsigned char>(byte)) * kPrime;
  }
  hash = (hash ^ 0U) * kPrime;
}

std::string_view firstWord(std::string_view text) {
  return text.substr(0, text.find(' '));
}

std::string_view afterFirstWord(std::string_view text) {
  const std::size_t space = text.find(' ');
  return space == std::string_view::npos ? std::string_view() : text.substr(space + 1);
}

}  // namespace

Bot::Bot(int seat, std::uint32_t seed) : seat_(seat), random_(seed == 0 ? 1 : seed) {}

std::vector<std::string> Bot::greet(const std::string& code) const {
  return {"hello 1 " + kLevels, seat_ == 1 ? std::string("create") : "join " + code};
}

void Bot::send(std::string message, LoadTime now, std::vector<std::string>& out) {
  out.push_back(std::move(message));
  lastSent_ = now;
}

void Bot::received(std::string_view message, LoadTime now, std::vector<std::string>& out) {
  const std::string_view verb = firstWord(message);
  const std::string_view rest = afterFirstWord(message);
  if (verb == "pass") {
    onPass(rest, now, out);
  } else if (verb == "room") {
    code_ = std::string(firstWord(rest));
    // Seat 2 is seated by the room message and sends ready then. Seat 1 is seated on create but
    // sends ready only when joined reports its partner. readySent_ keeps each bot to one ready.
    if (seat_ == 2 && !readySent_) {
      readySent_ = true;
      send("ready " + std::to_string(kSteps), now, out);
    }
  } else if (verb == "joined") {
    partnerJoined_ = true;
    if (!readySent_) {
      readySent_ = true;
      send("ready " + std::to_string(kSteps), now, out);
    }
  } else if (verb == "start") {
    // For "start X 5" the word after X is 5, so passes numbered below 5 still enter the hash but
    // get no answer. A number that does not parse leaves hashFrom_ at 1.
    const std::string_view from = afterFirstWord(rest);
    int number = 1;
    std::from_chars(from.data(), from.data() + from.size(), number);
    hashFrom_ = number;
    started_ = true;
    nextPress_ = now + std::chrono::milliseconds(kShortestGapMs);
  } else if (verb == "pause") {
    ++counts_.pauses;
  } else if (verb == "over" || verb == "refused") {
    ended_ = std::string(message);
  }
}

void Bot::onPass(std::string_view rest, LoadTime now, std::vector<std::string>& out) {
  int number = 0;
  const std::string_view digits = firstWord(rest);
  std::from_chars(digits.data(), digits.data() + digits.size(), number);
  ++counts_.passes;
  chain(hash_, rest);
  if (number < hashFrom_) {
    return;
  }
  std::array<char, 9> hex{};
  // Nine chars hold the eight hex digits plus the terminator that snprintf writes.
  std::snprintf(hex.data(), hex.size(), "%08x", hash_);
  send("hash " + std::to_string(number) + " 1 " + hex.data(), now, out);
  ++counts_.hashes;
}

void Bot::tick(LoadTime now, std::vector<std::string>& out) {
  if (!ended_.empty()) {
    return;
  }
  if (started_ && now >= nextPress_) {
    const auto& keys = kKeys.at(static_cast<std::size_t>(seat_ - 1));
    std::uniform_int_distribution<std::size_t> key(0, keys.size() - 1);
    std::uniform_int_distribution<int> gap(kShortestGapMs, kLongestGapMs);
    send(std::string("key ") + keys.at(key(random_)), now, out);
    ++counts_.presses;
    // Clamping to now drops a backlog. If nextPress_ is 1000 ms and the tick comes at 3000 ms, the
    // next press is due at 3000 ms, followed by normal gaps, instead of eight presses in a row
    // catching up.
    nextPress_ = std::max(nextPress_ + std::chrono::milliseconds(gap(random_)), now);
  }
  if (!code_.empty() && now - lastSent_ >= kPingAfter) {
    send("ping", now, out);
  }
}

}  // namespace duomaze::load
