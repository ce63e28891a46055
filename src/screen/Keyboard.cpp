#include "screen/Keyboard.h"

namespace duomaze {

void KeyboardBuffer::keyPressed(std::string_view keyString) {
  if (presses_.size() < kCapacity && !keyString.empty()) {
    presses_.emplace_back(keyString);
  }
}

std::string KeyboardBuffer::take() {
  if (presses_.empty()) {
    return {};
  }
  std::string press = std::move(presses_.front());
  presses_.pop_front();
  return press;
}

}  // namespace duomaze
