#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "host/Host.h"
#include "textmode/TextScreen.h"

namespace duomaze {

// Feeds a host's key presses to the text screen's typing line and keeps the line once Enter
// ends it; presses after that are dropped.
class TypingSink final : public KeySink {
 public:
  explicit TypingSink(TextScreen& text) : text_(text) {}
  void keyPressed(std::string_view keyString) override {
    if (!line) {
      line = text_.type(keyString);
    }
  }
  std::optional<std::string> line;

 private:
  TextScreen& text_;
};

}  // namespace duomaze
