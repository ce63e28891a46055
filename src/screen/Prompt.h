#pragma once

#include <string_view>

#include "screen/Services.h"

namespace duomaze {

// Shows the prompt, reads one typed line and returns its number. Input that holds more than
// one number refuses with "Korrigieren Sie die Eingabe" and asks again; an empty line, or an
// input that has ended, reads as 0.
float promptNumber(Services& services, std::string_view prompt);

}  // namespace duomaze
