#include "screen/Prompt.h"

#include <cmath>
#include <limits>

#include "screen/Numbers.h"
#include "screen/TextOutput.h"

namespace duomaze {

float promptNumber(Services& services, std::string_view prompt) {
  for (;;) {
    for (const char c : prompt) {
      outputCharacter(services, static_cast<std::uint8_t>(c));
    }
    // The console echoes the typed line and the Enter that ends it.
    const std::string line = services.host.readConsoleLine().value_or("");
    services.screen.cursor.column = 1;
    ++services.screen.cursor.row;

    const NumericReading reading = readNumeric(line);
    // A value beyond single precision is an overflow, which the prompt refuses the same way.
    const bool fits = std::isfinite(reading.value) &&
                      std::fabs(reading.value) <= std::numeric_limits<float>::max();
    if (reading.usedWholeText && fits) {
      return static_cast<float>(reading.value);
    }
    printItem(services, "Korrigieren Sie die Eingabe", PrintSeparator::EndLine);
  }
}

}  // namespace duomaze
