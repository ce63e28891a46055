/*
 * A first-in, first-out queue of key presses, each tagged with its source. Empty strings, and
 * presses arriving once kCapacity are waiting, are dropped. take returns the oldest press, or the
 * empty string when none wait.
 */
#include "screen/Keyboard.h"

#include <algorithm>

namespace duomaze {

void KeyboardBuffer::keyPressedBy(std::string_view keyString, PressSource source) {
  if (presses_.size() < kCapacity && !keyString.empty()) {
    presses_.push_back({std::string(keyString), source});
  }
}

bool KeyboardBuffer::waiting(PressSource source) const {
  return std::any_of(presses_.begin(), presses_.end(),
                     [source](const Press& press) { return press.source == source; });
}

std::string KeyboardBuffer::take() {
  if (presses_.empty()) {
    return {};
  }
  std::string press = std::move(presses_.front().keyString);
  presses_.pop_front();
  return press;
}

}  // namespace duomaze
