// The frame's change counter against the frame's content over whole games: whenever a host
// looks and the picture differs from what it saw last, the counter has moved too.
#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "game/RunGame.h"
#include "hosts/headless/HeadlessHost.h"

namespace duomaze {
namespace {

// Looks at the frame whenever a host gets control, and hands over one key a poll.
class WatchingHost final : public Host {
 public:
  explicit WatchingHost(std::vector<std::string> keys) : keys_(std::move(keys)) {
    inner_.typeLine("0");
  }

  void writeConsole(std::string_view cp437) override { inner_.writeConsole(cp437); }
  std::optional<std::string> readConsoleLine() override { return inner_.readConsoleLine(); }
  void waitForAnyKey() override {
    look();
    inner_.waitForAnyKey();
  }
  [[nodiscard]] bool consoleRedirected() const override { return inner_.consoleRedirected(); }
  void writeErrorStream(std::string_view utf8) override { inner_.writeErrorStream(utf8); }
  void showGraphics(const IndexedFrame& frame) override {
    frame_ = &frame;
    look();
  }
  void showStartupConsole() override {
    look();
    frame_ = nullptr;
  }
  void pumpEvents(KeySink& keys) override {
    look();
    if (next_ < keys_.size()) {
      keys.keyPressed(keys_[next_++]);
    }
  }
  void spendDelaySteps(std::uint64_t /*steps*/, KeySink& /*keys*/) override { look(); }

  int changedLooks = 0;
  int missedChanges = 0;
  int modes = 0;

 private:
  void look() {
    if (frame_ == nullptr) {
      return;
    }
    const bool sameMode = seen_ && seen_->width == frame_->width;
    modes += sameMode ? 0 : 1;
    if (sameMode && seen_->pixels == frame_->pixels && seen_->palette == frame_->palette) {
      return;
    }
    ++changedLooks;
    if (seen_ && seen_->changes == frame_->changes) {
      ++missedChanges;
    }
    seen_ = *frame_;
  }

  HeadlessHost inner_;
  std::vector<std::string> keys_;
  std::size_t next_ = 0;
  const IndexedFrame* frame_ = nullptr;
  std::optional<IndexedFrame> seen_;
};

TEST(FrameChangesTest, EveryChangeOfThePictureMovesTheCounter) {
  // Both players wander at random until a monster or the exits end the game; the closing
  // picture and its palette come last.
  const std::vector<std::string> moves = {"a",
                                          "d",
                                          "w",
                                          "s",
                                          "q",
                                          "e",
                                          "y",
                                          "c",
                                          std::string("\0K", 2),
                                          std::string("\0M", 2),
                                          std::string("\0H", 2),
                                          std::string("\0P", 2)};
  std::mt19937 random(3);
  std::uniform_int_distribution<std::size_t> pick(0, moves.size() - 1);
  std::vector<std::string> keys;
  keys.reserve(3001);
  for (int i = 0; i < 3000; ++i) {
    keys.push_back(moves[pick(random)]);
  }
  keys.emplace_back("\x1b");
  WatchingHost host(keys);
  Services services(host, DUOMAZE_GAME_DIR);
  GameObserver observer;
  EXPECT_EQ(runProgram(services, observer), 0);
  EXPECT_EQ(host.missedChanges, 0);
  EXPECT_GT(host.changedLooks, 20);
  EXPECT_EQ(host.modes, 2);  // the playing screen and the closing picture
}

}  // namespace
}  // namespace duomaze
