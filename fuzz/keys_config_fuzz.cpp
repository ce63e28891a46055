// keys.conf, the one file the player writes by hand.
#include "input/KeysConfig.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace duomaze;
  KeyBindings bindings = keyPreset("classic").value();
  static_cast<void>(
      applyKeysConfig(std::string_view(reinterpret_cast<const char*>(data), size), bindings));
  // Whatever the file did, the keys in force print as a file that reads back to them.
  KeyBindings readBack;
  if (!applyKeysConfig(formatKeysConfig(bindings), readBack).empty() || !(readBack == bindings)) {
    __builtin_trap();
  }
  return 0;
}
