// Soak run: a million passes of the frame loop with random keys over the shipped level chain
// on the headless host, game after game. Reports the peak resident memory after the first
// games and at the end, and fails when it grew beyond a fixed bound.
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "game/RunGame.h"
#include "hosts/headless/HeadlessHost.h"

namespace {

using namespace duomaze;

constexpr long kAllowedGrowthKilobytes = 4096;

long peakResidentKilobytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// Presses one random key in most passes and stops the run when the budget of passes is spent.
class RandomKeys final : public GameObserver {
 public:
  RandomKeys(HeadlessHost& host, std::mt19937& random, long& passesLeft)
      : host_(host), random_(random), passesLeft_(passesLeft) {}

  void passStarting(int /*pass*/) override {
    if (passesLeft_ <= 0) {
      throw OutOfPasses{};
    }
    --passesLeft_;
    static constexpr const char* kKeys[] = {"8", "2", "4",   "6",   "7",   "9",   "1", "3",
                                            "5", "w", "x",   "a",   "d",   "q",   "e", "y",
                                            "c", "s", "\0H", "\0P", "\0K", "\0M", "z", "A"};
    std::uniform_int_distribution<int> pick(0, static_cast<int>(std::size(kKeys)) - 1 + 8);
    const int key = pick(random_);
    if (key < static_cast<int>(std::size(kKeys))) {
      const char* text = kKeys[key];
      host_.pressKey(text[0] == '\0' ? std::string(text, 2) : std::string(text));
    }
  }

  struct OutOfPasses {};

 private:
  HeadlessHost& host_;
  std::mt19937& random_;
  long& passesLeft_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: duomaze_soak GAME_FOLDER [PASSES]\n");
    return 2;
  }
  const std::string folder = argv[1];
  const long totalPasses = argc > 2 ? std::atol(argv[2]) : 1000000;
  std::mt19937 random(20261212);
  long passesLeft = totalPasses;
  long games = 0;
  long startPeak = 0;
  while (passesLeft > 0) {
    HeadlessHost host;
    host.typeLine("0");
    Services services(host, folder);
    RandomKeys keys(host, random, passesLeft);
    try {
      runProgram(services, keys);
    } catch (const RandomKeys::OutOfPasses&) {
    }
    ++games;
    if (startPeak == 0 && totalPasses - passesLeft >= totalPasses / 100) {
      startPeak = peakResidentKilobytes();
    }
  }
  const long endPeak = peakResidentKilobytes();
  std::printf(
      "soak: %ld passes in %ld games; peak memory %ld kB after the first 1%%, %ld kB at "
      "the end (bound: +%ld kB)\n",
      totalPasses, games, startPeak, endPeak, kAllowedGrowthKilobytes);
  return endPeak - startPeak <= kAllowedGrowthKilobytes ? 0 : 1;
}
