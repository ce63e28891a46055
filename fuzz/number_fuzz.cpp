// The speed prompt's lines: promptNumber and numericValue on arbitrary text.
#include "hosts/headless/HeadlessHost.h"
#include "screen/Numbers.h"
#include "screen/Prompt.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace duomaze;
  const std::string text(reinterpret_cast<const char*>(data), size);
  (void)numericValue(text);
  (void)numberText(static_cast<float>(numericValue(text)));
  HeadlessHost host;
  // Every line of the input is typed in turn; the prompt ends at the first accepted one or at
  // the end of the input.
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    host.typeLine(text.substr(start, end - start));
    start = end + 1;
  }
  Services services(host);
  (void)promptNumber(services, "Speed:");
  return 0;
}
