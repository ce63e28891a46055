// The terminal's key bytes.
#include <string>
#include <string_view>
#include <vector>

#include "hosts/terminal/KeyDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace duomaze;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const DecodedKeys whole = decodeKeys(bytes, true);
  if (whole.consumed != bytes.size()) {
    __builtin_trap();  // settled input is taken whole
  }
  for (const std::string& key : whole.keys) {
    if (key.empty() || key.size() > 2 || (key.size() == 2 && key.front() != '\0')) {
      __builtin_trap();  // a key string is one character, or code 0 and a scan code
    }
  }
  // Split in the middle, the first piece unsettled: the same keys, none lost or made up.
  const std::size_t split = size / 2;
  const DecodedKeys first = decodeKeys(bytes.substr(0, split), false);
  if (first.consumed > split) {
    __builtin_trap();
  }
  std::vector<std::string> pieces = first.keys;
  const DecodedKeys rest = decodeKeys(bytes.substr(first.consumed), true);
  pieces.insert(pieces.end(), rest.keys.begin(), rest.keys.end());
  if (pieces != whole.keys) {
    __builtin_trap();
  }
  return 0;
}
