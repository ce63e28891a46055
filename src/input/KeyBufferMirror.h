#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>

#include "host/Host.h"

namespace duomaze {

// Follows the game's keyboard buffer from the host's side: every press handed to it, by whom,
// and every poll, which takes the oldest. So a pad knows whether its last press still waits
// there, and holds back its repeats until it does not.
class KeyBufferMirror {
 public:
  // Who gave a press: the keyboard, or a pad by its id.
  using Source = std::int32_t;
  static constexpr Source kKeyboard = -1;

  // A press went to the buffer; like the buffer, the mirror drops it when full.
  void pressed(Source source);
  // The game took the oldest press, if there was one.
  void polled();
  [[nodiscard]] bool waiting(Source source) const;

 private:
  std::deque<Source> sources_;
};

// A sink that hands presses on to the buffer and notes them in the mirror as `source`'s.
class MirroredSink final : public KeySink {
 public:
  MirroredSink(KeySink& buffer, KeyBufferMirror& mirror, KeyBufferMirror::Source source)
      : buffer_(buffer), mirror_(mirror), source_(source) {}
  void keyPressed(std::string_view keyString) override;

 private:
  KeySink& buffer_;
  KeyBufferMirror& mirror_;
  KeyBufferMirror::Source source_;
};

}  // namespace duomaze
