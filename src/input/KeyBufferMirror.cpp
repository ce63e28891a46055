/*
 * MirroredSink notes the source of each press as it passes the press on, polled drops the oldest
 * entry, and waiting looks for a source anywhere in that queue.
 */
#include "input/KeyBufferMirror.h"

#include <algorithm>

namespace duomaze {

void KeyBufferMirror::pressed(Source source) {
  if (sources_.size() < kKeyBufferCapacity) {
    sources_.push_back(source);
  }
}

void KeyBufferMirror::polled() {
  if (!sources_.empty()) {
    sources_.pop_front();
  }
}

bool KeyBufferMirror::waiting(Source source) const {
  return std::find(sources_.begin(), sources_.end(), source) != sources_.end();
}

void MirroredSink::keyPressed(std::string_view keyString) {
  // An empty string is neither passed on nor noted.
  if (keyString.empty()) {
    return;
  }
  buffer_.keyPressed(keyString);
  mirror_.pressed(source_);
}

}  // namespace duomaze
