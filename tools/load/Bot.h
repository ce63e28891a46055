#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace duomaze::load {

using LoadClock = std::chrono::steady_clock;
using LoadTime = LoadClock::time_point;

// What a bot has seen of its room, for the load program's report.
struct BotCounts {
  std::uint64_t passes = 0;
  std::uint64_t presses = 0;
  std::uint64_t hashes = 0;
  std::uint64_t pauses = 0;
};

// One seat of a room, as a game would speak for it and as fast as a quick player: it greets,
// creates (seat 1) or joins (seat 2), gets ready for a pass every 100 ms, presses one of its
// own keys about four times a second and answers every pass with a state hash. No game runs
// here: the hash is a chain over the passes it was sent (their numbers and keys), so the two
// seats of a room agree exactly when the server sent them the same passes; the server, which
// only compares hashes, does the same work as for two games.
class Bot {
 public:
  // seat: 1 creates the room, 2 joins it. seed: where its press timing starts.
  Bot(int seat, std::uint32_t seed);

  // What to send once the connection is open: hello, then create (seat 1) or join (seat 2, with
  // the code seat 1 was given).
  [[nodiscard]] std::vector<std::string> greet(const std::string& code) const;
  // A message from the server; the answers go into `out`.
  void received(std::string_view message, LoadTime now, std::vector<std::string>& out);
  // Presses and pings that have come due by `now`.
  void tick(LoadTime now, std::vector<std::string>& out);
  // The player goes for good: the last message.
  [[nodiscard]] static std::string leave() { return "leave"; }

  [[nodiscard]] int seat() const { return seat_; }
  // The room's code once the server seated this bot.
  [[nodiscard]] const std::string& code() const { return code_; }
  [[nodiscard]] bool started() const { return started_; }
  // Seat 1: seat 2 has joined.
  [[nodiscard]] bool partnerJoined() const { return partnerJoined_; }
  // The server ended the room or refused the seat: its words; empty while the room goes on.
  [[nodiscard]] const std::string& ended() const { return ended_; }
  [[nodiscard]] const BotCounts& counts() const { return counts_; }

  // The counting steps that make the pass interval 100 ms (100 ns each).
  static constexpr std::uint64_t kSteps = 1000000;
  // The keys each seat may give: the cursor keys for seat 1, the letter block for seat 2.
  static constexpr std::array<std::array<const char*, 4>, 2> kKeys{
      {{"up", "down", "left", "right"}, {"w", "a", "s", "d"}}};

 private:
  void send(std::string message, LoadTime now, std::vector<std::string>& out);
  void onPass(std::string_view rest, LoadTime now, std::vector<std::string>& out);

  int seat_;
  std::minstd_rand random_;
  std::string code_;
  bool partnerJoined_ = false;
  bool readySent_ = false;
  bool started_ = false;
  std::string ended_;
  int hashFrom_ = 1;
  std::uint32_t hash_ = 2166136261U;
  LoadTime nextPress_{};
  LoadTime lastSent_{};
  BotCounts counts_;
};

}  // namespace duomaze::load
