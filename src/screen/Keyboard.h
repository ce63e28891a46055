#pragma once

#include <deque>
#include <string>

#include "host/Host.h"

namespace duomaze {

// The BIOS keyboard buffer: 15 presses; further presses are dropped until the game polls.
class KeyboardBuffer final : public KeySink {
 public:
  static constexpr std::size_t kCapacity = 15;

  void keyPressed(std::string_view keyString) override { keyPressedBy(keyString, kKeyboardPress); }
  void keyPressedBy(std::string_view keyString, PressSource source) override;
  [[nodiscard]] bool waiting(PressSource source) const override;
  // The oldest waiting press, or the empty text.
  std::string take();
  void clear() { presses_.clear(); }
  [[nodiscard]] std::size_t size() const { return presses_.size(); }
  // The waiting press at `index`, 0 the oldest; index must be below size().
  [[nodiscard]] const std::string& pressAt(std::size_t index) const {
    return presses_.at(index).keyString;
  }

 private:
  struct Press {
    std::string keyString;
    PressSource source;
  };
  std::deque<Press> presses_;
};

}  // namespace duomaze
