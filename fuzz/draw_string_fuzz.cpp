// Draw strings on both graphics screens. Error 5 is a normal outcome.
#include "hosts/headless/HeadlessHost.h"
#include "screen/DrawString.h"
#include "screen/Graphics.h"
#include "screen/RuntimeError.h"

// The first byte only picks the screen (odd 320x200x256, even 640x480x16); the remaining bytes,
// possibly none, run as one draw string.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace duomaze;
  if (size == 0) {
    return 0;
  }
  const std::string commands(reinterpret_cast<const char*>(data) + 1, size - 1);
  HeadlessHost host;
  Services services(host);
  setScreenMode(services,
                (data[0] & 1) != 0 ? ScreenMode::Mode320x200x256 : ScreenMode::Mode640x480x16);
  // A RuntimeError ends the run normally; any other exception escapes to the fuzzer.
  try {
    runDrawString(services.screen, commands);
  } catch (const RuntimeError&) {
  }
  return 0;
}
