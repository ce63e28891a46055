// duomaze-replay's key scripts.
#include "record/KeyScript.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace duomaze;
  const KeyScript script =
      parseKeyScript(std::string_view(reinterpret_cast<const char*>(data), size));
  for (const ScriptedKey& press : script.presses) {
    // Each kept press must be in pass 1 or later, and its key string must come back unchanged from
    // name and back; an unknown name would fail the dereference.
    if (press.pass < 1 || *keyStringFromName(keyNameOf(press.keyString)) != press.keyString) {
      __builtin_trap();  // every parsed key names itself back
    }
  }
  return 0;
}
