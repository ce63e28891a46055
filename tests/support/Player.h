#pragma once

#include <map>
#include <string>

#include "game/GameObserver.h"
#include "hosts/headless/HeadlessHost.h"

namespace duomaze::testing_support {

// Presses keys the way a player does: several may come in one pass, more than the keyboard
// buffer holds, and some passes poll a key pressed passes before.
class Player final : public GameObserver {
 public:
  Player(HeadlessHost& host, std::multimap<int, std::string> presses)
      : host_(host), presses_(std::move(presses)) {}
  void passStarting(int pass) override {
    const auto [first, last] = presses_.equal_range(pass);
    for (auto press = first; press != last; ++press) {
      host_.pressKey(press->second);
    }
  }

 private:
  HeadlessHost& host_;
  std::multimap<int, std::string> presses_;
};

}  // namespace duomaze::testing_support
